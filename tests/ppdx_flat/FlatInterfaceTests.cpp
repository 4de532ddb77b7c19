// The flat interface over a parsed PPD: every function against the class
// operation it wraps, NULL objects and arguments, buffers that are too small,
// objects of the wrong kind, and the export from a built bundle.
#include <dlfcn.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include "FlatFromC.h"
#include "NUVPPD.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXFlatInterface.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProcessOptions.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"

namespace {

// Checks the C-style functions by running each against the class call it wraps, or against values
// fixed by the sample PPD. Tests on NULL objects need no PPD, while the fixture's tests each parse
// a fresh copy, so a changed value or link never reaches the next test. Walks take just the list
// and no cursor from the caller, so they run one after another and a First call starts each.
// PostScript calls are made twice, with NULL to learn the length and then with a buffer. Search
// and value flags travel by address, which is why these two constants exist as objects, and a NULL
// flag is a third case beside true and false.
Boolean const kYes = 1;
Boolean const kNo = 0;

// Converts to UTF-8 for comparison with plain literals. NULL, a string that cannot be converted
// and one that needs more than 512 bytes with its terminator all come back as "(none)".
std::string Text(CFStringRef string)
{
    char buffer[512];
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "(none)";
    return buffer;
}

// The explicit length keeps zero bytes inside the PostScript and leaves off whatever follows it in
// the vector, such as guard bytes. It must not be negative or greater than the vector's size.
std::string Bytes(std::vector<unsigned char> const& bytes, long length)
{
    return std::string((char const*)bytes.data(), (size_t)length);
}

// The sample PPD parsed with every element kept.
NUVPPD* ParseSample()
{
    // The caller gets a PPD it has to give back with Release, as TearDown and the Errors test do.
    std::string const path = std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    // The Create call gave this function a reference of its own, which ends here; the PPD's
    // reference count is a separate matter.
    CFRelease(url);
    return ppd;
}

// The sample PPD parsed with every element kept, walked with every element
// shown; the display option is put back after each test.
class FlatInterface : public ::testing::Test {
protected:
    // The scope is constructed before SetUp parses and destroyed after TearDown has released the
    // PPD, so kDisplayAll is in force for the whole life of mPPD. A test that needs another option
    // nests a second scope.
    FlatInterface() : mScope(kDisplayAll), mPPD(NULL) {}

    void SetUp() override
    {
        mPPD = ParseSample();
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // so the PPD is released in that case too.
        ASSERT_TRUE(mPPD->IsValidPPD());
    }
    void TearDown() override
    {
        if (mPPD != NULL)
            mPPD->Release();
    }

    PPDXControls* Controls() { return mPPD->GetControls(); }
    // These lookups go through the classes, not the flat functions, and so supply the expected
    // side of a comparison. The true asks for the whole keyword. The pointers belong to the PPD
    // and end with it in TearDown. A test has to rule out NULL itself where a NULL would make its
    // checks pass for the wrong reason.
    PPDXPopupControl* Popup(char const* keyword) { return Controls()->FindPopup(keyword, true); }
    PPDXBooleanControl* Bool(char const* keyword) { return Controls()->FindBoolean(keyword, true); }
    PPDXRangeControl* Range(char const* keyword) { return Controls()->FindRangeControl(keyword, true); }
    PPDXGroup* Group(char const* keyword) { return mPPD->GetGroups()->Find(keyword, true); }

    PPDXDisplayOptionScope mScope;
    NUVPPD* mPPD;
};

// Calls a PostScript function with no buffer, a buffer one byte short, an
// exact buffer and a negative size, and checks each against the class's own
// output; returns the bytes.
template <class Call>
std::string CheckBuffers(Call call, std::string const& expected)
{
    // With no buffer the function reports how many bytes it would write. The control must keep its
    // state from the computing of the expected bytes to the last call here, because the output
    // depends on its current value.
    long const length = call(NULL, 0);
    // EXPECT is used because the bare return inside ASSERT does not compile in a function that
    // returns a string. The buffer checks below go on with the length the call reported.
    EXPECT_EQ((long)expected.size(), length);
    // With nothing to write there is no buffer that is one byte too small, and length - 1 would
    // turn negative, so the remaining checks are left out.
    if (length <= 0)
        return std::string();

    // The real allocation is 8 bytes larger than the PostScript, so a function that ignores the
    // stated size lands in memory the test owns and can inspect. For a length of 10 the vector has
    // 18 bytes, the call is told 9, and it must return 0.
    std::vector<unsigned char> small((size_t)length + 8, 0xAB);
    EXPECT_EQ(0, call(small.data(), length - 1));
    EXPECT_EQ(0, call(small.data(), -1));
    // Runs after both refused calls, so partial output from either one shows up. Refusal is all or
    // nothing: the bytes that would have fitted are not written either.
    for (unsigned char b : small)
        EXPECT_EQ(0xAB, b) << "a buffer too small was written";

    // The stated size is exactly the length, so it must be accepted, and the 8 bytes after it must
    // stay 0xAB. That also rules out a terminating zero: the caller gets raw bytes and has to keep
    // the length.
    std::vector<unsigned char> exact((size_t)length + 8, 0xAB);
    EXPECT_EQ(length, call(exact.data(), length));
    for (size_t i = (size_t)length; i < exact.size(); ++i)
        EXPECT_EQ(0xAB, exact[i]) << "written beyond the PostScript";
    return Bytes(exact, length);
}

// Asks the class for the length first and then lets it fill the buffer. The extra byte keeps the
// vector non-empty at length 0, so data() is not null and the second call cannot be taken for
// another length query. The result reflects the control's value at this moment.
std::string ClassPostScript(PPDXControl* control)
{
    long length = control->PostScript(NULL);
    std::vector<unsigned char> bytes((size_t)length + 1);
    control->PostScript(bytes.data());
    return Bytes(bytes, length);
}

} // namespace

