// CFBundle of the substitute Core Foundation: bundle directories
// (<name>/Contents/Info.plist, MacOS/, Resources/), their resources, strings
// tables and executable code.
#ifndef NUV_CF_CFBUNDLE_H
#define NUV_CF_CFBUNDLE_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFString.h>

NUV_EXTERN_C_BEGIN

#define kCFBundleInfoDictionaryVersionKey CFSTR("CFBundleInfoDictionaryVersion")
#define kCFBundleExecutableKey CFSTR("CFBundleExecutable")
#define kCFBundleIdentifierKey CFSTR("CFBundleIdentifier")
#define kCFBundleVersionKey CFSTR("CFBundleVersion")
#define kCFBundleDevelopmentRegionKey CFSTR("CFBundleDevelopmentRegion")
#define kCFBundleNameKey CFSTR("CFBundleName")
#define kCFBundleLocalizationsKey CFSTR("CFBundleLocalizations")

NUV_EXPORT CFTypeID CFBundleGetTypeID(void);

// One bundle object per directory: creating it again returns the existing
// one, retained. NULL when the URL names no directory.
NUV_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// The host program (no added reference). When it is not inside a bundle
// directory it has an empty information dictionary and no resources.
NUV_EXPORT CFBundleRef CFBundleGetMainBundle(void);
// A bundle that exists now with this identifier (no added reference).
NUV_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);

NUV_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
NUV_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
NUV_EXPORT CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle);
NUV_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
NUV_EXPORT CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle);

NUV_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
// <bundle>/Contents/
NUV_EXPORT CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle);
// <bundle>/Contents/Resources/
NUV_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// <bundle>/Contents/MacOS/<CFBundleExecutable>; NULL when there is none.
NUV_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// Looks in Resources/[subDir/], then Resources/<lang>.lproj/[subDir/] for the
// development region, then English and en. resourceType may be NULL when the
// name carries its extension.
NUV_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType, CFStringRef subDirName);

// The key's text in the strings table (NULL or empty: "Localizable"). A key
// the table lacks, a missing table or a malformed one gives `value`, or the
// key itself when value is NULL or empty. The caller releases the result.
NUV_EXPORT CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName);

#define CFCopyLocalizedString(key, comment) \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), NULL)
#define CFCopyLocalizedStringFromTable(key, tbl, comment) \
    CFBundleCopyLocalizedString(CFBundleGetMainBundle(), (key), (key), (tbl))
#define CFCopyLocalizedStringFromTableInBundle(key, tbl, bundle, comment) \
    CFBundleCopyLocalizedString((bundle), (key), (key), (tbl))
#define CFCopyLocalizedStringWithDefaultValue(key, tbl, bundle, value, comment) \
    CFBundleCopyLocalizedString((bundle), (key), (value), (tbl))

// Code: dlopen(RTLD_LOCAL | RTLD_NOW) of the executable. A failure is written
// to stderr and answers false. Unloading is refused while plug-in instances
// made by the bundle's factories exist.
NUV_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
NUV_EXPORT void CFBundleUnloadExecutable(CFBundleRef bundle);
NUV_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// Loads the code when needed; NULL when the symbol is missing.
NUV_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
NUV_EXPORT void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);

// Test hook: whether the shared object at this path is mapped in the process
// now (whatever bundle object loaded it, or none any more).
NUV_EXPORT Boolean NUVCFIsCodeLoadedAtPath(const char* path);

NUV_EXTERN_C_END

#endif
