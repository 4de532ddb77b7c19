/*
 * Tests resource files written as XML property lists, with string lists under STR# and pictures
 * under PICT, each keyed by resource ID. An opened file becomes the current one, and a lookup
 * starts there and goes on to files opened earlier, not later. The current file is shared by the
 * whole process, so the fixture saves it before a test and sets it again afterwards. The tests
 * write a file, open it through an FSSpec and read it back with GetIndString or GetResource,
 * checking ResError after the calls.
 */
#include <Carbon/MacMemory.h>
#include <Carbon/Resources.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The body is inserted as it is, without escaping or checking, which lets tests build lists of the
// wrong shape.
std::string Plist(std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" + body + "</plist>\n";
}

// Takes the inside of the STR# dictionary: pairs of an ID as key and an array of strings.
std::string StringLists(std::string const& lists)
{
    return Plist("<dict><key>STR#</key><dict>" + lists + "</dict></dict>");
}

class ResourceManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/nuvrsrcXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        mSaved = CurResFile();
    }
    void TearDown() override
    {
        UseResFile(mSaved);
        std::string command = "rm -rf '" + mDir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Replaces a file of the same name and writes the bytes unchanged. It does not create folders,
    // so any folder in the relative path has to exist already.
    std::string Write(std::string const& relative, std::string const& bytes)
    {
        std::string path = mDir + "/" + relative;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // Goes from path to FSRef to FSSpec and opens that, which on success also makes the file
    // current. The result is a positive number, or -1 on failure.
    ResFileRefNum Open(std::string const& relative)
    {
        std::string path = mDir + "/" + relative;
        FSRef ref;
        FSSpec spec;
        // If the file cannot be named, an FSSpec is put together from the bare name instead. The
        // open call then still gets a filled record and reports the failure itself, as for
        // missing.rsrc.
        if (FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, nullptr) != noErr ||
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr) {
            Str255 name;
            name[0] = static_cast<UInt8>(relative.size());
            std::memcpy(name + 1, relative.data(), relative.size());
            FSMakeFSSpec(kVolumeRefNum, 0, name, &spec);
        }
        return FSpOpenResFile(&spec, fsRdPerm);
    }

    static std::string Get(SInt16 list, SInt16 index)
    {
        Str255 text;
        // The filler makes the length byte 85. An empty result therefore proves that GetIndString
        // set the length to 0, as an untouched buffer would give 85 letters U.
        std::memset(text, 0x55, sizeof(text));
        GetIndString(text, list, index);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }

    std::string mDir;
    ResFileRefNum mSaved = 0;
};

}  // namespace

