// The expert colour sheet and the custom RGB dialog, built from the plug-in's
// real NIB and strings over expert lists made from fixture PPDs (and from the
// real print server), driven through their controls and commands.
#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tonalis_model/TonalisTestSupport.h"
#include "ExpertColorFeatures.h"
#include "MenuUtils.h"
#include "NUVPPD.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBIDIItemList.h"
#include "TonalisItem.h"
#include "TonalisPPDItemList.h"
#include "UI_CustomRGBDialog.h"
#include "TonalisErrors.h"
#include "UI_ExpertColor.h"

namespace {

std::string SheetPPD()
{
    return std::string(SHEET_TEST_DIR) + "/SheetTest.ppd";
}

// A parent window, a PPD, its expert list and a sheet over it.
class Sheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(tonm::TheBundle(), (CFBundleRef)NULL);
        Rect bounds = {40, 40, 700, 840};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mParent), noErr);
        ShowWindow(mParent);
    }
    void TearDown() override
    {
        delete mSheet;
        delete mList;
        delete mPPD;
        HarnessResetModalScript();
        HarnessResetAlerts();
        HarnessDisposeAllWindows();
        HarnessRemoveAllTimers();
    }

    void Build(std::string const& path, std::string const& text = "")
    {
        if (!text.empty()) {
            mTemp.reset(new tonm::TempFile(text));
            mPPD = tonm::ParsePath(mTemp->Path());
        } else {
            mPPD = tonm::ParsePath(path);
        }
        mList = new TonalisPPDItemList(mPPD, true, NULL);
        mSheet = new UI_ExpertColor(mParent, NULL);
        ASSERT_TRUE(mSheet->isValid()) << mSheet->getStatus();
        mListResult = mSheet->setExpertColorItemsList(mList);
    }

    ControlRef C(int id, OSType sig = 'TNLS') { return mSheet->getControlByID(sig, id); }
    TonalisItem* Item(const char* keyword) { return mList->findByKeyword(keyword); }
    std::string Keyword(const char* keyword)
    {
        TonalisItem* item = Item(keyword);
        const char* k = item != NULL ? item->getValueKeyword() : NULL;
        return k != NULL ? k : "<none>";
    }
    // Picks the entry of the popup as the user does: a click, then the menu.
    void Pick(ControlRef popup, int entry)
    {
        ASSERT_NE(popup, (ControlRef)NULL);
        HarnessClickControl(popup);
        ASSERT_EQ(HarnessSelectItem(popup, entry), noErr);
    }
    OSStatus Command(UInt32 id)
    {
        return HarnessSendCommand(GetWindowEventTarget(mSheet->getWindow()), id, kHICommandFromControl);
    }
    bool MenuEnabled(ControlRef popup, int entry) { return IsMenuItemEnabled(GetControlPopupMenuHandle(popup), entry); }

    WindowRef mParent = NULL;
    NUVPPD* mPPD = NULL;
    TonalisItemList* mList = NULL;
    UI_ExpertColor* mSheet = NULL;
    unsigned long mListResult = 99;
    std::unique_ptr<tonm::TempFile> mTemp;
};

WindowRef SheetParent(WindowRef sheet)
{
    WindowRef parent = NULL;
    if (sheet == NULL || GetSheetWindowParent(sheet, &parent) != noErr)
        return NULL;
    return parent;
}

std::string StaticText(ControlRef control)
{
    CFStringRef text = NULL;
    if (GetControlData(control, 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL) != noErr)
        return "<none>";
    std::string out = tonm::Text(text);
    CFRelease(text);
    return out;
}

std::string MenuText(ControlRef popup, int entry)
{
    CFStringRef text = NULL;
    if (CopyMenuItemTextAsCFString(GetControlPopupMenuHandle(popup), entry, &text) != noErr)
        return "<none>";
    std::string out = tonm::Text(text);
    CFRelease(text);
    return out;
}

TEST(SheetNib, TheThreeWindowsParseAndHoldTheirControls)
{
    IBNibRef nib = NULL;
    std::string path = std::string(NUV_SOURCE_DIR) + "/bundles/TonalisPlugin/Contents/Resources/English.lproj/Tonalis.nib";
    ASSERT_EQ(HarnessCreateNibReferenceFromFile(path.c_str(), &nib), noErr);
    struct { const char* window; OSType sig; SInt32 id; } const kControls[] = {
        {"PDEMain", 'Box ', 101}, {"PDEMain", 'sRd1', 302}, {"PDEMain", 'Cntl', 108}, {"PDEMain", 'User', 101},
        {"PDEMain", 'arro', 0}, {"PDEMain", 'Cntl', 109}, {"PDEMain", 'Cntl', 309},
        {"TonalisUI", 'TNLS', 218}, {"TonalisUI", 'TNLS', 118}, {"TonalisUI", 'BIDI', 212}, {"TonalisUI", 'mdpr', 100},
        {"TonalisUI", 'Line', 25}, {"TonalisUI", 'Line', 102}, {"TonalisUI", 'dev2', 0}, {"TonalisUI", 'TNLS', 2111},
        {"RGBCustomSetup", 'RGBs', 203}, {"RGBCustomSetup", 'canc', 0},
    };
    for (auto const& c : kControls) {
        CFStringRef name = tonm::Str(c.window);
        WindowRef window = NULL;
        ASSERT_EQ(CreateWindowFromNib(nib, name, &window), noErr) << c.window;
        CFRelease(name);
        EXPECT_NE(HarnessFindControl(window, c.sig, c.id), (ControlRef)NULL) << c.window << " " << c.id;
        DisposeWindow(window);
    }
    DisposeNibReference(nib);
    HarnessDisposeAllWindows();
}

