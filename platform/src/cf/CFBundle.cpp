// CFBundle: bundle directories, their information dictionary, resources,
// strings tables and code.
#include "cf/CFBundleInternal.h"
#include "posix/RegularFile.h"

#include <CoreFoundation/CFPropertyList.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bundles by identifier. The pointers hold no reference: the bundle's destructor takes its own
// entry out, and lookups must check that the bundle is still live. Guard it with
// NUVCFRegistryLock. The map is allocated once and not destroyed, so bundles released during
// process exit still find it.
std::map<std::u16string, __CFBundle*>& BundlesByIdentifier()
{
    static std::map<std::u16string, __CFBundle*>* m = new std::map<std::u16string, __CFBundle*>;
    return *m;
}

__CFBundle* AsBundle(CFBundleRef b)
{
    return NUVCFIsType(b, kNUVCFTypeIDBundle) ? b : NULL;
}

bool IsDirectory(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& p, bool* isDir)
{
    struct stat st;
    if (stat(p.c_str(), &st) != 0)
        return false;
    // Written just when the path exists; callers that do not care pass NULL.
    if (isDir)
        *isDir = S_ISDIR(st.st_mode);
    return true;
}

CFURLRef PathURL(const std::string& path, bool isDir)
{
    return CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path.data(), path.size(), isDir);
}

// Only a regular file is read: a FIFO or a device named here is refused
// unopened.
std::string ReadFile(const std::string& path, bool& ok)
{
    std::string out;
    ok = posixfiles::ReadRegularFile(path, out, SIZE_MAX) == 0;
    return out;
}

CFDictionaryRef ReadInfo(const std::string& bundlePath)
{
    bool ok;
    std::string bytes = ReadFile(bundlePath + "/Contents/Info.plist", ok);
    CFDictionaryRef info = NULL;
    if (ok && !bytes.empty()) {
        CFDataRef data = CFDataCreate(NULL, (const UInt8*)bytes.data(), bytes.size());
        CFPropertyListRef plist = CFPropertyListCreateFromXMLData(NULL, data, kCFPropertyListImmutable, NULL);
        CFRelease(data);
        // The reference from the parser passes to info when it is a dictionary and is released
        // otherwise.
        if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID())
            info = (CFDictionaryRef)plist;
        else if (plist)
            CFRelease(plist);
    }
    // A missing, unreadable or malformed Info.plist gives an empty dictionary, so that the rest of
    // the code can look up keys in mInfo without testing it first.
    if (!info)
        info = CFDictionaryCreate(NULL, NULL, NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    return info;
}

void FillBundle(__CFBundle* b, const std::string& path)
{
    b->mPath = path;
    b->mInfo = ReadInfo(path);
    CFTypeRef ident = CFDictionaryGetValue(b->mInfo, CFSTR("CFBundleIdentifier"));
    // Borrowed from mInfo, not retained: mIdentifier is valid just as long as mInfo is, which sets
    // the order of work in the destructor.
    if (NUVCFIsType(ident, kNUVCFTypeIDString))
        b->mIdentifier = (CFStringRef)ident;
}

// Registers a new bundle under its identifier unless a live one holds it.
void RegisterIdentifier(__CFBundle* b)
{
    if (!b->mIdentifier)
        return;
    auto& ids = BundlesByIdentifier();
    const std::u16string& key = NUVCFStringChars(b->mIdentifier);
    auto it = ids.find(key);
    // The first live bundle keeps the identifier and a later one with the same identifier is not
    // registered. A count of 0 or less marks a bundle that is on its way out but has not yet
    // removed its entry.
    if (it == ids.end() || it->second->Count() <= 0)
        ids[key] = b;
}

std::string Utf8(CFStringRef s) { return NUVCFStringToUTF8(s); }

// ---- strings tables ----

