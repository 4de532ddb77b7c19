// The expert colour sheet's window, its rows and how they are filled from
// the expert feature list.
#include "UI_ExpertColor.h"

#include <stdint.h>
#include <string.h>

#include "ControlUtils.h"
#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "MenuUtils.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXSpecialOption.h"
#include "TonalisBIDIItemList.h"
#include "TonalisErrors.h"
#include "TonalisItem.h"
#include "TonalisPPDItemList.h"
#include "UI_CustomRGBDialog.h"

// Builds the expert colour sheet's window and binds an item list to its rows, where row n pairs
// the item of index n with the control numbered 200 + n. A list arrives through
// setExpertColorFeatures or setExpertColorItemsList, which decides whether it is server-fed, looks
// up the special keywords and then fills the rows. show() takes the snapshot first, builds and
// fills the window next, and then makes the adjustments that need filled controls. The globals
// carry the last click and the first separation choice between event handling, filling and
// cancelling, so they are cleared when the list is replaced or the sheet is destroyed.
UI_ExpertColor* gTZUI = NULL;
TonalisItem* gClickedItem = NULL;
ControlRef gClickedControl = NULL;
// Set by LabelRadioButton to the separation item and the option position it had when its radio
// button was first labelled. onCancel writes that position back after the snapshot is restored;
// onOK just drops it. The item is not owned, so the pair must not outlive the list it came from.
TonalisItem* gPendingRGBSepItem = NULL;
long gPendingRGBSepValue = 0;

// WindowEventHandler acts on the command event and on the control event. For the two window kinds
// it answers eventNotHandledErr, so their normal handling goes on.
static const EventTypeSpec kSheetEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassControl, 13},
    {kEventClassWindow, 5},
    {kEventClassWindow, 6},
};

// The callers release the string when it is not NULL.
static CFStringRef LocalizedDefault(CFStringRef key)
{
    return PDEBundle::GetLocalizedCFString(key);
}

// Gives a new object its starting state and releases nothing, so it is for constructors alone. It
// also clears mPaneControls, mFeatures and mList, which is why each constructor calls it before
// storing its own argument and before initializeUI.
void UI_ExpertColor::ClearFields()
{
    mSpotColorsOn = false;
    mPureBlackHandled = false;
    mBlackOverprintOn = false;
    mOverprintForcedOff = false;
    // Both separation flags start on, which is also the state the row 5 rule chooses for a keyword
    // that is neither the simulation nor the output one.
    mRGBSimulationOn = true;
    mRGBOutputOn = true;
    mRGBSourceNone = false;
    mOverprintHandled = false;
    mMediaDefinedProfiles = false;
    mCMYKSimulationNone = false;
    mLineDrawUPP = NULL;
    mCustomRGB = NULL;
    mNib = NULL;
    mList = NULL;
    mLineRects = NULL;
    mStatus = 0;
    mFeatures = NULL;
    mServerFed = false;
    mHasItems = false;
    mWindowBuilt = false;
    mFeaturesSet = false;
    mCustomButtonMoved = false;
    // An empty string means that the list does not offer the option. LabelRadioButton then hides
    // the button, and the keyword comparisons in the row rules do not match.
    kRGBSepOutput[0] = kRGBSepSimulation[0] = kCMYKSimSpeedQuick[0] = '\0';
    kCMYKSimSpeedSourceGCR[0] = kCMYKSimSpeedOutputGCR[0] = '\0';
    kBlackOverprintStyleText[0] = kBlackOverprintStyleTextGraphics[0] = '\0';
    mCMYKDeviceLink = NULL;
    mRGBDeviceLink = NULL;
    mPaneControls = NULL;
}

UI_ExpertColor::UI_ExpertColor(WindowRef parent, UI_TonalisControls* paneControls)
    : UI_TonalisDialogBase(parent)
{
    ClearFields();
    mPaneControls = paneControls;
    gTZUI = this;
    initializeUI();
}

// Stores the features without fetching their list. mFeaturesSet stays false, and show() does
// nothing, until setExpertColorFeatures has filled the rows. mPaneControls stays NULL here, so the
// rules that enable or disable check boxes in the pane have no effect.
UI_ExpertColor::UI_ExpertColor(ExpertColorFeatures* features, WindowRef parent)
    : UI_TonalisDialogBase(parent)
{
    ClearFields();
    mFeatures = features;
    gTZUI = this;
    initializeUI();
}

