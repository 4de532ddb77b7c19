// CFString of the substitute Core Foundation.
#ifndef NUV_CF_CFSTRING_H
#define NUV_CF_CFSTRING_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

NUV_EXTERN_C_END

#endif