struct StringsScanner {
    // A reference, so the text must outlive the scanner.
    const std::u16string& s;
    // Index of the next unread character; ParseStringsTable reads and advances it too, for '=' and
    // ';'.
    size_t i = 0;
    explicit StringsScanner(const std::u16string& text) : s(text) {}

    // Reaching the end of the text is success; false means a block comment that is not closed.
    bool SkipSpaceAndComments()
    {
        for (;;) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == 0xFEFF ||
                                    s[i] == '\f' || s[i] == '\v'))
                i++;
            if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '*') {
                size_t end = s.find(u"*/", i + 2);
                if (end == std::u16string::npos)
                    return false;
                i = end + 2;
            } else if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '/') {
                // The line end itself is left for the whitespace loop of the next pass.
                while (i < s.size() && s[i] != '\n' && s[i] != '\r')
                    i++;
            } else {
                return true;
            }
        }
    }

    static bool IsBare(char16_t c)
    {
        // The slash is a bare character, so "//" directly after a bare word is read as part of the
        // word; a comment there needs a space before it.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '$' || c == ':' || c == '/' || c == '-';
    }

    static int Hex(char16_t c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads one quoted or bare word. A quoted empty string is a valid token, while a bare word
    // needs at least one character.
    bool Token(std::u16string& out)
    {
        out.clear();
        if (i >= s.size())
            return false;
        if (s[i] != '"') {
            while (i < s.size() && IsBare(s[i]))
                out.push_back(s[i++]);
            return !out.empty();
        }
        i++;
        while (i < s.size() && s[i] != '"') {
            char16_t c = s[i++];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i >= s.size())
                return false;
            char16_t e = s[i++];
            switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'U':
            case 'u': {
                // Exactly four hex digits make one UTF-16 unit: 00e9 runs through 0, 0, 14 to 233.
                // A character above U+FFFF takes two escapes, one for each surrogate.
                unsigned v = 0;
                for (int k = 0; k < 4; k++) {
                    if (i >= s.size() || Hex(s[i]) < 0)
                        return false;
                    v = v * 16 + Hex(s[i++]);
                }
                out.push_back((char16_t)v);
                break;
            }
            default:
                // One to three octal digits: \101 goes 1, then 1*8+0 = 8, then 8*8+1 = 65, the
                // letter A. The loop stops at the first character that is not an octal digit.
                if (e >= '0' && e <= '7') {
                    unsigned v = e - '0';
                    for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; k++)
                        v = v * 8 + (s[i++] - '0');
                    out.push_back((char16_t)v);
                } else {
                    out.push_back(e);  // \" \\ \' and any other character stand for themselves
                }
            }
        }
        // The text ended before the closing quote.
        if (i >= s.size())
            return false;
        i++;  // closing quote
        return true;
    }
};

