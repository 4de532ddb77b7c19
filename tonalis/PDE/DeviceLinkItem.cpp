/*
 * Keeps one link's values and a name taken without a retain, released on destruction; NULL is
 * allowed.
 */
#include "DeviceLinkItem.h"

DeviceLinkItem::DeviceLinkItem(int source, int output, int type, CFStringRef name)
    : LinkElement_Dual(), mType(type), mSourceIndex(source), mOutputIndex(output), mName(name)
{
}

DeviceLinkItem::~DeviceLinkItem()
{
    if (mName != NULL)
        CFRelease(mName);
}
