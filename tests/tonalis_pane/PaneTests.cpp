// The colour PDE object and its pane as the print dialog meets them: the
// pane built from the bundle's NIB on the fixture PPD, the print-mode radios,
// the feature controls writing through to the document, the address panel
// and the two-way switch starting fetches against the real print server,
// the Settings button, showing and hiding, the rebuild and the commit.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "DeliverableIdentity.h"
#include "ExpertColorFeatures.h"
#include "NUVPPD.h"
#include "NUVTessaryPrinterPList.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PaneTestSupport.h"
#include "TonalisBIDIItemList.h"
#include "TonalisData.h"
#include "TonalisItem.h"
#include "TonalisPDE.h"
#include "UI_ExpertColor.h"
#include "TonalisPaneItemList.h"
#include "UI_IPAddressPanel.h"
#include "UI_Panel.h"
#include "UI_TonalisControls.h"

using namespace cpane;

namespace {

::testing::Environment* const gHome = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Counts the fetch-ended commands that reach the application (the pane
// passes them on).
struct CommandCounter {
    EventHandlerRef handler = NULL;
    std::vector<UInt32> seen;
    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        HICommand command;
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) ==
            noErr)
            static_cast<CommandCounter*>(data)->seen.push_back(command.commandID);
        return eventNotHandledErr;
    }
    CommandCounter()
    {
        static const EventTypeSpec kCommand[] = { { kEventClassCommand, kEventCommandProcess } };
        InstallApplicationEventHandler(NewEventHandlerUPP(Record), 1, kCommand, this, &handler);
    }
    ~CommandCounter() { RemoveEventHandler(handler); }
    int Count(UInt32 command) const
    {
        int n = 0;
        for (UInt32 c : seen)
            n += c == command;
        return n;
    }
};

class ColourPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
        Rect bounds = { 100, 100, 700, 800 };
        ASSERT_TRUE(nuvtest::CreateDialogWindow(bounds, mWindow, mUserPane));
        ShowWindow(mWindow);
        TonalisData::ResetSummary();
        HarnessTakeBeepCount();
        HarnessResetModalScript();
        unlink(PrivateHome::PrinterListPath().c_str());
        mCommands = new CommandCounter;
    }

    void TearDown() override
    {
        delete mPDE;
        mPDE = NULL;
        delete mCommands;
        if (mSession != NULL)
            PMRelease(mSession);
        HarnessDisposeAllWindows();
        HarnessResetModalScript();
        TonalisData::ResetSummary();
        unlink(PrivateHome::PrinterListPath().c_str());
    }

    OSStatus Start(std::string const& ppd = Sample(), bool open = true)
    {
        if (mSession == NULL)
            mSession = Session(ppd);
        mPDE = new TonalisPDE;
        EXPECT_TRUE(mPDE->Valid());
        unsigned long flags = 99;
        OSStatus status = mPDE->Initialize(&flags, 0, mUserPane, mSession);
        if (status == noErr && open)
            mPDE->Open();
        return status;
    }

    UI_Panel* Pane() { return mPDE != NULL ? mPDE->Pane() : NULL; }
    ControlRef C(OSType signature, SInt32 id) { return HarnessFindControl(mWindow, signature, id); }

    // The first fetch of the pane has handed its list over.
    bool ListReady() { return WaitFor([&] { return Pane() != NULL && Pane()->CanHandle(); }); }

    PPDXPopupControl* Popup(char const* keyword)
    {
        return mPDE->Document()->GetControls()->FindPopup(keyword, true);
    }
    PPDXBooleanControl* CheckBox(char const* keyword)
    {
        return mPDE->Document()->GetControls()->FindBoolean(keyword, true);
    }
    std::string SelectedKeyword(char const* keyword)
    {
        char buffer[256] = { 0 };
        if (std::string(keyword) == "*NVColorMode") {
            mPDE->Model()->GetColorModeValueKeyword(buffer);
            return buffer;
        }
        PPDXPopupControl* popup = Popup(keyword);
        long index = 1;
        for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem(), ++index)
            if (index == popup->GetValue())
                return (char const*)*item->mKeyword;
        return "";
    }

    std::vector<std::string> Summary() { return nuvtest::SummaryLines(mPDE); }

    CFStringRef ColorModeKey()
    {
        return CreateClientIdentifier(CFSTR(".ColorMode"));
    }

    void SetTicketColorMode(SInt32 value)
    {
        PMTicketRef ticket = NULL;
        ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
        CFStringRef key = ColorModeKey();
        PMTicketSetSInt32(ticket, GetBundleID(), key, value, kPMUnlocked);
        CFRelease(key);
    }

    SInt32 TicketColorMode()
    {
        PMTicketRef ticket = NULL;
        SInt32 value = -1;
        if (HarnessGetPrintSettingsTicket(mSession, &ticket) != noErr)
            return -1;
        CFStringRef key = ColorModeKey();
        if (PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr)
            value = -1;
        CFRelease(key);
        return value;
    }

    std::string PSDataPath()
    {
        CFStringRef key = CreatePostscriptDataFileKey();
        std::string path = TicketString(mSession, key);
        CFRelease(key);
        return path;
    }

    // The printer list of the private HOME with one printer in it.
    static void StorePrinter(char const* name, char const* address, bool enabled)
    {
        NUVTessaryPrinterPList list;
        CString printer(name);
        CString server(address);
        ASSERT_TRUE(list.Add(&printer, &server, enabled));
        ASSERT_TRUE(list.Save());
    }

    WindowRef mWindow = NULL;
    ControlRef mUserPane = NULL;
    PMPrintSession mSession = NULL;
    TonalisPDE* mPDE = NULL;
    CommandCounter* mCommands = NULL;
};

