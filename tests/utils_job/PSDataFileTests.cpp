// The PostScript-data file: its shape, when it is written, how its name is
// made, and that it can neither be redirected nor rewritten by others.
#include <gtest/gtest.h>

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CFDataStream.h"
#include "JobTestSupport.h"
#include "NUVJobTicket.h"
#include "PPDXControl.h"
#include "PrintSettingsTicket.h"

using namespace jobtest;

namespace {

// A path that an earlier commit stored; no file of that name is made.
#define kEarlierPath "/tmp/Ardex.temp-earlier"
#define kEarlierPathCF CFSTR(kEarlierPath)

// A writer on a fresh session's print-settings ticket.
class PSDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, ImageShiftBundle());
        mSession.reset(new Session(LargestFixturePPD()));
        ASSERT_EQ(noErr, mSession->Status());
        mSettings.reset(new PrintSettingsTicket(mSession->Get()));
        ASSERT_TRUE(mSettings->Valid());
        mKey.reset(CreatePostscriptDataFileKey());
        mWriter.reset(new NUVJobTicket(mSettings.get(), mKey.as<CFStringRef>()));
        ASSERT_TRUE(mWriter->Valid());
    }
    void TearDown() override
    {
        std::string written = WrittenPath();
        if (!written.empty() && written != kEarlierPath)
            unlink(written.c_str());
        for (const std::string& path : mCleanup)
            unlink(path.c_str());
        mCleanup.clear();
    }

    std::string WrittenPath() const { return mSession ? mSession->StringItem(mKey.as<CFStringRef>()) : ""; }

    bool AddText(PostScriptInjectionSite site, const char* text)
    {
        return mWriter->Add(site, (char*)text, strlen(text));
    }

    // The root array of the file: (site, bytes) for each entry.
    static bool ReadEntries(const std::string& path, std::vector<std::pair<int, std::string>>& entries)
    {
        std::string bytes = ReadFile(path);
        CFHolder data(CFDataCreate(kCFAllocatorDefault, (const UInt8*)bytes.data(), (CFIndex)bytes.size()));
        CFHolder list(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data.as<CFDataRef>(), kCFPropertyListImmutable, NULL));
        if (list.get() == NULL || CFGetTypeID(list.get()) != CFArrayGetTypeID())
            return false;
        CFArrayRef array = list.as<CFArrayRef>();
        if (CFArrayGetCount(array) % 2 != 0)
            return false;
        for (CFIndex i = 0; i < CFArrayGetCount(array); i += 2) {
            CFTypeRef site = CFArrayGetValueAtIndex(array, i);
            CFTypeRef value = CFArrayGetValueAtIndex(array, i + 1);
            int number = 0;
            if (CFGetTypeID(site) != CFNumberGetTypeID() || CFGetTypeID(value) != CFDataGetTypeID() ||
                !CFNumberGetValue((CFNumberRef)site, kCFNumberIntType, &number))
                return false;
            entries.push_back({number, std::string((const char*)CFDataGetBytePtr((CFDataRef)value),
                                                   (size_t)CFDataGetLength((CFDataRef)value))});
        }
        return true;
    }

    std::unique_ptr<Session> mSession;
    std::unique_ptr<PrintSettingsTicket> mSettings;
    CFHolder mKey;
    std::unique_ptr<NUVJobTicket> mWriter;
    std::vector<std::string> mCleanup;
};

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// A control whose PostScript is a known run of bytes of a chosen length.
class FixedPostScriptControl : public PPDXControl {
public:
    explicit FixedPostScriptControl(long length) : mLength(length) {}
    virtual long PostScript(unsigned char* out)
    {
        if (out != NULL)
            for (long i = 0; i < mLength; ++i)
                out[i] = (unsigned char)('A' + i % 23);
        return mLength;
    }
    virtual void ResetToDefaultValue() {}
    virtual short Restore(Settings&, long const&) { return 0; }

private:
    long mLength;
};

}

