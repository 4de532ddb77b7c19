/*
 * Drives the harness functions that build a print session with its three tickets, save and load
 * print settings, and list a ticket's items. The fixture gives each test a new temporary folder
 * and a landscape session and removes both afterwards; a test that makes another session releases
 * it itself. Tickets are borrowed from their session and die with it. The file tests look at
 * inodes and folder entries, not only at return codes, to show how a save replaces a file and what
 * it leaves alone.
 */
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "../support/NotRegularFiles.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Passed for both index arguments of a lookup, so that items at the top level of a ticket are
// found.
const UInt32 kTop = kPMTopLevel;

class HarnessSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be a writable array, because mkdtemp puts the chosen name over the X characters.
        char pattern[] = "/tmp/nuv-print-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        mDir = pattern;
        ASSERT_EQ(noErr, HarnessCreatePrintSession("Ardex", "/tmp/ARDEX.PPD", "usb://Ardex/C9", kPMLandscape, &mSession));
    }
    void TearDown() override
    {
        // A test that releases the session itself must set mSession to NULL, or it would be
        // released twice here.
        if (mSession != NULL)
            PMRelease(mSession);
        std::string command = "rm -rf '" + mDir + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }

    // readdir promises no order, so callers compare a single name or just the count. A folder that
    // cannot be opened gives an empty list.
    std::vector<std::string> DirEntries()
    {
        std::vector<std::string> names;
        DIR* dir = opendir(mDir.c_str());
        while (dir != NULL) {
            struct dirent* entry = readdir(dir);
            if (entry == NULL)
                break;
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (dir != NULL)
            closedir(dir);
        return names;
    }

    // Writes text.size() bytes in binary mode, so zero bytes in the text reach the file. The
    // stream closes on return, before the caller reads the file.
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    PMPrintSession mSession = NULL;
    std::string mDir;
};

// The session does not hold ticket pointers but CFNumbers with 32-bit handles. PMTicketFromHandle
// turns a handle back into the ticket, and it must be the very same pointer that the harness
// getter returns.
TEST_F(HarnessSessionTest, SessionDataHoldsHandlesOfThreeTicketsOfTheirTypes)
{
    struct Case {
        CFStringRef sessionKey;
        const char* type;
        OSStatus (*get)(PMPrintSession, PMTicketRef*);
    } cases[] = {
        { kPDE_PMPrintSettingsRef, kPMPrintSettingsTicketTypeStr, HarnessGetPrintSettingsTicket },
        { kPDE_PMPrinterInfoRef, kPMPrinterInfoTicketTypeStr, HarnessGetPrinterInfoTicket },
        { kPDE_PMPageFormatRef, kPMPageFormatTicketTypeStr, HarnessGetPageFormatTicket },
    };
    for (const Case& c : cases) {
        CFTypeRef data = NULL;
        ASSERT_EQ(noErr, PMSessionGetDataFromSession(mSession, c.sessionKey, &data));
        // Checked before the cast below, since CFNumberGetValue needs a real CFNumber.
        ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(data));
        SInt32 handle = 0;
        ASSERT_TRUE(CFNumberGetValue((CFNumberRef)data, kCFNumberSInt32Type, &handle));
        PMTicketRef fromHandle = NULL;
        ASSERT_EQ(noErr, PMTicketFromHandle(handle, &fromHandle));
        PMTicketRef fromHarness = NULL;
        ASSERT_EQ(noErr, c.get(mSession, &fromHarness));
        EXPECT_EQ(fromHandle, fromHarness);
        CFStringRef type = NULL;
        ASSERT_EQ(noErr, PMTicketGetType(fromHandle, &type));
        EXPECT_EQ(c.type, ToUTF8(type));
    }

    PMTicketRef info = NULL;
    ASSERT_EQ(noErr, HarnessGetPrinterInfoTicket(mSession, &info));
    // Starts as the opposite of the expected answer, so a call that returns noErr without writing
    // the result is noticed.
    Boolean contains = false;
    EXPECT_EQ(noErr, PMTicketContainsItem(info, kTop, kTop, CFSTR(kPMCompiledPPDKeyStr), &contains));
    EXPECT_TRUE(contains);
    PMTicketRef format = NULL;
    ASSERT_EQ(noErr, HarnessGetPageFormatTicket(mSession, &format));
    SInt32 orientation = 0;
    EXPECT_EQ(noErr, PMTicketGetSInt32(format, kTop, kTop, CFSTR(kPMOrientationKeyStr), &orientation));
    EXPECT_EQ(kPMLandscape, orientation);

    // A second orientation shows that the value comes from the argument and is not fixed. From
    // here format belongs to the reverse session and must not be used after its release.
    PMPrintSession reverse = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession("Ardex", NULL, NULL, kPMReversePortrait, &reverse));
    ASSERT_EQ(noErr, HarnessGetPageFormatTicket(reverse, &format));
    EXPECT_EQ(noErr, PMTicketGetSInt32(format, kTop, kTop, CFSTR(kPMOrientationKeyStr), &orientation));
    EXPECT_EQ(kPMReversePortrait, orientation);
    PMRelease(reverse);
}