// The table's dictionary, or NULL when the text is not a well-formed table.
CFDictionaryRef ParseStringsTable(const std::string& bytes)
{
    std::u16string text;
    CFStringRef str = NULL;
    // A byte order mark in either order selects UTF-16, with the mark left in for the decoder to
    // read the byte order from; all other input is taken as UTF-8.
    if (bytes.size() >= 2 && (((UInt8)bytes[0] == 0xFE && (UInt8)bytes[1] == 0xFF) || ((UInt8)bytes[0] == 0xFF && (UInt8)bytes[1] == 0xFE)))
        str = CFStringCreateWithBytes(NULL, (const UInt8*)bytes.data(), bytes.size(), kCFStringEncodingUnicode, true);
    else
        str = CFStringCreateWithBytes(NULL, (const UInt8*)bytes.data(), bytes.size(), kCFStringEncodingUTF8, false);
    if (!str)
        return NULL;
    text = NUVCFStringChars(str);
    CFRelease(str);

    // The decoded text may still begin with a byte order mark, so it is skipped along with the
    // whitespace.
    size_t first = text.find_first_not_of(u" \t\r\n\xFEFF");
    if (first != std::u16string::npos && text[first] == '<') {
        // A table may also be an XML property list of strings.
        CFDataRef data = CFDataCreate(NULL, (const UInt8*)bytes.data(), bytes.size());
        CFPropertyListRef plist = CFPropertyListCreateFromXMLData(NULL, data, kCFPropertyListImmutable, NULL);
        CFRelease(data);
        if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
            if (plist) CFRelease(plist);
            return NULL;
        }
        return (CFDictionaryRef)plist;
    }

    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    StringsScanner sc(text);
    std::u16string key, value;
    // Each turn reads one entry, either key = value; or key; on its own. The text "a" = "b"; c;
    // gives a → b and c → c. Leaving the loop by break means the text is malformed.
    for (;;) {
        if (!sc.SkipSpaceAndComments())
            break;
        // The text may end just here, between entries. A text with nothing but spaces and comments
        // is therefore a valid, empty table.
        if (sc.i >= text.size()) {
            // The finished table is made immutable in place, without a copy; the reference passes
            // to the caller.
            const_cast<__CFDictionary*>((CFDictionaryRef)dict)->mMutable = false;
            return dict;
        }
        if (!sc.Token(key) || !sc.SkipSpaceAndComments() || sc.i >= text.size())
            break;
        if (text[sc.i] == '=') {
            sc.i++;
            if (!sc.SkipSpaceAndComments() || !sc.Token(value) || !sc.SkipSpaceAndComments() || sc.i >= text.size())
                break;
        } else {
            value = key;  // "key"; alone stands for itself
        }
        // The semicolon is required after the last entry too.
        if (text[sc.i] != ';')
            break;
        sc.i++;
        CFStringRef k = NUVCFStringCreateWithChars(key);
        CFStringRef v = NUVCFStringCreateWithChars(value);
        // A key that appears twice keeps its later value. The dictionary retains both strings, so
        // the references held here are dropped.
        CFDictionarySetValue(dict, k, v);
        CFRelease(k);
        CFRelease(v);
    }
    // One bad entry rejects the whole table, including the entries already read.
    CFRelease(dict);
    return NULL;
}

// Languages in search order: the development region first, then English under both its names. A
// region of "fr" gives fr, English, en; "en" gives en, English.
std::vector<std::string> Localizations(__CFBundle* b)
{
    std::vector<std::string> langs;
    auto add = [&](const std::string& l) {
        // A name with a slash is dropped because it would lead outside the <lang>.lproj directory
        // it is put into; duplicates are dropped so that no path is tried twice.
        if (!l.empty() && l.find('/') == std::string::npos && std::find(langs.begin(), langs.end(), l) == langs.end())
            langs.push_back(l);
    };
    CFTypeRef dev = CFDictionaryGetValue(b->mInfo, CFSTR("CFBundleDevelopmentRegion"));
    if (NUVCFIsType(dev, kNUVCFTypeIDString)) {
        std::string d = Utf8((CFStringRef)dev);
        add(d);
        if (d == "English") add("en");
        if (d == "en") add("English");
    }
    add("English");
    add("en");
    return langs;
}

} // namespace

// ---- registries ----

