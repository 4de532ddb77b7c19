/*
 * Exercises the File Manager calls on real files, folders, links, FIFOs and devices in a temporary
 * folder made for each test. The fixture keeps that folder's path and node ID, so an entry can be
 * named either by path or by folder and name. Tests pass one entry from call to call (path or URL
 * to FSRef, FSRef to FSSpec, FSSpec to open fork) and compare the error codes and the records'
 * bytes. The FIFO and device tests share one table of read-only routes, run while an OpenWatch
 * stands on the entry.
 */
#include <Carbon/Files.h>
#include <Carbon/CoreGraphics.h>
#include <Carbon/QuickTime.h>
#include <Carbon/Resources.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Harness/HarnessPrint.h>
#include <Harness/HarnessToolbox.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "../support/OpenWatch.h"

namespace {

// What a fork holds from where it stands: a read of a few bytes, which must
// reach the end of the fork.
std::string ReadToEnd(SInt16 fork)
{
    char bytes[8];
    // The fork must have fewer than 8 bytes left, because a read that gets all it asked for
    // answers noErr. With "abc" the call asks for 8, gets 3 and answers eofErr, and count comes
    // back as 3.
    SInt32 count = sizeof(bytes);
    EXPECT_EQ(FSRead(fork, &count, bytes), eofErr);
    return std::string(bytes, static_cast<size_t>(count));
}

// The 70 bytes are a 2-byte volume number, a 4-byte folder ID and a 64-byte name. With no padding
// between them, the tests can compare whole records with memcmp.
static_assert(sizeof(FSSpec) == 70, "packed 70-byte record");
static_assert(sizeof(FSRef) == 80, "opaque reference");

// Each test gets its own instance and so its own folder; no test sees another's entries. Tests may
// leave files behind, but must leave the folders in a state that TearDown can remove.
class FileManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/nuvfilesXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Set before the look-ups below, so that TearDown knows what to remove even if one of
        // their assertions ends SetUp early. A fatal failure here also keeps the test body from
        // running.
        mDir = pattern;
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(mDir.c_str()), &ref, nullptr), noErr);
        FSCatalogInfo info;
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
        // nodeID is unsigned while the FSSpec calls take a signed folder ID, hence the cast. This
        // number is what lets a test name an entry by folder and leaf.
        mDirID = static_cast<SInt32>(info.nodeID);
    }
    void TearDown() override
    {
        // rm removes a symbolic link itself and does not follow it, so the links to "/dev/null"
        // and to "." are harmless here. A folder that cannot be searched or written makes rm fail,
        // and the check on its exit status reports that.
        std::string command = "rm -rf '" + mDir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Builds a Pascal string: a length byte, then the characters, with no terminator. "x" becomes
    // the bytes 1, 'x'. The name may have at most 255 bytes, which is all that a length byte can
    // count and a Str255 can hold.
    static void PName(std::string const& name, Str255 out)
    {
        out[0] = static_cast<UInt8>(name.size());
        std::memcpy(out + 1, name.data(), name.size());
    }

    // A bundle `name` in the test's folder whose executable is "Map", with
    // its file `linked` (below "Contents") a symbolic link to `target`.
    CFBundleRef BundleLinking(std::string const& name, std::string const& linked, std::string const& target)
    {
        std::string const contents = mDir + "/" + name + ".bundle/Contents";
        EXPECT_EQ(std::system(("mkdir -p '" + contents + "/Resources'").c_str()), 0);
        std::ofstream(contents + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>CFBundleExecutable</key><string>Map</string></dict></plist>";
        // symlink fails if the name is taken. When `linked` is "Info.plist" this removes the file
        // just written, so that the link replaces it; for the other names there is nothing to
        // remove and the failure is ignored.
        unlink((contents + "/" + linked).c_str());
        EXPECT_EQ(symlink(target.c_str(), (contents + "/" + linked).c_str()), 0);
        // Drops the 9 characters of "/Contents", which leaves the path of the ".bundle" folder
        // itself.
        std::string const folder = contents.substr(0, contents.size() - 9);
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<UInt8 const*>(folder.c_str()), static_cast<CFIndex>(folder.size()), true);
        CFBundleRef bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        // The caller owns the bundle and releases it.
        return bundle;
    }

    // Every read-only route of the platform to the entry `leaf` of the
    // test's folder: the File Manager's, each reaching it the ways it can be
    // named (by its path, through a symbolic link, by a path that is not
    // canonical, by folder and name), and every other reader of a file by its
    // path (resource maps, file URLs, bundles' information, strings and
    // NIBs, pictures, saved print settings): none may open what is not a
    // regular file. Every open answers the reader's refusal; the looks find
    // the entry.
    void ExpectNoRouteOpens(std::string const& leaf)
    {
        std::string const path = mDir + "/" + leaf;
        // The target is relative and resolves from the folder the link lies in, so it reaches the
        // entry beside it. As symlink refuses a name that exists, this function can run once per
        // test folder.
        ASSERT_EQ(symlink(leaf.c_str(), (mDir + "/link-" + leaf).c_str()), 0);
        // "here" leads back to the folder that holds it, so "here/" plus the leaf reaches the same
        // entry by way of a linked folder.
        ASSERT_EQ(symlink(".", (mDir + "/here").c_str()), 0);
        // The count is of use only where a mere look at a path is not reported as an open. Where
        // it is, the routes still run and their answers are still checked.
        bool const counted = !PathLooksAreReportedAsOpens(mDir);
        if (!counted)
            std::printf("note: this kernel reports O_PATH looks as opens; the opens are not counted\n");
        OpenWatch watch(path);
        // Without a working watch a count of zero opens would prove nothing, so the test stops
        // here.
        ASSERT_TRUE(watch.Ready());

        // Gives the result of the open, or fnfErr when the URL leads to no entry. The two must
        // stay apart: for a FIFO the call is expected to find the entry and yet refuse its fork.
        auto byURL = [](std::string const& named, SInt8 permission) {
            CFURLRef url = CFURLCreateFromFileSystemRepresentation(
                nullptr, reinterpret_cast<UInt8 const*>(named.c_str()), static_cast<CFIndex>(named.size()), false);
            FSSpec spec;
            SInt16 fork = 0;
            OSErr opened = noErr;
            bool found = NUVCFURLGetFSSpecAndOpenDF(url, permission, &spec, &fork, &opened);
            CFRelease(url);
            // A route that does open the entry closes it again, so that the failure it causes
            // leaves no fork behind for the routes after it.
            if (opened == noErr)
                FSClose(fork);
            // The cast gives both branches the type OSErr, and with it the lambda's deduced return
            // type.
            return found ? opened : OSErr(fnfErr);
        };
        // Names the entry by folder ID and leaf instead of by path. An error from either step is
        // returned as it is, so the expected permErr can be told from a name that was not found.
        auto bySpec = [this](std::string const& name, SInt8 permission) {
            Str255 pascal;
            PName(name, pascal);
            FSSpec spec;
            OSErr err = FSMakeFSSpec(kVolumeRefNum, mDirID, pascal, &spec);
            if (err != noErr)
                return err;
            SInt16 fork = 0;
            err = FSpOpenDF(&spec, permission, &fork);
            if (err == noErr)
                FSClose(fork);
            return err;
        };
        // Lets a yes-or-no look stand in the same table as the opens: true becomes noErr and false
        // becomes fnfErr. For these rows noErr means that the look went as expected, not that
        // something was opened.
        auto look = [](std::function<bool()> call) { return call() ? OSErr(noErr) : OSErr(fnfErr); };
        struct Route {
            char const* what;
            // The lambdas in the table capture locals of this function by reference, so they may
            // run only while it does, as the loop at its end sees to.
            std::function<OSErr()> call;
            OSErr expected;
        } const routes[] = {
            {"URL, fsRdPerm", [&] { return byURL(path, fsRdPerm); }, permErr},
            {"URL, fsCurPerm", [&] { return byURL(path, fsCurPerm); }, permErr},
            {"URL through a link, fsRdPerm", [&] { return byURL(mDir + "/link-" + leaf, fsRdPerm); }, permErr},
            {"URL through a linked folder, fsRdPerm", [&] { return byURL(mDir + "/here/" + leaf, fsRdPerm); }, permErr},
            {"URL with a '.', fsRdPerm", [&] { return byURL(mDir + "/./" + leaf, fsRdPerm); }, permErr},
            {"URL with a '.', fsCurPerm", [&] { return byURL(mDir + "/./" + leaf, fsCurPerm); }, permErr},
            {"FSpOpenDF, fsRdPerm", [&] { return bySpec(leaf, fsRdPerm); }, permErr},
            {"FSpOpenDF, fsCurPerm", [&] { return bySpec(leaf, fsCurPerm); }, permErr},
            {"FSpOpenDF of the link, fsRdPerm", [&] { return bySpec("link-" + leaf, fsRdPerm); }, permErr},
            // Looks only.
            {"NUVCFURLGetFSSpec", [&] {
                 return look([&] {
                     CFURLRef url = CFURLCreateFromFileSystemRepresentation(
                         nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
                     FSSpec spec;
                     bool found = NUVCFURLGetFSSpec(url, &spec);
                     CFRelease(url);
                     return found;
                 });
             }, noErr},
            {"FSPathMakeRef and FSGetCatalogInfo", [&] {
                 return look([&] {
                     FSRef ref;
                     // Starts as the opposite of the expected answer, so the route passes only if
                     // the call really writes false.
                     Boolean directory = true;
                     FSCatalogInfo info;
                     return FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, &directory) == noErr &&
                            !directory &&
                            FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr) == noErr;
                 });
             }, noErr},
            {"FSpGetFInfo", [&] {
                 return look([&] {
                     Str255 pascal;
                     PName(leaf, pascal);
                     FSSpec spec;
                     FInfo info;
                     return FSMakeFSSpec(kVolumeRefNum, mDirID, pascal, &spec) == noErr &&
                            FSpGetFInfo(&spec, &info) == noErr;
                 });
             }, noErr},
            // The other readers.
            {"FSpOpenResFile", [&] {
                 Str255 pascal;
                 PName(leaf, pascal);
                 FSSpec spec;
                 OSErr err = FSMakeFSSpec(kVolumeRefNum, mDirID, pascal, &spec);
                 if (err != noErr)
                     return err;
                 ResFileRefNum map = FSpOpenResFile(&spec, fsRdPerm);
                 // A failed open gives -1 and leaves its reason in ResError. It is read at once,
                 // before another resource call can replace it.
                 if (map == -1)
                     return ResError();
                 CloseResFile(map);
                 return OSErr(noErr);
             }, permErr},
            {"CFBundleOpenBundleResourceMap", [&] {
                 // The file is called Map.rsrc after the executable "Map" that BundleLinking
                 // writes into Info.plist. Each bundle route uses a bundle name of its own: in a
                 // bundle whose Info.plist is already a link, writing that file again would go
                 // through the link and open the entry under test.
                 CFBundleRef bundle = BundleLinking("map", "Resources/Map.rsrc", path);
                 ResFileRefNum map = CFBundleOpenBundleResourceMap(bundle);
                 // The error is taken before the bundle is released, so that nothing done during
                 // the release can change it.
                 OSErr err = map == -1 ? ResError() : OSErr(noErr);
                 if (map != -1)
                     CFBundleCloseBundleResourceMap(bundle, map);
                 CFRelease(bundle);
                 return err;
             }, permErr},
            {"CFURLCreateDataAndPropertiesFromResource", [&] {
                 SInt32 error = 0;
                 for (std::string const& named : {path, mDir + "/link-" + leaf}) {
                     CFURLRef url = CFURLCreateFromFileSystemRepresentation(
                         nullptr, reinterpret_cast<UInt8 const*>(named.c_str()), static_cast<CFIndex>(named.size()), false);
                     CFDataRef data = nullptr;
                     // Data is handed over only on success, and only then is there something to
                     // release.
                     if (CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, &error))
                         CFRelease(data);
                     CFRelease(url);
                 }
                 return OSErr(error);
             }, OSErr(kCFURLResourceAccessViolationError)},
            // A bundle whose information or strings table cannot be read
            // has none: the look-ups give nothing, or the key.
            {"CFBundleCreate reading Info.plist", [&] {
                 return look([&] {
                     CFBundleRef bundle = BundleLinking("info", "Info.plist", path);
                     // Both halves matter: the bundle itself must still be created, and its
                     // executable key must be absent. A null bundle alone would not show that the
                     // information was looked for and refused.
                     bool none = bundle != nullptr &&
                                 CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleExecutableKey) == nullptr;
                     if (bundle != nullptr)
                         CFRelease(bundle);
                     return none;
                 });
             }, noErr},
            {"CFBundleCopyLocalizedString", [&] {
                 return look([&] {
                     CFBundleRef bundle = BundleLinking("strings", "Resources/Localizable.strings", path);
                     // The key and the default value are the same text, so the answer is "key"
                     // whichever of the two the call falls back on. Any other text would have come
                     // from the table.
                     CFStringRef text = CFBundleCopyLocalizedString(bundle, CFSTR("key"), CFSTR("key"), nullptr);
                     bool key = text != nullptr && CFEqual(text, CFSTR("key"));
                     if (text != nullptr)
                         CFRelease(text);
                     CFRelease(bundle);
                     return key;
                 });
             }, noErr},
            {"CreateNibReferenceWithCFBundle", [&] {
                 CFBundleRef bundle = BundleLinking("nib", "Resources/Sheet.nib", path);
                 // Starts as null so that the check below can tell whether a reference was handed
                 // out, whatever the status says.
                 IBNibRef nib = nullptr;
                 OSStatus status = CreateNibReferenceWithCFBundle(bundle, CFSTR("Sheet"), &nib);
                 if (nib != nullptr)
                     DisposeNibReference(nib);
                 CFRelease(bundle);
                 return OSErr(status);
             }, fnfErr},
            {"GetGraphicsImporterForFile", [&] {
                 Str255 pascal;
                 PName(leaf, pascal);
                 FSSpec spec;
                 OSErr err = FSMakeFSSpec(kVolumeRefNum, mDirID, pascal, &spec);
                 // Stays null if the FSSpec cannot be made, in which case the importer call is
                 // skipped and there is no component to close.
                 ComponentInstance importer = nullptr;
                 if (err == noErr)
                     err = GetGraphicsImporterForFile(&spec, &importer);
                 if (importer != nullptr)
                     CloseComponent(importer);
                 return err;
             }, fnfErr},
            {"CGDataProviderCreateWithURL", [&] {
                 CFURLRef url = CFURLCreateFromFileSystemRepresentation(
                     nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
                 CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
                 CFRelease(url);
                 // The call reports failure only by a null provider, so the fnfErr here is this
                 // route's own sign for "none" and not an error from the platform.
                 if (provider == nullptr)
                     return OSErr(fnfErr);
                 CGDataProviderRelease(provider);
                 return OSErr(noErr);
             }, fnfErr},
            {"HarnessLoadPrintSettings", [&] {
                 PMPrintSession session = nullptr;
                 OSStatus status = HarnessCreatePrintSession("Ardex", "/tmp/ARDEX.PPD", nullptr, kPMPortrait, &session);
                 // If no session can be made its own status is returned. That differs from the
                 // expected answer unless it is kPMInvalidValue too, so a setup failure normally
                 // shows up as a failed route.
                 if (status != noErr)
                     return OSErr(status);
                 status = HarnessLoadPrintSettings(session, path.c_str());
                 PMRelease(session);
                 return OSErr(status);
             }, OSErr(kPMInvalidValue)},
        };
        for (Route const& route : routes) {
            SCOPED_TRACE(route.what);
            EXPECT_EQ(route.call(), route.expected);
            // The count is checked after each route and not once at the end, so that the trace
            // names the first route that opened the entry.
            if (counted) {
                EXPECT_EQ(watch.Opens(), 0);
            }
        }
    }

    // Absolute and without a '/' at its end, so names are appended as "/" plus the leaf.
    std::string mDir;
    // The node ID of mDir, the parent ID for FSSpecs of entries directly in it.
    SInt32 mDirID = 0;
};

}  // namespace

