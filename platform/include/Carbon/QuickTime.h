// QuickTime of the substitute Carbon platform.
#ifndef NUV_CARBON_QUICKTIME_H
#define NUV_CARBON_QUICKTIME_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDraw.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
