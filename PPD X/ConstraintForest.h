// Everything one document recorded in one direction (constraints or
// requirements): one tree per keyword.
#ifndef CONSTRAINT_FOREST_H
#define CONSTRAINT_FOREST_H

#include <stddef.h>

#include <map>
#include <utility>

#include "KeyConstraintTree.h"

class ItemConstraintList;

class ConstraintForest {
public:
    ConstraintForest();
    virtual ~ConstraintForest();

    void insert(long keyId, long optionId, std::pair<long, long> pair);
    void insert(long keyId, long optionId, long otherKeyId, long otherOptionId);
    // NULL when the key has no tree; else a new list the caller deletes.
    ItemConstraintList* GetConstraintList(long keyId, long optionId) const;

private:
    ConstraintForest(ConstraintForest const&) = delete;
    ConstraintForest& operator=(ConstraintForest const&) = delete;

    // The key's tree, made if it has none, when it is not the last one;
    // it becomes the last one.
    KeyConstraintTree* OtherTree(long keyId);

    std::map<long, KeyConstraintTree*> mTrees;
    // The two trees inserted into last, the last one first, looked at before
    // the map: a constraint line mostly names one of the keys of the two
    // lines before it. The trees live as long as the forest.
    struct RecentTree {
        long mKeyId;
        KeyConstraintTree* mTree; // NULL: an empty entry
    };
    RecentTree mRecent[2];
};

inline void ConstraintForest::insert(long keyId, long optionId, std::pair<long, long> pair)
{
    KeyConstraintTree* tree = mRecent[0].mTree;
    if (tree == NULL || mRecent[0].mKeyId != keyId)
        tree = OtherTree(keyId);
    tree->insert(optionId, pair);
}

inline void ConstraintForest::insert(long keyId, long optionId, long otherKeyId, long otherOptionId)
{
    insert(keyId, optionId, std::make_pair(otherKeyId, otherOptionId));
}

#endif
