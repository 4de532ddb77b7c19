/*
 * Sorts one keyword's pairs by option and answers queries with a merged copy, so a caller may
 * change the result without touching the tree.
 */
#include <stddef.h>

#include "KeyConstraintTree.h"

KeyConstraintTree::KeyConstraintTree(long keyId) : mKeyId(keyId), mOptions(), mLastOptionId(0), mLastList(NULL) {}

KeyConstraintTree::~KeyConstraintTree()
{
    for (auto& option : mOptions)
        delete option.second;
}

ItemConstraintList* KeyConstraintTree::List(long optionId)
{
    // A new option gets a NULL slot from operator[]; the reference lets the new list fill it.
    ItemConstraintList*& list = mOptions[optionId];
    if (list == NULL)
        list = new ItemConstraintList(optionId);
    mLastOptionId = optionId;
    mLastList = list;
    return list;
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintList(long optionId) const
{
    // An unknown option therefore gives an empty list, not NULL.
    ItemConstraintList* result = new ItemConstraintList(optionId);
    if (optionId == -1) {
        for (auto const& option : mOptions)
            *result += *option.second;
    } else {
        auto const found = mOptions.find(optionId);
        if (found != mOptions.end())
            *result += *found->second;
    }
    return result;
}
