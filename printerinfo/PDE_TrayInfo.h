// One paper tray as the printer-information view shows it: its fill level in
// percent, its 1-based position in the server's list and copies of its names.
#ifndef NUV_PDE_TRAYINFO_H
#define NUV_PDE_TRAYINFO_H

#include <CoreFoundation/CoreFoundation.h>

class PDE_TrayInfo {
public:
    PDE_TrayInfo(CFStringRef trayName, CFStringRef mediaName, int number, int level);
    ~PDE_TrayInfo();

    CFStringRef GetTrayName() const { return mTrayName; }
    CFStringRef GetMediaName() const { return mMediaName; }
    int GetLevel() const { return mLevel; }
    int GetNumber() const { return mNumber; }

private:
    PDE_TrayInfo(const PDE_TrayInfo&);
    PDE_TrayInfo& operator=(const PDE_TrayInfo&);

    SInt32 mLevel;
    SInt32 mNumber;
    CFMutableStringRef mTrayName;
    CFMutableStringRef mMediaName;
};

// The tray's fill level in percent from the server's current level and
// maximum capacity: 0 when either is negative or both are 0, at most 100,
// rounded to the nearest integer.
int GetTrayPercentage(int current, int maximum);

#endif