UI_ExpertColor::UI_ExpertColor(TonalisItemList* list, WindowRef parent)
    : UI_TonalisDialogBase(parent)
{
    ClearFields();
    mList = list;
    gTZUI = this;
    initializeUI();
}

UI_ExpertColor::~UI_ExpertColor()
{
    // The dialog's window is attached to ours: it goes first.
    delete mCustomRGB;
    mCustomRGB = NULL;
    // The handler was installed with this object as its user data, so it goes before the window:
    // events sent while the window is being disposed of must not reach a half-destroyed sheet.
    removeEventHandler();
    if (mLineDrawUPP != NULL) {
        DisposeControlUserPaneDrawUPP(mLineDrawUPP);
        mLineDrawUPP = NULL;
    }
    if (mWindow != NULL) {
        DisposeWindow(mWindow);
        mWindow = NULL;
    }
    if (mNib != NULL) {
        DisposeNibReference(mNib);
        mNib = NULL;
    }
    delete[] mLineRects;
    mLineRects = NULL;
    // Nothing may draw or act through a sheet that is gone.
    if (gTZUI == this)
        gTZUI = NULL;
    gClickedItem = NULL;
    gClickedControl = NULL;
    gPendingRGBSepItem = NULL;
    gPendingRGBSepValue = 0;
}

// Builds the window once. With a window already there it returns the stored status, so the
// constructors and createTonalisWindow can both call it. After a failure the next call starts
// again with a cleared status, and a nib reference that was opened is kept and reused, also when
// the window has been destroyed and is built anew.
OSStatus UI_ExpertColor::initializeUI()
{
    if (mWindowBuilt || mWindow != NULL)
        return mStatus;
    mStatus = 0;
    if (mParentWindow == NULL)
        return mStatus = kTonalisWindowErr;
    CFBundleRef bundle = PDEBundle::GetBundle();
    if (bundle == NULL)
        return mStatus = kTonalisNoBundleErr;
    if (mNib == NULL && CreateNibReferenceWithCFBundle(bundle, CFSTR("Tonalis"), &mNib) != noErr) {
        mNib = NULL;
        return mStatus = kTonalisNIBErr;
    }
    WindowRef window = NULL;
    if (CreateWindowFromNib(mNib, CFSTR("TonalisUI"), &window) != noErr || window == NULL)
        return mStatus = kTonalisWindowErr;
    // mWindow must be set before the steps below, because installEventHandler returns at once
    // without it and initializeStrings skips the window title.
    mWindow = window;
    setStandardButtonTitles();
    InitializeLineHandlers();
    installEventHandler();
    initializeStrings();
    mWindowBuilt = true;
    return mStatus;
}

// True after the rows have been filled at least once from a list with items, and while the
// features report device links.
bool UI_ExpertColor::IsDeviceLinkEnabled()
{
    return mFeaturesSet && mFeatures != NULL && mFeatures->DeviceLinkIsAvailable();
}

// Can be called again without harm: an installed handler is left alone, and an existing UPP is
// reused. createTonalisWindow relies on this, since initializeUI may have installed the handler a
// moment before.
void UI_ExpertColor::installEventHandler()
{
    if (mEventHandler != NULL || mWindow == NULL)
        return;
    if (mEventHandlerUPP == NULL)
        mEventHandlerUPP = NewEventHandlerUPP(WindowEventHandler);
    InstallWindowEventHandler(mWindow, mEventHandlerUPP, sizeof(kSheetEvents) / sizeof(kSheetEvents[0]), kSheetEvents,
                              this, &mEventHandler);
}

static void TitleFromDialogs(UI_ExpertColor* sheet, OSType signature, CFStringRef key)
{
    ControlRef button = sheet->getControlByID(signature, 0);
    if (button == NULL)
        return;
    CFStringRef title = UI_TonalisDialogBase::GetDialogsString(key);
    if (title != NULL) {
        ControlUtils::SetControlTitle(button, title);
        CFRelease(title);
        // The button is sized after it has its title, because the localized text decides the
        // width.
        ControlUtils::SizeControl(button, sheet->getWindow(), true);
    }
}

void UI_ExpertColor::setStandardButtonTitles()
{
    TitleFromDialogs(this, 'defs', CFSTR("Defaults"));
    TitleFromDialogs(this, 'upda', CFSTR("Update"));
    ControlRef update = getControlByID('upda', 0);
    // Update makes sense for a server-fed list alone. The window may be built before the kind of
    // list is known, so show() calls this method again to bring the button in line with
    // mServerFed.
    if (update != NULL)
        SetControlVisibility(update, mServerFed, false);
    UI_TonalisDialogBase::setStandardButtonTitles();
}