// The keyword helpers and the control binding of the dialog base.
TEST_F(Sheet, BaseKeywordHelpersCheckBoxesAndTitles)
{
    Build(SheetPPD());
    ASSERT_EQ(mListResult, 0u);
    TonalisItem* spot = Item("*NVSpotColors");  // ON, OFF
    ASSERT_NE(spot, (TonalisItem*)NULL);
    char keyword[256] = "untouched";
    EXPECT_EQ(UI_TonalisDialogBase::getIndKeyword(spot, keyword, 2), 3);
    EXPECT_STREQ(keyword, "OFF");
    EXPECT_EQ(UI_TonalisDialogBase::getIndKeyword(spot, keyword, 3), 0);
    EXPECT_STREQ(keyword, "OFF");
    char wanted[] = "off";
    char name[256] = "";
    EXPECT_EQ(UI_TonalisDialogBase::getDisplayNameFromKeyword(spot, wanted, name), 2);
    EXPECT_STREQ(name, "Off");
    EXPECT_EQ(UI_TonalisDialogBase::findItemKeyword(spot, wanted, name), 2);
    EXPECT_STREQ(name, "OFF");
    EXPECT_TRUE(UI_TonalisDialogBase::checkForBooleanValue("true", true));
    EXPECT_TRUE(UI_TonalisDialogBase::checkForBooleanValue("Off", false));
    EXPECT_FALSE(UI_TonalisDialogBase::checkForBooleanValue("ON", false));

    // A check box shows the option at the value, the last option beyond it.
    ControlRef box = C(210);  // row 10 is a check box in the sheet
    ASSERT_NE(box, (ControlRef)NULL);
    TonalisItem* overprint = Item("*NVBlkOverprint");  // ON, OFF
    struct { int value; SInt32 checked; } const kCases[] = {{1, 1}, {2, 0}, {9, 0}};
    for (auto const& c : kCases) {
        mSheet->setCheckbox(overprint, box, c.value);
        EXPECT_EQ(GetControl32BitValue(box), c.checked) << c.value;
    }
    EXPECT_TRUE(mSheet->setPPDControlOnOff(overprint, false));
    EXPECT_EQ(Keyword("*NVBlkOverprint"), "OFF");
    TonalisItem* gamma = Item("*NVRGBOtherGamma");
    EXPECT_FALSE(mSheet->setPPDControlOnOff(gamma, true));

    // Titles: one colon, never two; without the flag the name as it is.
    ControlRef title = C(101);
    mSheet->setTonalisControlTitle(title, Item("*NVRGBOverride"), true);
    EXPECT_EQ(StaticText(title), "RGB Source:");
    EXPECT_EQ((TonalisItem*)GetControlReference(title), Item("*NVRGBOverride"));
    mSheet->setTonalisControlTitle(title, Item("*NVRGBOverride"), false);
    EXPECT_EQ(StaticText(title), "RGB Source");
    EXPECT_EQ(mSheet->setTonalisControlFontInfo(NULL, 0, 11, 0), paramErr);

    // onOK of a sheet never waited for ends no loop.
    mSheet->onOK();
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
}

TEST_F(Sheet, RowsOfTheSampleRollDownAreFilledFromTheList)
{
    Build(tonm::Sample());
    ASSERT_EQ(mListResult, 0u);
    EXPECT_TRUE(mSheet->featuresSet());
    EXPECT_FALSE(mSheet->isBidiMode());
    // Rows of the sample: RGB source, CMYK simulation, output profile, pure
    // black, spot colours; every other row stays hidden.
    struct { int row; const char* title; int entries; } const kRows[] = {
        {1, "RGB-Quellprofil:", 3}, {3, "CMYK-Simulation:", 3}, {4, "Ausgabeprofil:", 3},
        {8, "Reines Schwarz:", 2}, {7, "Sonderfarben:", 2}};
    for (auto const& r : kRows) {
        ControlRef popup = C(200 + r.row);
        ASSERT_NE(popup, (ControlRef)NULL);
        EXPECT_TRUE(IsControlVisible(popup)) << r.row;
        EXPECT_EQ(GetControl32BitMaximum(popup), r.entries) << r.row;
        EXPECT_EQ(StaticText(C(100 + r.row)), r.title);
        TonalisItem* item = (TonalisItem*)GetControlReference(popup);
        ASSERT_NE(item, (TonalisItem*)NULL);
        EXPECT_EQ(item->getIndex(), r.row);
        EXPECT_EQ((unsigned long)GetControl32BitValue(popup), item->getValue());
    }
    EXPECT_EQ(MenuText(C(201), 2), "Adobe RGB (1998)");
    for (int row : {2, 5, 6, 9, 10, 11, 12, 13})
        EXPECT_FALSE(IsControlVisible(C(200 + row))) << row;
    // The sample spells none of the special keywords; the output profile
    // lacks the media entries: no profile choice.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(mSheet->getSpecialKeyword(i), "");
    EXPECT_FALSE(IsControlVisible(C(100, 'mdpr')));
    // The update button is for server-fed lists only.
    mSheet->show();
    EXPECT_FALSE(IsControlVisible(C(0, 'upda')));
    EXPECT_FALSE(IsControlVisible(C(100, 'mdpr')));
    EXPECT_EQ(SheetParent(mSheet->getWindow()), mParent);
}

TEST_F(Sheet, AListWithoutExpertItemsIsRefused)
{
    std::string text = tonm::ReadFile(tonm::Sample());
    text = tonm::Replace(text, "*%NUVGroupName RZTonalis/Tonalis Farbe: \"True\"", "*%NUVGroupName RZOther/Other: \"True\"");
    Build("", text);
    EXPECT_EQ(mListResult, (unsigned long)kTonalisNotSupportedErr);
    EXPECT_FALSE(mSheet->featuresSet());
    mSheet->show();
    EXPECT_EQ(SheetParent(mSheet->getWindow()), (WindowRef)NULL);
}

