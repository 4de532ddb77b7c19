// Appearance of the substitute Carbon platform.
#ifndef NUV_CARBON_APPEARANCE_H
#define NUV_CARBON_APPEARANCE_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN



NUV_EXTERN_C_END

#endif
