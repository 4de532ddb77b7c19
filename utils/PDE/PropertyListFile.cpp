/*
 * Loads a property list into memory and writes an array back to the same file. Each constructor
 * settles one absolute or joined file URL and then calls Read, which hands it to
 * CreatePropertyListFromFile: bytes first, then a CFData, then the parsed list. Save runs the
 * other way, from array to XML data to a temporary file renamed over the old one. The object owns
 * its URL, data and list until destruction, and mError holds the outcome of the latest load or
 * save.
 */
#include "PropertyListFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Property-list files of this system are a few kilobytes; anything far
// larger is not one of them and is not read into memory.
const off_t kMaxFileSize = 16L * 1024 * 1024;

bool FileSystemPath(CFURLRef url, std::string& path)
{
    if (url == NULL)
        return false;
    std::vector<char> buffer(PATH_MAX + 1);
    // Passing true resolves a relative URL against its base, so the path does not depend on the
    // URL's form.
    if (!CFURLGetFileSystemRepresentation(url, true, (UInt8*)buffer.data(), (CFIndex)buffer.size()))
        return false;
    path = buffer.data();
    return !path.empty();
}

OSStatus StatusFromErrno(int error)
{
    // Codes without a case of their own, EIO for one, come out as ioErr.
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return permErr;
    case ENOSPC:
        return -34;  // dskFulErr
    default:
        return ioErr;
    }
}

// The file's bytes, read through the File Manager, which opens nothing but
// a regular file: a FIFO or a device there is refused (permErr) without
// being opened, a folder is no file (fnfErr).
OSStatus ReadFile(CFURLRef url, std::vector<UInt8>& bytes)
{
    FSSpec spec;
    SInt16 fork = 0;
    OSErr opened = noErr;
    if (!NUVCFURLGetFSSpecAndOpenDF(url, fsRdPerm, &spec, &fork, &opened) || opened != noErr)
        return opened;
    OSStatus status = noErr;
    UInt8 buffer[65536];
    for (;;) {
        SInt32 count = (SInt32)sizeof(buffer);
        OSErr read = FSRead(fork, &count, buffer);
        // Tested before the bytes are added, so the vector never outgrows the limit: 16777216
        // bytes in all still pass, one more gives ioErr.
        if (count > 0 && bytes.size() + (size_t)count > (size_t)kMaxFileSize) {
            status = ioErr;
            break;
        }
        // The bytes go in before the result is looked at, because the last read delivers data
        // together with eofErr. A 100000-byte file gives 65536 bytes with noErr, then 34464 with
        // eofErr, which counts as success.
        bytes.insert(bytes.end(), buffer, buffer + count);
        if (read != noErr) {
            status = read == eofErr ? (OSStatus)noErr : (OSStatus)read;
            break;
        }
    }
    FSClose(fork);
    if (status != noErr)
        bytes.clear();
    return status;
}

OSStatus WriteFileReplacing(std::string const& path, const UInt8* bytes, size_t length)
{
    // The temporary file sits beside the target, so the rename stays within one file system and
    // readers see either the old file or the complete new one.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    // mkstemp needs a writable, zero-terminated string and puts the name it chose into it; rename
    // and unlink below use that name.
    temp.push_back(0);
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return StatusFromErrno(errno);
    OSStatus status = noErr;
    size_t written = 0;
    while (written < length) {
        // A write may take fewer bytes than asked, so each round goes on from what is already
        // written.
        ssize_t n = write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, hence the fixed code.
            status = n < 0 ? StatusFromErrno(errno) : ioErr;
            break;
        }
        written += (size_t)n;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (status == noErr && fsync(fd) != 0)
        status = StatusFromErrno(errno);
    // mkstemp makes the file private to its owner; a preferences file is an
    // ordinary one of the user's.
    if (status == noErr)
        fchmod(fd, 0644);
    // The descriptor is closed on every path, but an earlier error is kept over a failure here.
    if (close(fd) != 0 && status == noErr)
        status = ioErr;
    if (status == noErr && rename(temp.data(), path.c_str()) != 0)
        status = StatusFromErrno(errno);
    if (status != noErr)
        unlink(temp.data());
    return status;
}

} // namespace

PropertyListFile::PropertyListFile(__CFURL const* fileURL, bool flag, CFPropertyListMutabilityOptions options)
    : mFileURL(NULL), mXMLData(NULL), mPropertyList(NULL), mFlag(flag), mValid(false), mError(noErr)
{
    if (fileURL != NULL)
        mFileURL = CFURLCopyAbsoluteURL(fileURL);
    Read(options);
}

