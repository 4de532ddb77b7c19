// File Manager over POSIX files.
//
// Directory ids: the root is fsRtDirID, every other directory gets an id the
// first time it is named (from kFirstDirID on); 0 names the current working
// directory. Names over 63 bytes are given an alias of 63 bytes
// (54 bytes of the name, '#', 8 hex digits) that only this process resolves,
// as the Mac does for long names.
#include "CarbonFileTables.h"
#include "posix/RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using posixfiles::LinkOfDescriptor;
using posixfiles::OpenCanonicalForReading;
using posixfiles::OpenLooked;
using posixfiles::OpenWithoutLinks;

namespace {

const SInt32 kFirstDirID = 16;
const UInt8 kRefMagic[4] = {'N', 'U', 'V', 'r'};

struct Fork {
    int mFd;
    bool mWritable;
};

struct Tables {
    std::mutex mLock;
    std::vector<std::string> mDirectories;  // index + kFirstDirID
    std::map<std::string, SInt32> mDirectoryIds;
    std::vector<std::string> mRefPaths;  // index + 1
    std::map<std::string, UInt32> mRefIndexes;
    std::map<std::pair<SInt32, std::string>, std::string> mAliases;  // (dir, alias) -> name
    std::map<std::pair<SInt32, std::string>, std::string> mAliasOf;  // (dir, name) -> alias
    std::map<SInt16, Fork> mForks;
    std::set<SInt16> mRefNums;
    SInt16 mNextRefNum = 1;
    std::map<std::string, FInfo> mFinderInfo;
};

Tables& TheTables()
{
    static Tables* tables = new Tables;
    return *tables;
}

std::string ParentOf(std::string const& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string LeafOf(std::string const& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(std::string const& dir, std::string const& name)
{
    return dir == "/" ? "/" + name : dir + "/" + name;
}

// The canonical path of what an open descriptor names, as the kernel keeps
// it: one lookup of the whole path instead of one per component. False when
// the answer is not a plain path of a file that is still there.
bool CanonicalOfDescriptor(int fd, char (&resolved)[PATH_MAX])
{
    char link[32];
    LinkOfDescriptor(fd, link);
    ssize_t length = readlink(link, resolved, sizeof(resolved) - 1);
    if (length <= 0 || resolved[0] != '/')
        return false;
    resolved[length] = '\0';
    static char const kDeleted[] = " (deleted)";
    size_t const deletedLength = sizeof(kDeleted) - 1;
    if (static_cast<size_t>(length) >= deletedLength &&
        std::memcmp(resolved + length - deletedLength, kDeleted, deletedLength) == 0)
        return false;
    return true;
}

// An O_PATH descriptor of the path, by OpenWithoutLinks.
int OpenCanonical(std::string const& path)
{
    return OpenWithoutLinks(path, O_PATH);
}

// Canonical form of an existing path; the path itself when it does not exist.
std::string Canonical(std::string const& path)
{
    int known = OpenCanonical(path);
    if (known >= 0) {
        close(known);
        return path;
    }
    char resolved[PATH_MAX];
    int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        bool found = CanonicalOfDescriptor(fd, resolved);
        close(fd);
        if (found)
            return resolved;
    }
    // No descriptor table to ask: resolve it component by component.
    if (realpath(path.c_str(), resolved) != NULL)
        return resolved;
    return path;
}

// The status and canonical form of an existing path, as stat() and then
// Canonical() give them, from one descriptor: the look-up of the path, the
// status and the kernel's name of it come from the same open. st may be NULL
// when only the entry's being there is asked. keep, when not NULL, receives
// the O_PATH descriptor the look was made through, for the caller to open
// the entry from and close (-1 when the look went the long way). False with
// errno set when the path names nothing stat() could reach.
bool StatAndCanonical(std::string const& path, struct stat* st, std::string& canonical, int* keep = NULL)
{
    if (keep != NULL)
        *keep = -1;
    int known = OpenCanonical(path);
    if (known >= 0) {
        if (st == NULL || fstat(known, st) == 0) {
            canonical = path;
            if (keep != NULL)
                *keep = known;
            else
                close(known);
            return true;
        }
        close(known);
    }
    int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        char resolved[PATH_MAX];
        bool statted = st == NULL || fstat(fd, st) == 0;
        bool found = statted && CanonicalOfDescriptor(fd, resolved);
        if (found)
            canonical = resolved;
        else if (statted)
            canonical = Canonical(path);
        if (statted && keep != NULL)
            *keep = fd;
        else
            close(fd);
        if (statted)
            return true;
    } else if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == ELOOP ||
               errno == ENAMETOOLONG) {
        // The walk of the path failed: stat() walks it the same way.
        return false;
    }
    // No descriptor to be had (none free, or no O_PATH): the long way.
    struct stat own;
    if (stat(path.c_str(), st != NULL ? st : &own) != 0)
        return false;
    canonical = Canonical(path);
    return true;
}

