// Carbon events of the substitute platform: events with typed parameters,
// handlers on the application, window and control targets, the main event
// queue and the main event loop.
//
// Dispatch: an event sent to a control goes to the control's handlers, then
// to those of each embedder up to the root control, then to the window's,
// then to the application's; an event sent to a window starts at the window.
// On each target the newest handler comes first. A handler that answers
// eventNotHandledErr passes the event on; any other answer ends it. After the
// application, the toolbox's own behaviour for the event runs (for a control
// click: tracking, toggling, the hit and the command).
#ifndef NUV_CARBON_CARBONEVENTS_H
#define NUV_CARBON_CARBONEVENTS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct __EventLoopTimer* EventLoopTimerRef;

typedef UInt32 EventClass;
typedef UInt32 EventKind;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;
typedef double EventTimeout;
typedef double EventTimerInterval;

struct EventTypeSpec {
    EventClass eventClass;
    EventKind eventKind;
};
typedef struct EventTypeSpec EventTypeSpec;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

// The command record of command events ('hcmd'). It is 14 bytes where
// pointers are 32 bits; here the menu reference is 64 bits and the record
// is 24 bytes. Parameters always take their size from sizeof(HICommand).
struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        UInt16 menuItemIndex;
    } menu;
};
typedef struct HICommand HICommand;

enum {
    kHICommandFromMenu = (1u << 0),
    kHICommandFromControl = (1u << 1),
    kHICommandFromWindow = (1u << 2)
};
enum {
    kHICommandOK = 'ok  ',
    kHICommandCancel = 'not!',
    kHICommandPaste = 'past'
};

// Event classes and kinds.
enum {
    kEventClassMouse = 'mous',
    kEventClassKeyboard = 'keyb',
    kEventClassTextInput = 'text',
    kEventClassApplication = 'appl',
    kEventClassMenu = 'menu',
    kEventClassWindow = 'wind',
    kEventClassControl = 'cntl',
    kEventClassCommand = 'cmds'
};
enum {
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2
};
enum {
    kEventControlHit = 1,
    kEventControlDraw = 4,
    kEventControlSetFocusPart = 7,
    kEventControlGetFocusPart = 8,
    kEventControlClick = 13,
    kEventControlTrack = 51,
    kEventControlValueFieldChanged = 151
};

// Parameter names.
enum {
    kEventParamDirectObject = '----',
    kEventParamPostTarget = 'ptrg',
    kEventParamControlRef = '----',
    kEventParamWindowRef = 'wind',
    kEventParamControlPart = 'cprt',
    kEventParamMouseLocation = 'mloc',
    kEventParamKeyModifiers = 'kmod',
    kEventParamKeyCode = 'kcod',
    kEventParamKeyMacCharCodes = 'kchr',
    kEventParamTextInputSendText = 'tstx'
};

// Parameter types.
enum {
    typeWildCard = '****',
    typeControlRef = 'ctrl',
    typeWindowRef = 'wind',
    typeMenuRef = 'menu',
    typeHICommand = 'hcmd',
    typeEventTargetRef = 'etrg',
    typeEventRef = 'evrf',
    typeControlPartCode = 'cprt',
    typeUInt32 = 'magn',
    typeSInt32 = 'long',
    typeLongInteger = 'long',
    typeUInt16 = 'ushr',
    typeSInt16 = 'shor',
    typeSInt64 = 'comp',
    typeBoolean = 'bool',
    typeIEEE64BitFloatingPoint = 'doub',
    typeCFStringRef = 'cfst',
    typeCFTypeRef = 'cfty',
    typeChar = 'TEXT',
    typeUnicodeText = 'utxt',
    typeQDPoint = 'QDpt',
    typeQDRectangle = 'qdrt',
    typeVoidPtr = 'void'
};

enum {
    kEventAttributeNone = 0,
    kEventAttributeUserEvent = (1u << 0),
    kEventAttributeMonitored = (1u << 3)
};

enum {
    kEventPriorityLow = 0,
    kEventPriorityStandard = 1,
    kEventPriorityHigh = 2
};

#define kEventDurationSecond 1.0
#define kEventDurationMillisecond 0.001
#define kEventDurationNoWait 0.0
#define kEventDurationForever (-1.0)

// Event Manager statuses. A parameter that is missing reads as
// eventParameterNotFoundErr; one that exists under another type reads as
// errAEWrongDataType.
enum {
    errAECoercionFail = -1700,
    errAEWrongDataType = -1703,
    eventAlreadyPostedErr = -9860,
    eventTargetBusyErr = -9861,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventHandlerAlreadyInstalledErr = -9866,
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventNotInQueueErr = -9877
};

// --- events ------------------------------------------------------------------

// A new event with one reference. `allocator` is ignored.
NUV_EXPORT OSStatus CreateEvent(CFAllocatorRef allocator, EventClass eventClass, EventKind kind, EventTime when,
                                EventAttributes flags, EventRef* outEvent);
