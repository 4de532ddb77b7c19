// CFArray and CFMutableArray.
#include "cf/CFInternal.h"

#include <algorithm>
#include <cstdio>

namespace {

// These four adapt the CF object functions to the callback signatures an array expects; the
// allocator argument has no counterpart in CFRetain or CFRelease and is dropped.
const void* TypeRetain(CFAllocatorRef, const void* v) { return CFRetain(v); }
void TypeRelease(CFAllocatorRef, const void* v) { CFRelease(v); }
CFStringRef TypeCopyDescription(const void* v) { return CFCopyDescription(v); }
Boolean TypeEqual(const void* a, const void* b) { return CFEqual(a, b); }

__CFArray* AsArray(CFArrayRef a)
{
    // Anything that is not an array becomes NULL, which the callers turn into an empty answer. The
    // const is cast away here, so code that changes the array must come through AsMutable instead.
    return NUVCFIsType(a, kNUVCFTypeIDArray) ? const_cast<__CFArray*>(a) : NULL;
}

__CFArray* AsMutable(CFMutableArrayRef a)
{
    __CFArray* arr = AsArray(a);
    // An immutable array handed to a changing function also becomes NULL, which makes the call a
    // silent no-op.
    return arr && arr->mMutable ? arr : NULL;
}

bool RangeValid(CFRange r, size_t len)
{
    // Compares the length with what remains after the location rather than adding the two, which
    // could overflow. With 5 values, location 3 and length 2 passes because 2 remain, length 3
    // fails, and location 5 with length 0 is a valid empty range.
    return r.location >= 0 && r.length >= 0 && (size_t)r.location <= len && (size_t)r.length <= len - (size_t)r.location;
}

__CFArray* NewArray(const CFArrayCallBacks* cb, bool isMutable)
{
    __CFArray* a = new __CFArray;
    a->mMutable = isMutable;
    if (cb) {
        // The structure is copied, so the caller's need not outlive this call.
        a->mCallBacks = *cb;
    } else {
        // Value initialisation leaves the callbacks null; Describe then prints such values as bare
        // pointers.
        a->mCallBacks = CFArrayCallBacks();
    }
    return a;
}

} // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = { 0, TypeRetain, TypeRelease, TypeCopyDescription, TypeEqual };

__CFArray::~__CFArray()
{
    // Gives back what RetainValue took for each slot, so a value stored twice is released twice.
    for (const void* v : mValues)
        ReleaseValue(v);
}

Boolean __CFArray::Equal(const CFObject* other) const
{
    // The cast is unchecked: the caller must already know that the other object is an array.
    const __CFArray* o = static_cast<const __CFArray*>(other);
    if (mValues.size() != o->mValues.size())
        return false;
    for (size_t i = 0; i < mValues.size(); i++) {
        // Order matters, and this array's comparison decides; the callbacks of the other array are
        // not consulted.
        if (!ValuesEqual(mValues[i], o->mValues[i]))
            return false;
    }
    return true;
}

std::string __CFArray::Describe() const
{
    std::string out = "(";
    for (size_t i = 0; i < mValues.size(); i++) {
        out += i ? ", " : "";
        if (mCallBacks.copyDescription) {
            // The callback returns a description we own, so it is released once its text is
            // copied. Two values "a" and "b" give "(a, b)", an empty array "()".
            CFStringRef d = mCallBacks.copyDescription(mValues[i]);
            out += NUVCFStringToUTF8(d);
            if (d) CFRelease(d);
        } else {
            char b[32];
            snprintf(b, sizeof b, "%p", mValues[i]);
            out += b;
        }
    }
    return out + ")";
}

CFTypeID CFArrayGetTypeID(void) { return kNUVCFTypeIDArray; }

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks)
{
    // A null values pointer is accepted with a count of 0 and gives an empty array.
    if (numValues < 0 || (!values && numValues > 0))
        return NULL;
    __CFArray* a = NewArray(callBacks, false);
    a->mValues.reserve(numValues);
    for (CFIndex i = 0; i < numValues; i++)
        a->mValues.push_back(a->RetainValue(values[i]));
    return a;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray)
{
    __CFArray* src = AsArray(theArray);
    if (!src)
        return NULL;
    // An immutable array cannot change under its holders, so the copy is the same object with one
    // more reference; the caller releases it as it would a new one.
    if (!src->mMutable) {
        CFRetain(src);
        return src;
    }
    // A mutable source is copied value by value with its own callbacks, so later changes to it do
    // not show in the copy.
    return CFArrayCreate(NULL, src->mValues.data(), src->mValues.size(), &src->mCallBacks);
}

