// Memory Manager over the C heap, with the harness's failure injection.
#include <Carbon/MacMemory.h>
#include <Harness/HarnessMemory.h>

#include "MemoryInjection.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// A handle is the address of mMaster; the record around it keeps the size.
struct HandleRecord {
    // Must stay the first member: callers read the block through `*h`, and RecordOf casts the same
    // address back to the whole record.
    Ptr mMaster;
    // The size the caller asked for, so an empty block reports 0 although one byte is allocated.
    Size mSize;
    // Holds kHandleMagic from Allocate until DisposeHandle sets it to 0.
    UInt32 mMagic;
    SInt32 mLockCount;
};

const UInt32 kHandleMagic = 0x48646C21;  // 'Hdl!'

// One per thread, so MemError reports the calling thread's own last result.
thread_local OSErr gMemError = noErr;
std::atomic<SInt32> gLiveHandles(0);

// The harness's plan for the next allocations ('x' fails, '.' succeeds),
// consumed from the front; gPlanned lets the common path skip the lock.
std::mutex gPlanLock;
std::string gPlan;
// True exactly when gPlan has steps left; both writers store it while holding gPlanLock.
std::atomic<bool> gPlanned(false);

}  // namespace

bool carbonmemory::InjectedFailure()
{
    if (!gPlanned.load())
        return false;
    std::lock_guard<std::mutex> guard(gPlanLock);
    // Checked again under the lock, since another thread may have taken the last step after the
    // unlocked test above.
    if (gPlan.empty())
        return false;
    // Any character but 'x' lets the allocation through. With the plan ".x" the first call returns
    // false, the second returns true and clears gPlanned.
    bool fail = gPlan[0] == 'x';
    gPlan.erase(0, 1);
    gPlanned.store(!gPlan.empty());
    return fail;
}

namespace {

using carbonmemory::InjectedFailure;

HandleRecord* RecordOf(Handle h)
{
    if (h == NULL)
        return NULL;
    HandleRecord* record = reinterpret_cast<HandleRecord*>(h);
    return record->mMagic == kHandleMagic ? record : NULL;
}

Handle Allocate(Size byteCount, bool clear)
{
    // A bad size is refused before the plan is asked, so it uses up no step.
    if (byteCount < 0) {
        gMemError = paramErr;
        return NULL;
    }
    if (InjectedFailure()) {
        gMemError = memFullErr;
        return NULL;
    }
    HandleRecord* record = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
    // One byte at least, so that the master pointer of an empty block is set.
    Ptr bytes = static_cast<Ptr>(clear ? std::calloc(byteCount > 0 ? byteCount : 1, 1)
                                       : std::malloc(byteCount > 0 ? byteCount : 1));
    // Both blocks are requested before either is checked; free accepts NULL, so one path cleans up
    // whichever of them succeeded.
    if (record == NULL || bytes == NULL) {
        std::free(record);
        std::free(bytes);
        gMemError = memFullErr;
        return NULL;
    }
    record->mMaster = bytes;
    record->mSize = byteCount;
    record->mMagic = kHandleMagic;
    record->mLockCount = 0;
    ++gLiveHandles;
    gMemError = noErr;
    return &record->mMaster;
}

}  // namespace

OSErr MemError(void)
{
    return gMemError;
}

Handle NewHandle(Size byteCount)
{
    return Allocate(byteCount, false);
}

Handle NewHandleClear(Size byteCount)
{
    return Allocate(byteCount, true);
}

Handle TempNewHandle(Size logicalSize, OSErr* resultCode)
{
    Handle h = Allocate(logicalSize, false);
    if (resultCode != NULL)
        *resultCode = gMemError;
    return h;
}

void DisposeHandle(Handle h)
{
    if (h == NULL) {
        gMemError = nilHandleErr;
        return;
    }
    HandleRecord* record = RecordOf(h);
    if (record == NULL) {
        gMemError = memWZErr;
        return;
    }
    record->mMagic = 0;
    std::free(record->mMaster);
    std::free(record);
    --gLiveHandles;
    gMemError = noErr;
}

void TempDisposeHandle(Handle h, OSErr* resultCode)
{
    DisposeHandle(h);
    if (resultCode != NULL)
        *resultCode = gMemError;
}

