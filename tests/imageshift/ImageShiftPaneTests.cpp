// The image-shift pane as the user meets it: the PDE object on a print
// session, its pane embedded in a dialog window, played through the harness
// (clicks, typing, keys, held arrows, pastes, alerts).
#include <gtest/gtest.h>

#include <unistd.h>

#include "DeliverableIdentity.h"
#include "ImageShiftData.h"
#include "ImageShiftPDE.h"
#include "ImageShiftTestSupport.h"
#include "UI_Panel.h"

using namespace imsh;

// fontconfig keeps its caches for the life of the process once cairo has
// drawn text (the rendered pane); the leak checker of sanitizer builds is
// told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// Each test gets its own window and user pane from SetUp, then calls Start to build the PDE on a
// print session. The helpers look controls up in mWindow by id, so a test may replace the window
// and pane and call Start again.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
        HarnessResetAlerts();
        Rect bounds = { 100, 100, 500, 700 };
        ASSERT_TRUE(nuvtest::CreateDialogWindow(bounds, mWindow, mUserPane));
        mKey = CreatePostscriptDataFileKey();
    }

    // The PDE goes first, while its session and window still exist. The path of the PostScript
    // data file is read out of the session, so it has to be fetched and the file unlinked before
    // the session is released. Tests that drop the PDE or session themselves set the pointer to
    // NULL so that nothing is freed twice here.
    void TearDown() override
    {
        delete mPDE;
        if (mSession != NULL) {
            std::string path = PSDataPath(mSession, mKey);
            if (!path.empty())
                unlink(path.c_str());
            PMRelease(mSession);
        }
        CFRelease(mKey);
        HarnessDisposeAllWindows();
        HarnessResetAlerts();
    }

    // A session already in mSession is reused, and ppd and orientation are then ignored. Tests
    // rely on this to prepare the ticket before the PDE sees it, or to reopen a committed session.
    // The pane is shown only when Initialize returns noErr, and the old mPDE must be deleted
    // before a second call.
    OSStatus Start(std::string const& ppd, PMOrientation orientation = kPMPortrait, bool open = true)
    {
        if (mSession == NULL)
            mSession = Session(ppd, orientation);
        mPDE = new ImageShiftPDE;
        EXPECT_TRUE(mPDE->Valid());
        unsigned long flags = 99;
        OSStatus status = mPDE->Initialize(&flags, 0, mUserPane, mSession);
        if (status == noErr && open) {
            ShowWindow(mWindow);
            mPDE->Open();
        }
        return status;
    }

    ControlRef C(SInt32 id) { return HarnessFindControl(mWindow, 'ImSh', id); }

    std::string FieldText(SInt32 id)
    {
        CFStringRef text = NULL;
        if (GetControlData(C(id), 0, kControlEditTextCFStringTag, sizeof(text), &text, NULL) != noErr)
            return "<none>";
        std::string result = Text(text);
        CFRelease(text);
        return result;
    }

    // Types over the field's whole text, as after a click into it.
    void Type(SInt32 id, const char* text)
    {
        ControlRef focus = NULL;
        GetKeyboardFocus(mWindow, &focus);
        // A field that already has the focus is not focused again, so its text is selected by
        // hand; without that the new characters would be added to the old ones. Focusing a field
        // selects its text by itself.
        if (focus == C(id)) {
            ControlEditTextSelectionRec all = { 0, 255 };
            SetControlData(C(id), 0, kControlEditTextSelectionTag, sizeof(all), &all);
        } else {
            ASSERT_EQ(HarnessFocusControl(C(id)), noErr);
        }
        // A failed ASSERT in a helper returns from the helper alone; the test that called it goes
        // on with the failure recorded.
        ASSERT_EQ(HarnessTypeText(C(id), text), noErr);
    }

    // Leaves the focused field by focusing another one.
    void Leave(SInt32 toID) { ASSERT_EQ(HarnessFocusControl(C(toID)), noErr); }

    void Click(SInt32 id) { HarnessClickControl(C(id)); }

    void ChooseUnit(int unit) { ASSERT_EQ(HarnessSelectItem(C(kUnitsGroupID), unit), noErr); }

    // Fetch this anew after a reinitialising Sync, which replaces the model; a pointer kept from
    // before then refers to the old one.
    ImageShiftData* Model() { return mPDE->Model(); }

    WindowRef mWindow = nullptr;
    ControlRef mUserPane = nullptr;
    PMPrintSession mSession = nullptr;
    ImageShiftPDE* mPDE = nullptr;
    CFStringRef mKey = nullptr;
};

