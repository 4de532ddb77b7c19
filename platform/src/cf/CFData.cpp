// CFData and CFMutableData.
#include "cf/CFInternal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Holds byte buffers as reference-counted objects, with the bytes in the mBytes vector or behind
// the mExternal pointer, which refers to a lent buffer or to room in the object's own allocation.
// Readers accept both kinds and go through Bytes() and Length(). Editing calls first pass
// AsMutable and then work on mBytes directly, so data made mutable must keep its bytes there. A
// wrong type, an immutable target or a bad range makes a call return NULL or zero, or do nothing.
__CFData* AsData(CFDataRef d)
{
    return NUVCFIsType(d, kNUVCFTypeIDData) ? const_cast<__CFData*>(d) : NULL;
}

__CFData* AsMutable(CFMutableDataRef d)
{
    __CFData* data = AsData(d);
    return data && data->mMutable ? data : NULL;
}

// Compares by subtraction because location + length could overflow. With len 6, location 4 and
// length 3 fail since 3 > 2. Location 6 with length 0 passes, which lets a replace insert at the
// end.
bool RangeValid(CFRange r, CFIndex len)
{
    return r.location >= 0 && r.length >= 0 && r.location <= len && r.length <= len - r.location;
}

} // namespace

__CFData::~__CFData()
{
    // Lent bytes are freed here only when creation handed over ownership. In-block bytes go away
    // with the object's own allocation.
    if (mExternal && mFreeExternal)
        free((void*)mExternal);
}

// Puts the object and its byte room in one allocation. The caller still has to fill the bytes and
// set the length. NULL means the size was too large or memory ran out.
__CFData* __CFData::NewInBlock(size_t capacity)
{
    // Keeps the sum below from wrapping round to a small allocation.
    if (capacity > (size_t)PTRDIFF_MAX - sizeof(__CFData))
        return NULL;
    void* block = ::operator new(sizeof(__CFData) + capacity, std::nothrow);
    if (block == NULL)
        return NULL;
    __CFData* d = new (block) __CFData;
    d->mExternal = d->Room();
    d->mInBlock = true;
    return d;
}

Boolean __CFData::Equal(const CFObject* other) const
{
    const __CFData* o = static_cast<const __CFData*>(other);
    // memcmp is skipped for two empty objects, whose byte pointers may be NULL.
    return Length() == o->Length() && (Length() == 0 || memcmp(Bytes(), o->Bytes(), Length()) == 0);
}

CFHashCode __CFData::Hash() const
{
    CFHashCode h = 14695981039346656037ULL;
    const UInt8* p = Bytes();
    // At most 80 bytes are mixed in, so long buffers hash quickly. Two 100-byte buffers that
    // differ only in the last 20 bytes collide, and Equal has to tell them apart.
    CFIndex n = Length() < 80 ? Length() : 80;
    for (CFIndex i = 0; i < n; i++) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h ^ (CFHashCode)Length();
}

std::string __CFData::Describe() const
{
    std::string out = "<CFData " + std::to_string(Length()) + " bytes: ";
    const UInt8* p = Bytes();
    for (CFIndex i = 0; i < Length() && i < 64; i++) {
        char b[3];
        snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    if (Length() > 64)
        out += "...";
    return out + ">";
}

CFTypeID CFDataGetTypeID(void) { return kNUVCFTypeIDData; }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    // NULL bytes are accepted only with length 0, which gives an empty object.
    if (length < 0 || (!bytes && length > 0))
        return NULL;
    __CFData* d = new __CFData;
    if (length)
        d->mBytes.assign(bytes, bytes + length);
    return d;
}

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length, CFAllocatorRef bytesDeallocator)
{
    if (length < 0 || (!bytes && length > 0))
        return NULL;
    __CFData* d = new __CFData;
    d->mExternal = bytes;
    d->mExternalLength = length;
    // With kCFAllocatorNull the buffer stays the lender's and must outlive the object. With
    // another deallocator the destructor calls free(), so the buffer must come from malloc.
    d->mFreeExternal = bytes != NULL && bytesDeallocator != kCFAllocatorNull;
    if (!bytes) {
        // An empty buffer still hands out a usable pointer.
        d->mExternal = NULL;
    }
    return d;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData)
{
    __CFData* src = AsData(theData);
    if (!src)
        return NULL;
    // Bytes the object owns cannot change under a copy; bytes lent to it
    // belong to the lender, so a copy takes its own.
    if (!src->mMutable && (!src->mExternal || src->mInBlock)) {
        // The caller gets a reference to release whether the object is shared or newly made.
        CFRetain(src);
        return src;
    }
    return CFDataCreate(NULL, src->Bytes(), src->Length());
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex capacity)
{
    __CFData* d = new __CFData;
    d->mMutable = true;
    // Capacity is only a hint here, not a limit. Requests of 16777216 bytes or more reserve
    // nothing, and the vector grows as bytes arrive.
    if (capacity > 0 && capacity < (1 << 24))
        d->mBytes.reserve(capacity);
    return d;
}

