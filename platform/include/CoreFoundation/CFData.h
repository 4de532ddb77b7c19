// CFData of the substitute Core Foundation: immutable and mutable byte buffers.
#ifndef NUV_CF_CFDATA_H
#define NUV_CF_CFDATA_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

NUV_EXPORT CFTypeID CFDataGetTypeID(void);

NUV_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
// bytesDeallocator: kCFAllocatorNull leaves the bytes to the caller; any other
// value (also NULL / kCFAllocatorDefault) frees them with free() at the end.
NUV_EXPORT CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length, CFAllocatorRef bytesDeallocator);
NUV_EXPORT CFDataRef CFDataCreateCopy(CFAllocatorRef allocator, CFDataRef theData);
NUV_EXPORT CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity);
NUV_EXPORT CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDataRef theData);

NUV_EXPORT CFIndex CFDataGetLength(CFDataRef theData);
NUV_EXPORT const UInt8* CFDataGetBytePtr(CFDataRef theData);
NUV_EXPORT UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData);
NUV_EXPORT void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer);

// Mutation (mutable data only).
NUV_EXPORT void CFDataSetLength(CFMutableDataRef theData, CFIndex length);
NUV_EXPORT void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength);
NUV_EXPORT void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length);
NUV_EXPORT void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength);
NUV_EXPORT void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range);

NUV_EXTERN_C_END

#endif