// Callers hold the lock.
SInt32 DirectoryIdLocked(Tables& t, std::string const& dir)
{
    if (dir == "/")
        return fsRtDirID;
    auto found = t.mDirectoryIds.find(dir);
    if (found != t.mDirectoryIds.end())
        return found->second;
    SInt32 id = kFirstDirID + static_cast<SInt32>(t.mDirectories.size());
    t.mDirectories.push_back(dir);
    t.mDirectoryIds[dir] = id;
    return id;
}

bool DirectoryPathLocked(Tables& t, SInt32 dirID, std::string& dir)
{
    if (dirID == fsRtDirID) {
        dir = "/";
        return true;
    }
    if (dirID == 0) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == NULL)
            return false;
        dir = Canonical(cwd);
        return true;
    }
    if (dirID < kFirstDirID || static_cast<size_t>(dirID - kFirstDirID) >= t.mDirectories.size())
        return false;
    dir = t.mDirectories[dirID - kFirstDirID];
    return true;
}

bool IsDirectory(std::string const& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OSErr StatusOfErrno(int error)
{
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EEXIST:
        return dupFNErr;
    case ENAMETOOLONG:
        return bdNamErr;
    default:
        return ioErr;
    }
}

bool ValidName(std::string const& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Fills the FSSpec of `name` in the directory `id`, giving a long name its
// alias. Callers hold the lock and have checked the name.
void FillSpecLocked(Tables& t, SInt32 id, std::string const& name, FSSpec& spec)
{
    // A name of 63 bytes or less is kept as it is, whether or not it is an
    // alias given here.
    std::string const* stored = &name;
    std::string alias;
    if (name.size() > 63) {
        auto known = t.mAliasOf.find(std::make_pair(id, name));
        if (known != t.mAliasOf.end()) {
            stored = &known->second;
        } else {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "#%08X", static_cast<unsigned>(t.mAliases.size()));
            alias = name.substr(0, 54) + suffix;
            t.mAliases[std::make_pair(id, alias)] = name;
            t.mAliasOf[std::make_pair(id, name)] = alias;
            stored = &alias;
        }
    }
    std::memset(&spec, 0, sizeof(spec));
    spec.vRefNum = kVolumeRefNum;
    spec.parID = id;
    spec.name[0] = static_cast<UInt8>(stored->size());
    std::memcpy(spec.name + 1, stored->data(), stored->size());
}

// knownDirectory: the caller has just reached an entry inside the directory,
// so it is one and need not be looked at again.
OSErr MakeSpec(SInt16 vRefNum, SInt32 dirID, std::string const& name, FSSpec& spec, bool knownDirectory = false)
{
    if (vRefNum != 0 && vRefNum != kVolumeRefNum)
        return paramErr;
    if (!ValidName(name))
        return bdNamErr;
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    std::string dir;
    if (!DirectoryPathLocked(t, dirID, dir) || (!knownDirectory && !IsDirectory(dir)))
        return dirNFErr;
    FillSpecLocked(t, DirectoryIdLocked(t, dir), name, spec);
    return noErr;
}

