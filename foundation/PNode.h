// PNode: one node of a PointerList. A plain record: lists hold many of them,
// so a node carries no vtable and costs three pointers.
#ifndef NUV_FOUNDATION_PNODE_H
#define NUV_FOUNDATION_PNODE_H

#include <new>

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

private:
    static PNode* AllocateFromHeap(void const* data, PNode* previous, PNode* next);
    static void ReleaseToCacheOrHeap(PNode* node);
};

// Documents are built and dropped again and again on the same thread (every
// print dialog parses or restores one), so each thread keeps a few of the
// nodes it freed. The bound keeps what an idle thread holds small. Plain
// data, so that it is usable for the whole life of its thread, before and
// after the drain at thread end has run; the common cases below are inline,
// the rest is in PNode.cpp. Under the address sanitizer no node is kept
// (NUVAddressSanitizer.h): a node read through a stale iterator must stay
// freed memory, not become another list's entry unreported.
struct PNodeCache {
    enum { kCachedNodes = 512 };
    PNode* mNodes[kCachedNodes];
    int mCount;
    // Set once the drain that gives the nodes back at thread end is set up.
    bool mDrainArmed;
    // Set by that drain: later nodes go straight to the heap.
    bool mClosed;
};

inline thread_local PNodeCache gPNodeCache;

inline PNode* PNode::Allocate(void const* data, PNode* previous, PNode* next)
{
    PNodeCache& cache = gPNodeCache;
    if (cache.mCount > 0)
        return new (cache.mNodes[--cache.mCount]) PNode(data, previous, next);
    return AllocateFromHeap(data, previous, next);
}

inline void PNode::Release(PNode* node)
{
    if (node == 0)
        return;
    PNodeCache& cache = gPNodeCache;
    if (cache.mDrainArmed && !cache.mClosed && cache.mCount < PNodeCache::kCachedNodes) {
        node->~PNode();
        cache.mNodes[cache.mCount++] = node;
        return;
    }
    ReleaseToCacheOrHeap(node);
}

#endif