TEST_F(HarnessSessionTest, WithoutPPDThePrinterInfoTicketHasNoCompiledPPD)
{
    PMPrintSession bare = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession("Other", NULL, NULL, kPMPortrait, &bare));
    PMTicketRef info = NULL;
    ASSERT_EQ(noErr, HarnessGetPrinterInfoTicket(bare, &info));
    Boolean contains = true;
    EXPECT_EQ(noErr, PMTicketContainsItem(info, kTop, kTop, CFSTR(kPMCompiledPPDKeyStr), &contains));
    EXPECT_FALSE(contains);
    PMRelease(bare);

    // 0 and 5 lie just outside the four orientations, 1 to 4. Until these calls bare still holds
    // the released session, so the null check shows that a failed creation clears the result.
    EXPECT_EQ(paramErr, HarnessCreatePrintSession("x", NULL, NULL, 0, &bare));
    EXPECT_EQ(paramErr, HarnessCreatePrintSession("x", NULL, NULL, 5, &bare));
    EXPECT_EQ(nullptr, bare);
}

TEST_F(HarnessSessionTest, ReleasingTheSessionReleasesItsTickets)
{
    PMTicketRef settings = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &settings));
    // The handle is a plain number, so it can still be looked up after the release, when the
    // ticket pointer itself may no longer be touched.
    SInt32 handle = 0;
    ASSERT_EQ(noErr, PMTicketGetHandle(settings, &handle));
    PMRelease(mSession);
    // Keeps TearDown from releasing the session a second time.
    mSession = NULL;
    PMTicketRef back = NULL;
    EXPECT_EQ(kPMInvalidTicket, PMTicketFromHandle(handle, &back));
}

TEST_F(HarnessSessionTest, PrintSettingsSurviveASaveAndALoadIntoANewSession)
{
    PMTicketRef settings = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &settings));
    ASSERT_EQ(noErr, PMTicketSetSInt32(settings, CFSTR("com.nuv.ImSh"), CFSTR("com.nuv.imageshift.Units"), 2, kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetCFString(settings, CFSTR("com.nuv.ImSh"), CFSTR("com.nuv.imageshift.frontX"), CFSTR("0.25"), kPMUnlocked));

    std::string path = mDir + "/job.plist";
    ASSERT_EQ(noErr, HarnessSavePrintSettings(mSession, path.c_str()));
    EXPECT_EQ(std::vector<std::string>{ "job.plist" }, DirEntries()) << "no temporary file is left behind";
    // A second save replaces the file through a rename: a link to the old
    // file still holds the old, whole document.
    std::string oldLink = mDir + "/old.plist";
    // A hard link is a second name for the same inode. If the next save wrote into the existing
    // file, old.plist would change too and load as 3; with a rename it keeps 2 and the inodes
    // differ.
    ASSERT_EQ(0, link(path.c_str(), oldLink.c_str()));
    ASSERT_EQ(noErr, PMTicketSetSInt32(settings, CFSTR("com.nuv.ImSh"), CFSTR("com.nuv.imageshift.Units"), 3, kPMUnlocked));
    ASSERT_EQ(noErr, HarnessSavePrintSettings(mSession, path.c_str()));
    struct stat a, b;
    ASSERT_EQ(0, stat(path.c_str(), &a));
    ASSERT_EQ(0, stat(oldLink.c_str(), &b));
    EXPECT_NE(a.st_ino, b.st_ino);

    PMPrintSession next = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession("Ardex", "/tmp/ARDEX.PPD", NULL, kPMPortrait, &next));
    ASSERT_EQ(noErr, HarnessLoadPrintSettings(next, oldLink.c_str()));
    // Fetched once and read after both loads, so a load must fill the session's existing ticket
    // and not put another in its place.
    PMTicketRef loaded = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(next, &loaded));
    SInt32 units = 0;
    EXPECT_EQ(noErr, PMTicketGetSInt32(loaded, kTop, kTop, CFSTR("com.nuv.imageshift.Units"), &units));
    EXPECT_EQ(2, units);
    ASSERT_EQ(noErr, HarnessLoadPrintSettings(next, path.c_str()));
    EXPECT_EQ(noErr, PMTicketGetSInt32(loaded, kTop, kTop, CFSTR("com.nuv.imageshift.Units"), &units));
    EXPECT_EQ(3, units);
    CFStringRef frontX = NULL;
    EXPECT_EQ(noErr, PMTicketGetCFString(loaded, kTop, kTop, CFSTR("com.nuv.imageshift.frontX"), &frontX));
    EXPECT_EQ("0.25", ToUTF8(frontX));
    PMRelease(next);
}