TEST_F(PaneTest, TheVendorPPDBuildsThePaneWithEveryControl)
{
    ASSERT_EQ(Start("./ArdexSample.ppd"), noErr);
    // The loop needs the control ids to be consecutive from the align box to the last range label;
    // an id added outside that span is not checked here.
    for (SInt32 id = kAlignBoxID; id <= kBackRangeMaxID; ++id)
        EXPECT_NE(mPDE->Pane()->CachedControl(id), (ControlRef)NULL) << id;
    // The controls now live in the dialog's pane, which grew to hold them.
    ControlRef parent = NULL;
    GetSuperControl(C(kFrontXFieldID), &parent);
    EXPECT_EQ(parent, mUserPane);
    // The NIB's layout lands inside the pane, which grows by 20 pixels.
    Rect bounds;
    GetControlBounds(mUserPane, &bounds);
    EXPECT_EQ(bounds.top, 40);
    EXPECT_EQ(bounds.left, 20);
    EXPECT_EQ(bounds.bottom, 240 + 20);
    Rect field;
    GetControlBounds(C(kFrontXFieldID), &field);
    // The NIB position is relative to the pane, whose corner is at 40, 20: a field 64 down and 146
    // across lands at 104, 166 in the window.
    EXPECT_EQ(field.top, 40 + 64);
    EXPECT_EQ(field.left, 20 + 146);

    // The sample PPD starts with image shift off, in millimetres.
    EXPECT_TRUE(IsControlVisible(C(kEnableBoxID)));
    EXPECT_EQ(GetControl32BitValue(C(kEnableBoxID)), 0);
    EXPECT_EQ(GetControl32BitValue(C(kUnitsGroupID)), kUnitsMM);
    EXPECT_FALSE(IsControlEnabled(C(kFrontXFieldID)));
    EXPECT_FALSE(IsControlEnabled(C(kDefaultsButtonID)));
    // The range labels are filled in even while the fields are disabled. 25.40 mm is one inch.
    EXPECT_EQ(FieldText(kFrontRangeMaxID), "25.40");

    Click(kEnableBoxID);
    EXPECT_TRUE(Model()->FlagOn());
    EXPECT_TRUE(IsControlEnabled(C(kFrontXFieldID)));
    EXPECT_TRUE(IsControlEnabled(C(kBackYFieldID)));
    EXPECT_TRUE(IsControlEnabled(C(kAlignBoxID)));

    CFStringRef title = NULL;
    CopyControlTitleAsCFString(C(kAlignBoxID), &title);
    EXPECT_EQ(Text(title), "Align front and back images");
    CFRelease(title);
    ControlRef points = NULL;
    // Sub-control indexes start at 1, so this is the first button of the units group.
    GetIndexedSubControl(C(kUnitsGroupID), 1, &points);
    CopyControlTitleAsCFString(points, &title);
    EXPECT_EQ(Text(title), "Points");
    CFRelease(title);
}

TEST_F(PaneTest, WithoutAFlagControlTheEnableBoxIsHiddenAndTheFrontFollowsTheFlag)
{
    ASSERT_EQ(Start("NoFlagInches.ppd"), noErr);
    EXPECT_FALSE(IsControlVisible(C(kEnableBoxID)));
    EXPECT_TRUE(IsControlEnabled(C(kFrontXFieldID)));
    EXPECT_EQ(GetControl32BitValue(C(kUnitsGroupID)), kUnitsInches);
}