// A source that is not data gives an empty mutable object, not NULL. For a 10-byte source,
// capacity 4 copies 4 bytes and capacity 0 copies all 10.
CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex capacity, CFDataRef theData)
{
    __CFData* d = new __CFData;
    d->mMutable = true;
    __CFData* src = AsData(theData);
    if (src && src->Length()) {
        CFIndex n = src->Length();
        // A fixed capacity bounds the copy, as the platform's contract says.
        if (capacity > 0 && capacity < n)
            n = capacity;
        d->mBytes.assign(src->Bytes(), src->Bytes() + n);
    }
    return d;
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    __CFData* d = AsData(theData);
    return d ? d->Length() : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    __CFData* d = AsData(theData);
    return d ? d->Bytes() : NULL;
}

// The pointer goes stale once a later edit makes the vector reallocate.
UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData)
{
    __CFData* d = AsMutable(theData);
    return d ? d->mBytes.data() : NULL;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    __CFData* d = AsData(theData);
    // A range that runs past the end copies nothing at all, not the part that fits.
    if (!d || !buffer || !RangeValid(range, d->Length()))
        return;
    if (range.length)
        memcpy(buffer, d->Bytes() + range.location, range.length);
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length)
{
    __CFData* d = AsMutable(theData);
    // Growing fills the new bytes with zero, and shrinking drops the tail.
    if (d && length >= 0)
        d->mBytes.resize(length, 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength)
{
    __CFData* d = AsMutable(theData);
    if (d && extraLength > 0)
        d->mBytes.resize(d->mBytes.size() + extraLength, 0);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length)
{
    __CFData* d = AsMutable(theData);
    if (!d || !bytes || length <= 0)
        return;
    // Bytes that point into the data itself are copied first: the insert
    // may move them.
    uintptr_t const held = (uintptr_t)d->mBytes.data();
    if ((uintptr_t)bytes >= held && (uintptr_t)bytes < held + d->mBytes.size()) {
        std::vector<UInt8> add(bytes, bytes + length);
        d->mBytes.insert(d->mBytes.end(), add.begin(), add.end());
        return;
    }
    d->mBytes.insert(d->mBytes.end(), bytes, bytes + length);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength)
{
    __CFData* d = AsMutable(theData);
    if (!d || !RangeValid(range, d->Length()) || newLength < 0 || (!newBytes && newLength > 0))
        return;
    // The new bytes are copied before the erase because they may lie inside the data being edited.
    std::vector<UInt8> add;
    if (newLength)
        add.assign(newBytes, newBytes + newLength);
    // Erase, then insert at the same offset: "abcdef" with location 2, length 3 and new bytes "XY"
    // becomes "abf", then "abXYf". A zero range length is a pure insert.
    d->mBytes.erase(d->mBytes.begin() + range.location, d->mBytes.begin() + range.location + range.length);
    d->mBytes.insert(d->mBytes.begin() + range.location, add.begin(), add.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range)
{
    CFDataReplaceBytes(theData, range, NULL, 0);
}
