// PNode: one node of a PointerList. A plain record: lists hold many of them,
// so a node carries no vtable and costs three pointers.
#ifndef NUV_FOUNDATION_PNODE_H
#define NUV_FOUNDATION_PNODE_H

class PNode {
public:
    PNode();
    PNode(void const* data, PNode* previous, PNode* next);
    ~PNode();

    void const* mData;
    PNode* mPrevious;
    PNode* mNext;
};

#endif