TEST_F(PSDataTest, TwoOptionsWithKeywordsGiveTheirEntriesInOrderInAFileOnlyTheOwnerMayChange)
{
    std::vector<std::string> names;
    ASSERT_NE(0, FreeSeed(1, names));
    // The mode must not come from the creation mask.
    mode_t oldMask = umask(0);
    ASSERT_TRUE(AddText(kPSKeywordSite, "*NVImageFlag"));
    ASSERT_TRUE(AddText(kPSFeatureSite, "%%BeginFeature: *NVImageFlag True\nflag\n%%EndFeature\n"));
    ASSERT_TRUE(AddText(kPSKeywordSite, "*NVImageUnit"));
    ASSERT_TRUE(AddText(kPSFeatureSite, "%%BeginFeature: *NVImageUnit MM\nunit\n%%EndFeature\n"));
    EXPECT_EQ(4u, mWriter->EntryCount());
    bool saved = mWriter->Save(GetBundleID());
    umask(oldMask);
    ASSERT_TRUE(saved);

    std::string path = WrittenPath();
    EXPECT_EQ(PSDataKey(), ToUTF8(mKey.as<CFStringRef>()));
    EXPECT_EQ(names[0], path);
    EXPECT_EQ(0, path.compare(0, strlen("/tmp/Ardex.temp"), "/tmp/Ardex.temp"));
    CFStringRef client = NULL;
    ASSERT_EQ(noErr, PMTicketGetItemClient(mSession->PrintSettings(), mKey.as<CFStringRef>(), &client));
    EXPECT_TRUE(CFEqual(client, GetBundleID()));
    Boolean locked = true;
    PMTicketGetLockedState(mSession->PrintSettings(), kPMTopLevel, kPMTopLevel, mKey.as<CFStringRef>(), &locked);
    EXPECT_FALSE(locked);

    std::vector<std::pair<int, std::string>> entries;
    ASSERT_TRUE(ReadEntries(path, entries));
    std::vector<std::pair<int, std::string>> expected = {
        {-9, "*NVImageFlag"},
        {81, "%%BeginFeature: *NVImageFlag True\nflag\n%%EndFeature\n"},
        {-9, "*NVImageUnit"},
        {81, "%%BeginFeature: *NVImageUnit MM\nunit\n%%EndFeature\n"},
    };
    EXPECT_EQ(expected, entries);
    std::string xml = ReadFile(path);
    EXPECT_NE(std::string::npos, xml.find("<integer>-9</integer>"));
    EXPECT_NE(std::string::npos, xml.find("<integer>81</integer>"));

    struct stat info;
    ASSERT_EQ(0, lstat(path.c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(getuid(), info.st_uid);
    EXPECT_EQ(0644u, ModeOf(path));
}

TEST_F(PSDataTest, NoEntriesWriteNoFileAndNoItem)
{
    std::vector<std::string> names;
    ASSERT_NE(0, FreeSeed(1, names));
    // Empty entries are not entries.
    EXPECT_TRUE(mWriter->Add(kPSFeatureSite, (char*)"", 0));
    FixedPostScriptControl empty(0);
    EXPECT_TRUE(mWriter->Add(kPSFeatureSite, &empty));
    EXPECT_EQ(0u, mWriter->EntryCount());

    EXPECT_TRUE(mWriter->Save(GetBundleID()));
    EXPECT_FALSE(mSession->HasItem(mKey.as<CFStringRef>()));
    EXPECT_FALSE(Exists(names[0]));
    // A NULL client is refused before anything is looked at.
    EXPECT_FALSE(mWriter->Save(NULL));
}

TEST_F(PSDataTest, TwoSavesWriteOneFile)
{
    std::vector<std::string> names;
    ASSERT_NE(0, FreeSeed(2, names));
    ASSERT_TRUE(AddText(kPSKeywordSite, "*NVImageFlag"));
    ASSERT_TRUE(mWriter->Save(GetBundleID()));
    EXPECT_EQ(names[0], WrittenPath());
    EXPECT_TRUE(mWriter->Save(GetBundleID()));
    EXPECT_EQ(names[0], WrittenPath());
    EXPECT_FALSE(Exists(names[1]));
}

TEST_F(PSDataTest, ControlPostScriptOnTheStackOrOnTheHeapGivesTheSameEntry)
{
    const long lengths[] = {1, 1023, 1024, 1025, 70000};
    for (long length : lengths) {
        FixedPostScriptControl control(length);
        ASSERT_TRUE(mWriter->Add(kPSFeatureSite, &control)) << length;
    }
    EXPECT_FALSE(mWriter->Add(kPSFeatureSite, (PPDXControl*)NULL));
    ASSERT_TRUE(mWriter->Save(GetBundleID()));

    std::vector<std::pair<int, std::string>> entries;
    ASSERT_TRUE(ReadEntries(WrittenPath(), entries));
    ASSERT_EQ(5u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        FixedPostScriptControl control(lengths[i]);
        std::string expected((size_t)lengths[i], '\0');
        control.PostScript((unsigned char*)&expected[0]);
        EXPECT_EQ(81, entries[i].first);
        EXPECT_EQ(expected, entries[i].second) << lengths[i];
    }
}

// Whatever already carries the first name drawn, a file or a link to a file
// that exists or not, is left alone and the next name is used.
TEST_F(PSDataTest, ANameThatIsTakenIsNeitherOpenedNorFollowed)
{
    enum Occupant { kPlainFile, kLinkToMissingFile, kLinkToExistingFile };
    for (Occupant occupant : {kPlainFile, kLinkToMissingFile, kLinkToExistingFile}) {
        SCOPED_TRACE(occupant);
        SetUp();
        TempFolder folder;
        std::string target = folder.Path() + "/victim";
        std::vector<std::string> names;
        ASSERT_NE(0, FreeSeed(2, names));
        mCleanup.push_back(names[0]);
        if (occupant == kPlainFile) {
            ASSERT_TRUE(WriteFile(names[0], "someone else's"));
        } else {
            if (occupant == kLinkToExistingFile) {
                ASSERT_TRUE(WriteFile(target, "precious"));
            }
            ASSERT_EQ(0, symlink(target.c_str(), names[0].c_str()));
        }

        ASSERT_TRUE(AddText(kPSFeatureSite, "%%BeginFeature: *NVImageFlag True\nflag\n%%EndFeature\n"));
        ASSERT_TRUE(mWriter->Save(GetBundleID()));
        std::string path = WrittenPath();
        EXPECT_EQ(names[1], path);
        EXPECT_EQ(0644u, ModeOf(path));

        struct stat info;
        ASSERT_EQ(0, lstat(names[0].c_str(), &info));
        if (occupant == kPlainFile) {
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ("someone else's", ReadFile(names[0]));
        } else {
            EXPECT_TRUE(S_ISLNK(info.st_mode));
            if (occupant == kLinkToExistingFile)
                EXPECT_EQ("precious", ReadFile(target));
            else
                EXPECT_FALSE(Exists(target));
        }
        unlink(path.c_str());
        unlink(names[0].c_str());
        TearDown();
    }
}

TEST_F(PSDataTest, WhenEveryNameIsTakenSaveGivesUpWithAStatus)
{
    std::vector<std::string> names;
    ASSERT_NE(0, FreeSeed(40, names));
    for (const std::string& name : names) {
        if (!Exists(name)) {
            ASSERT_TRUE(WriteFile(name, "taken"));
            mCleanup.push_back(name);
        }
    }
    // What an earlier commit stored stays as it was.
    ASSERT_EQ(noErr, PMTicketSetCFString(mSession->PrintSettings(), GetBundleID(), mKey.as<CFStringRef>(),
                                         kEarlierPathCF, false));
    ASSERT_TRUE(AddText(kPSKeywordSite, "*NVImageFlag"));
    EXPECT_FALSE(mWriter->Save(GetBundleID()));
    EXPECT_EQ(dupFNErr, mWriter->LastError());
    EXPECT_EQ(kEarlierPath, WrittenPath());
    // Other processes commit jobs into the same folder meanwhile: only the
    // files this test made are its to check.
    for (const std::string& name : mCleanup)
        EXPECT_EQ("taken", ReadFile(name));
    // The failure is final for this set of entries.
    EXPECT_TRUE(mWriter->Save(GetBundleID()));
    EXPECT_EQ(kEarlierPath, WrittenPath());
    PMTicketRemoveItem(mSession->PrintSettings(), kPMTopLevel, kPMTopLevel, mKey.as<CFStringRef>());
}

// A file at the name holding this writer's entry. Other processes may commit
// a job of their own under that name meanwhile; theirs holds no such entry.
bool LeftByThisWriter(const std::string& name)
{
    return Exists(name) && ReadFile(name).find(std::string(256, 'x')) != std::string::npos;
}

// A file that cannot be written whole is removed, and the ticket never names it.
TEST_F(PSDataTest, AFailedWriteLeavesNoFileAndNoItem)
{
    std::vector<std::string> names;
    ASSERT_NE(0, FreeSeed(1, names));
    std::string big(64 * 1024, 'x');
    ASSERT_TRUE(mWriter->Add(kPSFeatureSite, &big[0], big.size()));
    ASSERT_EQ(noErr, PMTicketSetCFString(mSession->PrintSettings(), GetBundleID(), mKey.as<CFStringRef>(),
                                         kEarlierPathCF, false));

    // The file-size limit makes the write fail part-way; it is set in a
    // child so that nothing else of the test process is limited.
    fflush(NULL);
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(10);
        if (mWriter->Save(GetBundleID()))
            _exit(11);
        if (mWriter->LastError() == noErr)
            _exit(12);
        if (WrittenPath() != kEarlierPath)
            _exit(13);
        if (LeftByThisWriter(names[0]))
            _exit(14);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_FALSE(LeftByThisWriter(names[0]));
    PMTicketRemoveItem(mSession->PrintSettings(), kPMTopLevel, kPMTopLevel, mKey.as<CFStringRef>());
}

TEST_F(PSDataTest, InvalidateRemovesTheItemAndAWriterNeedsTicketAndKey)
{
    ASSERT_TRUE(AddText(kPSKeywordSite, "*NVImageFlag"));
    ASSERT_TRUE(mWriter->Save(GetBundleID()));
    std::string path = WrittenPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(mWriter->Invalidate(NULL));
    EXPECT_FALSE(mSession->HasItem(mKey.as<CFStringRef>()));
    unlink(path.c_str());

    EXPECT_FALSE(NUVJobTicket(NULL, mKey.as<CFStringRef>()).Valid());
    EXPECT_FALSE(NUVJobTicket(mSettings.get(), NULL).Valid());
}

// The copies item under the client, as a 32-bit number and unlocked; a
// number the item cannot hold, or a locked item, is refused with its status
// and leaves the item as it was.
TEST_F(PSDataTest, EnforceCopiesLimitSetsTheCopiesItem)
{
    CFStringRef copiesKey = CFSTR("com.apple.print.PrintSettings.PMCopies");
    PMTicketRef ticket = mSession->PrintSettings();
    struct Case {
        long copies;
        OSStatus status;
        SInt32 stored;  // what the item holds afterwards
    } cases[] = {
        { 1, noErr, 1 },
        { 99, noErr, 99 },
        { 2147483647L, noErr, 2147483647 },
        { 2147483648L, kPMInvalidValue, 2147483647 },  // not cut to 32 bits
        { 12, noErr, 12 },                             // replaces its own, unlocked item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        EXPECT_EQ(c.status == noErr, mWriter->EnforceCopiesLimit(GetBundleID(), c.copies));
        EXPECT_EQ(c.status, mWriter->LastError());
        SInt32 stored = 0;
        ASSERT_EQ(noErr, PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, copiesKey, &stored));
        EXPECT_EQ(c.stored, stored);
        Boolean locked = true;
        ASSERT_EQ(noErr, PMTicketGetLockedState(ticket, kPMTopLevel, kPMTopLevel, copiesKey, &locked));
        EXPECT_FALSE(locked);
        CFStringRef client = NULL;
        ASSERT_EQ(noErr, PMTicketGetItemClient(ticket, copiesKey, &client));
        EXPECT_EQ(ToUTF8(GetBundleID()), ToUTF8(client));
    }

    ASSERT_EQ(noErr, PMTicketSetSInt32(ticket, CFSTR("com.example.other"), copiesKey, 3, true));
    EXPECT_FALSE(mWriter->EnforceCopiesLimit(GetBundleID(), 5));
    EXPECT_EQ(kPMItemIsLocked, mWriter->LastError());
    SInt32 stored = 0;
    ASSERT_EQ(noErr, PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, copiesKey, &stored));
    EXPECT_EQ(3, stored);

    // A writer made without a ticket reports that instead of setting anything.
    NUVJobTicket noTicket(NULL, mKey.as<CFStringRef>());
    EXPECT_FALSE(noTicket.EnforceCopiesLimit(GetBundleID(), 5));
    EXPECT_NE(noErr, noTicket.LastError());
}

