// PNode: one node of a PointerList.
#ifndef NUV_FOUNDATION_PNODE_H
#define NUV_FOUNDATION_PNODE_H

class PNode {
public:
    PNode();
    PNode(void const* data, PNode* previous, PNode* next);
    virtual ~PNode();

    void const* mData;
    PNode* mPrevious;
    PNode* mNext;
};

#endif
