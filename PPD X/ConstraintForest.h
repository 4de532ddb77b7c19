// Everything one document recorded in one direction (constraints or
// requirements): one tree per keyword.
#ifndef CONSTRAINT_FOREST_H
#define CONSTRAINT_FOREST_H

#include <map>
#include <utility>

class ItemConstraintList;
class KeyConstraintTree;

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

    std::map<long, KeyConstraintTree*> mTrees;
};

#endif