TEST_F(ColourPane, IsBuiltFromTheNibWithTheFixturePPD)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_NE(Pane(), (UI_Panel*)NULL);
    EXPECT_TRUE(Pane()->Built());
    EXPECT_TRUE(mPDE->Initialized());
    unsigned long width = 0, height = 0;
    mPDE->PaneSize(width, height);
    EXPECT_EQ(width, 525u);
    EXPECT_EQ(height, 260u);

    // The box spans the width the dialog's pane had, and holds the radios
    // and the Settings button with their localized titles.
    Rect box;
    GetControlBounds(Pane()->Box(), &box);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.right, 545);
    EXPECT_EQ(Title(Pane()->StandardRadio()), "Standard Colour");
    EXPECT_EQ(Title(Pane()->GrayscaleRadio()), "Greyscale");
    EXPECT_EQ(Title(Pane()->ExpertRadio()), "Expert Colour");
    EXPECT_EQ(Title(Pane()->SettingsButton()), "Settings…");
    Rect button;
    GetControlBounds(Pane()->SettingsButton(), &button);
    EXPECT_EQ(button.right, box.right - 20);

    // Four popups, then two check boxes: slots 0..3 use the popups
    // 103..106, slots 4 and 5 the check boxes 307 and 308; the others stay
    // in the NIB window, which is gone.
    char const* const popups[] = { "Farbauszüge: ", "Helligkeit: ", "Bildglättung: ", "Farbersetzung: " };
    for (int k = 0; k < 4; ++k) {
        ControlRef popup = C('Cntl', 103 + k);
        ASSERT_NE(popup, (ControlRef)NULL) << k;
        EXPECT_EQ(Title(popup), popups[k]);
        EXPECT_TRUE(IsControlVisible(popup));
        EXPECT_EQ(C('Cntl', 303 + k), (ControlRef)NULL) << k;
    }
    EXPECT_EQ(GetControl32BitValue(C('Cntl', 104)), 2);  // "Normal"
    EXPECT_EQ(C('Cntl', 107), (ControlRef)NULL);
    EXPECT_EQ(Title(C('Cntl', 307)), "Composite-Überdrucken");
    EXPECT_EQ(GetControl32BitValue(C('Cntl', 307)), 0);
    EXPECT_EQ(Title(C('Cntl', 308)), "Tiefschwarz");
    EXPECT_EQ(GetControl32BitValue(C('Cntl', 308)), 1);
    EXPECT_TRUE(IsControlVisible(C('Cntl', 308)));

    // The address panel with its check box, and the arrows below everything.
    ASSERT_NE(Pane()->AddressPanel(), (UI_IPAddressPanel*)NULL);
    EXPECT_TRUE(Pane()->AddressPanel()->isValid());
    EXPECT_NE(C('bidi', 10), (ControlRef)NULL);
    EXPECT_NE(C('arro', 0), (ControlRef)NULL);

    // No print mode in the ticket and "CMYK" in the PPD: standard colour.
    EXPECT_EQ(GetControl32BitValue(Pane()->StandardRadio()), 1);
    EXPECT_EQ(SelectedKeyword("*NVColorMode"), "CMYK");
    ASSERT_TRUE(ListReady());
    EXPECT_EQ(Summary().front(), "Print Mode = Standard Colour");
}

