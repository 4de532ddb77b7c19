/*
 * Files each pair in its keyword's tree, made at the first insertion, and answers queries from the
 * map alone, so a query never makes a tree.
 */
#include <stddef.h>

#include "ConstraintForest.h"

ConstraintForest::ConstraintForest() : mTrees(), mRecent{{0, NULL}, {0, NULL}} {}

ConstraintForest::~ConstraintForest()
{
    for (auto& tree : mTrees)
        delete tree.second;
}

KeyConstraintTree* ConstraintForest::OtherTree(long keyId)
{
    RecentTree found = mRecent[1];
    if (found.mKeyId != keyId || found.mTree == NULL) {
        KeyConstraintTree*& tree = mTrees[keyId];
        if (tree == NULL)
            tree = new KeyConstraintTree(keyId);
        found = RecentTree{keyId, tree};
    }
    // With A first and B second, inserting for B swaps them, so lines alternating between two keys
    // skip the map.
    mRecent[1] = mRecent[0];
    mRecent[0] = found;
    return found.mTree;
}

ItemConstraintList* ConstraintForest::GetConstraintList(long keyId, long optionId) const
{
    auto const found = mTrees.find(keyId);
    if (found == mTrees.end())
        return NULL;
    return found->second->GetItemConstraintList(optionId);
}
