// URLs: file paths, resolution, path components and file resources.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks CFURL against literal expectations in both directions: paths become URL strings and come
// back, relative references are resolved against a base, and bytes are written and read through a
// file's URL. Tests build their own URLs and release what the Create and Copy functions hand back.
// Two small helpers turn CFStrings into std::string so that a mismatch prints readable text; this
// one borrows its argument and the other consumes it, so the choice between them must follow the
// Get or Copy rule of the call being checked.
std::string Str(CFStringRef s)
{
    char buf[2048];
    // NULL and a string that does not fit the buffer as UTF-8 both give the marker, so a
    // comparison fails with a message instead of crashing.
    if (!s || !CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8))
        return "<null>";
    return buf;
}

// Copies the text out before releasing, so it is meant for results of Copy calls. Given the result
// of CFURLGetString it would release a string that the URL still owns.
std::string Take(CFStringRef s)
{
    std::string out = Str(s);
    if (s) CFRelease(s);
    return out;
}

// The caller owns the result. dir decides whether the URL is a directory URL, and so whether its
// string ends in a slash.
CFURLRef FileURL(const char* path, bool dir)
{
    CFStringRef s = CFStringCreateWithCString(NULL, path, kCFStringEncodingUTF8);
    CFURLRef u = CFURLCreateWithFileSystemPath(NULL, s, kCFURLPOSIXPathStyle, dir);
    CFRelease(s);
    return u;
}

TEST(CFURL, FileSystemPaths)
{
    CFURLRef u = FileURL("/tmp/a dir/caf\xC3\xA9.txt", false);
    ASSERT_NE(u, nullptr);
    // The space becomes %20 and the two UTF-8 bytes of the accented letter, C3 A9, become %C3%A9.
    // The path and component calls below give the decoded form back.
    EXPECT_EQ(Str(CFURLGetString(u)), "file:///tmp/a%20dir/caf%C3%A9.txt");
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(u, kCFURLPOSIXPathStyle)), "/tmp/a dir/caf\xC3\xA9.txt");
    EXPECT_EQ(Take(CFURLCopyScheme(u)), "file");
    EXPECT_EQ(Take(CFURLCopyLastPathComponent(u)), "caf\xC3\xA9.txt");
    EXPECT_EQ(Take(CFURLCopyPathExtension(u)), "txt");
    EXPECT_FALSE(CFURLHasDirectoryPath(u));
    UInt8 buf[256];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(u, true, buf, sizeof buf));
    EXPECT_STREQ((char*)buf, "/tmp/a dir/caf\xC3\xA9.txt");
    // Five bytes cannot hold this path and its terminator, so failure is expected rather than a
    // shortened path.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(u, true, buf, 5));

    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(NULL, u);
    EXPECT_EQ(Str(CFURLGetString(parent)), "file:///tmp/a%20dir/");
    EXPECT_TRUE(CFURLHasDirectoryPath(parent));
    CFURLRef child = CFURLCreateCopyAppendingPathComponent(NULL, parent, CFSTR("sub"), true);
    EXPECT_EQ(Str(CFURLGetString(child)), "file:///tmp/a%20dir/sub/");
    CFURLRef file = CFURLCreateCopyAppendingPathComponent(NULL, child, CFSTR("x.plist"), false);
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle)), "/tmp/a dir/sub/x.plist");
    CFRelease(file);
    CFRelease(child);
    CFRelease(parent);
    CFRelease(u);

    const UInt8 rep[] = "/var/tmp/dir";
    // The length leaves out the array's terminating zero: sizeof rep is 13 and the path has 12
    // bytes.
    CFURLRef d = CFURLCreateFromFileSystemRepresentation(NULL, rep, sizeof rep - 1, true);
    EXPECT_EQ(Str(CFURLGetString(d)), "file:///var/tmp/dir/");
    // The closing slash belongs to the URL string only; the POSIX path comes back without it.
    EXPECT_EQ(Take(CFURLCopyFileSystemPath(d, kCFURLPOSIXPathStyle)), "/var/tmp/dir");
    CFRelease(d);

    // A relative path is relative to the current directory.
    CFURLRef rel = FileURL("some/file", false);
    CFURLRef abs = CFURLCopyAbsoluteURL(rel);
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(abs, true, buf, sizeof buf));
    EXPECT_EQ(std::string((char*)buf), std::string(cwd) + "/some/file");
    CFRelease(abs);
    CFRelease(rel);
}

