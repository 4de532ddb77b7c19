// The bundle object and the registries shared by CFBundle and CFPlugIn.
#ifndef NUV_CF_CFBUNDLEINTERNAL_H
#define NUV_CF_CFBUNDLEINTERNAL_H

#include "cf/CFInternal.h"

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFPlugIn.h>
#include <CoreFoundation/CFURL.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct __CFBundle : public CFObject {
    __CFBundle() : CFObject(kNUVCFTypeIDBundle) {}
    ~__CFBundle() override;
    std::string Describe() const override { return "CFBundle " + mPath; }

    std::string mPath;                 // canonical directory path
    CFDictionaryRef mInfo = NULL;      // owned, immutable
    CFStringRef mIdentifier = NULL;    // in mInfo (not owned)
    bool mIsMain = false;

    std::recursive_mutex mLoadLock;
    std::atomic<void*> mHandle{ NULL };

    std::mutex mTablesLock;
    std::map<std::u16string, CFDictionaryRef> mTables;  // NULL value: missing or malformed

    // Plug-in part, filled at creation from the information dictionary.
    std::map<std::string, std::string> mFactories;         // factory UUID bytes -> function
    std::map<std::string, std::vector<std::string>> mTypes;  // type UUID bytes -> factory UUID bytes
    long mInstanceCount = 0;  // under the registry lock
};

// Guards the bundle, identifier and factory registries and instance counts.
std::recursive_mutex& NUVCFRegistryLock();
// Live bundles by canonical path (weak: entries leave in the destructor).
std::map<std::string, __CFBundle*>& NUVCFBundlesByPath();
void NUVCFPlugInRegisterFactories(__CFBundle* bundle);
void NUVCFPlugInUnregisterFactories(__CFBundle* bundle);
bool NUVCFPlugInHasInstances(__CFBundle* bundle);
// The 16 bytes of a UUID string, or empty when it is not one.
std::string NUVCFUUIDKeyFromString(CFStringRef s);

#endif
