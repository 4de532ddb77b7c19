// Files of the substitute Carbon platform.
#ifndef NUV_CARBON_FILES_H
#define NUV_CARBON_FILES_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/MacMemory.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
