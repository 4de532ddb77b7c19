// Resource Manager over resource maps kept as XML property lists:
//   { "STR#" = { "<id>" = ( "string 1", "string 2", ... ), ... },
//     "PICT" = { "<id>" = <data of a PNG or TIFF>, ... } }
// A file is read and checked whole when it is opened; the maps live in a
// chain in opening order, searched from the current file towards the oldest.
#include <Carbon/Resources.h>
#include <Carbon/MacMemory.h>

#include "CarbonFileTables.h"
#include "posix/RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Larger files are not resource maps of ours.
const size_t kMaxResourceFile = 16u * 1024u * 1024u;

struct ResourceMap {
    ResFileRefNum mRefNum;
    std::map<SInt16, CFArrayRef> mStringLists;  // retained arrays of CFStrings
    std::map<SInt16, CFDataRef> mPictures;      // retained picture bytes
};

struct Chain {
    std::mutex mLock;
    std::vector<ResourceMap> mMaps;  // in opening order
    // Handles GetResource gave out and ReleaseResource has not yet taken
    // back: each holds a copy of the resource's bytes, so closing a file
    // never leaves a caller with freed memory.
    std::set<Handle> mHandles;
    ResFileRefNum mCurrent = 0;
    OSErr mError = noErr;
};

Chain& TheChain()
{
    static Chain* chain = new Chain;
    return *chain;
}

void SetError(OSErr err)
{
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    c.mError = err;
}

// A resource id written as a decimal SInt16.
bool ParseId(CFStringRef key, SInt16& id)
{
    char text[16];
    if (key == NULL || CFGetTypeID(key) != CFStringGetTypeID() ||
        !CFStringGetCString(key, text, sizeof(text), kCFStringEncodingASCII))
        return false;
    char* end = NULL;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (text[0] == '\0' || *end != '\0' || errno != 0 || value < SHRT_MIN || value > SHRT_MAX)
        return false;
    id = static_cast<SInt16>(value);
    return true;
}

void ReleaseLists(ResourceMap& map)
{
    for (auto& list : map.mStringLists)
        CFRelease(list.second);
    map.mStringLists.clear();
    for (auto& picture : map.mPictures)
        CFRelease(picture.second);
    map.mPictures.clear();
}

// The keys and values of the map's dictionary of one resource type: false
// when the type is there but is not a dictionary.
bool TypeEntries(CFDictionaryRef root, CFStringRef type, std::vector<const void*>& keys,
                 std::vector<const void*>& values)
{
    keys.clear();
    values.clear();
    CFTypeRef entries = CFDictionaryGetValue(root, type);
    if (entries == NULL)
        return true;
    if (CFGetTypeID(entries) != CFDictionaryGetTypeID())
        return false;
    CFDictionaryRef dict = static_cast<CFDictionaryRef>(entries);
    CFIndex count = CFDictionaryGetCount(dict);
    keys.resize(static_cast<size_t>(count));
    values.resize(static_cast<size_t>(count));
    if (count > 0)
        CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    return true;
}

// The pictures of a parsed map: each the bytes of one image file. Whether
// the bytes are a picture we can draw is the graphics importer's to judge
// when the picture is drawn.
bool TakePictures(CFDictionaryRef root, ResourceMap& map)
{
    std::vector<const void*> keys, values;
    if (!TypeEntries(root, CFSTR("PICT"), keys, values))
        return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        SInt16 id = 0;
        CFTypeRef value = values[i];
        if (!ParseId(static_cast<CFStringRef>(keys[i]), id) || value == NULL ||
            CFGetTypeID(value) != CFDataGetTypeID())
            return false;
        CFRetain(value);
        map.mPictures[id] = static_cast<CFDataRef>(value);
    }
    return true;
}

