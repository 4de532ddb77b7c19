/*
 * Moves by reading the current element's link at the moment of the step. Once null, the position
 * stays null in both directions, so stepping back from the end does not return to the last
 * element.
 */
#include "LinkElementDualIterator.h"

#include "PtrLinkList.h"

#include <cstddef>

LinkElementDualIterator::LinkElementDualIterator(PtrLinkList& list)
    : mCurrent(list.first())
{
}

LinkElementDualIterator& LinkElementDualIterator::operator++()
{
    if (mCurrent != NULL)
        mCurrent = mCurrent->next();
    return *this;
}

// Both forms yield the moved iterator.
LinkElementDualIterator& LinkElementDualIterator::operator++(int)
{
    return ++*this;
}

LinkElementDualIterator& LinkElementDualIterator::operator--()
{
    if (mCurrent != NULL)
        mCurrent = mCurrent->prev();
    return *this;
}

LinkElementDualIterator& LinkElementDualIterator::operator--(int)
{
    return --*this;
}
