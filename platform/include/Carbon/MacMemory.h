// Memory Manager of the substitute Carbon platform: relocatable blocks
// (handles) and non-relocatable blocks (pointers) on the C heap.
//
// A handle points at a master pointer that points at the block's bytes; the
// block never moves here, so locking is only bookkeeping. Every allocation
// can be made to fail from the harness (Harness/HarnessMemory.h), which then
// reports memFullErr (-108) through MemError().
#ifndef NUV_CARBON_MACMEMORY_H
#define NUV_CARBON_MACMEMORY_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

// Status of the last Memory Manager call made on this thread.
NUV_EXPORT OSErr MemError(void);

NUV_EXPORT Handle NewHandle(Size byteCount);
NUV_EXPORT Handle NewHandleClear(Size byteCount);
// Temporary memory is the same heap here; resultCode may be NULL.
NUV_EXPORT Handle TempNewHandle(Size logicalSize, OSErr* resultCode);
NUV_EXPORT void DisposeHandle(Handle h);
NUV_EXPORT void TempDisposeHandle(Handle h, OSErr* resultCode);
// 0 (and MemError nilHandleErr) for a NULL handle.
NUV_EXPORT Size GetHandleSize(Handle h);
// Keeps the first min(old, new) bytes; growth may fail with memFullErr and
// leaves the handle as it was.
NUV_EXPORT void SetHandleSize(Handle h, Size newSize);
NUV_EXPORT void HLock(Handle h);
NUV_EXPORT void HUnlock(Handle h);

NUV_EXPORT Ptr NewPtr(Size byteCount);
NUV_EXPORT Ptr NewPtrClear(Size byteCount);
NUV_EXPORT void DisposePtr(Ptr p);

// Overlapping moves are allowed.
NUV_EXPORT void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
NUV_EXPORT void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);

NUV_EXTERN_C_END

#endif