TEST_F(Sheet, SpecialKeywordsAndTheRowRules)
{
    Build(SheetPPD());
    ASSERT_EQ(mListResult, 0u);
    EXPECT_STREQ(mSheet->getSpecialKeyword(0), "SEPOUT");
    EXPECT_STREQ(mSheet->getSpecialKeyword(2), "FAST");
    EXPECT_STREQ(mSheet->getSpecialKeyword(6), "TEXTGRAPHICS");
    mSheet->show();

    // RGB source OTHER brings in the custom settings; another source puts
    // them back to their defaults.
    ControlRef custom = C(0, 'cust');
    Pick(C(201), 3);
    EXPECT_EQ(Keyword("*NVRGBOverride"), "OTHER");
    EXPECT_TRUE(IsControlVisible(custom));
    EXPECT_TRUE(Item("*NVRGBOtherGamma")->featureIsEnabled());
    Pick(C(214), 3);
    EXPECT_EQ(Keyword("*NVRGBOtherGamma"), "G24");
    Pick(C(201), 4);
    EXPECT_EQ(Keyword("*NVRGBOverride"), "NONE");
    EXPECT_FALSE(IsControlVisible(custom));
    EXPECT_TRUE(mSheet->mRGBSourceNone);
    EXPECT_FALSE(Item("*NVRGBOtherGamma")->featureIsEnabled());
    EXPECT_EQ(Keyword("*NVRGBOtherGamma"), "G22");
    EXPECT_EQ(GetControl32BitValue(C(214)), 2);

    // MATCHCOPY resets the simulation method, leaving only its default.
    Pick(C(206), 1);  // FAST disables paper simulation and turns it off
    EXPECT_EQ(Keyword("*NVSimSpeed"), "FAST");
    EXPECT_FALSE(IsControlEnabled(C(211)));
    EXPECT_EQ(Keyword("*NVPaperSim"), "OFF");
    Pick(C(203), 2);
    EXPECT_EQ(Keyword("*NVSimSpeed"), "S4X4");
    EXPECT_TRUE(MenuEnabled(C(206), 3));
    EXPECT_FALSE(MenuEnabled(C(206), 1));
    EXPECT_TRUE(IsControlEnabled(C(211)));  // the output-GCR method enables it again
    Pick(C(203), 1);
    EXPECT_TRUE(MenuEnabled(C(206), 1));

    // Pure black "normal" forces black overprint off.
    Pick(C(208), 2);
    EXPECT_EQ(Keyword("*NVBlkOvpCtrl"), "OFF");
    EXPECT_TRUE(MenuEnabled(C(212), 4));
    EXPECT_FALSE(MenuEnabled(C(212), 1));
    EXPECT_FALSE(mSheet->mBlackOverprintOn);
    EXPECT_FALSE(IsControlEnabled(C(209)));
    Pick(C(208), 1);
    EXPECT_TRUE(MenuEnabled(C(212), 1));
    EXPECT_TRUE(mSheet->mBlackOverprintOn);

    // RGB separation: the simulation path only.
    Pick(C(205), 2);
    EXPECT_TRUE(mSheet->mRGBSimulationOn);
    EXPECT_FALSE(mSheet->mRGBOutputOn);
}

TEST_F(Sheet, OutputProfileChoiceWithMediaDefinedProfiles)
{
    Build(SheetPPD());
    Item("*NVOutProfile")->setValue(4);  // Matte
    mSheet->show();
    ControlRef choice = C(100, 'mdpr');
    ControlRef row4 = C(204);
    EXPECT_TRUE(IsControlVisible(choice));
    EXPECT_EQ(GetControl32BitValue(choice), 3);
    EXPECT_EQ(GetControl32BitValue(row4), 2);
    EXPECT_TRUE(IsControlEnabled(row4));
    EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(row4)), 2);
    EXPECT_EQ(MenuText(row4, 1), "Glossy");
    // Entry 1 of the shortened menu is option 3.
    Pick(row4, 1);
    EXPECT_EQ(Keyword("*NVOutProfile"), "Glossy");
    // Media-defined profile: the popup is disabled, the option is 1.
    ASSERT_EQ(HarnessSelectItem(choice, 1), noErr);
    EXPECT_EQ(Item("*NVOutProfile")->getValue(), 1u);
    EXPECT_FALSE(IsControlEnabled(row4));
    ASSERT_EQ(HarnessSelectItem(choice, 3), noErr);
    EXPECT_TRUE(IsControlEnabled(row4));
    EXPECT_EQ(Keyword("*NVOutProfile"), "Glossy");
}

TEST_F(Sheet, CancelRestoresOKKeepsAndDefaultsApply)
{
    Build(SheetPPD());
    mSheet->show();
    Pick(C(201), 2);
    Pick(C(203), 3);
    Pick(C(207), 2);
    EXPECT_EQ(Keyword("*NVSpotColors"), "OFF");
    EXPECT_EQ(Command('not!'), noErr);
    EXPECT_EQ(mSheet->getWindow(), (WindowRef)NULL);  // destroyed, built again on the next show
    EXPECT_EQ(Keyword("*NVRGBOverride"), "sRGB");
    EXPECT_EQ(Keyword("*NVSimulation"), "SWOP");
    EXPECT_EQ(Keyword("*NVSpotColors"), "ON");

    // The next show builds a new window; OK keeps the changes.
    mSheet->show();
    ASSERT_NE(mSheet->getWindow(), (WindowRef)NULL);
    EXPECT_EQ(GetControl32BitValue(C(201)), 1);
    Pick(C(201), 2);
    EXPECT_EQ(Command('ok  '), noErr);
    EXPECT_EQ(Keyword("*NVRGBOverride"), "AdobeRGB");

    // Defaults put every row back to the PPD's defaults and stay open.
    mSheet->show();
    Pick(C(202), 2);
    EXPECT_EQ(Command('rvrt'), noErr);
    EXPECT_EQ(Keyword("*NVRGBOverride"), "sRGB");
    EXPECT_EQ(Keyword("*NVColorRendDict"), "Perceptual");
    EXPECT_EQ(GetControl32BitValue(C(201)), 1);
    EXPECT_NE(SheetParent(mSheet->getWindow()), (WindowRef)NULL);
    // A command that needs a click does nothing right after a new window.
    EXPECT_EQ(Command('not!'), noErr);
    mSheet->show();
    EXPECT_EQ(Command('psim'), noErr);
}

