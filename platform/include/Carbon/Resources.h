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
#include <Carbon/MacMemory.h>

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

// A new handle holding a copy of the bytes of the first resource of that
// type and id found along the chain; NULL when there is none (ResError
// resNotFound) or no memory for it (memFullErr). Only 'PICT' resources are
// kept: a picture's bytes are those of a PNG or TIFF file, for the graphics
// importer ('hndl' data reference). Give the handle back with
// ReleaseResource; it stays good after its file is closed.
NUV_EXPORT Handle GetResource(ResType theType, ResID theID);
// Disposes of a handle GetResource gave; any other handle, or one already
// released, is left alone (ResError resNotFound).
NUV_EXPORT void ReleaseResource(Handle theResource);

// Opens Contents/Resources/<CFBundleExecutable>.rsrc of the bundle as above.
NUV_EXPORT ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
NUV_EXPORT void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum);

NUV_EXTERN_C_END

#endif
