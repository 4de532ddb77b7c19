// CFPlugIn: factories and types from a bundle's information dictionary,
// instance creation through the factory functions, and instance counting.
#include "cf/CFBundleInternal.h"

#include <CoreFoundation/CFUUID.h>

#include <algorithm>
#include <cstring>

namespace {

// Turns the plug-in entries of a bundle's information dictionary into factory and type maps on the
// bundle, and keeps a process-wide registry of which bundle serves each factory. Creating an
// instance finds the factory there, checks that it makes the type, and calls its function by name.
// Plug-ins count their instances through the add and remove calls: the first instance holds the
// bundle, and the last one queues that hold for NUVCFPlugInReleaseUnused to drop. The registry,
// the counts and the queue are shared state guarded by NUVCFRegistryLock.
struct Factory {
    __CFBundle* bundle;    // weak: the entry leaves with the bundle
    std::string function;
    // Counts this factory's instances only, while the bundle's mInstanceCount adds up those of all
    // its factories.
    long instances = 0;
};

std::map<std::string, Factory>& Factories()
{
    // Allocated once and never destroyed, so calls made while static objects are torn down at exit
    // still find a live map.
    static std::map<std::string, Factory>* m = new std::map<std::string, Factory>;
    return *m;
}

// Plug-ins whose last instance went away, with the hold they had on
// themselves; released at the next safe point.
std::vector<__CFBundle*>& PendingReleases()
{
    static std::vector<__CFBundle*>* v = new std::vector<__CFBundle*>;
    return *v;
}

// The key is the UUID's 16 raw bytes, which may include zeros, so it must be handled by length and
// not as a C string. An empty key means the argument was no UUID.
std::string KeyOf(CFUUIDRef u)
{
    if (!NUVCFIsType(u, kNUVCFTypeIDUUID))
        return std::string();
    CFUUIDBytes b = CFUUIDGetUUIDBytes(u);
    return std::string((const char*)&b.byte0, 16);
}

// Needs a key of exactly 16 bytes, as KeyOf makes when it succeeds; an empty one must be filtered
// out first. The caller releases the result.
CFUUIDRef UUIDOfKey(const std::string& k)
{
    CFUUIDBytes b;
    memcpy(&b.byte0, k.data(), 16);
    return CFUUIDCreateFromUUIDBytes(NULL, b);
}

__CFBundle* AsBundle(CFPlugInRef p)
{
    return NUVCFIsType(p, kNUVCFTypeIDBundle) ? p : NULL;
}

// Appends in the order the bundle lists them. The caller holds the registry lock, since both the
// bundle's maps and the registry are read.
void AddFactoriesOf(__CFBundle* b, const std::string& typeKey, std::vector<std::string>& out)
{
    auto it = b->mTypes.find(typeKey);
    if (it == b->mTypes.end())
        return;
    auto& factories = Factories();
    for (const std::string& f : it->second) {
        auto ft = factories.find(f);
        // A factory the bundle names but another plug-in has registered is left out, and one
        // already in the output is not repeated.
        if (ft != factories.end() && ft->second.bundle == b && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    }
}

// With no keys this gives an empty array, not NULL, so the find functions answer "nothing found"
// that way.
CFArrayRef ArrayOfKeys(const std::vector<std::string>& keys)
{
    CFMutableArrayRef arr = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    for (const std::string& k : keys) {
        CFUUIDRef u = UUIDOfKey(k);
        CFArrayAppendValue(arr, u);
        // The array retains what it is given, so the reference made by UUIDOfKey is dropped here.
        CFRelease(u);
    }
    return arr;
}

} // namespace

std::string NUVCFUUIDKeyFromString(CFStringRef s)
{
    CFUUIDRef u = CFUUIDCreateFromString(NULL, s);
    if (!u)
        return std::string();
    std::string k = KeyOf(u);
    CFRelease(u);
    return k;
}

// Fills the bundle's own maps first and the shared registry last. It takes no lock itself, so the
// caller must hold the registry lock.
void NUVCFPlugInRegisterFactories(__CFBundle* b)
{
    CFTypeRef factories = CFDictionaryGetValue(b->mInfo, CFSTR("CFPlugInFactories"));
    if (NUVCFIsType(factories, kNUVCFTypeIDDictionary)) {
        CFIndex n = CFDictionaryGetCount((CFDictionaryRef)factories);
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues((CFDictionaryRef)factories, keys.data(), values.data());
        for (CFIndex i = 0; i < n; i++) {
            // Malformed entries are skipped one by one, so a single bad key or value does not cost
            // the plug-in its other factories.
            if (!NUVCFIsType(keys[i], kNUVCFTypeIDString) || !NUVCFIsType(values[i], kNUVCFTypeIDString))
                continue;
            std::string k = NUVCFUUIDKeyFromString((CFStringRef)keys[i]);
            if (!k.empty())
                b->mFactories[k] = NUVCFStringToUTF8((CFStringRef)values[i]);
        }
    }
    CFTypeRef types = CFDictionaryGetValue(b->mInfo, CFSTR("CFPlugInTypes"));
    if (NUVCFIsType(types, kNUVCFTypeIDDictionary)) {
        CFIndex n = CFDictionaryGetCount((CFDictionaryRef)types);
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues((CFDictionaryRef)types, keys.data(), values.data());
        for (CFIndex i = 0; i < n; i++) {
            if (!NUVCFIsType(keys[i], kNUVCFTypeIDString) || !NUVCFIsType(values[i], kNUVCFTypeIDArray))
                continue;
            std::string t = NUVCFUUIDKeyFromString((CFStringRef)keys[i]);
            if (t.empty())
                continue;
            // Creates the entry even when no usable factory follows, so a known type may have an
            // empty list.
            std::vector<std::string>& list = b->mTypes[t];
            CFIndex m = CFArrayGetCount((CFArrayRef)values[i]);
            for (CFIndex j = 0; j < m; j++) {
                CFTypeRef f = CFArrayGetValueAtIndex((CFArrayRef)values[i], j);
                if (!NUVCFIsType(f, kNUVCFTypeIDString))
                    continue;
                std::string fk = NUVCFUUIDKeyFromString((CFStringRef)f);
                if (!fk.empty())
                    list.push_back(fk);
            }
        }
    }
    // A factory already offered by another live plug-in stays with it.
    auto& registry = Factories();
    for (auto& f : b->mFactories) {
        auto it = registry.find(f.first);
        // The count is tested because a bundle at zero is already on its way out, though its entry
        // may still stand; such an entry is taken over.
        if (it != registry.end() && it->second.bundle->Count() > 0)
            continue;
        Factory entry;
        entry.bundle = b;
        entry.function = f.second;
        registry[f.first] = entry;
    }
}

// Must run before the bundle's memory goes, because registry entries hold plain pointers to it.
// Like registration, it relies on the caller for the lock.
void NUVCFPlugInUnregisterFactories(__CFBundle* b)
{
    auto& registry = Factories();
    for (auto it = registry.begin(); it != registry.end();) {
        // Matches by bundle, not by factory key: if B took over a factory from dying A,
        // unregistering A leaves B's entry alone.
        if (it->second.bundle == b)
            it = registry.erase(it);
        else
            ++it;
    }
}

bool NUVCFPlugInHasInstances(__CFBundle* b)
{
    std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
    return b->mInstanceCount > 0;
}

CFTypeID CFPlugInGetTypeID(void) { return kNUVCFTypeIDBundle; }

CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL)
{
    return CFBundleCreate(allocator, plugInURL);
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn)
{
    return AsBundle(plugIn);
}

CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID)
{
    std::string t = KeyOf(typeUUID);
    std::vector<std::string> found;
    if (!t.empty()) {
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        for (auto& entry : NUVCFBundlesByPath()) {
            // The path table can still list a bundle whose count has fallen to zero; its factories
            // are not offered.
            if (entry.second->Count() > 0)
                AddFactoriesOf(entry.second, t, found);
        }
    }
    return ArrayOfKeys(found);
}

CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn)
{
    __CFBundle* b = AsBundle(plugIn);
    std::string t = KeyOf(typeUUID);
    std::vector<std::string> found;
    if (b && !t.empty()) {
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        AddFactoriesOf(b, t, found);
    }
    return ArrayOfKeys(found);
}

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    // A safe point for dropping queued holds: it comes before the lock is taken and before any
    // factory is looked up.
    NUVCFPlugInReleaseUnused();
    std::string f = KeyOf(factoryUUID);
    std::string t = KeyOf(typeUUID);
    if (f.empty() || t.empty())
        return NULL;
    __CFBundle* b = NULL;
    std::string function;
    {
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        auto it = Factories().find(f);
        // The registry pointer is weak, so a hold is taken under the lock before the bundle is
        // used. It lasts until the factory function has returned.
        if (it == Factories().end() || !it->second.bundle->TryRetain())
            return NULL;
        b = it->second.bundle;
        // Copied because the entry may be changed or erased once the lock is released.
        function = it->second.function;
        auto tt = b->mTypes.find(t);
        if (tt == b->mTypes.end() || std::find(tt->second.begin(), tt->second.end(), f) == tt->second.end()) {
            b = NULL;  // the factory does not make this type
        }
        // Gives back the hold from TryRetain when the type does not match; b is already NULL, so
        // the entry supplies the pointer.
        if (!b)
            const_cast<__CFBundle*>(it->second.bundle)->Release();
    }
    if (!b)
        return NULL;
    CFStringRef name = NUVCFStringCreateFromUTF8(function);
    CFPlugInFactoryFunction fn = (CFPlugInFactoryFunction)CFBundleGetFunctionPointerForName(b, name);
    if (name)
        CFRelease(name);
    // Called without the registry lock, since this runs the plug-in's own code, which may take its
    // time or call back into these functions.
    void* instance = fn ? fn(allocator, typeUUID) : NULL;
    // From here on, a plug-in stays held for its new instance only if the factory function
    // registered it through CFPlugInAddInstanceForFactory.
    CFRelease(b);
    return instance;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID)
{
    std::string f = KeyOf(factoryID);
    std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
    auto it = Factories().find(f);
    if (it == Factories().end())
        return;
    __CFBundle* b = it->second.bundle;
    it->second.instances++;
    // Only the step from 0 to 1 touches the hold. Add, remove, add with no release point between
    // them ends with one hold and nothing queued.
    if (b->mInstanceCount++ == 0) {
        // The first instance holds the plug-in, unless a hold is still
        // waiting to be dropped: then that one is taken back.
        auto& pending = PendingReleases();
        auto pt = std::find(pending.begin(), pending.end(), b);
        if (pt != pending.end())
            pending.erase(pt);
        else
            b->Retain();
    }
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID)
{
    std::string f = KeyOf(factoryID);
    std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
    auto it = Factories().find(f);
    // A remove without a matching add for this factory is ignored, which keeps both counts from
    // going below zero.
    if (it == Factories().end() || it->second.instances <= 0)
        return;
    __CFBundle* b = it->second.bundle;
    it->second.instances--;
    // The hold is queued, not released, because this call usually comes from the plug-in's own
    // code, and dropping the last reference could unload that code while it is still running.
    if (--b->mInstanceCount == 0)
        PendingReleases().push_back(b);
}

void NUVCFPlugInReleaseUnused(void)
{
    std::vector<__CFBundle*> drop;
    {
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        // Taking the whole queue under the lock means each hold is dropped by one thread only. An
        // instance added after this swap no longer finds the old hold and retains the bundle
        // afresh.
        drop.swap(PendingReleases());
    }
    // Released after the lock is gone, so the teardown of a bundle does not run inside this
    // function's locked section.
    for (__CFBundle* b : drop)
        CFRelease(b);
}