// The model keeps the typed 1.234, while the field and the committed string carry two decimals,
// padded with a blank to five characters: " 1.23" but "10.00". The range in this PPD is 10 points
// either way, so 12 is replaced by 10.
TEST_F(PaneTest, TypedTextIsTheExactValueAndCommitsWithTwoDecimals)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    Type(kFrontXFieldID, "1.234");
    Leave(kFrontYFieldID);
    EXPECT_DOUBLE_EQ(Model()->CurrentValue(kFrontXIndex), 1.234);
    // The field left shows what the job gets.
    EXPECT_EQ(FieldText(kFrontXFieldID), " 1.23");
    // Out of range: the field shows the bound, with the alert.
    Type(kFrontYFieldID, "12");
    Leave(kBackXFieldID);
    EXPECT_EQ(FieldText(kFrontYFieldID), "10.00");
    EXPECT_EQ(HarnessAlertCount(), 1u);
    char message[256];
    ASSERT_TRUE(HarnessGetAlertMessageUTF8(0, message, sizeof(message)));
    EXPECT_STREQ(message, "Image Shift:Value is out of range.");

    // With false as second argument Sync writes the pane's state to the session; with true it sets
    // the PDE up again from the session.
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    EXPECT_EQ(Text(Model()->OffsetString(kFrontXIndex)), " 1.23");
    EXPECT_EQ(Text(Model()->OffsetString(kFrontYIndex)), "10.00");
}

TEST_F(PaneTest, ALeftOrCommittedFieldShowsTheValueTheJobGets)
{
    // A comma passes the key filter, but the number ends before it: the job
    // gets 1, and so the field shows 1 once it is left; so too the field
    // that still has the focus when the pane is committed.
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {
        { "1,5", " 1.00" }, { "-2,75", "-2.00" }, { "3.456", " 3.46" }, { "-", " 0.00" }, { "7", " 7.00" },
    };
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(kFrontXFieldID, c.typed);
        Leave(kFrontYFieldID);
        EXPECT_EQ(FieldText(kFrontXFieldID), c.shown);
        // Front Y is still focused when Sync runs, so this covers the commit path, while front X
        // above covers the path of leaving the field. Both must end in the same text.
        Type(kFrontYFieldID, c.typed);
        ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
        EXPECT_EQ(FieldText(kFrontYFieldID), c.shown);
        EXPECT_EQ(Text(Model()->OffsetString(kFrontXIndex)), c.shown);
        EXPECT_EQ(Text(Model()->OffsetString(kFrontYIndex)), c.shown);
    }
    EXPECT_EQ(HarnessAlertCount(), 0u);

    // Aligned, the back takes the text the front shows.
    Click(kAlignBoxID);
    Type(kFrontXFieldID, "2,5");
    Leave(kFrontYFieldID);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 2.00");
    // The back X is the front's 2.00 with its sign turned. A result of -2.50 would mean that the
    // back had been worked out from the raw text "2,5".
    EXPECT_EQ(FieldText(kBackXFieldID), "-2.00");
}

TEST_F(PaneTest, KeysAreFilteredAndUpDownKeysMoveTheOffset)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    Type(kFrontXFieldID, "1a2");
    // The letter is dropped as it is typed. The 12 that remains is out of range, but range is
    // checked when a field is left or committed, and the next Type replaces it before that.
    EXPECT_EQ(FieldText(kFrontXFieldID), "12");
    Type(kFrontXFieldID, "0");
    Leave(kFrontYFieldID);
    ASSERT_EQ(HarnessFocusControl(C(kFrontXFieldID)), noErr);
    // Down in front X moves it one step (0.5 point) left; the key itself
    // never reaches the text.
    ASSERT_EQ(HarnessPressKey(mWindow, 31), noErr);
    EXPECT_EQ(FieldText(kFrontXFieldID), "-0.50");
    ASSERT_EQ(HarnessPressKey(mWindow, 30), noErr);
    ASSERT_EQ(HarnessPressKey(mWindow, 30), noErr);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.50");
    ASSERT_EQ(HarnessFocusControl(C(kBackYFieldID)), noErr);
    ASSERT_EQ(HarnessPressKey(mWindow, 30), noErr);
    EXPECT_EQ(FieldText(kBackYFieldID), " 0.50");
}

