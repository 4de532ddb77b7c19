#include "CStringSoup.h"

#include <stdint.h>
#include <string.h>

#include <new>

CStringSoup* gConstraintStrings = NULL;

namespace {

// Most keywords and options are a few dozen bytes: a piece holds hundreds.
size_t const kPieceSize = 8192;

} // namespace

CStringSoup::CStringSoup() : mTexts(), mIds(), mPieces(), mFree(NULL), mLeft(0), mRecent(NULL) {}

CStringSoup::~CStringSoup()
{
    Clear();
    delete[] mRecent;
}

char const* CStringSoup::Copy(char const* text, size_t length)
{
    size_t const need = length + 1;
    if (need > mLeft) {
        // A text longer than a piece gets a piece of its own; the current
        // piece stays for the texts after it.
        size_t const size = need > kPieceSize / 4 ? need : kPieceSize;
        char* piece = new (std::nothrow) char[size];
        if (piece == NULL)
            return NULL;
        mPieces.push_back(piece);
        if (size == need) {
            memcpy(piece, text, length);
            piece[length] = 0;
            return piece;
        }
        mFree = piece;
        mLeft = size;
    }
    char* copy = mFree;
    memcpy(copy, text, length);
    copy[length] = 0;
    mFree += need;
    mLeft -= need;
    return copy;
}

long CStringSoup::Insert(char const* text)
{
    if (text == NULL)
        text = "";
    return Insert(text, strlen(text));
}

void CStringSoup::ForgetRecent()
{
    if (mRecent != NULL)
        for (size_t i = 0; i < (size_t)1 << kRecentBits; ++i)
            mRecent[i] = Recent{0, 0, kNoLength, -1};
}

long CStringSoup::Insert(char const* text, size_t length)
{
    if (text == NULL)
        text = "";
    if (length >= kNoLength)
        return Intern(text, length);
    uint64_t head, tail;
    PPDXNameTable::Pack(text, length, head, tail);
    size_t const entry = RecentEntry(head, tail, length);
    if (mRecent != NULL) {
        Recent const& recent = mRecent[entry];
        if (recent.mHead == head && recent.mLength == length && recent.mTail == tail
            && (length <= 16 || PPDXNameTable::SameBytes(mTexts[(size_t)recent.mId] + 8, text + 8, length - 16)))
            return recent.mId;
    }
    return InsertNew(text, length, head, tail, entry);
}

// Kept out of line, so that finding a recent text takes no more than it needs.
__attribute__((noinline)) long CStringSoup::InsertNew(char const* text, size_t length, uint64_t head, uint64_t tail,
                                                      size_t entry)
{
    long const id = Intern(text, length);
    // Only a text the table holds a copy of is found among the recent ones
    // (one whose copy failed is left to the table's own rules), and only an
    // id the entry holds.
    if (mTexts[(size_t)id] == NULL || id > INT32_MAX)
        return id;
    if (mRecent == NULL) {
        mRecent = new (std::nothrow) Recent[(size_t)1 << kRecentBits];
        if (mRecent == NULL)
            return id;
        ForgetRecent();
    }
    mRecent[entry] = Recent{head, tail, (uint32_t)length, (int32_t)id};
    return id;
}

long CStringSoup::Intern(char const* text, size_t length)
{
    uint64_t const hash = PPDXNameTable::Hash(text, length);
    if (void* found = mIds.Find(text, length, hash))
        return (long)((intptr_t)found - 1);
    char const* held = Copy(text, length);
    long const id = (long)mTexts.size();
    mTexts.push_back(held);
    // A copy that could not be made reads as "", and is found as "" (unless
    // "" is held already).
    if (held != NULL)
        mIds.Add(held, length, hash, (void*)(intptr_t)(id + 1));
    else
        mIds.Add("", 0, PPDXNameTable::Hash("", 0), (void*)(intptr_t)(id + 1));
    return id;
}

char const* CStringSoup::Find(long id)
{
    if (id < 0 || (unsigned long)id >= mTexts.size())
        return NULL;
    char const* text = mTexts[(size_t)id];
    return text ? text : "";
}

long CStringSoup::Find(char const* text)
{
    if (text == NULL)
        return -1;
    void* found = mIds.Find(text);
    return found == NULL ? -1 : (long)((intptr_t)found - 1);
}

void CStringSoup::Clear()
{
    ForgetRecent();
    mIds.Clear();
    mTexts.clear();
    for (char* piece : mPieces)
        delete[] piece;
    mPieces.clear();
    mFree = NULL;
    mLeft = 0;
}

long CStringSoup::size() const
{
    return (long)mTexts.size();
}
