// Reference counting and the generic CFType functions.
#include "cf/CFInternal.h"

#include <cstdio>
#include <mutex>

// Counts references on CF objects and forwards the generic calls to the object's virtual methods.
// CFRetain and CFRelease turn a CFTypeRef into a CFObject and change its atomic count; the release
// that takes the last reference deletes the object unless it is immortal. Comparison, hashing and
// description treat NULL as a valid argument and then ask the object itself. Type ids are fixed
// for the built-in types, while registered ones index a name list shared under one lock.
bool CFObject::Release()
{
    // The release half publishes this thread's writes to the object, and the acquire half lets the
    // deleting thread see those of the others before the destructor runs.
    long before = mCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1 && !mImmortal) {
        delete this;
        return true;
    }
    if (before <= 1 && mImmortal) {
        // An over-released constant stays usable.
        mCount.store(1, std::memory_order_relaxed);
    }
    return false;
}

bool CFObject::TryRetain()
{
    // A failed exchange reloads c, so the loop tests the fresh count each time and gives up once
    // it reads zero. A plain increment could revive an object whose destructor is already running.
    long c = mCount.load(std::memory_order_relaxed);
    while (c > 0) {
        if (mCount.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

std::string CFObject::Describe() const
{
    // The longest text on a 64-bit system is about 53 characters, so 64 bytes hold it.
    char buf[64];
    snprintf(buf, sizeof buf, "<CFType %p type %lu>", (const void*)this, (unsigned long)mTypeID);
    return buf;
}

namespace {

std::mutex& TypeNamesLock()
{
    // Never destroyed: CF calls may come from other objects' destructors at exit.
    static std::mutex* m = new std::mutex;
    return *m;
}

// Hold TypeNamesLock for as long as the returned reference is used, since a registration may move
// the elements.
std::vector<std::string>& DynamicTypeNames()
{
    static std::vector<std::string>* names = new std::vector<std::string>;
    return *names;
}

__CFAllocator gAllocatorSystemDefault("kCFAllocatorSystemDefault");
__CFAllocator gAllocatorMalloc("kCFAllocatorMalloc");
__CFAllocator gAllocatorNull("kCFAllocatorNull");

const char* StaticTypeName(CFTypeID t)
{
    switch (t) {
    case kNUVCFTypeIDAllocator: return "CFAllocator";
    case kNUVCFTypeIDString: return "CFString";
    case kNUVCFTypeIDData: return "CFData";
    case kNUVCFTypeIDArray: return "CFArray";
    case kNUVCFTypeIDDictionary: return "CFDictionary";
    case kNUVCFTypeIDNumber: return "CFNumber";
    case kNUVCFTypeIDBoolean: return "CFBoolean";
    case kNUVCFTypeIDDate: return "CFDate";
    case kNUVCFTypeIDUUID: return "CFUUID";
    case kNUVCFTypeIDURL: return "CFURL";
    case kNUVCFTypeIDBundle: return "CFBundle";
    default: return NULL;
    }
}

} // namespace

// The default allocator is NULL, as on the platform; every allocator argument
// is accepted and ignored (all memory comes from the C++ heap).
const CFAllocatorRef kCFAllocatorDefault = NULL;
const CFAllocatorRef kCFAllocatorSystemDefault = &gAllocatorSystemDefault;
const CFAllocatorRef kCFAllocatorMalloc = &gAllocatorMalloc;
const CFAllocatorRef kCFAllocatorNull = &gAllocatorNull;

// The id is the name's position plus the first dynamic id: the first call returns 32, the second
// 33. Names are not removed, so an id stays valid.
CFTypeID NUVCFRegisterType(const char* name)
{
    std::lock_guard<std::mutex> lock(TypeNamesLock());
    DynamicTypeNames().push_back(name ? name : "CFType");
    return kNUVCFTypeIDFirstDynamic + DynamicTypeNames().size() - 1;
}

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf)
        const_cast<CFObject*>(NUVCFObj(cf))->Retain();
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    // Releasing NULL is a caller's slip; here it does nothing.
    if (cf)
        const_cast<CFObject*>(NUVCFObj(cf))->Release();
}

CFIndex CFGetRetainCount(CFTypeRef cf)
{
    return cf ? NUVCFObj(cf)->Count() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf)
{
    return cf ? NUVCFObj(cf)->TypeID() : 0;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2)
{
    // Identity comes first, which also makes two NULLs equal. The type check below must precede
    // Equal, because overrides such as the one of __CFString cast the other object without testing
    // it.
    if (cf1 == cf2)
        return true;
    if (!cf1 || !cf2)
        return false;
    const CFObject* a = NUVCFObj(cf1);
    const CFObject* b = NUVCFObj(cf2);
    if (a->TypeID() != b->TypeID())
        return false;
    return a->Equal(b);
}

CFHashCode CFHash(CFTypeRef cf)
{
    return cf ? NUVCFObj(cf)->Hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf)
{
    if (!cf)
        return NULL;
    // An immutable string comes back as the same object with one more reference, a mutable one as
    // a snapshot. Either way the caller owns a reference.
    if (NUVCFIsType(cf, kNUVCFTypeIDString))
        return CFStringCreateCopy(NULL, (CFStringRef)cf);
    return NUVCFStringCreateFromUTF8(NUVCFObj(cf)->Describe());
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID)
{
    const char* name = StaticTypeName(typeID);
    if (name)
        return NUVCFStringCreateFromUTF8(name);
    std::lock_guard<std::mutex> lock(TypeNamesLock());
    if (typeID >= kNUVCFTypeIDFirstDynamic && typeID - kNUVCFTypeIDFirstDynamic < DynamicTypeNames().size())
        return NUVCFStringCreateFromUTF8(DynamicTypeNames()[typeID - kNUVCFTypeIDFirstDynamic]);
    return NULL;
}

void CFShow(CFTypeRef obj)
{
    if (!obj) {
        fprintf(stderr, "(null)\n");
        return;
    }
    fprintf(stderr, "%s\n", NUVCFObj(obj)->Describe().c_str());
}
