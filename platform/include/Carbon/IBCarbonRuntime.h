// NIB files of the substitute platform: an XML description of windows and
// their controls, read from a bundle's resources (see docs/hitoolbox.md for
// the grammar). The whole file is read and checked when the reference is
// created; every CreateWindowFromNib makes a new window instance.
#ifndef NUV_CARBON_IBCARBONRUNTIME_H
#define NUV_CARBON_IBCARBONRUNTIME_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Windows.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueIBNibRef* IBNibRef;

enum {
    // The file exists but is not a NIB of our grammar (XML not well formed,
    // an unknown element or attribute, a bad number, bounds or code).
    kIBCarbonRuntimeMalformedNib = -10959,
    kIBCarbonRuntimeCantFindNibFile = -10960,
    kIBCarbonRuntimeObjectNotOfRequestedType = -10961,
    // No window of that name in the NIB.
    kIBCarbonRuntimeCantFindObject = -10962
};

// Opens Resources/[<lang>.lproj/]<name>.nib of the bundle; fnfErr (-43)
// when there is no such file.
NUV_EXPORT OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNibRef);
NUV_EXPORT void DisposeNibReference(IBNibRef nibRef);
// A new, hidden (unless the NIB says visible="true") window.
NUV_EXPORT OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef windowName, WindowRef* outWindow);

NUV_EXTERN_C_END

#endif