TEST_F(ColourPane, PrintModeRadiosKeepTheModelAndTheOverprintBoxInStep)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    ControlRef overprint = C('Cntl', 307);
    HarnessClickControl(overprint);
    EXPECT_TRUE(CheckBox("*NVCompOverprint")->IsTrue());

    HarnessClickControl(Pane()->GrayscaleRadio());
    EXPECT_EQ(GetControl32BitValue(Pane()->GrayscaleRadio()), 1);
    EXPECT_EQ(GetControl32BitValue(Pane()->StandardRadio()), 0);
    EXPECT_EQ(SelectedKeyword("*NVColorMode"), "GRAY");
    EXPECT_FALSE(CheckBox("*NVCompOverprint")->IsTrue());
    EXPECT_EQ(GetControl32BitValue(overprint), 0);
    EXPECT_FALSE(IsControlEnabled(overprint));
    EXPECT_EQ(Summary().front(), "Print Mode = Greyscale");

    // Back to standard: the box is enabled again and stays false.
    HarnessClickControl(Pane()->StandardRadio());
    EXPECT_TRUE(IsControlEnabled(overprint));
    EXPECT_FALSE(CheckBox("*NVCompOverprint")->IsTrue());
    EXPECT_EQ(SelectedKeyword("*NVColorMode"), "CMYK");

    // Expert colour keeps the PPD's colour mode at "CMYK".
    HarnessClickControl(Pane()->ExpertRadio());
    EXPECT_EQ(SelectedKeyword("*NVColorMode"), "CMYK");
    int value = 0;
    mPDE->Model()->GetColorModeValue(value);
    EXPECT_EQ(value, kTonalisPrintModeExpert);
    EXPECT_EQ(Summary().front(), "Print Mode = Expert Colour");
}

TEST_F(ColourPane, StartsFromThePrintModeOfTheTicketOrOfThePPD)
{
    struct Case {
        SInt32 ticket;       // -1: none
        char const* entry;   // the PPD's default colour-mode entry
        int radio;           // which radio is on
        char const* ppdAfter;
    } const cases[] = {
        { 3, "CMYK", kTonalisPrintModeGrayscale, "GRAY" },
        { 2, "CMYK", kTonalisPrintModeExpert, "CMYK" },
        { -1, "GRAY", kTonalisPrintModeGrayscale, "GRAY" },
        { -1, "NVColorModeDEF", kTonalisPrintModeStandard, "NVColorModeDEF" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticket) + " " + c.entry);
        TempFile ppd(Replace(ReadFile(Sample()), "*DefaultNVColorMode: CMYK", std::string("*DefaultNVColorMode: ") + c.entry));
        mSession = Session(ppd.Path());
        if (c.ticket >= 0)
            SetTicketColorMode(c.ticket);
        ASSERT_EQ(Start(ppd.Path()), noErr);
        ControlRef radios[] = { NULL, Pane()->StandardRadio(), Pane()->ExpertRadio(), Pane()->GrayscaleRadio() };
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(GetControl32BitValue(radios[r]), r == c.radio ? 1 : 0) << r;
        EXPECT_EQ(SelectedKeyword("*NVColorMode"), c.ppdAfter);
        int value = 0;
        mPDE->Model()->GetColorModeValue(value);
        EXPECT_EQ(value, c.radio);
        if (c.radio == kTonalisPrintModeGrayscale) {
            EXPECT_FALSE(IsControlEnabled(C('Cntl', 307)));
            EXPECT_FALSE(CheckBox("*NVCompOverprint")->IsTrue());
        }
        TearDown();
        mPDE = NULL;
        mSession = NULL;
        SetUp();
    }
}

TEST_F(ColourPane, FeatureControlsFollowTheirPPDControls)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());

    // A popup chosen from its menu, and a check box clicked.
    ASSERT_EQ(HarnessSelectItem(C('Cntl', 104), 3), noErr);
    EXPECT_EQ(SelectedKeyword("*NVBrightness"), "Light");
    ASSERT_EQ(HarnessSelectItem(C('Cntl', 106), 2), noErr);
    EXPECT_EQ(SelectedKeyword("*NVSubstColors"), "On");
    HarnessClickControl(C('Cntl', 308));
    EXPECT_FALSE(CheckBox("*NVHPBlack")->IsTrue());
    HarnessClickControl(C('Cntl', 308));
    EXPECT_TRUE(CheckBox("*NVHPBlack")->IsTrue());

    // One click is applied once: a second command without a new click does
    // nothing.
    UI_TonalisControls* controls = Pane()->getTonalisUIPane();
    EXPECT_TRUE(controls->HandleTonalisControl(C('Cntl', 308)));
    SetControl32BitValue(C('Cntl', 308), 0);
    EXPECT_TRUE(controls->ProcessTonalisCommand());
    EXPECT_FALSE(CheckBox("*NVHPBlack")->IsTrue());
    SetControl32BitValue(C('Cntl', 308), 1);
    EXPECT_FALSE(controls->ProcessTonalisCommand());
    EXPECT_FALSE(CheckBox("*NVHPBlack")->IsTrue());

    // A keyword that is not a check box of the pane changes nothing.
    controls->DisableTonalisControl("*NVSeparations", true);
    EXPECT_TRUE(IsControlEnabled(C('Cntl', 103)));
    controls->DisableTonalisControl("*NVHPBlack", true);
    EXPECT_FALSE(IsControlEnabled(C('Cntl', 308)));

    std::vector<std::string> summary = Summary();
    EXPECT_NE(std::find(summary.begin(), summary.end(), "Helligkeit = Heller"), summary.end());
}

