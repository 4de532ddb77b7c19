// Collections of the substitute Carbon platform.
#ifndef NUV_CARBON_COLLECTIONS_H
#define NUV_CARBON_COLLECTIONS_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueCollection* Collection;

NUV_EXTERN_C_END

#endif