TEST_F(ResourceManager, ReadsStringListsAlongTheChain)
{
    // The bytes C3 A9 are an e with an acute accent in UTF-8; in Mac Roman it is the single byte
    // 8E.
    Write("errors.rsrc", StringLists("<key>-8900</key><array><string>first error</string>"
                                     "<string>second \xC3\xA9rror</string></array>"
                                     "<key>128</key><array><string>older</string></array>"));
    Write("newer.rsrc", StringLists("<key>128</key><array><string>newer</string></array>"));

    ResFileRefNum errors = Open("errors.rsrc");
    ASSERT_GT(errors, 0);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), errors);
    // Both files have a list 128. This one is opened last and so is searched first, which is why
    // the table expects "newer".
    ResFileRefNum newer = Open("newer.rsrc");
    ASSERT_GT(newer, 0);
    EXPECT_EQ(CurResFile(), newer);

    struct Case {
        SInt16 list, index;
        char const* expected;
        OSErr error;
    };
    // Strings come out in the system encoding (Mac Roman here).
    Case cases[] = {{-8900, 1, "first error", noErr}, {-8900, 2, "second \x8Error", noErr},
                    {-8900, 3, "", resNotFound},      {-8900, 0, "", resNotFound},
                    {128, 1, "newer", noErr},         {999, 1, "", resNotFound}};
    // Indexes count from 1, so in the list of two strings both 0 and 3 give an empty string and
    // resNotFound.
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.index));
        // In the expected text the escape \x8E ends before the letter r, so "\x8Error" is the byte
        // 8E followed by "rror".
        EXPECT_EQ(Get(c.list, c.index), c.expected);
        EXPECT_EQ(ResError(), c.error);
    }

    // The older file as current does not see the newer one.
    UseResFile(errors);
    EXPECT_EQ(Get(128, 1), "older");
    // With 0 as the current file none of the opened files is searched, although both are still
    // open.
    UseResFile(0);
    EXPECT_EQ(Get(-8900, 1), "");
    UseResFile(12345);
    EXPECT_EQ(ResError(), resFNotFound);

    UseResFile(newer);
    // Closing the current file hands its place to the one opened before it, so list 128 is found
    // in the older file again.
    CloseResFile(newer);
    EXPECT_EQ(CurResFile(), errors);
    EXPECT_EQ(Get(128, 1), "older");
    CloseResFile(errors);
    EXPECT_EQ(Get(-8900, 1), "");
    // The number is no longer open, so a second close reports resFNotFound.
    CloseResFile(errors);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResourceManager, MissingOrMalformedFilesGiveMinusOne)
{
    struct Case {
        char const* name;
        std::string bytes;
    };
    // Each row spoils one thing. IDs have to fit a signed 16-bit number, which 40000 and -40000 do
    // not, and the truncated text is cut at 120 bytes, inside the DOCTYPE declaration.
    Case cases[] = {
        {"not xml", "STR# = garbage"},
        {"truncated", StringLists("<key>1</key><array><string>x</string>").substr(0, 120)},
        {"root is an array", Plist("<array><string>x</string></array>")},
        {"STR# not a dictionary", Plist("<dict><key>STR#</key><string>x</string></dict>")},
        {"id not a number", StringLists("<key>abc</key><array><string>x</string></array>")},
        {"id out of range", StringLists("<key>40000</key><array><string>x</string></array>")},
        {"list not an array", StringLists("<key>1</key><string>x</string>")},
        {"entry not a string", StringLists("<key>1</key><array><integer>3</integer></array>")},
        {"PICT not a dictionary", Plist("<dict><key>PICT</key><data>AQID</data></dict>")},
        {"picture not data", Plist("<dict><key>PICT</key><dict><key>128</key><string>x</string></dict></dict>")},
        {"picture id not a number", Plist("<dict><key>PICT</key><dict><key>x</key><data>AQID</data></dict></dict>")},
        {"picture id out of range",
         Plist("<dict><key>PICT</key><dict><key>-40000</key><data>AQID</data></dict></dict>")},
        {"empty file", ""},
    };
    // A failed open must not change the current file, so each row is compared with this value.
    ResFileRefNum before = CurResFile();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.rsrc", c.bytes);
        EXPECT_EQ(Open("bad.rsrc"), -1);
        // The rows ask for some error, not for a particular one.
        EXPECT_NE(ResError(), noErr);
        EXPECT_EQ(CurResFile(), before);
    }
    EXPECT_EQ(Open("missing.rsrc"), -1);
    EXPECT_NE(ResError(), noErr);

    // A map without string lists opens.
    Write("empty.rsrc", Plist("<dict/>"));
    ResFileRefNum empty = Open("empty.rsrc");
    EXPECT_GT(empty, 0);
    CloseResFile(empty);
}

