// Windows of the substitute Carbon platform.
#ifndef NUV_CARBON_WINDOWS_H
#define NUV_CARBON_WINDOWS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDraw.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;

NUV_EXTERN_C_END

#endif