TEST(RandomFileName, ThePrefixAndADecimalNumberWithoutLeadingZeros)
{
    char prefix[] = "/tmp/Ardex.temp";
    NUVSetRandomSeed(4242);
    for (int i = 0; i < 500; ++i) {
        char buffer[64] = {0};
        CFHolder name(CreateRandomFileName(prefix, buffer));
        ASSERT_NE(nullptr, name.get());
        std::string text = buffer;
        EXPECT_EQ(text, ToUTF8(name.as<CFStringRef>()));
        ASSERT_EQ(0, text.compare(0, strlen(prefix), prefix));
        std::string digits = text.substr(strlen(prefix));
        ASSERT_FALSE(digits.empty());
        ASSERT_EQ(std::string::npos, digits.find_first_not_of("0123456789")) << digits;
        EXPECT_TRUE(digits == "0" || digits[0] != '0') << digits;
        EXPECT_LE(std::stol(digits), 65535);
    }
    // Without a prefix the number stands alone; without a buffer only the string comes back.
    CFHolder bare(CreateRandomFileName(NULL, NULL));
    ASSERT_NE(nullptr, bare.get());
    std::string digits = ToUTF8(bare.as<CFStringRef>());
    EXPECT_EQ(std::string::npos, digits.find_first_not_of("0123456789"));
}

