// Core Graphics of the substitute Carbon platform: just enough to draw a
// PNG picture into a QuickDraw port. A context begun on a port has its
// origin at the port's bottom-left corner with y upwards; drawing an image
// records it in the port (as kHarnessDrawImage, composited by its alpha)
// at the rectangle flipped back into port coordinates.
#ifndef NUV_CARBON_COREGRAPHICS_H
#define NUV_CARBON_COREGRAPHICS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDraw.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif
#include <stddef.h>

NUV_EXTERN_C_BEGIN

typedef double CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;

struct CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;

struct CGRect {
    CGPoint origin;
    CGSize size;
};
typedef struct CGRect CGRect;

typedef struct CGDataProvider* CGDataProviderRef;
typedef struct CGImage* CGImageRef;
typedef struct CGContext* CGContextRef;

typedef SInt32 CGColorRenderingIntent;
enum {
    kCGRenderingIntentDefault = 0,
    kCGRenderingIntentAbsoluteColorimetric = 1,
    kCGRenderingIntentRelativeColorimetric = 2,
    kCGRenderingIntentPerceptual = 3,
    kCGRenderingIntentSaturation = 4
};

NUV_EXPORT CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height);

// The bytes of a file: URL (at most 64 MB); NULL when it cannot be read.
NUV_EXPORT CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
NUV_EXPORT void CGDataProviderRelease(CGDataProviderRef provider);
// NULL when the data is no PNG we read (decode is ignored).
NUV_EXPORT CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
                                                       CGColorRenderingIntent intent);
NUV_EXPORT void CGImageRelease(CGImageRef image);
NUV_EXPORT size_t CGImageGetWidth(CGImageRef image);
NUV_EXPORT size_t CGImageGetHeight(CGImageRef image);

// A context drawing into the port until QDEndCGContext.
NUV_EXPORT OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* outContext);
NUV_EXPORT OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* inoutContext);
// Nothing to do: the context's origin always follows its port.
NUV_EXPORT OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr port);
NUV_EXPORT void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

NUV_EXTERN_C_END

#endif
