// QuickTime of the substitute Carbon platform: the graphics importer for
// still pictures (TIFF through libtiff, PNG through cairo). A picture is
// read and checked whole when the importer is opened; drawing records the
// picture in the destination port with its bounds and graphics mode.
#ifndef NUV_CARBON_QUICKTIME_H
#define NUV_CARBON_QUICKTIME_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDraw.h>
#include <Carbon/Files.h>

NUV_EXTERN_C_BEGIN

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;
typedef SInt32 ComponentResult;
typedef struct OpaqueGDHandle* GDHandle;

// Data reference types: a URL data reference is a handle holding the URL's
// text (UTF-8, with or without its terminating NUL).
enum {
    URLDataHandlerSubType = 'url ',
    HandleDataHandlerSubType = 'hndl'
};

enum {
    srcCopy = 0,
    ditherCopy = 64,
    graphicsModeStraightAlpha = 256,
    graphicsModePreWhiteAlpha = 257,
    graphicsModePreBlackAlpha = 258,
    graphicsModeComposition = 259,
    graphicsModeStraightAlphaBlend = 260
};

enum {
    couldNotResolveDataRef = -2000,
    badDataRefType = -2001,
    cantFindHandler = -2003,
    invalidDataRef = -2012,
    codecErr = -8960,
    noCodecErr = -8961,
    badComponentInstance = (SInt32)0x80008001
};

// A URL data reference ('url ', a file: URL; at most 4096 bytes) or a
// handle holding the picture's bytes ('hndl'). fnfErr when the file is
// missing, noCodecErr when the data is no picture we read (damaged,
// unsupported, or larger than 16384 pixels a side).
NUV_EXPORT OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType, ComponentInstance* outImporter);
NUV_EXPORT OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* outImporter);
// {0, 0, height, width}.
NUV_EXPORT ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* naturalBounds);
// Where the picture is drawn (port coordinates); the natural bounds until set.
NUV_EXPORT ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent ci, const Rect* bounds);
NUV_EXPORT ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent ci, Rect* bounds);
NUV_EXPORT ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent ci, long graphicsMode, const RGBColor* opColor);
// The port drawn into; the current port at drawing time until set.
NUV_EXPORT ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent ci, CGrafPtr port, GDHandle gdh);
// paramErr without a port to draw into.
NUV_EXPORT ComponentResult GraphicsImportDraw(GraphicsImportComponent ci);
// badComponentInstance for an importer already closed.
NUV_EXPORT OSErr CloseComponent(ComponentInstance ci);

NUV_EXTERN_C_END

#endif