std::string NameOf(ConstStr255Param name)
{
    return name != NULL ? std::string(reinterpret_cast<char const*>(name + 1), name[0]) : std::string();
}

}  // namespace

namespace carbonfiles {

OSErr PathOfSpec(FSSpec const& spec, std::string& path)
{
    if (spec.vRefNum != 0 && spec.vRefNum != kVolumeRefNum)
        return paramErr;
    if (spec.name[0] > 63)
        return bdNamErr;
    std::string name(reinterpret_cast<char const*>(spec.name + 1), spec.name[0]);
    if (!ValidName(name))
        return bdNamErr;
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    std::string dir;
    if (!DirectoryPathLocked(t, spec.parID, dir))
        return dirNFErr;
    auto alias = t.mAliases.find(std::make_pair(DirectoryIdLocked(t, dir), name));
    if (alias != t.mAliases.end())
        name = alias->second;
    path = Join(dir, name);
    return noErr;
}

OSErr PathOfRef(FSRef const& ref, std::string& path)
{
    if (std::memcmp(ref.hidden, kRefMagic, 4) != 0)
        return paramErr;
    UInt32 index = 0;
    std::memcpy(&index, ref.hidden + 4, sizeof(index));
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    if (index == 0 || index > t.mRefPaths.size())
        return paramErr;
    path = t.mRefPaths[index - 1];
    return noErr;
}

void MakeRef(std::string const& path, FSRef& ref)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    UInt32 index;
    auto found = t.mRefIndexes.find(path);
    if (found != t.mRefIndexes.end()) {
        index = found->second;
    } else {
        t.mRefPaths.push_back(path);
        index = static_cast<UInt32>(t.mRefPaths.size());
        t.mRefIndexes[path] = index;
    }
    std::memset(&ref, 0, sizeof(ref));
    std::memcpy(ref.hidden, kRefMagic, 4);
    std::memcpy(ref.hidden + 4, &index, sizeof(index));
}

OSErr SpecOfPath(std::string const& path, FSSpec& spec)
{
    return SpecOfExistingPath(path, spec, false);
}

OSErr SpecOfExistingPath(std::string const& path, FSSpec& spec, bool exists)
{
    if (path.empty() || path[0] != '/')
        return paramErr;
    if (path == "/") {
        std::memset(&spec, 0, sizeof(spec));
        spec.vRefNum = kVolumeRefNum;
        spec.parID = fsRtParID;
        return noErr;
    }
    std::string dir = ParentOf(path);
    std::string leaf = LeafOf(path);
    if (!exists) {
        SInt32 id;
        {
            Tables& t = TheTables();
            std::lock_guard<std::mutex> guard(t.mLock);
            id = DirectoryIdLocked(t, dir);
        }
        return MakeSpec(kVolumeRefNum, id, leaf, spec);
    }
    // To reach the entry, stat() had to look it up in that folder: the
    // folder is there and its id is the one it is named by.
    if (!ValidName(leaf))
        return bdNamErr;
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    FillSpecLocked(t, DirectoryIdLocked(t, dir), leaf, spec);
    return noErr;
}

SInt16 NewRefNum()
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    for (int tries = 0; tries < 0x7FFF; ++tries) {
        SInt16 candidate = t.mNextRefNum;
        t.mNextRefNum = candidate == 0x7FFF ? 1 : static_cast<SInt16>(candidate + 1);
        if (t.mRefNums.insert(candidate).second)
            return candidate;
    }
    return 0;
}

void ReleaseRefNum(SInt16 refNum)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    t.mRefNums.erase(refNum);
}

}  // namespace carbonfiles