// Events may be retained and released from any thread.
NUV_EXPORT EventRef RetainEvent(EventRef event);
NUV_EXPORT void ReleaseEvent(EventRef event);
NUV_EXPORT ItemCount GetEventRetainCount(EventRef event);
NUV_EXPORT EventClass GetEventClass(EventRef event);
NUV_EXPORT EventKind GetEventKind(EventRef event);
NUV_EXPORT EventTime GetEventTime(EventRef event);
NUV_EXPORT OSStatus SetEventTime(EventRef event, EventTime when);
NUV_EXPORT EventAttributes GetEventAttributes(EventRef event);

// Stores a copy of `size` bytes under the name (replacing what was there).
NUV_EXPORT OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                                      const void* data);
// Reads the parameter if it has the desired type (or typeWildCard). At most
// bufferSize bytes are copied; outActualSize gets the stored size. outData
// may be NULL to ask for the type and size only.
NUV_EXPORT OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                                      EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                                      void* outData);
NUV_EXPORT OSStatus RemoveEventParameter(EventRef event, EventParamName name);

// --- targets and handlers -----------------------------------------------------

NUV_EXPORT EventTargetRef GetApplicationEventTarget(void);
// Sending to the dispatcher delivers the event to its post target
// (kEventParamPostTarget) or, without one, to the application.
NUV_EXPORT EventTargetRef GetEventDispatcherTarget(void);
NUV_EXPORT EventTargetRef GetWindowEventTarget(WindowRef window);
NUV_EXPORT EventTargetRef GetControlEventTarget(ControlRef control);
// The target of the frontmost visible window, or the application's.
NUV_EXPORT EventTargetRef GetUserFocusEventTarget(void);

NUV_EXPORT EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
NUV_EXPORT void DisposeEventHandlerUPP(EventHandlerUPP upp);

NUV_EXPORT OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                                        const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
#define InstallApplicationEventHandler(h, n, l, u, r) InstallEventHandler(GetApplicationEventTarget(), (h), (n), (l), (u), (r))
#define InstallWindowEventHandler(w, h, n, l, u, r) InstallEventHandler(GetWindowEventTarget(w), (h), (n), (l), (u), (r))
#define InstallControlEventHandler(c, h, n, l, u, r) InstallEventHandler(GetControlEventTarget(c), (h), (n), (l), (u), (r))
NUV_EXPORT OSStatus RemoveEventHandler(EventHandlerRef handler);
NUV_EXPORT OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list);
NUV_EXPORT OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list);

// Main thread only.
NUV_EXPORT OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
NUV_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);
// Sends {'cmds', 1} with the command to the user focus target.
NUV_EXPORT OSStatus ProcessHICommand(const HICommand* command);

// --- time, queue, loop ----------------------------------------------------

// The toolbox's clock in seconds. It is virtual: it only moves when the
// harness advances it, so event times and timers are deterministic.
NUV_EXPORT EventTime GetCurrentEventTime(void);

NUV_EXPORT EventQueueRef GetMainEventQueue(void);
NUV_EXPORT EventQueueRef GetCurrentEventQueue(void);
// Thread-safe. The queue takes its own reference; higher priorities are
// delivered first, and in posting order within a priority.
NUV_EXPORT OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
NUV_EXPORT ItemCount GetNumEventsInQueue(EventQueueRef queue);
NUV_EXPORT Boolean IsEventInQueue(EventQueueRef queue, EventRef event);
NUV_EXPORT OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);

// --- timers -----------------------------------------------------------------

// Timers run on the virtual clock: they fire, on the main thread, when the
// harness advances the clock (also while it holds a control part), in the
// order of their fire times, each as often as its interval allows, with
// GetCurrentEventTime reading the fire time. A pump fires the timers due at
// the clock's time. An interval of 0 makes a one-shot timer (it stays
// installed); a delay of kEventDurationForever arms nothing until
// SetEventLoopTimerNextFireTime.
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void* inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

NUV_EXPORT EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
NUV_EXPORT void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);
// Main thread, main event loop only (paramErr otherwise).
NUV_EXPORT OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                                          EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
// A timer already removed (or never installed) answers paramErr and
// touches nothing; a timer may remove itself from its procedure.
NUV_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// The next firing comes `nextFire` seconds from now; the interval goes on
// from there.
NUV_EXPORT OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// --- application-modal loops ------------------------------------------------

// Runs until QuitAppModalLoopForWindow is called for the window (from a
// handler). Headless, the loop plays the harness's script: each turn pumps
// what is pending (timers due, sources, posted events), then, unless the
// loop was quit, runs the next scripted action (HarnessScriptModalAction,
// HarnessScriptModalCommand). A loop whose script runs out ends with
// eventLoopTimedOutErr and a line on stderr instead of hanging; quit, it
// answers noErr. Loops nest; main thread only (paramErr elsewhere, or for a
// window not open).
NUV_EXPORT OSStatus RunAppModalLoopForWindow(WindowRef window);
// paramErr when no modal loop runs for the window.
NUV_EXPORT OSStatus QuitAppModalLoopForWindow(WindowRef window);

NUV_EXPORT EventLoopRef GetMainEventLoop(void);
NUV_EXPORT EventLoopRef GetCurrentEventLoop(void);
// The CFRunLoopRef of the event loop.
NUV_EXPORT CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop);

NUV_EXTERN_C_END

#endif