TEST_F(FileManager, CreatesWritesAndReadsDataForks)
{
    Str255 name;
    PName("data.bin", name);
    FSSpec spec;
    // fnfErr is not a plain failure here: the FSSpec is filled in all the same, with folder and
    // name, and the HCreate below uses it to make the file.
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, mDirID, name, &spec), fnfErr);
    // The cast hands EXPECT_EQ, which takes its arguments by reference, an ordinary copy in place
    // of a field inside a packed record.
    EXPECT_EQ(SInt32(spec.parID), mDirID);
    FInfo info;
    EXPECT_EQ(FSpGetFInfo(&spec, &info), fnfErr);
    SInt16 ref = 0;
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), fnfErr);

    ASSERT_EQ(HCreate(spec.vRefNum, spec.parID, spec.name, 'NUVc', 'TEXT'), noErr);
    // A second create must report the duplicate. The Finder information read below then shows the
    // creator and type that the file has after both calls.
    EXPECT_EQ(HCreate(spec.vRefNum, spec.parID, spec.name, 'NUVc', 'TEXT'), dupFNErr);
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, mDirID, name, &spec), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    // A four-character literal has type int in C++ while OSType is unsigned; the cast keeps the
    // comparison between equal types.
    EXPECT_EQ(info.fdCreator, static_cast<OSType>('NUVc'));
    EXPECT_EQ(info.fdType, static_cast<OSType>('TEXT'));

    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    // count goes in as the number of bytes wanted and comes back as the number moved, so it has to
    // be set again before each transfer.
    SInt32 count = 6;
    EXPECT_EQ(FSWrite(ref, &count, "abcdef"), noErr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(FSClose(ref), noErr);
    // The number of a closed fork must be dead for closing, reading and writing alike. Nothing is
    // opened in between, so it cannot have been given to another fork.
    EXPECT_EQ(FSClose(ref), fnOpnErr);
    count = 1;
    char buffer[16];
    EXPECT_EQ(FSRead(ref, &count, buffer), fnOpnErr);
    EXPECT_EQ(FSWrite(ref, &count, buffer), fnOpnErr);

    HParamBlockRec pb;
    // Zeroing also clears the directory index, which makes the call look the file up by the name
    // and folder set below and not by its position in the folder.
    std::memset(&pb, 0, sizeof(pb));
    pb.fileParam.ioNamePtr = name;
    pb.fileParam.ioVRefNum = spec.vRefNum;
    pb.fileParam.ioDirID = spec.parID;
    EXPECT_EQ(PBHGetFInfoSync(&pb), noErr);
    EXPECT_EQ(pb.fileParam.ioResult, noErr);
    EXPECT_EQ(pb.fileParam.ioFlLgLen, 6);

    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    // The three reads walk through the 6 bytes "abcdef". The first takes 4 and answers noErr; the
    // second asks for 4, gets "ef" and answers eofErr with count 2; the third starts at the end
    // and gives eofErr with count 0.
    count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(count, 4);
    count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    count = 4;
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(count, 0);
    count = 1;
    // The fork is open, but only for reading. The refusal is therefore wrPermErr, unlike the
    // fnOpnErr that a closed fork gave above.
    EXPECT_EQ(FSWrite(ref, &count, "x"), wrPermErr);
    EXPECT_EQ(FSClose(ref), noErr);

    // The current permission falls back to reading a file that refuses writes
    // (unless the tests run with the rights to write anyway).
    std::string path = mDir + "/data.bin";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(FSpOpenDF(&spec, fsCurPerm, &ref), noErr);
    count = 6;
    EXPECT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(FSClose(ref), noErr);
    // Root passes the mode check whatever the bits say, so the refusal can be expected only from
    // another user.
    if (geteuid() != 0) {
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), permErr);
    }

    Str255 missing;
    PName("missing", missing);
    // The block from the successful call is used again. Its ioResult was noErr, so fnfErr there
    // shows that a failing call writes the field as well as returning the error.
    pb.fileParam.ioNamePtr = missing;
    EXPECT_EQ(PBHGetFInfoSync(&pb), fnfErr);
    EXPECT_EQ(pb.fileParam.ioResult, fnfErr);
}

