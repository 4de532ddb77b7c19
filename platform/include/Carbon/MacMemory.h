// MacMemory of the substitute Carbon platform.
#ifndef NUV_CARBON_MACMEMORY_H
#define NUV_CARBON_MACMEMORY_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
