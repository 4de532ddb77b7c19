// Carbon events: events with typed parameters, targets and handlers, the
// dispatch along control -> embedders -> window -> application, and the main
// event queue.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace {

// Creates reference-counted events with typed byte parameters and delivers them synchronously to
// handlers gathered from the target outwards, ending in the toolbox's standard behaviour. Posted
// events wait in one main queue with three priorities until NUVDispatchQueuedEvents sends them to
// the dispatcher target, which finds the real target in an event parameter. Registries of live
// targets and handlers let stale references be refused before they are read. The queue, event
// parameters, reference counts and clock are guarded by locks or atomics; the registries are not,
// so handlers belong to the dispatching thread.
std::unordered_set<EventTargetRef>& LiveTargets()
{
    static std::unordered_set<EventTargetRef>* live = new std::unordered_set<EventTargetRef>;
    return *live;
}

// Installed handlers. A handler goes out when it is removed or its target is
// disposed of, so that removing it again later (a pane that outlives its
// dialog window) is refused instead of touching freed memory.
std::unordered_set<EventHandlerRef>& LiveHandlers()
{
    static std::unordered_set<EventHandlerRef>* live = new std::unordered_set<EventHandlerRef>;
    return *live;
}

// Simulated seconds, starting at 1000. Only NUVSetClockTime and NUVAdvanceClock write it, so event
// times do not follow real time.
std::atomic<double> gClock(1000.0);

}  // namespace

// The main thread is the process's first thread, the one whose thread id is
// the process id; it runs the event loop.
bool NUVIsMainThread()
{
    // The comparison is made once per thread and cached, so later calls need no system call.
    static thread_local bool isMain = syscall(SYS_gettid) == getpid();
    return isMain;
}

// ---- targets -----------------------------------------------------------------

OpaqueEventTargetRef::OpaqueEventTargetRef(Kind kind, void* owner) : mKind(kind), mOwner(owner)
{
    // Registering in the constructor and unregistering in the destructor ties a target's liveness
    // to the life of the object.
    NUVRegisterTarget(this);
}

OpaqueEventTargetRef::~OpaqueEventTargetRef()
{
    NUVUnregisterTarget(this);
}

void NUVRegisterTarget(EventTargetRef t)
{
    LiveTargets().insert(t);
}

void NUVUnregisterTarget(EventTargetRef t)
{
    LiveTargets().erase(t);
}

// Only the pointer value is looked up, so this may be asked about a target that has been deleted.
bool NUVTargetIsLive(EventTargetRef t)
{
    return t != NULL && LiveTargets().count(t) != 0;
}

namespace {

// A handler has one use for being installed and one for each dispatch chain that holds it. Whoever
// drops the last use deletes it, so a handler can remove itself while it is running.
void DropHandlerUse(OpaqueEventHandlerRef* h)
{
    if (--h->mUses == 0)
        delete h;
}

void DetachHandler(OpaqueEventHandlerRef* h)
{
    OpaqueEventTargetRef* t = h->mTarget;
    if (t == NULL)
        return;
    t->mHandlers.erase(std::remove(t->mHandlers.begin(), t->mHandlers.end(), h), t->mHandlers.end());
    // The cleared target is what RunChain checks to skip a handler removed during a dispatch.
    h->mTarget = NULL;
    // This comes before the use is dropped, because dropping it may delete the handler.
    LiveHandlers().erase(h);
    DropHandlerUse(h);
}

OpaqueEventTargetRef* ApplicationTarget()
{
    static OpaqueEventTargetRef* target = new OpaqueEventTargetRef(OpaqueEventTargetRef::kApplication, NULL);
    return target;
}

OpaqueEventTargetRef* DispatcherTarget()
{
    static OpaqueEventTargetRef* target = new OpaqueEventTargetRef(OpaqueEventTargetRef::kDispatcher, NULL);
    return target;
}

}  // namespace

void NUVDisposeTarget(EventTargetRef t)
{
    if (t == NULL)
        return;
    // Each call removes the front entry, which ends the loop. Handlers still held by a running
    // chain survive the target, but with a NULL target, so they are skipped.
    while (!t->mHandlers.empty())
        DetachHandler(t->mHandlers.front());
    delete t;
}

bool OpaqueEventHandlerRef::Wants(EventClass c, EventKind k) const
{
    for (const EventTypeSpec& spec : mTypes) {
        if (spec.eventClass == c && spec.eventKind == k)
            return true;
    }
    return false;
}

EventTargetRef GetApplicationEventTarget(void)
{
    return ApplicationTarget();
}

