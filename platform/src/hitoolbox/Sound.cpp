// The system beep: counted, never sounded, so tests can see it.
#include "hitoolbox/ToolboxInternal.h"

namespace {
std::atomic<UInt32> gBeeps(0);
}

void SysBeep(short)
{
    ++gBeeps;
}

UInt32 NUVBeepCount(bool reset)
{
    return reset ? gBeeps.exchange(0) : gBeeps.load();
}