void UI_ExpertColor::initializeStrings()
{
    static CFStringRef const kCaptions[4] = {CFSTR("RGB"), CFSTR("CMYK"), CFSTR("SPOT"), CFSTR("BLACK")};
    for (int i = 0; i < 4; ++i) {
        // The captions are numbered 501 to 504 in the order of kCaptions; i = 2, for example, puts
        // the SPOT text into control 503.
        ControlRef caption = getControlByID(kExpertSignature, 501 + i);
        CFStringRef text = caption != NULL ? LocalizedDefault(kCaptions[i]) : NULL;
        if (text != NULL) {
            ControlUtils::SetControlTitle(caption, text);
            CFRelease(text);
        }
    }
    ControlRef custom = getControlByID('cust', 0);
    CFStringRef text = custom != NULL ? LocalizedDefault(CFSTR("CustomSetup")) : NULL;
    if (text != NULL) {
        ControlUtils::SetControlTitle(custom, text);
        CFRelease(text);
        ControlUtils::SizeControl(custom, mWindow, true);
    }
    text = mWindow != NULL ? LocalizedDefault(CFSTR("ExpertColor")) : NULL;
    if (text != NULL) {
        SetWindowTitleWithCFString(mWindow, text);
        CFRelease(text);
    }
}

OSStatus UI_ExpertColor::createTonalisWindow()
{
    OSStatus status = initializeUI();
    if (status != 0) {
        SysBeep(1);
        return status;
    }
    installEventHandler();
    // A newly built window has blank controls, so the rows are filled here even if the same list
    // had been shown before. The result is 0 or the error of the fill.
    return (OSStatus)InitializeUIFromPPD();
}

// Takes the window down but keeps the object, its list and its nib reference, so that
// createTonalisWindow can build the window again. The custom RGB dialog goes first, through
// resetUI, because its window was created with ours as the parent. mWindowBuilt must be cleared
// together with mWindow, or initializeUI would take the window as still present.
void UI_ExpertColor::destroyTonalisWindow()
{
    removeEventHandler();
    resetUI();
    if (mWindow != NULL) {
        DisposeWindow(mWindow);
        mWindow = NULL;
    }
    mWindowBuilt = false;
    delete[] mLineRects;
    mLineRects = NULL;
    // The last click belonged to a control of the window just disposed of.
    gClickedControl = NULL;
    gClickedItem = NULL;
}

void UI_ExpertColor::resetUI()
{
    delete mCustomRGB;
    mCustomRGB = NULL;
    mCustomButtonMoved = true;
}

OSStatus UI_ExpertColor::refreshTonalisUI()
{
    resetUI();
    return initializeUI();
}

// A NULL argument forgets the features and returns 0, the same as success, and leaves the current
// list in place.
unsigned long UI_ExpertColor::setExpertColorFeatures(ExpertColorFeatures* features)
{
    mFeatures = features;
    if (features == NULL)
        return 0;
    InitializeDeviceLink();
    return setExpertColorItemsList(features->getExpertColorFeatures());
}

unsigned long UI_ExpertColor::setExpertColorItemsList(TonalisItemList* list)
{
    // A click or a pending separation value recorded for the previous list
    // names one of its items, which a new fetch may have freed (even when
    // the new list happens to sit at the same address).
    gClickedItem = NULL;
    gClickedControl = NULL;
    gPendingRGBSepItem = NULL;
    gPendingRGBSepValue = 0;
    mList = list;
    if (list == NULL)
        return 0;
    // The server's type is tested first, so a list that is of both types counts as server-fed. A
    // list of neither type is refused with an error before any row is filled from it.
    if (dynamic_cast<TonalisBIDIItemList*>(list) != NULL)
        mServerFed = true;
    else if (dynamic_cast<TonalisPPDItemList*>(list) != NULL)
        mServerFed = false;
    else
        return kTonalisInvalidItemsListErr;
    InitializeSpecialOptions();
    // The keywords must be known before the rows are filled, because the radio group initializers
    // called for the rows look up their buttons by them.
    InitializeSpecialKeywords();
    return InitializeUIFromPPD();
}