EventTargetRef GetEventDispatcherTarget(void)
{
    return DispatcherTarget();
}

// Picks the visible window with the highest select stamp: stamps 3, 7 and 5 give the window with
// 7. With no visible window the application target is returned.
EventTargetRef GetUserFocusEventTarget(void)
{
    WindowRef front = NULL;
    for (WindowRef w : NUVOpenWindows()) {
        if (w->mVisible && (front == NULL || w->mSelectStamp > front->mSelectStamp))
            front = w;
    }
    return front != NULL ? front->mTarget : ApplicationTarget();
}

// The UPP is the procedure pointer itself, so DisposeEventHandlerUPP has nothing to free.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc)
{
    return proc;
}

void DisposeEventHandlerUPP(EventHandlerUPP)
{
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes, const EventTypeSpec* list,
                             void* userData, EventHandlerRef* outRef)
{
    if (outRef != NULL)
        *outRef = NULL;
    // A NULL list is accepted when the count is zero; such a handler receives nothing until
    // AddEventTypesToHandler gives it types.
    if (!NUVTargetIsLive(target) || handler == NULL || (numTypes > 0 && list == NULL))
        return paramErr;
    OpaqueEventHandlerRef* h = new OpaqueEventHandlerRef;
    h->mTarget = target;
    h->mProc = handler;
    h->mUserData = userData;
    h->mTypes.assign(list, list + numTypes);
    // This is the installation's own use, given back by DetachHandler.
    h->mUses = 1;
    // New handlers go to the front, so the latest one runs first: after installing A and then B on
    // one target, B sees the event before A.
    target->mHandlers.insert(target->mHandlers.begin(), h);
    LiveHandlers().insert(h);
    if (outRef != NULL)
        *outRef = h;
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    if (handler == NULL || LiveHandlers().count(handler) == 0)
        return paramErr;
    DetachHandler(handler);
    return noErr;
}

// Types the handler already wants are skipped, so adding the same list twice changes nothing the
// second time.
OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list)
{
    if (handler == NULL || LiveHandlers().count(handler) == 0 || (numTypes > 0 && list == NULL))
        return paramErr;
    for (ItemCount i = 0; i < numTypes; ++i) {
        if (!handler->Wants(list[i].eventClass, list[i].eventKind))
            handler->mTypes.push_back(list[i]);
    }
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list)
{
    if (handler == NULL || LiveHandlers().count(handler) == 0 || (numTypes > 0 && list == NULL))
        return paramErr;
    for (ItemCount i = 0; i < numTypes; ++i) {
        std::vector<EventTypeSpec>& types = handler->mTypes;
        types.erase(std::remove_if(types.begin(), types.end(),
                                   [&](const EventTypeSpec& s) {
                                       return s.eventClass == list[i].eventClass && s.eventKind == list[i].eventKind;
                                   }),
                    types.end());
    }
    return noErr;
}

// ---- events ------------------------------------------------------------------

OSStatus CreateEvent(CFAllocatorRef, EventClass eventClass, EventKind kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent)
{
    if (outEvent == NULL)
        return paramErr;
    OpaqueEventRef* e = new OpaqueEventRef;
    // The creator owns this first reference and must release it, even after posting the event,
    // because the queue takes its own.
    e->mCount = 1;
    e->mClass = eventClass;
    e->mKind = kind;
    e->mTime = when;
    e->mAttributes = flags;
    e->mQueued = false;
    *outEvent = e;
    return noErr;
}

EventRef RetainEvent(EventRef event)
{
    if (event != NULL)
        event->mCount.fetch_add(1, std::memory_order_relaxed);
    return event;
}

void ReleaseEvent(EventRef event)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier writes visible before the delete.
    if (event != NULL && event->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete event;
}

ItemCount GetEventRetainCount(EventRef event)
{
    return event != NULL ? (ItemCount)event->mCount.load() : 0;
}

EventClass GetEventClass(EventRef event)
{
    return event != NULL ? event->mClass : 0;
}

EventKind GetEventKind(EventRef event)
{
    return event != NULL ? event->mKind : 0;
}

EventTime GetEventTime(EventRef event)
{
    return event != NULL ? event->mTime : 0;
}

OSStatus SetEventTime(EventRef event, EventTime when)
{
    if (event == NULL)
        return paramErr;
    event->mTime = when;
    return noErr;
}

