// A table of distinct strings; a string's id is its position, from 0. The
// constraint reader interns keywords and options here.
#ifndef CSTRING_SOUP_H
#define CSTRING_SOUP_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "PPDXNameTable.h"

class CStringSoup {
public:
    CStringSoup();
    virtual ~CStringSoup();

    // The id of an equal string already held, or of a new copy.
    virtual long Insert(char const* text);
    // The same for `length` bytes that hold no NUL.
    long Insert(char const* text, size_t length);
    // The text with that id; NULL for an id outside the table.
    virtual char const* Find(long id);
    // The id of the equal string (bytes, case counts), or -1.
    virtual long Find(char const* text);
    virtual void Clear();
    virtual long size() const;

private:
    CStringSoup(CStringSoup const&) = delete;
    CStringSoup& operator=(CStringSoup const&) = delete;

    // A copy of the `length` bytes with a NUL after them, in the current
    // piece or a new one; NULL when there is no memory for it.
    char const* Copy(char const* text, size_t length);
    // The id of an equal string held, or of a new copy, from the table.
    long Intern(char const* text, size_t length);
    // Insert for a text not among the recent ones, which then is.
    long InsertNew(char const* text, size_t length, uint64_t head, uint64_t tail, size_t entry);
    // Empties every entry of mRecent.
    void ForgetRecent();

    // Each id's copy; NULL for a copy that could not be made (read as "").
    std::vector<char const*> mTexts;
    // Each held text to its id plus one; the names are the copies.
    PPDXNameTable mIds;
    // The copies live in pieces that are freed with the table.
    std::vector<char*> mPieces;
    char* mFree;
    size_t mLeft;

    // The texts interned last with their ids, looked at before the table: a
    // constraint line mostly repeats words of the lines just before it (they
    // come in pairs that swap their halves). A text's words and length
    // (PPDXNameTable::Pack) pick its entry, which the last text interned
    // there holds; up to 16 bytes the words are the text, and in a longer
    // one the bytes between them are compared with the table's copy. Made
    // with the first text held (none without memory for it); Clear forgets
    // every entry.
    struct Recent {
        uint64_t mHead;
        uint64_t mTail;
        uint32_t mLength; // kNoLength: an empty entry (longer texts go uncached)
        int32_t mId;
    };
    static uint32_t const kNoLength = ~(uint32_t)0;
    static unsigned const kRecentBits = 7;
    static size_t RecentEntry(uint64_t head, uint64_t tail, size_t length)
    {
        uint64_t const mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ length) * 0xBF58476D1CE4E5B9ull;
        return (size_t)(mixed >> (64 - kRecentBits));
    }
    Recent* mRecent;
};

// The table of the document built last, NULL at load. A document that made
// the table deletes it and clears this pointer if it still designates it.
extern CStringSoup* gConstraintStrings;

#endif