TEST_F(Sheet, ANewListForgetsTheLastClickOfTheOldOne)
{
    Build(SheetPPD());
    mSheet->show();
    // The click toggles the box and its command applies it at once.
    HarnessClickControl(C(210));
    EXPECT_EQ(gClickedItem, Item("*NVBlkOverprint"));
    EXPECT_EQ(Keyword("*NVBlkOverprint"), "OFF");
    TonalisItemList* fresh = new TonalisPPDItemList(mPPD, true, NULL);
    EXPECT_EQ(mSheet->setExpertColorItemsList(fresh), 0u);
    delete mList;
    mList = fresh;
    EXPECT_EQ(gClickedItem, (TonalisItem*)NULL);
    // A command that applies the last click finds none instead of a freed item.
    SetControl32BitValue(C(210), 1);
    EXPECT_EQ(Command('ovrp'), noErr);
    EXPECT_EQ(Keyword("*NVBlkOverprint"), "OFF");
}

TEST_F(Sheet, SeparationsOnShowAndTheHideCustomOption)
{
    std::string text = tonm::ReadFile(SheetPPD()) +
                       "*%NUVFlags *NVSeparations: Command\n*%NUVGroup *NVSeparations: RZTonalis\n"
                       "*OpenUI *NVSeparations/Separations: Boolean\n*DefaultNVSeparations: True\n"
                       "*NVSeparations True/On: \"/NVSep true def\"\n*NVSeparations False/Off: \"/NVSep false def\"\n"
                       "*CloseUI: *NVSeparations\n*%NUVSpecialOption *NVHideClrCstm: True\n";
    Build("", text);
    bool exact = true;
    PPDXBooleanControl* separations = mPPD->GetControls()->FindBoolean("*NVSeparations", exact);
    ASSERT_NE(separations, (PPDXBooleanControl*)NULL);
    ASSERT_TRUE(separations->IsTrue());
    mSheet->show();
    // Black overprint control back at its default, alone; spot colours keep
    // only their default and "ON".
    EXPECT_EQ(Keyword("*NVBlkOvpCtrl"), "NVBlkOvpCtrlDEF");
    EXPECT_TRUE(MenuEnabled(C(212), 1));
    EXPECT_FALSE(MenuEnabled(C(212), 4));
    EXPECT_TRUE(MenuEnabled(C(207), 1));
    EXPECT_FALSE(MenuEnabled(C(207), 2));

    // "*NVHideClrCstm": exactly "True" or "true" hides Custom Setup.
    struct { const char* value; bool visible; } const kCases[] = {{"True", false}, {"true", false}, {"TRUE", true}};
    for (auto const& c : kCases) {
        delete mSheet;
        mSheet = NULL;
        delete mList;
        mList = NULL;
        delete mPPD;
        mPPD = NULL;
        Build("", tonm::Replace(text, "*NVHideClrCstm: True", std::string("*NVHideClrCstm: ") + c.value));
        mSheet->InitializeSpecialOptions();
        EXPECT_EQ((bool)IsControlVisible(C(0, 'cust')), c.visible) << c.value;
    }
}

// Geometry of the connector lines from what their drawing recorded.
TEST_F(Sheet, ConnectorLinesDrawTheirShapes)
{
    Build(SheetPPD());
    mSheet->show();
    WindowRef window = mSheet->getWindow();
    auto drawn = [&](short id) {
        HarnessClearDrawOps(window);
        Draw1Control(C(id, 'Line'));
        std::vector<HarnessDrawOp> ops;
        for (UInt32 i = 0; i < HarnessDrawOpCount(window); ++i) {
            HarnessDrawOp op;
            if (HarnessGetDrawOp(window, i, &op) && op.operation != kHarnessDrawControl)
                ops.push_back(op);
        }
        return ops;
    };
    // A right arrow: the shaft 5 pixels high, 5 below the top; the head the last 7.
    ControlRef line1 = C(1, 'Line');
    Rect r = {100, 50, 115, 90};
    SetControlBounds(line1, &r);
    std::vector<HarnessDrawOp> ops = drawn(1);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].operation, (UInt32)kHarnessDrawPaintPoly);
    ASSERT_EQ(ops[0].pointCount, 8u);
    short const kArrow[8][2] = {{50, 105}, {83, 105}, {83, 100}, {90, 107}, {83, 115}, {83, 110}, {50, 110}, {50, 105}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ops[0].points[i].h, kArrow[i][0]) << i;
        EXPECT_EQ(ops[0].points[i].v, kArrow[i][1]) << i;
    }
    EXPECT_EQ(ops[0].foreColor.blue, 0xCCCC);  // the active pen

    // Line 4, 20 high: a bar along the top stopping 5 short, then a down arrow.
    Rect r4 = {62, 470, 82, 490};
    SetControlBounds(C(4, 'Line'), &r4);
    ops = drawn(4);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].operation, (UInt32)kHarnessDrawPaint);
    EXPECT_EQ(ops[0].rect.top, 62);
    EXPECT_EQ(ops[0].rect.bottom, 67);
    EXPECT_EQ(ops[0].rect.right, 485);
    EXPECT_EQ(ops[1].operation, (UInt32)kHarnessDrawPaintPoly);
    EXPECT_EQ(ops[1].rect.left, 475);
    EXPECT_EQ(ops[1].rect.right, 490);
    EXPECT_EQ(ops[1].rect.bottom, 77);

    // The RGB bypass shows nothing unless the source is NONE.
    ops = drawn(5);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].operation, (UInt32)kHarnessDrawErase);
    Pick(C(201), 4);
    ops = drawn(101);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].operation, (UInt32)kHarnessDrawTextBox);
    EXPECT_STREQ(ops[0].text, "EPS");

    // Line 24: a solid block in the active colour.
    ops = drawn(24);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].operation, (UInt32)kHarnessDrawPaint);
    EXPECT_EQ(ops[1].foreColor.blue, 0xCCCC);

    // Spot colours off: line 16 in the inactive pen.
    Pick(C(207), 2);
    ops = drawn(16);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back().foreColor.blue, 0xAAAA);

    // An arrow leaving a popup starts 4 pixels right of it; joining keeps a missing line alone.
    Rect popup;
    GetControlBounds(C(201), &popup);
    Rect line2;
    GetControlBounds(C(2, 'Line'), &line2);
    EXPECT_EQ(line2.left, popup.right + 4);
    Rect before;
    GetControlBounds(C(4, 'Line'), &before);
    mSheet->joinDialogArrows(99, 4, true, false);
    Rect after;
    GetControlBounds(C(4, 'Line'), &after);
    EXPECT_TRUE(EqualRect(&before, &after));

    std::string png = "/tmp/csheet-expert-sheet.png";
    EXPECT_EQ(HarnessRenderWindow(window, png.c_str()), noErr);
    struct stat info;
    EXPECT_EQ(stat(png.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 1000);
    unlink(png.c_str());
}