// The resources of a parsed map; false when its shape is not ours.
bool TakeResources(CFPropertyListRef root, ResourceMap& map)
{
    if (root == NULL || CFGetTypeID(root) != CFDictionaryGetTypeID())
        return false;
    CFDictionaryRef resources = static_cast<CFDictionaryRef>(root);
    std::vector<const void*> keys, values;
    if (!TypeEntries(resources, CFSTR("STR#"), keys, values))
        return false;
    CFIndex count = static_cast<CFIndex>(keys.size());
    for (CFIndex i = 0; i < count; ++i) {
        SInt16 id = 0;
        CFTypeRef value = values[i];
        if (!ParseId(static_cast<CFStringRef>(keys[i]), id) || value == NULL ||
            CFGetTypeID(value) != CFArrayGetTypeID())
            return false;
        CFArrayRef strings = static_cast<CFArrayRef>(value);
        for (CFIndex k = 0; k < CFArrayGetCount(strings); ++k) {
            CFTypeRef s = CFArrayGetValueAtIndex(strings, k);
            if (s == NULL || CFGetTypeID(s) != CFStringGetTypeID())
                return false;
        }
        CFRetain(strings);
        map.mStringLists[id] = strings;
    }
    return TakePictures(resources, map);
}

ResFileRefNum OpenMap(std::string const& path)
{
    // Only a regular file is opened, with the answers FSpOpenDF gives for
    // the rest: a FIFO or a device named here is refused unopened.
    std::string bytes;
    int unread = posixfiles::ReadRegularFile(path, bytes, kMaxResourceFile);
    if (unread != 0) {
        SetError(unread == ENOENT || unread == EISDIR ? static_cast<OSErr>(fnfErr)
                 : unread == ENODEV || unread == EACCES || unread == EPERM ? static_cast<OSErr>(permErr)
                 : unread == ENOMEM ? static_cast<OSErr>(memFullErr)
                 : unread == EFBIG ? static_cast<OSErr>(mapReadErr)
                                   : static_cast<OSErr>(ioErr));
        return -1;
    }
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes.data()),
                                  static_cast<CFIndex>(bytes.size()));
    if (data == NULL) {
        SetError(memFullErr);
        return -1;
    }
    CFStringRef error = NULL;
    CFPropertyListRef root = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &error);
    CFRelease(data);
    if (error != NULL)
        CFRelease(error);
    ResourceMap map;
    bool ok = TakeResources(root, map);
    if (root != NULL)
        CFRelease(root);
    if (!ok) {
        ReleaseLists(map);
        SetError(mapReadErr);
        return -1;
    }
    map.mRefNum = carbonfiles::NewRefNum();
    if (map.mRefNum == 0) {
        ReleaseLists(map);
        SetError(-42);  // tmfoErr: too many files open
        return -1;
    }
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    c.mMaps.push_back(map);
    c.mCurrent = map.mRefNum;
    c.mError = noErr;
    return map.mRefNum;
}

}  // namespace

OSErr ResError(void)
{
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    return c.mError;
}

ResFileRefNum CurResFile(void)
{
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    return c.mCurrent;
}

void UseResFile(ResFileRefNum refNum)
{
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    if (refNum == 0) {
        c.mCurrent = 0;
        c.mError = noErr;
        return;
    }
    for (ResourceMap const& map : c.mMaps) {
        if (map.mRefNum == refNum) {
            c.mCurrent = refNum;
            c.mError = noErr;
            return;
        }
    }
    c.mError = resFNotFound;
}

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission)
{
    (void)permission;  // maps are read-only here
    std::string path;
    OSErr err = spec != NULL ? carbonfiles::PathOfSpec(*spec, path) : static_cast<OSErr>(paramErr);
    if (err != noErr) {
        SetError(err);
        return -1;
    }
    return OpenMap(path);
}

void CloseResFile(ResFileRefNum refNum)
{
    Chain& c = TheChain();
    std::unique_lock<std::mutex> guard(c.mLock);
    for (size_t i = 0; i < c.mMaps.size(); ++i) {
        if (c.mMaps[i].mRefNum != refNum)
            continue;
        ReleaseLists(c.mMaps[i]);
        // Closing the current file makes the one opened before it current.
        if (c.mCurrent == refNum)
            c.mCurrent = i > 0 ? c.mMaps[i - 1].mRefNum : 0;
        c.mMaps.erase(c.mMaps.begin() + static_cast<long>(i));
        c.mError = noErr;
        guard.unlock();
        carbonfiles::ReleaseRefNum(refNum);
        return;
    }
    c.mError = resFNotFound;
}

