// One device-link profile of the print server for a pair of values: an RGB
// source or CMYK simulation value and an output-profile value, each by its
// 1-based position in its item.
#ifndef TONALIS_DEVICELINKITEM_H
#define TONALIS_DEVICELINKITEM_H

#include <CoreFoundation/CoreFoundation.h>

#include "LinkElement_Dual.h"

enum DeviceLinkType {
    kRGBDeviceLink = 1,
    kCMYKDeviceLink = 2
};

class DeviceLinkItem : public LinkElement_Dual {
public:
    // Takes over the name.
    DeviceLinkItem(int source, int output, int type, CFStringRef name);
    virtual ~DeviceLinkItem();

    int getType() const { return mType; }
    int getSourceIndex() const { return mSourceIndex; }
    int getOutputIndex() const { return mOutputIndex; }
    CFStringRef getName() const { return mName; }

private:
    DeviceLinkItem(DeviceLinkItem const&);
    DeviceLinkItem& operator=(DeviceLinkItem const&);

    int mType;
    int mSourceIndex;
    int mOutputIndex;
    CFStringRef mName;
};

#endif
