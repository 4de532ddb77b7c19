// CFDictionary of the substitute Core Foundation: hashed key/value pairs with
// callbacks.
#ifndef NUV_CF_CFDICTIONARY_H
#define NUV_CF_CFDICTIONARY_H

#include <CoreFoundation/CFBase.h>

// Declares a map from unique keys to values, both pointer-sized, with separate callback sets for
// keys and values. Adding a pair retains both sides through their callbacks, and removing it
// releases them. Lookups hash the key and then confirm a match with the key's equal callback. The
// callbacks are fixed at creation, so they decide ownership and matching for the dictionary's
// whole life.
NUV_EXTERN_C_BEGIN

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

// The equal and hash callbacks must agree: two keys that compare equal have to hash alike, or a
// stored key may not be found. For the same reason a key must not change in a way that alters its
// hash while it is in the dictionary.
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

// Has no hash callback, since values are compared but not looked up by hash.
typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

NUV_EXPORT extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
// Keys are copied with CFStringCreateCopy when added.
NUV_EXPORT extern const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks;
NUV_EXPORT extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

typedef void (*CFDictionaryApplierFunction)(const void* key, const void* value, void* context);

NUV_EXPORT CFTypeID CFDictionaryGetTypeID(void);

// NULL callbacks: raw pointers compared and hashed by identity.
NUV_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                              const CFDictionaryKeyCallBacks* keyCallBacks,
                                              const CFDictionaryValueCallBacks* valueCallBacks);
NUV_EXPORT CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef allocator, CFDictionaryRef theDict);
NUV_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                            const CFDictionaryKeyCallBacks* keyCallBacks,
                                                            const CFDictionaryValueCallBacks* valueCallBacks);
NUV_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDictionaryRef theDict);

NUV_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
// Keys are unique, so the answer is 0 or 1.
NUV_EXPORT CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key);
// Can exceed 1, since several keys may hold equal values.
NUV_EXPORT CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value);
NUV_EXPORT Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key);
NUV_EXPORT Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value);
// NULL is ambiguous when NULL values may be stored; CFDictionaryGetValueIfPresent tells a missing
// key from a stored NULL. The value is not retained for the caller.
NUV_EXPORT const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);
NUV_EXPORT Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value);
// The two arrays run in parallel, keys[i] belonging to values[i], and each needs room for
// CFDictionaryGetCount entries. The order is not meaningful.
NUV_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values);
// The applier must not add or remove entries of the dictionary being walked.
NUV_EXPORT void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context);

// Mutation (mutable dictionaries only).
NUV_EXPORT void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value);
// Adds the pair or overwrites the value, whereas CFDictionaryAddValue leaves an existing key alone
// and CFDictionaryReplaceValue ignores a missing one. Starting from a=1, adding a=2 keeps 1,
// setting a=2 gives 2, and replacing b=3 changes nothing.
NUV_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value);
NUV_EXPORT void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value);
NUV_EXPORT void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key);
NUV_EXPORT void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict);

NUV_EXTERN_C_END

#endif