TEST_F(FileManager, FSSpecsFSRefsAndPathsAgree)
{
    std::string path = mDir + "/file.ppd";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);

    FSRef ref;
    // Set to the wrong answer first, so the check below fails if the call leaves it alone.
    Boolean isDirectory = true;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, &isDirectory), noErr);
    EXPECT_FALSE(isDirectory);
    FSSpec spec;
    FSCatalogInfo info;
    // One call fills both the catalog information and the FSSpec. The checks that follow need the
    // two to agree on the parent folder, and the size to be the single byte written above.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, &spec, nullptr), noErr);
    EXPECT_EQ(info.dataLogicalSize, 1u);
    EXPECT_EQ(static_cast<SInt32>(info.parentDirID), mDirID);
    EXPECT_EQ(SInt32(spec.parID), mDirID);
    EXPECT_EQ(SInt16(spec.vRefNum), kVolumeRefNum);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "file.ppd");

    FSRef again;
    ASSERT_EQ(FSpMakeFSRef(&spec, &again), noErr);
    UInt8 back[1024];
    ASSERT_EQ(FSRefMakePath(&again, back, sizeof(back)), noErr);
    char real[4096];
    // The path from a reference has its links resolved, and the temporary folder may itself lie
    // behind one. realpath gives the form to compare with, which need not be the text of `path`.
    ASSERT_NE(realpath(path.c_str(), real), nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(back), real);
    // A buffer of 4 bytes cannot hold the path. The call must refuse with paramErr and not pass
    // off a shortened path as a success.
    EXPECT_EQ(FSRefMakePath(&again, back, 4), paramErr);

    CFURLRef url = CFURLCreateFromFSRef(nullptr, &again);
    ASSERT_NE(url, nullptr);
    FSRef fromURL;
    EXPECT_TRUE(CFURLGetFSRef(url, &fromURL));
    // References to one file are the same in all 80 bytes, however they were obtained. Code that
    // compares references with memcmp depends on this.
    EXPECT_EQ(std::memcmp(&fromURL, &again, sizeof(FSRef)), 0);
    CFRelease(url);

    // Missing files have no reference.
    std::string gone = mDir + "/gone.ppd";
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(gone.c_str()), &ref, nullptr), fnfErr);
    // A URL is only a name and can be made for a file that does not exist; it is turning it into a
    // reference that has to fail.
    CFURLRef goneURL = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<UInt8 const*>(gone.c_str()), static_cast<CFIndex>(gone.size()), false);
    EXPECT_FALSE(CFURLGetFSRef(goneURL, &ref));
    CFRelease(goneURL);
    Str255 goneName;
    PName("gone.ppd", goneName);
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, mDirID, goneName, &spec), fnfErr);
    // The FSSpec was filled in although the call above answered fnfErr, so this passes a
    // well-formed record that names a missing file.
    EXPECT_EQ(FSpMakeFSRef(&spec, &ref), fnfErr);

    // A forged reference names nothing.
    FSRef forged;
    // Fills all 80 bytes with one value, so the record does not come from any call that makes
    // references. The check asks for an error but leaves open which one.
    std::memset(&forged, 0x5A, sizeof(forged));
    EXPECT_NE(FSRefMakePath(&forged, back, sizeof(back)), noErr);
    EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &forged), nullptr);
}


