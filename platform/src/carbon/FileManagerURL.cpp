// The File Manager's bridge to CFURL: FSRefs of file URLs and back.
#include "CarbonFileTables.h"

#include <climits>
#include <string>
#include <sys/stat.h>

// Turns file URLs into FSRefs and FSSpecs, and an FSRef back into a URL, with a file system path
// as the step between them in both directions. CFURLGetFSRef hands the path straight to
// FSPathMakeRef, while the two NUVCFURL functions share PathOfURL and leave the FSSpec to
// carbonfiles::SpecOfURLPath. Failure, null arguments included, comes back as false or NULL.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef)
{
    if (url == NULL || fsRef == NULL)
        return false;
    UInt8 path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof(path)))
        return false;
    // A URL that names no existing file has no FSRef.
    return FSPathMakeRef(path, fsRef, NULL) == noErr;
}

namespace {

bool PathOfURL(CFURLRef url, std::string& path)
{
    UInt8 bytes[PATH_MAX];
    // The conversion fails when the path does not fit in PATH_MAX bytes with its terminator; an
    // empty path is refused as well.
    if (url == NULL || !CFURLGetFileSystemRepresentation(url, true, bytes, sizeof(bytes)) || bytes[0] == '\0')
        return false;
    path = reinterpret_cast<char const*>(bytes);
    return true;
}

}  // namespace

Boolean NUVCFURLGetFSSpec(CFURLRef url, FSSpec* spec)
{
    std::string path;
    if (spec == NULL || !PathOfURL(url, path))
        return false;
    SInt16 unused = 0;
    OSErr status = noErr;
    return carbonfiles::SpecOfURLPath(path, *spec, false, fsRdPerm, unused, status) == noErr;
}

Boolean NUVCFURLGetFSSpecAndOpenDF(CFURLRef url, SInt8 permission, FSSpec* spec, SInt16* refNum, OSErr* opened)
{
    if (spec == NULL || refNum == NULL || opened == NULL)
        return false;
    std::string path;
    // The return value tells whether the FSSpec was made and *opened carries the separate open
    // status, so it must be set here too, where no open is attempted.
    if (!PathOfURL(url, path)) {
        *opened = paramErr;
        return false;
    }
    return carbonfiles::SpecOfURLPath(path, *spec, true, permission, *refNum, *opened) == noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef)
{
    if (fsRef == NULL)
        return NULL;
    std::string path;
    if (carbonfiles::PathOfRef(*fsRef, path) != noErr)
        return NULL;
    struct stat st;
    // A path that cannot be read by stat counts as a plain file; the flag decides whether the URL
    // is built as a directory URL.
    bool directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return CFURLCreateFromFileSystemRepresentation(allocator, reinterpret_cast<UInt8 const*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), directory);
}