// The neutral answer is 0 for counts, values and most yes-or-no questions and NULL for pointers,
// but 1 for the questions whether a list is empty and for IsOrphan. A caller that tests for
// emptiness before it walks therefore treats a missing list like an empty one.
TEST(FlatInterfaceNull, NullObjectsAnswerTheNeutralValue)
{
    unsigned char buffer[64];
    // Both fields start non-NULL so that clearing them can be seen. The string reference is just
    // the record's own address and no real CFString, so it may be compared with NULL but not
    // handed to Core Foundation.
    FlatPopupItem item = {"stale", (CFStringRef)&item};

    EXPECT_EQ(0, IsTrue(NULL));
    // The setters and resets in this test have no result to check; reaching the next line is what
    // they have to show.
    SetValue(NULL, &kYes);
    EXPECT_EQ(0, BooleanPostScript(NULL, buffer, sizeof buffer));
    EXPECT_EQ(NULL, TrueDisplayText(NULL));
    EXPECT_EQ(NULL, FalseDisplayText(NULL));
    EXPECT_EQ(0, DefaultState(NULL));

    EXPECT_EQ(0, GetControlFlagCount(NULL));
    EXPECT_EQ(NULL, GetFirstControlFlag(NULL));
    EXPECT_EQ(NULL, GetNextControlFlag(NULL));
    EXPECT_EQ(0, IsCommandControl(NULL));
    EXPECT_EQ(0, IsSpoolerControl(NULL));
    EXPECT_EQ(0, IsSetupControl(NULL));
    EXPECT_EQ(0, IsMacKRTControl(NULL));
    EXPECT_EQ(0, IsMacImgShiftControl(NULL));
    EXPECT_EQ(0, GetPostScript(NULL, NULL, 0));
    // The same keyword is accepted when a control is given, in ControlFlagsAndKeywords, so the 0
    // here comes from the missing object and not from the text.
    EXPECT_EQ(0, IsValidControlKeyword(NULL, "*PageSize"));
    ResetControlToDefault(NULL);

    EXPECT_EQ(0, CanSelectMultipleItems(NULL));
    EXPECT_EQ(NULL, GetDefaultKeyword(NULL));
    EXPECT_EQ(NULL, GetKeywordLocalName(NULL, "A4"));
    EXPECT_EQ(0, GetKeywordPSData(NULL, "A4", buffer, sizeof buffer));
    EXPECT_EQ(0, IsKeywordSelected(NULL, "A4"));
    EXPECT_EQ(0, SetKeywordSelect(NULL, "A4", &kYes));
    EXPECT_EQ(0, PopupItemCount(NULL));
    EXPECT_EQ(0, FirstItem(NULL, &item));
    EXPECT_EQ(NULL, item.mKeyword);
    EXPECT_EQ(NULL, item.mLocalName);
    // FirstItem has already cleared the record, so the field is filled again; otherwise the check
    // after NextItem would hold even if NextItem did not touch it.
    item.mKeyword = "stale";
    EXPECT_EQ(0, NextItem(NULL, &item));
    EXPECT_EQ(NULL, item.mKeyword);
    EXPECT_EQ(0, FirstItem(NULL, NULL));
    EXPECT_EQ(0, PopupPostScript(NULL, NULL, 0));
    EXPECT_EQ(0, GetPopupValue(NULL));
    SetPopupValue(NULL, 1);
    EXPECT_EQ(0, GetPopupDefaultValue(NULL));

    long const value = 5;
    EXPECT_EQ(0, GetRangeValue(NULL));
    SetRangeValue(NULL, &value);
    EXPECT_EQ(0, GetRangeMinimum(NULL));
    EXPECT_EQ(0, GetRangeMaximum(NULL));
    EXPECT_EQ(0, GetRangeIncrement(NULL));
    EXPECT_EQ(0, GetRangeDefaultVal(NULL));
    EXPECT_EQ(0, RangePostScript(NULL, NULL, 0));

    CNTL_TYPE type = kBooleanControl;
    EXPECT_EQ(0u, GetControlCount(NULL));
    EXPECT_EQ(0u, GetPopupCount(NULL));
    EXPECT_EQ(0u, GetBooleanCount(NULL));
    EXPECT_EQ(0u, GetRangeCount(NULL));
    EXPECT_EQ(0u, GetJobnoteCount(NULL));
    EXPECT_EQ(NULL, Find(NULL, "*PageSize", &type, &kYes));
    EXPECT_EQ(NULL, GetFirst(NULL, &type));
    EXPECT_EQ(NULL, GetNext(NULL, &type));
    // The variable was set to kBooleanControl before Find, GetFirst and GetNext ran on a NULL
    // list. All three must leave it alone, so a caller may read the type only after a non-NULL
    // result.
    EXPECT_EQ(kBooleanControl, type);
    EXPECT_EQ(NULL, GetFirstPopupControl(NULL));
    EXPECT_EQ(NULL, GetNextPopupControl(NULL));
    EXPECT_EQ(NULL, GetFindPopup(NULL, "*PageSize", &kYes));
    EXPECT_EQ(NULL, GetFirstBooleanControl(NULL));
    EXPECT_EQ(NULL, GetNextBooleanControl(NULL));
    EXPECT_EQ(NULL, GetFindBoolean(NULL, "*X", &kYes));
    EXPECT_EQ(NULL, GetFirstRangeControl(NULL));
    EXPECT_EQ(NULL, GetNextRangeControl(NULL));
    EXPECT_EQ(NULL, GetFindRangeControl(NULL, "*X", &kYes));
    EXPECT_EQ(NULL, GetFirstJobNote(NULL));
    EXPECT_EQ(NULL, GetNextJobNote(NULL));
    EXPECT_EQ(NULL, GetFindJobNote(NULL, "*X", &kYes));
    EXPECT_EQ(1, GetEmpty(NULL));
    EXPECT_EQ(1, GetNoPopups(NULL));
    EXPECT_EQ(1, GetNoBooleanControls(NULL));
    EXPECT_EQ(1, GetNoRangeControls(NULL));
    EXPECT_EQ(1, GetNoJobNotes(NULL));

    EXPECT_EQ(1, IsShortcutsListEmpty(NULL));
    EXPECT_EQ(0u, GetShortcutCount(NULL));
    EXPECT_EQ(NULL, GetPageSizeShortcut(NULL));
    EXPECT_EQ(NULL, GetInputSlotShortcut(NULL));
    EXPECT_EQ(NULL, GetDuplexShortcut(NULL));
    EXPECT_EQ(NULL, GetOrientationShortcut(NULL));
    EXPECT_EQ(NULL, GetTonalisShortcut(NULL));
    EXPECT_EQ(NULL, GetMediaSourceShortcut(NULL));
    EXPECT_EQ(NULL, FindShortcut(NULL, "*X", &kYes));
    EXPECT_EQ(NULL, FirstShortcut(NULL));
    EXPECT_EQ(NULL, NextShortcut(NULL));

    EXPECT_EQ(NULL, FirstGroup(NULL));
    EXPECT_EQ(NULL, NextGroup(NULL));
    EXPECT_EQ(NULL, FindGroup(NULL, "X", &kYes));
    EXPECT_EQ(1, IsGrouPointerListEmpty(NULL));
    EXPECT_EQ(0u, GroupCount(NULL));
    EXPECT_EQ(NULL, GetRollDownControlList(NULL));
    EXPECT_EQ(0, IsRollDown(NULL));
    EXPECT_EQ(NULL, GetScrollPaneRollDowns(NULL));
    EXPECT_EQ(0, IsScrollPane(NULL));

    EXPECT_EQ(NULL, FirstProperty(NULL));
    EXPECT_EQ(NULL, NextProperty(NULL));
    EXPECT_EQ(NULL, FindProperty(NULL, "X", &kYes));
    EXPECT_EQ(1, IsPropertyListEmpty(NULL));
    EXPECT_EQ(0u, PropertyCount(NULL));
    EXPECT_EQ(0, ShowPropInPrintProp(NULL));
    EXPECT_EQ(0, ShowPropInApp(NULL));
    EXPECT_EQ(NULL, GetPropertyScrollDown(NULL));
    SetPropertyScrollDown(NULL, NULL);
    EXPECT_EQ(0, IsPropertyPage(NULL));

    EXPECT_EQ(NULL, Keyword(NULL));
    EXPECT_EQ(NULL, UserName(NULL));
    EXPECT_EQ(0, IsVisible(NULL));
    // Agrees with the next answer: an element that has no parent is an orphan, and a NULL element
    // has none.
    EXPECT_EQ(1, IsOrphan(NULL));
    EXPECT_EQ(NULL, GetParent(NULL));
    // Two NULLs do not count as equal here, unlike in a plain pointer comparison.
    EXPECT_EQ(0, EqualsElement(NULL, NULL));
    EXPECT_EQ(0, EqualsKeyWord(NULL, "*X"));

    EXPECT_EQ(NULL, FirstError(NULL));
    EXPECT_EQ(NULL, NextError(NULL));
    EXPECT_EQ(1, ErrorListIsEmpty(NULL));
    EXPECT_EQ(0u, ErrorCount(NULL));
    EXPECT_EQ(NULL, GetErrorKeyword(NULL));
    EXPECT_EQ(NULL, GetErrorDescription(NULL));
    EXPECT_EQ(0, IsErrorFatal(NULL));
}