// A file named through a symbolic link, a relative path or "." and ".."
// components is the one file: every spelling gives the same reference, whose
// path has no link left in it.
TEST_F(FileManager, EverySpellingOfAPathGivesTheOneReference)
{
    ASSERT_EQ(mkdir((mDir + "/real").c_str(), 0755), 0);
    std::string path = mDir + "/real/file.ppd";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // One link is absolute and leads to a folder, the next is relative and leads to a file, so
    // both ways of resolving a target are covered.
    ASSERT_EQ(symlink((mDir + "/real").c_str(), (mDir + "/linked").c_str()), 0);
    ASSERT_EQ(symlink("real/file.ppd", (mDir + "/file-link.ppd").c_str()), 0);
    char real[4096];
    ASSERT_NE(realpath(path.c_str(), real), nullptr);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // The relative spellings resolve from here. The working folder belongs to the whole process,
    // so the old one is kept in `cwd` and restored at the end of the test.
    ASSERT_EQ(chdir(mDir.c_str()), 0);
    // In the fourth spelling "real/.." leads back to the test's folder, "linked" leads into "real"
    // again and "." stays there, which ends at the same file.ppd. The fifth adds empty components,
    // which count for nothing.
    std::string const spellings[] = {
        path,
        mDir + "/linked/file.ppd",
        mDir + "/file-link.ppd",
        mDir + "/real/../linked/./file.ppd",
        mDir + "//real///file.ppd",
        "real/file.ppd",
        "linked/file.ppd",
    };
    for (std::string const& spelling : spellings) {
        SCOPED_TRACE(spelling);
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(spelling.c_str()), &ref, nullptr), noErr);
        UInt8 back[4096];
        ASSERT_EQ(FSRefMakePath(&ref, back, sizeof(back)), noErr);
        EXPECT_STREQ(reinterpret_cast<char*>(back), real);
    }
    // Names that begin with dots are names like any other; a folder may be
    // spelt with a '/' at its end.
    for (std::string const leaf : {"..odd.ppd", ".hidden", "...", "a.", "x..y"}) {
        SCOPED_TRACE(leaf);
        std::string named = mDir + "/real/" + leaf;
        FILE* g = std::fopen(named.c_str(), "w");
        ASSERT_NE(g, nullptr);
        std::fclose(g);
        // Overwrites the expected path, so the comparisons below are with this leaf and no longer
        // with file.ppd.
        ASSERT_NE(realpath(named.c_str(), real), nullptr);
        for (std::string const& spelling : {named, mDir + "/linked/" + leaf, "real/./" + leaf}) {
            FSRef ref;
            ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(spelling.c_str()), &ref, nullptr), noErr);
            UInt8 back[4096];
            ASSERT_EQ(FSRefMakePath(&ref, back, sizeof(back)), noErr);
            EXPECT_STREQ(reinterpret_cast<char*>(back), real);
        }
    }
    ASSERT_NE(realpath((mDir + "/real").c_str(), real), nullptr);
    for (std::string const& spelling : {mDir + "/real/", mDir + "/linked/", mDir + "/real//", mDir + "/real/."}) {
        SCOPED_TRACE(spelling);
        FSRef ref;
        // Starts false, the wrong answer for a folder, so the call has to set it.
        Boolean directory = false;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(spelling.c_str()), &ref, &directory), noErr);
        EXPECT_TRUE(directory);
        UInt8 back[4096];
        ASSERT_EQ(FSRefMakePath(&ref, back, sizeof(back)), noErr);
        EXPECT_STREQ(reinterpret_cast<char*>(back), real);
    }
    // A link to nothing, or through a file, names nothing.
    ASSERT_EQ(symlink("nowhere", (mDir + "/dangling").c_str()), 0);
    FSRef ref;
    // A relative path, which works because the test's folder is still the working folder. The link
    // exists but its target does not, and that counts as a missing file.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>("dangling"), &ref, nullptr), fnfErr);
    EXPECT_NE(FSPathMakeRef(reinterpret_cast<UInt8 const*>("real/file.ppd/x"), &ref, nullptr), noErr);
    EXPECT_EQ(chdir(cwd), 0);
}

