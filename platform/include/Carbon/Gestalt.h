// Gestalt of the substitute Carbon platform: the system version only.
#ifndef NUV_CARBON_GESTALT_H
#define NUV_CARBON_GESTALT_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

enum {
    gestaltSystemVersion = 'sysv',
    // The version the substitute reports: 10.3.9 (BCD), unless the harness
    // sets another (HarnessSetSystemVersion).
    kNUVGestaltSystemVersion = 0x1039
};
enum { gestaltUndefSelectorErr = -5551 };

// gestaltUndefSelectorErr for any other selector (response untouched);
// paramErr for a NULL response.
NUV_EXPORT OSErr Gestalt(OSType selector, SInt32* response);

NUV_EXTERN_C_END

#endif