// A real popup with no choices takes another way than a NULL object but has to look the same to
// the caller: no first item, a cleared record, a count of 0 and no PostScript.
TEST(FlatInterfaceNull, PopupWithoutItemsReportsNoItem)
{
    PPDXPopupControl empty;
    FlatPopupItem item = {"stale", (CFStringRef)&item};
    EXPECT_EQ(0, FirstItem(&empty, &item));
    EXPECT_EQ(NULL, item.mKeyword);
    EXPECT_EQ(NULL, item.mLocalName);
    EXPECT_EQ(0, PopupItemCount(&empty));
    EXPECT_EQ(0, PopupPostScript(&empty, NULL, 0));
}

TEST_F(FlatInterface, ControlListWalksAndCounts)
{
    PPDXControls* controls = Controls();
    // Under every display option the flat counts are the class's counts.
    for (_DISPLAY_OPTIONS_ option : {kDisplayDefault, kDisplayIncludeOrphans, kDisplayIncludeHidden, kDisplayAll}) {
        // Overrides the fixture's kDisplayAll for one pass and ends with it, so both sides of each
        // comparison count under the same option and the checks after the loop see kDisplayAll
        // again.
        PPDXDisplayOptionScope scope(option);
        EXPECT_EQ(controls->ControlCount(), GetControlCount(controls)) << option;
        EXPECT_EQ(controls->PopupCount(), GetPopupCount(controls)) << option;
        EXPECT_EQ(controls->BooleanCount(), GetBooleanCount(controls)) << option;
        EXPECT_EQ(controls->RangeCount(), GetRangeCount(controls)) << option;
        EXPECT_EQ(controls->JobNoteCount(), GetJobnoteCount(controls)) << option;
    }
    EXPECT_EQ(0, GetEmpty(controls));
    EXPECT_EQ(0, GetNoPopups(controls));
    EXPECT_EQ(0, GetNoBooleanControls(controls));
    EXPECT_EQ(0, GetNoRangeControls(controls));
    EXPECT_EQ(0, GetNoJobNotes(controls));

    // The walk over all controls reports each one's kind, and a NULL type
    // pointer only drops that report.
    std::vector<PPDXControl*> expected;
    CNTL_TYPE type;
    // The class walk is finished and stored before the flat walk begins. Neither gets a cursor
    // from the caller, so running them side by side could disturb both positions.
    for (PPDXControl* c = controls->First(type); c != NULL; c = controls->Next(type))
        expected.push_back(c);
    std::vector<PPDXControl*> walked;
    // Resets the value left by the class walk, so that a type which matches below was reported by
    // the flat walk.
    type = kUnknownControl;
    for (PPDXControl* c = GetFirst(controls, &type); c != NULL; c = GetNext(controls, &type)) {
        walked.push_back(c);
        EXPECT_EQ(c->Type(), type);
    }
    EXPECT_EQ(expected, walked);
    EXPECT_EQ(expected.front(), GetFirst(controls, NULL));
    // Continues the walk that the GetFirst call just above restarted, so it has to be the second
    // control. A call that moves the walk, placed between the two, would break this.
    EXPECT_EQ(expected[1], GetNext(controls, NULL));

    long popups = 0;
    // The C walk counts a control as a popup when its type equals the literal 4. The popup check
    // therefore also ties that number to the kind of control the C++ side counts, and renumbering
    // the kinds means changing the C file too.
    EXPECT_EQ((long)expected.size(), CountControlsFromC(controls, &popups));
    EXPECT_EQ((long)controls->PopupCount(), popups);

    // Typed walks.
    UInt32 n = 0;
    for (PPDXPopupControl* p = GetFirstPopupControl(controls); p != NULL; p = GetNextPopupControl(controls))
        ++n;
    EXPECT_EQ(controls->PopupCount(), n);
    n = 0;
    for (PPDXBooleanControl* b = GetFirstBooleanControl(controls); b != NULL; b = GetNextBooleanControl(controls))
        ++n;
    EXPECT_EQ(controls->BooleanCount(), n);
    n = 0;
    for (PPDXRangeControl* r = GetFirstRangeControl(controls); r != NULL; r = GetNextRangeControl(controls))
        ++n;
    EXPECT_EQ(controls->RangeCount(), n);
    n = 0;
    for (PPDXJobNote* j = GetFirstJobNote(controls); j != NULL; j = GetNextJobNote(controls))
        ++n;
    EXPECT_EQ(controls->JobNoteCount(), n);
}

