// IBCarbonRuntime of the substitute Carbon platform.
#ifndef NUV_CARBON_IBCARBONRUNTIME_H
#define NUV_CARBON_IBCARBONRUNTIME_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Windows.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueIBNibRef* IBNibRef;

NUV_EXTERN_C_END

#endif
