// CFNumber and CFBoolean of the substitute Core Foundation.
#ifndef NUV_CF_CFNUMBER_H
#define NUV_CF_CFNUMBER_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

// ---- CFBoolean ----
NUV_EXPORT extern const CFBooleanRef kCFBooleanTrue;
NUV_EXPORT extern const CFBooleanRef kCFBooleanFalse;
NUV_EXPORT CFTypeID CFBooleanGetTypeID(void);
NUV_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);

// ---- CFNumber ----
typedef enum {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16
} CFNumberType;

NUV_EXPORT CFTypeID CFNumberGetTypeID(void);
// NULL for an unknown type or a NULL value pointer.
NUV_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr);
// The storage type: one of the sized types SInt8..SInt64, Float32, Float64.
NUV_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
NUV_EXPORT CFIndex CFNumberGetByteSize(CFNumberRef number);
NUV_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the requested type; false when the conversion lost
// information (out of range, fraction dropped), the value is still stored.
NUV_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);
NUV_EXPORT CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void* context);

NUV_EXTERN_C_END

#endif
