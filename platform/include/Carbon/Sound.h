// Sound of the substitute Carbon platform: only the system beep, which the
// headless machine counts instead of sounding (the harness reads the count).
#ifndef NUV_CARBON_SOUND_H
#define NUV_CARBON_SOUND_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

NUV_EXPORT void SysBeep(short duration);

NUV_EXTERN_C_END

#endif
