// Everything recorded for one keyword: one pair list per option.
#ifndef KEY_CONSTRAINT_TREE_H
#define KEY_CONSTRAINT_TREE_H

#include <map>
#include <utility>

class ItemConstraintList;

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

    long mKeyId;
    std::map<long, ItemConstraintList*> mOptions;
};

#endif
