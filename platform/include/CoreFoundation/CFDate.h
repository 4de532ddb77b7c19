// CFDate of the substitute Core Foundation: seconds since 2001-01-01 00:00 UTC.
#ifndef NUV_CF_CFDATE_H
#define NUV_CF_CFDATE_H

#include <CoreFoundation/CFBase.h>

// Wraps a moment, held as a double count of seconds, in an object that can be read, subtracted and
// compared.
NUV_EXTERN_C_BEGIN

#define kCFAbsoluteTimeIntervalSince1970 978307200.0
#define kCFAbsoluteTimeIntervalSince1904 3061152000.0

NUV_EXPORT CFAbsoluteTime CFAbsoluteTimeGetCurrent(void);
NUV_EXPORT CFTypeID CFDateGetTypeID(void);
NUV_EXPORT CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
NUV_EXPORT CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
// Positive when theDate is the later one: times 100 and 40 give 60.
NUV_EXPORT CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
NUV_EXPORT CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);

NUV_EXTERN_C_END

#endif
