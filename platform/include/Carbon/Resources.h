// Resources of the substitute Carbon platform.
#ifndef NUV_CARBON_RESOURCES_H
#define NUV_CARBON_RESOURCES_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
