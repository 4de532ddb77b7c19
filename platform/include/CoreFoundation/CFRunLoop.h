// CFRunLoop of the substitute Core Foundation: run loops with version-0
// sources. The main run loop belongs to the thread that loaded the platform;
// the harness pumps it (signalled sources and the main event queue).
#ifndef NUV_CF_CFRUNLOOP_H
#define NUV_CF_CFRUNLOOP_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

typedef struct {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
    Boolean (*equal)(const void* info1, const void* info2);
    CFHashCode (*hash)(const void* info);
    void (*schedule)(void* info, CFRunLoopRef rl, CFStringRef mode);
    void (*cancel)(void* info, CFRunLoopRef rl, CFStringRef mode);
    void (*perform)(void* info);
} CFRunLoopSourceContext;

enum {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4
};

NUV_EXPORT extern const CFStringRef kCFRunLoopDefaultMode;
NUV_EXPORT extern const CFStringRef kCFRunLoopCommonModes;

NUV_EXPORT CFTypeID CFRunLoopGetTypeID(void);
NUV_EXPORT CFTypeID CFRunLoopSourceGetTypeID(void);

// Neither is retained for the caller.
NUV_EXPORT CFRunLoopRef CFRunLoopGetCurrent(void);
NUV_EXPORT CFRunLoopRef CFRunLoopGetMain(void);

// Only version 0 contexts are accepted (NULL otherwise). The context is
// copied; its retain callback is applied to info.
NUV_EXPORT CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);
NUV_EXPORT CFIndex CFRunLoopSourceGetOrder(CFRunLoopSourceRef source);
// Thread-safe: marks the source to be performed at the loop's next pass.
NUV_EXPORT void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// Removes the source from every run loop; it is never performed again.
NUV_EXPORT void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
NUV_EXPORT Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

// The run loop retains the source while it holds it.
NUV_EXPORT void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
NUV_EXPORT void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
NUV_EXPORT Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
// Thread-safe: wakes a pump that waits on the loop.
NUV_EXPORT void CFRunLoopWakeUp(CFRunLoopRef rl);

NUV_EXTERN_C_END

#endif