// Shown, the sheet comes on screen as its update leaves it: its content
// erased to the background and every visible connector line drawn where it
// now stands, in its own shape inside its bounds; a hidden line draws
// nothing.
TEST_F(Sheet, AShownSheetDrawsEveryVisibleConnectorLineInsideItsBounds)
{
    Build(SheetPPD());
    mSheet->show();
    WindowRef window = mSheet->getWindow();
    ASSERT_NE(window, (WindowRef)NULL);
    Rect content;
    ASSERT_EQ(GetWindowBounds(window, kWindowContentRgn, &content), noErr);
    std::vector<HarnessDrawOp> ops;
    for (UInt32 i = 0; i < HarnessDrawOpCount(window); ++i) {
        HarnessDrawOp op;
        ASSERT_TRUE(HarnessGetDrawOp(window, i, &op));
        // The update starts with the erase of the whole content.
        if (op.operation == kHarnessDrawErase && op.rect.top == 0 && op.rect.left == 0 &&
            op.rect.bottom == content.bottom - content.top && op.rect.right == content.right - content.left)
            ops.clear();
        ops.push_back(op);
    }
    ASSERT_FALSE(ops.empty());
    ASSERT_EQ(ops[0].operation, (UInt32)kHarnessDrawErase) << "no update when the sheet came on screen";

    int visible = 0;
    for (short id = 1; id <= 25; ++id) {
        ControlRef line = C(id, 'Line');
        ASSERT_NE(line, (ControlRef)NULL) << id;
        Rect bounds;
        GetControlBounds(line, &bounds);
        int draws = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].operation != kHarnessDrawControl || ops[i].control != line)
                continue;
            ++draws;
            bool painted = false;
            for (size_t j = i + 1; j < ops.size() && ops[j].operation != kHarnessDrawControl; ++j) {
                if (ops[j].operation == kHarnessDrawPaint || ops[j].operation == kHarnessDrawPaintPoly)
                    painted = true;
                Rect r = ops[j].rect;
                EXPECT_TRUE(r.top >= bounds.top && r.left >= bounds.left && r.bottom <= bounds.bottom &&
                            r.right <= bounds.right)
                    << "line " << id << " draws outside its bounds";
            }
            // The RGB bypass only erases itself unless the source is NONE.
            bool bypass = id >= 5 && id <= 7 && !mSheet->mRGBSourceNone;
            EXPECT_EQ(painted, !bypass) << "line " << id;
        }
        if (IsControlVisible(line)) {
            ++visible;
            EXPECT_GE(draws, 1) << "visible line " << id << " was never drawn";
        } else {
            EXPECT_EQ(draws, 0) << "hidden line " << id << " was drawn";
        }
    }
    EXPECT_GT(visible, 10);
}

struct RGBScript {
    UI_ExpertColor* sheet;
    int entry;
};

void PickGamma(WindowRef window, void* context)
{
    RGBScript* script = (RGBScript*)context;
    ControlRef popup = HarnessFindControl(window, 'RGBs', 201);
    HarnessClickControl(popup);
    HarnessSelectItem(popup, script->entry);
}

TEST_F(Sheet, CustomRGBDialogEditsGammaAndWhitePoint)
{
    Build(SheetPPD());
    mSheet->show();
    Pick(C(201), 3);  // OTHER
    TonalisItem* gamma = Item("*NVRGBOtherGamma");
    RGBScript script = {mSheet, 1};

    // Cancel puts the gamma back, in the item and in the popup.
    HarnessScriptModalAction(PickGamma, &script);
    HarnessScriptModalAction([](WindowRef window, void*) {
        // The pick went into the item before OK or Cancel.
        TonalisItem* item = (TonalisItem*)GetControlReference(HarnessFindControl(window, 'RGBs', 201));
        EXPECT_STREQ(item->getValueKeyword(), "G18");
    }, NULL);
    HarnessScriptModalCommand('not!');
    EXPECT_FALSE(mSheet->ShowCustomRGBDialog());
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
    UI_CustomRGBDialog* dialog = mSheet->getCustomRGBDialog();
    ASSERT_NE(dialog, (UI_CustomRGBDialog*)NULL);
    EXPECT_STREQ(gamma->getValueKeyword(), "G22");
    EXPECT_EQ(GetControl32BitValue(HarnessFindControl(dialog->getWindow(), 'RGBs', 201)), 2);
    EXPECT_FALSE(IsControlVisible(HarnessFindControl(dialog->getWindow(), 'RGBs', 203)));
    EXPECT_TRUE(IsControlVisible(HarnessFindControl(dialog->getWindow(), 'RGBs', 202)));

    // OK keeps the change, and the sheet reports OK.
    script.entry = 3;
    HarnessScriptModalAction(PickGamma, &script);
    HarnessScriptModalCommand('ok  ');
    EXPECT_TRUE(mSheet->ShowCustomRGBDialog());
    EXPECT_STREQ(gamma->getValueKeyword(), "G24");

    // The sheet's defaults reach the dialog: a later Cancel returns to them.
    EXPECT_EQ(Command('rvrt'), noErr);
    EXPECT_EQ(GetControl32BitValue(HarnessFindControl(dialog->getWindow(), 'RGBs', 201)), 2);
    script.entry = 1;
    HarnessScriptModalAction(PickGamma, &script);
    HarnessScriptModalCommand('not!');
    mSheet->ShowCustomRGBDialog();
    EXPECT_STREQ(gamma->getValueKeyword(), "G22");

    // The sheet's Cancel covers what the dialog changed.
    script.entry = 3;
    HarnessScriptModalAction(PickGamma, &script);
    HarnessScriptModalCommand('ok  ');
    mSheet->ShowCustomRGBDialog();
    EXPECT_EQ(Command('not!'), noErr);
    EXPECT_STREQ(gamma->getValueKeyword(), "G22");
    EXPECT_EQ(Keyword("*NVRGBOverride"), "sRGB");
    EXPECT_EQ(mSheet->getCustomRGBDialog(), (UI_CustomRGBDialog*)NULL);
}

