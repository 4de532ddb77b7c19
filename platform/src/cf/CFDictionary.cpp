// CFDictionary and CFMutableDictionary: a hash table over the key callbacks.
#include "cf/CFInternal.h"

#include <cstdio>

namespace {

// Stores pointer pairs in a multimap keyed by hash, and leaves retaining, releasing, comparing and
// describing to the callbacks chosen at creation. Set is the one way in: the add, set and replace
// calls differ only in its two flags, and creation and copying use it too. Each retain made by Set
// is balanced by a release in Set, Remove or Clear. Readers return stored pointers without
// retaining them, and editing calls on an immutable dictionary do nothing.
const void* TypeRetain(CFAllocatorRef, const void* v) { return CFRetain(v); }
// Copies string keys so that a caller who later edits a mutable string cannot change a stored key
// and leave it under the wrong hash. The copy carries its own reference, which TypeRelease gives
// back.
const void* CopyStringRetain(CFAllocatorRef, const void* v)
{
    if (NUVCFIsType(v, kNUVCFTypeIDString))
        return CFStringCreateCopy(NULL, (CFStringRef)v);
    return CFRetain(v);
}
void TypeRelease(CFAllocatorRef, const void* v) { CFRelease(v); }
CFStringRef TypeCopyDescription(const void* v) { return CFCopyDescription(v); }
Boolean TypeEqual(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode TypeHash(const void* v) { return CFHash(v); }

__CFDictionary* AsDict(CFDictionaryRef d)
{
    return NUVCFIsType(d, kNUVCFTypeIDDictionary) ? const_cast<__CFDictionary*>(d) : NULL;
}

// NULL for an immutable dictionary as well as for another type, so editing calls need just one
// check.
__CFDictionary* AsMutable(CFMutableDictionaryRef d)
{
    __CFDictionary* dict = AsDict(d);
    return dict && dict->mMutable ? dict : NULL;
}

// The callback structs are copied, so the caller's need not outlive the call. A NULL struct
// becomes one with no callbacks, and pointers are then stored without retain or release.
__CFDictionary* NewDict(const CFDictionaryKeyCallBacks* kcb, const CFDictionaryValueCallBacks* vcb, bool isMutable)
{
    __CFDictionary* d = new __CFDictionary;
    d->mMutable = isMutable;
    d->mKeyCallBacks = kcb ? *kcb : CFDictionaryKeyCallBacks();
    d->mValueCallBacks = vcb ? *vcb : CFDictionaryValueCallBacks();
    return d;
}

std::string DescribeValue(CFDictionaryCopyDescriptionCallBack cb, const void* v)
{
    if (cb) {
        CFStringRef d = cb(v);
        std::string s = NUVCFStringToUTF8(d);
        // The description callback hands over a reference, which is dropped once the text has been
        // converted.
        if (d) CFRelease(d);
        return s;
    }
    char b[32];
    snprintf(b, sizeof b, "%p", v);
    return b;
}

} // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = { 0, TypeRetain, TypeRelease, TypeCopyDescription, TypeEqual, TypeHash };
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = { 0, CopyStringRetain, TypeRelease, TypeCopyDescription, TypeEqual, TypeHash };
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = { 0, TypeRetain, TypeRelease, TypeCopyDescription, TypeEqual };

__CFDictionary::~__CFDictionary()
{
    Clear();
}

void __CFDictionary::Clear()
{
    std::unordered_multimap<CFHashCode, Entry> old;
    // The table is emptied before anything is released, so a release callback that looks back into
    // this dictionary finds it empty and not half torn down.
    old.swap(mEntries);
    for (auto& e : old) {
        if (mKeyCallBacks.release) mKeyCallBacks.release(NULL, e.second.key);
        if (mValueCallBacks.release) mValueCallBacks.release(NULL, e.second.value);
    }
}

// Different keys can share a hash, so each candidate in the range is also tested for equality. The
// returned entry belongs to the table and is valid until it is removed.
const __CFDictionary::Entry* __CFDictionary::Find(const void* key) const
{
    auto range = mEntries.equal_range(HashKey(key));
    for (auto it = range.first; it != range.second; ++it) {
        if (KeysEqual(it->second.key, key))
            return &it->second;
    }
    return NULL;
}

// The flags choose the case: add alone keeps an existing value, replace alone ignores a missing
// key, and both together store either way.
void __CFDictionary::Set(const void* key, const void* value, bool add, bool replace)
{
    CFHashCode h = HashKey(key);
    auto range = mEntries.equal_range(h);
    for (auto it = range.first; it != range.second; ++it) {
        if (KeysEqual(it->second.key, key)) {
            if (!replace)
                return;
            // The new value is retained before the old one is released. If both are the same
            // object with one reference left, the other order would destroy it. The stored key
            // stays as it is, and the passed key is not retained.
            const void* nv = mValueCallBacks.retain ? mValueCallBacks.retain(NULL, value) : value;
            const void* old = it->second.value;
            it->second.value = nv;
            if (mValueCallBacks.release) mValueCallBacks.release(NULL, old);
            return;
        }
    }
    if (!add)
        return;
    Entry e;
    // The callback's result is stored, not the argument, because a retain callback may return a
    // different object, as CopyStringRetain can.
    e.key = mKeyCallBacks.retain ? mKeyCallBacks.retain(NULL, key) : key;
    e.value = mValueCallBacks.retain ? mValueCallBacks.retain(NULL, value) : value;
    mEntries.emplace(h, e);
}

void __CFDictionary::Remove(const void* key)
{
    auto range = mEntries.equal_range(HashKey(key));
    for (auto it = range.first; it != range.second; ++it) {
        if (KeysEqual(it->second.key, key)) {
            // The pair is copied out because erase invalidates the iterator. The releases come
            // last, when the table no longer holds the entry.
            Entry e = it->second;
            mEntries.erase(it);
            if (mKeyCallBacks.release) mKeyCallBacks.release(NULL, e.key);
            if (mValueCallBacks.release) mValueCallBacks.release(NULL, e.value);
            return;
        }
    }
}

Boolean __CFDictionary::Equal(const CFObject* other) const
{
    const __CFDictionary* o = static_cast<const __CFDictionary*>(other);
    if (mEntries.size() != o->mEntries.size())
        return false;
    // One direction is enough: Set keeps keys unique and the counts match, so if each key here is
    // found there, none is left over. Lookup uses the other dictionary's key callbacks, while
    // values are compared with this one's.
    for (auto& e : mEntries) {
        const Entry* oe = o->Find(e.second.key);
        if (!oe || !ValuesEqual(e.second.value, oe->value))
            return false;
    }
    return true;
}

std::string __CFDictionary::Describe() const
{
    std::string out = "{";
    bool first = true;
    for (auto& e : mEntries) {
        out += first ? "" : "; ";
        first = false;
        out += DescribeValue(mKeyCallBacks.copyDescription, e.second.key) + " = " +
               DescribeValue(mValueCallBacks.copyDescription, e.second.value);
    }
    return out + "}";
}

CFTypeID CFDictionaryGetTypeID(void) { return kNUVCFTypeIDDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks, const CFDictionaryValueCallBacks* valueCallBacks)
{
    if (numValues < 0 || (numValues > 0 && (!keys || !values)))
        return NULL;
    __CFDictionary* d = NewDict(keyCallBacks, valueCallBacks, false);
    for (CFIndex i = 0; i < numValues; i++)
        d->Set(keys[i], values[i], true, true);
    // Pairs go in by order and replace earlier ones, so the keys A, A with the values 1, 2 leave
    // one entry holding 2.
    return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict)
{
    __CFDictionary* src = AsDict(theDict);
    if (!src)
        return NULL;
    // An immutable source is shared with an extra reference. A mutable one is copied entry by
    // entry with the same callbacks, so later edits to it do not show in the copy.
    if (!src->mMutable) {
        CFRetain(src);
        return src;
    }
    __CFDictionary* d = NewDict(&src->mKeyCallBacks, &src->mValueCallBacks, false);
    for (auto& e : src->mEntries)
        d->Set(e.second.key, e.second.value, true, true);
    return d;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks)
{
    return NewDict(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef theDict)
{
    __CFDictionary* src = AsDict(theDict);
    // Without a valid source the result is an empty mutable dictionary with the CFType callbacks,
    // where CFDictionaryCreateCopy returns NULL.
    if (!src)
        return NewDict(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, true);
    __CFDictionary* d = NewDict(&src->mKeyCallBacks, &src->mValueCallBacks, true);
    for (auto& e : src->mEntries)
        d->Set(e.second.key, e.second.value, true, true);
    return d;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict)
{
    __CFDictionary* d = AsDict(theDict);
    return d ? d->mEntries.size() : 0;
}

// Keys are unique, so the count is 0 or 1.
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key)
{
    return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

// Values are not indexed, so this scans the whole table. CFDictionaryContainsValue costs the same,
// as it does not stop at the first match.
CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value)
{
    __CFDictionary* d = AsDict(theDict);
    if (!d)
        return 0;
    CFIndex n = 0;
    for (auto& e : d->mEntries)
        n += d->ValuesEqual(e.second.value, value);
    return n;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = AsDict(theDict);
    return d && d->Find(key) != NULL;
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value)
{
    return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

// NULL can mean a missing key or a stored NULL. CFDictionaryGetValueIfPresent tells them apart.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = AsDict(theDict);
    if (!d)
        return NULL;
    const __CFDictionary::Entry* e = d->Find(key);
    return e ? e->value : NULL;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value)
{
    __CFDictionary* d = AsDict(theDict);
    if (!d)
        return false;
    const __CFDictionary::Entry* e = d->Find(key);
    if (!e)
        return false;
    // The output is written only when the key is found, so on false the caller's variable keeps
    // its old content.
    if (value)
        *value = e->value;
    return true;
}

// Each array that is passed needs room for CFDictionaryGetCount entries, and either may be NULL.
// Index i in both belongs to the same pair, but the order follows the hash table and not
// insertion.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values)
{
    __CFDictionary* d = AsDict(theDict);
    if (!d)
        return;
    size_t i = 0;
    for (auto& e : d->mEntries) {
        if (keys) keys[i] = e.second.key;
        if (values) values[i] = e.second.value;
        i++;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context)
{
    __CFDictionary* d = AsDict(theDict);
    if (!d || !applier)
        return;
    // A snapshot, so that an applier that changes the dictionary stays safe.
    std::vector<__CFDictionary::Entry> entries;
    entries.reserve(d->mEntries.size());
    for (auto& e : d->mEntries)
        entries.push_back(e.second);
    // Entries the applier adds are not visited in this call, since the walk covers the snapshot.
    for (auto& e : entries)
        applier(e.key, e.value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = AsMutable(theDict);
    if (d)
        d->Set(key, value, true, false);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = AsMutable(theDict);
    if (d)
        d->Set(key, value, true, true);
}

// Does nothing when the key is missing, so the count never changes here.
void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value)
{
    __CFDictionary* d = AsMutable(theDict);
    if (d)
        d->Set(key, value, false, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key)
{
    __CFDictionary* d = AsMutable(theDict);
    if (d)
        d->Remove(key);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict)
{
    __CFDictionary* d = AsMutable(theDict);
    if (d)
        d->Clear();
}
