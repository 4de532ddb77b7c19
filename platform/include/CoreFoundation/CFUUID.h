// CFUUID of the substitute Core Foundation.
#ifndef NUV_CF_CFUUID_H
#define NUV_CF_CFUUID_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

typedef struct {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
} CFUUIDBytes;

NUV_EXPORT CFTypeID CFUUIDGetTypeID(void);
// A new random (version 4) UUID.
NUV_EXPORT CFUUIDRef CFUUIDCreate(CFAllocatorRef alloc);
NUV_EXPORT CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                           UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                           UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15);
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case (braces allowed);
// NULL for anything else.
NUV_EXPORT CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef alloc, CFStringRef uuidStr);
NUV_EXPORT CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef alloc, CFUUIDBytes bytes);
// Upper-case 8-4-4-4-12.
NUV_EXPORT CFStringRef CFUUIDCreateString(CFAllocatorRef alloc, CFUUIDRef uuid);
// An immortal UUID: the same object for the same bytes, never to be released.
NUV_EXPORT CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef alloc, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                                    UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8, UInt8 byte9,
                                                    UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14, UInt8 byte15);
NUV_EXPORT CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

NUV_EXTERN_C_END

#endif
