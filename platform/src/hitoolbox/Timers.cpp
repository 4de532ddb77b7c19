// Event-loop timers on the virtual clock, and the tracking of a held
// control part (action procedures per tick while the clock advances).
#include "hitoolbox/ToolboxInternal.h"

#include <stdio.h>

#include <algorithm>

struct __EventLoopTimer {
    EventLoopTimerUPP mProc;
    void* mUserData;
    EventTimerInterval mInterval;
    bool mArmed;
    EventTime mBase;  // fire times are mBase + n * interval, kept exact
    UInt64 mCount;
    UInt64 mOrder;    // installation order, for timers due at the same time
};

namespace {

// Comparisons of fire times allow for the rounding of sums of intervals.
const double kEpsilon = 1e-7;
// Ticks of the toolbox's tracking.
const double kTrackTick = 0.1;
// A timer that keeps rearming itself at the same instant would hold the
// clock forever: one advance fires at most this many times.
const UInt32 kMaxFiringsPerAdvance = 1000000;

std::vector<__EventLoopTimer*>& Timers()
{
    static std::vector<__EventLoopTimer*>* timers = new std::vector<__EventLoopTimer*>;
    return *timers;
}

UInt64 gTimerOrder = 0;
EventTime gHoldDuration = 0;

bool TimerIsLive(EventLoopTimerRef t)
{
    const std::vector<__EventLoopTimer*>& all = Timers();
    return t != NULL && std::find(all.begin(), all.end(), t) != all.end();
}

EventTime NextFire(const __EventLoopTimer* t)
{
    return t->mBase + (double)t->mCount * t->mInterval;
}

// The armed timer due first at or before `until`, NULL if none.
__EventLoopTimer* DueTimer(EventTime until)
{
    __EventLoopTimer* best = NULL;
    for (__EventLoopTimer* t : Timers()) {
        if (!t->mArmed || NextFire(t) > until + kEpsilon)
            continue;
        if (best == NULL || NextFire(t) < NextFire(best) - kEpsilon ||
            (NextFire(t) <= NextFire(best) + kEpsilon && t->mOrder < best->mOrder))
            best = t;
    }
    return best;
}

UInt32 FireUntil(EventTime until)
{
    UInt32 fired = 0;
    while (fired < kMaxFiringsPerAdvance) {
        __EventLoopTimer* t = DueTimer(until);
        if (t == NULL)
            break;
        NUVSetClockTime(NextFire(t));
        // The next firing is settled before the procedure runs, which may
        // remove the timer or set its next fire time itself.
        if (t->mInterval > 0)
            ++t->mCount;
        else
            t->mArmed = false;
        EventLoopTimerUPP proc = t->mProc;
        void* data = t->mUserData;
        ++fired;
        if (proc != NULL)
            proc(t, data);
    }
    if (fired >= kMaxFiringsPerAdvance)
        fprintf(stderr, "toolbox: timers fired %u times in one clock advance; the rest is skipped\n",
                (unsigned)kMaxFiringsPerAdvance);
    return fired;
}

}  // namespace

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc)
{
    return proc;
}

void DisposeEventLoopTimerUPP(EventLoopTimerUPP)
{
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer)
{
    if (outTimer != NULL)
        *outTimer = NULL;
    if (loop == NULL || loop != GetMainEventLoop() || proc == NULL || !NUVIsMainThread())
        return paramErr;
    __EventLoopTimer* t = new __EventLoopTimer;
    t->mProc = proc;
    t->mUserData = userData;
    t->mInterval = interval > 0 ? interval : 0;
    t->mArmed = fireDelay >= 0;
    t->mBase = GetCurrentEventTime() + (fireDelay > 0 ? fireDelay : 0);
    t->mCount = 0;
    t->mOrder = ++gTimerOrder;
    Timers().push_back(t);
    if (outTimer != NULL)
        *outTimer = t;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    if (!TimerIsLive(timer))
        return paramErr;
    std::vector<__EventLoopTimer*>& all = Timers();
    all.erase(std::find(all.begin(), all.end(), timer));
    delete timer;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire)
{
    if (!TimerIsLive(timer))
        return paramErr;
    timer->mArmed = nextFire >= 0;
    timer->mBase = GetCurrentEventTime() + (nextFire > 0 ? nextFire : 0);
    timer->mCount = 0;
    return noErr;
}

UInt32 NUVTimerCount()
{
    return (UInt32)Timers().size();
}

void NUVRemoveAllTimers()
{
    std::vector<__EventLoopTimer*>& all = Timers();
    for (__EventLoopTimer* t : all)
        delete t;
    all.clear();
}

void NUVRunClockTo(EventTime until)
{
    FireUntil(until);
    NUVSetClockTime(until);
}

UInt32 NUVFireDueTimers()
{
    return FireUntil(GetCurrentEventTime());
}

// ---- tracking --------------------------------------------------------------------

void NUVSetHoldDuration(EventTime seconds)
{
    gHoldDuration = seconds > 0 ? seconds : 0;
}

EventTime NUVTakeHoldDuration()
{
    EventTime held = gHoldDuration;
    gHoldDuration = 0;
    return held;
}

void NUVTrackControl(ControlRef c, ControlPartCode part)
{
    EventTime held = NUVTakeHoldDuration();
    EventTime start = GetCurrentEventTime();
    if (part != kControlNoPart && c->mAction != NULL) {
        // The part is pressed: the action procedure runs at once, then once
        // per tick for as long as the part is held.
        c->mHilite = (UInt16)(UInt8)part;
        c->mAction(c, part);
        for (UInt64 tick = 1; NUVControlIsLive(c); ++tick) {
            EventTime offset = (double)tick * kTrackTick;
            if (offset >= held - kEpsilon)
                break;
            NUVRunClockTo(start + offset);
            if (!NUVControlIsLive(c) || c->mAction == NULL)
                break;
            c->mAction(c, part);
        }
        if (NUVControlIsLive(c))
            c->mHilite = 0;
    }
    if (held > 0)
        NUVRunClockTo(start + held);
}