// The capacity argument is ignored; the array grows as values are added.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks)
{
    return NewArray(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray)
{
    __CFArray* src = AsArray(theArray);
    // Unlike CFArrayCreateCopy, a source that is not an array does not give NULL here but an empty
    // mutable array with the CF type callbacks.
    __CFArray* a = NewArray(src ? &src->mCallBacks : &kCFTypeArrayCallBacks, true);
    if (src) {
        for (const void* v : src->mValues)
            a->mValues.push_back(a->RetainValue(v));
    }
    return a;
}

CFIndex CFArrayGetCount(CFArrayRef theArray)
{
    __CFArray* a = AsArray(theArray);
    return a ? a->mValues.size() : 0;
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = AsArray(theArray);
    if (!a || !RangeValid(range, a->mValues.size()))
        return 0;
    CFIndex n = 0;
    for (CFIndex i = range.location; i < range.location + range.length; i++)
        n += a->ValuesEqual(a->mValues[i], value);
    return n;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value)
{
    return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx)
{
    __CFArray* a = AsArray(theArray);
    // Out of range gives NULL, which an array without callbacks may also hold as a value; compare
    // the index with the count to tell the two apart.
    if (!a || idx < 0 || (size_t)idx >= a->mValues.size())
        return NULL;
    return a->mValues[idx];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values)
{
    __CFArray* a = AsArray(theArray);
    if (!a || !values || !RangeValid(range, a->mValues.size()))
        return;
    // The pointers are copied without a retain, and the caller's buffer must have room for
    // range.length of them.
    std::copy(a->mValues.begin() + range.location, a->mValues.begin() + range.location + range.length, values);
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void* context)
{
    __CFArray* a = AsArray(theArray);
    if (!a || !applier || !RangeValid(range, a->mValues.size()))
        return;
    // The size is read again on each pass because the applier may remove values from the array it
    // is walking; the loop then stops early instead of reading past the end.
    for (CFIndex i = range.location; i < range.location + range.length && (size_t)i < a->mValues.size(); i++)
        applier(a->mValues[i], context);
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = AsArray(theArray);
    if (!a || !RangeValid(range, a->mValues.size()))
        return kCFNotFound;
    for (CFIndex i = range.location; i < range.location + range.length; i++) {
        if (a->ValuesEqual(a->mValues[i], value))
            return i;
    }
    return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value)
{
    __CFArray* a = AsArray(theArray);
    if (!a || !RangeValid(range, a->mValues.size()))
        return kCFNotFound;
    // For an empty range this starts one below the location, so the loop body is not entered and
    // the answer is kCFNotFound.
    for (CFIndex i = range.location + range.length - 1; i >= range.location; i--) {
        if (a->ValuesEqual(a->mValues[i], value))
            return i;
    }
    return kCFNotFound;
}

CFIndex CFArrayBSearchValues(CFArrayRef theArray, CFRange range, const void* value, CFComparatorFunction comparator, void* context)
{
    __CFArray* a = AsArray(theArray);
    // With invalid arguments the start of the range is returned, which looks the same as a match
    // at its first place.
    if (!a || !comparator || !RangeValid(range, a->mValues.size()))
        return range.location;
    // The index of the first value not less than `value` (insertion point).
    CFIndex lo = range.location, hi = range.location + range.length;
    // The range must already be sorted by the same comparator. Looking for 20 in 10, 20, 20, 30:
    // mid 2 moves hi to 2, mid 1 moves it to 1, mid 0 moves lo to 1, and 1 is returned. Looking
    // for 40 returns 4, the end of the range, so the caller must check the bound before reading
    // that slot.
    while (lo < hi) {
        CFIndex mid = lo + (hi - lo) / 2;
        if (comparator(a->mValues[mid], value, context) == kCFCompareLessThan)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value)
{
    __CFArray* a = AsMutable(theArray);
    if (a)
        a->mValues.push_back(a->RetainValue(value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value)
{
    __CFArray* a = AsMutable(theArray);
    // An index equal to the count is allowed and appends.
    if (!a || idx < 0 || (size_t)idx > a->mValues.size())
        return;
    a->mValues.insert(a->mValues.begin() + idx, a->RetainValue(value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value)
{
    __CFArray* a = AsMutable(theArray);
    if (!a || idx < 0 || (size_t)idx > a->mValues.size())
        return;
    // The new value is retained before the old one is released, so storing a value over itself
    // cannot drop its last reference in between.
    const void* v = a->RetainValue(value);
    if ((size_t)idx == a->mValues.size()) {
        a->mValues.push_back(v);
        return;
    }
    const void* old = a->mValues[idx];
    a->mValues[idx] = v;
    a->ReleaseValue(old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx)
{
    __CFArray* a = AsMutable(theArray);
    if (!a || idx < 0 || (size_t)idx >= a->mValues.size())
        return;
    const void* old = a->mValues[idx];
    // The slot goes before the release, because a release may destroy the value and run code that
    // looks at this array again.
    a->mValues.erase(a->mValues.begin() + idx);
    a->ReleaseValue(old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray)
{
    __CFArray* a = AsMutable(theArray);
    if (!a)
        return;
    std::vector<const void*> old;
    // The array is already empty when the releases start, for the same reason as in
    // CFArrayRemoveValueAtIndex.
    old.swap(a->mValues);
    for (const void* v : old)
        a->ReleaseValue(v);
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues, CFIndex newCount)
{
    __CFArray* a = AsMutable(theArray);
    if (!a || !RangeValid(range, a->mValues.size()) || newCount < 0 || (!newValues && newCount > 0))
        return;
    std::vector<const void*> add;
    // All new values are retained first, since some may be among those about to be replaced.
    // Replacing location 1, length 2 of a, b, c, d with x gives a, x, d; a newCount of 0 just
    // deletes the range, and a length of 0 just inserts.
    for (CFIndex i = 0; i < newCount; i++)
        add.push_back(a->RetainValue(newValues[i]));
    std::vector<const void*> old(a->mValues.begin() + range.location, a->mValues.begin() + range.location + range.length);
    a->mValues.erase(a->mValues.begin() + range.location, a->mValues.begin() + range.location + range.length);
    a->mValues.insert(a->mValues.begin() + range.location, add.begin(), add.end());
    for (const void* v : old)
        a->ReleaseValue(v);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2)
{
    __CFArray* a = AsMutable(theArray);
    if (!a || idx1 < 0 || idx2 < 0 || (size_t)idx1 >= a->mValues.size() || (size_t)idx2 >= a->mValues.size())
        return;
    // Each reference moves with its pointer, so no retain or release is needed.
    std::swap(a->mValues[idx1], a->mValues[idx2]);
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context)
{
    __CFArray* a = AsMutable(theArray);
    if (!a || !comparator || !RangeValid(range, a->mValues.size()))
        return;
    // Stable, so values the comparator calls equal keep their order. The comparator must order
    // values consistently, as std::stable_sort requires.
    std::stable_sort(a->mValues.begin() + range.location, a->mValues.begin() + range.location + range.length,
                     [&](const void* x, const void* y) { return comparator(x, y, context) == kCFCompareLessThan; });
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange)
{
    __CFArray* a = AsMutable(theArray);
    __CFArray* o = AsArray(otherArray);
    if (!a || !o || !RangeValid(otherRange, o->mValues.size()))
        return;
    // Copied out first because otherArray may be theArray itself, and push_back could then move
    // the storage being read. Appending a, b to itself gives a, b, a, b.
    std::vector<const void*> add(o->mValues.begin() + otherRange.location, o->mValues.begin() + otherRange.location + otherRange.length);
    for (const void* v : add)
        a->mValues.push_back(a->RetainValue(v));
}