TEST_F(Sheet, CustomRGBDialogWithoutAWhitePoint)
{
    std::string text = tonm::ReadFile(SheetPPD());
    size_t from = text.find("*%NUVFlags *NVRGBOtherWtPt");
    ASSERT_NE(from, std::string::npos);
    text = text.substr(0, from);
    Build("", text);
    mSheet->show();
    HarnessScriptModalCommand('ok  ');
    EXPECT_TRUE(mSheet->ShowCustomRGBDialog());
    WindowRef window = mSheet->getCustomRGBDialog()->getWindow();
    EXPECT_TRUE(IsControlVisible(HarnessFindControl(window, 'RGBs', 201)));
    EXPECT_TRUE(IsControlVisible(HarnessFindControl(window, 'RGBs', 101)));
    EXPECT_FALSE(IsControlVisible(HarnessFindControl(window, 'RGBs', 202)));
    EXPECT_FALSE(IsControlVisible(HarnessFindControl(window, 'RGBs', 102)));
}

// The paper-simulation options of a PPD block, each "KEYWORD/Name".
std::string PaperSimBlock(std::vector<std::string> const& options)
{
    std::string block = "*%NUVFlags *NVPaperSim: Command\n*%NUVGroup *NVPaperSim: RZTonalis\n"
                        "*OpenUI *NVPaperSim/Paper Simulation: PickOne\n*DefaultNVPaperSim: OFF\n";
    for (std::string const& option : options)
        block += "*NVPaperSim " + option + ": \"/NVPaperSim (" + option.substr(0, option.find('/')) + ") def\"\n";
    return block + "*CloseUI: *NVPaperSim\n";
}

std::string SheetWithPaperSim(std::vector<std::string> const& options)
{
    std::string text = tonm::ReadFile(SheetPPD());
    size_t from = text.find("*%NUVFlags *NVPaperSim: Command\n");
    std::string const close = "*CloseUI: *NVPaperSim\n";
    size_t to = text.find(close);
    if (from == std::string::npos || to == std::string::npos)
        return text;
    return text.substr(0, from) + PaperSimBlock(options) + text.substr(to + close.size());
}

ControlID IDOf(ControlRef control)
{
    ControlID id = { 0, -1 };
    if (control != NULL)
        GetControlID(control, &id);
    return id;
}

// After show(): either the alternative control {'TNLS', 2111} stands in for
// the row-11 control, which is set aside, or it stays disabled and hidden.
void ExpectPaperSimulation(UI_ExpertColor* sheet, ControlRef row11, ControlRef alternative, TonalisItem* item,
                           bool swapped)
{
    ASSERT_NE(row11, (ControlRef)NULL);
    ASSERT_NE(alternative, (ControlRef)NULL);
    if (swapped) {
        EXPECT_EQ(IDOf(alternative).signature, (OSType)'TNLS');
        EXPECT_EQ(IDOf(alternative).id, 211);
        EXPECT_TRUE(IsControlVisible(alternative));
        EXPECT_TRUE(IsControlEnabled(alternative));
        EXPECT_EQ((TonalisItem*)GetControlReference(alternative), item);
        EXPECT_EQ(sheet->getTonalisUIControl(11), alternative) << "the alternative is the row-11 control now";
        EXPECT_EQ(sheet->getControlByID('TNLS', 211), alternative);
        EXPECT_EQ(IDOf(row11).signature, (OSType)'bye1');
        EXPECT_EQ(IDOf(row11).id, 0);
        EXPECT_FALSE(IsControlVisible(row11));
        EXPECT_FALSE(IsControlEnabled(row11));
    } else {
        EXPECT_EQ(IDOf(alternative).id, 2111);
        EXPECT_FALSE(IsControlVisible(alternative));
        EXPECT_FALSE(IsControlEnabled(alternative));
        EXPECT_EQ(sheet->getTonalisUIControl(11), row11);
        EXPECT_TRUE(IsControlVisible(row11));
        EXPECT_NE(IDOf(row11).signature, (OSType)'bye1');
    }
}

// Paper simulation with "ABSOLUTE" among exactly two options becomes the
// alternative control; other counts, or no "ABSOLUTE", keep the row's own.
TEST_F(Sheet, PaperSimulationSwapsInTheAlternativeControl)
{
    struct Case {
        std::vector<std::string> options;
        bool swapped;
    } const cases[] = {
        { { "OFF/Off", "ABSOLUTE/Absolute" }, true },
        { { "OFF/Off", "ON/On", "ABSOLUTE/Absolute" }, false },
        { { "ABSOLUTE/Absolute" }, false },
        { { "ON/On", "OFF/Off" }, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.options.size());
        delete mSheet;
        mSheet = NULL;
        delete mList;
        mList = NULL;
        delete mPPD;
        mPPD = NULL;
        Build("", SheetWithPaperSim(c.options));
        ASSERT_EQ(mListResult, 0u);
        ControlRef row11 = C(211);
        ControlRef alternative = C(2111);
        mSheet->show();
        ExpectPaperSimulation(mSheet, row11, alternative, Item("*NVPaperSim"), c.swapped);
    }
}

