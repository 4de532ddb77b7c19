// Finds the device link between two colour-default options.
#ifndef CORVANTA_DEVICELINKHELPER_H
#define CORVANTA_DEVICELINKHELPER_H

#include <CoreFoundation/CoreFoundation.h>

class TonalisSession;
class ColrSession;

// Borrows both sessions, which must outlive its searches; with either one NULL a search returns
// false.
class DeviceLinkHelper {
public:
    DeviceLinkHelper(TonalisSession* tonalis, ColrSession* colr);
    virtual ~DeviceLinkHelper();

    // name needs 256 bytes. On false the outputs stay as they were; on true the caller releases a
    // localized name that is not NULL.
    bool FindDeviceLink(char const* sourceKeyword, char const* sourceOption, char const* destinationKeyword,
                        char const* destinationOption, char* name, CFStringRef* localizedName);

private:
    ColrSession* mColr;
    TonalisSession* mTonalis;
};

#endif
