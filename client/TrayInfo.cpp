/*
 * Keeps a tray's three CFString references and its fill level. The references are taken over
 * without a retain and released on replacement or destruction, so the caller hands over one
 * reference with each string.
 */
#include "TrayInfo.h"

#include <stdio.h>

TrayInfo::TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType, int maximum)
    : mTrayName(trayName), mMediaName(mediaName), mMediaType(mediaType), mMaxCapacity(maximum), mCurrentLevel(0)
{
}

TrayInfo::~TrayInfo()
{
    if (mTrayName)
        CFRelease(mTrayName);
    if (mMediaName)
        CFRelease(mMediaName);
    if (mMediaType)
        CFRelease(mMediaType);
}

void TrayInfo::SetMediaName(CFStringRef name)
{
    if (mMediaName)
        CFRelease(mMediaName);
    mMediaName = name;
}

void TrayInfo::SetTrayLevel(int level)
{
    if (level > mMaxCapacity) {
        printf("TrayInfo::SetTrayLevel currentLevel %d > mMaxCapacity %d, limiting\n", level, mMaxCapacity);
        level = mMaxCapacity;
    }
    // With a capacity of 500, a level of 600 is stored as 500, while -1 leaves the old level.
    if (level >= 0)
        mCurrentLevel = level;
}