EventAttributes GetEventAttributes(EventRef event)
{
    return event != NULL ? event->mAttributes : 0;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size, const void* data)
{
    // The wildcard is a request to match any type when reading, so it cannot be the type of stored
    // data.
    if (event == NULL || (size > 0 && data == NULL) || type == typeWildCard)
        return paramErr;
    OpaqueEventRef::Param p;
    p.type = type;
    p.bytes.assign((const UInt8*)data, (const UInt8*)data + size);
    // The bytes are copied before the lock is taken, so it is held only while the map changes. An
    // existing parameter of the same name is replaced, type included.
    std::lock_guard<std::mutex> lock(event->mLock);
    event->mParams[name] = std::move(p);
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType, EventParamType* outActualType,
                           ByteCount bufferSize, ByteCount* outActualSize, void* outData)
{
    if (event == NULL)
        return paramErr;
    std::lock_guard<std::mutex> lock(event->mLock);
    auto it = event->mParams.find(name);
    if (it == event->mParams.end())
        return eventParameterNotFoundErr;
    const OpaqueEventRef::Param& p = it->second;
    if (desiredType != typeWildCard && desiredType != p.type)
        return errAEWrongDataType;
    if (outActualType != NULL)
        *outActualType = p.type;
    if (outActualSize != NULL)
        *outActualSize = (ByteCount)p.bytes.size();
    // A short buffer is filled as far as it goes and the call still succeeds: 12 stored bytes read
    // into 8 copy 8 and report an actual size of 12. Callers that care must compare the sizes.
    if (outData != NULL && !p.bytes.empty())
        memcpy(outData, p.bytes.data(), std::min((size_t)bufferSize, p.bytes.size()));
    return noErr;
}

OSStatus RemoveEventParameter(EventRef event, EventParamName name)
{
    if (event == NULL)
        return paramErr;
    std::lock_guard<std::mutex> lock(event->mLock);
    return event->mParams.erase(name) ? (OSStatus)noErr : (OSStatus)eventParameterNotFoundErr;
}

// ---- dispatch ----------------------------------------------------------------

struct OpaqueEventHandlerCallRef {
    // Handlers in calling order, each with a use held until the send is over.
    std::vector<OpaqueEventHandlerRef*> mChain;
    // Index of the next handler to run, shared by the outer loop and nested CallNextEventHandler
    // calls.
    size_t mNext;
    EventTargetRef mOrigin;
    // Keeps the standard behaviour to one run per send, whether a nested call or the outer loop
    // reaches the end first.
    bool mStandardDone;
};

namespace {

// The chain is a snapshot: wanted types are tested here and not again when the handler is called,
// and handlers installed during the dispatch are not added.
void CollectHandlers(EventTargetRef t, EventRef event, std::vector<OpaqueEventHandlerRef*>& chain)
{
    for (OpaqueEventHandlerRef* h : t->mHandlers) {
        if (h->Wants(event->mClass, event->mKind)) {
            ++h->mUses;
            chain.push_back(h);
        }
    }
}

// The targets an event sent to `t` visits, innermost first.
void BuildChain(EventTargetRef t, EventRef event, std::vector<OpaqueEventHandlerRef*>& chain)
{
    // For a button in a group box under the root, the order is button, box, root, window,
    // application. Targets that are neither control nor window reach only the application's
    // handlers.
    if (t->mKind == OpaqueEventTargetRef::kControl) {
        ControlRef c = (ControlRef)t->mOwner;
        for (ControlRef up = c; up != NULL; up = up->mParent)
            CollectHandlers(up->mTarget, event, chain);
        if (c->mWindow != NULL)
            CollectHandlers(c->mWindow->mTarget, event, chain);
    } else if (t->mKind == OpaqueEventTargetRef::kWindow) {
        CollectHandlers(t, event, chain);
    }
    CollectHandlers(ApplicationTarget(), event, chain);
}

OSStatus RunChain(OpaqueEventHandlerCallRef* call, EventRef event)
{
    while (call->mNext < call->mChain.size()) {
        // The index moves on before the call, so CallNextEventHandler inside the handler continues
        // with the one after it and does not call the same handler again.
        OpaqueEventHandlerRef* h = call->mChain[call->mNext++];
        if (h->mTarget == NULL)
            continue;  // removed while the event was on its way
        // Anything but eventNotHandledErr stops the chain, real errors included. If A calls on to
        // B, which was last, and both decline, the standard behaviour runs inside A's call; back
        // in the outer loop only eventNotHandledErr is left.
        OSStatus result = h->mProc(call, event, h->mUserData);
        if (result != eventNotHandledErr)
            return result;
    }
    if (!call->mStandardDone) {
        call->mStandardDone = true;
        return NUVStandardBehaviour(call->mOrigin, event);
    }
    return eventNotHandledErr;
}

EventTargetRef ResolveDispatcher(EventRef event, bool* dropped)
{
    *dropped = false;
    EventTargetRef posted = NULL;
    // Without a post target the event goes to the application.
    if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, NULL, sizeof(posted), NULL, &posted) != noErr ||
        posted == NULL)
        return ApplicationTarget();
    // A target can be disposed of while its event waits in the queue, so it is checked at
    // delivery. The dispatcher itself is refused because it would only lead back here.
    if (!NUVTargetIsLive(posted) || posted == DispatcherTarget()) {
        *dropped = true;
        return NULL;
    }
    return posted;
}

