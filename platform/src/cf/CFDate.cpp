// CFDate: an absolute time in seconds since 2001-01-01 00:00:00 UTC.
#include "cf/CFRuntime.h"

#include <CoreFoundation/CFDate.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

// Wraps a double count of seconds in an immutable object, so dates are compared and subtracted as
// plain numbers. The C functions read the time through CFDateGetAbsoluteTime, which turns anything
// that is not a date into 0, the reference date itself.
struct __CFDate : public CFObject {
    explicit __CFDate(CFAbsoluteTime t) : CFObject(kNUVCFTypeIDDate), mTime(t) {}
    Boolean Equal(const CFObject* other) const override { return mTime == static_cast<const __CFDate*>(other)->mTime; }
    // Drops the fraction, so 1.25 and 1.75 both hash to 1. Equal times still hash alike.
    CFHashCode Hash() const override { return (CFHashCode)(long long)mTime; }
    std::string Describe() const override
    {
        // Floor matters before 1970: -0.5 must become -1, or 23:59:59 would print as the following
        // midnight.
        time_t t = (time_t)std::floor(mTime + kCFAbsoluteTimeIntervalSince1970);
        struct tm tmv;
        gmtime_r(&t, &tmv);
        char b[64];
        strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S +0000", &tmv);
        return b;
    }
    CFAbsoluteTime mTime;
};

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void)
{
    struct timeval tv;
    gettimeofday(&tv, NULL);
    return (double)tv.tv_sec - kCFAbsoluteTimeIntervalSince1970 + tv.tv_usec / 1e6;
}

CFTypeID CFDateGetTypeID(void) { return kNUVCFTypeIDDate; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at)
{
    return new __CFDate(at);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate)
{
    return NUVCFIsType(theDate, kNUVCFTypeIDDate) ? theDate->mTime : 0;
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate)
{
    return CFDateGetAbsoluteTime(theDate) - CFDateGetAbsoluteTime(otherDate);
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*)
{
    CFAbsoluteTime a = CFDateGetAbsoluteTime(theDate), b = CFDateGetAbsoluteTime(otherDate);
    // Works on the doubles directly, so dates within the same second still order by their
    // fractions.
    return a < b ? kCFCompareLessThan : (a > b ? kCFCompareGreaterThan : kCFCompareEqualTo);
}
