/*
 * Checks how printer lists kept as property lists are read, searched, changed and saved. The
 * HomeTest cases point HOME at a fresh folder under /tmp before a list object is constructed, then
 * write a plist by hand or start with none, work through NUVTessaryPrinterPList and compare both
 * the list in memory and the files on disk. The per-user list is one flat array of name, address
 * and flag triples, so expected indexes and counts are multiples of three. The plain TEST cases
 * name their folder or file by URL and leave HOME alone.
 */
#include <gtest/gtest.h>

#include <Harness/Harness.h>

#include "NUVTessaryPrinterPList.h"
#include "PrinterListFile.h"
#include "PropertyListFile.h"

#include "../support/OpenWatch.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts with a slash so that it can be appended to a home folder as is. With an empty home the
// same text would name a file at the root, which one test below checks for.
const char kListPath[] = "/Library/Preferences/NUV.TessaryPrinter.plist";

// A file that cannot be opened gives an empty string, so its absence shows up as a failed text
// search in the caller.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is flushed and closed on return, so a list constructed right after the call reads the
// whole text. An existing file is truncated first.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The body goes in unescaped and unchecked, which lets tests pass broken markup such as a string
// element that is cut off before its end.
std::string PList(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// The caller owns the returned URL and must release it. The final true marks the path as a folder,
// so a name resolved against it lands inside the folder instead of replacing its last component.
CFURLRef FolderURL(const std::string& path)
{
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(), (CFIndex)path.size(), true);
}

// A scratch folder that stands in for the user's home.
class HomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/nuv-home-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        mHome = pattern;
        const char* old = getenv("HOME");
        // A HOME that is set but empty differs from one that is not set; the flag lets TearDown
        // restore either state.
        mHadHome = old != NULL;
        if (mHadHome)
            mOldHome = old;
        setenv("HOME", mHome.c_str(), 1);
    }
    void TearDown() override
    {
        // HOME is restored before the folder is removed, so a failing removal cannot leave later
        // tests with a HOME that points into it.
        if (mHadHome)
            setenv("HOME", mOldHome.c_str(), 1);
        else
            unsetenv("HOME");
        std::string command = "rm -rf '" + mHome + "'";
        ASSERT_EQ(0, system(command.c_str()));
    }

    // Built from mHome and not from HOME, so it does not follow a test that changes HOME midway.
    std::string ListFile() const { return mHome + kListPath; }
    std::string Preferences() const { return mHome + "/Library/Preferences"; }

    // The folder has to exist first because an ofstream does not create one. A failed ASSERT here
    // ends only this helper; the calling test goes on.
    void WriteList(const std::string& body)
    {
        ASSERT_EQ(0, system(("mkdir -p '" + Preferences() + "'").c_str()));
        WriteText(ListFile(), PList(body));
    }

    // The number of entries: Exists of an unlisted name answers the index past the list.
    static long Entries(NUVTessaryPrinterPList& list)
    {
        // Starts as true so that the check below proves Exists cleared it.
        bool found = true;
        // The result counts array elements, not printers: two printers give 6.
        long end = list.Exists(CFSTR("\x01no such printer"), found);
        EXPECT_FALSE(found);
        return end;
    }

    // Hidden files are included, so a leftover temporary file shows under any name. A missing
    // folder gives an empty vector.
    std::vector<std::string> PreferencesEntries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(Preferences().c_str());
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

    std::string mHome;
    std::string mOldHome;
    bool mHadHome = false;
};

TEST_F(HomeTest, MissingListIsValidAndEmptyAndItsFirstSaveCreatesFoldersAndFile)
{
    NUVTessaryPrinterPList list;
    ASSERT_TRUE(list.Valid());
    EXPECT_EQ(0, Entries(list));
    EXPECT_EQ(nullptr, list.Find(CFSTR("Ardex")));

    CString name("Ardex C9");
    CString address("10.0.0.7");
    ASSERT_TRUE(list.Add(&name, &address, true));
    ASSERT_TRUE(list.Save());
    EXPECT_EQ(std::vector<std::string>{ "NUV.TessaryPrinter.plist" }, PreferencesEntries()) << "no temporary file left";
    std::string text = ReadText(ListFile());
    EXPECT_NE(std::string::npos, text.find("<string>Ardex C9</string>"));
    EXPECT_NE(std::string::npos, text.find("<true/>"));

    // Another plug-in of the same process reads what this one saved.
    NUVTessaryPrinterPList other;
    EXPECT_TRUE(CFEqual(CFSTR("10.0.0.7"), other.Find(CFSTR("ardex c9"))));
    EXPECT_TRUE(other.getIPEnabled(CFSTR("ARDEX C9")));
}