// NULL when there is no list, when the list is not a TonalisPPDItemList, or when it has no PPD.
// Callers have to test the result; most of the special rules simply do not apply without it.
PPDXControls* UI_ExpertColor::GetPPDControls()
{
    TonalisPPDItemList* list = dynamic_cast<TonalisPPDItemList*>(mList);
    NUVPPD* ppd = list != NULL ? list->getPPD() : NULL;
    return ppd != NULL ? ppd->GetControls() : NULL;
}

void UI_ExpertColor::InitializeSpecialOptions()
{
    ControlRef custom = getControlByID('cust', 0);
    if (custom == NULL)
        return;
    bool hide = false;
    PPDXControls* controls = GetPPDControls();
    if (controls != NULL) {
        bool exact = true;
        PPDXSpecialOption* option = controls->FindSpecialOption("*NVHideClrCstm", exact);
        CString* value = option != NULL ? option->GetValue() : NULL;
        const char* text = value != NULL ? (const char*)*value : NULL;
        // Just the spellings True and true hide the button. A missing option, a missing value or
        // any other text leaves it visible at this point; the row 1 rule may change that later.
        hide = text != NULL && (strcmp(text, "True") == 0 || strcmp(text, "true") == 0);
    }
    SetControlVisibility(custom, !hide, false);
}

// Looks for an option under two spellings and leaves the one found in destination, or an empty
// string when neither exists. Without an item for the row, destination is not touched, so the
// caller clears it beforehand. Both spellings must fit in kExpertKeywordSize with their
// terminator; TEXTGRAPHICS, the longest passed below, takes 13 bytes.
void UI_ExpertColor::FindSpecialKeyword(char* destination, int row, const char* first, const char* second)
{
    TonalisItem* item = getRowItem(row);
    if (item == NULL)
        return;
    char buffer[kExpertKeywordSize];
    strcpy(buffer, first);
    if (findItemKeyword(item, buffer, destination) > 0)
        return;
    strcpy(buffer, second);
    if (findItemKeyword(item, buffer, destination) == 0)
        destination[0] = '\0';
}

int UI_ExpertColor::InitializeSpecialKeywords()
{
    // Cleared before the list is tested, so that no keyword of an earlier list stays in use with a
    // new one or with none.
    kRGBSepOutput[0] = kRGBSepSimulation[0] = kCMYKSimSpeedQuick[0] = '\0';
    kCMYKSimSpeedSourceGCR[0] = kCMYKSimSpeedOutputGCR[0] = '\0';
    kBlackOverprintStyleText[0] = kBlackOverprintStyleTextGraphics[0] = '\0';
    if (mList == NULL)
        return 0;
    FindSpecialKeyword(kRGBSepOutput, 5, "SEPOUT", "Output");
    FindSpecialKeyword(kRGBSepSimulation, 5, "SEPSIM", "Simulation");
    FindSpecialKeyword(kCMYKSimSpeedQuick, 6, "FAST", "Quick");
    FindSpecialKeyword(kCMYKSimSpeedSourceGCR, 6, "BETR", "FullSource");
    FindSpecialKeyword(kCMYKSimSpeedOutputGCR, 6, "S4X4", "FullOutput");
    FindSpecialKeyword(kBlackOverprintStyleText, 12, "TEXTONLY", "TextOnly");
    FindSpecialKeyword(kBlackOverprintStyleTextGraphics, 12, "TEXTGRAPHICS", "TextGraphics");
    return 1;
}

// Returns a pointer into the object's own buffers, whose text changes with the next
// InitializeSpecialKeywords. A number outside 0 to 6 gives an empty string, not NULL.
const char* UI_ExpertColor::getSpecialKeyword(int which) const
{
    switch (which) {
    case 0: return kRGBSepOutput;
    case 1: return kRGBSepSimulation;
    case 2: return kCMYKSimSpeedQuick;
    case 3: return kCMYKSimSpeedSourceGCR;
    case 4: return kCMYKSimSpeedOutputGCR;
    case 5: return kBlackOverprintStyleText;
    case 6: return kBlackOverprintStyleTextGraphics;
    default: return "";
    }
}

void UI_ExpertColor::InitializeDeviceLink()
{
    if (!mServerFed || mFeatures == NULL || !mFeatures->DeviceLinkIsAvailable())
        return;
    mRGBDeviceLink = NULL;
    mCMYKDeviceLink = NULL;
    // The rows can be filled many times in one window. Without the flag each fill would push the
    // button down by another 12 pixels, from 100 to 112 and then to 124.
    if (mCustomButtonMoved)
        return;
    ControlRef custom = getControlByID('cust', 0);
    if (custom != NULL) {
        Rect r;
        GetControlBounds(custom, &r);
        r.top += 12;
        r.bottom += 12;
        SetControlBounds(custom, &r);
    }
    mCustomButtonMoved = true;
}

