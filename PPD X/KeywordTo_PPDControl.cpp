/*
 * Maps keywords to controls through a vector that is filled first and sorted afterwards: insert
 * appends, EndInsertion sorts, and only then does the binary search by keyword find anything.
 * Another insertion switches that search off until the next EndInsertion. Entries and keyword
 * copies are carved from shared malloc'd blocks and freed together; the controls are merely
 * pointed at.
 */
#include "KeywordTo_PPDControl.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

bool MyLessThanBinary::operator()(KeywordControlEntry const* a, KeywordControlEntry const* b) const
{
    if (a == NULL || b == NULL || a->mKeyword == NULL || b->mKeyword == NULL)
        return false;
    return strcmp(a->mKeyword, b->mKeyword) < 0;
}

namespace {

const size_t kBlockSize = 4096;

} // namespace

KeywordTo_PPDControl::KeywordTo_PPDControl() : mEntries(), mSortedCount(0), mBlocks(), mFree(NULL), mFreeSize(0) {}

KeywordTo_PPDControl::~KeywordTo_PPDControl()
{
    DeleteKeyVector();
}

void* KeywordTo_PPDControl::Room(size_t size)
{
    // Every piece starts aligned for an entry.
    size_t const align = alignof(KeywordControlEntry);
    // Rounds up to a multiple of the alignment: with an alignment of 8, 21 bytes become 24.
    size = (size + align - 1) / align * align;
    // What is left of the current block is given up when a piece does not fit. A piece larger than
    // 4096 bytes gets a block of its own size.
    if (size > mFreeSize) {
        size_t const blockSize = size > kBlockSize ? size : kBlockSize;
        void* block = malloc(blockSize);
        if (block == NULL)
            return NULL;
        mBlocks.push_back(block);
        mFree = (char*)block;
        mFreeSize = blockSize;
    }
    void* room = mFree;
    mFree += size;
    mFreeSize -= size;
    return room;
}

void KeywordTo_PPDControl::insert(char const* keyword, PPDXControl* control)
{
    // The entry and its keyword's copy lie next to each other.
    size_t const keywordSize = keyword ? strlen(keyword) + 1 : 0;
    KeywordControlEntry* entry = (KeywordControlEntry*)Room(sizeof(KeywordControlEntry) + keywordSize);
    if (entry == NULL)
        return;
    entry->mKeyword = NULL;
    if (keyword != NULL) {
        entry->mKeyword = (char*)(entry + 1);
        memcpy(entry->mKeyword, keyword, keywordSize);
    }
    entry->mControl = control;
    if (mEntries.capacity() == 0)
        mEntries.reserve(64);
    mEntries.push_back(entry);
    // The new entry lies behind the sorted part, so lookups by keyword answer NULL until the next
    // sort.
    mSortedCount = 0;
}

void KeywordTo_PPDControl::EndInsertion()
{
    // Entries without keyword are not comparable with the others; they are
    // kept apart at the end so that the sort sees a strict order.
    auto const keyed = std::stable_partition(mEntries.begin(), mEntries.end(),
                                             [](KeywordControlEntry const* e) { return e->mKeyword != NULL; });
    // Stable, so of two entries with equal keywords the one inserted first stays in front, and
    // that is the one Lookup finds.
    std::stable_sort(mEntries.begin(), keyed, MyLessThanBinary());
    mSortedCount = (unsigned long)(keyed - mEntries.begin());
}

PPDXControl* KeywordTo_PPDControl::Lookup(char const* keyword) const
{
    if (keyword == NULL || mSortedCount == 0)
        return NULL;
    KeywordControlEntry probe = {const_cast<char*>(keyword), NULL};
    auto const end = mEntries.begin() + (long)mSortedCount;
    auto const found = std::lower_bound(mEntries.begin(), end, &probe, MyLessThanBinary());
    // lower_bound gives the first entry not below the keyword, which may be a different, later
    // one, hence the comparison.
    if (found == end || strcmp((*found)->mKeyword, keyword) != 0)
        return NULL;
    return (*found)->mControl;
}

char const* KeywordTo_PPDControl::Lookup(PPDXControl* control) const
{
    for (KeywordControlEntry const* entry : mEntries) {
        if (entry->mControl == control)
            return entry->mKeyword;
    }
    return NULL;
}

KeywordControlEntry const* KeywordTo_PPDControl::operator[](unsigned long position) const
{
    if (position >= mEntries.size())
        return NULL;
    return mEntries[position];
}

void KeywordTo_PPDControl::DeleteKeyVector()
{
    mEntries.clear();
    for (void* block : mBlocks)
        free(block);
    mBlocks.clear();
    mFree = NULL;
    mFreeSize = 0;
    mSortedCount = 0;
}
