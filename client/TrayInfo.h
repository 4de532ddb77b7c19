// One paper tray of a device: names, capacity and fill level.
#ifndef CORVANTA_TRAYINFO_H
#define CORVANTA_TRAYINFO_H

#include <CoreFoundation/CoreFoundation.h>

class TrayInfo {
public:
    TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType, int maximum);
    ~TrayInfo();

    // The getters lend their strings without a retain: a caller that keeps one beyond the tray, or
    // a media name beyond SetMediaName, must retain it.
    CFStringRef GetTrayName() const { return mTrayName; }
    CFStringRef GetMediaName() const { return mMediaName; }
    CFStringRef GetMediaType() const { return mMediaType; }
    int GetMaxLevel() const { return mMaxCapacity; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    void SetMediaName(CFStringRef name);
    void SetTrayLevel(int level);

private:
    // Declared private to bar copying: two trays holding the same references would release them
    // twice.
    TrayInfo(const TrayInfo&);
    TrayInfo& operator=(const TrayInfo&);

    CFStringRef mTrayName;
    CFStringRef mMediaName;
    CFStringRef mMediaType;
    int mMaxCapacity;
    // Starts at 0; SetTrayLevel refuses negative values and caps at mMaxCapacity.
    int mCurrentLevel;
};

#endif