// Rows count from 1, and entry 0 of the keyword table is not accepted. NULL is an ordinary answer,
// since a list need not contain an item for every row.
TonalisItem* UI_ExpertColor::getRowItem(int row)
{
    if (mList == NULL || row < 1 || row >= kTonalisKeywordCount)
        return NULL;
    return mList->findByKeyword(gTonalisKeywords[row]);
}

// With a server-fed list the server's own control is preferred and the common one is the fallback.
// Row 5, for example, gives the control 205 under kExpertBidiSignature if the window has it, and
// otherwise 205 under kExpertSignature.
ControlRef UI_ExpertColor::getTonalisUIControl(int row)
{
    if (mServerFed) {
        ControlRef bidi = getControlByID(kExpertBidiSignature, 200 + row);
        if (bidi != NULL)
            return bidi;
    }
    return getControlByID(kExpertSignature, 200 + row);
}

// The result can be the same control that getTonalisUIControl returns, because server controls and
// check boxes are their own titles. Code that handles both must allow for the same control being
// enabled, hidden or titled twice. Row 8 has a fixed caption, and row 12 skips the server's
// control.
ControlRef UI_ExpertColor::getTonalisUITitle(int row)
{
    if (row == 8)
        return getControlByID(kExpertSignature, 108);
    if (row != 12 && mServerFed) {
        ControlRef bidi = getControlByID(kExpertBidiSignature, 200 + row);
        if (bidi != NULL)
            return bidi;
    }
    // A check box carries its own title, as the server's controls do: the
    // caption beside it would say the same words a second time.
    ControlRef control = getControlByID(kExpertSignature, 200 + row);
    if (ControlKindOf(control) == kTonalisCheckBoxKind)
        return control;
    return getControlByID(kExpertSignature, 100 + row);
}

void UI_ExpertColor::resetControls()
{
    for (int base = 200; base >= 100; base -= 100) {
        // The walk stops at the first number that has no control, so the rows 201, 202 and on, and
        // the captions 101, 102 and on, must be numbered without gaps. The server's controls below
        // may have gaps, so there every number is tried.
        for (int id = base + 1;; ++id) {
            ControlRef control = getControlByID(kExpertSignature, id);
            if (control == NULL)
                break;
            // A zero reference makes a click on an unused control yield a NULL item, which the
            // click handling ignores.
            SetControlReference(control, 0);
            SetControlVisibility(control, false, false);
        }
    }
    for (int id = 203; id <= 212; ++id) {
        ControlRef control = getControlByID(kExpertBidiSignature, id);
        if (control != NULL) {
            SetControlReference(control, 0);
            SetControlVisibility(control, false, false);
        }
    }
}

// Fills the rows in two passes: the first gives controls their titles and data, the second sets
// the values and runs initializeUIControl. A value is thus set only after the controls of all
// listed rows have their data. Items whose index lies outside 1 to kExpertRowCount get no control,
// but they still count as items, so a list made up of them alone is not reported as unsupported.
unsigned long UI_ExpertColor::InitializeUIFromPPD()
{
    if (mList == NULL)
        return kTonalisNotSupportedErr;
    mHasItems = false;
    mOverprintHandled = false;
    resetControls();
    InitializeDeviceLink();
    int count = 0;
    for (TonalisItem* item = mList->firstItem(); item != NULL; item = TonalisItemList::nextItem(item)) {
        ++count;
        int row = item->getIndex();
        if (row < 1 || row > kExpertRowCount)
            continue;
        ControlRef control = getTonalisUIControl(row);
        ControlRef title = getTonalisUITitle(row);
        if (title != NULL) {
            setTonalisControlFontInfo(title, 0, 11, 0);
            setTonalisControlTitle(title, item, ControlKindOf(control) == kTonalisPopupKind);
        }
        if (control != NULL)
            setTonalisControlData(control, item);
    }
    mHasItems = count > 0;
    if (!mHasItems)
        return kTonalisNotSupportedErr;
    for (TonalisItem* item = mList->firstItem(); item != NULL; item = TonalisItemList::nextItem(item)) {
        int row = item->getIndex();
        if (row < 1 || row > kExpertRowCount)
            continue;
        ControlRef control = getTonalisUIControl(row);
        if (control == NULL)
            continue;
        setTonalisControl(control, item, (short)item->getValue(), false);
        initializeUIControl(item, control);
    }
    adjustHiddenControls();
    // From here on show() and IsDeviceLinkEnabled accept the sheet.
    mFeaturesSet = mHasItems;
    return 0;
}

