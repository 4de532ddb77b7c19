// PointerList: an ordered, doubly linked list of pointers it does not own,
// between two sentinel nodes. The sentinels live inside the list itself, so
// an empty list costs no allocation (documents hold hundreds of them).
#ifndef NUV_FOUNDATION_POINTERLIST_H
#define NUV_FOUNDATION_POINTERLIST_H

#include <MacTypes.h>

#include "PNode.h"
#include "PointerListItr.h"
#include "ConstPointerListItr.h"

class PointerList {
public:
    PointerList();
    PointerList(PointerList const& other);
    PointerList& operator=(PointerList const& other);
    ~PointerList()
    {
        if (mCount > 0)
            ReleaseNodes();
    }

    PointerListItr Begin() { return PointerListItr(mHead->mNext); }
    ConstPointerListItr Begin() const { return ConstPointerListItr(mHead->mNext); }
    PointerListItr End() { return PointerListItr(mTail); }
    ConstPointerListItr End() const { return ConstPointerListItr(mTail); }

    long Size() const { return mCount; }
    bool Empty() const { return mCount == 0; }

    // NULL when empty.
    void* Front();
    void const* Front() const;
    void* Back();
    void const* Back() const;

    // An iterator holding no node when no node could be allocated.
    PointerListItr InsertBefore(PointerListItr position, void const* data);
    PointerListItr PushBack(void const* data)
    {
        PNode* last = mTail->mPrevious;
        PNode* node = PNode::Allocate(data, last, mTail);
        if (node == NULL)
            return PointerListItr(NULL);
        last->mNext = node;
        mTail->mPrevious = node;
        ++mCount;
        return PointerListItr(node);
    }
    PointerListItr PushFront(void const* data);

    // Returns the position after the erased one; an iterator without node
    // erases nothing and returns Begin(), End() erases nothing and returns End().
    PointerListItr Erase(PointerListItr position);
    PointerListItr Erase(PointerListItr first, PointerListItr last);
    void PopFront();
    void PopBack();
    void MakeEmpty()
    {
        if (mCount > 0)
            ReleaseNodes();
    }
    // Moves every entry of `other`, in order, to the end of this list, with
    // no allocation; `other` is left empty. Iterators into `other` keep
    // their entries, now in this list (except its end position).
    void TakeOver(PointerList& other);

private:
    void Link();
    void ReleaseNodes();

    SInt32 mCount;
    PNode mHeadNode;
    PNode mTailNode;
    PNode* mHead;
    PNode* mTail;
};

#endif