// The sample with a colour-map check box after the colour substitution,
// which is a check box or the sample's popup (the sample's lines end in
// CR LF; the lines put in end in LF alone, which a PPD may mix). The CMYK
// simulation is "NONE", with which the expert sheet leaves the map enabled.
std::string WithColourMap(bool substitutionIsCheckBox, bool substitution, bool colourMap)
{
    std::string text = Replace(Replace(ReadFile(Sample()), "*DefaultNVSimulation: None", "*DefaultNVSimulation: NONE"),
                               "*NVSimulation None/", "*NVSimulation NONE/");
    size_t from = text.find("*OpenUI *NVSubstColors/");
    size_t close = text.find("*CloseUI: *NVSubstColors", from);
    size_t to = text.find('\n', close);
    if (from == std::string::npos || close == std::string::npos || to == std::string::npos)
        return "";
    ++to;
    std::string block;
    if (substitutionIsCheckBox)
        block = std::string("*OpenUI *NVSubstColors/Farbersetzung: Boolean\n*DefaultNVSubstColors: ") +
                (substitution ? "True" : "False") +
                "\n*NVSubstColors True/Ein: \"/NVSubst true def\"\n*NVSubstColors False/Aus: \"/NVSubst false def\"\n"
                "*CloseUI: *NVSubstColors\n";
    else
        block = Replace(text.substr(from, to - from), "*DefaultNVSubstColors: Off",
                        substitution ? "*DefaultNVSubstColors: On" : "*DefaultNVSubstColors: Off");
    block += std::string("*%NUVFlags *NVMltClrPrntMap: Command\n*%NUVGroup *NVMltClrPrntMap: RZTonalis\n"
                         "*OpenUI *NVMltClrPrntMap/Farbtabelle: Boolean\n*DefaultNVMltClrPrntMap: ") +
             (colourMap ? "True" : "False") +
             "\n*NVMltClrPrntMap True/Ein: \"/NVMap true def\"\n*NVMltClrPrntMap False/Aus: \"/NVMap false def\"\n"
             "*CloseUI: *NVMltClrPrntMap\n";
    return text.substr(0, from) + block + text.substr(to);
}

