/*
 * Exercises a wrapper that addresses a file by volume, directory and name and works on its data
 * fork and resource fork separately. Each test builds its files in a temporary directory and then
 * takes the object through opening, use and closing, checking the result codes at each stage. The
 * data fork must be created and opened before it is read or written, while the resource fork must
 * be open before it can be made the current one. The PPD variant shares these operations but
 * reports itself as not valid.
 */
#include "FileMac.h"
#include "PPDFile.h"
#include "StringUtils.h"
#include "TempFiles.h"

#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class FileMacTest : public ::testing::Test {
protected:
    // Drops any allocation failure still planned, so that a test that stops early cannot make the
    // next one run out of memory.
    void TearDown() override { HarnessPlanAllocations(nullptr); }
    TempDir mDir;
};

}  // namespace

TEST_F(FileMacTest, DataForkOperationsNeedAnOpenFork)
{
    FSSpec spec = mDir.Spec("new.txt");
    char name[] = "new.txt";
    FileMac file(spec.vRefNum, spec.parID, name);
    // A usable name is enough to be valid; the file itself need not exist yet.
    ASSERT_TRUE(file.valid());
    EXPECT_FALSE(file.exists());

    char buffer[16];
    unsigned long count = sizeof(buffer);
    EXPECT_EQ(file.closeDataFork(), fnOpnErr);
    // The object keeps the code of the last failed operation for a later query.
    EXPECT_EQ(file.getError(), fnOpnErr);
    EXPECT_EQ(file.dataForkRead(buffer, &count), fnOpnErr);
    EXPECT_EQ(file.dataForkWrite(buffer, 1), fnOpnErr);
    EXPECT_EQ(file.getDataForkRefNum(), -1);
    EXPECT_EQ(file.openDataFork(fsRdPerm), fnfErr);

    ASSERT_EQ(file.createDataFork('NUVx', 'TEXT'), noErr);
    EXPECT_EQ(file.createDataFork('NUVx', 'TEXT'), dupFNErr);
    EXPECT_TRUE(file.exists());
    ASSERT_EQ(file.openDataFork(fsRdWrPerm), noErr);
    EXPECT_TRUE(file.dataForkOpen());
    char text[] = "hello";
    EXPECT_EQ(file.dataForkWrite(text, 5), noErr);
    EXPECT_EQ(file.closeDataFork(), noErr);
    EXPECT_EQ(file.closeDataFork(), fnOpnErr);
    // The size can be asked for while the fork is closed.
    EXPECT_EQ(file.dataForkSize(), 5u);

    // Sequential reads; the end of file gives -39 and the short count.
    ASSERT_EQ(file.openDataFork(fsRdPerm), noErr);
    // The count goes in as the bytes wanted and comes out as the bytes read: 3 of the 5 bytes
    // here, then a request for 10 yields the remaining 2.
    count = 3;
    EXPECT_EQ(file.dataForkRead(buffer, &count), noErr);
    EXPECT_EQ(count, 3u);
    count = 10;
    EXPECT_EQ(file.dataForkRead(buffer, &count), eofErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    // The fork was opened for reading this time, so writing is refused although the same object
    // wrote to it earlier.
    EXPECT_EQ(file.dataForkWrite(text, 1), wrPermErr);

    char back[64];
    short volume = 0;
    long directory = 0;
    file.getFileInfo(&volume, &directory, back);
    EXPECT_STREQ(back, "new.txt");
    EXPECT_EQ(volume, spec.vRefNum);
    EXPECT_EQ(directory, SInt32(spec.parID));

    // No memory for the parameter block: no size.
    HarnessFailNextAllocations(1);
    EXPECT_EQ(file.dataForkSize(), 0u);
    EXPECT_EQ(file.getError(), memFullErr);
}

TEST_F(FileMacTest, NamesAreBoundedTo63Bytes)
{
    // One byte over the limit. The name is rejected whole rather than cut, leaving a length byte
    // of 0 in the spec.
    std::string longName(64, 'n');
    FileMac tooLong(kVolumeRefNum, fsRtDirID, &longName[0]);
    EXPECT_FALSE(tooLong.valid());
    EXPECT_EQ(tooLong.getFileInfo()->name[0], 0);
    char empty[] = "";
    EXPECT_FALSE(FileMac(kVolumeRefNum, fsRtDirID, empty).valid());
    EXPECT_FALSE(FileMac(kVolumeRefNum, fsRtDirID, nullptr).valid());
    std::string fits(63, 'n');
    EXPECT_TRUE(FileMac(kVolumeRefNum, fsRtDirID, &fits[0]).valid());
}

TEST_F(FileMacTest, PPDFilesAreNeverValidButKeepTheirFSSpec)
{
    std::string path = mDir.Write("printer.ppd", "*PPD-Adobe: \"4.3\"\n");
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    ASSERT_NE(url, nullptr);
    PPDFile file(url);
    // The file is there and can be used, yet valid() is false, so for this class presence has to
    // be tested with exists().
    EXPECT_FALSE(file.valid());
    FSSpec spec;
    file.getFileInfo(&spec);
    // The name is a Pascal string: its first byte holds the length, 11 here, and the text follows.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "printer.ppd");
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.dataForkSize(), 18u);
    CFRelease(url);

    std::string missing = mDir.Path() + "/missing.ppd";
    CFURLRef none = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<UInt8 const*>(missing.c_str()),
                                                            static_cast<CFIndex>(missing.size()), false);
    PPDFile nothing(none);
    EXPECT_FALSE(nothing.valid());
    // A URL to a missing file leaves an empty name and directory 0, unlike a spec built from
    // parts, which can name a file still to be created.
    EXPECT_EQ(nothing.getFileInfo()->name[0], 0);
    EXPECT_EQ(SInt32(nothing.getFileInfo()->parID), 0);
    CFRelease(none);

    char name[] = "printer.ppd";
    EXPECT_FALSE(PPDFile(spec.vRefNum, spec.parID, name).valid());
    // The cast selects the constructor taking a byte, since a plain 0 would also convert to a
    // pointer.
    EXPECT_FALSE(PPDFile(static_cast<unsigned char>(0)).valid());
}

