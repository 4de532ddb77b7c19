// Bundles: registry, information dictionary, resource lookup, strings
// tables; plug-ins: factories, instances and code loading.
#include <CoreFoundation/CoreFoundation.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Tests bundles and plug-ins against real directories and real code. The fixture writes one bundle
// tree into a temporary directory for the whole suite and its tests open it with CFBundleCreate,
// so the tree and its two static paths are shared state: a test may add files but must not change
// those already there. Small helpers turn CF strings and URLs into std::string for comparing; the
// Take forms release what they are given, the others only look. The plug-in test stands apart: it
// uses the bundle at CF_TEST_BUNDLE and follows its code through loading, use and unloading in one
// fixed order of calls.
std::string Str(CFStringRef s)
{
    char buf[2048];
    if (!s || !CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8))
        return "<null>";
    return buf;
}

// For the result of a Copy or Create call, whose reference the caller owns. The text is copied out
// first, since the release may free the string. Passing the result of a Get call would drop a
// reference the test does not hold.
std::string Take(CFStringRef s)
{
    std::string out = Str(s);
    if (s) CFRelease(s);
    return out;
}

std::string PathOf(CFURLRef u)
{
    char buf[2048];
    if (!u || !CFURLGetFileSystemRepresentation(u, true, (UInt8*)buf, sizeof buf))
        return "<null>";
    return buf;
}

std::string TakePath(CFURLRef u)
{
    std::string p = PathOf(u);
    if (u) CFRelease(u);
    return p;
}

CFURLRef DirURL(const std::string& path)
{
    return CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path.data(), path.size(), true);
}

// The ASSERT macros need a function that returns void, and they leave only this one: after a
// failure here the caller carries on. The directory is made through the shell, so the path must
// not hold a single quote, and it needs a slash for rfind to cut at.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::string dir = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Starts with the byte order mark FF FE and puts the low byte of each unit first: U+00E9 becomes
// E9 00. Characters above U+FFFF are already surrogate pairs in the input and pass through as two
// units.
std::string Utf16LE(const std::u16string& s)
{
    std::string out = "\xFF\xFE";
    for (char16_t c : s) {
        out.push_back((char)(c & 0xFF));
        out.push_back((char)(c >> 8));
    }
    return out;
}

class CFBundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char tmpl[] = "/tmp/cfbundleXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        sRoot = tmpl;
        sBundle = sRoot + "/Test.bundle";
        const std::string c = sBundle + "/Contents/";
        const std::string r = c + "Resources/";
        // The development region is German while the strings tables below exist only under
        // English.lproj. Resource lookup can therefore show the region's folder winning, and
        // string lookup has to go on to English.
        WriteFile(c + "Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleIdentifier</key><string>org.nuv.test.bundle</string>"
                  "<key>CFBundleExecutable</key><string>TestExec</string>"
                  "<key>CFBundleDevelopmentRegion</key><string>German</string>"
                  "<key>Custom</key><integer>7</integer></dict></plist>");
        WriteFile(c + "MacOS/TestExec", "not really code");
        WriteFile(r + "Image.png", "png");
        WriteFile(r + "sub/In.txt", "sub");
        WriteFile(r + "German.lproj/Both.nib", "de");
        WriteFile(r + "English.lproj/Both.nib", "en");
        WriteFile(r + "en.lproj/OnlyEn.txt", "en");
        WriteFile(r + "English.lproj/Localizable.strings",
                  "/* A comment with \"quotes\" */\n"
                  "\"Hello\" = \"Hallo\";\n"
                  "// line comment\n"
                  "\"Escapes\" = \"tab\\there \\\"q\\\" back\\\\slash\\nline \\U00E9\";\n"
                  "Bare = \"unquoted key\";\n"
                  "\"Caf\xC3\xA9\" = \"\xE2\x82\xAC\"; /* trailing */\n"
                  "\"Empty\" = \"\";\n");
        WriteFile(r + "English.lproj/Dialogs.strings", Utf16LE(u"/* UTF-16 */\n\"OK\" = \"D'accord \u00E9\";\n"));
        // The first entry is well formed and the second string never ends. StringsTables expects
        // even Key to be missing from this table, so a parse error must discard the entries read
        // before it.
        WriteFile(r + "English.lproj/Broken.strings", "\"Key\" = \"value\";\n\"Open\" = \"never closed;\n");
        WriteFile(r + "English.lproj/NoSemicolon.strings", "\"Key\" = \"value\"\n");
    }

    static void TearDownTestSuite()
    {
        std::string cmd = "rm -rf '" + sRoot + "'";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", sRoot.c_str());
    }

    static std::string sRoot;
    static std::string sBundle;
};