TEST_F(ResourceManager, OpensABundlesResourceMap)
{
    std::string bundle = mDir + "/Test.plugin";
    // The folders are made first because Write creates files alone.
    ASSERT_EQ(system(("mkdir -p '" + bundle + "/Contents/Resources'").c_str()), 0);
    Write("Test.plugin/Contents/Info.plist",
          Plist("<dict><key>CFBundleIdentifier</key><string>com.example.rsrctest</string>"
                "<key>CFBundleExecutable</key><string>TestPlugin</string></dict>"));
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<UInt8 const*>(bundle.c_str()), static_cast<CFIndex>(bundle.size()), true);
    CFBundleRef ref = CFBundleCreate(nullptr, url);
    ASSERT_NE(ref, nullptr);

    // The bundle is valid but has no resource file yet, so this fails.
    EXPECT_EQ(CFBundleOpenBundleResourceMap(ref), -1);
    EXPECT_NE(ResError(), noErr);

    // The file takes its name from CFBundleExecutable, TestPlugin, and not from the folder
    // Test.plugin.
    Write("Test.plugin/Contents/Resources/TestPlugin.rsrc",
          StringLists("<key>-8900</key><array><string>from the bundle</string></array>"));
    // The same bundle object is asked again, so the earlier failure must not have been remembered.
    ResFileRefNum map = CFBundleOpenBundleResourceMap(ref);
    ASSERT_GT(map, 0);
    EXPECT_EQ(Get(-8900, 1), "from the bundle");
    CFBundleCloseBundleResourceMap(ref, map);
    EXPECT_EQ(Get(-8900, 1), "");

    CFRelease(ref);
    CFRelease(url);
}

TEST_F(ResourceManager, PicturesAreCopiedOutAlongTheChain)
{
    // AQID: the bytes 1 2 3; BAUG: 4 5 6.
    Write("older.rsrc", Plist("<dict><key>PICT</key><dict><key>128</key><data>AQID</data>"
                              "<key>-4</key><data></data></dict></dict>"));
    Write("newer.rsrc", Plist("<dict><key>STR#</key><dict/><key>PICT</key><dict>"
                              "<key>128</key><data>BAUG</data></dict></dict>"));
    ResFileRefNum older = Open("older.rsrc");
    ASSERT_GT(older, 0);
    ResFileRefNum newer = Open("newer.rsrc");
    ASSERT_GT(newer, 0);
    // Counted after both files are open, so the difference covers just the handles that the
    // lookups give out.
    long liveBefore = HarnessLiveHandleCount();

    struct Case {
        ResFileRefNum current;
        ResType type;
        ResID id;
        std::string bytes;  // empty with found false: no handle
        bool found;
    };
    Case cases[] = {
        {newer, 'PICT', 128, "\x04\x05\x06", true},  // the newer file first
        {older, 'PICT', 128, "\x01\x02\x03", true},  // never a file opened later
        {newer, 'PICT', -4, "", true},                 // found along the chain, empty
        {newer, 'PICT', 129, "", false},
        {newer, 'STR#', 128, "", false},  // string lists are read with GetIndString
        {0, 'PICT', 128, "", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.id));
        // The current file is set for each row, because it decides where the search starts.
        UseResFile(c.current);
        Handle h = GetResource(c.type, c.id);
        if (!c.found) {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(ResError(), resNotFound);
            continue;
        }
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ResError(), noErr);
        // The length comes from the handle. For the picture with ID -4 it is 0, which is still a
        // found resource with a handle of its own, unlike a missing one.
        EXPECT_EQ(std::string(*h, static_cast<size_t>(GetHandleSize(h))), c.bytes);
        // The caller owns the copy and gives it back here; the count after the loop would show one
        // left over.
        ReleaseResource(h);
        EXPECT_EQ(ResError(), noErr);
    }
    EXPECT_EQ(HarnessLiveHandleCount(), liveBefore) << "every handle given back";

    // A handle outlives its file, and only handles of ours are released.
    UseResFile(newer);
    Handle kept = GetResource('PICT', 128);
    ASSERT_NE(kept, nullptr);
    CloseResFile(newer);
    EXPECT_EQ(std::string(*kept, 3), "\x04\x05\x06");
    Handle foreign = NewHandle(4);
    ReleaseResource(foreign);
    EXPECT_EQ(ResError(), resNotFound);
    // The refused handle still has its four bytes, so it was not freed and is left for
    // DisposeHandle.
    EXPECT_EQ(GetHandleSize(foreign), 4);
    DisposeHandle(foreign);
    ReleaseResource(kept);
    EXPECT_EQ(ResError(), noErr);
    ReleaseResource(kept);
    EXPECT_EQ(ResError(), resNotFound) << "a second release changes nothing";
    ReleaseResource(NULL);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(HarnessLiveHandleCount(), liveBefore);
    CloseResFile(older);
}
