/*
 * Keeps a tray's own copies of its names and works out its fill level as a whole percentage.
 */
#include "PDE_TrayInfo.h"

#include <math.h>
#include <stdio.h>

namespace {

CFMutableStringRef MutableCopy(CFStringRef text)
{
    // A missing name becomes an empty string, so the getters still have a string to return.
    if (text == NULL)
        return CFStringCreateMutable(kCFAllocatorDefault, 0);
    return CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
}

}

PDE_TrayInfo::PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int number, int level)
    : mLevel(level), mNumber(number), mTrayName(MutableCopy(trayName)), mMediaName(MutableCopy(mediaName))
{
}

PDE_TrayInfo::~PDE_TrayInfo()
{
    if (mTrayName != NULL)
        CFRelease(mTrayName);
    if (mMediaName != NULL)
        CFRelease(mMediaName);
}

int GetTrayPercentage(int current, int maximum)
{
    if (current < 0 || maximum < 0 || (current == 0 && maximum == 0))
        return 0;
    // A count above a maximum of 0 is shown as full, which also avoids dividing by zero. Otherwise
    // 1 of 3 gives 33, 2 of 3 gives 67, and 600 of 500 is cut from 120 to 100.
    float percent = maximum > 0 ? (float)current / (float)maximum * 100.0f : 100.0f;
    if (percent > 100.0f) {
        // A tray that reports more sheets than it holds is shown full.
        printf("Tray level %d of %d clamped to 100%%.\n", current, maximum);
        percent = 100.0f;
    }
    return (int)lroundf(percent);
}
