// The graphics importer of the headless toolbox: TIFF page pictures through
// libtiff and PNG through cairo, decoded from memory and drawn by recording
// them in a port.
#include "hitoolbox/ToolboxInternal.h"
#include "posix/RegularFile.h"

#include <cairo.h>
#include <errno.h>
#include <string.h>
#include <tiffio.h>

#include <algorithm>

// Decodes a TIFF or PNG picture completely when an importer is opened, and later records it as a
// drawing operation in a port. Both ways in, a data reference and a file, end in OpenImporter,
// which picks the decoder from the first bytes and registers the new record in the list of live
// importers. The other calls check that list before they touch a record, and CloseComponent takes
// the record out and frees it. Bounds, mode and port are merely stored until GraphicsImportDraw
// reads them.
struct ComponentInstanceRecord {
    std::shared_ptr<const NUVImage> mImage;
    // Where the picture is drawn; starts as its natural size at 0, 0 and can be replaced by the
    // client.
    Rect mBounds;
    SInt32 mMode;
    CGrafPtr mPort;  // NULL: the current port when drawing
};

namespace {

// Also keeps width and height within the short fields of a Rect, to which they are cast later.
const int kMaxSide = 16384;
// Pixels decoded at most (64 MB of them), checked from the header before
// anything is allocated.
const size_t kMaxPixels = 16u * 1024u * 1024u;
// A larger file is refused by the reader with EFBIG, which NUVReadFile turns into noCodecErr.
const size_t kMaxFileBytes = 64u * 1024u * 1024u;
const size_t kMaxURLBytes = 4096;

// The list is allocated once and not destroyed, so it remains usable by code that runs while the
// process exits.
std::vector<ComponentInstanceRecord*>& LiveImporters()
{
    static std::vector<ComponentInstanceRecord*>* live = new std::vector<ComponentInstanceRecord*>;
    return *live;
}

// Looks the pointer up by value without following it, so a closed importer or NULL gets an error
// status and no memory is read through it.
bool Live(ComponentInstance ci)
{
    const std::vector<ComponentInstanceRecord*>& all = LiveImporters();
    return ci != NULL && std::find(all.begin(), all.end(), ci) != all.end();
}

// ---- TIFF from memory ---------------------------------------------------------------

struct MemoryFile {
    // Borrowed from the caller's vector, which must stay unchanged until the TIFF is closed.
    const UInt8* mData;
    toff_t mSize;
    // May lie beyond mSize after a seek.
    toff_t mPosition;
};

tsize_t MemRead(thandle_t h, tdata_t buffer, tsize_t size)
{
    MemoryFile* f = (MemoryFile*)h;
    // Testing the position first keeps the subtraction below from wrapping when a seek went past
    // the end.
    if (size <= 0 || f->mPosition >= f->mSize)
        return 0;
    toff_t left = f->mSize - f->mPosition;
    // A read near the end is cut short: with 10 bytes in all and the position at 8, a request for
    // 4 returns 2.
    toff_t n = (toff_t)size < left ? (toff_t)size : left;
    memcpy(buffer, f->mData + f->mPosition, (size_t)n);
    f->mPosition += n;
    return (tsize_t)n;
}

// The picture is opened for reading only; zero tells the library that nothing was written.
tsize_t MemWrite(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t MemSeek(thandle_t h, toff_t offset, int whence)
{
    MemoryFile* f = (MemoryFile*)h;
    // Anything other than the current position or the end counts from the start. With 100 bytes,
    // an offset of 0 from the end gives 100.
    toff_t base = whence == SEEK_CUR ? f->mPosition : whence == SEEK_END ? f->mSize : 0;
    toff_t target = base + offset;
    // Seeking past the end is allowed; reads there give nothing.
    f->mPosition = target;
    return target;
}

// There is nothing to release, since both the MemoryFile and its bytes belong to the decoding
// function.
int MemClose(thandle_t)
{
    return 0;
}

toff_t MemSize(thandle_t h)
{
    return ((MemoryFile*)h)->mSize;
}

// Zero refuses the mapping, so the library goes through MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void MemUnmap(thandle_t, tdata_t, toff_t)
{
}

void QuietTIFF()
{
    // Damaged pictures are reported by status, not on the console.
    static bool done = false;
    if (!done) {
        // The handlers belong to the whole process, so other users of libtiff in it are silenced
        // too.
        TIFFSetErrorHandler(NULL);
        TIFFSetWarningHandler(NULL);
        done = true;
    }
}

std::shared_ptr<NUVImage> DecodeTIFF(const std::vector<UInt8>& bytes)
{
    QuietTIFF();
    MemoryFile file = { bytes.data(), (toff_t)bytes.size(), 0 };
    // The "m" in the mode turns off memory mapping. The handle points at the local file variable,
    // so the TIFF must be closed before this function returns.
    TIFF* tif = TIFFClientOpen("picture", "rm", (thandle_t)&file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                               MemUnmap);
    if (tif == NULL)
        return NULL;
    uint32_t width = 0, height = 0;
    std::shared_ptr<NUVImage> image;
    // The side limit alone is not enough, as 16384 by 16384 is over 268 million pixels. 4096 by
    // 4096 is exactly the pixel limit and passes. Multiplying as size_t keeps the product from
    // wrapping at 32 bits.
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
        width > 0 && height > 0 && width <= (uint32_t)kMaxSide && height <= (uint32_t)kMaxSide &&
        (size_t)width * height <= kMaxPixels) {
        std::vector<uint32_t> raster((size_t)width * height);
        // Asks for the top row first, which is the order of mPixels; the plain call of the library
        // would give the bottom row first. The final 0 lets it go on after an error in part of the
        // data.
        if (TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1) {
            image = std::make_shared<NUVImage>();
            image->mWidth = (int)width;
            image->mHeight = (int)height;
            image->mPixels.resize(raster.size());
            // libtiff gives A B G R bytes (red lowest) with the alpha
            // already associated; cairo wants A R G B words.
            for (size_t i = 0; i < raster.size(); ++i) {
                // An opaque red pixel arrives as 0xFF0000FF and is stored as 0xFFFF0000.
                uint32_t p = raster[i];
                image->mPixels[i] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
            }
        }
    }
    // Reached on success and failure alike once the file is open; image is still NULL if a step
    // above did not succeed.
    TIFFClose(tif);
    return image;
}

// ---- PNG through cairo --------------------------------------------------------------

struct PNGReader {
    const std::vector<UInt8>* mBytes;
    // Next byte to hand out; stays at or below the size of the vector.
    size_t mPosition;
};

// Cairo expects exactly the length it asks for, so a request that the remaining bytes cannot fill
// is an error rather than a short read, and the position stays where it was.
cairo_status_t ReadPNG(void* closure, unsigned char* data, unsigned int length)
{
    PNGReader* r = (PNGReader*)closure;
    if (r->mPosition + length > r->mBytes->size())
        return CAIRO_STATUS_READ_ERROR;
    memcpy(data, r->mBytes->data() + r->mPosition, length);
    r->mPosition += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::shared_ptr<NUVImage> NUVDecodePNG(const std::vector<UInt8>& bytes)
{
    // The header chunk comes first: signature, length, "IHDR", width, height.
    if (bytes.size() < 24 || memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return NULL;
    // PNG stores numbers with the high byte first: 00 00 01 2C is 300.
    uint32_t width = ((uint32_t)bytes[16] << 24) | ((uint32_t)bytes[17] << 16) | ((uint32_t)bytes[18] << 8) | bytes[19];
    uint32_t height = ((uint32_t)bytes[20] << 24) | ((uint32_t)bytes[21] << 16) | ((uint32_t)bytes[22] << 8) | bytes[23];
    // Refuses an oversized picture from its header, before cairo allocates a surface for it.
    if (width == 0 || height == 0 || width > (uint32_t)kMaxSide || height > (uint32_t)kMaxSide ||
        (size_t)width * height > kMaxPixels)
        return NULL;
    PNGReader reader = { &bytes, 0 };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPNG, &reader);
    std::shared_ptr<NUVImage> image;
    // On failure cairo returns a surface in an error state instead of NULL, so the status is what
    // to test, and the surface is destroyed below in either case.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        // Cairo requires a flush before the pixels of a surface are read directly.
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        cairo_format_t format = cairo_image_surface_get_format(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Only the two formats with 32-bit pixels of 8 bits a channel fit the copy below; a
        // surface in another format gives no image.
        if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && data != NULL &&
            (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
            image = std::make_shared<NUVImage>();
            image->mWidth = width;
            image->mHeight = height;
            image->mPixels.resize((size_t)width * (size_t)height);
            for (int y = 0; y < height; ++y) {
                // The stride is in bytes and may include padding, so each row is found through it,
                // while mPixels is packed with no gaps.
                const UInt32* row = (const UInt32*)(data + (size_t)y * (size_t)stride);
                // The top byte of an RGB24 pixel is undefined in cairo, so it is set to full alpha
                // here; ARGB32 is copied as it is, with its alpha already multiplied in.
                for (int x = 0; x < width; ++x)
                    image->mPixels[(size_t)y * (size_t)width + (size_t)x] =
                        format == CAIRO_FORMAT_RGB24 ? (row[x] | 0xFF000000u) : row[x];
            }
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

// Goes by content, not by a name or type. For TIFF only the byte order mark is looked at, "II" or
// "MM", and libtiff judges the rest; data that matches neither format gives NULL.
std::shared_ptr<NUVImage> NUVDecodePicture(const std::vector<UInt8>& bytes)
{
    static const UInt8 kPNG[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    if (bytes.size() >= 8 && memcmp(bytes.data(), kPNG, 8) == 0)
        return NUVDecodePNG(bytes);
    if (bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
        return DecodeTIFF(bytes);
    return NULL;
}

OSErr NUVReadFile(const char* path, std::vector<UInt8>* out)
{
    // Only a regular file is read: a FIFO or a device named here is refused
    // unopened, as a file that is not there.
    int error = posixfiles::ReadRegularFile(path, *out, kMaxFileBytes);
    return error == 0 ? (OSErr)noErr : NUVReadFailure(error, (OSErr)noCodecErr);
}

// Maps an errno value to a toolbox error. The caller chooses the result for a file over the limit,
// and an error not named here is reported as file not found.
OSErr NUVReadFailure(int error, OSErr tooLarge)
{
    if (error == EFBIG)
        return tooLarge;
    if (error == ENOMEM)
        return memFullErr;
    return error == EIO ? (OSErr)ioErr : (OSErr)fnfErr;
}

namespace {

OSErr OpenImporter(const std::vector<UInt8>& bytes, ComponentInstance* outImporter)
{
    std::shared_ptr<NUVImage> image = NUVDecodePicture(bytes);
    if (image == NULL)
        return (OSErr)noCodecErr;
    // From here on the client owns the importer and must end it with CloseComponent. outImporter
    // is written only on success, and the public callers have set it to NULL beforehand.
    ComponentInstanceRecord* ci = new ComponentInstanceRecord;
    ci->mImage = image;
    ci->mBounds.top = ci->mBounds.left = 0;
    ci->mBounds.bottom = (short)image->mHeight;
    ci->mBounds.right = (short)image->mWidth;
    ci->mMode = ditherCopy;
    ci->mPort = NULL;
    // Being in this list is what makes the importer valid for the other calls.
    LiveImporters().push_back(ci);
    *outImporter = ci;
    return noErr;
}

OSErr OpenPath(const char* path, ComponentInstance* outImporter)
{
    std::vector<UInt8> bytes;
    OSErr status = NUVReadFile(path, &bytes);
    if (status != noErr)
        return status;
    return OpenImporter(bytes, outImporter);
}

}  // namespace

OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType, ComponentInstance* outImporter)
{
    if (outImporter == NULL)
        return paramErr;
    *outImporter = NULL;
    if (dataRef == NULL || *dataRef == NULL)
        return paramErr;
    Size size = GetHandleSize(dataRef);
    if (size <= 0)
        return (OSErr)invalidDataRef;
    const UInt8* data = (const UInt8*)*dataRef;
    // The bytes are copied and decoded before the call returns, so the importer does not depend on
    // the handle afterwards.
    if (dataRefType == HandleDataHandlerSubType)
        return OpenImporter(std::vector<UInt8>(data, data + size), outImporter);
    if (dataRefType != URLDataHandlerSubType)
        return (OSErr)badDataRefType;
    // The URL may end at a zero byte or fill the handle to its last byte; the size bounds the
    // search, so no terminator is needed.
    size_t length = strnlen((const char*)data, (size_t)size);
    if (length == 0 || length > kMaxURLBytes)
        return (OSErr)invalidDataRef;
    CFURLRef url = CFURLCreateWithBytes(kCFAllocatorDefault, data, (CFIndex)length, kCFStringEncodingUTF8, NULL);
    if (url == NULL)
        return (OSErr)invalidDataRef;
    char path[4096 + 1];
    Boolean ok = CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof(path));
    // Released before the result is tested, so the failure path does not leak it.
    CFRelease(url);
    if (!ok)
        return (OSErr)couldNotResolveDataRef;
    return OpenPath(path, outImporter);
}

OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* outImporter)
{
    if (outImporter == NULL)
        return paramErr;
    *outImporter = NULL;
    if (theFile == NULL)
        return paramErr;
    FSRef ref;
    // An error from making the reference goes back unchanged, whereas a failure to turn it into a
    // path becomes fnfErr.
    OSErr status = FSpMakeFSRef(theFile, &ref);
    if (status != noErr)
        return status;
    UInt8 path[4096];
    if (FSRefMakePath(&ref, path, sizeof(path)) != noErr)
        return fnfErr;
    return OpenPath((const char*)path, outImporter);
}

ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent ci, Rect* naturalBounds)
{
    if (!Live(ci))
        return badComponentInstance;
    if (naturalBounds == NULL)
        return paramErr;
    // Taken from the decoded picture, so a call to GraphicsImportSetBoundsRect does not change
    // this answer.
    naturalBounds->top = naturalBounds->left = 0;
    naturalBounds->bottom = (short)ci->mImage->mHeight;
    naturalBounds->right = (short)ci->mImage->mWidth;
    return noErr;
}

ComponentResult GraphicsImportSetBoundsRect(GraphicsImportComponent ci, const Rect* bounds)
{
    if (!Live(ci))
        return badComponentInstance;
    if (bounds == NULL)
        return paramErr;
    // Copied without any check of its shape; the pixels are not rescaled here.
    ci->mBounds = *bounds;
    return noErr;
}

ComponentResult GraphicsImportGetBoundsRect(GraphicsImportComponent ci, Rect* bounds)
{
    if (!Live(ci))
        return badComponentInstance;
    if (bounds == NULL)
        return paramErr;
    *bounds = ci->mBounds;
    return noErr;
}

// The color argument is ignored, and the mode is stored unchecked for the next draw.
ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent ci, long graphicsMode, const RGBColor*)
{
    if (!Live(ci))
        return badComponentInstance;
    ci->mMode = (SInt32)graphicsMode;
    return noErr;
}

ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent ci, CGrafPtr port, GDHandle)
{
    if (!Live(ci))
        return badComponentInstance;
    // Stored without a check, since the port is tested when drawing. NULL goes back to using the
    // current port.
    ci->mPort = port;
    return noErr;
}

ComponentResult GraphicsImportDraw(GraphicsImportComponent ci)
{
    if (!Live(ci))
        return badComponentInstance;
    // The port is chosen and checked at each draw, because a port set earlier may have been
    // disposed of in the meantime.
    GrafPtr port = ci->mPort != NULL ? ci->mPort : NUVCurrentPort();
    if (!NUVPortIsLive(port))
        return paramErr;
    // Nothing is painted here: the operation takes the bounds, mode and picture as they are now,
    // so later changes to the importer's settings apply to later draws.
    NUVDrawOp d = NUVMakeOp(port, kHarnessDrawImage);
    d.mRect = ci->mBounds;
    d.mMode = ci->mMode;
    d.mImage = ci->mImage;
    NUVRecordOp(port, d);
    return noErr;
}

OSErr CloseComponent(ComponentInstance ci)
{
    if (!Live(ci))
        return (OSErr)badComponentInstance;
    std::vector<ComponentInstanceRecord*>& all = LiveImporters();
    // The check above guarantees that find succeeds, as erasing the end iterator would be
    // undefined. Once the pointer is out of the list, a second close returns an error instead of
    // deleting twice.
    all.erase(std::find(all.begin(), all.end(), ci));
    delete ci;
    return noErr;
}
