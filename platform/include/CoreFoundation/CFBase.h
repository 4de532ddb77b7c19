// Core Foundation base types of the substitute platform.
#ifndef NUV_CF_CFBASE_H
#define NUV_CF_CFBASE_H

#include <MacTypes.h>

// Gives the Core Foundation headers their shared vocabulary: index and range types, opaque object
// references, the comparator signature and the calls that work on an object of whatever type.
// Objects are reference counted through CFRetain and CFRelease, and the generic calls take them as
// CFTypeRef.
NUV_EXTERN_C_BEGIN

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

// The range is half open: CFRangeMake(2, 3) covers indices 2, 3 and 4. Nothing is checked here, so
// a negative or oversized range passes through to the callee.
static inline CFRange CFRangeMake(CFIndex loc, CFIndex len)
{
    CFRange r;
    r.location = loc;
    r.length = len;
    return r;
}

typedef enum {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
} CFComparisonResult;

enum { kCFNotFound = -1 };

// Immutable references point to const structs and mutable ones to the same structs without const.
// A mutable reference therefore converts implicitly to the immutable type, but the reverse needs a
// cast.
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFData* CFDataRef;
typedef struct __CFData* CFMutableDataRef;
typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFBundle* CFBundleRef;
// The same pointer type as CFBundleRef, so a plug-in can be passed to the bundle calls without a
// cast.
typedef struct __CFBundle* CFPlugInRef;
typedef const struct __CFDate* CFDateRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFTypeRef CFPropertyListRef;
typedef UInt32 CFStringEncoding;
typedef double CFTimeInterval;
typedef CFTimeInterval CFAbsoluteTime;

typedef CFComparisonResult (*CFComparatorFunction)(const void* val1, const void* val2, void* context);

NUV_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;
NUV_EXPORT extern const CFAllocatorRef kCFAllocatorSystemDefault;
NUV_EXPORT extern const CFAllocatorRef kCFAllocatorMalloc;
NUV_EXPORT extern const CFAllocatorRef kCFAllocatorNull;

// Returns its argument, so it can be used inside an expression. Each retain needs its own
// CFRelease.
NUV_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
NUV_EXPORT void CFRelease(CFTypeRef cf);
NUV_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
NUV_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
NUV_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
// Objects that CFEqual finds equal must hash alike, or dictionary lookups would miss them.
NUV_EXPORT CFHashCode CFHash(CFTypeRef cf);
NUV_EXPORT CFStringRef CFCopyDescription(CFTypeRef cf);
NUV_EXPORT CFStringRef CFCopyTypeIDDescription(CFTypeID type_id);
NUV_EXPORT void CFShow(CFTypeRef obj);

NUV_EXTERN_C_END

#endif
