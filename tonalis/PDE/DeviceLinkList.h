// The device links the print server offers for the current colour values;
// owns its items.
#ifndef TONALIS_DEVICELINKLIST_H
#define TONALIS_DEVICELINKLIST_H

#include <CoreFoundation/CoreFoundation.h>

#include "PtrLinkList.h"

class DeviceLinkList : public PtrLinkList {
public:
    DeviceLinkList();
    virtual ~DeviceLinkList();

    // The name of the first link of that type and pair, not retained for
    // the caller; NULL when there is none.
    CFStringRef getDeviceLink(int source, int output, int type);
};

#endif