std::string CFBundleTest::sRoot;
std::string CFBundleTest::sBundle;

TEST_F(CFBundleTest, RegistryAndInfoDictionary)
{
    CFURLRef url = DirURL(sBundle);
    CFBundleRef b = CFBundleCreate(NULL, url);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CFGetRetainCount(b), 1);
    // The dots name the same directory in another way. Getting the same object back shows that the
    // registry sees through the spelling of a path. The second create hands out one more
    // reference, hence the count of 2 and the extra release.
    CFURLRef viaDots = DirURL(sBundle + "/Contents/..");
    CFBundleRef again = CFBundleCreate(NULL, viaDots);
    EXPECT_EQ(again, b);
    EXPECT_EQ(CFGetRetainCount(b), 2);
    CFRelease(again);
    CFRelease(viaDots);

    EXPECT_EQ(Str(CFBundleGetIdentifier(b)), "org.nuv.test.bundle");
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.bundle")), b);
    EXPECT_EQ(CFGetRetainCount(b), 1);  // no added reference
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.none")), nullptr);
    CFNumberRef custom = (CFNumberRef)CFBundleGetValueForInfoDictionaryKey(b, CFSTR("Custom"));
    int v = 0;
    ASSERT_NE(custom, nullptr);
    CFNumberGetValue(custom, kCFNumberIntType, &v);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(CFDictionaryGetValue(CFBundleGetInfoDictionary(b), CFSTR("CFBundleExecutable")),
              CFBundleGetValueForInfoDictionaryKey(b, kCFBundleExecutableKey));

    EXPECT_EQ(TakePath(CFBundleCopyBundleURL(b)), sBundle);
    EXPECT_EQ(TakePath(CFBundleCopyResourcesDirectoryURL(b)), sBundle + "/Contents/Resources");
    EXPECT_EQ(TakePath(CFBundleCopyExecutableURL(b)), sBundle + "/Contents/MacOS/TestExec");
    // The executable is not code: loading reports the failure and says no.
    EXPECT_FALSE(CFBundleLoadExecutable(b));
    EXPECT_FALSE(CFBundleIsExecutableLoaded(b));
    EXPECT_EQ(CFBundleGetFunctionPointerForName(b, CFSTR("anything")), nullptr);

    // This was the last reference. The registry holds none of its own, so the identifier is no
    // longer found afterwards; a reference leaked above would make the next check fail.
    CFRelease(b);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.bundle")), nullptr);
    CFURLRef nowhere = DirURL(sRoot + "/missing.bundle");
    EXPECT_EQ(CFBundleCreate(NULL, nowhere), nullptr);
    CFRelease(nowhere);
    CFRelease(url);
}

TEST_F(CFBundleTest, ResourceLookupOrder)
{
    CFURLRef url = DirURL(sBundle);
    CFBundleRef b = CFBundleCreate(NULL, url);
    ASSERT_NE(b, nullptr);
    const std::string r = sBundle + "/Contents/Resources/";
    EXPECT_EQ(TakePath(CFBundleCopyResourceURL(b, CFSTR("Image"), CFSTR("png"), NULL)), r + "Image.png");
    EXPECT_EQ(TakePath(CFBundleCopyResourceURL(b, CFSTR("Image.png"), NULL, NULL)), r + "Image.png");
    EXPECT_EQ(TakePath(CFBundleCopyResourceURL(b, CFSTR("In"), CFSTR("txt"), CFSTR("sub"))), r + "sub/In.txt");
    // The development region's folder comes before English.
    EXPECT_EQ(TakePath(CFBundleCopyResourceURL(b, CFSTR("Both"), CFSTR("nib"), NULL)), r + "German.lproj/Both.nib");
    // No German file has this name, so the search goes on to the next language, whose folder may
    // carry the short code en as well as the name English.
    EXPECT_EQ(TakePath(CFBundleCopyResourceURL(b, CFSTR("OnlyEn"), CFSTR("txt"), NULL)), r + "en.lproj/OnlyEn.txt");
    EXPECT_EQ(CFBundleCopyResourceURL(b, CFSTR("Missing"), CFSTR("png"), NULL), nullptr);
    CFRelease(b);
    CFRelease(url);
}