// Counts events whose post target was dead or was the dispatcher itself.
std::atomic<UInt32> gDroppedEvents(0);

}  // namespace

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (event == NULL || !NUVTargetIsLive(target))
        return paramErr;
    if (target == DispatcherTarget()) {
        bool dropped = false;
        target = ResolveDispatcher(event, &dropped);
        if (dropped) {
            ++gDroppedEvents;
            return eventNotHandledErr;
        }
    }
    // Keeps the event alive for the whole chain, even if a handler gives up the sender's
    // reference.
    RetainEvent(event);
    OpaqueEventHandlerCallRef call;
    call.mNext = 0;
    call.mOrigin = target;
    call.mStandardDone = false;
    BuildChain(target, event, call.mChain);
    OSStatus result = RunChain(&call, event);
    // Handlers removed during the dispatch are deleted here if no other chain holds them.
    for (OpaqueEventHandlerRef* h : call.mChain)
        DropHandlerUse(h);
    ReleaseEvent(event);
    return result;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event)
{
    if (callRef == NULL || event == NULL)
        return paramErr;
    // The call reference points at a local variable of SendEventToEventTarget, so it is valid only
    // until that send returns.
    return RunChain(callRef, event);
}

OSStatus NUVSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes)
{
    EventRef event = NULL;
    OSStatus status = CreateEvent(NULL, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone, &event);
    if (status != noErr)
        return status;
    HICommand command;
    // Clears the fields that are not set below, so handlers do not read leftover stack contents.
    memset(&command, 0, sizeof(command));
    command.attributes = attributes;
    command.commandID = commandID;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(command), &command);
    status = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return status;
}

OSStatus ProcessHICommand(const HICommand* command)
{
    if (command == NULL)
        return paramErr;
    EventRef event = NULL;
    OSStatus status = CreateEvent(NULL, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone, &event);
    if (status != noErr)
        return status;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(*command), command);
    status = SendEventToEventTarget(event, GetUserFocusEventTarget());
    ReleaseEvent(event);
    return status;
}

// The control must be live, since its bounds and target are read without a check. Delivery is
// synchronous, so handlers may have disposed of the control by the time this returns.
OSStatus NUVSendControlEvent(ControlRef control, EventKind kind, ControlPartCode part)
{
    EventRef event = NULL;
    OSStatus status = CreateEvent(NULL, kEventClassControl, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    if (status != noErr)
        return status;
    UInt32 modifiers = 0;
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof(control), &control);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof(part), &part);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
    if (kind == kEventControlClick) {
        // With no real mouse, the click is placed at the centre of the bounds: left 10 and right
        // 30 give 20.
        Point where;
        where.h = (short)((control->mBounds.left + control->mBounds.right) / 2);
        where.v = (short)((control->mBounds.top + control->mBounds.bottom) / 2);
        SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof(where), &where);
    }
    status = SendEventToEventTarget(event, control->mTarget);
    ReleaseEvent(event);
    return status;
}

UInt32 NUVDroppedEventCount()
{
    return gDroppedEvents.load();
}

// ---- clock -------------------------------------------------------------------

EventTime GetCurrentEventTime(void)
{
    return gClock.load();
}

void NUVSetClockTime(EventTime when)
{
    // The clock never goes back.
    double now = gClock.load();
    // A failed exchange reloads the current time, so the loop also ends when another thread has
    // already moved the clock to this time or beyond.
    while (when > now && !gClock.compare_exchange_weak(now, when)) {
    }
}

void NUVAdvanceClock(EventTime seconds)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0))
        return;
    // Timers due on the way fire (on the main thread, where they live).
    if (NUVIsMainThread()) {
        NUVRunClockTo(gClock.load() + seconds);
        return;
    }
    double now = gClock.load();
    // The sum is recomputed from the fresh value after a failed exchange, so two threads adding 1
    // and 2 seconds move the clock by 3.
    while (!gClock.compare_exchange_weak(now, now + seconds)) {
    }
}

