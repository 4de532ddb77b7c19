// CFURL: an RFC 3986 reference string with an optional base URL.
#include "cf/CFInternal.h"
#include "posix/RegularFile.h"

#include <CoreFoundation/CFURL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The flags tell an absent component from an empty one: "a?" has an empty query, "a" has none. The
// scheme needs no flag, since Parse never yields an empty one for text that has a scheme.
struct Parts {
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

Parts Parse(const std::string& s)
{
    Parts p;
    size_t i = 0;
    // Scheme: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    size_t colon = s.find(':');
    // The text before the first colon must be a well-formed scheme. In "a/b:c" the slash rules
    // that out, so the whole text stays a path.
    if (colon != std::string::npos && colon > 0 && isalpha((unsigned char)s[0])) {
        bool ok = true;
        for (size_t k = 0; k < colon; k++) {
            char c = s[k];
            if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') {
                ok = false;
                break;
            }
        }
        if (ok) {
            p.scheme = s.substr(0, colon);
            i = colon + 1;
        }
    }
    // After "x:" the index equals the size, which compare accepts, so the path just comes out
    // empty.
    if (s.compare(i, 2, "//") == 0) {
        p.hasAuthority = true;
        size_t end = s.find_first_of("/?#", i + 2);
        if (end == std::string::npos) end = s.size();
        p.authority = s.substr(i + 2, end - i - 2);
        i = end;
    }
    size_t end = s.find_first_of("?#", i);
    if (end == std::string::npos) end = s.size();
    p.path = s.substr(i, end - i);
    i = end;
    if (i < s.size() && s[i] == '?') {
        p.hasQuery = true;
        // Only '#' ends the query, so a second '?' is part of its text.
        end = s.find('#', i);
        if (end == std::string::npos) end = s.size();
        p.query = s.substr(i + 1, end - i - 1);
        i = end;
    }
    if (i < s.size() && s[i] == '#') {
        p.hasFragment = true;
        p.fragment = s.substr(i + 1);
    }
    return p;
}

// Gives back exactly the text that Parse took apart, because the flags, not the contents, decide
// whether "//", "?" and "#" are written.
std::string Compose(const Parts& p)
{
    std::string s;
    if (!p.scheme.empty())
        s += p.scheme + ":";
    if (p.hasAuthority)
        s += "//" + p.authority;
    s += p.path;
    if (p.hasQuery)
        s += "?" + p.query;
    if (p.hasFragment)
        s += "#" + p.fragment;
    return s;
}

// Moves one segment at a time, with its leading slash, from `in` to `out`, so that a ".." can take
// back the last one moved. For "/a/b/../c", `out` grows to "/a/b", shrinks to "/a" and ends as
// "/a/c".
std::string RemoveDotSegments(const std::string& path)
{
    std::string in = path, out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) in.erase(0, 3);
        else if (in.compare(0, 2, "./") == 0) in.erase(0, 2);
        else if (in.compare(0, 3, "/./") == 0) in.erase(0, 2);
        else if (in == "/.") in = "/";
        else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // The dropped segment goes with its slash. With nothing left to drop, `out` stays
            // empty, so "/../a" becomes "/a".
            size_t slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") in.clear();
        else {
            // The search starts behind a leading slash; otherwise it would find that slash, move
            // nothing and loop forever.
            size_t start = in[0] == '/' ? 1 : 0;
            size_t next = in.find('/', start);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

std::string Resolve(const std::string& ref, const std::string& base)
{
    Parts r = Parse(ref), b = Parse(base), t;
    // A reference with its own scheme takes nothing from the base, even when both schemes are the
    // same; just its dot segments are removed.
    if (!r.scheme.empty()) {
        t = r;
        t.path = RemoveDotSegments(r.path);
        return Compose(t);
    }
    t.scheme = b.scheme;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = RemoveDotSegments(r.path);
        t.hasQuery = r.hasQuery;
        t.query = r.query;
    } else {
        t.hasAuthority = b.hasAuthority;
        t.authority = b.authority;
        // An empty path means the base's document, so the base's path is kept as it is. The base's
        // query survives only if the reference has none; a bare "?" replaces it with an empty one.
        if (r.path.empty()) {
            t.path = b.path;
            t.hasQuery = r.hasQuery ? true : b.hasQuery;
            t.query = r.hasQuery ? r.query : b.query;
        } else {
            if (r.path[0] == '/') {
                t.path = RemoveDotSegments(r.path);
            } else {
                std::string merged;
                if (b.hasAuthority && b.path.empty())
                    merged = "/" + r.path;
                else {
                    // What follows the base's last slash is replaced: "c" on "/a/b" gives "/a/c",
                    // but on "/a/b/" it gives "/a/b/c". This is why the URL of a directory has to
                    // end in a slash.
                    size_t slash = b.path.rfind('/');
                    merged = (slash == std::string::npos ? "" : b.path.substr(0, slash + 1)) + r.path;
                }
                t.path = RemoveDotSegments(merged);
            }
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        }
    }
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return Compose(t);
}

