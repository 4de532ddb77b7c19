#include "EventHack.h"

#include <string.h>

std::atomic<bool> EventHack::mInstalled(false);
std::atomic<CFRunLoopRef> EventHack::mRunLoop(NULL);
std::atomic<CFRunLoopSourceRef> EventHack::mSource(NULL);

EventHack gEventHack;

namespace {

// The source exists only to make the loop run; performing it does nothing.
void TkMacOSXRunLoopSourcePeform(void*)
{
}

}  // namespace

EventHack::EventHack()
{
    testHack();
}

int EventHack::testHack()
{
    if (mInstalled.exchange(true))
        return -1;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    mRunLoop = loop;

    CFRunLoopSourceContext context;
    memset(&context, 0, sizeof(context));
    context.version = 0;
    context.perform = TkMacOSXRunLoopSourcePeform;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    if (source == NULL)
        return -5;
    CFRunLoopAddSource(loop, source, kCFRunLoopCommonModes);
    // The run loop keeps the source alive from here on.
    mSource = source;
    CFRelease(source);
    return 0;
}

void EventHack::wakeHack()
{
    CFRunLoopSourceRef source = mSource;
    if (source == NULL)
        return;
    CFRunLoopSourceSignal(source);
    CFRunLoopWakeUp((CFRunLoopRef)GetCFRunLoopFromEventLoop(GetMainEventLoop()));
}
