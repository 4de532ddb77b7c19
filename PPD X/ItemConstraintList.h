// The (key id, option id) pairs recorded for one option of one keyword.
#ifndef ITEM_CONSTRAINT_LIST_H
#define ITEM_CONSTRAINT_LIST_H

#include <utility>
#include <vector>

class ItemConstraintList {
public:
    explicit ItemConstraintList(long optionId);
    ItemConstraintList(ItemConstraintList const& other);
    ItemConstraintList& operator=(ItemConstraintList const& other);
    virtual ~ItemConstraintList();

    void insert(std::pair<long, long> pair)
    {
        // Most options constrain a few others, or a few dozen: the list
        // starts with room for some, and grows from there as a vector does.
        if (mPairs.capacity() == 0)
            mPairs.reserve(kFirstRoom);
        mPairs.push_back(pair);
    }
    void insert(long keyId, long optionId) { insert(std::make_pair(keyId, optionId)); }
    ItemConstraintList& operator+=(ItemConstraintList const& other);
    // Appends to this list and returns it.
    ItemConstraintList& operator+(ItemConstraintList const& other);

    unsigned long size() const { return (unsigned long)mPairs.size(); }
    // A new copy of the pair at that position (the caller deletes it); NULL
    // for a position outside the list.
    std::pair<long, long>* operator[](unsigned long index) const;
    long OptionId() const { return mOptionId; }

private:
    static size_t const kFirstRoom = 4;

    long mOptionId;
    std::vector<std::pair<long, long> > mPairs;
};

#endif