TEST_F(FileMacTest, ResourceForkJoinsTheChainWhileInUse)
{
    // Resources are stored as a property list: type, then ID, then the strings. Index 1 has text
    // and index 2 is empty.
    mDir.Write("errors.rsrc",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>STR#</key><dict>"
               "<key>-8900</key><array><string>Unknown keyword</string><string></string></array>"
               "</dict></dict></plist>\n");
    mDir.Write("broken.rsrc", "<plist><dict>");
    // The current resource file is state shared by the whole process, so it is saved here and put
    // back at the end.
    short before = CurResFile();

    FileMac broken(mDir.Spec("broken.rsrc"));
    EXPECT_NE(broken.OpenResourceFork(fsRdPerm), noErr);
    EXPECT_FALSE(broken.ResourceForkOpen());
    EXPECT_EQ(broken.GetResourceForkRefNum(), -1);
    EXPECT_FALSE(broken.Use());
    EXPECT_FALSE(broken.Restore());

    FileMac file(mDir.Spec("errors.rsrc"));
    ASSERT_EQ(file.OpenResourceFork(fsRdPerm), noErr);
    EXPECT_TRUE(file.ResourceForkOpen());
    short refNum = file.GetResourceForkRefNum();
    EXPECT_GT(refNum, 0);

    // With the file out of the lookup, the string is not found, which shows that the later hit
    // comes from this file's fork.
    UseResFile(0);
    char text[256];
    EXPECT_EQ(getIndString(-8900, 1, text), nullptr);
    ASSERT_TRUE(file.Use());
    EXPECT_EQ(CurResFile(), refNum);
    EXPECT_STREQ(getIndString(-8900, 1, text), "Unknown keyword");
    // An empty string or a missing index gives NULL.
    EXPECT_EQ(getIndString(-8900, 2, text), nullptr);
    EXPECT_EQ(getIndString(-8900, 3, text), nullptr);
    EXPECT_TRUE(file.Restore());
    EXPECT_EQ(CurResFile(), 0);
    // The first Restore returned to the file that was current before Use, and a second has nothing
    // left to go back to.
    EXPECT_FALSE(file.Restore());

    EXPECT_EQ(file.CloseResourceFork(), noErr);
    EXPECT_FALSE(file.ResourceForkOpen());
    // Closing a resource fork twice succeeds, whereas a second closeDataFork reports fnOpnErr.
    EXPECT_EQ(file.CloseResourceFork(), noErr);
    UseResFile(before);
}