TEST_F(FileManager, NamesAreCheckedAndLongNamesAliased)
{
    FSSpec spec;
    Str255 name;
    PName("a/b", name);
    // A '/' separates the components of a path, so it cannot be part of one entry's name. The name
    // is refused as such and not looked up.
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, mDirID, name, &spec), bdNamErr);
    PName("x", name);
    // The name is valid here but the folder ID is taken to be one that no folder has. dirNFErr
    // tells an unknown folder from a file missing in a known one.
    EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, 999999, name, &spec), dirNFErr);
    unsigned char empty[1] = {0};
    // With no folder and an empty name there is nothing to describe. Besides the error, the FSSpec
    // left over from the calls above must come back with a zero folder ID and an empty name.
    EXPECT_EQ(FSMakeFSSpec(0, 0, empty, &spec), paramErr);
    EXPECT_EQ(SInt32(spec.parID), 0);
    EXPECT_EQ(spec.name[0], 0);

    std::string longName(100, 'L');
    std::string path = mDir + "/" + longName;
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("long", f);
    std::fclose(f);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    // 63 is the most that fits: the name field has 64 bytes and the first is the length.
    EXPECT_EQ(spec.name[0], 63);
    SInt16 fork = 0;
    // Opens through the shortened name alone. Reading back "long" proves that it leads to the
    // right file and is not merely cut off.
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &fork), noErr);
    char buffer[8];
    SInt32 count = 8;
    EXPECT_EQ(FSRead(fork, &count, buffer), eofErr);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "long");
    EXPECT_EQ(FSClose(fork), noErr);
}