TEST_F(PaneTest, AHeldArrowRepeatsAndStopsAtTheBoundWithOneAlert)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    ChooseUnit(kUnitsMM);
    Type(kFrontXFieldID, "3.5");
    Leave(kFrontYFieldID);
    Click(kFrontRightArrowID);
    // The bound is 10 points, or 3.52777778 mm, and the model holds it exactly. The field shows
    // 3.52 and not 3.53, since 3.53 would lie above the maximum.
    EXPECT_DOUBLE_EQ(Model()->CurrentValue(kFrontXIndex), 10 * 0.352777778);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 3.52");
    EXPECT_EQ(HarnessAlertCount(), 1u);

    // From the other bound, held long enough to cross the whole range.
    HarnessResetAlerts();
    Type(kFrontXFieldID, "-3.5");
    Leave(kFrontYFieldID);
    ASSERT_EQ(HarnessHoldControlPart(C(kFrontUpArrowID), kControlButtonPart, 0.3), noErr);
    EXPECT_EQ(FieldText(kFrontYFieldID), " 0.30") << "one move per tick and none from the timer yet";
    // Ten seconds is more than the crossing needs. The repeat has to end at the bound, as each
    // further tick against it would add another alert.
    ASSERT_EQ(HarnessHoldControlPart(C(kFrontRightArrowID), kControlButtonPart, 10.0), noErr);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 3.52");
    EXPECT_EQ(HarnessAlertCount(), 1u);
}

TEST_F(PaneTest, SteppersMoveOnTheirArrowPartsOnly)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    HarnessClickControlPart(C(kFrontXStepperID), kControlUpButtonPart);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.50");
    HarnessClickControlPart(C(kFrontYStepperID), kControlDownButtonPart);
    EXPECT_EQ(FieldText(kFrontYFieldID), "-0.50");
    // The mouse dragged off the arrows while tracking: nothing moves.
    UI_Panel::ArrowActionProcPtr(C(kFrontXStepperID), kControlNoPart);
    UI_Panel::ArrowActionProcPtr(C(kBackYStepperID), kControlNoPart);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.50");
    // The text is still the plain "0" the field started with. Any write by the pane would have
    // left it padded with two decimals, so this shows that the field was not touched at all.
    EXPECT_EQ(FieldText(kBackYFieldID), "0");
    UI_Panel::ArrowActionProcPtr(C(kBackYStepperID), kControlUpButtonPart);
    EXPECT_EQ(FieldText(kBackYFieldID), " 0.50");
}

TEST_F(PaneTest, AStepFromAboveTheMaximumStopsAtTheMaximum)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    ChooseUnit(kUnitsMM);
    Type(kFrontXFieldID, "9");
    // The hit validates the typed text, refuses it and leaves the exact
    // value above the range.
    ChooseUnit(kUnitsMM);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 3.52");
    // 3.6 lies between the maximum of about 3.53 and the typed 9, so this proves that the model
    // was not clamped although the field shows the bound.
    EXPECT_GT(Model()->CurrentValue(kFrontXIndex), 3.6);
    // One step down from 9 mm is still above the range, so the result is clamped to the maximum.
    // The step does not start from the 3.52 on show, which would have given a smaller number.
    Click(kFrontLeftArrowID);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 3.52");
}

// Conversion starts from the stored value, not from the shown text: 1.23 inches is 31.242 mm,
// shown as 31.24, and comes back as 1.23. The range labels convert too, 10 inches being 720
// points.
TEST_F(PaneTest, UnitRoundTripsKeepTheExactValues)
{
    ASSERT_EQ(Start("NoFlagInches.ppd"), noErr);
    Type(kFrontXFieldID, "1");
    Type(kFrontYFieldID, "1.23");
    Leave(kBackXFieldID);
    ChooseUnit(kUnitsMM);
    EXPECT_EQ(FieldText(kFrontXFieldID), "25.40");
    EXPECT_EQ(FieldText(kFrontYFieldID), "31.24");
    ChooseUnit(kUnitsPoints);
    EXPECT_EQ(FieldText(kFrontXFieldID), "72.00");
    EXPECT_EQ(FieldText(kFrontRangeMaxID), "720.00");
    ChooseUnit(kUnitsInches);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 1.00");
    EXPECT_EQ(FieldText(kFrontYFieldID), " 1.23");
    EXPECT_EQ(FieldText(kFrontRangeMaxID), "10.00");
    EXPECT_EQ(HarnessAlertCount(), 0u);
}