void UI_ExpertColor::InitializeRadioGroups(TonalisItem* item, ControlRef group)
{
    if (item == NULL)
        return;
    if (item->getIndex() == 5)
        InitializeBidiRGBSimulation(item, group);
    else if (item->getIndex() == 9)
        InitializeBidiBlackOverprint(item, group);
}

// Ties one button of a server-fed group to the option with the given keyword. The option's
// position goes into the button's reference, and the row rules read it back from there. Position
// and button number are different things: if the keyword is the item's third option and button is
// 1, the reference becomes 3, and the group's value becomes 1 when the item's value is 3. A
// keyword the item does not offer hides the button.
void UI_ExpertColor::LabelRadioButton(TonalisItem* item, ControlRef group, int button, char* keyword, bool recordPending)
{
    char name[kExpertKeywordSize];
    name[0] = '\0';
    int position = keyword[0] != '\0' ? getDisplayNameFromKeyword(item, keyword, name) : 0;
    ControlRef radio = NULL;
    if (GetIndexedSubControl(group, (UInt16)button, &radio) != noErr || radio == NULL)
        return;
    if (position < 1) {
        SetControlVisibility(radio, false, false);
        return;
    }
    ControlUtils::SetControlTitle(radio, (const char*)name);
    SetControlVisibility(radio, true, false);
    SetControlReference(radio, (SRefCon)(intptr_t)position);
    if ((unsigned long)position == item->getValue()) {
        SetControl32BitValue(group, button);
        // The first position recorded is kept when the rows are filled again, because Cancel must
        // return to the choice the user started with and not to a later one.
        if (recordPending && gPendingRGBSepItem == NULL) {
            gPendingRGBSepItem = item;
            gPendingRGBSepValue = position;
        }
    }
}

void UI_ExpertColor::InitializeBidiRGBSimulation(TonalisItem* item, ControlRef group)
{
    if (item == NULL || group == NULL)
        return;
    setTonalisControlTitle(getControlByID(kExpertSignature, 105), item, false);
    // Button 1 stands for simulation and button 2 for output; the row 5 rule depends on this
    // numbering when it sets its flags.
    LabelRadioButton(item, group, 2, kRGBSepOutput, true);
    LabelRadioButton(item, group, 1, kRGBSepSimulation, true);
}

void UI_ExpertColor::InitializeBidiBlackOverprint(TonalisItem* item, ControlRef group)
{
    if (item == NULL || group == NULL)
        return;
    setTonalisControlTitle(getControlByID(kExpertSignature, 109), item, false);
    LabelRadioButton(item, group, 1, kBlackOverprintStyleText, false);
    LabelRadioButton(item, group, 2, kBlackOverprintStyleTextGraphics, false);
}

// Buttons 1 to 3 stand for output GCR, source GCR and quick. All are hidden first, and they are
// shown after the count is known: with fewer than two options there is nothing to choose, so the
// whole group stays hidden.
void UI_ExpertColor::InitializeBidiCMYKSimSpeed(TonalisItem* item, ControlRef group)
{
    if (item == NULL || group == NULL)
        return;
    for (int button = 3; button >= 1; --button)
        ControlUtils::HideRadioButton(group, button);
    char* keywords[4] = {NULL, kCMYKSimSpeedOutputGCR, kCMYKSimSpeedSourceGCR, kCMYKSimSpeedQuick};
    char names[4][kExpertKeywordSize];
    int found = 0;
    for (int button = 3; button >= 1; --button) {
        names[button][0] = '\0';
        int position = keywords[button][0] != '\0' ? getDisplayNameFromKeyword(item, keywords[button], names[button]) : 0;
        ControlRef radio = NULL;
        if (position < 1 || GetIndexedSubControl(group, (UInt16)button, &radio) != noErr || radio == NULL) {
            names[button][0] = '\0';
            continue;
        }
        ++found;
        SetControlReference(radio, (SRefCon)(intptr_t)position);
        if ((unsigned long)position == item->getValue())
            SetControl32BitValue(group, button);
    }
    if (found < 2)
        return;
    for (int button = 1; button <= 3; ++button) {
        if (names[button][0] == '\0')
            continue;
        ControlUtils::SetRadioButtonText(group, button, names[button]);
        ControlUtils::ShowRadioButton(group, button);
    }
}