TEST_F(FlatInterface, SearchesTakeTheExactFlagByPointer)
{
    PPDXControls* controls = Controls();
    // One variable serves all the searches, so each type check relies on what the search before it
    // left there. The order of the calls is part of the test.
    CNTL_TYPE type = kUnknownControl;
    EXPECT_EQ(Popup("*NVDuplex"), Find(controls, "*NVDuplex", &type, &kYes));
    EXPECT_EQ(kPopupControl, type);
    // Without the exact flag a part of the keyword is enough: "Copies" finds *NVCopies. The type
    // moves from popup to range, which shows that this search wrote it.
    EXPECT_EQ(Range("*NVCopies"), Find(controls, "Copies", &type, &kNo));
    EXPECT_EQ(kRangeControl, type);
    // Any byte other than 0 means true.
    Boolean const two = 2;
    // The text that was found a moment ago with kNo must now fail, because 2 asks for the whole
    // keyword. An implementation that compares the flag with 1 would still find the control.
    EXPECT_EQ(NULL, Find(controls, "Copies", &type, &two));
    EXPECT_EQ(kRangeControl, type) << "a failed search leaves the type alone";
    EXPECT_EQ(Popup("*NVDuplex"), Find(controls, "*NVDuplex", NULL, &kYes));
    // Without the flag nothing is searched; a NULL text finds nothing.
    EXPECT_EQ(NULL, Find(controls, "*NVDuplex", &type, NULL));
    EXPECT_EQ(NULL, Find(controls, NULL, &type, &kNo));

    EXPECT_EQ(Popup("*NVStaple"), GetFindPopup(controls, "Staple", &kNo));
    EXPECT_EQ(NULL, GetFindPopup(controls, "Staple", &kYes));
    EXPECT_EQ(NULL, GetFindPopup(controls, "*NVStaple", NULL));
    EXPECT_EQ(Bool("*NVHPBlack"), GetFindBoolean(controls, "*NVHPBlack", &kYes));
    EXPECT_EQ(NULL, GetFindBoolean(controls, "*NVHPBlack", NULL));
    EXPECT_EQ(Range("*NVImageBackY"), GetFindRangeControl(controls, "BackY", &kNo));
    EXPECT_EQ(NULL, GetFindRangeControl(controls, "BackY", NULL));
    PPDXJobNote* account = Controls()->FindJobNote("*NVAccount", true);
    // Without this stop a missing note would make the next comparison NULL against NULL, and it
    // would pass without finding anything.
    ASSERT_TRUE(account != NULL);
    EXPECT_EQ(account, GetFindJobNote(controls, "*NVAccount", &kYes));
    EXPECT_EQ(NULL, GetFindJobNote(controls, "*NVAccount", NULL));
}

TEST_F(FlatInterface, BooleanControl)
{
    PPDXBooleanControl* black = Bool("*NVHPBlack");
    ASSERT_TRUE(black != NULL);
    EXPECT_EQ(1, IsTrue(black));
    EXPECT_EQ(1, DefaultState(black));
    EXPECT_STREQ("Ein", TrueDisplayText(black));
    EXPECT_STREQ("Aus", FalseDisplayText(black));

    SetValue(black, &kNo);
    EXPECT_EQ(0, IsTrue(black));
    // The control is false at this point while its default is true, so a NULL that was taken for a
    // reset or for true would show.
    SetValue(black, NULL);
    EXPECT_EQ(0, IsTrue(black)) << "a NULL value changes nothing";
    // A single high bit counts as true, and reading it back gives 1 and not 0x80: the value is
    // reduced to a truth value on the way.
    Boolean const other = 0x80;
    SetValue(black, &other);
    EXPECT_EQ(1, IsTrue(black));

    // The lambda binds the control, so that functions with different first parameters fit the one
    // (buffer, size) form CheckBuffers expects. The class output is computed as an argument,
    // before the first flat call is made.
    std::string const ps = CheckBuffers(
        [black](unsigned char* out, long size) { return BooleanPostScript(black, out, size); },
        ClassPostScript(black));
    EXPECT_EQ("%%BeginFeature: *NVHPBlack True\n/NVHPBlack true def\n%%EndFeature\n", ps);
    // The general function has to give the same bytes as the one for booleans, so the PostScript
    // just returned serves as the expected text.
    CheckBuffers([black](unsigned char* out, long size) { return GetPostScript(black, out, size); }, ps);

    ResetControlToDefault(black);
    EXPECT_EQ(1, IsTrue(black));
}