TEST_F(PaneTest, AlignmentMirrorsTheFrontIntoTheBack)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    Type(kBackXFieldID, "1");
    Type(kBackYFieldID, "2");
    Leave(kFrontXFieldID);
    Click(kAlignBoxID);
    EXPECT_TRUE(Model()->Aligned());
    // The front was untouched when alignment was switched on, so it takes over the back's values,
    // X with its sign turned and Y as it is. In ARestoredPaneShowsTheCommittedValues it is the
    // typed front X that is kept. From here on the front drives the back, whose fields are
    // disabled.
    EXPECT_EQ(FieldText(kFrontXFieldID), "-1.00");
    EXPECT_EQ(FieldText(kFrontYFieldID), " 2.00");
    EXPECT_FALSE(IsControlEnabled(C(kBackXFieldID)));

    Type(kFrontXFieldID, "2.50");
    Leave(kFrontYFieldID);
    EXPECT_EQ(FieldText(kBackXFieldID), "-2.50");
    EXPECT_DOUBLE_EQ(Model()->CurrentValue(kBackXIndex), -2.5);
    // A value written with the format's leading blank loses it when turned.
    Type(kFrontXFieldID, "0");
    Leave(kFrontYFieldID);
    Click(kFrontRightArrowID);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.50");
    Leave(kFrontYFieldID);
    // A minus put straight before " 0.50" would give "- 0.50".
    EXPECT_EQ(FieldText(kBackXFieldID), "-0.50");
    Type(kFrontYFieldID, "-3");
    Leave(kFrontXFieldID);
    EXPECT_EQ(FieldText(kBackYFieldID), "-3.00");
}

TEST_F(PaneTest, DefaultsRestoreThePPDValuesUnitAndNoAlignment)
{
    ASSERT_EQ(Start("NoFlagInches.ppd"), noErr);
    ChooseUnit(kUnitsPoints);
    Type(kFrontXFieldID, "100");
    Leave(kFrontYFieldID);
    // Aligning comes last, so the button has a unit, a value and an alignment to undo. Alignment
    // also disables the back fields, which must be enabled again afterwards.
    Click(kAlignBoxID);
    Click(kDefaultsButtonID);
    EXPECT_EQ(GetControl32BitValue(C(kUnitsGroupID)), kUnitsInches);
    EXPECT_EQ(GetControl32BitValue(C(kAlignBoxID)), 0);
    EXPECT_FALSE(Model()->Aligned());
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.02");
    EXPECT_EQ(FieldText(kBackYFieldID), " 0.02");
    EXPECT_EQ(FieldText(kBackRangeMinID), "-10.00");
    EXPECT_TRUE(IsControlEnabled(C(kBackXFieldID)));
}

TEST_F(PaneTest, PastesAreCheckedAndOnlyTakenWithAFocusedPaneField)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    // No field of the pane has the focus: the paste is someone else's.
    EXPECT_EQ(HarnessPaste("5"), eventNotHandledErr);
    EXPECT_EQ(HarnessAlertCount(), 0u);

    Type(kFrontXFieldID, "1");
    Leave(kFrontYFieldID);
    ASSERT_EQ(HarnessFocusControl(C(kFrontXFieldID)), noErr);
    // Three pastes are refused, for a letter, for length and for range, with an alert each. They
    // still return noErr, because the pane has dealt with the event. Unlike typed text, a pasted
    // 20 is checked at once.
    EXPECT_EQ(HarnessPaste("12a"), noErr);
    EXPECT_EQ(HarnessPaste("123456789012345678901234567890"), noErr);
    EXPECT_EQ(HarnessPaste("20"), noErr);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 1.00");
    EXPECT_EQ(HarnessAlertCount(), 3u);
    // The whole text is selected after the focus: the paste replaces it.
    EXPECT_EQ(HarnessPaste("-7.5"), noErr);
    // The text stays as pasted, without padding, because the field has not been left yet.
    EXPECT_EQ(FieldText(kFrontXFieldID), "-7.5");
    EXPECT_EQ(HarnessAlertCount(), 3u);
}