TEST(CFDataStreamTest, WritesReadsBackAndNeverReadsPastTheEnd)
{
    CFDataStream empty(NULL);
    EXPECT_FALSE(empty.valid());
    char byte = 0;
    unsigned long got = 99;
    short status = 99;
    EXPECT_FALSE(empty.in(&byte, 1, &got, &status));
    EXPECT_EQ(0u, got);
    CFHolder nothing(CFDataCreate(kCFAllocatorDefault, NULL, 0));
    EXPECT_FALSE(CFDataStream(nothing.as<CFDataRef>()).valid());

    CFDataStream out;
    ASSERT_TRUE(out.valid());
    ASSERT_TRUE(out.out((void*)"hello", 5));
    ASSERT_TRUE(out.out((void*)" world", 6));
    EXPECT_EQ(11u, out.dataSize());
    EXPECT_EQ(11, CFDataGetLength(out.getCFData()));

    CFDataStream in(out.getCFData());
    ASSERT_TRUE(in.valid());
    EXPECT_EQ(11u, in.dataSize());
    // The reader has its own copy.
    EXPECT_NE((CFTypeRef)out.getCFData(), (CFTypeRef)in.getCFData());
    char buffer[16] = {0};
    ASSERT_TRUE(in.in(buffer, 5, &got, &status));
    EXPECT_EQ(5u, got);
    EXPECT_EQ(0, status);
    EXPECT_EQ(std::string("hello"), std::string(buffer, 5));

    // More than remains: nothing is copied and the read fails.
    std::vector<char> tight(7, '#');
    EXPECT_FALSE(in.in(tight.data(), tight.size(), &got, &status));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(eofErr, status);
    EXPECT_EQ(std::string(7, '#'), std::string(tight.data(), tight.size()));

    // Exactly what remains, then nothing more.
    ASSERT_TRUE(in.in(buffer, 6, &got, &status));
    EXPECT_EQ(std::string(" world"), std::string(buffer, 6));
    EXPECT_FALSE(in.in(buffer, 1, &got, &status));
    EXPECT_EQ(eofErr, status);
}

