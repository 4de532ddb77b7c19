// Everything recorded for one keyword: one pair list per option.
#ifndef KEY_CONSTRAINT_TREE_H
#define KEY_CONSTRAINT_TREE_H

#include <stddef.h>

#include <map>
#include <utility>

#include "ItemConstraintList.h"

class KeyConstraintTree {
public:
    explicit KeyConstraintTree(long keyId);
    virtual ~KeyConstraintTree();

    void insert(long optionId, std::pair<long, long> pair);
    // A new list (the caller deletes it) of the option's pairs; for option -1
    // the pairs of every option, in ascending option order.
    ItemConstraintList* GetItemConstraintList(long optionId) const;
    long KeyId() const { return mKeyId; }

private:
    KeyConstraintTree(KeyConstraintTree const&) = delete;
    KeyConstraintTree& operator=(KeyConstraintTree const&) = delete;

    // The option's list, made if it has none; it becomes the last one.
    ItemConstraintList* List(long optionId);

    long mKeyId;
    std::map<long, ItemConstraintList*> mOptions;
    // The list inserted into last, looked at before the map (NULL before the
    // first insertion); the lists live as long as the tree.
    long mLastOptionId;
    ItemConstraintList* mLastList;
};

inline void KeyConstraintTree::insert(long optionId, std::pair<long, long> pair)
{
    ItemConstraintList* list = mLastList;
    if (list == NULL || mLastOptionId != optionId)
        list = List(optionId);
    list->insert(pair);
}

#endif
