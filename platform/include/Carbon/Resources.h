// Resource Manager of the substitute Carbon platform.
//
// A resource file is an XML property list
//   { "STR#" = { "-8900" = ( "string 1", "string 2", ... ), ... }, ... }
// (other top-level keys are ignored). Opened files form a chain: the newest
// becomes current, and a search goes through the current file and then the
// files opened before it. See platform/docs/carbon.md.
#ifndef NUV_CARBON_RESOURCES_H
#define NUV_CARBON_RESOURCES_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>

NUV_EXTERN_C_BEGIN

typedef SInt16 ResFileRefNum;

enum {
    // The file is not a resource map of ours (not a property list of the
    // shape above).
    mapReadErr = -199
};

// Status of the last Resource Manager call.
NUV_EXPORT OSErr ResError(void);
// The current resource file; 0 when none is open.
NUV_EXPORT ResFileRefNum CurResFile(void);
// Makes an open file current; an unknown reference sets ResError to
// resFNotFound and changes nothing. 0 selects no file (searches find nothing).
NUV_EXPORT void UseResFile(ResFileRefNum refNum);

// -1 (and ResError non-zero) when the file is missing or malformed.
NUV_EXPORT ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission);
NUV_EXPORT void CloseResFile(ResFileRefNum refNum);

// String `index` (from 1) of the 'STR#' list `strListID`, searched along the
// chain; an empty string when the list or the index does not exist (ResError
// resNotFound). Strings are converted to the system encoding and cut at 255
// bytes.
NUV_EXPORT void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

// Opens Contents/Resources/<CFBundleExecutable>.rsrc of the bundle as above.
NUV_EXPORT ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
NUV_EXPORT void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum);

NUV_EXTERN_C_END

#endif
