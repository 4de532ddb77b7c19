#include "PNode.h"

#include <NUVAddressSanitizer.h>

#include <cstddef>
#include <new>

namespace {

// Gives the cached nodes back to the heap when the thread ends; nodes freed
// after that (by objects destroyed later on the same thread) go straight to
// the heap.
struct NodeCacheDrain {
    ~NodeCacheDrain()
    {
        PNodeCache& cache = gPNodeCache;
        cache.mClosed = true;
        while (cache.mCount > 0)
            ::operator delete(cache.mNodes[--cache.mCount]);
    }
};

thread_local NodeCacheDrain gNodeCacheDrain;

} // namespace

PNode* PNode::AllocateFromHeap(void const* data, PNode* previous, PNode* next)
{
    void* block = ::operator new(sizeof(PNode), std::nothrow);
    if (block == NULL)
        return NULL;
    return new (block) PNode(data, previous, next);
}

void PNode::ReleaseToCacheOrHeap(PNode* node)
{
    node->~PNode();
    PNodeCache& cache = gPNodeCache;
    // The drain is never armed under the sanitizer, so the inline Release
    // comes here every time.
    if (!NUV_ADDRESS_SANITIZER && !cache.mClosed && cache.mCount < PNodeCache::kCachedNodes) {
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
