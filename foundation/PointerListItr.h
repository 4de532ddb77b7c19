// PointerListItr: a position in a PointerList; on the tail sentinel it is
// the end position.
#ifndef NUV_FOUNDATION_POINTERLISTITR_H
#define NUV_FOUNDATION_POINTERLISTITR_H

#include "PNode.h"

class PointerListItr {
public:
    PointerListItr(PNode* node = 0) : mNode(node) {}
    ~PointerListItr() {}

    // The stored pointer; NULL when the iterator holds no node.
    void* operator*() const { return mNode != 0 ? const_cast<void*>(mNode->mData) : 0; }
    PointerListItr& operator++()
    {
        if (mNode != 0)
            mNode = mNode->mNext;
        return *this;
    }
    PointerListItr operator++(int);
    PointerListItr& operator--()
    {
        if (mNode != 0)
            mNode = mNode->mPrevious;
        return *this;
    }
    PointerListItr operator--(int);
    bool operator==(PointerListItr const& other) const { return mNode == other.mNode; }
    bool operator!=(PointerListItr const& other) const { return mNode != other.mNode; }

    PNode* Node() const { return mNode; }

private:
    PNode* mNode;
};

#endif
