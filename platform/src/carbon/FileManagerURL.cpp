// The File Manager's bridge to CFURL: FSRefs of file URLs and back.
#include "CarbonFileTables.h"

#include <climits>
#include <string>
#include <sys/stat.h>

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

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef)
{
    if (fsRef == NULL)
        return NULL;
    std::string path;
    if (carbonfiles::PathOfRef(*fsRef, path) != noErr)
        return NULL;
    struct stat st;
    bool directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return CFURLCreateFromFileSystemRepresentation(allocator, reinterpret_cast<UInt8 const*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), directory);
}