TEST_F(CFBundleTest, StringsTables)
{
    CFURLRef url = DirURL(sBundle);
    CFBundleRef b = CFBundleCreate(NULL, url);
    ASSERT_NE(b, nullptr);
    // want is what comes back for a key in a table, where a NULL table means Localizable. A key
    // that is found wins even with an empty value, so Empty does not give dflt. One that is not
    // found gives the value passed in, or the key itself when that value is NULL or empty. A table
    // that is absent or does not parse behaves like a missing key.
    struct { CFStringRef key; CFStringRef value; CFStringRef table; const char* want; } cases[] = {
        { CFSTR("Hello"), NULL, NULL, "Hallo" },
        { CFSTR("Escapes"), NULL, NULL, "tab\there \"q\" back\\slash\nline \xC3\xA9" },
        { CFSTR("Bare"), NULL, CFSTR("Localizable"), "unquoted key" },
        { CFSTR("Caf\u00E9"), NULL, NULL, "\xE2\x82\xAC" },
        { CFSTR("Empty"), CFSTR("dflt"), NULL, "" },
        { CFSTR("OK"), NULL, CFSTR("Dialogs"), "D'accord \xC3\xA9" },
        { CFSTR("Missing"), NULL, NULL, "Missing" },
        { CFSTR("Missing"), CFSTR(""), NULL, "Missing" },
        { CFSTR("Missing"), CFSTR("Given"), NULL, "Given" },
        { CFSTR("Hello"), NULL, CFSTR("NoSuchTable"), "Hello" },
        { CFSTR("Key"), NULL, CFSTR("Broken"), "Key" },
        { CFSTR("Key"), NULL, CFSTR("NoSemicolon"), "Key" },
    };
    for (auto& c : cases) {
        CFStringRef got = CFBundleCopyLocalizedString(b, c.key, c.value, c.table);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(Str(got), c.want) << Str(c.key) << " in " << Str(c.table);
        CFRelease(got);
    }
    CFStringRef viaMacro = CFCopyLocalizedStringFromTableInBundle(CFSTR("OK"), CFSTR("Dialogs"), b, "comment");
    EXPECT_EQ(Take(viaMacro), "D'accord \xC3\xA9");
    // The host program has no tables: the key comes back.
    EXPECT_EQ(Take(CFCopyLocalizedString(CFSTR("Host key"), "")), "Host key");
    CFRelease(b);
    CFRelease(url);
}

TEST_F(CFBundleTest, DamagedStringsTablesNeverCrash)
{
    // A damaged table either still reads or counts as missing (the key comes
    // back); it never crashes or reads past the file.
    const std::string good = "/* c */ \"A\" = \"x\\ty \\U00E9\";\n// l\nB = \"z\";\n\"C\";\n";
    const char kNasty[] = "\"\\;=/*\n\xFF\xFE\0U";
    std::mt19937 rng(99);
    CFURLRef url = DirURL(sBundle);
    CFBundleRef b = CFBundleCreate(NULL, url);
    ASSERT_NE(b, nullptr);
    for (int round = 0; round < 300; round++) {
        std::string doc = good;
        if (round % 50 == 0)
            doc = "\xFF\xFE" + doc;  // UTF-16 marker over UTF-8 bytes
        size_t pos = rng() % doc.size();
        switch (rng() % 3) {
        case 0: doc[pos] = kNasty[rng() % (sizeof kNasty - 1)]; break;
        case 1: doc.erase(pos, 1 + rng() % 4); break;
        default: doc.insert(pos, 1, kNasty[rng() % (sizeof kNasty - 1)]); break;
        }
        // A new name each round makes the bundle look for a new file, whatever it may remember of
        // tables read before. The files stay in the shared tree until the suite ends.
        std::string table = "Fuzz" + std::to_string(round);
        WriteFile(sBundle + "/Contents/Resources/" + table + ".strings", doc);
        CFStringRef t = CFStringCreateWithCString(NULL, table.c_str(), kCFStringEncodingASCII);
        CFStringRef got = CFBundleCopyLocalizedString(b, CFSTR("A"), NULL, t);
        // Either answer will do: the value if the entry for A survived the damage, the key if it
        // did not. Only NULL is wrong here.
        ASSERT_NE(got, nullptr);
        CFRelease(got);
        CFRelease(t);
    }
    CFRelease(b);
    CFRelease(url);
}

