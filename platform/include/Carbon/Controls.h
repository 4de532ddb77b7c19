// Controls of the substitute Carbon platform.
#ifndef NUV_CARBON_CONTROLS_H
#define NUV_CARBON_CONTROLS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Windows.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef struct OpaqueMenuRef* MenuRef;

NUV_EXTERN_C_END

#endif