// Looks at characters and escapes, not at structure; an empty string passes.
bool ValidURLString(const std::string& s)
{
    static const char* kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = s[i];
        if (c == '%') {
            // Both digits must lie inside the string: "%4" fails, "%41" passes. The digits
            // themselves are then visited by the loop as ordinary characters.
            if (i + 2 >= s.size() || !isxdigit((unsigned char)s[i + 1]) || !isxdigit((unsigned char)s[i + 2]))
                return false;
            continue;
        }
        // Bytes from 0x80 up are refused first, so the locale's idea of a letter has no say about
        // them.
        if (c >= 0x80 || !(isalnum(c) || strchr(kAllowed, c)))
            return false;
    }
    return true;
}

// The -1 for other characters keeps them apart from the digit '0', whose value is 0.
int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes s from `from` on into out; false for a '%' without two hex digits
// after it. The runs between escapes are copied whole.
bool PercentDecode(const std::string& s, size_t from, std::string& out)
{
    // Because `out` is filled as decoding goes on, a failure can leave a partial result in it;
    // callers must test the return value before using it.
    out.clear();
    size_t const size = s.size();
    size_t i = from;
    while (i < size) {
        size_t escape = s.find('%', i);
        if (escape == std::string::npos) {
            out.append(s, i, size - i);
            break;
        }
        out.append(s, i, escape - i);
        // The second digit's index must be below the size, so an escape that ends the string
        // exactly is still accepted.
        if (escape + 2 >= size)
            return false;
        int high = HexValue((unsigned char)s[escape + 1]);
        int low = HexValue((unsigned char)s[escape + 2]);
        if (high < 0 || low < 0)
            return false;
        // The result is bytes, not characters: "%C3%A9" becomes two bytes that form one UTF-8
        // character, "%2F" a plain slash and "%00" a NUL.
        out.push_back((char)(high * 16 + low));
        i = escape + 3;
    }
    return true;
}

bool PercentDecode(const std::string& s, std::string& out)
{
    return PercentDecode(s, 0, out);
}

// Turns raw path bytes into URL text: "a b?" becomes "a%20b%3F". A '%' is escaped too, so
// PercentDecode restores the input, but text that is already encoded would be encoded twice.
// Without keepSlash a '/' becomes "%2F" and cannot split a component.
std::string PercentEncodePath(const std::string& bytes, bool keepSlash)
{
    static const char* kKeep = "-._~!$&'()*+,;=:@";
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80 && (isalnum(c) || strchr(kKeep, c) || (keepSlash && c == '/'))) {
            out.push_back((char)c);
        } else {
            // Four bytes hold '%', two digits and the terminator; `c` is unsigned, so it never
            // prints as more than two digits.
            char b[4];
            snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

bool IsFileAuthority(const Parts& p)
{
    return !p.hasAuthority || p.authority.empty() || p.authority == "localhost";
}

} // namespace