// ---- the main event queue -------------------------------------------------

struct OpaqueEventQueueRef {
    std::mutex mLock;
    // Each queued event carries one reference owned by the queue.
    std::deque<EventRef> mEvents[3];  // by priority
};

struct OpaqueEventLoopRef {
    int mUnused;
};

namespace {

OpaqueEventQueueRef* MainQueue()
{
    static OpaqueEventQueueRef* queue = new OpaqueEventQueueRef;
    return queue;
}

}  // namespace

EventQueueRef GetMainEventQueue(void)
{
    return MainQueue();
}

EventQueueRef GetCurrentEventQueue(void)
{
    // Only the main thread has an event queue here; workers post to it.
    return MainQueue();
}

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority)
{
    if (queue == NULL || event == NULL || priority < kEventPriorityLow || priority > kEventPriorityHigh)
        return paramErr;
    {
        std::lock_guard<std::mutex> lock(queue->mLock);
        // Testing and marking in one step means an event can be queued once at a time; a second
        // post is refused without taking another reference.
        if (event->mQueued.exchange(true))
            return eventAlreadyPostedErr;
        RetainEvent(event);
        queue->mEvents[priority].push_back(event);
    }
    // The lock is already released here, so a woken main loop can take it at once.
    NUVNotifyMainLoop();
    return noErr;
}

ItemCount GetNumEventsInQueue(EventQueueRef queue)
{
    if (queue == NULL)
        return 0;
    std::lock_guard<std::mutex> lock(queue->mLock);
    size_t n = 0;
    for (const auto& q : queue->mEvents)
        n += q.size();
    return (ItemCount)n;
}

Boolean IsEventInQueue(EventQueueRef queue, EventRef event)
{
    if (queue == NULL || event == NULL)
        return false;
    std::lock_guard<std::mutex> lock(queue->mLock);
    for (const auto& q : queue->mEvents) {
        if (std::find(q.begin(), q.end(), event) != q.end())
            return true;
    }
    return false;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event)
{
    if (queue == NULL || event == NULL)
        return paramErr;
    {
        std::lock_guard<std::mutex> lock(queue->mLock);
        bool found = false;
        for (auto& q : queue->mEvents) {
            auto it = std::find(q.begin(), q.end(), event);
            if (it != q.end()) {
                q.erase(it);
                found = true;
                break;
            }
        }
        if (!found)
            return eventNotInQueueErr;
        event->mQueued = false;
    }
    // Gives back the queue's reference, which may delete the event unless the caller holds its
    // own.
    ReleaseEvent(event);
    return noErr;
}

UInt32 NUVDispatchQueuedEvents()
{
    OpaqueEventQueueRef* queue = MainQueue();
    size_t pending;
    {
        std::lock_guard<std::mutex> lock(queue->mLock);
        pending = queue->mEvents[0].size() + queue->mEvents[1].size() + queue->mEvents[2].size();
    }
    UInt32 handled = 0;
    // Only what was queued on entry, so that a handler that posts again
    // cannot keep one pass running for ever.
    for (; pending > 0; --pending) {
        EventRef event = NULL;
        {
            std::lock_guard<std::mutex> lock(queue->mLock);
            // Each round starts again at the highest priority, so a new event can overtake older
            // ones. With two low events pending, if the first posts a high one, that runs second
            // and the other low event waits for the next pass.
            for (int p = kEventPriorityHigh; p >= kEventPriorityLow && event == NULL; --p) {
                if (!queue->mEvents[p].empty()) {
                    event = queue->mEvents[p].front();
                    queue->mEvents[p].pop_front();
                }
            }
            // The mark is cleared before the event is sent, so that its handler may post the same
            // event again.
            if (event != NULL)
                event->mQueued = false;
        }
        // The queue can run dry before the count does, when a handler removes events or dispatches
        // the queue itself.
        if (event == NULL)
            break;
        SendEventToEventTarget(event, DispatcherTarget());
        // Popping passed the queue's reference to this function, which releases it once the send
        // is over.
        ReleaseEvent(event);
        ++handled;
    }
    return handled;
}

EventLoopRef GetMainEventLoop(void)
{
    static OpaqueEventLoopRef loop = { 0 };
    return &loop;
}

EventLoopRef GetCurrentEventLoop(void)
{
    return GetMainEventLoop();
}

CFTypeRef GetCFRunLoopFromEventLoop(EventLoopRef loop)
{
    return loop != NULL ? (CFTypeRef)CFRunLoopGetMain() : NULL;
}
