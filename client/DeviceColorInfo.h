// One colorant supply of a device.
#ifndef CORVANTA_DEVICECOLORINFO_H
#define CORVANTA_DEVICECOLORINFO_H

#include <CoreFoundation/CoreFoundation.h>

class DeviceColorInfo {
public:
    // The name's reference passes to the new object, so the caller must not release it; NULL is
    // allowed.
    DeviceColorInfo(CFStringRef name, int maximum, int level);
    virtual ~DeviceColorInfo();

    // Borrowed: valid while this object lives, unless retained.
    CFStringRef GetColorName() const { return mName; }
    int GetMaxCapacity() const { return mMaxCapacity; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int level) { mCurrentLevel = level; }

private:
    // Copying is barred, as a copy would release the same name a second time.
    DeviceColorInfo(const DeviceColorInfo&);
    DeviceColorInfo& operator=(const DeviceColorInfo&);

    CFStringRef mName;
    int mMaxCapacity;
    int mCurrentLevel;
};

#endif