// Compares with regard to case. The popup itself holds the place in the walk, so this must not be
// called from inside another walk over the same popup.
static bool PopupHasKeyword(PPDXPopupControl* popup, const char* keyword)
{
    for (_PopupItem* entry = popup->FirstItem(); entry != NULL; entry = popup->NextItem()) {
        if (entry->mKeyword != NULL && (const char*)*entry->mKeyword != NULL &&
            strcmp((const char*)*entry->mKeyword, keyword) == 0)
            return true;
    }
    return false;
}

// Splits the output profile row into three radio buttons and a popup, provided that the PPD offers
// both special entries; otherwise the buttons are hidden. With a PPD list, options 1 and 2 are the
// first two buttons, and options from 3 on are button 3 plus a popup item two lower. Option 5, for
// example, selects button 3 and popup item 3. keepMenu must be true when the popup has already
// lost its two media entries, or two real profiles would be deleted.
void UI_ExpertColor::initializeMediaDefinedProfiles(bool keepMenu)
{
    PPDXControls* controls = GetPPDControls();
    if (mList == NULL || controls == NULL)
        return;
    bool exact = true;
    PPDXPopupControl* popup = controls->FindPopup("*NVOutProfile", exact);
    ControlRef choice = getControlByID('mdpr', 100);
    if (popup == NULL || !PopupHasKeyword(popup, "DEFAULT_MEDIA") || !PopupHasKeyword(popup, "NVOutProfileDEF")) {
        if (choice != NULL) {
            SetControlVisibility(choice, false, false);
            Draw1Control(choice);
        }
        return;
    }
    TonalisItem* item = mList->findByKeyword("*NVOutProfile");
    ControlRef row4 = getTonalisUIControl(4);
    if (item != NULL) {
        unsigned long v = item->getValue();
        if (!mServerFed) {
            if (v == 1 || v == 2) {
                if (choice != NULL)
                    SetControl32BitValue(choice, (SInt32)v);
                if (row4 != NULL) {
                    SetControl32BitValue(row4, 1);
                    DisableControl(row4);
                }
            } else if (v >= 3) {
                if (choice != NULL)
                    SetControl32BitValue(choice, 3);
                if (row4 != NULL) {
                    SetControl32BitValue(row4, (SInt32)(v - 2));
                    EnableControl(row4);
                }
            }
        } else {
            if (choice != NULL)
                SetControl32BitValue(choice, 2);
            if (row4 != NULL) {
                SetControl32BitValue(row4, 1);
                DisableControl(row4);
            }
        }
    }
    if (choice != NULL) {
        SetControlVisibility(choice, true, false);
        Draw1Control(choice);
    }
    ControlRef popup204 = getControlByID(kExpertSignature, 204);
    MenuRef menu = popup204 != NULL ? GetControlPopupMenuHandle(popup204) : NULL;
    if (!keepMenu && menu != NULL) {
        if (!mServerFed) {
            // Keep the popup's value on the same entry: the value set above
            // already counts without the two media entries.
            SInt32 value = GetControl32BitValue(popup204);
            DeleteMenuItem(menu, 1);
            DeleteMenuItem(menu, 1);
            // The maximum has to follow the shortened menu: with six entries before, four remain.
            SetControl32BitMaximum(popup204, CountMenuItems(menu));
            SetControl32BitValue(popup204, value);
        }
        Draw1Control(popup204);
        ControlRef title = getControlByID(kExpertSignature, 104);
        if (title != NULL && choice != NULL) {
            Rect c, t;
            GetControlBounds(choice, &c);
            GetControlBounds(title, &t);
            short height = (short)(t.bottom - t.top), width = (short)(t.right - t.left);
            // Moves the caption above the radio buttons and keeps its size. With the buttons at
            // top 200 and a caption 16 high, it runs from 182 to 198.
            t.left = c.left;
            t.right = (short)(c.left + width);
            t.top = (short)(c.top - 18);
            t.bottom = (short)(t.top + height);
            SetControlBounds(title, &t);
        }
        if (choice != NULL) {
            static CFStringRef const kTexts[3] = {CFSTR("Use Media Defined Profile"), CFSTR("Use Server's Default"),
                                                  CFSTR("Use Output Profile")};
            for (int i = 0; i < 3; ++i) {
                CFStringRef text = LocalizedDefault(kTexts[i]);
                if (text == NULL)
                    continue;
                char buffer[256];
                if (CFStringGetCString(text, buffer, sizeof(buffer), NUVGetApplicationEncoding()))
                    ControlUtils::SetRadioButtonText(choice, i + 1, buffer);
                CFRelease(text);
            }
        }
    }
    // Tells HandleCommand that the row 4 menu is two entries short, so that it adds 2 to the
    // chosen item number.
    mMediaDefinedProfiles = true;
}