TEST_F(HomeTest, FindAndAddCompareNamesWithoutRegardToCase)
{
    WriteList("<array><string>Front Desk</string><string>10.1.1.1</string><false/>"
              "<string>Ardex</string><string>ardex.local</string><true/></array>");
    NUVTessaryPrinterPList list;
    ASSERT_EQ(6, Entries(list));
    bool found = false;
    // Exists answers the index of the name element. Front Desk fills 0 to 2, so Ardex is found at
    // 3, with its address at 4 and its flag at 5.
    EXPECT_EQ(3, list.Exists(CFSTR("ARDEX"), found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(CFEqual(CFSTR("10.1.1.1"), list.Find(CFSTR("front desk"))));
    EXPECT_FALSE(list.getIPEnabled(CFSTR("Front Desk")));
    EXPECT_TRUE(list.getIPEnabled(CFSTR("ardex")));
    // An unlisted name gives the same answer as a listed printer whose flag is off, so
    // getIPEnabled alone cannot tell the two apart.
    EXPECT_FALSE(list.getIPEnabled(CFSTR("unknown")));

    // Adding a listed name replaces address and flag in place.
    CString name("FRONT DESK");
    CString address("10.9.9.9");
    ASSERT_TRUE(list.Add(&name, &address, true));
    EXPECT_EQ(6, Entries(list));
    EXPECT_TRUE(CFEqual(CFSTR("10.9.9.9"), list.Find(CFSTR("Front Desk"))));
    EXPECT_TRUE(list.getIPEnabled(CFSTR("front desk")));
    // A new name appends one entry at the end.
    CString newName("Back Office");
    CString newAddress("192.168.0.2");
    ASSERT_TRUE(list.Add(&newName, &newAddress, false));
    EXPECT_EQ(9, Entries(list));
    EXPECT_EQ(6, list.Exists(CFSTR("back office"), found));

    // Setting the flag of an unlisted name must fail without adding an entry, hence the count of 9
    // again afterwards.
    EXPECT_FALSE(list.setIPEnabled(CFSTR("nobody"), true));
    EXPECT_EQ(9, Entries(list));
    EXPECT_TRUE(list.setIPEnabled(CFSTR("ARDEX"), false));
    EXPECT_FALSE(list.getIPEnabled(CFSTR("Ardex")));
    EXPECT_FALSE(list.Add(NULL, &address, true));

    ASSERT_TRUE(list.Save());
    std::string text = ReadText(ListFile());
    EXPECT_NE(std::string::npos, text.find("<string>Front Desk</string>")) << "the stored name keeps its case";
    EXPECT_EQ(std::string::npos, text.find("FRONT DESK"));
}

TEST_F(HomeTest, MalformedEntriesAreSkipped)
{
    struct Case {
        const char* what;
        std::string body;
        // The names expected to survive. With five elements in the array, A's triple stays and the
        // incomplete B is dropped, leaving 3 elements.
        std::vector<std::string> names;
    } cases[] = {
        { "root is a dictionary", "<dict><key>Ardex</key><string>1.2.3.4</string></dict>", {} },
        { "not a property list", "<array><string>Ardex</str", {} },
        { "count not a multiple of three",
          "<array><string>A</string><string>1.1.1.1</string><true/><string>B</string><string>2.2.2.2</string></array>", { "A" } },
        { "name not a string",
          "<array><integer>5</integer><string>1.1.1.1</string><true/>"
          "<string>B</string><string>2.2.2.2</string><false/></array>", { "B" } },
        { "flag not a Boolean",
          "<array><string>A</string><string>1.1.1.1</string><string>yes</string>"
          "<string>B</string><string>2.2.2.2</string><false/></array>", { "B" } },
        { "address not a string",
          "<array><string>A</string><integer>7</integer><true/>"
          "<string>C</string><string>3.3.3.3</string><true/></array>", { "C" } },
        { "nested containers", "<array><array/><dict/><data>AA==</data><string>D</string><string>4.4.4.4</string><true/></array>", { "D" } },
    };
    for (const Case& c : cases) {
        WriteList(c.body);
        NUVTessaryPrinterPList list;
        ASSERT_TRUE(list.Valid()) << c.what;
        // Counting elements shows that rejected triples are gone from the list in memory and not
        // merely passed over by Find. Triples are judged as a unit: in the nested case the array,
        // dict and data elements form one bad triple, and D's triple after it still lines up.
        EXPECT_EQ((long)(3 * c.names.size()), Entries(list)) << c.what;
        for (const std::string& name : c.names) {
            CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
            EXPECT_NE(nullptr, list.Find(key)) << c.what << ": " << name;
            CFRelease(key);
        }
    }
}

TEST_F(HomeTest, WithoutHomeThereIsNoListAndNothingIsWritten)
{
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // A path built without a home could turn out relative. Working from the scratch folder makes
    // such a file land where the stat below finds it.
    ASSERT_EQ(0, chdir(mHome.c_str()));
    for (bool unset : { true, false }) {
        if (unset)
            unsetenv("HOME");
        else
            setenv("HOME", "", 1);
        NUVTessaryPrinterPList list;
        EXPECT_TRUE(list.Valid());
        EXPECT_EQ(0, Entries(list));
        CString name("Ardex");
        CString address("1.2.3.4");
        // Adding works in memory without a home; only Save has nowhere to write and must report
        // false.
        EXPECT_TRUE(list.Add(&name, &address, true));
        EXPECT_FALSE(list.Save());
    }
    struct stat info;
    EXPECT_NE(0, stat((mHome + "/Library").c_str(), &info)) << "nothing below the current folder";
    EXPECT_NE(0, stat("/Library/Preferences/NUV.TessaryPrinter.plist", &info)) << "nothing at the root";
    // Leaves the scratch folder before TearDown deletes it, since later tests would otherwise run
    // in a removed working directory. The checks since the first chdir are EXPECTs, so a failure
    // among them does not skip this line.
    ASSERT_EQ(0, chdir(cwd));
}

TEST_F(HomeTest, AHomeFolderWithLettersBeyondASCIIKeepsItsExactPath)
{
    // Each accented letter is one precomposed character of two UTF-8 bytes. If the path were
    // re-encoded or decomposed on its way to the file system, the saved file would not be found
    // under these exact bytes.
    std::string home = mHome + "/Jos\xC3\xA9 M\xC3\xBCller";
    ASSERT_EQ(0, mkdir(home.c_str(), 0755));
    setenv("HOME", home.c_str(), 1);
    {
        NUVTessaryPrinterPList list;
        CString name("Ardex");
        CString address("1.2.3.4");
        ASSERT_TRUE(list.Add(&name, &address, true));
        ASSERT_TRUE(list.Save());
    }
    struct stat info;
    EXPECT_EQ(0, stat((home + kListPath).c_str(), &info));
    NUVTessaryPrinterPList again;
    EXPECT_NE(nullptr, again.Find(CFSTR("ardex")));
}

// The per-user printer list and a bundle's list are read only when they are
// regular files: a FIFO there (whose waiting writer an open would release)
// or a device (which an open acts on) is never opened, and reads as a list
// that cannot be read: the per-user list valid and empty, the bundle's list
// not valid.
TEST_F(HomeTest, AListThatIsNoRegularFileIsNeverOpened)
{
    ASSERT_EQ(0, system(("mkdir -p '" + Preferences() + "'").c_str()));
    const std::string contents = mHome + "/Contents";
    ASSERT_EQ(0, mkdir(contents.c_str(), 0700));
    const std::string bundleList = contents + "/PrinterList.plist";
    // When merely looking at a path is reported as an open, the counts would prove nothing, so
    // they are skipped and the blocked writers remain as the evidence for the FIFO.
    const bool counted = !PathLooksAreReportedAsOpens(mHome);
    // When make returns false the kind is skipped with a note instead of failing the test; fifo
    // selects the kinds that get waiting writers.
    struct Kind {
        const char* what;
        bool fifo;
        bool (*make)(const std::string& path);
    } const kinds[] = {
        { "a FIFO", true, [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; } },
        // The null device's numbers.
        { "a device", false,
          [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; } },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // mkfifo and mknod fail on an existing path, and the second kind is made at the same two
        // paths as the first.
        unlink(ListFile().c_str());
        unlink(bundleList.c_str());
        if (!kind.make(ListFile()) || !kind.make(bundleList)) {
            std::printf("note: %s cannot be made here (device nodes need root)\n", kind.what);
            continue;
        }
        // Writers kept waiting on the FIFOs.
        std::unique_ptr<BlockedWriter> writers[2];
        if (kind.fifo) {
            writers[0].reset(new BlockedWriter(ListFile()));
            writers[1].reset(new BlockedWriter(bundleList));
            // Opening a FIFO for writing blocks until a reader opens it. The writer must already
            // be waiting before the lists are constructed, or its not being released would say
            // nothing about them.
            EXPECT_TRUE(writers[0]->WaitUntilBlocked());
            EXPECT_TRUE(writers[1]->WaitUntilBlocked());
        }
        // The watches are in place before the lists are constructed, so an open during
        // construction is counted too.
        OpenWatch perUser(ListFile());
        OpenWatch bundle(bundleList);
        ASSERT_TRUE(perUser.Ready() && bundle.Ready());
        {
            NUVTessaryPrinterPList list;
            EXPECT_TRUE(list.Valid());
            EXPECT_EQ(0, Entries(list));
            // Valid and GetError answer different questions: the list is usable and empty, yet the
            // failed read is still reported.
            EXPECT_EQ(permErr, list.GetError());
        }
        {
            CFURLRef folder = FolderURL(contents);
            PrinterListFile list(folder, kCFPropertyListImmutable);
            CFRelease(folder);
            EXPECT_FALSE(list.Valid());
            EXPECT_EQ(permErr, list.GetError());
        }
        if (counted) {
            EXPECT_EQ(0, perUser.Opens());
            EXPECT_EQ(0, bundle.Opens());
        }
        for (auto& writer : writers) {
            if (writer) {
                EXPECT_EQ(0, writer->Released());
            }
        }
    }
}

TEST_F(HomeTest, SaveReplacesTheFileThroughARename)
{
    WriteList("<array><string>A</string><string>1.1.1.1</string><true/></array>");
    std::string oldLink = mHome + "/old.plist";
    // A hard link gives the same file a second name. Writing in place would change what both names
    // show, while a rename only redirects the list's own name.
    ASSERT_EQ(0, link(ListFile().c_str(), oldLink.c_str()));
    std::string before = ReadText(oldLink);

    NUVTessaryPrinterPList list;
    CString name("B");
    CString address("2.2.2.2");
    ASSERT_TRUE(list.Add(&name, &address, false));
    ASSERT_TRUE(list.Save());
    // The old file was never opened for writing: its other name still holds
    // the old document whole, and the list is a new file.
    EXPECT_EQ(before, ReadText(oldLink));
    EXPECT_NE(std::string::npos, ReadText(ListFile()).find("<string>B</string>"));
    EXPECT_EQ(std::vector<std::string>{ "NUV.TessaryPrinter.plist" }, PreferencesEntries());
}

TEST_F(HomeTest, AFailedSaveReportsFalseAndLeavesNoTemporaryFile)
{
    // A folder where the file should be: the rename cannot replace it.
    ASSERT_EQ(0, system(("mkdir -p '" + ListFile() + "'").c_str()));
    NUVTessaryPrinterPList list;
    CString name("A");
    CString address("1.1.1.1");
    ASSERT_TRUE(list.Add(&name, &address, true));
    // A rename cannot put a file over a folder, whatever the user's permissions, so this failure
    // also occurs when the tests run as root.
    EXPECT_FALSE(list.Save());
    EXPECT_NE(noErr, list.GetError());
    // The one remaining entry is the folder made above, which bears the list's name; a leftover
    // temporary file would be a second one.
    EXPECT_EQ(std::vector<std::string>{ "NUV.TessaryPrinter.plist" }, PreferencesEntries());
    EXPECT_TRUE(CFEqual(CFSTR("1.1.1.1"), list.Find(CFSTR("a")))) << "the list in memory keeps the change";
}

// ---- PrinterList.plist --------------------------------------------------------

TEST(PrinterListFile, ReadsTheBundlesList)
{
    CFURLRef contents = FolderURL(std::string(NUV_SOURCE_DIR) + "/bundles/ImageShiftPlugin/Contents");
    PrinterListFile list(contents, kCFPropertyListImmutable);
    // The test gives up its reference right after construction, so the list has to manage with
    // what it holds itself.
    CFRelease(contents);
    ASSERT_TRUE(list.Valid());
    CFArrayRef names = list.Get();
    ASSERT_NE(nullptr, names);
    ASSERT_GE(CFArrayGetCount(names), 1);
    EXPECT_TRUE(CFArrayContainsValue(names, CFRangeMake(0, CFArrayGetCount(names)), CFSTR("ARDEX.PPD")));
}

TEST(PrinterListFile, InvalidWithoutAPCFileNameArray)
{
    char pattern[] = "/tmp/nuv-bundle-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder = pattern;
    struct Case {
        const char* what;
        const char* text;  // NULL: no file
    } cases[] = {
        { "no file", NULL },
        { "no PCFILENAME", "<dict><key>OTHER</key><array><string>A.PPD</string></array></dict>" },
        { "PCFILENAME not an array", "<dict><key>PCFILENAME</key><string>A.PPD</string></dict>" },
        { "root an array", "<array><string>A.PPD</string></array>" },
        { "not a property list", "<dict><key>PCFILENAME</key><array><string>A.PPD" },
    };
    CFURLRef contents = FolderURL(folder);
    for (const Case& c : cases) {
        std::string file = folder + "/PrinterList.plist";
        // Removes the previous round's file so that no case can read another's text.
        unlink(file.c_str());
        if (c.text != NULL)
            WriteText(file, PList(c.text));
        PrinterListFile list(contents, kCFPropertyListImmutable);
        EXPECT_FALSE(list.Valid()) << c.what;
        EXPECT_EQ(nullptr, list.Get()) << c.what;
    }
    // The counterpart to the cases above: same folder and URL, but a proper array under the key,
    // which shows that the content made them invalid.
    WriteText(folder + "/PrinterList.plist", PList("<dict><key>PCFILENAME</key><array><string>A.PPD</string></array></dict>"));
    PrinterListFile good(contents, kCFPropertyListImmutable);
    EXPECT_TRUE(good.Valid());
    CFRelease(contents);
    ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
}

TEST(PropertyListFile, ReadsAndSavesAFileByURL)
{
    char pattern[] = "/tmp/nuv-plist-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    std::string folder = pattern;
    std::string path = folder + "/list.plist";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path.c_str(), (CFIndex)path.size(), false);
    {
        // Here a missing file is valid with nothing in it, and fnfErr tells why, whereas
        // PrinterListFile above treats a missing file as invalid.
        PropertyListFile missing(url, false, kCFPropertyListImmutable);
        EXPECT_TRUE(missing.Valid());
        EXPECT_EQ(nullptr, missing.Get());
        EXPECT_EQ(fnfErr, missing.GetError());
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        CFArrayAppendValue(array, CFSTR("one"));
        EXPECT_TRUE(missing.Save(array));
        // The successful save replaces the fnfErr left by the read.
        EXPECT_EQ(noErr, missing.GetError());
        CFRelease(array);
        EXPECT_FALSE(missing.Save(NULL));
    }
    // A second object reads the file from disk, so the check does not rest on what the saving
    // object kept in memory.
    PropertyListFile read(url, false, kCFPropertyListImmutable);
    ASSERT_NE(nullptr, read.GetAsArray());
    EXPECT_TRUE(CFEqual(CFSTR("one"), CFArrayGetValueAtIndex(read.GetAsArray(), 0)));
    CFRelease(url);

    // Having no URL at all is invalid, unlike a URL whose file does not exist yet.
    PropertyListFile none((CFURLRef)NULL, false, kCFPropertyListImmutable);
    EXPECT_FALSE(none.Valid());
    ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
}

} // namespace