TEST_F(PaneTest, EditsSurviveCloseAndOpenAlsoAcrossAUnitChange)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    Type(kFrontXFieldID, "1.5");
    Leave(kFrontYFieldID);
    ChooseUnit(kUnitsInches);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.02");
    mPDE->Close();
    mPDE->Open();
    EXPECT_EQ(GetControl32BitValue(C(kUnitsGroupID)), kUnitsInches);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.02");
    ChooseUnit(kUnitsPoints);
    // Closing and opening keeps the shown text and not the exact value: 1.5 points was shown as
    // 0.02 inches, and 0.02 times 72 is 1.44. Within one opening, the exact value survives a
    // change of unit.
    EXPECT_EQ(FieldText(kFrontXFieldID), " 1.44");
}

TEST_F(PaneTest, LandscapeShowsTheLandscapePicturesAndMovesTheArrows)
{
    ASSERT_EQ(Start("TenPoints.ppd", kPMLandscape), noErr);
    EXPECT_FALSE(mPDE->Portrait());
    Rect picture;
    GetControlBounds(C(kFrontPictureID), &picture);
    EXPECT_EQ(picture.right - picture.left, 64);
    EXPECT_EQ(picture.bottom - picture.top, 48);
    Rect up, right;
    GetControlBounds(C(kFrontUpArrowID), &up);
    GetControlBounds(C(kFrontRightArrowID), &right);
    // The arrows are placed around the turned picture: up sits 3 pixels above it and centred,
    // right sits 2 pixels beside it.
    EXPECT_EQ(up.bottom, picture.top - 3);
    EXPECT_EQ(right.left, picture.right + 2);
    EXPECT_EQ((up.left + up.right) / 2, (picture.left + picture.right) / 2);

    UInt32 images = 0;
    for (UInt32 i = 0; i < HarnessDrawOpCount(mWindow); ++i) {
        HarnessDrawOp op;
        if (HarnessGetDrawOp(mWindow, i, &op) && op.operation == kHarnessDrawImage) {
            ++images;
            EXPECT_EQ(op.graphicsMode, 256);
        }
    }
    // One picture for the front and one for the back; a third would mean that a portrait picture
    // was drawn as well.
    EXPECT_EQ(images, 2u);

    std::string png = std::string(NUV_BUILD_DIR) + "/tests/imageshift/landscape-pane.png";
    EXPECT_EQ(HarnessRenderWindow(mWindow, png.c_str()), noErr);
}

// Reverse portrait counts as portrait, so the picture measures 48 by 64, the landscape size with
// its sides exchanged.
TEST_F(PaneTest, PortraitPicturesKeepTheirCentre)
{
    ASSERT_EQ(Start("TenPoints.ppd", kPMReversePortrait), noErr);
    EXPECT_TRUE(mPDE->Portrait());
    Rect picture;
    GetControlBounds(C(kBackPictureID), &picture);
    EXPECT_EQ(picture.right - picture.left, 48);
    EXPECT_EQ(picture.bottom - picture.top, 64);
}

// Start has already opened the pane. Handlers installed a second time would validate the 20 twice
// and raise two alerts.
TEST_F(PaneTest, ShowTwiceInstallsTheHandlersOnce)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    mPDE->Open();
    Type(kFrontYFieldID, "20");
    Leave(kFrontXFieldID);
    EXPECT_EQ(HarnessAlertCount(), 1u);
}

// Counts the hits that reach the button. Returning eventNotHandledErr lets the event go on as if
// this handler were not there.
OSStatus CountHit(EventHandlerCallRef, EventRef, void* count)
{
    ++*static_cast<int*>(count);
    return eventNotHandledErr;
}