std::recursive_mutex& NUVCFRegistryLock()
{
    // Recursive, because a bundle destroyed while its thread holds the lock takes it again in its
    // destructor.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

std::map<std::string, __CFBundle*>& NUVCFBundlesByPath()
{
    // The keys are canonical paths from realpath. As with the identifiers, the entries hold no
    // reference.
    static std::map<std::string, __CFBundle*>* m = new std::map<std::string, __CFBundle*>;
    return *m;
}

__CFBundle::~__CFBundle()
{
    {
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        auto& paths = NUVCFBundlesByPath();
        auto it = paths.find(mPath);
        // CFBundleCreate may already have put a new bundle under this path after the last
        // reference here was dropped; comparing with this keeps that entry in place.
        if (it != paths.end() && it->second == this)
            paths.erase(it);
        if (mIdentifier) {
            auto& ids = BundlesByIdentifier();
            // Needs mIdentifier, and so must come before mInfo is released below.
            auto jt = ids.find(NUVCFStringChars(mIdentifier));
            if (jt != ids.end() && jt->second == this)
                ids.erase(jt);
        }
        // Done before dlclose, while the bundle's code is still mapped.
        NUVCFPlugInUnregisterFactories(this);
    }
    if (mHandle.load())
        dlclose(mHandle.load());
    for (auto& t : mTables) {
        // A null entry records a table that could not be loaded and owns nothing.
        if (t.second)
            CFRelease(t.second);
    }
    if (mInfo)
        CFRelease(mInfo);
}

CFTypeID CFBundleGetTypeID(void) { return kNUVCFTypeIDBundle; }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    NUVCFPlugInReleaseUnused();
    char raw[PATH_MAX];
    if (!bundleURL || !CFURLGetFileSystemRepresentation(bundleURL, true, (UInt8*)raw, sizeof raw))
        return NULL;
    char canonical[PATH_MAX];
    // realpath resolves links and dots, so different routes to one directory arrive at the same
    // key and share one bundle. It fails when the path does not exist.
    if (!realpath(raw, canonical) || !IsDirectory(canonical))
        return NULL;
    std::string path = canonical;

    // Held from the lookup to the registration, so two threads cannot create two bundles for one
    // path.
    std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
    auto& paths = NUVCFBundlesByPath();
    auto it = paths.find(path);
    // A live bundle is returned with one more reference. When TryRetain fails, the bundle found is
    // being destroyed, and its entry is overwritten below.
    if (it != paths.end() && it->second->TryRetain())
        return it->second;
    __CFBundle* b = new __CFBundle;
    FillBundle(b, path);
    paths[path] = b;
    RegisterIdentifier(b);
    NUVCFPlugInRegisterFactories(b);
    return b;
}

CFBundleRef CFBundleGetMainBundle(void)
{
    // Built once, on first use, and kept for the life of the process. It is registered by
    // identifier but not by path, so CFBundleCreate on the same directory makes a separate bundle
    // object.
    static __CFBundle* mainBundle = [] {
        __CFBundle* b = new __CFBundle;
        b->MakeImmortal();
        b->mIsMain = true;
        char exe[PATH_MAX];
        // readlink writes no terminator; the byte held back here leaves room for the one added
        // below.
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string dir = "/";
        if (n > 0) {
            exe[n] = 0;
            dir = exe;
            dir = dir.substr(0, dir.rfind('/'));
            // A program directly in the root, such as /prog, leaves an empty string once its name
            // is cut off.
            if (dir.empty())
                dir = "/";
        }
        // A program inside <bundle>/Contents/MacOS belongs to that bundle.
        const std::string tail = "/Contents/MacOS";
        // /opt/App/Contents/MacOS becomes /opt/App. The directory must be longer than the tail, so
        // that something is left to name the bundle.
        if (dir.size() > tail.size() && dir.compare(dir.size() - tail.size(), tail.size(), tail) == 0)
            dir = dir.substr(0, dir.size() - tail.size());
        FillBundle(b, dir);
        std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
        RegisterIdentifier(b);
        return b;
    }();
    return mainBundle;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    if (!NUVCFIsType(bundleID, kNUVCFTypeIDString))
        return NULL;
    // Makes sure the main bundle is registered and can be found. It must come before the lock:
    // building the main bundle takes the registry lock inside the static initialisation, and
    // waiting for that while holding the lock could deadlock two threads.
    CFBundleGetMainBundle();
    std::lock_guard<std::recursive_mutex> g(NUVCFRegistryLock());
    auto& ids = BundlesByIdentifier();
    auto it = ids.find(NUVCFStringChars(bundleID));
    if (it == ids.end() || it->second->Count() <= 0)
        return NULL;
    // Returned without a retain, so the caller must retain the bundle to keep it.
    return it->second;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? b->mIdentifier : NULL;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? b->mInfo : NULL;
}

