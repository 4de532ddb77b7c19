// PNode: one node of a PointerList. A plain record: lists hold many of them,
// so a node carries no vtable and costs three pointers.
#ifndef NUV_FOUNDATION_PNODE_H
#define NUV_FOUNDATION_PNODE_H

class PNode {
public:
    PNode() : mData(0), mPrevious(0), mNext(0) {}
    PNode(void const* data, PNode* previous, PNode* next) : mData(data), mPrevious(previous), mNext(next) {}
    ~PNode()
    {
        mPrevious = 0;
        mNext = 0;
    }

    // A new node, or NULL when no memory. A node given back by Release on
    // this thread is handed out again before the heap is asked; each node is
    // still a heap block of its own, so a list may outlive the thread that
    // filled it and be emptied on any other.
    static PNode* Allocate(void const* data, PNode* previous, PNode* next);
    // Ends a node made by Allocate (NULL is ignored).
    static void Release(PNode* node);

    void const* mData;
    PNode* mPrevious;
    PNode* mNext;
};

#endif
