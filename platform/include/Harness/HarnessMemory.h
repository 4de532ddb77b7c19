// HarnessMemory: lets tests play a machine that runs out of memory.
#ifndef NUV_HARNESS_HARNESSMEMORY_H
#define NUV_HARNESS_HARNESSMEMORY_H

#include <Carbon/MacMemory.h>

NUV_EXTERN_C_BEGIN

// The next `count` Memory Manager allocations (NewHandle, NewHandleClear,
// TempNewHandle, NewPtr, NewPtrClear, and SetHandleSize when it grows a block)
// fail with memFullErr. 0 cancels what is still pending.
NUV_EXPORT void HarnessFailNextAllocations(UInt32 count);
// Failures still pending from the last HarnessFailNextAllocations call.
NUV_EXPORT UInt32 HarnessPendingAllocationFailures(void);
// Handles currently allocated and not yet disposed of (leak checks).
NUV_EXPORT SInt32 HarnessLiveHandleCount(void);

NUV_EXTERN_C_END

#endif