// Colour substitution and the colour map are never both on: whatever the
// user does to one turns the other off when the other is a check box.
TEST_F(ColourPane, ColourSubstitutionAndColourMapExcludeEachOther)
{
    struct Case {
        char const* name;
        bool substitutionIsCheckBox;
        bool substitution, colourMap;  // at the start
        char const* clicked;           // its check box toggled, or the popup set to "On"
        bool substitutionAfter, colourMapAfter;
    } const cases[] = {
        { "checking the map", true, true, false, "*NVMltClrPrntMap", false, true },
        { "unchecking the map", true, true, true, "*NVMltClrPrntMap", false, false },
        { "checking the substitution", true, false, true, "*NVSubstColors", true, false },
        { "unchecking the substitution", true, true, true, "*NVSubstColors", false, false },
        { "the substitution popup", false, false, true, "*NVSubstColors", true, false },
        { "the map beside a popup", false, true, false, "*NVMltClrPrntMap", true, true },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile ppd(WithColourMap(c.substitutionIsCheckBox, c.substitution, c.colourMap));
        mSession = Session(ppd.Path());
        ASSERT_EQ(Start(ppd.Path()), noErr);
        ASSERT_TRUE(ListReady());
        TonalisPaneItemList* list = mPDE->Model()->GetTonalisPaneItemList();
        ASSERT_NE(list, (TonalisPaneItemList*)NULL);
        auto controlOf = [&](char const* keyword) {
            for (TonalisItem* item = list->getFirstFeature(); item != NULL; item = list->getNextFeature())
                if (item->getFeatureKeyword() != NULL && strcmp(item->getFeatureKeyword(), keyword) == 0)
                    return reinterpret_cast<ControlRef>(item->GetRefCon(0));
            return (ControlRef)NULL;
        };
        ControlRef substitution = controlOf("*NVSubstColors");
        ControlRef colourMap = controlOf("*NVMltClrPrntMap");
        ASSERT_NE(substitution, (ControlRef)NULL);
        ASSERT_NE(colourMap, (ControlRef)NULL);
        ASSERT_EQ(CheckBox("*NVMltClrPrntMap")->IsTrue(), c.colourMap);
        ASSERT_TRUE(IsControlEnabled(colourMap));

        ControlRef clicked = strcmp(c.clicked, "*NVSubstColors") == 0 ? substitution : colourMap;
        if (clicked == substitution && !c.substitutionIsCheckBox)
            ASSERT_EQ(HarnessSelectItem(substitution, 2), noErr);  // "On"
        else
            HarnessClickControl(clicked);

        EXPECT_EQ(CheckBox("*NVMltClrPrntMap")->IsTrue(), c.colourMapAfter);
        EXPECT_EQ(GetControl32BitValue(colourMap), c.colourMapAfter ? 1 : 0);
        if (c.substitutionIsCheckBox) {
            EXPECT_EQ(CheckBox("*NVSubstColors")->IsTrue(), c.substitutionAfter);
            EXPECT_EQ(GetControl32BitValue(substitution), c.substitutionAfter ? 1 : 0);
        } else {
            EXPECT_EQ(SelectedKeyword("*NVSubstColors"), c.substitutionAfter ? "On" : "Off");
            EXPECT_EQ(GetControl32BitValue(substitution), c.substitutionAfter ? 2 : 1);
        }
        EXPECT_EQ(HarnessTakeBeepCount(), 0u);
        TearDown();
        mPDE = NULL;
        mSession = NULL;
        SetUp();
    }
}

TEST_F(ColourPane, AClickWhileAFetchRunsBeepsAndGoesNoFurther)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    Pane()->EnableExpertSettings(false);
    HarnessTakeBeepCount();
    EXPECT_EQ(HarnessClickControl(C('Cntl', 308)), noErr);
    EXPECT_EQ(HarnessTakeBeepCount(), 1u);
    EXPECT_TRUE(CheckBox("*NVHPBlack")->IsTrue());
    EXPECT_EQ(GetControl32BitValue(C('Cntl', 308)), 1);
    HarnessClickControl(Pane()->GrayscaleRadio());
    EXPECT_EQ(HarnessTakeBeepCount(), 1u);
    EXPECT_EQ(GetControl32BitValue(Pane()->StandardRadio()), 1);
    // The Settings button is disabled: nothing opens, the mode stays.
    EXPECT_EQ(HarnessClickControl(Pane()->SettingsButton()), errControlHiddenOrDisabled);
    EXPECT_EQ(GetControl32BitValue(Pane()->ExpertRadio()), 0);

    // A control of the dialog outside the pane is not held back.
    Rect bounds = { 500, 20, 520, 100 };
    ControlRef print = NULL;
    ASSERT_EQ(CreatePushButtonControl(mWindow, &bounds, CFSTR("Print"), &print), noErr);
    SetControlCommandID(print, 'prnt');
    int before = mCommands->Count('prnt');
    HarnessClickControl(print);
    EXPECT_EQ(HarnessTakeBeepCount(), 0u);
    EXPECT_EQ(mCommands->Count('prnt'), before + 1);
}

TEST_F(ColourPane, SettingsWithoutAListBeeps)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    // As after a fetch that brought no list.
    mPDE->Model()->GetExpertColorFeatures()->resetFeatures();
    HarnessTakeBeepCount();
    EXPECT_EQ(HarnessSendCommand(GetWindowEventTarget(mWindow), kTonalisSettingsCommand, kHICommandFromControl),
              noErr);
    EXPECT_EQ(HarnessTakeBeepCount(), 1u);
    EXPECT_EQ(GetControl32BitValue(Pane()->ExpertRadio()), 0);
}

