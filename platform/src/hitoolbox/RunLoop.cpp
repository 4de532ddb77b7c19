// CFRunLoop: run loops holding version-0 sources. Sources are signalled and
// loops woken from any thread; the main loop is pumped on the main thread by
// the harness, which also waits on it for posts and wake-ups.
#include "hitoolbox/ToolboxInternal.h"

#include "cf/CFRuntime.h"

#include <algorithm>
#include <condition_variable>
#include <set>

namespace {

// Keeps a two-way record of which sources sit in which loops, and performs the main loop's
// signalled sources by ascending mOrder. A loop holds one reference to a source however many modes
// it was added in; removal, invalidation or the loop's end gives it back. Signalling only sets a
// flag, which NUVPerformSignalledSources later clears before calling perform. Waking is a separate
// flag that ends NUVWaitForActivity, so a poster that signals must also call CFRunLoopWakeUp to
// interrupt a wait. Context callbacks run with MembershipLock released, so they may add or remove
// sources themselves.
CFTypeID RunLoopTypeID()
{
    static CFTypeID id = NUVCFRegisterType("CFRunLoop");
    return id;
}

CFTypeID SourceTypeID()
{
    static CFTypeID id = NUVCFRegisterType("CFRunLoopSource");
    return id;
}

// Guards every loop's list of sources and every source's list of loops.
std::mutex& MembershipLock()
{
    // Never freed, so a loop released while a thread or the process is ending can still lock it.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

struct __CFRunLoopSource;

struct __CFRunLoop : public CFObject {
    __CFRunLoop() : CFObject(RunLoopTypeID()), mWake(false) {}
    ~__CFRunLoop() override;
    std::string Describe() const override { return "<CFRunLoop>"; }

    // source -> the modes it was added in (UTF-8 names)
    std::map<__CFRunLoopSource*, std::set<std::string>> mSources;
    std::mutex mWaitLock;
    std::condition_variable mWaitCondition;
    // Guarded by mWaitLock. It stays set until a wait consumes it, so a wake-up that arrives
    // before the wait is not lost.
    bool mWake;
};

struct __CFRunLoopSource : public CFObject {
    __CFRunLoopSource() : CFObject(SourceTypeID()), mOrder(0), mSignalled(false), mValid(true) {}
    ~__CFRunLoopSource() override
    {
        // Balances the retain made in CFRunLoopSourceCreate. No loop can still list the source
        // here, since each listing holds a reference.
        if (mContext.release != NULL)
            mContext.release(mContext.info);
    }
    std::string Describe() const override { return "<CFRunLoopSource>"; }

    CFIndex mOrder;
    CFRunLoopSourceContext mContext;
    std::atomic<bool> mSignalled;
    std::atomic<bool> mValid;
    // Plain pointers without references; a dying loop erases itself from them.
    std::set<__CFRunLoop*> mLoops;  // under MembershipLock
};

__CFRunLoop::~__CFRunLoop()
{
    // The list is swapped out under the lock but released after it, because a release may destroy
    // a source and run its release callback.
    std::map<__CFRunLoopSource*, std::set<std::string>> sources;
    {
        std::lock_guard<std::mutex> lock(MembershipLock());
        sources.swap(mSources);
        for (auto& entry : sources)
            entry.first->mLoops.erase(this);
    }
    for (auto& entry : sources)
        CFRelease(entry.first);
}

namespace {

__CFRunLoop* MainLoop()
{
    static __CFRunLoop* loop = [] {
        __CFRunLoop* l = new __CFRunLoop;
        l->MakeImmortal();
        return l;
    }();
    return loop;
}

// Run loops of other threads, released when their thread ends.
struct ThreadLoop {
    __CFRunLoop* mLoop = NULL;
    ~ThreadLoop()
    {
        if (mLoop != NULL)
            CFRelease(mLoop);
    }
};
thread_local ThreadLoop tThreadLoop;

bool IsLoop(CFRunLoopRef rl)
{
    return NUVCFIsType(rl, RunLoopTypeID());
}

bool IsSource(CFRunLoopSourceRef s)
{
    return NUVCFIsType(s, SourceTypeID());
}

std::string ModeName(CFStringRef mode)
{
    return mode != NULL ? NUVCFStringToUTF8(mode) : std::string();
}

// One of the two names is enough: a source added in the default mode and in "X" runs, one added in
// "X" alone does not.
bool ModeRuns(const std::set<std::string>& modes)
{
    return modes.count(NUVCFStringToUTF8(kCFRunLoopDefaultMode)) != 0 || modes.count(NUVCFStringToUTF8(kCFRunLoopCommonModes)) != 0;
}

}  // namespace

CFTypeID CFRunLoopGetTypeID(void)
{
    return RunLoopTypeID();
}

CFTypeID CFRunLoopSourceGetTypeID(void)
{
    return SourceTypeID();
}

CFRunLoopRef CFRunLoopGetMain(void)
{
    return MainLoop();
}

CFRunLoopRef CFRunLoopGetCurrent(void)
{
    if (NUVIsMainThread())
        return MainLoop();
    // Created on a thread's first request and owned by tThreadLoop. The caller gets no reference
    // of its own and must retain the loop to keep it beyond the thread's end.
    if (tThreadLoop.mLoop == NULL)
        tThreadLoop.mLoop = new __CFRunLoop;
    return tThreadLoop.mLoop;
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, CFRunLoopSourceContext* context)
{
    if (context == NULL || context->version != 0)
        return NULL;
    __CFRunLoopSource* s = new __CFRunLoopSource;
    s->mOrder = order;
    s->mContext = *context;
    // The pointer that retain returns replaces info, so every later callback, release included,
    // gets that one.
    if (s->mContext.retain != NULL)
        s->mContext.info = (void*)s->mContext.retain(s->mContext.info);
    return s;
}

CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source)
{
    return IsSource(source) ? source->mOrder : 0;
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source)
{
    // A flag and not a count: three signals before a pass lead to one perform.
    if (IsSource(source) && source->mValid)
        source->mSignalled = true;
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
    return IsSource(source) && source->mValid;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
    // The exchange lets just one caller through, so cancel callbacks and releases are not repeated
    // by a second invalidation.
    if (!IsSource(source) || !source->mValid.exchange(false))
        return;
    source->mSignalled = false;
    // Keeps the source alive through the loop below, where the references held by its run loops
    // are dropped one by one.
    CFRetain(source);
    std::vector<std::pair<__CFRunLoop*, std::set<std::string>>> removed;
    {
        std::lock_guard<std::mutex> lock(MembershipLock());
        for (__CFRunLoop* rl : source->mLoops) {
            auto it = rl->mSources.find(source);
            if (it != rl->mSources.end()) {
                // The modes are copied because the entry is erased here, while cancel has to wait
                // until the lock is released.
                removed.push_back(std::make_pair(rl, it->second));
                rl->mSources.erase(it);
            }
        }
        source->mLoops.clear();
    }
    for (auto& entry : removed) {
        if (source->mContext.cancel != NULL) {
            // One cancel per mode, matching the one schedule call that each newly added mode
            // received.
            for (const std::string& mode : entry.second) {
                CFStringRef m = NUVCFStringFromUTF8(mode.c_str());
                source->mContext.cancel(source->mContext.info, entry.first, m);
                CFRelease(m);
            }
        }
        CFRelease(source);
    }
    CFRelease(source);
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (!IsLoop(rl) || !IsSource(source) || mode == NULL || !source->mValid)
        return;
    bool added;
    {
        std::lock_guard<std::mutex> lock(MembershipLock());
        auto it = rl->mSources.find(source);
        if (it == rl->mSources.end()) {
            // Taken for the first mode only; further modes join the existing entry.
            CFRetain(source);
            it = rl->mSources.insert(std::make_pair(source, std::set<std::string>())).first;
            source->mLoops.insert(rl);
        }
        // True only for a mode not yet in the set. Adding a source in modes A, A and B takes one
        // reference and calls schedule twice.
        added = it->second.insert(ModeName(mode)).second;
    }
    if (added && source->mContext.schedule != NULL)
        source->mContext.schedule(source->mContext.info, rl, mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (!IsLoop(rl) || !IsSource(source) || mode == NULL)
        return;
    bool removedMode = false;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(MembershipLock());
        auto it = rl->mSources.find(source);
        if (it == rl->mSources.end())
            return;
        removedMode = it->second.erase(ModeName(mode)) != 0;
        // With modes A and B, removing A cancels A and keeps the entry; removing B cancels B and
        // also drops the loop's reference.
        if (it->second.empty()) {
            rl->mSources.erase(it);
            source->mLoops.erase(rl);
            last = true;
        }
    }
    if (removedMode && source->mContext.cancel != NULL)
        source->mContext.cancel(source->mContext.info, rl, mode);
    // Comes after cancel, because this may be the last reference and destroying the source
    // releases the info that cancel uses.
    if (last)
        CFRelease(source);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (!IsLoop(rl) || !IsSource(source) || mode == NULL)
        return false;
    std::lock_guard<std::mutex> lock(MembershipLock());
    auto it = rl->mSources.find(source);
    return it != rl->mSources.end() && it->second.count(ModeName(mode)) != 0;
}

void CFRunLoopWakeUp(CFRunLoopRef rl)
{
    if (!IsLoop(rl))
        return;
    {
        // Setting the flag under the lock closes the gap between a waiter's check and its sleep,
        // where a bare notify would be missed.
        std::lock_guard<std::mutex> lock(rl->mWaitLock);
        rl->mWake = true;
    }
    rl->mWaitCondition.notify_all();
}

void NUVNotifyMainLoop()
{
    CFRunLoopWakeUp(MainLoop());
}

UInt32 NUVPerformSignalledSources()
{
    // Sources are collected with a reference each, so a callback may remove or invalidate them
    // without upsetting this walk.
    std::vector<__CFRunLoopSource*> ready;
    {
        std::lock_guard<std::mutex> lock(MembershipLock());
        for (auto& entry : MainLoop()->mSources) {
            if (entry.first->mSignalled && entry.first->mValid && ModeRuns(entry.second)) {
                CFRetain(entry.first);
                ready.push_back(entry.first);
            }
        }
    }
    // Orders 2, 0, 1 run as 0, 1, 2. Equal orders keep the map's sequence, which is by address and
    // not by time of adding.
    std::stable_sort(ready.begin(), ready.end(),
                     [](const __CFRunLoopSource* a, const __CFRunLoopSource* b) { return a->mOrder < b->mOrder; });
    UInt32 performed = 0;
    for (__CFRunLoopSource* s : ready) {
        // Checked again because an earlier callback may have invalidated this source. The flag is
        // cleared before perform, so a signal raised during the callback survives for the next
        // pass.
        if (s->mValid && s->mSignalled.exchange(false)) {
            if (s->mContext.perform != NULL)
                s->mContext.perform(s->mContext.info);
            ++performed;
        }
        CFRelease(s);
    }
    return performed;
}

void NUVWaitForActivity(double seconds)
{
    __CFRunLoop* rl = MainLoop();
    std::unique_lock<std::mutex> lock(rl->mWaitLock);
    // Returns at once when a wake-up is already pending or seconds is not positive. The predicate
    // keeps spurious wake-ups from ending the wait early.
    if (!rl->mWake && seconds > 0)
        rl->mWaitCondition.wait_for(lock, std::chrono::duration<double>(seconds), [rl] { return rl->mWake; });
    // Several wake-ups before this point count as one.
    rl->mWake = false;
}
