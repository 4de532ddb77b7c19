// TextEncodingConverter of the substitute Carbon platform.
#ifndef NUV_CARBON_TEXTENCODINGCONVERTER_H
#define NUV_CARBON_TEXTENCODINGCONVERTER_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueTECObjectRef* TECObjectRef;
typedef UInt32 TextEncoding;

NUV_EXTERN_C_END

#endif