// Events that are not the pane's pass on; a refused validation swallows the
// dialog's default button.
TEST_F(PaneTest, EventsOfTheRestOfTheDialogPassOn)
{
    Rect okBounds = { 300, 500, 320, 580 };
    ControlRef ok = NULL;
    ASSERT_EQ(CreatePushButtonControl(mWindow, &okBounds, CFSTR("Print"), &ok), noErr);
    SetWindowDefaultButton(mWindow, ok);
    Rect otherBounds = { 300, 20, 320, 200 };
    ControlRef other = NULL;
    ASSERT_EQ(CreateEditUnicodeTextControl(mWindow, &otherBounds, CFSTR(""), false, NULL, &other), noErr);
    int hits = 0;
    EventTypeSpec hit = { kEventClassControl, kEventControlHit };
    InstallControlEventHandler(ok, NewEventHandlerUPP(CountHit), 1, &hit, &hits, NULL);
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);

    // Another field of the dialog keeps its own paste.
    Type(kFrontXFieldID, "1");
    ASSERT_EQ(HarnessFocusControl(other), noErr);
    // The focus is in a field of the dialog that does not belong to the pane, so the pane reports
    // none. Its paste check would have refused "abc".
    EXPECT_EQ(mPDE->Pane()->FocusedField(), (ControlRef)NULL);
    HarnessPaste("abc");
    CFStringRef text = NULL;
    GetControlData(other, 0, kControlEditTextCFStringTag, sizeof(text), &text, NULL);
    EXPECT_EQ(Text(text), "abc");
    if (text != NULL)
        CFRelease(text);
    EXPECT_EQ(HarnessAlertCount(), 0u);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 1.00");

    // Other commands pass on.
    EXPECT_EQ(HarnessSendCommand(GetWindowEventTarget(mWindow), 'xxxx', 0), eventNotHandledErr);

    HarnessClickControl(ok);
    EXPECT_EQ(hits, 1);
    Type(kFrontYFieldID, "50");
    HarnessClickControl(ok);
    EXPECT_EQ(hits, 1) << "the refused value swallows the click";
    EXPECT_EQ(FieldText(kFrontYFieldID), "10.00");
    EXPECT_EQ(HarnessAlertCount(), 1u);
    // The refusal put 10.00 into the field, so the same click now passes validation and reaches
    // the button.
    HarnessClickControl(ok);
    EXPECT_EQ(hits, 2);
}

// A commit that cannot store the PPD state or the PostScript-data file says
// so; the document stays, so the next commit can write.
TEST_F(PaneTest, ACommitThatCannotBeStoredReportsTheError)
{
    for (int lockPSData = 0; lockPSData < 2; ++lockPSData) {
        SCOPED_TRACE(lockPSData ? "PostScript-data item locked" : "PPD state item locked");
        mSession = Session("TenPoints.ppd");
        PMTicketRef ticket = NULL;
        ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
        CFStringRef key = lockPSData ? mKey : GetBundleID();
        // Another client writes the item first and locks it, so the PDE's own write must fail.
        // This has to happen before Start, which then reuses the prepared session.
        ASSERT_EQ(PMTicketSetCFString(ticket, CFSTR("someone.else"), key, CFSTR("theirs"), true), noErr);
        ASSERT_EQ(Start("TenPoints.ppd"), noErr);
        EXPECT_EQ(mPDE->Sync(mSession, false), -30893);
        CFStringRef value = NULL;
        ASSERT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &value), noErr);
        EXPECT_EQ(Text(value), "theirs");
        EXPECT_NE(mPDE->Document(), (NUVPPD*)NULL);
        // The PDE and session are dropped in each round, so that the next one starts on a fresh
        // ticket and TearDown finds nothing left to free.
        delete mPDE;
        mPDE = NULL;
        PMRelease(mSession);
        mSession = NULL;
    }
}

// The printer is not one the bundle accepts: the pane stays out and the
// PostScript-data item goes.
TEST_F(PaneTest, AnUnacceptedPrinterDeclinesAndRemovesThePostScriptItem)
{
    mSession = Session("NotAccepted.ppd");
    PMTicketRef ticket = NULL;
    ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
    // Stored under the bundle's own id and unlocked, so that the PDE is able to remove it.
    ASSERT_EQ(PMTicketSetCFString(ticket, GetBundleID(), mKey, CFSTR("/tmp/Ardex.temp1"), kPMUnlocked), noErr);
    EXPECT_EQ(Start("NotAccepted.ppd"), 1);
    Boolean contains = true;
    PMTicketContainsItem(ticket, kPMTopLevel, kPMTopLevel, mKey, &contains);
    EXPECT_FALSE(contains);
    EXPECT_EQ(mPDE->Pane(), (UI_Panel*)NULL);
    // Both start as non-null values, so the checks below show that GetSummaryText itself sets them
    // to NULL.
    CFArrayRef titles = (CFArrayRef)1;
    CFArrayRef values = (CFArrayRef)1;
    EXPECT_EQ(mPDE->GetSummaryText(&titles, &values), noErr);
    EXPECT_EQ(titles, (CFArrayRef)NULL);
    EXPECT_EQ(values, (CFArrayRef)NULL);
}

