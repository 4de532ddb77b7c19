// Dialogs of the substitute Carbon platform.
#ifndef NUV_CARBON_DIALOGS_H
#define NUV_CARBON_DIALOGS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/CarbonEvents.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueDialogPtr* DialogRef;

NUV_EXTERN_C_END

#endif
