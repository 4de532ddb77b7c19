// CFURL of the substitute Core Foundation: URL strings with an optional base,
// file-system paths (POSIX style) and reading and writing file resources.
#ifndef NUV_CF_CFURL_H
#define NUV_CF_CFURL_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

typedef enum {
    kCFURLPOSIXPathStyle = 0,
    kCFURLHFSPathStyle = 1,
    kCFURLWindowsPathStyle = 2
} CFURLPathStyle;

enum {
    kCFURLUnknownError = -10,
    kCFURLUnknownSchemeError = -11,
    kCFURLResourceNotFoundError = -12,
    kCFURLResourceAccessViolationError = -13,
    kCFURLRemoteHostUnavailableError = -14,
    kCFURLImproperArgumentsError = -15,
    kCFURLUnknownPropertyKeyError = -16,
    kCFURLPropertyKeyUnavailableError = -17,
    kCFURLTimeoutError = -18
};
typedef SInt32 CFURLError;

NUV_EXPORT CFTypeID CFURLGetTypeID(void);

// NULL for a string that is not a valid URL (spaces, non-ASCII, bad escapes).
NUV_EXPORT CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
NUV_EXPORT CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* URLBytes, CFIndex length, CFStringEncoding encoding, CFURLRef baseURL);
// POSIX style only (NULL for the others). A relative path is relative to the
// current directory at the time of the call.
NUV_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle, Boolean isDirectory);
NUV_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer, CFIndex bufLen, Boolean isDirectory);
NUV_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen);
NUV_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

NUV_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
NUV_EXPORT CFURLRef CFURLGetBaseURL(CFURLRef anURL);
NUV_EXPORT CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);
NUV_EXPORT CFStringRef CFURLCopyScheme(CFURLRef anURL);
NUV_EXPORT CFStringRef CFURLCopyHostName(CFURLRef anURL);
// The path as it is in the URL (escapes kept).
NUV_EXPORT CFStringRef CFURLCopyPath(CFURLRef anURL);
NUV_EXPORT CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
NUV_EXPORT CFStringRef CFURLCopyPathExtension(CFURLRef url);
NUV_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);
NUV_EXPORT CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url, CFStringRef pathComponent, Boolean isDirectory);
NUV_EXPORT CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url);
NUV_EXPORT CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef allocator, CFURLRef url, CFStringRef extension);
NUV_EXPORT CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef allocator, CFURLRef url);

// Reads a file URL's bytes. Properties are not supported: *properties is set
// to NULL. On failure *errorCode is one of the kCFURL...Error values.
NUV_EXPORT Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url, CFDataRef* resourceData,
                                                            CFDictionaryRef* properties, CFArrayRef desiredProperties, SInt32* errorCode);
// Replaces the file with the data (written aside, then renamed over it); a
// directory URL without data makes the directory.
NUV_EXPORT Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef propertiesToWrite, SInt32* errorCode);

NUV_EXTERN_C_END

#endif
