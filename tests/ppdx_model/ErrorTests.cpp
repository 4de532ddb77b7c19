// Parse errors and their descriptions from the bundle's resource file.
#include <string>

#include <Carbon/Carbon.h>
#include <gtest/gtest.h>

#include "PPDXErrorObj.h"
#include "PPDXErrors.h"

namespace {

// Opens the error-text resource file the bundles carry, for one test.
class ResourceFile {
public:
    // mRef stays -1 when the path cannot be turned into a file spec, and a failed FSpOpenResFile
    // also gives -1, so Open covers both cases. A successful open makes the file the current
    // resource file.
    ResourceFile() : mRef(-1)
    {
        std::string const path = std::string(NUV_SOURCE_DIR) + "/bundles/Shared/PPDErrors.rsrc";
        FSRef ref;
        FSSpec spec;
        if (FSPathMakeRef((UInt8 const*)path.c_str(), &ref, NULL) == noErr &&
            FSGetCatalogInfo(&ref, 0, NULL, NULL, &spec, NULL) == noErr)
            mRef = FSpOpenResFile(&spec, fsRdPerm);
    }
    ~ResourceFile()
    {
        // Only a positive number is a file this object opened; closing it keeps its strings out of
        // the tests that follow.
        if (mRef > 0)
            CloseResFile(mRef);
    }
    bool Open() const { return mRef > 0; }

private:
    ResFileRefNum mRef;
};

} // namespace

TEST(PPDErrors, WithoutTheResourceFileTheDescriptionIsEmpty)
{
    // No ResourceFile is alive here, so the lookup finds no text; code and fatal flag must work
    // without it.
    PPDXErrorObj error(28, true);
    EXPECT_EQ(NULL, error.Description());
    EXPECT_TRUE(error.IsFatal());
    EXPECT_EQ(NULL, error.Keyword());
    EXPECT_TRUE(error == 28);
}

TEST(PPDErrors, DescriptionsComeFromTheStringList)
{
    ResourceFile file;
    ASSERT_TRUE(file.Open());
    // Looking up a description may switch the current resource file, so the test notes it here and
    // checks below that it was put back.
    ResFileRefNum const current = CurResFile();
    PPDXErrorObj header(kPPDXErrBadHeader, true);
    EXPECT_STREQ("The first line is not a PPD header of version 4.3.", header.Description());
    EXPECT_EQ(current, CurResFile());
    // Adding a code without adding its text to the resource file fails in this loop.
    for (short code = 1; code <= kPPDXErrLastCode; ++code) {
        PPDXErrorObj error(code, CString("*Key"), false);
        EXPECT_TRUE(error.Description() != NULL) << code;
        EXPECT_STREQ("*Key", error.Keyword());
    }
    PPDXErrorObj beyond(kPPDXErrLastCode + 1, false);
    EXPECT_EQ(NULL, beyond.Description());
}

TEST(PPDErrors, CopiesAreIndependent)
{
    PPDXErrorObj original(19, CString("*Short"), false);
    original.Description("first");
    PPDXErrorObj copy(original);
    EXPECT_TRUE(copy == 19);
    EXPECT_STREQ("*Short", copy.Keyword());
    EXPECT_STREQ("first", copy.Description());
    // If the two objects shared one description, this would change or free the text of the
    // original.
    copy.Description("second");
    EXPECT_STREQ("first", original.Description());
    PPDXErrorObj assigned;
    assigned = original;
    EXPECT_STREQ("*Short", assigned.Keyword());
    EXPECT_FALSE(assigned.IsFatal());

    // An empty keyword counts as no keyword and reads back as NULL.
    PPDXErrorObj noKeyword(5, CString(""), false);
    EXPECT_EQ(NULL, noKeyword.Keyword());
}

TEST(PPDErrors, ListWalksInOrderAndStartsAgain)
{
    PPDXErrors errors;
    EXPECT_TRUE(errors.Empty());
    EXPECT_EQ(NULL, errors.First());
    // The errors live on the stack and are destroyed before the list, so the list may only point
    // at them and must not delete them.
    PPDXErrorObj a(25, false), b(26, false);
    errors.Add(&a);
    errors.Add(&b);
    EXPECT_EQ(2u, errors.Count());
    EXPECT_EQ(&a, errors.First());
    EXPECT_EQ(&b, errors.Next());
    EXPECT_EQ(NULL, errors.Next());
    // A second call past the end still returns NULL; only First starts the walk again.
    EXPECT_EQ(NULL, errors.Next());
    EXPECT_EQ(&a, errors.First());
}
