// HarnessMemory: lets tests play a machine that runs out of memory.
#ifndef NUV_HARNESS_HARNESSMEMORY_H
#define NUV_HARNESS_HARNESSMEMORY_H

#include <Carbon/MacMemory.h>

NUV_EXTERN_C_BEGIN

// The next `count` Memory Manager allocations (NewHandle, NewHandleClear,
// TempNewHandle, NewPtr, NewPtrClear, and SetHandleSize when it grows a block;
// also NewCollection, and AddCollectionItem and ReplaceIndexedCollectionItem
// when they store a value, since a collection's items are such blocks) fail
// with memFullErr (NewCollection with NULL). 0 cancels what is still pending.
NUV_EXPORT void HarnessFailNextAllocations(UInt32 count);
// A plan for the next allocations, one character each: 'x' fails, '.'
// succeeds; after the plan allocations succeed again. NULL or "" cancels.
// Example: "x.x" fails the next one, lets the second through, fails the third.
NUV_EXPORT void HarnessPlanAllocations(const char* plan);
// Allocations still covered by the current plan.
NUV_EXPORT UInt32 HarnessPendingAllocationFailures(void);
// Handles currently allocated and not yet disposed of (leak checks).
NUV_EXPORT SInt32 HarnessLiveHandleCount(void);

NUV_EXTERN_C_END

#endif