CFDictionaryRef CFBundleGetLocalInfoDictionary(CFBundleRef bundle)
{
    // InfoPlist.strings localisation of the dictionary is not offered.
    return CFBundleGetInfoDictionary(bundle);
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    __CFBundle* b = AsBundle(bundle);
    // The value belongs to the information dictionary and lives no longer than the bundle; the
    // caller does not release it.
    return b && key ? CFDictionaryGetValue(b->mInfo, key) : NULL;
}

CFStringRef CFBundleGetDevelopmentRegion(CFBundleRef bundle)
{
    CFTypeRef v = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleDevelopmentRegion"));
    return NUVCFIsType(v, kNUVCFTypeIDString) ? (CFStringRef)v : NULL;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? PathURL(b->mPath, true) : NULL;
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? PathURL(b->mPath + "/Contents", true) : NULL;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b ? PathURL(b->mPath + "/Contents/Resources", true) : NULL;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b)
        return NULL;
    // The main bundle answers with the program that is running, whatever its information
    // dictionary names.
    if (b->mIsMain) {
        char exe[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0)
            return NULL;
        return PathURL(std::string(exe, n), false);
    }
    CFTypeRef name = CFDictionaryGetValue(b->mInfo, CFSTR("CFBundleExecutable"));
    if (!NUVCFIsType(name, kNUVCFTypeIDString))
        return NULL;
    std::string n = Utf8((CFStringRef)name);
    // The name must be a single file name; a slash would lead out of Contents/MacOS.
    if (n.empty() || n.find('/') != std::string::npos)
        return NULL;
    std::string path = b->mPath + "/Contents/MacOS/" + n;
    bool isDir = false;
    if (!Exists(path, &isDir) || isDir)
        return NULL;
    return PathURL(path, false);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType, CFStringRef subDirName)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b || !NUVCFIsType(resourceName, kNUVCFTypeIDString))
        return NULL;
    std::string file = Utf8(resourceName);
    if (file.empty())
        return NULL;
    if (NUVCFIsType(resourceType, kNUVCFTypeIDString) && CFStringGetLength(resourceType) > 0) {
        std::string type = Utf8(resourceType);
        // Types with and without the leading dot are accepted alike: "icon" with "png" or ".png"
        // gives icon.png.
        if (type[0] == '.')
            type.erase(0, 1);
        file += "." + type;
    }
    std::string sub;
    if (NUVCFIsType(subDirName, kNUVCFTypeIDString) && CFStringGetLength(subDirName) > 0)
        sub = Utf8(subDirName) + "/";
    std::string res = b->mPath + "/Contents/Resources/";
    std::vector<std::string> candidates;
    // The unlocalised file wins over the localised ones, which follow in the order of
    // Localizations. The subdirectory goes inside the .lproj directory, as in fr.lproj/sub/file.
    candidates.push_back(res + sub + file);
    for (const std::string& lang : Localizations(b))
        candidates.push_back(res + lang + ".lproj/" + sub + file);
    for (const std::string& c : candidates) {
        bool isDir = false;
        // A directory counts as a resource too, and its URL is marked as one.
        if (Exists(c, &isDir))
            return PathURL(c, isDir);
    }
    return NULL;
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName)
{
    // An empty value is treated like a missing one, and the key itself is shown instead.
    CFStringRef fallback = (value && CFStringGetLength(value) > 0) ? value : key;
    __CFBundle* b = AsBundle(bundle);
    if (!b || !key)
        return fallback ? (CFStringRef)CFRetain(fallback) : NULL;
    std::u16string table = u"Localizable";
    if (NUVCFIsType(tableName, kNUVCFTypeIDString) && CFStringGetLength(tableName) > 0)
        table = NUVCFStringChars(tableName);

    CFDictionaryRef dict = NULL;
    {
        // Held while the file is found, read and parsed, so that threads asking for the same table
        // load it once.
        std::lock_guard<std::mutex> g(b->mTablesLock);
        auto it = b->mTables.find(table);
        if (it != b->mTables.end()) {
            // May be NULL from an earlier failed attempt; the file is then not looked for again.
            dict = it->second;
        } else {
            CFStringRef name = NUVCFStringCreateWithChars(table);
            CFURLRef url = CFBundleCopyResourceURL(b, name, CFSTR("strings"), NULL);
            CFRelease(name);
            if (url) {
                char path[PATH_MAX];
                if (CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof path)) {
                    bool ok;
                    std::string bytes = ReadFile(path, ok);
                    if (ok)
                        dict = ParseStringsTable(bytes);
                }
                CFRelease(url);
            }
            // Stored even when NULL, to remember the failure. The map now owns the dictionary's
            // reference, which the destructor releases.
            b->mTables[table] = dict;
        }
        if (dict) {
            CFTypeRef found = CFDictionaryGetValue(dict, key);
            // Retained for the caller, as the fallback is. A value that is not a string is passed
            // over in favour of the fallback.
            if (NUVCFIsType(found, kNUVCFTypeIDString))
                return (CFStringRef)CFRetain(found);
        }
    }
    return (CFStringRef)CFRetain(fallback);
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b)
        return false;
    // Recursive, because dlopen runs the library's initialisers on this thread and they may ask
    // for this bundle's code again.
    std::lock_guard<std::recursive_mutex> g(b->mLoadLock);
    // A second call does not open the library again, so the single dlclose on unloading balances
    // the one dlopen.
    if (b->mHandle.load())
        return true;
    CFURLRef url = CFBundleCopyExecutableURL(b);
    if (!url) {
        fprintf(stderr, "CFBundleLoadExecutable: %s has no executable\n", b->mPath.c_str());
        return false;
    }
    char path[PATH_MAX];
    bool ok = CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof path);
    CFRelease(url);
    if (!ok)
        return false;
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call; RTLD_LOCAL
    // keeps the bundle's symbols from satisfying references in libraries loaded afterwards.
    void* h = dlopen(path, RTLD_LOCAL | RTLD_NOW);
    if (!h) {
        const char* why = dlerror();
        fprintf(stderr, "CFBundleLoadExecutable: %s\n", why ? why : path);
        return false;
    }
    b->mHandle.store(h);
    return true;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b || b->mIsMain)
        return;
    std::lock_guard<std::recursive_mutex> g(b->mLoadLock);
    // Live instances run the code: it stays.
    if (NUVCFPlugInHasInstances(b))
        return;
    // The handle is cleared before the library is closed, so CFBundleIsExecutableLoaded does not
    // report code that is being unmapped.
    void* h = b->mHandle.exchange(NULL);
    if (h)
        dlclose(h);
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    __CFBundle* b = AsBundle(bundle);
    return b && (b->mIsMain || b->mHandle.load() != NULL);
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    __CFBundle* b = AsBundle(bundle);
    if (!b || !NUVCFIsType(functionName, kNUVCFTypeIDString))
        return NULL;
    std::string name = Utf8(functionName);
    // The program is not opened through a handle; RTLD_DEFAULT searches it and the libraries in
    // the global scope.
    if (b->mIsMain)
        return dlsym(RTLD_DEFAULT, name.c_str());
    // The first lookup loads the code. A pointer obtained this way is valid until the executable
    // is unloaded.
    if (!CFBundleLoadExecutable(b))
        return NULL;
    return dlsym(b->mHandle.load(), name.c_str());
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName)
{
    // dlsym looks up data and functions by name in the same way.
    return CFBundleGetFunctionPointerForName(bundle, symbolName);
}

Boolean NUVCFIsCodeLoadedAtPath(const char* path)
{
    if (!path)
        return false;
    // RTLD_NOLOAD gives a handle just when the library is already in the process, so asking loads
    // nothing. It still adds a reference, which the dlclose below gives back.
    void* h = dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}
