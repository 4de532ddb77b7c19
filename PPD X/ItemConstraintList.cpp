/*
 * Keeps pairs in insertion order, duplicates included, and appends whole lists to one another,
 * which is how KeyConstraintTree gathers its answers.
 */
#include <stddef.h>

#include "ItemConstraintList.h"

ItemConstraintList::ItemConstraintList(long optionId) : mOptionId(optionId), mPairs() {}

ItemConstraintList::ItemConstraintList(ItemConstraintList const& other)
    : mOptionId(other.mOptionId), mPairs(other.mPairs)
{
}

ItemConstraintList& ItemConstraintList::operator=(ItemConstraintList const& other)
{
    mOptionId = other.mOptionId;
    mPairs = other.mPairs;
    return *this;
}

ItemConstraintList::~ItemConstraintList() {}

ItemConstraintList& ItemConstraintList::operator+=(ItemConstraintList const& other)
{
    // Inserting a vector's own range into itself is undefined, since growing may move the elements
    // being read. Through the copy, a list of 3 pairs added to itself ends with 6.
    if (&other == this) {
        std::vector<std::pair<long, long> > const copy = other.mPairs;
        mPairs.insert(mPairs.end(), copy.begin(), copy.end());
    } else {
        mPairs.insert(mPairs.end(), other.mPairs.begin(), other.mPairs.end());
    }
    return *this;
}

ItemConstraintList& ItemConstraintList::operator+(ItemConstraintList const& other)
{
    return *this += other;
}

std::pair<long, long>* ItemConstraintList::operator[](unsigned long index) const
{
    if (index >= mPairs.size())
        return NULL;
    return new std::pair<long, long>(mPairs[index]);
}