// A FIFO nobody writes to and a device, each named by a path without links:
// refused on every route, at once. Opening either for reading the usual way
// would wait for a writer or act on the device.
TEST_F(FileManager, SpecialFilesAreRefusedWithoutWaiting)
{
    std::string fifo = mDir + "/idle.ppd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (std::string const& path : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
        FSSpec oneLook;
        // The look must succeed on a FIFO and a device: they exist and can be described, and it is
        // just their data that is refused.
        ASSERT_TRUE(NUVCFURLGetFSSpec(url, &oneLook));
        for (SInt8 permission : {SInt8(fsRdPerm), SInt8(fsCurPerm)}) {
            FSSpec withFork;
            SInt16 fork = 0;
            OSErr opened = noErr;
            // The return value tells whether the entry was found and `opened` tells how the open
            // went. Here they differ: true together with permErr.
            EXPECT_TRUE(NUVCFURLGetFSSpecAndOpenDF(url, permission, &withFork, &fork, &opened));
            EXPECT_EQ(opened, permErr);
            // All 70 bytes are compared, including those of the name field beyond the name's
            // length, so both calls must fill the unused part alike.
            EXPECT_EQ(std::memcmp(&withFork, &oneLook, sizeof(FSSpec)), 0);
            EXPECT_EQ(FSpOpenDF(&oneLook, permission, &fork), permErr);
        }
        CFRelease(url);
    }
}

// Opening a FIFO for reading, even without waiting and closed again at once,
// releases a writer waiting on it into a pipe without reader: no read-only
// route opens one, and a writer blocked on it stays blocked.
TEST_F(FileManager, NoReadOnlyRouteOpensAFIFO)
{
    std::string const fifo = mDir + "/waiting.ppd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer waits again each time a reader lets it through, so that a
    // route that opens the FIFO and waits for a writer does not wait for ever.
    BlockedWriter writer(fifo);
    // The writer has to be waiting before the first route runs; otherwise a route that opened the
    // FIFO could pass without releasing anyone.
    EXPECT_TRUE(writer.WaitUntilBlocked());

    ExpectNoRouteOpens("waiting.ppd");

    // A second proof beside the count of opens. It holds even where the kernel's reports do not
    // allow opens to be counted.
    EXPECT_EQ(writer.Released(), 0);
}

