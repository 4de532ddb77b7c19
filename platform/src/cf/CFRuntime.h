// The object model shared by every Core Foundation type of the platform.
//
// Each CF object is a C++ object derived from CFObject: a type id, an atomic
// reference count and virtual equal/hash/describe operations. Other platform
// areas that hand out CF-style objects (run-loop sources, tickets, ...) derive
// from CFObject too, take a type id from NUVCFRegisterType, and then CFRetain,
// CFRelease, CFEqual, CFHash, CFCopyDescription and CFGetTypeID work on them.
#ifndef NUV_CF_CFRUNTIME_H
#define NUV_CF_CFRUNTIME_H

#include <CoreFoundation/CFBase.h>

#include <atomic>
#include <string>

// Fixed type ids of the types this folder implements.
enum {
    kNUVCFTypeIDAllocator = 1,
    kNUVCFTypeIDString,
    kNUVCFTypeIDData,
    kNUVCFTypeIDArray,
    kNUVCFTypeIDDictionary,
    kNUVCFTypeIDNumber,
    kNUVCFTypeIDBoolean,
    kNUVCFTypeIDDate,
    kNUVCFTypeIDUUID,
    kNUVCFTypeIDURL,
    kNUVCFTypeIDBundle,
    kNUVCFTypeIDFirstDynamic = 32
};

class CFObject {
public:
    explicit CFObject(CFTypeID typeID) : mTypeID(typeID), mCount(1), mImmortal(false) {}
    // For constants defined at namespace scope: constant-initialized, so they
    // are usable from other files' static initializers.
    constexpr CFObject(CFTypeID typeID, bool immortal) : mTypeID(typeID), mCount(1), mImmortal(immortal) {}
    virtual ~CFObject() {}

    virtual Boolean Equal(const CFObject* other) const { return this == other; }
    virtual CFHashCode Hash() const { return (CFHashCode)(uintptr_t)this; }
    // UTF-8 text used by CFCopyDescription and CFShow.
    virtual std::string Describe() const;

    CFTypeID TypeID() const { return mTypeID; }
    // Immortal objects (CFSTR constants, kCFBooleanTrue, constant UUIDs) are
    // counted like all others but never destroyed.
    void MakeImmortal() { mImmortal = true; }
    bool IsImmortal() const { return mImmortal; }

    void Retain() { mCount.fetch_add(1, std::memory_order_relaxed); }
    // True when this release dropped the last reference (object destroyed).
    bool Release();
    // Retains unless the count already reached zero (the object is being
    // destroyed on another thread); used by weak registries.
    bool TryRetain();
    CFIndex Count() const { return mCount.load(std::memory_order_relaxed); }

private:
    CFTypeID mTypeID;
    std::atomic<long> mCount;
    bool mImmortal;
};

// Hands out a fresh type id with a name for CFCopyTypeIDDescription.
NUV_EXPORT CFTypeID NUVCFRegisterType(const char* name);

// Helpers for the CF sources.
inline const CFObject* NUVCFObj(CFTypeRef cf) { return static_cast<const CFObject*>(cf); }
inline bool NUVCFIsType(CFTypeRef cf, CFTypeID t) { return cf != NULL && NUVCFObj(cf)->TypeID() == t; }

// UTF-8 of any CF string (empty for NULL).
std::string NUVCFStringToUTF8(CFStringRef s);
// A new CF string from UTF-8 (NULL when the bytes are not UTF-8).
CFStringRef NUVCFStringCreateFromUTF8(const std::string& utf8);

#endif
