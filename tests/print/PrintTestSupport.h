// Small helpers shared by the print-system tests.
#ifndef NUV_TESTS_PRINTTESTSUPPORT_H
#define NUV_TESTS_PRINTTESTSUPPORT_H

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <string>

// Owns one CF reference for the length of a test.
class CFHolder {
public:
    // Takes over the caller's reference without a retain, so pass only what a Create or Copy call
    // returned. NULL is allowed.
    explicit CFHolder(CFTypeRef cf = NULL) : mCF(cf) {}
    ~CFHolder() { if (mCF != NULL) CFRelease(mCF); }
    // A copy would release the same reference twice.
    CFHolder(CFHolder const&) = delete;
    CFHolder& operator=(CFHolder const&) = delete;
    CFTypeRef get() const { return mCF; }
    // An unchecked cast; the holder still owns the result.
    template <class T> T as() const { return (T)mCF; }
private:
    CFTypeRef mCF;
};

inline CFStringRef MakeString(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

inline CFNumberRef MakeSInt32(SInt32 value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
}

// Leaves ownership with the caller. Text of 1024 bytes or more does not fit with its NUL and reads
// as "(unconvertible)".
inline std::string ToUTF8(CFStringRef s)
{
    if (s == NULL)
        return "(null)";
    char buffer[1024];
    if (!CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer;
}

#endif