// Lent bytes are the ones in() copies, in the data object itself; a loan of
// more than remains (or of nothing) reads nothing.
TEST(CFDataStreamTest, LendsTheBytesInPlace)
{
    EXPECT_EQ(nullptr, CFDataStream(NULL).lend(1));
    CFHolder data(CFDataCreate(kCFAllocatorDefault, (UInt8 const*)"hello world", 11));
    CFDataStream in(data.as<CFDataRef>());
    ASSERT_TRUE(in.valid());
    EXPECT_EQ(nullptr, in.lend(0));
    EXPECT_EQ(nullptr, in.lend(12));
    void const* hello = in.lend(5);
    ASSERT_NE(nullptr, hello);
    EXPECT_EQ((void const*)CFDataGetBytePtr(in.getCFData()), hello);
    EXPECT_EQ(std::string("hello"), std::string((char const*)hello, 5));
    EXPECT_EQ(nullptr, in.lend(7));
    char buffer[8] = {0};
    unsigned long got = 0;
    short status = 99;
    ASSERT_TRUE(in.in(buffer, 1, &got, &status));
    EXPECT_EQ(' ', buffer[0]);
    void const* world = in.lend(5);
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(std::string("world"), std::string((char const*)world, 5));
    EXPECT_EQ(nullptr, in.lend(1));
    EXPECT_FALSE(in.in(buffer, 1, &got, &status));
    EXPECT_EQ(eofErr, status);
}
