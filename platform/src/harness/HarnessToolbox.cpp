// The harness side of the headless toolbox: finding windows and controls,
// playing clicks and commands, pumping the main loop, the virtual clock and
// the beep count.
#include <Harness/HarnessToolbox.h>

#include "hitoolbox/ToolboxInternal.h"

#include <chrono>

ControlRef HarnessFindControl(WindowRef window, OSType signature, SInt32 id)
{
    ControlID cid = { signature, id };
    ControlRef control = NULL;
    if (GetControlByID(window, &cid, &control) != noErr)
        return NULL;
    return control;
}

ControlRef HarnessFindControlAnywhere(OSType signature, SInt32 id, WindowRef* outWindow)
{
    if (outWindow != NULL)
        *outWindow = NULL;
    const std::vector<OpaqueWindowPtr*>& windows = NUVOpenWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        ControlRef control = HarnessFindControl(*it, signature, id);
        if (control != NULL) {
            if (outWindow != NULL)
                *outWindow = *it;
            return control;
        }
    }
    return NULL;
}

UInt32 HarnessGetOpenWindows(WindowRef* windows, UInt32 capacity, Boolean visibleOnly)
{
    UInt32 count = 0;
    for (OpaqueWindowPtr* w : NUVOpenWindows()) {
        if (visibleOnly && !w->mVisible)
            continue;
        if (windows != NULL && count < capacity)
            windows[count] = w;
        ++count;
    }
    return count;
}

WindowRef HarnessFindWindowByTitle(CFStringRef title)
{
    if (title == NULL)
        return NULL;
    for (OpaqueWindowPtr* w : NUVOpenWindows()) {
        if (CFStringCompare(w->mTitle, title, 0) == kCFCompareEqualTo)
            return w;
    }
    return NULL;
}

OSStatus HarnessCreateNibReferenceFromFile(const char* path, IBNibRef* outNibRef)
{
    if (path == NULL)
        return paramErr;
    return NUVCreateNibReferenceFromPath(path, outNibRef);
}

OSStatus HarnessClickControlPart(ControlRef control, ControlPartCode part)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    if (!IsControlVisible(control) || !IsControlEnabled(control))
        return errControlHiddenOrDisabled;
    return NUVSendControlEvent(control, kEventControlClick, part);
}

OSStatus HarnessClickControl(ControlRef control)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    ControlPartCode part;
    switch (control->mKind) {
    case kControlKindCheckBox:
        part = kControlCheckBoxPart;
        break;
    case kControlKindRadioButton:
        part = kControlRadioButtonPart;
        break;
    case kControlKindPopupButton:
        part = kControlMenuPart;
        break;
    case kControlKindEditUnicodeText:
        part = kControlEditTextPart;
        break;
    case kControlKindLittleArrows:
        part = kControlUpButtonPart;
        break;
    case kControlKindPushButton:
    case kControlKindBevelButton:
        part = kControlButtonPart;
        break;
    default:
        part = kControlNoPart;
        break;
    }
    return HarnessClickControlPart(control, part);
}

OSStatus HarnessSelectItem(ControlRef control, SInt32 index)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    if (control->mKind == kControlKindRadioGroup) {
        if (index < 1 || index > (SInt32)control->mChildren.size())
            return paramErr;
        return HarnessClickControl(control->mChildren[index - 1]);
    }
    if (control->mKind != kControlKindPopupButton || index < control->mMinimum || index > control->mMaximum)
        return paramErr;
    if (!IsControlVisible(control) || !IsControlEnabled(control))
        return errControlHiddenOrDisabled;
    // Choosing from the menu: the value changes, then the hit and the command.
    SetControl32BitValue(control, index);
    NUVSendControlEvent(control, kEventControlHit, kControlMenuPart);
    if (NUVControlIsLive(control) && control->mCommand != 0)
        NUVSendCommand(control->mTarget, control->mCommand, kHICommandFromControl);
    return noErr;
}

OSStatus HarnessSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes)
{
    if (!NUVTargetIsLive(target))
        return paramErr;
    return NUVSendCommand(target, commandID, attributes);
}

UInt32 HarnessPumpOnce(void)
{
    // Handlers run where the user interface lives; a worker never pumps.
    if (!NUVIsMainThread())
        return 0;
    UInt32 handled = NUVPerformSignalledSources();
    handled += NUVDispatchQueuedEvents();
    return handled;
}

Boolean HarnessPumpUntil(HarnessConditionProc condition, void* context, double seconds)
{
    typedef std::chrono::steady_clock Clock;
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (condition != NULL && condition(context))
        return true;
    if (!NUVIsMainThread())
        return false;
    for (;;) {
        HarnessPumpOnce();
        if (condition != NULL && condition(context))
            return true;
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Wakes on a post or CFRunLoopWakeUp; the cap also picks up a source
        // signalled without a wake-up, as the next activity of a real loop would.
        NUVWaitForActivity(left < 0.05 ? left : 0.05);
    }
}

UInt32 HarnessDroppedEventCount(void)
{
    return NUVDroppedEventCount();
}

EventTime HarnessGetClock(void)
{
    return GetCurrentEventTime();
}

void HarnessAdvanceClock(EventTime seconds)
{
    NUVAdvanceClock(seconds);
}

UInt32 HarnessBeepCount(void)
{
    return NUVBeepCount(false);
}

UInt32 HarnessTakeBeepCount(void)
{
    return NUVBeepCount(true);
}

void HarnessDisposeAllWindows(void)
{
    while (!NUVOpenWindows().empty())
        DisposeWindow(NUVOpenWindows().back());
}
