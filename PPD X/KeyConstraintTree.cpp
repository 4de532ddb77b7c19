/*
 * Sorts one keyword's pairs by option and hands them out as fresh lists, so what a caller does to
 * a result leaves the stored lists alone.
 */
#include <stddef.h>

#include "KeyConstraintTree.h"

#include "ItemConstraintList.h"

KeyConstraintTree::KeyConstraintTree(long keyId) : mKeyId(keyId), mOptions() {}

KeyConstraintTree::~KeyConstraintTree()
{
    for (auto& option : mOptions)
        delete option.second;
}

void KeyConstraintTree::insert(long optionId, std::pair<long, long> pair)
{
    ItemConstraintList*& list = mOptions[optionId];
    if (list == NULL)
        list = new ItemConstraintList(optionId);
    list->insert(pair);
}

ItemConstraintList* KeyConstraintTree::GetItemConstraintList(long optionId) const
{
    // Made before the search, so an option without pairs gives an empty list, not NULL.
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