namespace {

// One past the index of the current file in the chain: a search goes from
// there down to the oldest file. 0 when no file is current. Called with the
// chain locked.
size_t SearchStart(Chain const& c)
{
    if (c.mCurrent == 0)
        return 0;
    size_t start = c.mMaps.size();
    for (size_t i = 0; i < c.mMaps.size(); ++i) {
        if (c.mMaps[i].mRefNum == c.mCurrent)
            start = i + 1;
    }
    return start;
}

}  // namespace

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index)
{
    if (theString == NULL)
        return;
    theString[0] = 0;
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    for (size_t i = SearchStart(c); i-- > 0;) {
        auto found = c.mMaps[i].mStringLists.find(strListID);
        if (found == c.mMaps[i].mStringLists.end())
            continue;
        CFArrayRef strings = found->second;
        if (index < 1 || index > CFArrayGetCount(strings)) {
            c.mError = resNotFound;
            return;
        }
        CFStringRef text = static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, index - 1));
        CFIndex used = 0;
        CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), CFStringGetSystemEncoding(), '?', false,
                         theString + 1, 255, &used);
        theString[0] = static_cast<UInt8>(used > 255 ? 255 : used);
        c.mError = noErr;
        return;
    }
    c.mError = resNotFound;
}

Handle GetResource(ResType theType, ResID theID)
{
    Chain& c = TheChain();
    std::lock_guard<std::mutex> guard(c.mLock);
    if (theType != 'PICT') {
        c.mError = resNotFound;
        return NULL;
    }
    for (size_t i = SearchStart(c); i-- > 0;) {
        auto found = c.mMaps[i].mPictures.find(theID);
        if (found == c.mMaps[i].mPictures.end())
            continue;
        CFDataRef bytes = found->second;
        Size size = static_cast<Size>(CFDataGetLength(bytes));
        Handle h = NewHandle(size);
        if (h == NULL) {
            c.mError = memFullErr;
            return NULL;
        }
        if (size > 0)
            std::memcpy(*h, CFDataGetBytePtr(bytes), static_cast<size_t>(size));
        c.mHandles.insert(h);
        c.mError = noErr;
        return h;
    }
    c.mError = resNotFound;
    return NULL;
}

void ReleaseResource(Handle theResource)
{
    Chain& c = TheChain();
    std::unique_lock<std::mutex> guard(c.mLock);
    auto found = theResource != NULL ? c.mHandles.find(theResource) : c.mHandles.end();
    if (found == c.mHandles.end()) {
        // Not a handle of ours (or one already released): left alone.
        c.mError = resNotFound;
        return;
    }
    c.mHandles.erase(found);
    c.mError = noErr;
    guard.unlock();
    DisposeHandle(theResource);
}

ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    if (bundle == NULL) {
        SetError(paramErr);
        return -1;
    }
    CFTypeRef executable = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleExecutableKey);
    char name[256];
    if (executable == NULL || CFGetTypeID(executable) != CFStringGetTypeID() ||
        !CFStringGetFileSystemRepresentation(static_cast<CFStringRef>(executable), name, sizeof(name)) ||
        name[0] == '\0' || std::strchr(name, '/') != NULL) {
        SetError(resFNotFound);
        return -1;
    }
    CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
    UInt8 base[PATH_MAX];
    bool ok = bundleURL != NULL && CFURLGetFileSystemRepresentation(bundleURL, true, base, sizeof(base));
    if (bundleURL != NULL)
        CFRelease(bundleURL);
    if (!ok) {
        SetError(resFNotFound);
        return -1;
    }
    std::string path = std::string(reinterpret_cast<char*>(base)) + "/Contents/Resources/" + name + ".rsrc";
    return OpenMap(path);
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum)
{
    (void)bundle;
    CloseResFile(refNum);
}
