/*
 * Builds a Carbon event in the constructor, takes further parameters through addParameter, and
 * aims and posts it in send(). The mValid flag becomes true once the event exists and holds its
 * command; the later steps test it and do nothing or answer paramErr otherwise. Parameters have to
 * be added before send(), since the event is in the queue afterwards.
 */
#include "CustomCarbonEvent.h"

#include "EventHack.h"

CustomCarbonEvent::CustomCarbonEvent(HICommand command, WindowRef window, unsigned long eventClass,
                                     unsigned long eventKind)
    : mWindow(window)
    , mValid(false)
    , mEvent(NULL)
{
    if (window == NULL)
        return;
    if (CreateEvent(kCFAllocatorDefault, (EventClass)eventClass, (EventKind)eventKind, GetCurrentEventTime(),
                    kEventAttributeUserEvent, &mEvent) != noErr) {
        mEvent = NULL;
        return;
    }
    mValid = SetEventParameter(mEvent, kEventParamDirectObject, typeHICommand, sizeof(HICommand), &command) == noErr;
}

CustomCarbonEvent::~CustomCarbonEvent()
{
    // Tests the event rather than mValid: an event that was created but refused its command is
    // invalid and still has to be released.
    if (mEvent != NULL)
        ReleaseEvent(mEvent);
}

OSStatus CustomCarbonEvent::addParameter(unsigned long name, void* data, unsigned long size, unsigned long type)
{
    if (!mValid)
        return paramErr;
    return SetEventParameter(mEvent, (EventParamName)name, (EventParamType)type, (ByteCount)size, data);
}

OSStatus CustomCarbonEvent::setEventTarget(EventTargetRef target)
{
    if (!mValid || target == NULL)
        return paramErr;
    return SetEventParameter(mEvent, kEventParamPostTarget, typeEventTargetRef, sizeof(EventTargetRef), &target);
}

void CustomCarbonEvent::send(EventQueueRef queue, short priority)
{
    if (!mValid)
        return;
    // Without its window's target the event would go to the application
    // instead; an event for a window that is gone is not posted at all.
    if (setEventTarget(GetWindowEventTarget(mWindow)) != noErr)
        return;
    PostEventToQueue(queue != NULL ? queue : GetMainEventQueue(), mEvent, (EventPriority)priority);
    // Wakes the loop only after posting, so that the event is already queued when the loop runs.
    EventHack::wakeHack();
}
