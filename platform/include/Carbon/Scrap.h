// Scrap of the substitute Carbon platform.
#ifndef NUV_CARBON_SCRAP_H
#define NUV_CARBON_SCRAP_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