Size GetHandleSize(Handle h)
{
    HandleRecord* record = RecordOf(h);
    if (record == NULL) {
        // RecordOf gives NULL both for a null handle and for a wrong magic, so h itself decides
        // which error is reported.
        gMemError = h == NULL ? nilHandleErr : memWZErr;
        return 0;
    }
    gMemError = noErr;
    return record->mSize;
}

void SetHandleSize(Handle h, Size newSize)
{
    HandleRecord* record = RecordOf(h);
    if (record == NULL) {
        gMemError = h == NULL ? nilHandleErr : memWZErr;
        return;
    }
    if (newSize < 0) {
        gMemError = paramErr;
        return;
    }
    // Only growth can be made to fail: going from 10 to 20 bytes takes a step of the plan, going
    // from 20 to 10 leaves it untouched.
    if (newSize > record->mSize && InjectedFailure()) {
        gMemError = memFullErr;
        return;
    }
    // The block may move, so pointers copied from `*h` go stale while the handle itself stays
    // valid. If realloc fails, the old block and size are kept. Added bytes are not cleared.
    Ptr bytes = static_cast<Ptr>(std::realloc(record->mMaster, newSize > 0 ? newSize : 1));
    if (bytes == NULL) {
        gMemError = memFullErr;
        return;
    }
    record->mMaster = bytes;
    record->mSize = newSize;
    gMemError = noErr;
}

void HLock(Handle h)
{
    HandleRecord* record = RecordOf(h);
    if (record == NULL) {
        gMemError = h == NULL ? nilHandleErr : memWZErr;
        return;
    }
    ++record->mLockCount;
    gMemError = noErr;
}

void HUnlock(Handle h)
{
    HandleRecord* record = RecordOf(h);
    if (record == NULL) {
        gMemError = h == NULL ? nilHandleErr : memWZErr;
        return;
    }
    // An unlock without a matching lock leaves the count at 0 and still reports noErr.
    if (record->mLockCount > 0)
        --record->mLockCount;
    gMemError = noErr;
}

Ptr NewPtr(Size byteCount)
{
    if (byteCount < 0) {
        gMemError = paramErr;
        return NULL;
    }
    if (InjectedFailure()) {
        gMemError = memFullErr;
        return NULL;
    }
    // A plain heap block with no record: its size is not kept and gLiveHandles does not count it.
    Ptr p = static_cast<Ptr>(std::malloc(byteCount > 0 ? byteCount : 1));
    gMemError = p != NULL ? static_cast<OSErr>(noErr) : static_cast<OSErr>(memFullErr);
    return p;
}

Ptr NewPtrClear(Size byteCount)
{
    // NewPtr does the checks, takes the single plan step and sets gMemError, which stands as the
    // result here too.
    Ptr p = NewPtr(byteCount);
    if (p != NULL)
        std::memset(p, 0, byteCount > 0 ? byteCount : 1);
    return p;
}

void DisposePtr(Ptr p)
{
    // A null pointer is accepted and reports noErr, unlike DisposeHandle, which reports
    // nilHandleErr.
    std::free(p);
    gMemError = noErr;
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount)
{
    // The ranges may overlap, hence memmove. A count of zero or less, or a null pointer, copies
    // nothing, and gMemError is left as it was.
    if (byteCount > 0 && srcPtr != NULL && destPtr != NULL)
        std::memmove(destPtr, srcPtr, byteCount);
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount)
{
    BlockMove(srcPtr, destPtr, byteCount);
}

void HarnessPlanAllocations(const char* plan)
{
    std::lock_guard<std::mutex> guard(gPlanLock);
    // Replaces what is left of an earlier plan instead of adding to it; null or "" ends injection.
    gPlan = plan != NULL ? plan : "";
    gPlanned.store(!gPlan.empty());
}

void HarnessFailNextAllocations(UInt32 count)
{
    // A plan longer than any test needs is cut.
    HarnessPlanAllocations(std::string(count < (1u << 20) ? count : (1u << 20), 'x').c_str());
}

UInt32 HarnessPendingAllocationFailures(void)
{
    std::lock_guard<std::mutex> guard(gPlanLock);
    // Counts all steps left, '.' as well as 'x': the plan "x.x" gives 3, and 2 after one
    // allocation.
    return static_cast<UInt32>(gPlan.size());
}

SInt32 HarnessLiveHandleCount(void)
{
    return gLiveHandles.load();
}
