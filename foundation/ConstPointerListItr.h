// ConstPointerListItr: a position in a PointerList the caller may not change.
#ifndef NUV_FOUNDATION_CONSTPOINTERLISTITR_H
#define NUV_FOUNDATION_CONSTPOINTERLISTITR_H

#include "PointerListItr.h"

class ConstPointerListItr {
public:
    ConstPointerListItr(PNode* node = 0) : mNode(node) {}
    // Lets a PointerListItr be passed where a read-only position is expected; both then refer to
    // the same node.
    ConstPointerListItr(PointerListItr const& other) : mNode(other.Node()) {}
    ~ConstPointerListItr() {}

    // Gives NULL for a null position, so a stored NULL looks the same as no node.
    void* operator*() const { return mNode != 0 ? const_cast<void*>(mNode->mData) : 0; }
    ConstPointerListItr& operator++()
    {
        // A null position stays null in both directions: after stepping off the list, the iterator
        // cannot step back.
        if (mNode != 0)
            mNode = mNode->mNext;
        return *this;
    }
    ConstPointerListItr operator++(int);
    ConstPointerListItr& operator--()
    {
        if (mNode != 0)
            mNode = mNode->mPrevious;
        return *this;
    }
    ConstPointerListItr operator--(int);
    bool operator==(ConstPointerListItr const& other) const { return mNode == other.mNode; }
    // Positions are compared by node, not by the data stored there.
    bool operator!=(ConstPointerListItr const& other) const { return mNode != other.mNode; }

    PNode* Node() const { return mNode; }

private:
    PNode* mNode;
};

#endif