TEST_F(ColourPane, SettingsButtonSelectsExpertColourOnceAListIsThere)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    ASSERT_TRUE(IsControlEnabled(Pane()->SettingsButton()));
    HarnessTakeBeepCount();
    HarnessClickControl(Pane()->SettingsButton());
    EXPECT_EQ(HarnessTakeBeepCount(), 0u);
    EXPECT_EQ(GetControl32BitValue(Pane()->ExpertRadio()), 1);
    // The sheet got the list when the fetch ended and is shown on the pane's
    // window.
    UI_ExpertColor* sheet = Pane()->Sheet();
    ASSERT_NE(sheet, (UI_ExpertColor*)NULL);
    ASSERT_NE(sheet->getWindow(), (WindowRef)NULL);
    EXPECT_TRUE(IsWindowVisible(sheet->getWindow()));
    EXPECT_EQ(sheet->getParentWindow(), mWindow);
    EXPECT_NE(HarnessFindControl(sheet->getWindow(), 'TNLS', 201), (ControlRef)NULL);
}

TEST_F(ColourPane, ARebuildWhileShownShowsThePaneAgain)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    HarnessClickControl(Pane()->GrayscaleRadio());
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    unlink(PSDataPath().c_str());
    TonalisData* old = mPDE->Model();
    ASSERT_EQ(mPDE->Sync(mSession, true), noErr);
    EXPECT_NE(mPDE->Model(), old);
    EXPECT_EQ(Pane()->Model(), mPDE->Model());
    // Shown again: the window handler answers, and a fetch of the new
    // model's list hands it to the pane.
    ASSERT_TRUE(ListReady());
    EXPECT_EQ(GetControl32BitValue(Pane()->GrayscaleRadio()), 1);
    EXPECT_FALSE(IsControlEnabled(C('Cntl', 307)));
    HarnessClickControl(Pane()->StandardRadio());
    EXPECT_TRUE(IsControlEnabled(C('Cntl', 307)));
    EXPECT_EQ(HarnessSendCommand(GetWindowEventTarget(mWindow), kTonalisExpertCommand, 0), eventNotHandledErr);
    int value = 0;
    mPDE->Model()->GetColorModeValue(value);
    EXPECT_EQ(value, kTonalisPrintModeExpert);
}

TEST_F(ColourPane, ShowHideAndTheWindowHandler)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    EventTargetRef window = GetWindowEventTarget(mWindow);
    // Shown: the pane answers the Settings command itself.
    EXPECT_EQ(HarnessSendCommand(window, kTonalisSettingsCommand, 0), noErr);
    mPDE->Close();
    EXPECT_EQ(HarnessSendCommand(window, kTonalisStandardCommand, 0), eventNotHandledErr);
    EXPECT_EQ(HarnessSendCommand(window, kTonalisSettingsCommand, 0), eventNotHandledErr);
    EXPECT_EQ(GetControl32BitValue(Pane()->ExpertRadio()), 1);
    mPDE->Open();
    ASSERT_TRUE(ListReady());
    HarnessSendCommand(window, kTonalisStandardCommand, 0);
    EXPECT_EQ(GetControl32BitValue(Pane()->StandardRadio()), 1);
    // Shown again: a click still reaches its item.
    mPDE->Open();
    ASSERT_TRUE(ListReady());
    HarnessClickControl(C('Cntl', 308));
    EXPECT_FALSE(CheckBox("*NVHPBlack")->IsTrue());
}

TEST_F(ColourPane, ControlsLeftInTheDialogDoNotCallAGonePane)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    ControlRef popup = C('Cntl', 104);
    ControlRef box = C('Box ', 101);
    delete mPDE;
    mPDE = NULL;
    // The dialog still holds the pane's controls for a moment; their
    // events find no handler of the pane any more.
    HarnessSelectItem(popup, 3);
    HarnessClickControl(C('sRd1', 303));
    EXPECT_EQ(HarnessSendCommand(GetControlEventTarget(box), kTonalisStandardCommand, 0), eventNotHandledErr);
}