using carbonfiles::PathOfRef;
using carbonfiles::PathOfSpec;

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec)
{
    if (spec == NULL)
        return paramErr;
    std::string name = NameOf(fileName);
    if (name.empty()) {
        std::memset(spec, 0, sizeof(*spec));
        return paramErr;
    }
    OSErr err = MakeSpec(vRefNum, dirID, name, *spec);
    if (err != noErr)
        return err;
    std::string path;
    err = PathOfSpec(*spec, path);
    if (err != noErr)
        return err;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return StatusOfErrno(errno);
    return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef)
{
    if (source == NULL || newRef == NULL)
        return paramErr;
    std::string path;
    OSErr err = PathOfSpec(*source, path);
    if (err != noErr)
        return err;
    std::string canonical;
    if (!StatAndCanonical(path, NULL, canonical))
        return StatusOfErrno(errno);
    carbonfiles::MakeRef(canonical, *newRef);
    return noErr;
}

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (path == NULL || ref == NULL || path[0] == '\0')
        return paramErr;
    std::string text(reinterpret_cast<char const*>(path));
    // The entry's kind is only looked at when asked for.
    struct stat st;
    std::string canonical;
    if (!StatAndCanonical(text, isDirectory != NULL ? &st : NULL, canonical))
        return StatusOfErrno(errno);
    carbonfiles::MakeRef(canonical, *ref);
    if (isDirectory != NULL)
        *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    if (ref == NULL || path == NULL || maxPathSize == 0)
        return paramErr;
    std::string text;
    OSErr err = PathOfRef(*ref, text);
    if (err != noErr)
        return err;
    if (text.size() + 1 > maxPathSize)
        return paramErr;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef)
{
    if (ref == NULL)
        return paramErr;
    std::string path;
    OSErr err = PathOfRef(*ref, path);
    if (err != noErr)
        return err;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return StatusOfErrno(errno);
    FSSpec spec;
    // stat() has just walked through the folder the entry lies in.
    err = carbonfiles::SpecOfExistingPath(path, spec, true);
    if (err != noErr)
        return err;
    if (catalogInfo != NULL && whichInfo != kFSCatInfoNone) {
        std::memset(catalogInfo, 0, sizeof(*catalogInfo));
        catalogInfo->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
        catalogInfo->volume = spec.vRefNum;
        catalogInfo->parentDirID = static_cast<UInt32>(spec.parID);
        if (S_ISDIR(st.st_mode)) {
            Tables& t = TheTables();
            std::lock_guard<std::mutex> guard(t.mLock);
            catalogInfo->nodeID = static_cast<UInt32>(DirectoryIdLocked(t, path));
        }
        if (S_ISREG(st.st_mode)) {
            catalogInfo->dataLogicalSize = static_cast<UInt64>(st.st_size);
            catalogInfo->dataPhysicalSize = static_cast<UInt64>(st.st_blocks) * 512u;
        }
    }
    if (outName != NULL) {
        // The leaf's bytes, one unit each (enough for the ASCII names used).
        std::string leaf = LeafOf(path);
        outName->length = static_cast<UInt16>(leaf.size() > 255 ? 255 : leaf.size());
        for (UInt16 i = 0; i < outName->length; ++i)
            outName->unicode[i] = static_cast<UInt8>(leaf[i]);
    }
    if (fsSpec != NULL)
        *fsSpec = spec;
    if (parentRef != NULL)
        carbonfiles::MakeRef(ParentOf(path), *parentRef);
    return noErr;
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType)
{
    FSSpec spec;
    OSErr err = MakeSpec(vRefNum, dirID, NameOf(fileName), spec);
    if (err != noErr)
        return err;
    std::string path;
    err = PathOfSpec(spec, path);
    if (err != noErr)
        return err;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOENT ? static_cast<OSErr>(dirNFErr) : StatusOfErrno(errno);
    close(fd);
    FInfo info;
    std::memset(&info, 0, sizeof(info));
    info.fdType = fileType;
    info.fdCreator = creator;
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    t.mFinderInfo[Canonical(path)] = info;
    return noErr;
}