void UI_ExpertColor::initializePrintGrayAsBlack()
{
    PPDXControls* controls = GetPPDControls();
    static const char* const kKeywords[2] = {"*NVKOnlyGrayRGB", "*NVKOnlyGrayCMYK"};
    for (int i = 0; i < 2; ++i) {
        // Row 17 belongs to the RGB keyword and row 18 to the CMYK one. Each is visible only if
        // the PPD has its popup.
        int row = 17 + i;
        bool exact = true;
        bool present = controls != NULL && controls->FindPopup(kKeywords[i], exact) != NULL;
        ControlRef control = getTonalisUIControl(row);
        ControlRef title = getTonalisUITitle(row);
        if (control != NULL)
            SetControlVisibility(control, present, false);
        if (title != NULL)
            SetControlVisibility(title, present, false);
    }
}

// Exchanges the row 11 control for the alternative one when the PPD offers ABSOLUTE and the
// present control has a maximum of 2. The exchange is made through the control ids, so
// getTonalisUIControl(11) finds the alternative without knowing about it. Afterwards no control
// has the number 2111 any more, so another call in the same window changes nothing.
void UI_ExpertColor::InitializeCMYKRenderingStyle()
{
    ControlRef alternative = getControlByID(kExpertSignature, 2111);
    PPDXControls* controls = GetPPDControls();
    bool exact = true;
    PPDXPopupControl* popup = controls != NULL ? controls->FindPopup("*NVPaperSim", exact) : NULL;
    // The row's own control: the server's one when the list is server-fed.
    ControlRef row11 = getTonalisUIControl(11);
    if (mList != NULL && popup != NULL && PopupHasKeyword(popup, "ABSOLUTE") && row11 != NULL &&
        GetControl32BitMaximum(row11) == 2 && alternative != NULL) {
        DisableControl(row11);
        SetControlVisibility(row11, false, false);
        ControlID gone = {'bye1', 0};
        SetControlID(row11, &gone);
        // With a server-fed list the PPD's own row-11 control, unused and
        // hidden, still holds the id the alternative takes; it steps aside
        // too, so that the alternative is the one the row finds from now on.
        ControlRef unused = getControlByID(kExpertSignature, 211);
        if (unused != NULL && unused != alternative) {
            DisableControl(unused);
            SetControlVisibility(unused, false, false);
            SetControlID(unused, &gone);
        }
        ControlID id = {kExpertSignature, 211};
        SetControlID(alternative, &id);
        // The reference carries the row's item; without it a click on the alternative would find
        // no item to change.
        SetControlReference(alternative, GetControlReference(row11));
        EnableControl(alternative);
        SetControlVisibility(alternative, true, false);
        return;
    }
    if (alternative != NULL) {
        DisableControl(alternative);
        SetControlVisibility(alternative, false, false);
    }
}

void UI_ExpertColor::show()
{
    if (!mFeaturesSet || mList == NULL)
        return;
    // The snapshot comes before the window is filled and the constraints are applied, because
    // those steps can change item values. Taken later, it would make Cancel keep such changes.
    mList->saveSettings();
    if (createTonalisWindow() != 0)
        return;
    setStandardButtonTitles();
    // Needs the freshly filled popup, from which it removes the two media entries. The constraints
    // come last, since they select and disable entries in finished menus.
    initializeMediaDefinedProfiles(false);
    initializePrintGrayAsBlack();
    InitializeCMYKRenderingStyle();
    initalizeSpecialConstraints();
    UI_TonalisDialogBase::show();
}

// Expects the window to exist already and returns paramErr if it does not; unlike show(), it
// neither builds nor fills it. With a parent window it opens as a sheet, otherwise as a plain
// dialog, and returns after the user has responded.
OSStatus UI_ExpertColor::showmodal()
{
    if (mList != NULL)
        mList->saveSettings();
    if (mWindow == NULL)
        return paramErr;
    if (mParentWindow != NULL)
        ShowSheetWindow(mWindow, mParentWindow);
    else
        UI_TonalisDialogBase::show();
    return waitForResponse();
}
