// LinkElementDualIterator: walks a PtrLinkList along the elements' links;
// null at the end.
#ifndef NUV_LINKELEMENTDUALITERATOR_H
#define NUV_LINKELEMENTDUALITERATOR_H

#include "LinkElement_Dual.h"

class PtrLinkList;

// Holds a bare pointer to the current element and owns nothing, so the element must outlive its
// use here.
class LinkElementDualIterator {
public:
    LinkElementDualIterator(PtrLinkList& list);
    // Without an argument this makes the end position, to compare a walk against.
    LinkElementDualIterator(LinkElement_Dual* element = 0) : mCurrent(element) {}

    LinkElementDualIterator& operator++();
    LinkElementDualIterator& operator++(int);
    LinkElementDualIterator& operator--();
    LinkElementDualIterator& operator--(int);
    // Compares positions only: two iterators at the end are equal even if they walked different
    // lists.
    bool operator==(LinkElementDualIterator const& other) const { return mCurrent == other.mCurrent; }
    bool operator!=(LinkElementDualIterator const& other) const { return mCurrent != other.mCurrent; }

    LinkElement_Dual* current() const { return mCurrent; }
    LinkElementDualIterator& operator=(LinkElement_Dual* element)
    {
        mCurrent = element;
        return *this;
    }

private:
    LinkElement_Dual* mCurrent;
};

#endif
