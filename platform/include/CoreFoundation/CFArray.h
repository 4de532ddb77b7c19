// CFArray of the substitute Core Foundation: ordered values with callbacks.
#ifndef NUV_CF_CFARRAY_H
#define NUV_CF_CFARRAY_H

#include <CoreFoundation/CFBase.h>

// Declares an ordered list of pointer-sized values whose ownership and comparison are set by the
// callbacks given at creation. Values go through retain on the way in and release on the way out,
// while searches use equal. Sorting and binary search use a separate comparator passed with the
// call. Functions that take a CFRange work on that part of the array only.
NUV_EXTERN_C_BEGIN

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);

// The array stores the pointer that retain returns, which need not be the one passed in, so a
// retain callback may substitute a copy. The release callback has to undo exactly what retain did.
typedef struct {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
} CFArrayCallBacks;

// CF objects: CFRetain / CFRelease / CFCopyDescription / CFEqual.
NUV_EXPORT extern const CFArrayCallBacks kCFTypeArrayCallBacks;

typedef void (*CFArrayApplierFunction)(const void* value, void* context);

NUV_EXPORT CFTypeID CFArrayGetTypeID(void);

// NULL callbacks: the values are raw pointers, compared by identity.
NUV_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks);
NUV_EXPORT CFArrayRef CFArrayCreateCopy(CFAllocatorRef allocator, CFArrayRef theArray);
NUV_EXPORT CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callBacks);
NUV_EXPORT CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFArrayRef theArray);

NUV_EXPORT CFIndex CFArrayGetCount(CFArrayRef theArray);
NUV_EXPORT CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value);
NUV_EXPORT Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value);
// NULL for an index out of range.
NUV_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
// The buffer needs room for range.length pointers. The values are not retained for the caller.
NUV_EXPORT void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values);
NUV_EXPORT void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void* context);
// The result is an index into the whole array, not an offset from range.location, or kCFNotFound.
NUV_EXPORT CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value);
NUV_EXPORT CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value);
// The range must already be sorted by the same comparator. A missing value gives the index where
// it would be inserted: looking for 25 in 10, 20, 30 gives 2, so the caller must compare the
// element there before taking it as a match.
NUV_EXPORT CFIndex CFArrayBSearchValues(CFArrayRef theArray, CFRange range, const void* value, CFComparatorFunction comparator, void* context);

// Mutation (mutable arrays only; an index out of range changes nothing).
NUV_EXPORT void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
NUV_EXPORT void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value);
NUV_EXPORT void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value);
NUV_EXPORT void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
NUV_EXPORT void CFArrayRemoveAllValues(CFMutableArrayRef theArray);
// The counts may differ, and later values shift to fit: replacing range (1, 2) of A, B, C, D with
// the single value X leaves A, X, D. A zero-length range inserts, and a newCount of 0 deletes.
NUV_EXPORT void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues, CFIndex newCount);
NUV_EXPORT void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2);
NUV_EXPORT void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context);
// The range selects from otherArray, not from the array being extended.
NUV_EXPORT void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange);

NUV_EXTERN_C_END

#endif