PropertyListFile::PropertyListFile(__CFURL const* folderURL, __CFString const* fileName, bool flag,
                                   CFPropertyListMutabilityOptions options)
    : mFileURL(NULL), mXMLData(NULL), mPropertyList(NULL), mFlag(flag), mValid(false), mError(noErr)
{
    if (folderURL != NULL && fileName != NULL)
        mFileURL = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folderURL, fileName, false);
    Read(options);
}

PropertyListFile::PropertyListFile(char const* pathBelowHome, bool flag, CFPropertyListMutabilityOptions options)
    : mFileURL(NULL), mXMLData(NULL), mPropertyList(NULL), mFlag(flag), mValid(false), mError(noErr)
{
    // An unset or empty HOME would put the file at the root of the disk or
    // below the current folder; it means there is no per-user file.
    char const* home = getenv("HOME");
    if (home != NULL && home[0] != 0 && pathBelowHome != NULL) {
        // The path's bytes are taken as the file system has them: read as
        // text in the application encoding, a home folder with letters beyond
        // ASCII would name another file.
        std::string path = std::string(home) + pathBelowHome;
        mFileURL = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    } else {
        // Read returns at once without a URL, so this code survives as the reason.
        mError = fnfErr;
    }
    Read(options);
}

PropertyListFile::~PropertyListFile()
{
    if (mFileURL != NULL)
        CFRelease(mFileURL);
    if (mXMLData != NULL)
        CFRelease(mXMLData);
    if (mPropertyList != NULL)
        CFRelease(mPropertyList);
}

void PropertyListFile::Read(CFPropertyListMutabilityOptions options)
{
    if (mFileURL == NULL)
        return;
    // Says only that there is a URL to work with; the outcome of the load is in mError and
    // mPropertyList.
    mValid = true;
    CreatePropertyListFromFile(mFileURL, options);
}

bool PropertyListFile::CreatePropertyListFromFile(__CFURL const* fileURL, CFPropertyListMutabilityOptions options)
{
    // Drops what an earlier load left, so a failed load ends with no list instead of a stale one.
    if (mXMLData != NULL) {
        CFRelease(mXMLData);
        mXMLData = NULL;
    }
    if (mPropertyList != NULL) {
        CFRelease(mPropertyList);
        mPropertyList = NULL;
    }
    std::string path;
    // The path itself is not used further; this turns away a URL that has no file system form
    // before anything is opened.
    if (!FileSystemPath(fileURL, path)) {
        mError = paramErr;
        return false;
    }
    std::vector<UInt8> bytes;
    mError = ReadFile(fileURL, bytes);
    if (mError != noErr)
        return false;
    mXMLData = CFDataCreate(kCFAllocatorDefault, bytes.data(), (CFIndex)bytes.size());
    if (mXMLData == NULL) {
        mError = memFullErr;
        return false;
    }
    CFStringRef errorString = NULL;
    mPropertyList = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, mXMLData, options, &errorString);
    if (errorString != NULL)
        CFRelease(errorString);
    // True means the bytes were read. Text that does not parse still gets here, with mPropertyList
    // NULL and mError noErr.
    return true;
}

__CFArray const* PropertyListFile::GetAsArray()
{
    // NULL is tested first because CFGetTypeID must not be given it. The array comes without an
    // added reference and lasts no longer than the loaded list.
    if (mPropertyList == NULL || CFGetTypeID(mPropertyList) != CFArrayGetTypeID())
        return NULL;
    return (CFArrayRef)mPropertyList;
}

bool PropertyListFile::CreateParentFolders()
{
    std::string path;
    if (!FileSystemPath(mFileURL, path))
        return false;
    // Starting at 1 skips the root's slash, and the part after the last slash is never made a
    // folder. For "/a/b/c.plist" this creates "/a", then "/a/b"; folders already there are passed
    // over.
    size_t slash = path.find('/', 1);
    while (slash != std::string::npos) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        slash = path.find('/', slash + 1);
    }
    return true;
}

bool PropertyListFile::Save(__CFArray* propertyList)
{
    mError = noErr;
    if (propertyList == NULL || mFileURL == NULL) {
        mError = paramErr;
        return false;
    }
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, propertyList);
    if (data == NULL) {
        mError = memFullErr;
        return false;
    }
    if (mXMLData != NULL)
        CFRelease(mXMLData);
    // The object takes over the created reference. mPropertyList is not touched, so GetAsArray
    // goes on answering the list as it was loaded.
    mXMLData = data;
    std::string path;
    if (!FileSystemPath(mFileURL, path)) {
        mError = paramErr;
        return false;
    }
    mError = WriteFileReplacing(path, CFDataGetBytePtr(mXMLData), (size_t)CFDataGetLength(mXMLData));
    return mError == noErr;
}