TEST_F(ColourPane, AStoredAddressWithTwoWayOnFetchesFromTheServer)
{
    FixtureServer server;
    ASSERT_TRUE(server.Start("colour.txt"));
    StorePrinter("Ardex 9500", "127.0.0.1", true);
    ASSERT_EQ(Start(), noErr);
    UI_IPAddressPanel* panel = Pane()->AddressPanel();
    ASSERT_NE(panel, (UI_IPAddressPanel*)NULL);
    EXPECT_STREQ(panel->getIPAddress(), "127.0.0.1");
    EXPECT_EQ(GetControl32BitValue(C('bidi', 10)), 1);
    EXPECT_TRUE(Pane()->BIDIEnabled());
    // Every fetch started has ended (no progress handler left) with the
    // server's list.
    ASSERT_TRUE(WaitFor([&] {
        return Pane()->CanHandle() && Pane()->Handler() == NULL &&
               dynamic_cast<TonalisBIDIItemList*>(mPDE->Model()->GetExpertColorFeaturesList()) != NULL;
    })) << "error " << mPDE->Model()->GetTonalisErr();
    EXPECT_EQ(mPDE->Model()->GetTonalisErr(), 0u);

    // Two-way off: the next list comes from the PPD alone, and the printer
    // list keeps the choice.
    HarnessClickControl(C('bidi', 10));
    EXPECT_FALSE(Pane()->BIDIEnabled());
    ASSERT_TRUE(WaitFor([&] {
        TonalisItemList* list = mPDE->Model()->GetExpertColorFeaturesList();
        return Pane()->CanHandle() && list != NULL && dynamic_cast<TonalisBIDIItemList*>(list) == NULL;
    }));
    NUVTessaryPrinterPList stored;
    EXPECT_FALSE(stored.getIPEnabled(CFSTR("Ardex 9500")));
    EXPECT_TRUE(Text(stored.Find(CFSTR("Ardex 9500"))) == "127.0.0.1");
}

TEST_F(ColourPane, ACommitDuringAFetchWaitsForTheServersOptions)
{
    FixtureServer server;
    // The server's delay keeps the fetch running past the commit, even on a
    // busy machine.
    ASSERT_TRUE(server.StartWith("colour.txt", "delay INIT_connectToServer 4000"));
    StorePrinter("Ardex 9500", "127.0.0.1", true);
    ASSERT_EQ(Start(), noErr);
    // The switch turned on by the printer list starts the server fetch.
    ASSERT_TRUE(WaitFor([&] { return Pane()->Handler() != NULL; }));
    ASSERT_TRUE(mPDE->Model()->GetExpertColorFeatures()->isWorkerRunning());
    mPDE->Close();
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    std::string path = PSDataPath();
    Entries entries = ReadEntries(path);
    unlink(path.c_str());
    bool server_option = false;
    for (auto const& entry : entries)
        server_option = server_option || entry.second.find("ZPZsetDynamicOption") != std::string::npos;
    EXPECT_TRUE(server_option) << entries.size() << " entries";
}

void TypeAddress(WindowRef window, void*)
{
    HarnessTypeText(HarnessFindControl(window, 'paed', 0), "127.0.0.1");
}

TEST_F(ColourPane, AnAddressEnteredStartsAFetchAndIsStoredForThePrinter)
{
    FixtureServer server;
    ASSERT_TRUE(server.Start("colour.txt"));
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    EXPECT_FALSE(Pane()->BIDIEnabled());
    int ended = mCommands->Count(kTonalisFetchEndedCommand);

    // Two-way on without an address opens the address dialog.
    HarnessScriptModalAction(TypeAddress, NULL);
    HarnessScriptModalCommand(kHICommandOK);
    HarnessClickControl(C('bidi', 10));
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 0u);
    EXPECT_TRUE(Pane()->BIDIEnabled());
    ASSERT_TRUE(WaitFor([&] {
        return mCommands->Count(kTonalisFetchEndedCommand) > ended && Pane()->CanHandle() && Pane()->Handler() == NULL &&
               dynamic_cast<TonalisBIDIItemList*>(mPDE->Model()->GetExpertColorFeaturesList()) != NULL;
    })) << "error " << mPDE->Model()->GetTonalisErr();

    NUVTessaryPrinterPList stored;
    EXPECT_EQ(Text(stored.Find(CFSTR("Ardex 9500"))), "127.0.0.1");
    EXPECT_TRUE(stored.getIPEnabled(CFSTR("Ardex 9500")));
}

TEST_F(ColourPane, AFetchThatFailsTurnsTwoWayOffAgainWhenTheSheetReportsIt)
{
    // Nothing listens on the stored address's port.
    setenv("TX10_PORT", "1", 1);
    StorePrinter("Ardex 9500", "127.0.0.1", true);
    // The sheet's error alert is answered with OK.
    HarnessScriptModalCommand(kHICommandOK);
    ASSERT_EQ(Start(), noErr);
    bool off = WaitFor([&] { return Pane()->AddressPanel() != NULL && !Pane()->BIDIEnabled(); }, 40.0);
    unsetenv("TX10_PORT");
    ASSERT_TRUE(off);
    EXPECT_EQ(GetControl32BitValue(C('bidi', 10)), 0);
    // Then the PPD's own list serves the sheet.
    EXPECT_TRUE(ListReady());
}

