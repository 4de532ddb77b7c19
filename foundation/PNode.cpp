#include "PNode.h"

#include <cstddef>
#include <new>

namespace {

// Documents are built and dropped again and again on the same thread (every
// print dialog parses or restores one), so each thread keeps a few of the
// nodes it freed. The bound keeps what an idle thread holds small.
const int kCachedNodes = 512;

// Plain data, so that it is usable for the whole life of its thread, before
// and after the drain below has run.
struct NodeCache {
    PNode* mNodes[kCachedNodes];
    int mCount;
    bool mDrainArmed;
    bool mClosed;
};

thread_local NodeCache gNodeCache;

// Gives the cached nodes back to the heap when the thread ends; nodes freed
// after that (by objects destroyed later on the same thread) go straight to
// the heap.
struct NodeCacheDrain {
    ~NodeCacheDrain()
    {
        NodeCache& cache = gNodeCache;
        cache.mClosed = true;
        while (cache.mCount > 0)
            ::operator delete(cache.mNodes[--cache.mCount]);
    }
};

thread_local NodeCacheDrain gNodeCacheDrain;

} // namespace

PNode* PNode::Allocate(void const* data, PNode* previous, PNode* next)
{
    NodeCache& cache = gNodeCache;
    void* block = NULL;
    if (cache.mCount > 0)
        block = cache.mNodes[--cache.mCount];
    else
        block = ::operator new(sizeof(PNode), std::nothrow);
    if (block == NULL)
        return NULL;
    return new (block) PNode(data, previous, next);
}

void PNode::Release(PNode* node)
{
    if (node == NULL)
        return;
    node->~PNode();
    NodeCache& cache = gNodeCache;
    if (!cache.mClosed && cache.mCount < kCachedNodes) {
        if (!cache.mDrainArmed) {
            // The first use on this thread sets up the drain at thread end.
            cache.mDrainArmed = true;
            (void)&gNodeCacheDrain;
        }
        cache.mNodes[cache.mCount++] = node;
        return;
    }
    ::operator delete(node);
}