// A URL is its text plus an optional base, and is resolved when asked rather than when made.
// NewURL fills the fields, and nothing here changes them afterwards, so a URL can be shared by
// reference.
struct __CFURL : public CFObject {
    __CFURL() : CFObject(kNUVCFTypeIDURL), mBase(NULL), mCFString(NULL) {}
    ~__CFURL() override
    {
        // Gives back the two references that NewURL acquired.
        if (mBase) CFRelease(mBase);
        if (mCFString) CFRelease(mCFString);
    }
    Boolean Equal(const CFObject* other) const override
    {
        const __CFURL* o = static_cast<const __CFURL*>(other);
        return mString == o->mString && CFEqual(mBase, o->mBase);
    }
    // The base is left out, which is allowed: equal URLs have equal text and so equal hashes,
    // while URLs that differ in their base merely collide.
    CFHashCode Hash() const override { return std::hash<std::string>()(mString); }
    std::string Describe() const override
    {
        return mBase ? mString + " -- " + mBase->Describe() : mString;
    }
    // The base is made absolute first, so a chain of relative bases resolves from its far end.
    // Without a base the text comes back untouched, dot segments included.
    std::string Absolute() const
    {
        return mBase ? Resolve(mString, mBase->Absolute()) : mString;
    }

    // The reference as it was given, still percent-encoded and unresolved.
    std::string mString;
    // Retained, NULL when there is none; it may have a base of its own.
    const __CFURL* mBase;
    // The same text as mString, owned here so that CFURLGetString can hand it out without a new
    // reference.
    CFStringRef mCFString;
};

namespace {

// An object of another type becomes NULL, so callers need a single test for a bad argument.
const __CFURL* AsURL(CFURLRef u)
{
    return NUVCFIsType(u, kNUVCFTypeIDURL) ? u : NULL;
}

// The caller owns the result. The text is stored unchecked, so it must already be validated or
// percent-encoded; the base gets a reference of its own.
CFURLRef NewURL(const std::string& s, CFURLRef base)
{
    __CFURL* u = new __CFURL;
    u->mString = s;
    if (base) {
        CFRetain(base);
        u->mBase = base;
    }
    u->mCFString = NUVCFStringCreateFromUTF8(s);
    return u;
}

// The file path the URL names, escapes decoded; false for a non-file URL.
bool FilePath(const __CFURL* u, bool resolve, std::string& path)
{
    // The usual form, an absolute file URL without host, query or fragment
    // ("file:///..."), whose path is all that follows the "//".
    if (!resolve || u->mBase == NULL) {
        const std::string& whole = u->mString;
        if (whole.compare(0, 8, "file:///") == 0 && whole.find('?', 8) == std::string::npos &&
            whole.find('#', 8) == std::string::npos) {
            if (!PercentDecode(whole, 7, path))
                return false;
            // The final slash only marks a directory, so it goes; the size test keeps the root "/"
            // whole.
            if (path.size() > 1 && path.back() == '/')
                path.pop_back();
            return !path.empty();
        }
    }
    std::string s = resolve ? u->Absolute() : u->mString;
    Parts p = Parse(s);
    // When resolving, a file scheme is required. Otherwise a reference without a scheme also
    // passes, and "a/b" gives the relative path "a/b"; a foreign scheme such as "http" fails both
    // ways.
    if (resolve || !p.scheme.empty()) {
        if (p.scheme != "file" || !IsFileAuthority(p))
            return false;
    }
    if (!PercentDecode(p.path, path))
        return false;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return !path.empty();
}

CFURLRef CreateFromPathBytes(const std::string& bytes, bool isDirectory)
{
    if (bytes.empty())
        return NULL;
    std::string encoded = PercentEncodePath(bytes, true);
    // `bytes` is not empty here, so neither is `encoded`, and back() has a character to read.
    if (isDirectory && encoded.back() != '/')
        encoded.push_back('/');
    if (bytes[0] == '/')
        return NewURL("file://" + encoded, NULL);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return NULL;
    std::string base = "file://" + PercentEncodePath(cwd, true);
    // Resolve cuts the base after its last slash; without this one, "b" in "/tmp" would become
    // "/b". At the root the slash is already there.
    if (base.back() != '/')
        base.push_back('/');
    CFURLRef baseURL = NewURL(base, NULL);
    // A relative path segment with ':' would read as a scheme.
    if (encoded.find(':') != std::string::npos && encoded.find(':') < encoded.find('/'))
        encoded = "./" + encoded;
    CFURLRef u = NewURL(encoded, baseURL);
    // The new URL holds its own reference to the base, so this one is dropped.
    CFRelease(baseURL);
    return u;
}

// "/a/b/" gives "b", "/" stays "/" and an empty path stays empty. The result is still encoded;
// callers decode after the split, so that an escaped slash does not count as a separator.
std::string LastComponent(const std::string& path)
{
    std::string p = path;
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p == "/")
        return p;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Replaces the path in the absolute form and keeps scheme, authority, query and fragment. The
// result has no base, and newPath must be encoded already.
CFURLRef WithPath(const __CFURL* u, const std::string& newPath)
{
    Parts p = Parse(u->Absolute());
    p.path = newPath;
    return NewURL(Compose(p), NULL);
}

} // namespace

