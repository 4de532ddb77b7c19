/*
 * Keeps the caller's name reference without a retain and releases it on destruction.
 */
#include "DeviceColorInfo.h"

DeviceColorInfo::DeviceColorInfo(CFStringRef name, int maximum, int level)
    : mName(name), mMaxCapacity(maximum), mCurrentLevel(level)
{
}

DeviceColorInfo::~DeviceColorInfo()
{
    if (mName)
        CFRelease(mName);
}
