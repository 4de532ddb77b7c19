// CFPlugIn of the substitute Core Foundation. A plug-in is its bundle; its
// Info.plist lists "CFPlugInFactories" (factory UUID -> function name) and
// "CFPlugInTypes" (type UUID -> array of factory UUIDs).
#ifndef NUV_CF_CFPLUGIN_H
#define NUV_CF_CFPLUGIN_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFUUID.h>

NUV_EXTERN_C_BEGIN

#define kCFPlugInFactoriesKey CFSTR("CFPlugInFactories")
#define kCFPlugInTypesKey CFSTR("CFPlugInTypes")
#define kCFPlugInDynamicRegistrationKey CFSTR("CFPlugInDynamicRegistration")

typedef void* (*CFPlugInFactoryFunction)(CFAllocatorRef allocator, CFUUIDRef typeUUID);

NUV_EXPORT CFTypeID CFPlugInGetTypeID(void);
// The bundle at the URL with its factories registered (same object as
// CFBundleCreate gives).
NUV_EXPORT CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL);
NUV_EXPORT CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn);

// A new array (the caller releases it) of the factory UUIDs, over all
// plug-ins that exist now, that make the type; empty when none.
NUV_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInType(CFUUIDRef typeUUID);
NUV_EXPORT CFArrayRef CFPlugInFindFactoriesForPlugInTypeInPlugIn(CFUUIDRef typeUUID, CFPlugInRef plugIn);

// Loads the code when needed, finds the factory function by name and calls
// it with the allocator and the type; returns what it returns. NULL when the
// factory is unknown, does not make the type, or its function is missing.
NUV_EXPORT void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);

// Instances count per factory. While a plug-in has instances it stays alive
// and its code loaded. When the last one goes, the plug-in's hold on itself
// is dropped at the next safe point (CFBundleCreate, CFPlugInCreate,
// CFPlugInInstanceCreate, NUVCFPlugInReleaseUnused), never inside the call,
// since that call comes from the plug-in's own code; then, if nobody else
// holds the plug-in, its code is unloaded.
NUV_EXPORT void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
NUV_EXPORT void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

// Drops the holds of plug-ins whose last instance went away.
NUV_EXPORT void NUVCFPlugInReleaseUnused(void);

NUV_EXTERN_C_END

#endif