CFTypeID CFURLGetTypeID(void) { return kNUVCFTypeIDURL; }

// Nothing is escaped on the caller's behalf: a space or a non-ASCII character makes the result
// NULL.
CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL)
{
    if (!NUVCFIsType(URLString, kNUVCFTypeIDString))
        return NULL;
    const std::u16string& c = NUVCFStringChars(URLString);
    std::string s;
    for (char16_t ch : c) {
        // Tested before the narrowing, which would otherwise turn a unit such as U+0141 into 'A'.
        if (ch >= 0x80)
            return NULL;
        s.push_back((char)ch);
    }
    if (!ValidURLString(s))
        return NULL;
    // A string with its own scheme ignores the base.
    if (!Parse(s).scheme.empty())
        baseURL = NULL;
    // A base of the wrong type counts as no base.
    return NewURL(s, AsURL(baseURL));
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef alloc, const UInt8* URLBytes, CFIndex length, CFStringEncoding encoding, CFURLRef baseURL)
{
    CFStringRef s = CFStringCreateWithBytes(alloc, URLBytes, length, encoding, false);
    if (!s)
        return NULL;
    CFURLRef u = CFURLCreateWithString(alloc, s, baseURL);
    CFRelease(s);
    return u;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle, Boolean isDirectory)
{
    if (pathStyle != kCFURLPOSIXPathStyle || !NUVCFIsType(filePath, kNUVCFTypeIDString))
        return NULL;
    return CreateFromPathBytes(NUVCFStringToUTF8(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen, Boolean isDirectory)
{
    if (!buffer || bufLen <= 0)
        return NULL;
    std::string bytes((const char*)buffer, bufLen);
    // The path ends at the first NUL, so bufLen may include a terminator. A NUL at the start
    // leaves an empty path, which CreateFromPathBytes turns into NULL.
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    return CreateFromPathBytes(bytes, isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer, CFIndex maxBufLen)
{
    const __CFURL* u = AsURL(url);
    std::string path;
    if (!u || !buffer || maxBufLen <= 0 || !FilePath(u, resolveAgainstBase, path))
        return false;
    // A decoded "%00" would cut the path short for anyone reading it as a C string. The terminator
    // needs room as well: a path of 10 bytes takes a buffer of 11. The buffer is untouched on
    // failure.
    if (path.find('\0') != std::string::npos || (CFIndex)path.size() + 1 > maxBufLen)
        return false;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    const __CFURL* u = AsURL(anURL);
    std::string path;
    // The base is not applied, so a relative URL yields its relative path.
    if (!u || pathStyle != kCFURLPOSIXPathStyle || !FilePath(u, false, path))
        return NULL;
    return NUVCFStringCreateFromUTF8(path);
}

// The string belongs to the URL: the caller must not release it, and must retain it to keep it
// beyond the URL's life.
CFStringRef CFURLGetString(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    return u ? u->mCFString : NULL;
}

// Borrowed from the URL in the same way as its string.
CFURLRef CFURLGetBaseURL(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    return u ? u->mBase : NULL;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL)
{
    const __CFURL* u = AsURL(relativeURL);
    if (!u)
        return NULL;
    // Returning the same object with an added reference lets the caller release the result in
    // either case.
    if (!u->mBase) {
        CFRetain(u);
        return u;
    }
    return NewURL(u->Absolute(), NULL);
}

CFStringRef CFURLCopyScheme(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    if (!u)
        return NULL;
    // The absolute form is parsed, so a relative URL reports the scheme of its base.
    Parts p = Parse(u->Absolute());
    return p.scheme.empty() ? NULL : NUVCFStringCreateFromUTF8(p.scheme);
}

CFStringRef CFURLCopyHostName(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    if (!u)
        return NULL;
    Parts p = Parse(u->Absolute());
    if (!p.hasAuthority)
        return NULL;
    std::string host = p.authority;
    // User information ends at the last '@': "user@h:80" leaves "h:80".
    size_t at = host.rfind('@');
    if (at != std::string::npos)
        host = host.substr(at + 1);
    // A bracketed IPv6 address contains colons of its own, so the bracket ends it, not a colon:
    // "[::1]:80" gives "::1".
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        host = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        size_t colon = host.find(':');
        if (colon != std::string::npos)
            host.resize(colon);
    }
    std::string decoded;
    if (host.empty() || !PercentDecode(host, decoded))
        return NULL;
    return NUVCFStringCreateFromUTF8(decoded);
}

CFStringRef CFURLCopyPath(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    // This is the path of the URL's own text, neither resolved nor decoded.
    return u ? NUVCFStringCreateFromUTF8(Parse(u->mString).path) : NULL;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return NULL;
    std::string decoded;
    // Decoding comes after the split, so "a%2Fb" is one component and reads "a/b".
    if (!PercentDecode(LastComponent(Parse(u->Absolute()).path), decoded))
        return NULL;
    return NUVCFStringCreateFromUTF8(decoded);
}

CFStringRef CFURLCopyPathExtension(CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return NULL;
    std::string last = LastComponent(Parse(u->Absolute()).path);
    size_t dot = last.rfind('.');
    // A leading dot marks a hidden name and a final dot has nothing behind it, so ".profile" and
    // "name." have no extension; "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
        return NULL;
    std::string decoded;
    if (!PercentDecode(last.substr(dot + 1), decoded))
        return NULL;
    return NUVCFStringCreateFromUTF8(decoded);
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL)
{
    const __CFURL* u = AsURL(anURL);
    if (!u)
        return false;
    std::string path = Parse(u->mString).path;
    // With an empty path, as in "?x", the URL names its base's path, so the base decides. Only
    // text is examined, never the disk.
    if (path.empty() && u->mBase)
        return CFURLHasDirectoryPath(u->mBase);
    return !path.empty() && path.back() == '/';
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent, Boolean isDirectory)
{
    const __CFURL* u = AsURL(url);
    if (!u || !NUVCFIsType(pathComponent, kNUVCFTypeIDString))
        return NULL;
    std::string path = Parse(u->Absolute()).path;
    std::string comp = PercentEncodePath(NUVCFStringToUTF8(pathComponent), true);
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    // Leading slashes would double the separator. Slashes inside the component stay, so "b/c" adds
    // two levels.
    while (!comp.empty() && comp[0] == '/')
        comp.erase(0, 1);
    path += comp;
    if (isDirectory && path.back() != '/')
        path.push_back('/');
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return NULL;
    std::string path = Parse(u->Absolute()).path;
    // If the trailing slash stayed, the search below would find it and delete nothing from
    // "/a/b/".
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    // The slash is kept so that the result is a directory: "/a/b" gives "/a/", and "/" stays "/".
    path = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension)
{
    const __CFURL* u = AsURL(url);
    if (!u || !NUVCFIsType(extension, kNUVCFTypeIDString))
        return NULL;
    std::string path = Parse(u->Absolute()).path;
    // The directory slash is taken off and put back around the change, so "/a/" plus "txt" gives
    // "/a.txt/".
    bool dir = path.size() > 1 && path.back() == '/';
    if (dir)
        path.pop_back();
    // A slash in the extension is escaped, so it cannot start a new component.
    path += "." + PercentEncodePath(NUVCFStringToUTF8(extension), false);
    if (dir)
        path.push_back('/');
    return WithPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url)
{
    const __CFURL* u = AsURL(url);
    if (!u)
        return NULL;
    std::string path = Parse(u->Absolute()).path;
    bool dir = path.size() > 1 && path.back() == '/';
    if (dir)
        path.pop_back();
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The dot must lie past the first character of the last component. "/a/c.txt" becomes "/a/c",
    // while "/a/.b" and "/a.b/c" keep their dots.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        path.resize(dot);
    if (dir)
        path.push_back('/');
    return WithPath(u, path);
}

Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url, CFDataRef* resourceData, CFDictionaryRef* properties,
                                                 CFArrayRef, SInt32* errorCode)
{
    SInt32 err = 0;
    // Cleared up front, so each failure below leaves NULL rather than a stale pointer.
    if (resourceData) *resourceData = NULL;
    if (properties) *properties = NULL;
    const __CFURL* u = AsURL(url);
    std::string path;
    if (!u) {
        err = kCFURLImproperArgumentsError;
    } else if (!FilePath(u, true, path)) {
        err = kCFURLUnknownSchemeError;
    } else if (resourceData) {
        // Only a regular file is opened: a FIFO or a device named here is
        // refused unopened.
        std::vector<UInt8> bytes;
        int error = posixfiles::ReadRegularFile(path, bytes, SIZE_MAX);
        // In this group something exists but may not be read as a file, a directory included; the
        // next group means that the path leads nowhere.
        if (error == EACCES || error == EPERM || error == EISDIR || error == ENODEV)
            err = kCFURLResourceAccessViolationError;
        else if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG)
            err = kCFURLResourceNotFoundError;
        else if (error != 0)
            err = kCFURLUnknownError;
        else if ((*resourceData = CFDataCreate(NULL, bytes.data(), bytes.size())) == NULL)
            err = kCFURLUnknownError;  // no memory for the data
    } else if (access(path.c_str(), F_OK) != 0) {
        // When no data is asked for, the call only tests that the path exists.
        err = kCFURLResourceNotFoundError;
    }
    if (errorCode)
        *errorCode = err;
    return err == 0;
}

