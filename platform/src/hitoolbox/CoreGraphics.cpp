// Core Graphics of the headless toolbox: PNG images drawn into ports.
#include "hitoolbox/ToolboxInternal.h"

#include <math.h>

// Loads PNG files and records where they are drawn in a window's port; no pixels are painted here.
// A provider holds the whole file in memory, an image shares the decoded picture, and a context
// only remembers its port. Drawing turns the rectangle into port coordinates and hands an
// operation to the recorder. Each Create or Begin call allocates an object that the matching
// Release or End call deletes.
struct CGDataProvider {
    std::vector<UInt8> mBytes;
};

struct CGImage {
    std::shared_ptr<const NUVImage> mImage;
};

struct CGContext {
    CGrafPtr mPort;
};

GrafPtr NUVContextPort(CGContextRef context)
{
    return context != NULL ? context->mPort : NULL;
}

CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    CGRect r;
    r.origin.x = x;
    r.origin.y = y;
    r.size.width = width;
    r.size.height = height;
    return r;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url)
{
    if (url == NULL)
        return NULL;
    char path[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof(path)))
        return NULL;
    CGDataProvider* provider = new CGDataProvider;
    if (NUVReadFile(path, &provider->mBytes) != noErr) {
        delete provider;
        return NULL;
    }
    return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider)
{
    delete provider;
}

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool, CGColorRenderingIntent)
{
    if (source == NULL)
        return NULL;
    std::shared_ptr<NUVImage> image = NUVDecodePNG(source->mBytes);
    if (image == NULL)
        return NULL;
    CGImage* result = new CGImage;
    result->mImage = image;
    return result;
}

void CGImageRelease(CGImageRef image)
{
    delete image;
}

size_t CGImageGetWidth(CGImageRef image)
{
    return image != NULL ? (size_t)image->mImage->mWidth : 0;
}

size_t CGImageGetHeight(CGImageRef image)
{
    return image != NULL ? (size_t)image->mImage->mHeight : 0;
}

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* outContext)
{
    if (outContext == NULL)
        return paramErr;
    *outContext = NULL;
    if (port == NULL)
        return paramErr;
    CGContext* context = new CGContext;
    context->mPort = port;
    *outContext = context;
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr, CGContextRef* inoutContext)
{
    if (inoutContext == NULL || *inoutContext == NULL)
        return paramErr;
    // The caller's pointer is cleared too, so ending the same variable twice gives paramErr
    // instead of a second delete.
    delete *inoutContext;
    *inoutContext = NULL;
    return noErr;
}

OSStatus SyncCGContextOriginWithPort(CGContextRef context, CGrafPtr)
{
    return context != NULL ? (OSStatus)noErr : (OSStatus)paramErr;
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    if (context == NULL || image == NULL)
        return;
    GrafPtr port = context->mPort;
    WindowRef w = GetWindowFromPort(port);
    if (w == NULL)
        return;
    Rect bounds;
    GetPortBounds(port, &bounds);
    double height = bounds.bottom - bounds.top;
    NUVDrawOp d = NUVMakeOp(port, kHarnessDrawImage);
    // Both edges are rounded, not the width, so images that share an edge still meet after
    // rounding.
    d.mRect.left = (short)lround(rect.origin.x);
    d.mRect.right = (short)lround(rect.origin.x + rect.size.width);
    // Context y grows upwards and port y downwards, so the vertical edges swap: in a port 100
    // high, y 10 with height 20 gives top 70 and bottom 90.
    d.mRect.top = (short)lround(height - (rect.origin.y + rect.size.height));
    d.mRect.bottom = (short)lround(height - rect.origin.y);
    d.mMode = graphicsModeStraightAlpha;
    // The operation shares ownership of the picture, which therefore survives CGImageRelease.
    d.mImage = image->mImage;
    NUVRecordOp(port, d);
}