// A device node is not opened by any read-only route either: opening one
// acts on the device.
TEST_F(FileManager, NoReadOnlyRouteOpensADevice)
{
    // The null device's numbers; making a node needs the right to.
    if (mknod((mDir + "/device.ppd").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here (" << std::strerror(errno) << "): needs root";
    // No writer waits on a device, so here a brief open shows only in the watch's count. Where
    // opens are not counted, the answers alone are checked.
    ExpectNoRouteOpens("device.ppd");
}

// Every kind of entry gives the same answers whichever call names it: the
// path, its reference and FSSpec (also from a URL in one look), the
// data fork and the Finder information. Only a regular file's data fork is
// ever kept open and read: a FIFO or a device is refused. A file that goes
// away between two calls is missing for the second.
TEST_F(FileManager, EveryKindOfEntryGivesTheSameAnswersOnEveryRoute)
{
    bool root = geteuid() == 0;
    // Root may open a file of mode 0 and others may not, so the expected answer for locked.ppd
    // depends on who runs the tests.
    OSErr const lockedOpen = root ? OSErr(noErr) : OSErr(permErr);
    // An ASSERT inside the lambda returns from the lambda only, so after a failed write the test
    // carries on and the cases that need the file fail in turn.
    auto write = [&](std::string const& name, char const* text) {
        FILE* f = std::fopen((mDir + "/" + name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("file.ppd", "abc");
    write("locked.ppd", "abc");
    ASSERT_EQ(chmod((mDir + "/locked.ppd").c_str(), 0), 0);
    ASSERT_EQ(mkdir((mDir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((mDir + "/shut").c_str(), 0), 0);
    // Made with ordinary rights, filled, and only then closed. With mode 0 from the start, a user
    // other than root could not put inner.ppd into it.
    ASSERT_EQ(mkdir((mDir + "/closed").c_str(), 0755), 0);
    write("closed/inner.ppd", "abc");
    ASSERT_EQ(chmod((mDir + "/closed").c_str(), 0), 0);
    ASSERT_EQ(symlink("file.ppd", (mDir + "/link.ppd").c_str()), 0);
    ASSERT_EQ(symlink("folder", (mDir + "/folder-link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (mDir + "/dangling.ppd").c_str()), 0);
    // The link names itself, so resolving it never ends. That is reported as ioErr, apart from the
    // fnfErr of a link whose target is missing.
    ASSERT_EQ(symlink("loop.ppd", (mDir + "/loop.ppd").c_str()), 0);
    ASSERT_EQ(mkfifo((mDir + "/fifo.ppd").c_str(), 0600), 0);
    // A link to a device that is already there needs no special rights, unlike making a node. The
    // reference is to the target, which is why the table expects the name "null".
    ASSERT_EQ(symlink("/dev/null", (mDir + "/device.ppd").c_str()), 0);
    // Someone holds the FIFO open for writing, so that opening it for reading
    // would not wait but succeed.
    int writer = open((mDir + "/fifo.ppd").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    // One row per entry. If makeRef is an error, there is no FSSpec to compare and refLeaf is
    // null; openRead then holds the same error, which the second half of the loop also expects
    // from FSMakeFSSpec.
    struct Case {
        char const* path;   // below the test's folder
        bool asRootOnly;    // the answer a user without root's rights gets differs
        OSErr makeRef;      // FSPathMakeRef, and CFURLGetFSRef's success
        Boolean directory;
        char const* refLeaf; // the name the FSSpec of the reference carries
        OSErr openRead;     // FSpOpenDF of the FSMakeFSSpec of the entry
        OSErr openCurrent;
        OSErr finderInfo;   // FSpGetFInfo
    } const cases[] = {
        {"file.ppd", false, noErr, false, "file.ppd", noErr, noErr, noErr},
        {"link.ppd", false, noErr, false, "file.ppd", noErr, noErr, noErr},
        {"folder", false, noErr, true, "folder", fnfErr, fnfErr, fnfErr},
        {"folder-link", false, noErr, true, "folder", fnfErr, fnfErr, fnfErr},
        {"missing.ppd", false, fnfErr, false, nullptr, fnfErr, fnfErr, fnfErr},
        {"dangling.ppd", false, fnfErr, false, nullptr, fnfErr, fnfErr, fnfErr},
        {"loop.ppd", false, ioErr, false, nullptr, ioErr, ioErr, ioErr},
        {"file.ppd/x", false, dirNFErr, false, nullptr, dirNFErr, dirNFErr, dirNFErr},
        // Without read permission: the entry is there, its data is not.
        {"locked.ppd", false, noErr, false, "locked.ppd", lockedOpen, lockedOpen, noErr},
        {"shut", false, noErr, true, "shut", fnfErr, fnfErr, fnfErr},
        {"closed/inner.ppd", true, noErr, false, "inner.ppd", noErr, noErr, noErr},
        // Not regular files: there, but without a data fork to read.
        {"fifo.ppd", false, noErr, false, "fifo.ppd", permErr, permErr, noErr},
        {"device.ppd", false, noErr, false, "null", permErr, permErr, noErr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        // The path runs through a folder of mode 0, which only root can pass, so the answers in
        // the row hold for root alone.
        if (c.asRootOnly && !root)
            continue;
        std::string path = mDir + "/" + c.path;
        FSRef ref;
        // Set to the opposite of the expected answer, so a call that does not write it is noticed.
        Boolean directory = !c.directory;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, &directory), c.makeRef);
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
        FSRef fromURL;
        EXPECT_EQ(bool(CFURLGetFSRef(url, &fromURL)), c.makeRef == noErr);
        FSSpec oneLook;
        EXPECT_EQ(bool(NUVCFURLGetFSSpec(url, &oneLook)), c.makeRef == noErr);
        for (SInt8 permission : {SInt8(fsRdPerm), SInt8(fsCurPerm)}) {
            FSSpec withFork;
            SInt16 fork = 0;
            OSErr opened = noErr;
            EXPECT_EQ(bool(NUVCFURLGetFSSpecAndOpenDF(url, permission, &withFork, &fork, &opened)),
                      c.makeRef == noErr);
            // Without an entry, the error that kept the reference from being made must also arrive
            // in `opened`. There is then no FSSpec or fork to check. The continue leaves only the
            // loop over permissions, so the URL is still released below.
            if (c.makeRef != noErr) {
                EXPECT_EQ(opened, c.makeRef);
                continue;
            }
            EXPECT_EQ(std::memcmp(&withFork, &oneLook, sizeof(FSSpec)), 0);
            EXPECT_EQ(opened, permission == fsRdPerm ? c.openRead : c.openCurrent);
            // Read only what is a file: a FIFO opened by mistake would wait.
            if (opened == noErr && c.openRead == noErr) {
                EXPECT_EQ(ReadToEnd(fork), "abc");
            }
            // Closes what was opened even if the row expected a refusal, so one failed case does
            // not leave a fork open for the next.
            if (opened == noErr) {
                EXPECT_EQ(FSClose(fork), noErr);
            }
        }
        CFRelease(url);
        if (c.makeRef == noErr) {
            EXPECT_EQ(directory, c.directory);
            EXPECT_EQ(std::memcmp(&fromURL, &ref, sizeof(FSRef)), 0);
            FSSpec spec;
            FSCatalogInfo info;
            ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, &spec, nullptr), noErr);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), c.refLeaf);
            EXPECT_EQ(bool(info.nodeFlags & kFSNodeIsDirectoryMask), bool(c.directory));
            // Asks for the FSSpec alone, with no catalog information. The record must not depend
            // on what else was requested.
            FSSpec only;
            ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &only, nullptr), noErr);
            EXPECT_EQ(std::memcmp(&only, &spec, sizeof(FSSpec)), 0);
            EXPECT_EQ(std::memcmp(&oneLook, &spec, sizeof(FSSpec)), 0);
            FSRef again;
            ASSERT_EQ(FSpMakeFSRef(&spec, &again), noErr);
            // Closes the circle: path to reference, reference to FSSpec and back again gives the
            // reference it started from.
            EXPECT_EQ(std::memcmp(&again, &ref, sizeof(FSRef)), 0);
        }
        // The same entry by its folder and name.
        std::string folder = mDir;
        std::string leaf = c.path;
        size_t slash = leaf.find('/');
        SInt32 dirID = mDirID;
        // Only two rows have a slash. "closed/inner.ppd" becomes the folder "closed" and the leaf
        // "inner.ppd", with dirID taken from that folder. In "file.ppd/x" the part before the
        // slash is a file.
        if (slash != std::string::npos) {
            folder += "/" + leaf.substr(0, slash);
            leaf = leaf.substr(slash + 1);
            FSRef folderRef;
            FSCatalogInfo folderInfo;
            if (FSPathMakeRef(reinterpret_cast<UInt8 const*>(folder.c_str()), &folderRef, nullptr) != noErr ||
                FSGetCatalogInfo(&folderRef, kFSCatInfoNodeID, &folderInfo, nullptr, nullptr, nullptr) != noErr ||
                folderInfo.nodeID == 0) {
                // Not a folder: no FSSpec names anything in it.
                Str255 name;
                PName(leaf, name);
                FSSpec spec;
                // With no usable folder ID, one well away from the test folder's stands in for a
                // folder that nobody knows. The rest of the loop needs a real ID, so the case ends
                // here.
                EXPECT_EQ(FSMakeFSSpec(kVolumeRefNum, mDirID + 1000, name, &spec), dirNFErr);
                continue;
            }
            dirID = static_cast<SInt32>(folderInfo.nodeID);
        }
        Str255 name;
        PName(leaf, name);
        FSSpec spec;
        OSErr made = FSMakeFSSpec(kVolumeRefNum, dirID, name, &spec);
        // The FSSpec of a folder, FIFO or locked file is made without error although its fork may
        // not open. An error is expected only where no entry can be reached, and then it is the
        // one that the open below repeats.
        EXPECT_EQ(made, c.makeRef == noErr ? OSErr(noErr) : c.openRead);
        SInt16 fork = 0;
        // Tried even when the call above failed, since the FSSpec is filled in for a missing entry
        // too. The open must then give the error itself.
        OSErr opened = FSpOpenDF(&spec, fsRdPerm, &fork);
        EXPECT_EQ(opened, c.openRead);
        if (opened == noErr && c.openRead == noErr) {
            EXPECT_EQ(ReadToEnd(fork), "abc");
        }
        if (opened == noErr) {
            EXPECT_EQ(FSClose(fork), noErr);
        }
        opened = FSpOpenDF(&spec, fsCurPerm, &fork);
        EXPECT_EQ(opened, c.openCurrent);
        if (opened == noErr) {
            EXPECT_EQ(FSClose(fork), noErr);
        }
        FInfo finder;
        EXPECT_EQ(FSpGetFInfo(&spec, &finder), c.finderInfo);
    }

    EXPECT_EQ(close(writer), 0);

    // Gone between two calls: the second finds nothing.
    std::string path = mDir + "/file.ppd";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<UInt8 const*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
    FSSpec looked;
    SInt16 lookedFork = 0;
    // Starts as an error, so the noErr asserted below must have been written by the call.
    OSErr lookedOpen = ioErr;
    ASSERT_TRUE(NUVCFURLGetFSSpecAndOpenDF(url, fsRdPerm, &looked, &lookedFork, &lookedOpen));
    ASSERT_EQ(lookedOpen, noErr);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<UInt8 const*>(path.c_str()), &ref, nullptr), noErr);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    SInt16 fork = 0;
    // The reference, the FSSpec and both forks are all obtained before the unlink. Taken later,
    // they would not show what becomes of things that outlive the file's name.
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &fork), noErr);
    ASSERT_EQ(unlink(path.c_str()), 0);
    FSSpec after;
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &after, nullptr), fnfErr);
    SInt16 second = 0;
    EXPECT_EQ(FSpOpenDF(&spec, fsRdPerm, &second), fnfErr);
    FInfo finder;
    EXPECT_EQ(FSpGetFInfo(&spec, &finder), fnfErr);
    FSSpec gone;
    EXPECT_FALSE(NUVCFURLGetFSSpec(url, &gone));
    // lookedOpen still holds noErr from the first open, so the fnfErr checked next must come from
    // this call.
    EXPECT_FALSE(NUVCFURLGetFSSpecAndOpenDF(url, fsRdPerm, &gone, &second, &lookedOpen));
    EXPECT_EQ(lookedOpen, fnfErr);
    CFRelease(url);
    // unlink removes the name; the data stays until the last descriptor is closed. Both forks were
    // opened separately and have their own positions, so each reads the whole "abc" from the
    // start.
    EXPECT_EQ(ReadToEnd(lookedFork), "abc");
    EXPECT_EQ(FSClose(lookedFork), noErr);
    // What was opened before stays readable to the end.
    EXPECT_EQ(ReadToEnd(fork), "abc");
    EXPECT_EQ(FSClose(fork), noErr);

    // The folders are made searchable again for the clean-up.
    ASSERT_EQ(chmod((mDir + "/closed").c_str(), 0755), 0);
    ASSERT_EQ(chmod((mDir + "/shut").c_str(), 0755), 0);
}
