// CFPropertyList of the substitute Core Foundation.
#ifndef NUV_CF_CFPROPERTYLIST_H
#define NUV_CF_CFPROPERTYLIST_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

NUV_EXTERN_C_END

#endif