TEST_F(CFBundleTest, RegistryIsSafeFromThreads)
{
    CFURLRef url = DirURL(sBundle);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        // The threads share the URL pointer without a reference of their own, so it must not be
        // released before they are joined. Each round creates and drops the bundle, so a last
        // release in one thread can meet a create or a lookup of the same bundle in another.
        threads.emplace_back([url] {
            for (int i = 0; i < 50; i++) {
                CFBundleRef b = CFBundleCreate(NULL, url);
                if (b) {
                    CFStringRef s = CFBundleCopyLocalizedString(b, CFSTR("Hello"), NULL, NULL);
                    CFRelease(s);
                    CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.bundle"));
                    CFRelease(b);
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.bundle")), nullptr);
    CFRelease(url);
}

TEST(CFPlugIn, FactoriesInstancesAndUnloading)
{
    const std::string bundlePath = CF_TEST_BUNDLE;
    CFUUIDRef type = CFUUIDCreateFromString(NULL, CFSTR("A1B2C3D4-E5F6-4708-990A-1B2C3D4E5F60"));
    CFUUIDRef factory = CFUUIDCreateFromString(NULL, CFSTR("11223344-5566-4777-8899-AABBCCDDEEF0"));
    CFUUIDRef otherType = CFUUIDCreateFromString(NULL, CFSTR("B0B0B0B0-0000-4000-8000-000000000002"));
    CFUUIDRef brokenFactory = CFUUIDCreateFromString(NULL, CFSTR("0F0F0F0F-0000-4000-8000-000000000001"));

    CFURLRef url = DirURL(bundlePath);
    CFPlugInRef plugIn = CFPlugInCreate(NULL, url);
    CFRelease(url);
    ASSERT_NE(plugIn, nullptr);
    EXPECT_EQ(CFPlugInGetBundle(plugIn), plugIn);
    std::string exe = TakePath(CFBundleCopyExecutableURL(plugIn));
    // Creating the plug-in makes its factory known, as the search below shows, without loading its
    // code: both the bundle's own flag and the check by path must still say no.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(plugIn));
    EXPECT_FALSE(NUVCFIsCodeLoadedAtPath(exe.c_str()));

    CFArrayRef factories = CFPlugInFindFactoriesForPlugInType(type);
    ASSERT_EQ(CFArrayGetCount(factories), 1);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(factories, 0), factory));
    CFRelease(factories);
    // A factory's UUID used as a type matches nothing. The answer is an empty array, not NULL, and
    // is still the caller's to release.
    CFArrayRef none = CFPlugInFindFactoriesForPlugInType(factory);
    EXPECT_EQ(CFArrayGetCount(none), 0);
    CFRelease(none);

    // Unknown pairs and a missing factory function make nothing.
    EXPECT_EQ(CFPlugInInstanceCreate(NULL, factory, otherType), nullptr);
    EXPECT_EQ(CFPlugInInstanceCreate(NULL, brokenFactory, otherType), nullptr);

    void* instance = CFPlugInInstanceCreate(NULL, factory, type);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(*(int*)instance, 4242);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn));
    EXPECT_TRUE(NUVCFIsCodeLoadedAtPath(exe.c_str()));
    // The call goes through this signature unchecked, so it must match the function in the
    // plug-in. The pointer is good only while the code stays loaded, which is why it is looked up
    // again after the reload below.
    typedef int (*DestroyFn)(void*);
    DestroyFn destroy = (DestroyFn)CFBundleGetFunctionPointerForName(plugIn, CFSTR("CFTestPlugInDestroy"));
    ASSERT_NE(destroy, nullptr);

    // The instance keeps the plug-in and its code after the host lets go.
    CFRelease(plugIn);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.cfplugin")), plugIn);
    CFBundleUnloadExecutable(plugIn);  // refused while an instance lives
    EXPECT_TRUE(NUVCFIsCodeLoadedAtPath(exe.c_str()));

    // Ending the last instance runs inside the plug-in's code: the code stays
    // until the next safe point.
    EXPECT_EQ(destroy(instance), 4242);
    EXPECT_TRUE(NUVCFIsCodeLoadedAtPath(exe.c_str()));
    NUVCFPlugInReleaseUnused();
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.nuv.test.cfplugin")), nullptr);
#ifndef NUV_SANITIZED
    // (The sanitizers' runtime may keep a closed module mapped.)
    EXPECT_FALSE(NUVCFIsCodeLoadedAtPath(exe.c_str()));
#endif

    // A new plug-in object loads the code again.
    url = DirURL(bundlePath);
    plugIn = CFPlugInCreate(NULL, url);
    CFRelease(url);
    instance = CFPlugInInstanceCreate(NULL, factory, type);
    ASSERT_NE(instance, nullptr);
    destroy = (DestroyFn)CFBundleGetFunctionPointerForName(plugIn, CFSTR("CFTestPlugInDestroy"));
    EXPECT_EQ(destroy(instance), 4242);
    CFRelease(plugIn);
    NUVCFPlugInReleaseUnused();

    CFRelease(brokenFactory);
    CFRelease(otherType);
    CFRelease(factory);
    CFRelease(type);
}

} // namespace