// With data, writes a temporary file and renames it over the target, so a reader sees the old
// contents or the new, never a part. Without data, a URL with a directory path creates that
// directory.
Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite, CFDictionaryRef, SInt32* errorCode)
{
    // Together with the process ID this gives threads and processes that write the same path at
    // once different temporary names.
    static std::atomic<unsigned> counter(0);
    SInt32 err = 0;
    const __CFURL* u = AsURL(url);
    std::string path;
    if (!u) {
        err = kCFURLImproperArgumentsError;
    } else if (!FilePath(u, true, path)) {
        err = kCFURLUnknownSchemeError;
    } else if (!dataToWrite && CFURLHasDirectoryPath(url)) {
        // EEXIST counts as success, so the call can be repeated. Missing parent directories are
        // not created.
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            err = errno == EACCES ? kCFURLResourceAccessViolationError : kCFURLUnknownError;
    } else if (!dataToWrite) {
        err = kCFURLImproperArgumentsError;
    } else {
        char suffix[64];
        snprintf(suffix, sizeof suffix, ".%d.%u.tmp", (int)getpid(), counter.fetch_add(1));
        // The temporary file sits beside the target because rename cannot cross file systems.
        std::string tmp = path + suffix;
        // O_EXCL refuses a name already taken, so the unlink below can only remove a file created
        // by this call.
        int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = (errno == EACCES || errno == EPERM || errno == EROFS) ? kCFURLResourceAccessViolationError
                                                                         : kCFURLResourceNotFoundError;
        } else {
            struct stat st;
            // The rename puts a new file in place of the old one, so the old permission bits are
            // copied over first; a file with no predecessor keeps the default mode.
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                fchmod(fd, st.st_mode & 07777);
            const UInt8* p = CFDataGetBytePtr(dataToWrite);
            size_t left = CFDataGetLength(dataToWrite);
            while (left > 0) {
                // One write may take fewer bytes than asked, so the loop goes on from where it
                // stopped; an interrupted call is repeated.
                ssize_t n = write(fd, p, left);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    err = kCFURLUnknownError;
                    break;
                }
                p += n;
                left -= n;
            }
            // Closing can report a write error that came late. It must not hide an earlier error,
            // and the descriptor is closed after a failed write too.
            if (close(fd) != 0 && !err)
                err = kCFURLUnknownError;
            // Reached without an error only once all bytes are written, so a failed write leaves
            // the old file as it was.
            if (!err && rename(tmp.c_str(), path.c_str()) != 0)
                err = errno == EACCES ? kCFURLResourceAccessViolationError : kCFURLUnknownError;
            if (err)
                unlink(tmp.c_str());
        }
    }
    if (errorCode)
        *errorCode = err;
    return err == 0;
}