// A server-fed list from the real print server.
class ServerSheet : public Sheet {
protected:
    void TearDown() override
    {
        // The sheet goes before the features it reads, both before the document.
        delete mSheet;
        mSheet = NULL;
        mFeatures.reset();
        Sheet::TearDown();
    }
    bool StartServer(std::string const& extra = "")
    {
        return mServer.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt")) + extra);
    }
    // The sample's expert list fetched from the server, and a sheet over it.
    void BuildServerFed()
    {
        mPPD = tonm::ParsePath(tonm::Sample());
        mFeatures.reset(new ExpertColorFeatures(mPPD, true, "127.0.0.1", true, false, NULL));
        mServerList = mFeatures->getExpertColorFeatures();
        ASSERT_NE(dynamic_cast<TonalisBIDIItemList*>(mServerList), (TonalisBIDIItemList*)NULL)
            << mFeatures->getTonalisErr();
        mSheet = new UI_ExpertColor(mParent, NULL);
        ASSERT_EQ(mSheet->setExpertColorFeatures(mFeatures.get()), 0u);
    }
    TestServer mServer;
    std::unique_ptr<ExpertColorFeatures> mFeatures;
    TonalisItemList* mServerList = NULL;
};

TEST_F(ServerSheet, ServerFedRowsUpdateAndDeviceLinkCaptions)
{
    ASSERT_TRUE(StartServer());
    ASSERT_NO_FATAL_FAILURE(BuildServerFed());
    ExpertColorFeatures& features = *mFeatures;
    TonalisItemList* list = mServerList;
    EXPECT_TRUE(mSheet->isBidiMode());
    mSheet->show();
    EXPECT_TRUE(IsControlVisible(C(0, 'upda')));
    // Row 3 is the server's control; its menu holds the server's values.
    ControlRef sim = C(203, 'BIDI');
    ASSERT_NE(sim, (ControlRef)NULL);
    EXPECT_TRUE(IsControlVisible(sim));
    EXPECT_FALSE(IsControlVisible(C(203)));
    EXPECT_EQ(GetControl32BitMaximum(sim), 2);

    EXPECT_TRUE(features.DeviceLinkIsAvailable());
    if (features.DeviceLinkIsAvailable()) {
        // sRGB to Glossy and SWOP to Glossy are device links.
        EXPECT_NE(mSheet->getRGBDeviceLinkName(), (const char*)NULL);
        ControlRef dev1 = C(0, 'dev1');
        EXPECT_TRUE(IsControlVisible(dev1));
        EXPECT_NE(StaticText(dev1).find(mSheet->getRGBDeviceLinkName()), std::string::npos);
        EXPECT_FALSE(IsControlVisible(C(202)));
        EXPECT_TRUE(IsControlVisible(C(0, 'dev2')));
    }

    // Update reads the server's defaults again and applies them: those of
    // a server that was restarted with another default for the output
    // profile, read over a new connection since the old one is gone.
    TonalisItem* out = list->findByKeyword("*NVOutProfile");
    ASSERT_NE(out, (TonalisItem*)NULL);
    EXPECT_STREQ(out->getValueKeyword(), "Glossy");
    ASSERT_TRUE(mServer.RestartWithText(tonm::Replace(tonm::ReadFile(TestServer::Fixture("colour.txt")),
                                                      "*NVOutProfile Glossy Glossy", "*NVOutProfile Matte Glossy")));
    EXPECT_EQ(Command('upda'), noErr);
    EXPECT_STREQ(out->getValueKeyword(), "Matte");
    EXPECT_EQ(GetControl32BitValue(C(204, 'BIDI')), 2);
    EXPECT_EQ(Command('ok  '), noErr);
}

// The same rule for a server-fed list: the row-11 control is then the
// server's {'BIDI', 211}, counted by the server's values; "ABSOLUTE" is
// looked for in the PPD's own option.
TEST_F(ServerSheet, PaperSimulationOfAServerFedListSwapsInTheAlternativeControl)
{
    struct Case {
        std::vector<std::string> ppdOptions;
        char const* serverValues;
        bool swapped;
    } const cases[] = {
        { { "OFF/Off", "ABSOLUTE/Absolute" }, "OFF ABSOLUTE", true },
        { { "OFF/Off", "ON/On", "ABSOLUTE/Absolute" }, "OFF ABSOLUTE", true },
        { { "OFF/Off", "ON/On", "ABSOLUTE/Absolute" }, "OFF ON ABSOLUTE", false },
        { { "OFF/Off", "ON/On" }, "OFF ON", false },
    };
    std::string const sample = tonm::ReadFile(tonm::Sample());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.serverValues);
        TestServer server;
        ASSERT_TRUE(server.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt")) +
                                         "colordefault 0 *NVPaperSim OFF " + c.serverValues + "\n"));
        tonm::TempFile ppd(tonm::Replace(sample, "*%NUVSpecialOption *DeviceLink: True",
                                         PaperSimBlock(c.ppdOptions) + "*%NUVSpecialOption *DeviceLink: True"));
        NUVPPD* document = tonm::ParsePath(ppd.Path());
        {
            ExpertColorFeatures features(document, true, "127.0.0.1", true, false, NULL);
            TonalisItemList* list = features.getExpertColorFeatures();
            ASSERT_NE(dynamic_cast<TonalisBIDIItemList*>(list), (TonalisBIDIItemList*)NULL) << features.getTonalisErr();
            UI_ExpertColor* sheet = new UI_ExpertColor(mParent, NULL);
            mSheet = sheet;
            EXPECT_EQ(sheet->setExpertColorFeatures(&features), 0u);
            EXPECT_TRUE(sheet->isBidiMode());
            ControlRef row11 = C(211, 'BIDI');
            ControlRef alternative = C(2111);
            sheet->show();
            ExpectPaperSimulation(sheet, row11, alternative, list->findByKeyword("*NVPaperSim"), c.swapped);
            mSheet = NULL;
            delete sheet;
        }
        delete document;
    }
}