// A file URL's path, with its escapes decoded, whatever else the URL holds;
// a URL naming another host names no file here.
TEST(CFURL, FileURLStringsGiveTheirPaths)
{
    // A null path marks a URL that must yield no path. A bare ? or # ends the path, while the
    // escaped forms are part of it: /tmp/x?q=1 gives /tmp/x, but /tmp/x%3Fy%23z gives /tmp/x?y#z.
    struct { const char* url; const char* path; } const cases[] = {
        { "file:///tmp/a%20b", "/tmp/a b" },
        { "file:///tmp/%41%62", "/tmp/Ab" },
        { "file:///tmp/caf%C3%A9", "/tmp/caf\xC3\xA9" },
        { "file:///tmp/dir/", "/tmp/dir" },
        { "file:///", "/" },
        { "file:///tmp/x?q=1", "/tmp/x" },
        { "file:///tmp/x#part", "/tmp/x" },
        { "file:///tmp/x%3Fy%23z", "/tmp/x?y#z" },
        { "file://localhost/tmp/x", "/tmp/x" },
        { "file:/tmp/x", "/tmp/x" },
        { "file://other.example/tmp/x", nullptr },
        { "http:///tmp/x", nullptr },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        CFStringRef s = CFStringCreateWithCString(NULL, c.url, kCFStringEncodingASCII);
        CFURLRef u = CFURLCreateWithString(NULL, s, NULL);
        CFRelease(s);
        ASSERT_NE(u, nullptr);
        UInt8 buf[256];
        // These URLs are absolute already, so asking for resolution must make no difference.
        for (Boolean resolve : { Boolean(true), Boolean(false) }) {
            bool made = CFURLGetFileSystemRepresentation(u, resolve, buf, sizeof buf);
            EXPECT_EQ(made, c.path != nullptr);
            if (made && c.path != nullptr) {
                EXPECT_STREQ((char*)buf, c.path);
            }
        }
        EXPECT_EQ(Take(CFURLCopyFileSystemPath(u, kCFURLPOSIXPathStyle)), c.path ? c.path : "<null>");
        CFRelease(u);
    }
}

TEST(CFURL, StringsAndResolution)
{
    CFURLRef base = CFURLCreateWithString(NULL, CFSTR("http://host.example:8080/a/b/c?q=1"), NULL);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Take(CFURLCopyHostName(base)), "host.example");
    // The base path is /a/b/c, so d replaces c and ../d climbs one level further, to /a/d. A lone
    // query keeps the path but replaces the base's own query.
    struct { const char* ref; const char* want; } cases[] = {
        { "d", "http://host.example:8080/a/b/d" },
        { "../d", "http://host.example:8080/a/d" },
        { "/x/./y/../z", "http://host.example:8080/x/z" },
        { "?r=2", "http://host.example:8080/a/b/c?r=2" },
        { "//other/p", "http://other/p" },
        { "file:///etc/hosts", "file:///etc/hosts" },
    };
    for (auto& c : cases) {
        CFStringRef s = CFStringCreateWithCString(NULL, c.ref, kCFStringEncodingASCII);
        CFURLRef u = CFURLCreateWithString(NULL, s, base);
        ASSERT_NE(u, nullptr) << c.ref;
        CFURLRef a = CFURLCopyAbsoluteURL(u);
        EXPECT_EQ(Str(CFURLGetString(a)), c.want) << c.ref;
        CFRelease(a);
        CFRelease(u);
        CFRelease(s);
    }
    CFRelease(base);
    // None of these is escaped on the caller's behalf: creation returns NULL.
    const char* invalid[] = { "has space", "bad%zzescape", "caf\xC3\xA9" };
    for (const char* t : invalid) {
        CFStringRef s = CFStringCreateWithCString(NULL, t, kCFStringEncodingUTF8);
        EXPECT_EQ(CFURLCreateWithString(NULL, s, NULL), nullptr) << t;
        CFRelease(s);
    }
    CFURLRef http = CFURLCreateWithString(NULL, CFSTR("http://h/p"), NULL);
    UInt8 buf[64];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(http, true, buf, sizeof buf));
    CFRelease(http);
}

TEST(CFURL, ReadAndReplaceFileResources)
{
    // mkdtemp replaces the Xs in place, so this must be a writable array.
    char dir[] = "/tmp/cfurlXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/file.bin";
    CFURLRef u = FileURL(path.c_str(), false);
    CFDataRef data = NULL;
    SInt32 err = 0;
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(NULL, u, &data, NULL, NULL, &err));
    EXPECT_EQ(err, kCFURLResourceNotFoundError);
    EXPECT_EQ(data, nullptr);

    CFDataRef first = CFDataCreate(NULL, (const UInt8*)"first version, long", 19);
    ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(u, first, NULL, &err));
    EXPECT_EQ(err, 0);
    // Shorter than the first contents, 3 bytes against 19, so any leftover tail would make the
    // comparison fail.
    CFDataRef second = CFDataCreate(NULL, (const UInt8*)"2nd", 3);
    ASSERT_TRUE(CFURLWriteDataAndPropertiesToResource(u, second, NULL, &err));
    ASSERT_TRUE(CFURLCreateDataAndPropertiesFromResource(NULL, u, &data, NULL, NULL, &err));
    EXPECT_TRUE(CFEqual(data, second));
    CFRelease(data);

    CFURLRef dirURL = FileURL(dir, true);
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(NULL, dirURL, &data, NULL, NULL, &err));
    EXPECT_NE(err, 0);
    CFURLRef missingDir = FileURL((std::string(dir) + "/nodir/f").c_str(), false);
    EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(missingDir, second, NULL, &err));
    EXPECT_NE(err, 0);

    CFRelease(missingDir);
    CFRelease(dirURL);
    CFRelease(second);
    CFRelease(first);
    CFRelease(u);
    // rmdir removes only an empty directory, so the file goes first.
    unlink(path.c_str());
    rmdir(dir);
}

} // namespace
