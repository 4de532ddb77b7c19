// One Carbon event carrying an HICommand and optional further parameters,
// aimed at a window and posted to an event queue from any thread. Built on
// the stack of the posting thread: posting retains the event, so the object
// may go as soon as send() has returned.
#ifndef NUV_CUSTOMCARBONEVENT_H
#define NUV_CUSTOMCARBONEVENT_H

#include <Carbon/Carbon.h>

class CustomCarbonEvent {
public:
    // With a null window nothing is made and the object stays invalid;
    // otherwise an event of that class and kind, stamped now and flagged as a
    // user event, whose direct parameter is the command.
    CustomCarbonEvent(HICommand command, WindowRef window, unsigned long eventClass, unsigned long eventKind);
    virtual ~CustomCarbonEvent();

    // The platform's status, or paramErr when invalid.
    OSStatus addParameter(unsigned long name, void* data, unsigned long size, unsigned long type);
    // The post target; paramErr when invalid or for a null target.
    OSStatus setEventTarget(EventTargetRef target);
    // Aims the event at the window and posts it to the queue (NULL: the main
    // event queue) with the priority, then wakes the main run loop. Nothing
    // when invalid, nor when the window has no event target any more.
    void send(EventQueueRef queue, short priority);

    bool isValid() const { return mValid; }
    EventRef getEvent() const { return mEvent; }

private:
    CustomCarbonEvent(const CustomCarbonEvent&);
    CustomCarbonEvent& operator=(const CustomCarbonEvent&);

    WindowRef mWindow;
    bool mValid;
    EventRef mEvent;
};

#endif