namespace {

OSErr FinderInfoOf(std::string const& path, FInfo& info, struct stat& st)
{
    if (stat(path.c_str(), &st) != 0)
        return StatusOfErrno(errno);
    if (S_ISDIR(st.st_mode))
        return fnfErr;
    std::memset(&info, 0, sizeof(info));
    Tables& t = TheTables();
    {
        // Most files were never given a type and creator here: without any
        // record there is no name to resolve.
        std::lock_guard<std::mutex> guard(t.mLock);
        if (t.mFinderInfo.empty())
            return noErr;
    }
    std::string canonical = Canonical(path);
    std::lock_guard<std::mutex> guard(t.mLock);
    auto found = t.mFinderInfo.find(canonical);
    if (found != t.mFinderInfo.end())
        info = found->second;
    return noErr;
}

}  // namespace

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo)
{
    if (spec == NULL || fndrInfo == NULL)
        return paramErr;
    std::string path;
    OSErr err = PathOfSpec(*spec, path);
    if (err != noErr)
        return err;
    struct stat st;
    return FinderInfoOf(path, *fndrInfo, st);
}

OSErr PBHGetFInfoSync(HParmBlkPtr paramBlock)
{
    if (paramBlock == NULL)
        return paramErr;
    HFileParam& pb = paramBlock->fileParam;
    OSErr err = noErr;
    if (pb.ioFDirIndex != 0 || pb.ioNamePtr == NULL) {
        err = paramErr;
    } else {
        FSSpec spec;
        std::memset(&spec, 0, sizeof(spec));
        err = MakeSpec(pb.ioVRefNum, pb.ioDirID, NameOf(pb.ioNamePtr), spec);
        std::string path;
        if (err == noErr)
            err = PathOfSpec(spec, path);
        struct stat st;
        FInfo info;
        if (err == noErr)
            err = FinderInfoOf(path, info, st);
        if (err == noErr) {
            if (st.st_size > 0x7FFFFFFF) {
                err = fsDataTooBigErr;
            } else {
                pb.ioFlFndrInfo = info;
                pb.ioFlAttrib = 0;
                pb.ioFlLgLen = static_cast<SInt32>(st.st_size);
                pb.ioFlPyLen = static_cast<SInt32>(st.st_size);
                pb.ioFlRLgLen = 0;
                pb.ioFlRPyLen = 0;
            }
        }
    }
    pb.ioResult = err;
    return err;
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum)
{
    if (spec == NULL || refNum == NULL)
        return paramErr;
    std::string path;
    OSErr err = PathOfSpec(*spec, path);
    if (err != noErr)
        return err;
    // Looked at before anything is opened: opening a FIFO or a device waits
    // or acts on it.
    int looked = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (looked < 0) {
        int error = errno;
        if (error != ENOENT && error != ENOTDIR && error != EACCES && error != ELOOP && error != ENAMETOOLONG &&
            IsDirectory(path))
            return fnfErr;
        return StatusOfErrno(error);
    }
    struct stat st;
    if (fstat(looked, &st) != 0) {
        close(looked);
        return ioErr;
    }
    err = carbonfiles::OpenDataForkOfLooked(looked, st, path, permission, *refNum);
    close(looked);
    return err;
}