// Server-fed rows 5 and 9 are radio groups labelled from the special keywords.
TEST_F(ServerSheet, RadioGroupsOfServerFedRowsAndCancel)
{
    ASSERT_TRUE(StartServer("colordefault 0 *NVRGBSep SEPOUT SEPSIM SEPOUT\n"
                            "colordefault 0 *NVBlkOvpStyle TextGraphics TextGraphics\n"));
    mPPD = tonm::ParsePath(tonm::Sample());
    ExpertColorFeatures features(mPPD, true, "127.0.0.1", true, false, NULL);
    TonalisItemList* list = features.getExpertColorFeatures();
    ASSERT_NE(list, (TonalisItemList*)NULL) << features.getTonalisErr();
    TonalisItem* sep = list->findByKeyword("*NVRGBSep");
    ASSERT_NE(sep, (TonalisItem*)NULL);
    mSheet = new UI_ExpertColor(mParent, NULL);
    ASSERT_EQ(mSheet->setExpertColorFeatures(&features), 0u);
    // An RGB source without a device link, which would hide row 5.
    list->findByKeyword("*NVRGBOverride")->setValue(1);
    list->findByKeyword("*NVOutProfile")->setValue(2);
    mSheet->show();
    EXPECT_EQ(mSheet->getRGBDeviceLinkName(), (const char*)NULL);
    EXPECT_FALSE(IsControlVisible(C(0, 'dev1')));
    ControlRef group = C(205, 'BIDI');
    ASSERT_TRUE(IsControlVisible(group));
    ControlRef simulation = NULL, output = NULL;
    GetIndexedSubControl(group, 1, &simulation);
    GetIndexedSubControl(group, 2, &output);
    // The server lists SEPSIM first, then SEPOUT.
    ASSERT_NE(simulation, (ControlRef)NULL);
    ASSERT_NE(output, (ControlRef)NULL);
    EXPECT_EQ((long)(intptr_t)GetControlReference(simulation), 1);
    EXPECT_EQ((long)(intptr_t)GetControlReference(output), 2);
    EXPECT_EQ(GetControl32BitValue(group), 2);  // the server's SEPOUT
    EXPECT_EQ(gPendingRGBSepItem, sep);

    // Clicking the simulation button sets the item and the paths.
    HarnessClickControl(simulation);
    EXPECT_STREQ(sep->getValueKeyword(), "SEPSIM");
    EXPECT_TRUE(mSheet->mRGBSimulationOn);
    EXPECT_FALSE(mSheet->mRGBOutputOn);

    // Row 9 without a text-only option hides its first button.
    ControlRef style = C(209, 'BIDI');
    ASSERT_NE(style, (ControlRef)NULL);
    ControlRef textOnly = NULL;
    GetIndexedSubControl(style, 1, &textOnly);
    ASSERT_NE(textOnly, (ControlRef)NULL);
    EXPECT_FALSE(IsControlVisible(textOnly));

    EXPECT_EQ(Command('not!'), noErr);
    EXPECT_STREQ(sep->getValueKeyword(), "SEPOUT");
    EXPECT_EQ(gPendingRGBSepItem, (TonalisItem*)NULL);
    delete mSheet;
    mSheet = NULL;
}

TEST_F(Sheet, AnErrorWithoutTextShowsNoAlert)
{
    Build(SheetPPD());
    // The alert is a dialog of the support library: it takes one scripted answer.
    HarnessScriptModalCommand('ok  ');
    EXPECT_TRUE(mSheet->handleTonalisError(kTonalisConnErr));
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 0u);
    HarnessScriptModalCommand('ok  ');
    EXPECT_TRUE(mSheet->handleTonalisError(987654));
    EXPECT_FALSE(mSheet->handleTonalisError(0));
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 1u);
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
}

// What the one-line error alert showed: over which window, and its text.
struct ErrorAlertSeen {
    WindowRef sheetParent = NULL;
    std::string message;
    std::string explanation;
    bool cancelVisible = true;
};

void LookAtErrorAlert(WindowRef window, void* context)
{
    ErrorAlertSeen* seen = static_cast<ErrorAlertSeen*>(context);
    seen->sheetParent = SheetParent(window);
    seen->message = StaticText(HarnessFindControl(window, 'alrt', 1));
    ControlRef cancel = HarnessFindControl(window, 'canc', 0);
    seen->cancelVisible = cancel != NULL && IsControlVisible(cancel);
    seen->explanation = StaticText(HarnessFindControl(window, 'alrt', 2));
}

TEST_F(Sheet, AnErrorShownThroughTheSheetIsAnOKOnlyAlertOnThePanesWindow)
{
    Build(SheetPPD());
    ErrorAlertSeen seen;
    HarnessScriptModalAction(LookAtErrorAlert, &seen);
    HarnessScriptModalCommand('ok  ');
    mSheet->showTonalisError(kTonalisServerErr);
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 0u);
    EXPECT_EQ(seen.sheetParent, mParent);
    EXPECT_EQ(seen.message, "The colour settings could not be read from the print server.");
    EXPECT_FALSE(seen.cancelVisible);
    // No error, nothing shown.
    HarnessScriptModalCommand('ok  ');
    mSheet->showTonalisError(0);
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 1u);
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
}

// Update with the server gone: the colour error alert says so, and the
// rows keep what they showed, the user's choice included.
TEST_F(ServerSheet, UpdateWithTheServerGoneShowsTheAlertAndKeepsTheRows)
{
    ASSERT_TRUE(StartServer());
    ASSERT_NO_FATAL_FAILURE(BuildServerFed());
    mSheet->show();
    TonalisItem* simulation = mServerList->findByKeyword("*NVSimulation");
    ASSERT_NE(simulation, (TonalisItem*)NULL);
    Pick(C(203, 'BIDI'), 2);
    EXPECT_STREQ(simulation->getValueKeyword(), "Euroscale");
    ASSERT_EQ(mServer.Stop(), 0);

    ErrorAlertSeen seen;
    HarnessScriptModalAction(LookAtErrorAlert, &seen);
    HarnessScriptModalCommand('ok  ');
    EXPECT_EQ(Command('upda'), noErr);
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 0u);
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
    EXPECT_EQ(seen.message, "The colour settings could not be read from the print server.");
    EXPECT_EQ(seen.explanation, "The print server could not be reached.");
    EXPECT_STREQ(simulation->getValueKeyword(), "Euroscale");
    EXPECT_EQ(GetControl32BitValue(C(203, 'BIDI')), 2);
    EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(C(203, 'BIDI'))), 2);
    EXPECT_EQ(Command('ok  '), noErr);
}

}  // namespace