TEST_F(ColourPane, CommitWritesTheTicketItemThenTheEntriesInOrder)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    HarnessClickControl(Pane()->GrayscaleRadio());
    HarnessSelectItem(C('Cntl', 104), 1);
    mPDE->Close();
    ASSERT_EQ(mPDE->Sync(mSession, false), noErr);
    EXPECT_EQ(TicketColorMode(), 3);

    std::string path = PSDataPath();
    ASSERT_FALSE(path.empty());
    Entries entries = ReadEntries(path);
    unlink(path.c_str());
    std::vector<std::string> const keywords = { "*NVColorMode", "*NVSeparations", "*NVBrightness", "*NVImageSmooth",
                                                "*NVSubstColors", "*NVCompOverprint", "*NVHPBlack", "*NVRGBOverride",
                                                "*NVSimulation", "*NVOutProfile", "*NVPureBlack", "*NVSpotColors" };
    ASSERT_EQ(entries.size(), 2 * keywords.size());
    for (size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(entries[i].first, -9);
        EXPECT_EQ(entries[i].second, keywords[i]);
        EXPECT_EQ(entries[keywords.size() + i].first, 81);
        EXPECT_EQ(entries[keywords.size() + i].second.find("%%BeginFeature: " + keywords[i] + " "), 0u)
            << entries[keywords.size() + i].second;
    }
    EXPECT_EQ(entries[keywords.size()].second.find("%%BeginFeature: *NVColorMode GRAY\n"), 0u);
    EXPECT_EQ(entries[keywords.size() + 2].second.find("%%BeginFeature: *NVBrightness Dark\n"), 0u);

    // The saved PPD state brings the choices back in a rebuild.
    ASSERT_EQ(mPDE->Sync(mSession, true), noErr);
    EXPECT_EQ(Pane()->Model(), mPDE->Model());
    EXPECT_EQ(SelectedKeyword("*NVBrightness"), "Dark");
    EXPECT_EQ(GetControl32BitValue(Pane()->GrayscaleRadio()), 1);
    EXPECT_EQ(GetControl32BitValue(C('Cntl', 104)), 1);
    // The pane was hidden: it is rebound but not shown, and its rebuilt
    // controls still write through to the new document.
    mPDE->Open();
    ASSERT_TRUE(ListReady());
    HarnessSelectItem(C('Cntl', 104), 3);
    EXPECT_EQ(SelectedKeyword("*NVBrightness"), "Light");
}

TEST_F(ColourPane, APrinterNotListedStaysOutAndLosesItsPostScriptItem)
{
    TempFile ppd(Replace(ReadFile(Sample()), "*PCFileName: \"ARDEX.PPD\"", "*PCFileName: \"OTHER.PPD\""));
    mSession = Session(ppd.Path());
    PMTicketRef ticket = NULL;
    ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
    CFStringRef key = CreatePostscriptDataFileKey();
    PMTicketSetCFString(ticket, GetBundleID(), key, CFSTR("/tmp/old"), kPMUnlocked);
    EXPECT_EQ(Start(ppd.Path()), 1);
    EXPECT_EQ(Pane(), (UI_Panel*)NULL);
    EXPECT_EQ(mPDE->Document(), (NUVPPD*)NULL);
    EXPECT_EQ(TicketString(mSession, key), "");
    CFRelease(key);
    // Nothing to commit and nothing to summarise.
    EXPECT_EQ(mPDE->Sync(mSession, false), noErr);
    EXPECT_EQ(TicketColorMode(), -1);
    CFArrayRef titles = (CFArrayRef)1, values = (CFArrayRef)1;
    EXPECT_EQ(mPDE->GetSummaryText(&titles, &values), noErr);
    EXPECT_EQ(titles, (CFArrayRef)NULL);
    EXPECT_EQ(values, (CFArrayRef)NULL);
    EXPECT_EQ(mPDE->GetSummaryText(NULL, &values), kPMInvalidPDEContext);
    // A rebuild has no pane to give a model to.
    EXPECT_EQ(mPDE->Sync(mSession, true), memFullErr);
    EXPECT_EQ(mPDE->Document(), (NUVPPD*)NULL);
}

TEST_F(ColourPane, ASavedStateThatCannotBeWrittenIsReported)
{
    ASSERT_EQ(Start(), noErr);
    ASSERT_TRUE(ListReady());
    // The saved PPD state goes through the Collection Manager's handles.
    HarnessFailNextAllocations(1000);
    OSStatus status = mPDE->Sync(mSession, false);
    HarnessFailNextAllocations(0);
    EXPECT_NE(status, noErr);
    // The colour-mode item came first and stays; no PostScript-data file.
    EXPECT_EQ(TicketColorMode(), 1);
    EXPECT_EQ(PSDataPath(), "");
}

}