TEST_F(PaneTest, AFailedReinitialisingSyncKeepsTheModelAndLaterCommitsStillWrite)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    ImageShiftData* before = Model();
    // The bundle's printer list is not in the PPD's way, but a printer whose
    // PPD went away cannot be set up again.
    PMPrintSession other = Session("");
    EXPECT_NE(mPDE->Sync(other, true), noErr);
    PMRelease(other);
    EXPECT_EQ(Model(), before);
    Type(kFrontXFieldID, "2");
    Leave(kFrontYFieldID);
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    Entries entries = ReadEntries(PSDataPath(mSession, mKey));
    ASSERT_EQ(entries.size(), 10u);
    // The typed 2 is written as 200, a hundred times the value. The blank after it in the search
    // text keeps a longer number such as 2000 from matching.
    EXPECT_NE(entries[6].second.find("/NVFrontX 200 "), std::string::npos);
}

TEST_F(PaneTest, AReinitialisingSyncRepointsThePaneAtTheRestoredModel)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    Type(kFrontYFieldID, "-4");
    Leave(kFrontXFieldID);
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    ImageShiftData* before = Model();
    // This 7 is not committed, so setting up again from the session drops it and brings back -4.
    Type(kFrontYFieldID, "7");
    ASSERT_EQ(mPDE->Sync(mSession, true), noErr);
    EXPECT_NE(Model(), before);
    EXPECT_EQ(FieldText(kFrontYFieldID), "-4.00");
    EXPECT_DOUBLE_EQ(Model()->CurrentValue(kFrontYIndex), -4.0);
    // The pane works on the new model.
    Click(kFrontUpArrowID);
    EXPECT_EQ(FieldText(kFrontYFieldID), "-3.50");
    EXPECT_DOUBLE_EQ(Model()->CurrentValue(kFrontYIndex), -3.5);
}

TEST_F(PaneTest, ARestoredPaneShowsTheCommittedValues)
{
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    ChooseUnit(kUnitsInches);
    Type(kFrontXFieldID, "0.1");
    Type(kBackYFieldID, "-0.05");
    Leave(kFrontYFieldID);
    Click(kAlignBoxID);
    // The session is kept while the PDE and its windows go, so everything the second pane shows
    // must come from what Sync stored there.
    mPDE->Close();
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    delete mPDE;
    mPDE = NULL;
    HarnessDisposeAllWindows();

    Rect bounds = { 100, 100, 500, 700 };
    // The fixture's own members are overwritten, so Start and the lookup helpers work on the new
    // window.
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &mWindow), noErr);
    Rect paneBounds = { 40, 20, 240, 545 };
    ASSERT_EQ(CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &mUserPane), noErr);
    ASSERT_EQ(Start("TenPoints.ppd"), noErr);
    EXPECT_EQ(GetControl32BitValue(C(kUnitsGroupID)), kUnitsInches);
    EXPECT_EQ(GetControl32BitValue(C(kAlignBoxID)), 1);
    EXPECT_EQ(FieldText(kFrontXFieldID), " 0.10");
    EXPECT_EQ(FieldText(kBackXFieldID), "-0.10");
    // 10 points is 0.1389 inches, which the label rounds to 0.14.
    EXPECT_EQ(FieldText(kFrontRangeMaxID), " 0.14");
    EXPECT_FALSE(IsControlEnabled(C(kBackXFieldID)));

    // The sample's summary: six lines in the committed unit.
    CFArrayRef titles = NULL;
    CFArrayRef values = NULL;
    ASSERT_EQ(mPDE->GetSummaryText(&titles, &values), noErr);
    ASSERT_NE(titles, (CFArrayRef)NULL);
    ASSERT_EQ(CFArrayGetCount(titles), 6);
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(values, 1)), " 0.10  Inches");
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(values, 5)), "Yes");
    // GetSummaryText hands both arrays to the caller, who must release them.
    CFRelease(titles);
    CFRelease(values);
}

}