TEST_F(FlatInterface, ControlFlagsAndKeywords)
{
    PPDXPopupControl* rgb = Popup("*NVRGBOverride");
    ASSERT_TRUE(rgb != NULL);
    EXPECT_EQ(2, GetControlFlagCount(rgb));
    EXPECT_STREQ("Command", GetFirstControlFlag(rgb));
    // The flags form a walk like the lists: First starts it, each Next moves on, and NULL marks
    // the end after the second flag. The yes-or-no questions that follow answer from the same
    // pair, so Command and Spooler give 1 and the others 0.
    EXPECT_STREQ("Spooler", GetNextControlFlag(rgb));
    EXPECT_EQ(NULL, GetNextControlFlag(rgb));
    EXPECT_EQ(1, IsCommandControl(rgb));
    EXPECT_EQ(1, IsSpoolerControl(rgb));
    EXPECT_EQ(0, IsSetupControl(rgb));
    EXPECT_EQ(0, IsMacKRTControl(rgb));
    EXPECT_EQ(0, IsMacImgShiftControl(rgb));
    EXPECT_EQ(1, IsMacImgShiftControl(Bool("*NVImageFlag")));
    EXPECT_EQ(1, IsSetupControl(Popup("*NVOrphan")));

    // Refusal goes by the whole keyword and not by its beginning: *NV_PROP_WATERMARK is refused
    // while *NV_PROP_WATERMARKS, one letter longer, is valid. NULL is not valid either.
    struct Case {
        char const* keyword;
        Boolean valid;
    } const cases[] = {
        {"*NV_PROP_WATERMARK", 0}, {"*NVTonalis", 0}, {"*NV_PROP_LOCAL_NVLANDSCAPE", 0},
        {"*NV_PROP_WATERMARKS", 1}, {"*PageSize", 1}, {NULL, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.valid, IsValidControlKeyword(rgb, c.keyword)) << (c.keyword ? c.keyword : "NULL");
}

TEST_F(FlatInterface, PopupItemsAndValues)
{
    PPDXPopupControl* duplex = Popup("*NVDuplex");
    ASSERT_TRUE(duplex != NULL);
    EXPECT_EQ(3, PopupItemCount(duplex));
    EXPECT_EQ(0, CanSelectMultipleItems(duplex));
    EXPECT_EQ(1, CanSelectMultipleItems(Popup("*NVStaple")));
    EXPECT_STREQ("None", GetDefaultKeyword(duplex));

    std::vector<std::string> keywords, names;
    FlatPopupItem item;
    // FirstItem fills the record before the body runs, and NextItem fills it again before the next
    // test. Keyword and name are copied into strings inside the body because the same record is
    // reused and is cleared at the end.
    for (Boolean more = FirstItem(duplex, &item); more; more = NextItem(duplex, &item)) {
        // Constructing a std::string from a NULL pointer is undefined, so an item without a
        // keyword gets a visible substitute and fails in the comparison instead.
        keywords.push_back(item.mKeyword ? item.mKeyword : "(none)");
        names.push_back(Text(item.mLocalName));
    }
    EXPECT_EQ((std::vector<std::string>{"None", "DuplexNoTumble", "DuplexTumble"}), keywords);
    EXPECT_EQ((std::vector<std::string>{"Aus", "Lange Kante", "Kurze Kante"}), names);
    EXPECT_EQ(NULL, item.mKeyword) << "the end of the items clears the record";
    EXPECT_EQ(NULL, item.mLocalName);
    EXPECT_EQ(1, FirstItem(duplex, NULL)) << "a NULL record still walks";
    EXPECT_EQ(1, NextItem(duplex, NULL));
    // The C walk starts with FirstItem, so it counts all three items although the calls above left
    // the walk at the second one.
    EXPECT_EQ(3, CountItemsFromC(duplex));

    EXPECT_STREQ("Kurze Kante", GetKeywordLocalName(duplex, "DuplexTumble"));
    EXPECT_EQ(NULL, GetKeywordLocalName(duplex, "Nothing"));
    EXPECT_EQ(NULL, GetKeywordLocalName(duplex, NULL));

    // Popup values are positions counted from 1: None is 1, DuplexNoTumble 2 and DuplexTumble 3.
    // This is why 0 can stand for no popup at all.
    EXPECT_EQ(1, GetPopupValue(duplex));
    EXPECT_EQ(1, GetPopupDefaultValue(duplex));
    SetPopupValue(duplex, 3);
    EXPECT_EQ(3, GetPopupValue(duplex));
    EXPECT_EQ(1, IsKeywordSelected(duplex, "DuplexTumble"));
    EXPECT_EQ(0, IsKeywordSelected(duplex, NULL));
    // This popup takes one choice at a time, so selecting DuplexNoTumble replaces DuplexTumble and
    // the value goes from 3 to 2.
    EXPECT_EQ(1, SetKeywordSelect(duplex, "DuplexNoTumble", &kYes));
    EXPECT_EQ(2, GetPopupValue(duplex));
    // The keyword is valid and differs from the current choice, so the 0 and the unchanged value 2
    // come from the NULL flag alone.
    EXPECT_EQ(0, SetKeywordSelect(duplex, "DuplexTumble", NULL));
    EXPECT_EQ(2, GetPopupValue(duplex)) << "a NULL flag selects nothing";
    EXPECT_EQ(0, SetKeywordSelect(duplex, NULL, &kYes));

    std::string const chosen = CheckBuffers(
        [duplex](unsigned char* out, long size) { return PopupPostScript(duplex, out, size); },
        ClassPostScript(duplex));
    EXPECT_EQ("%%BeginFeature: *NVDuplex DuplexNoTumble\n<< /Duplex true /Tumble false >> setpagedevice\n"
              "%%EndFeature\n",
              chosen);
    // Asking for one keyword's PostScript gives the framed text, with its BeginFeature and
    // EndFeature lines. It equals the popup's own output here because DuplexNoTumble is the
    // current choice.
    CheckBuffers([duplex](unsigned char* out, long size) { return GetKeywordPSData(duplex, "DuplexNoTumble", out, size); },
                 chosen);
    EXPECT_EQ(0, GetKeywordPSData(duplex, NULL, NULL, 0));
    EXPECT_EQ(0, GetKeywordPSData(duplex, "Nothing", NULL, 0));

    ResetControlToDefault(duplex);
    EXPECT_EQ(1, GetPopupValue(duplex));
}

TEST_F(FlatInterface, RangeControl)
{
    PPDXRangeControl* copies = Range("*NVCopies");
    ASSERT_TRUE(copies != NULL);
    EXPECT_EQ(1, GetRangeMinimum(copies));
    EXPECT_EQ(999, GetRangeMaximum(copies));
    EXPECT_EQ(1, GetRangeIncrement(copies));
    EXPECT_EQ(1, GetRangeDefaultVal(copies));
    EXPECT_EQ(1, GetRangeValue(copies));

    long value = 1200;
    // A value beyond the range is pulled to its nearest end and not refused: 1200 becomes the
    // maximum, 999.
    SetRangeValue(copies, &value);
    EXPECT_EQ(999, GetRangeValue(copies));
    value = 42;
    SetRangeValue(copies, &value);
    // Comes after 42, which is neither a limit nor the default, so a NULL that changed the value
    // in any of those ways would be noticed.
    SetRangeValue(copies, NULL);
    EXPECT_EQ(42, GetRangeValue(copies));

    // The value 42 has to appear twice in the output, in the feature line and in place of the
    // number in the command, so the PostScript is built from the current value.
    std::string const ps = CheckBuffers(
        [copies](unsigned char* out, long size) { return RangePostScript(copies, out, size); },
        ClassPostScript(copies));
    EXPECT_EQ("%%BeginFeature: *NVCopies 42\n<< /NumCopies 42 >> setpagedevice\n%%EndFeature\n", ps);
    ResetControlToDefault(copies);
    EXPECT_EQ(1, GetRangeValue(copies));
}

TEST_F(FlatInterface, JobNotePostScriptThroughTheControlFunction)
{
    PPDXJobNote* name = Controls()->FindJobNote("*NVJobName", true);
    ASSERT_TRUE(name != NULL);
    // Booleans, popups and ranges have PostScript functions of their own in the flat interface; a
    // job note goes through the general one, which has to find the note's own output from a
    // control pointer.
    CheckBuffers([name](unsigned char* out, long size) { return GetPostScript(name, out, size); },
                 ClassPostScript(name));
    // A note without text gives no PostScript whatever the buffer.
    PPDXJobNote* account = Controls()->FindJobNote("*NVAccount", true);
    unsigned char buffer[16];
    EXPECT_EQ(0, GetPostScript(account, NULL, 0));
    EXPECT_EQ(0, GetPostScript(account, buffer, sizeof buffer));
}

// A caller that holds controls and groups as handles may pass one to a
// function of another kind; it is answered like a NULL object instead of
// having its fields read as another class's.
TEST_F(FlatInterface, ObjectsOfAnotherKindReadAsNull)
{
    PPDXPopupControl* duplex = Popup("*NVDuplex");
    PPDXBooleanControl* black = Bool("*NVHPBlack");
    PPDXGroup* pane = Group("NVPPArdexPrint");
    PPDXGroup* roll = Group("RZFinishing");
    // All four must exist, because a NULL object gives the same answers as one of the wrong kind
    // and the checks below could not tell them apart.
    ASSERT_TRUE(duplex && black && pane && roll);

    // The cast changes the pointer's type but not the address, so nothing in the call tells the
    // function what it really got. It has to establish the object's kind before it reads any field
    // that belongs to one class.
    EXPECT_EQ(0, IsTrue(reinterpret_cast<PPDXBooleanControl*>(duplex)));
    EXPECT_EQ(NULL, TrueDisplayText(reinterpret_cast<PPDXBooleanControl*>(duplex)));
    EXPECT_EQ(0, PopupItemCount(reinterpret_cast<PPDXPopupControl*>(black)));
    EXPECT_EQ(0, PopupPostScript(reinterpret_cast<PPDXPopupControl*>(black), NULL, 0));
    EXPECT_EQ(0, GetRangeMaximum(reinterpret_cast<PPDXRangeControl*>(duplex)));
    EXPECT_EQ(0, GetControlFlagCount(reinterpret_cast<PPDXControl*>(roll)));
    EXPECT_EQ(NULL, GetRollDownControlList(reinterpret_cast<PPDXRollDown*>(pane)));
    EXPECT_EQ(NULL, GetScrollPaneRollDowns(reinterpret_cast<PPDXScrollPane*>(roll)));
    EXPECT_EQ(0, ShowPropInApp(reinterpret_cast<PPDXProperty*>(pane)));

    // The same pane and roll-down are recognised by the question that fits them, so the refusals
    // above are due to the kind and not to broken objects.
    EXPECT_EQ(1, IsRollDown(roll));
    EXPECT_EQ(0, IsRollDown(pane));
    EXPECT_EQ(1, IsScrollPane(pane));
    EXPECT_EQ(0, IsScrollPane(roll));
    EXPECT_EQ(0, IsRollDown(reinterpret_cast<PPDXGroup*>(duplex)));
    EXPECT_EQ(0, IsPropertyPage(pane));
    EXPECT_EQ(0, IsPropertyPage(duplex));
    // The counterpart to the two refusals before it: a pane and a popup are no property pages, but
    // a page taken from the property list is.
    EXPECT_EQ(1, IsPropertyPage(mPPD->GetProperties()->Find("NVPPArdex", true)));
}

TEST_F(FlatInterface, GroupsPanesAndRollDowns)
{
    PPDXGroups* groups = mPPD->GetGroups();
    EXPECT_EQ(groups->Count(), GroupCount(groups));
    EXPECT_EQ(0, IsGrouPointerListEmpty(groups));
    UInt32 walked = 0;
    for (PPDXGroup* g = FirstGroup(groups); g != NULL; g = NextGroup(groups))
        ++walked;
    EXPECT_EQ(groups->Count(), walked);

    PPDXGroup* pane = FindGroup(groups, "NVPPArdexPrint", &kYes);
    ASSERT_TRUE(pane != NULL);
    EXPECT_EQ(NULL, FindGroup(groups, "NVPPArdexPrint", NULL));
    EXPECT_EQ(Group("RZNVNotes"), FindGroup(groups, "Notes", &kNo));

    // The roll-downs of a pane form a PPDXGroups list, so the functions that count and walk the
    // PPD's whole group list work on it too.
    PPDXGroups* rollDowns = GetScrollPaneRollDowns(reinterpret_cast<PPDXScrollPane*>(pane));
    ASSERT_TRUE(rollDowns != NULL);
    EXPECT_EQ(4u, GroupCount(rollDowns));
    std::vector<std::string> names;
    for (PPDXGroup* g = FirstGroup(rollDowns); g != NULL; g = NextGroup(rollDowns)) {
        EXPECT_EQ(1, IsRollDown(g));
        // The link holds in both directions: each group listed under the pane names that same pane
        // object as its parent.
        EXPECT_EQ(pane, GetParent(g));
        names.push_back(Keyword(g));
    }
    EXPECT_EQ((std::vector<std::string>{"RZTonalis", "RZImageShift", "RZFinishing", "RZNVNotes"}), names);

    PPDXControls* finishing = GetRollDownControlList(reinterpret_cast<PPDXRollDown*>(Group("RZFinishing")));
    ASSERT_TRUE(finishing != NULL);
    EXPECT_EQ(3u, GetControlCount(finishing));
    // The roll-down's list holds the same control object as the PPD's full list and not a copy, so
    // a value set through one is seen through the other.
    EXPECT_EQ(Popup("*NVDuplex"), GetFindPopup(finishing, "*NVDuplex", &kYes));
}

TEST_F(FlatInterface, PropertyPages)
{
    PPDXProperties* pages = mPPD->GetProperties();
    EXPECT_EQ(3u, PropertyCount(pages));
    EXPECT_EQ(0, IsPropertyListEmpty(pages));
    std::vector<std::string> keywords;
    for (PPDXProperty* p = FirstProperty(pages); p != NULL; p = NextProperty(pages))
        keywords.push_back(Keyword(p));
    EXPECT_EQ((std::vector<std::string>{"NVPPArdex", "NVPPAdmin", "NVPPHidden"}), keywords);

    PPDXProperty* main = FindProperty(pages, "NVPPArdex", &kYes);
    PPDXProperty* admin = FindProperty(pages, "Admin", &kNo);
    ASSERT_TRUE(main && admin);
    EXPECT_EQ(NULL, FindProperty(pages, "NVPPArdex", NULL));
    EXPECT_EQ(1, ShowPropInPrintProp(main));
    EXPECT_EQ(1, ShowPropInApp(main));
    EXPECT_EQ(1, ShowPropInPrintProp(admin));
    // The two places are separate properties of a page: the admin page shows in the print
    // properties but not in the application, while the main page shows in both.
    EXPECT_EQ(0, ShowPropInApp(admin));

    PPDXScrollPane* pane = GetPropertyScrollDown(main);
    EXPECT_EQ(reinterpret_cast<PPDXScrollPane*>(Group("NVPPArdexPrint")), pane);
    EXPECT_EQ(NULL, GetPropertyScrollDown(admin));
    SetPropertyScrollDown(main, NULL);
    EXPECT_EQ(pane, GetPropertyScrollDown(main)) << "a NULL pane does not unlink";
    // The cast gets a roll-down past the compiler, and the setter must still turn it away. The
    // admin page has no pane yet, so a link made by mistake would show as non-NULL. Linking the
    // valid pane first would spoil this check.
    SetPropertyScrollDown(admin, reinterpret_cast<PPDXScrollPane*>(Group("RZFinishing")));
    EXPECT_EQ(NULL, GetPropertyScrollDown(admin)) << "a roll-down is no scroll pane";
    // The pane is already linked to the main page; linking it here as well is accepted, so two
    // pages can share one pane.
    SetPropertyScrollDown(admin, pane);
    EXPECT_EQ(pane, GetPropertyScrollDown(admin));
}

TEST_F(FlatInterface, Elements)
{
    PPDXPopupControl* duplex = Popup("*NVDuplex");
    PPDXPopupControl* orphan = Popup("*NVOrphan");
    ASSERT_TRUE(duplex && orphan);
    EXPECT_STREQ("*NVDuplex", Keyword(duplex));
    EXPECT_STREQ("Duplex", UserName(duplex));
    EXPECT_EQ(1, IsVisible(duplex));
    // The fixture's kDisplayAll lets walks and searches reach hidden elements, but it does not
    // change what an element says about itself.
    EXPECT_EQ(0, IsVisible(Controls()->FindSpecialOption("*DeviceLink", true)));
    EXPECT_EQ(0, IsOrphan(duplex));
    EXPECT_EQ(1, IsOrphan(orphan));
    EXPECT_EQ(Group("RZFinishing"), GetParent(duplex));
    EXPECT_EQ(NULL, GetParent(orphan));

    EXPECT_EQ(1, EqualsElement(duplex, duplex));
    EXPECT_EQ(0, EqualsElement(duplex, orphan));
    EXPECT_EQ(0, EqualsElement(duplex, NULL));
    EXPECT_EQ(0, EqualsElement(NULL, duplex));
    EXPECT_EQ(1, EqualsKeyWord(duplex, "*NVDuplex"));
    // One letter short of the keyword must not match. This comparison has no partial form, unlike
    // the searches with their exact flag.
    EXPECT_EQ(0, EqualsKeyWord(duplex, "*NVDuple"));
    EXPECT_EQ(0, EqualsKeyWord(duplex, NULL));
}

TEST_F(FlatInterface, Shortcuts)
{
    PPDXShortcuts* shortcuts = mPPD->GetShortcuts();
    EXPECT_EQ(0, IsShortcutsListEmpty(shortcuts));
    EXPECT_EQ(3u, GetShortcutCount(shortcuts));
    std::vector<std::string> keywords;
    for (PPDXPopupControl* p = FirstShortcut(shortcuts); p != NULL; p = NextShortcut(shortcuts))
        keywords.push_back(Keyword(p));
    // Shortcuts come in a fixed order, and *NVOrphan is among them although it has no parent; the
    // count of 3 above includes it.
    EXPECT_EQ((std::vector<std::string>{"*NVDuplex", "*NVColorMode", "*NVOrphan"}), keywords);

    // The shortcut is the control object itself, not a copy, so changing it through this pointer
    // changes the PPD's control.
    EXPECT_EQ(Popup("*NVDuplex"), GetDuplexShortcut(shortcuts));
    EXPECT_EQ(NULL, GetPageSizeShortcut(shortcuts)) << "*PageSize is no shortcut of this PPD";
    EXPECT_EQ(NULL, GetInputSlotShortcut(shortcuts));
    EXPECT_EQ(NULL, GetOrientationShortcut(shortcuts));
    EXPECT_EQ(NULL, GetMediaSourceShortcut(shortcuts));
    EXPECT_EQ(NULL, GetTonalisShortcut(shortcuts));
    EXPECT_EQ(Popup("*NVOrphan"), FindShortcut(shortcuts, "Orph", &kNo));
    EXPECT_EQ(NULL, FindShortcut(shortcuts, "Orph", &kYes));
    EXPECT_EQ(NULL, FindShortcut(shortcuts, "*NVOrphan", NULL));
}

TEST_F(FlatInterface, Errors)
{
    // The error texts come from the resource file the bundles carry.
    std::string const path = std::string(NUV_SOURCE_DIR) + "/bundles/Shared/PPDErrors.rsrc";
    FSRef ref;
    FSSpec spec;
    ASSERT_EQ(noErr, FSPathMakeRef((UInt8 const*)path.c_str(), &ref, NULL));
    ASSERT_EQ(noErr, FSGetCatalogInfo(&ref, 0, NULL, NULL, &spec, NULL));
    // Opening the file makes it the current resource file, so a resource lookup made during the
    // parse below searches it first. The path has to become an FSRef and then an FSSpec because
    // this call takes nothing else.
    ResFileRefNum file = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(file, 0);
    // The fixture's PPD was parsed in SetUp, before the file was open, so a second one is parsed
    // now while the texts can be reached.
    NUVPPD* ppd = ParseSample();
    // Closed before the first error is read. The description checked below must therefore have
    // been fetched during the parse and be held in memory by then.
    CloseResFile(file);

    PPDXErrors* errors = ppd->GetErrors();
    EXPECT_EQ(errors->Count(), ErrorCount(errors));
    EXPECT_EQ(0, ErrorListIsEmpty(errors));
    PPDXErrorObj* first = FirstError(errors);
    ASSERT_TRUE(first != NULL);
    EXPECT_STREQ("*NVOrphan", GetErrorKeyword(first));
    EXPECT_EQ(0, IsErrorFatal(first));
    // Needed before the string comparison, which treats two NULL pointers as equal and would pass
    // without any text.
    ASSERT_TRUE(first->Description() != NULL);
    EXPECT_STREQ(first->Description(), GetErrorDescription(first));
    // Starts at 1 because FirstError has already returned the first entry. The loop continues that
    // walk, so no other walk over this list may come in between.
    UInt32 n = 1;
    while (NextError(errors) != NULL)
        ++n;
    EXPECT_EQ(ErrorCount(errors), n);
    EXPECT_EQ(first, FirstError(errors));

    PPDXErrors empty;
    EXPECT_EQ(1, ErrorListIsEmpty(&empty));
    EXPECT_EQ(NULL, FirstError(&empty));
    // An error made without a keyword reports NULL for it, not an empty string, so a caller has to
    // test before printing.
    PPDXErrorObj fatal(kPPDXErrBadHeader, true);
    EXPECT_EQ(1, IsErrorFatal(&fatal));
    EXPECT_EQ(NULL, GetErrorKeyword(&fatal));
    // Gives back the second PPD. The error list and the first error belong to it and must not be
    // used after this.
    ppd->Release();
}

// Every bundle exports the flat functions under their bare names. The bundle
// is linked by the bundle build; until that link pulls the flat interface in,
// the test reports itself skipped.
TEST(FlatInterfaceExport, BundleExportsTheFunctionsByBareName)
{
    std::string const path =
        std::string(NUV_BUILD_DIR) + "/bundles/ImageShiftPlugin.plugin/Contents/MacOS/ImageShiftPlugin";
    struct stat info;
    // A bundle that was not built skips the test, but one that exists and cannot be loaded fails
    // it at the assertion below.
    if (stat(path.c_str(), &info) != 0)
        GTEST_SKIP() << "the bundle is not built: " << path;
    // RTLD_NOW resolves all function references at once, so a bundle with a missing symbol fails
    // here and not at some later call. RTLD_LOCAL keeps its names out of the process-wide lookup,
    // so they are reached through the handle.
    void* bundle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(bundle != NULL) << dlerror();

    // dlsym returns an untyped address, so the compiler cannot check this type against the real
    // function. It has to be changed by hand together with the declaration in the header.
    typedef Boolean (*EmptyTest)(PPDXGroups*);
    EmptyTest isEmpty = (EmptyTest)dlsym(bundle, "IsGrouPointerListEmpty");
    if (isEmpty == NULL) {
        dlclose(bundle);
        GTEST_SKIP() << "the bundle does not export the flat interface yet (its link must keep "
                        "PPDXFlatInterface.cpp.o of the PPD library)";
    }
    // The test program has the same function linked in. Different addresses prove that the calls
    // through this pointer run the bundle's code and not the program's.
    EXPECT_NE((void*)&IsGrouPointerListEmpty, (void*)isEmpty) << "the bundle's own copy";
    EXPECT_EQ(1, isEmpty(NULL));

    // The whole interface comes along with that one name.
    static char const* const kNames[] = {
        "IsTrue", "SetValue", "BooleanPostScript", "TrueDisplayText", "FalseDisplayText", "DefaultState",
        "GetControlFlagCount", "GetFirstControlFlag", "GetNextControlFlag", "IsCommandControl",
        "IsSpoolerControl", "IsSetupControl", "IsMacKRTControl", "IsMacImgShiftControl", "GetPostScript",
        "IsValidControlKeyword", "ResetControlToDefault", "CanSelectMultipleItems", "GetDefaultKeyword",
        "GetKeywordLocalName", "GetKeywordPSData", "IsKeywordSelected", "SetKeywordSelect", "PopupItemCount",
        "FirstItem", "NextItem", "PopupPostScript", "GetPopupValue", "SetPopupValue", "GetPopupDefaultValue",
        "GetRangeValue", "SetRangeValue", "GetRangeMinimum", "GetRangeMaximum", "GetRangeIncrement",
        "GetRangeDefaultVal", "RangePostScript", "GetControlCount", "GetPopupCount", "GetBooleanCount",
        "GetRangeCount", "GetJobnoteCount", "Find", "GetFirst", "GetNext", "GetFirstPopupControl",
        "GetNextPopupControl", "GetFindPopup", "GetFirstBooleanControl", "GetNextBooleanControl",
        "GetFindBoolean", "GetFirstRangeControl", "GetNextRangeControl", "GetFindRangeControl",
        "GetFirstJobNote", "GetNextJobNote", "GetFindJobNote", "GetEmpty", "GetNoPopups",
        "GetNoBooleanControls", "GetNoRangeControls", "GetNoJobNotes", "IsShortcutsListEmpty",
        "GetShortcutCount", "GetPageSizeShortcut", "GetInputSlotShortcut", "GetDuplexShortcut",
        "GetOrientationShortcut", "GetTonalisShortcut", "GetMediaSourceShortcut", "FindShortcut",
        "FirstShortcut", "NextShortcut", "FirstGroup", "NextGroup", "FindGroup", "IsGrouPointerListEmpty",
        "GroupCount", "GetRollDownControlList", "IsRollDown", "GetScrollPaneRollDowns", "IsScrollPane",
        "FirstProperty", "NextProperty", "FindProperty", "IsPropertyListEmpty", "PropertyCount",
        "ShowPropInPrintProp", "ShowPropInApp", "GetPropertyScrollDown", "SetPropertyScrollDown",
        "IsPropertyPage", "Keyword", "UserName", "IsVisible", "IsOrphan", "GetParent", "EqualsElement",
        "EqualsKeyWord", "FirstError", "NextError", "ErrorListIsEmpty", "ErrorCount", "GetErrorKeyword",
        "GetErrorDescription", "IsErrorFatal",
    };
    // A missing name does not stop the loop, so one run lists all names that are not exported. A
    // function added to the interface is covered only once its name is put in the table above.
    for (char const* name : kNames)
        EXPECT_TRUE(dlsym(bundle, name) != NULL) << name;

    // The bundle's copy reads a list made by this process's copy alike.
    PPDXErrors errors;
    PPDXErrorObj one(kPPDXErrNoPages, false);
    // The list is built by this program's code and then counted by the bundle's, which works only
    // if both were compiled with the same layout of the error classes.
    errors.Add(&one);
    typedef UInt32 (*Counter)(PPDXErrors*);
    Counter count = (Counter)dlsym(bundle, "ErrorCount");
    ASSERT_TRUE(count != NULL);
    EXPECT_EQ(1u, count(&errors));
    // The function pointers taken from the bundle may point to unmapped code after this, so the
    // last call through them has to come before it.
    dlclose(bundle);
}