// Each failed load must leave the item set here as it was, so a broken file cannot wipe out or
// half replace the current settings. A missing file has its own error, apart from one that exists
// but cannot be used.
TEST_F(HarnessSessionTest, LoadingAMissingOrMalformedFileLeavesTheTicket)
{
    PMTicketRef settings = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &settings));
    ASSERT_EQ(noErr, PMTicketSetSInt32(settings, CFSTR("c"), CFSTR("keep"), 1, kPMUnlocked));

    EXPECT_EQ(fnfErr, HarnessLoadPrintSettings(mSession, (mDir + "/missing.plist").c_str()));
    std::string bad = mDir + "/bad.plist";
    // Starts as a proper property list but breaks off inside the dictionary.
    WriteFile(bad, "<?xml version=\"1.0\"?><plist><dict><key>PMTicketType</key>");
    EXPECT_EQ(kPMInvalidValue, HarnessLoadPrintSettings(mSession, bad.c_str()));
    // The length is given because the text begins with a zero byte: 3 control bytes and 6 letters
    // make 9, while without it the string would be empty.
    WriteFile(bad, std::string("\0\1\2binary", 9));
    EXPECT_EQ(kPMInvalidValue, HarnessLoadPrintSettings(mSession, bad.c_str()));
    // A folder is no settings file either.
    EXPECT_EQ(kPMInvalidValue, HarnessLoadPrintSettings(mSession, mDir.c_str()));

    SInt32 keep = 0;
    EXPECT_EQ(noErr, PMTicketGetSInt32(settings, kTop, kTop, CFSTR("keep"), &keep));
    EXPECT_EQ(1, keep);
    EXPECT_EQ(paramErr, HarnessSavePrintSettings(mSession, NULL));
    // The exact error is left open here; only success would be wrong.
    EXPECT_NE(noErr, HarnessSavePrintSettings(mSession, (mDir + "/no/such/folder/job.plist").c_str()));
}

// A rename over one of these paths would quietly replace the link, pipe or device by a plain file.
// So the save must refuse with wrPermErr, and the type and inode must be the same before and
// after.
TEST_F(HarnessSessionTest, SavingReplacesOnlyARegularFile)
{
    NotRegularFiles files(mDir);
    ASSERT_TRUE(files.made);
    const std::string& target = files.target;
    const std::string& link = files.link;
    const std::string& dangling = files.dangling;
    const std::string& fifo = files.fifo;
    const std::string& folder = files.folder;
    const std::string& device = files.device;

    struct Case {
        std::string path;
        mode_t kind;
    };
    const Case cases[] = {
        { link, S_IFLNK }, { dangling, S_IFLNK }, { fifo, S_IFIFO }, { folder, S_IFDIR }, { device, S_IFCHR },
    };
    for (const Case& c : cases) {
        struct stat before;
        // lstat looks at the link itself. stat would follow it, report the target's type, and fail
        // for the dangling link.
        ASSERT_EQ(0, lstat(c.path.c_str(), &before)) << c.path;
        EXPECT_EQ(wrPermErr, HarnessSavePrintSettings(mSession, c.path.c_str())) << c.path;
        struct stat after;
        ASSERT_EQ(0, lstat(c.path.c_str(), &after)) << c.path;
        EXPECT_EQ(c.kind, after.st_mode & S_IFMT) << c.path;
        EXPECT_EQ(before.st_ino, after.st_ino) << c.path;
    }
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("keep", text) << "the link's target is untouched";
    struct stat nowhere;
    EXPECT_NE(0, lstat(files.nowhere.c_str(), &nowhere)) << "nothing is made where a link points";
    std::vector<std::string> entries = DirEntries();
    // The target, two links, pipe and folder make five entries; the device is a sixth when
    // OwnDevice reports one made for this test.
    EXPECT_EQ(files.OwnDevice() ? 6u : 5u, entries.size()) << "no temporary file is left behind";
    // rmdir succeeds only on an empty folder, so this also shows that nothing was saved inside it.
    EXPECT_EQ(0, rmdir(folder.c_str())) << "the folder stays empty";
}

