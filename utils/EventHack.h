// A process-wide run-loop source whose only purpose is to wake the main run
// loop after a worker has posted an event, so that the event is handled at
// once rather than at the main loop's next activity.
#ifndef NUV_EVENTHACK_H
#define NUV_EVENTHACK_H

#include <Carbon/Carbon.h>

#include <atomic>

class EventHack {
public:
    // Installs the source (testHack).
    EventHack();

    // Once per process, on the thread that loads the plug-in: adds the
    // source to the current run loop in the common modes. 0 when installed,
    // -1 when it already was, -5 when the source could not be made.
    static int testHack();
    // Any thread: signals the source and wakes the main event loop's run
    // loop. Nothing without a source.
    static void wakeHack();

private:
    EventHack(const EventHack&);
    EventHack& operator=(const EventHack&);

    static std::atomic<bool> mInstalled;
    static std::atomic<CFRunLoopRef> mRunLoop;
    static std::atomic<CFRunLoopSourceRef> mSource;
};

// Made when the plug-in is loaded.
extern EventHack gEventHack;

#endif
