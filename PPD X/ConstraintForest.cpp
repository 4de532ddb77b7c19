/*
 * Files id pairs in two steps: the forest picks the keyword's tree, the tree picks the option's
 * list. Trees are made on first insertion and owned here.
 */
#include <stddef.h>

#include "ConstraintForest.h"

#include "ItemConstraintList.h"
#include "KeyConstraintTree.h"

ConstraintForest::ConstraintForest() : mTrees() {}

ConstraintForest::~ConstraintForest()
{
    for (auto& tree : mTrees)
        delete tree.second;
}

void ConstraintForest::insert(long keyId, long optionId, std::pair<long, long> pair)
{
    // The map puts NULL in a new slot; the reference lets the new tree land there.
    KeyConstraintTree*& tree = mTrees[keyId];
    if (tree == NULL)
        tree = new KeyConstraintTree(keyId);
    tree->insert(optionId, pair);
}

void ConstraintForest::insert(long keyId, long optionId, long otherKeyId, long otherOptionId)
{
    insert(keyId, optionId, std::make_pair(otherKeyId, otherOptionId));
}

ItemConstraintList* ConstraintForest::GetConstraintList(long keyId, long optionId) const
{
    auto const found = mTrees.find(keyId);
    if (found == mTrees.end())
        return NULL;
    return found->second->GetItemConstraintList(optionId);
}
