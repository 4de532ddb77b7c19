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

KeywordTo_PPDControl::KeywordTo_PPDControl() : mEntries(), mSortedCount(0) {}

KeywordTo_PPDControl::~KeywordTo_PPDControl()
{
    DeleteKeyVector();
}

void KeywordTo_PPDControl::insert(char const* keyword, PPDXControl* control)
{
    KeywordControlEntry* entry = (KeywordControlEntry*)malloc(sizeof(KeywordControlEntry));
    if (entry == NULL)
        return;
    entry->mKeyword = keyword ? strdup(keyword) : NULL;
    entry->mControl = control;
    mEntries.push_back(entry);
    mSortedCount = 0;
}

void KeywordTo_PPDControl::EndInsertion()
{
    // Entries without keyword are not comparable with the others; they are
    // kept apart at the end so that the sort sees a strict order.
    auto const keyed = std::stable_partition(mEntries.begin(), mEntries.end(),
                                             [](KeywordControlEntry const* e) { return e->mKeyword != NULL; });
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
    while (!mEntries.empty()) {
        KeywordControlEntry* entry = mEntries.back();
        mEntries.pop_back();
        free(entry->mKeyword);
        free(entry);
    }
    mSortedCount = 0;
}