// Holds copies of the strings, so the results can be checked after the listing call has returned,
// whatever becomes of the pointers it passed.
struct Listed {
    std::string key, client, type, value;
    bool locked;
};

// The context must be the vector given to HarnessListTicketItems. The four texts must not be NULL,
// since a std::string cannot be built from a null pointer.
void Collect(const char* key, const char* client, const char* type, const char* value, Boolean locked, void* context)
{
    static_cast<std::vector<Listed>*>(context)->push_back(Listed{ key, client, type, value, locked != 0 });
}

// The items are set in the order z, a, m, b and must come out sorted by key.
TEST_F(HarnessSessionTest, ListsItemsInKeyOrderWithClientTypeAndValue)
{
    PMTicketRef settings = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &settings));
    const UInt8 bytes[] = { 1, 2, 3 };
    CFHolder data(CFDataCreate(kCFAllocatorDefault, bytes, 3));
    CFHolder dict(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // Set before "a" but expected after it in the listed value, so nested dictionaries are sorted
    // by key as well.
    CFDictionarySetValue(dict.as<CFMutableDictionaryRef>(), CFSTR("b"), kCFBooleanFalse);
    CFDictionarySetValue(dict.as<CFMutableDictionaryRef>(), CFSTR("a"), CFSTR("x"));
    // The array holds a string and the dictionary, which makes the listing go down two levels.
    const void* values[] = { CFSTR("p"), dict.get() };
    CFHolder array(CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks));
    ASSERT_EQ(noErr, PMTicketSetCFData(settings, CFSTR("c1"), CFSTR("z.data"), data.as<CFDataRef>(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetSInt32(settings, CFSTR("c2"), CFSTR("a.number"), -4, kPMLocked));
    ASSERT_EQ(noErr, PMTicketSetCFArray(settings, CFSTR("c3"), CFSTR("m.array"), array.as<CFArrayRef>(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetCFString(settings, CFSTR("c4"), CFSTR("b.text"), CFSTR("caf\xC3\xA9"), kPMUnlocked));

    std::vector<Listed> listed;
    ASSERT_EQ(noErr, HarnessListTicketItems(settings, Collect, &listed));
    ASSERT_EQ(4u, listed.size());
    EXPECT_EQ("a.number", listed[0].key);
    EXPECT_EQ("c2", listed[0].client);
    EXPECT_EQ("integer", listed[0].type);
    EXPECT_EQ("-4", listed[0].value);
    EXPECT_TRUE(listed[0].locked);
    EXPECT_EQ("b.text", listed[1].key);
    EXPECT_EQ("caf\xC3\xA9", listed[1].value);
    EXPECT_EQ("m.array", listed[2].key);
    EXPECT_EQ("array", listed[2].type);
    EXPECT_EQ("(p, {a = x; b = false; })", listed[2].value);
    EXPECT_EQ("z.data", listed[3].key);
    EXPECT_EQ("<3 bytes>", listed[3].value);

    char* text = NULL;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_EQ(noErr, HarnessPrintTicketItems(settings, out));
    // The stream's text and size are final only after the close. The buffer then belongs to the
    // caller, hence the free after the copy.
    fclose(out);
    std::string printed(text, size);
    free(text);
    EXPECT_NE(std::string::npos, printed.find("a.number [c2] integer: -4 (locked)\n"));
    EXPECT_NE(std::string::npos, printed.find("z.data [c1] data: <3 bytes>\n"));
    EXPECT_EQ(kPMInvalidTicket, HarnessListTicketItems(NULL, Collect, &listed));
}

} // namespace
