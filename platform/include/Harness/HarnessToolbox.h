// HarnessToolbox: how tests and the host play the user and the machine on
// the headless toolbox. Everything here runs on the main thread (the thread
// that loaded the platform), except where a function says otherwise.
#ifndef NUV_HARNESS_HARNESSTOOLBOX_H
#define NUV_HARNESS_HARNESSTOOLBOX_H

#include <Carbon/Carbon.h>

NUV_EXTERN_C_BEGIN

// --- finding things --------------------------------------------------------

// The control with that signature and id in the window (depth first), or NULL.
NUV_EXPORT ControlRef HarnessFindControl(WindowRef window, OSType signature, SInt32 id);
// The same search over every open window, newest window first; the window
// that holds the control goes to outWindow (may be NULL).
NUV_EXPORT ControlRef HarnessFindControlAnywhere(OSType signature, SInt32 id, WindowRef* outWindow);
// Open windows, oldest first. Fills at most `capacity` entries of `windows`
// (may be NULL) and returns how many windows there are.
NUV_EXPORT UInt32 HarnessGetOpenWindows(WindowRef* windows, UInt32 capacity, Boolean visibleOnly);
// The window with that title (the first, oldest first), or NULL.
NUV_EXPORT WindowRef HarnessFindWindowByTitle(CFStringRef title);

// Opens a NIB file by its path, as CreateNibReferenceWithCFBundle would.
NUV_EXPORT OSStatus HarnessCreateNibReferenceFromFile(const char* path, IBNibRef* outNibRef);

// --- playing the user ------------------------------------------------------

// Clicks the control as a user would: {'cntl',13} to the control, and unless
// a handler consumes it, the toolbox's tracking (a check box toggles, a radio
// button turns on and within a radio group becomes the group's choice), then
// {'cntl',1} to the control (the group, for a radio button in a group), then
// {'cmds',1} with its command id (when not 0). Returns the click's answer,
// or errControlHiddenOrDisabled when the control is not visible or enabled
// (nothing is sent), or controlHandleInvalidErr.
NUV_EXPORT OSStatus HarnessClickControl(ControlRef control);
// The same with the part clicked (for example kControlUpButtonPart).
NUV_EXPORT OSStatus HarnessClickControlPart(ControlRef control, ControlPartCode part);
// Chooses item `index` (from 1): for a radio group clicks its index-th
// sub-control (the click's answer); for a popup button sets its value and
// sends the hit and the command (noErr). paramErr for an index out of range
// or another kind of control.
NUV_EXPORT OSStatus HarnessSelectItem(ControlRef control, SInt32 index);
// Sends {'cmds',1} with an HICommand {attributes, commandID} to the target
// (the dispatch walks up from there). Returns the event's answer.
NUV_EXPORT OSStatus HarnessSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes);

// --- pumping ---------------------------------------------------------------

typedef Boolean (*HarnessConditionProc)(void* context);

// Pumping happens on the main thread only; called elsewhere the pump does
// nothing (HarnessPumpOnce returns 0, HarnessPumpUntil false unless the
// condition already holds).
//
// Delivers what is pending now: performs every signalled source of the main
// run loop, then dispatches the events queued at this moment. Returns how
// many sources and events it handled.
NUV_EXPORT UInt32 HarnessPumpOnce(void);
// Pumps until condition(context) is true (checked first, then after each
// pass) or `seconds` of real time have passed, sleeping in between until a
// post or a wake-up. A NULL condition pumps for the whole time. Returns
// whether the condition held.
NUV_EXPORT Boolean HarnessPumpUntil(HarnessConditionProc condition, void* context, double seconds);
// Events dropped because their post target was disposed while they waited.
NUV_EXPORT UInt32 HarnessDroppedEventCount(void);

// --- the machine -------------------------------------------------------------

// The virtual clock of GetCurrentEventTime (starts at 1000 seconds).
NUV_EXPORT EventTime HarnessGetClock(void);
NUV_EXPORT void HarnessAdvanceClock(EventTime seconds);

// System beeps since the last take.
NUV_EXPORT UInt32 HarnessBeepCount(void);
NUV_EXPORT UInt32 HarnessTakeBeepCount(void);

// Disposes of every open window (between tests).
NUV_EXPORT void HarnessDisposeAllWindows(void);

NUV_EXTERN_C_END

#endif