namespace carbonfiles {

OSErr OpenDataForkOfLooked(int looked, struct stat const& st, std::string const& path, SInt8 permission,
                           SInt16& refNum)
{
    // A folder has no data fork; nor is anything but a regular file opened.
    if (S_ISDIR(st.st_mode))
        return fnfErr;
    if (!S_ISREG(st.st_mode))
        return permErr;
    bool writable = permission != fsRdPerm;
    int fd = OpenLooked(looked, st, path, writable ? O_RDWR : O_RDONLY);
    // The current permission is whatever the file allows.
    if (fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = OpenLooked(looked, st, path, O_RDONLY);
    }
    if (fd < 0)
        return StatusOfErrno(errno);
    return AdoptFork(fd, writable, refNum);
}

OSErr AdoptFork(int fd, bool writable, SInt16& refNum)
{
    SInt16 ref = NewRefNum();
    if (ref == 0) {
        close(fd);
        return -42;  // tmfoErr: too many files open
    }
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    Fork fork = {fd, writable};
    t.mForks[ref] = fork;
    refNum = ref;
    return noErr;
}

OSErr SpecOfURLPath(std::string const& path, FSSpec& spec, bool open, SInt8 permission, SInt16& refNum,
                    OSErr& openStatus)
{
    struct stat st;
    // Read only, a regular file named by a path that is canonical as it
    // stands is opened by that path once a look has shown what it is: no
    // reopen through /proc. Anything else takes the long way, which refuses
    // what is not a regular file without opening it.
    if (open && permission == fsRdPerm) {
        int fd = OpenCanonicalForReading(path, st);
        if (fd >= 0) {
            OSErr err = SpecOfExistingPath(path, spec, true);
            if (err != noErr) {
                close(fd);
                openStatus = err;
            } else {
                // O_NONBLOCK changes nothing in reading a regular file.
                openStatus = AdoptFork(fd, false, refNum);
            }
            return err;
        }
    }
    std::string canonical;
    int looked = -1;
    if (!StatAndCanonical(path, open ? &st : NULL, canonical, open ? &looked : NULL)) {
        OSErr err = StatusOfErrno(errno);
        openStatus = err;
        return err;
    }
    // The descriptor that found the entry shows it is there: no second look.
    OSErr err = SpecOfExistingPath(canonical, spec, true);
    if (open) {
        if (err != noErr)
            openStatus = err;
        else if (looked >= 0)
            openStatus = OpenDataForkOfLooked(looked, st, canonical, permission, refNum);
        else
            openStatus = FSpOpenDF(&spec, permission, &refNum);
    }
    if (looked >= 0)
        close(looked);
    return err;
}

}  // namespace carbonfiles

namespace {

bool ForkOf(SInt16 refNum, Fork& fork)
{
    Tables& t = TheTables();
    std::lock_guard<std::mutex> guard(t.mLock);
    auto found = t.mForks.find(refNum);
    if (found == t.mForks.end())
        return false;
    fork = found->second;
    return true;
}

}  // namespace

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr)
{
    Fork fork;
    if (!ForkOf(refNum, fork))
        return fnOpnErr;
    if (count == NULL || *count < 0 || (buffPtr == NULL && *count > 0))
        return paramErr;
    SInt32 wanted = *count;
    SInt32 done = 0;
    while (done < wanted) {
        ssize_t n = read(fork.mFd, static_cast<char*>(buffPtr) + done, static_cast<size_t>(wanted - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *count = done;
            return ioErr;
        }
        if (n == 0)
            break;
        done += static_cast<SInt32>(n);
    }
    *count = done;
    return done < wanted ? static_cast<OSErr>(eofErr) : static_cast<OSErr>(noErr);
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr)
{
    Fork fork;
    if (!ForkOf(refNum, fork))
        return fnOpnErr;
    if (count == NULL || *count < 0 || (buffPtr == NULL && *count > 0))
        return paramErr;
    if (!fork.mWritable) {
        *count = 0;
        return wrPermErr;
    }
    SInt32 wanted = *count;
    SInt32 done = 0;
    while (done < wanted) {
        ssize_t n = write(fork.mFd, static_cast<char const*>(buffPtr) + done, static_cast<size_t>(wanted - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *count = done;
            return ioErr;
        }
        done += static_cast<SInt32>(n);
    }
    *count = done;
    return noErr;
}

OSErr FSClose(SInt16 refNum)
{
    int fd = -1;
    {
        Tables& t = TheTables();
        std::lock_guard<std::mutex> guard(t.mLock);
        auto found = t.mForks.find(refNum);
        if (found == t.mForks.end())
            return fnOpnErr;
        fd = found->second.mFd;
        t.mForks.erase(found);
    }
    carbonfiles::ReleaseRefNum(refNum);
    return close(fd) == 0 ? static_cast<OSErr>(noErr) : static_cast<OSErr>(ioErr);
}
