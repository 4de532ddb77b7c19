/*
 * Builds and runs a print dialog pane for colour settings. The constructor loads a nib window,
 * moves its controls into the dialog's user pane and ties them to a TonalisData model; Show then
 * installs the Carbon event handlers and picks up the list of expert features or asks the model
 * for one. EventHandler is the entry for events: it offers each new one to the address panel
 * first, then sorts the rest into commands, hits and clicks that change the model through the
 * print mode methods or mControls. SettingsChanged closes the pane to clicks through mCanHandle,
 * and UpdateExpertColorUI or the fetch-ended command opens it again. ResetUI binds the same
 * controls to another model, which must happen only after the old model's worker has ended.
 */
#include "UI_Panel.h"

#include <string.h>

#include <new>

#include "ControlUtils.h"
#include "ExpertColorFeatures.h"
#include "MenuUtils.h"
#include "PDEBundle.h"
#include "PPDXPopupControl.h"
#include "TonalisData.h"
#include "TonalisItem.h"
#include "TonalisItemList.h"
#include "TonalisPaneItemList.h"
#include "TonalisProgressHandler.h"
#include "UI_ExpertColor.h"
#include "UI_IPAddressPanel.h"
#include "UI_TonalisControls.h"

namespace {

// One list serves both the window and the control installations, and EventHandler has a branch for
// each entry. A kind added here also needs a branch there, or it is merely marked and passed on.
const EventTypeSpec kPaneEvents[] = {
    { kEventClassCommand, kEventCommandProcess },
    { kEventClassControl, kEventControlClick },
    { kEventClassControl, kEventControlHit },
};
const ItemCount kPaneEventCount = sizeof(kPaneEvents) / sizeof(kPaneEvents[0]);

// The check box whose state the print modes drive.
char const* const kCompositeOverprintKeyword = "*NVCompOverprint";

// Set on an event once this pane has handled it. The pane's procedure is
// installed on the window and on some of its controls, and an event that a
// control's handler passes on reaches the window's as well: it is acted on
// only once.
const EventParamName kHandledByPaneParam = 'NVpn';

// The address panel needs this height (its contents and its 2-pixel inset);
// a lower placeholder still gets room for it.
const SInt16 kTwoWayPanelMinHeight = 54;

// Where the build put the two-way panel; a rebind makes its new panel there.
Rect gTwoWayBounds = { 0, 0, 0, 0 };

// A non-NULL result goes with noErr and NULL goes with an error: a lookup that succeeds without
// giving a control is turned into errUnknownControl. Callers can therefore test the pointer alone,
// and pass `status` only when they want the reason.
ControlRef FindIn(WindowRef window, OSType signature, SInt32 id, OSStatus* status = NULL)
{
    ControlRef control = NULL;
    ControlID controlID = { signature, id };
    OSStatus result = window != NULL ? GetControlByID(window, &controlID, &control) : (OSStatus)errInvalidWindowRef;
    if (result != noErr)
        control = NULL;
    else if (control == NULL)
        result = errUnknownControl;
    if (status != NULL)
        *status = result;
    return control;
}

// True when `control` lies inside `container` (or is it).
bool IsInside(ControlRef control, ControlRef container)
{
    // Climbs from the control through its parents, so the container itself matches at the first
    // step. The walk ends after 64 levels, and a parent that cannot be read counts as "not
    // inside".
    for (int depth = 0; control != NULL && depth < 64; ++depth) {
        if (control == container)
            return true;
        ControlRef parent = NULL;
        if (GetSuperControl(control, &parent) != noErr)
            return false;
        control = parent;
    }
    return false;
}

// The control with the ID among the container's sub-controls, depth first.
ControlRef FindWithin(ControlRef container, OSType signature, SInt32 id)
{
    UInt16 count = 0;
    if (container == NULL || CountSubControls(container, &count) != noErr)
        return NULL;
    // Sub-control indices in the Control Manager start at 1, so the loop runs from 1 up to and
    // including `count`. A child that cannot be read is skipped and the search goes on with its
    // siblings.
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef child = NULL;
        if (GetIndexedSubControl(container, i, &child) != noErr || child == NULL)
            continue;
        ControlID id2 = { 0, 0 };
        if (GetControlID(child, &id2) == noErr && id2.signature == signature && id2.id == id)
            return child;
        // A child's own ID is tested before its descendants, and its whole subtree is searched
        // before the next sibling. With duplicate IDs the first one in that order wins.
        if (ControlRef found = FindWithin(child, signature, id))
            return found;
    }
    return NULL;
}

// Moves a NIB control into the parent user pane; the NIB window stands for
// the pane, so the control keeps its place relative to the pane's corner.
void EmbedInPane(ControlRef control, ControlRef parentUserPane)
{
    // The pane's corner is the offset from nib to dialog coordinates. With the pane at left 100,
    // top 50, a control at left 10, top 20 in the nib ends at left 110, top 70. If embedding fails
    // the control is not moved and remains in the nib window.
    Rect parent;
    GetControlBounds(parentUserPane, &parent);
    if (EmbedControl(control, parentUserPane) != noErr)
        return;
    Rect bounds;
    GetControlBounds(control, &bounds);
    MoveControl(control, (SInt16)(bounds.left + parent.left), (SInt16)(bounds.top + parent.top));
}

void GrowTo(Rect& rect, ControlRef control)
{
    Rect bounds;
    GetControlBounds(control, &bounds);
    UnionRect(&rect, &bounds, &rect);
}

// Takes the member by reference and clears it, so a title can be released again, or replaced by a
// fresh one, without a double CFRelease.
void ReleaseTitle(CFStringRef& title)
{
    if (title != NULL)
        CFRelease(title);
    title = NULL;
}

// The expert list exists (no worker runs) and is valid.
bool ValidList(TonalisData* model)
{
    if (model == NULL)
        return false;
    TonalisItemList* list = model->GetExpertColorFeaturesList();
    return list != NULL && list->isValid();
}

}

// `output` must hold at least 256 bytes: up to 253 characters of text, the two of ": " and the
// terminator. strncpy adds no terminator when it cuts a long text, hence the explicit zero at
// index 253 before strcat searches for the end. A NULL text gives just ": ".
void PrepForPopup(char const* text, char* output)
{
    if (output == NULL)
        return;
    output[0] = 0;
    if (text != NULL) {
        strncpy(output, text, 253);
        output[253] = 0;
    }
    strcat(output, ": ");
}

// A constructor cannot return a failure, so each early return leaves mBuilt false, and ResetUI
// later refuses to rebind such a pane. All pointers start as NULL, which lets the destructor run
// after a build that stopped at any step. The nib is used only during construction and is not
// kept.
UI_Panel::UI_Panel(IBNibRef nib, ControlRef parentUserPane, TonalisData* model)
    : mModel(model), mProgressHandler(NULL), mTwoWayPanel(NULL), mSheet(NULL), mWindow(NULL), mHandlerProc(NULL),
      mWindowHandler(NULL), mPaneItemList(NULL), mControls(NULL), mParentUserPane(parentUserPane), mBox(NULL),
      mRadioGroup(NULL), mStandardRadio(NULL), mGrayscaleRadio(NULL), mExpertRadio(NULL), mSettingsButton(NULL),
      mSeparationPopup(NULL), mBrightnessPopup(NULL), mImageSmoothingPopup(NULL), mSubstColorPopup(NULL),
      mPlaceholder(NULL), mArrows(NULL), mPrinterName(NULL), mPrinterAddress(NULL), mBuilt(false), mStatus(noErr),
      mCanHandle(false), mStandardTitle(NULL), mExpertTitle(NULL), mGrayscaleTitle(NULL), mPrintModeTitle(NULL),
      mControlHandlerCount(0)
{
    CFStringRef printerName = model != NULL ? model->GetCurrentPrinterName() : NULL;
    if (nib == NULL || parentUserPane == NULL || model == NULL || printerName == NULL)
        return;
    mWindow = GetControlOwner(parentUserPane);
    mPrinterName = new (std::nothrow) CString(printerName);
    if (mPrinterName == NULL || mPrinterName->Empty() || mWindow == NULL)
        return;
    mPrinterAddress = new (std::nothrow) CString("");
    if (mPrinterAddress == NULL)
        return;
    // Both tests count: BuildUI can finish its steps while mStatus holds an error.
    mBuilt = BuildUI(nib) && mStatus == noErr;
}

// The order matters. Handlers are removed before the procedure they call is disposed of, and
// DeleteProgressHandler still reads mModel, so the model must be alive when the pane is destroyed.
UI_Panel::~UI_Panel()
{
    // The handlers on the window and on the dialog's controls call back into
    // this object: none may outlive it.
    if (mWindowHandler != NULL)
        RemoveEventHandler(mWindowHandler);
    mWindowHandler = NULL;
    RemoveControlHandlers();
    if (mHandlerProc != NULL)
        DisposeEventHandlerUPP(mHandlerProc);
    mHandlerProc = NULL;
    delete mControls;
    delete mTwoWayPanel;
    delete mSheet;
    DeleteProgressHandler();
    delete mPrinterName;
    delete mPrinterAddress;
    ReleaseTitle(mStandardTitle);
    ReleaseTitle(mExpertTitle);
    ReleaseTitle(mGrayscaleTitle);
    ReleaseTitle(mPrintModeTitle);
}

// --- building ---------------------------------------------------------------------

bool UI_Panel::BuildUI(IBNibRef nib)
{
    Rect rect;
    GetControlBounds(mParentUserPane, &rect);
    // The pane is made 20 pixels wider than it came. MergeEmbedUI takes the 20 off again for the
    // box and the placeholder, so with a pane ending at 400, `rect` ends at 420 and the box at
    // 400.
    rect.right = (SInt16)(rect.right + 20);

    WindowRef nibWindow = NULL;
    mStatus = CreateWindowFromNib(nib, CFSTR("PDEMain"), &nibWindow);
    if (mStatus != noErr || nibWindow == NULL) {
        if (mStatus == noErr)
            mStatus = errInvalidWindowRef;
        return false;
    }

    bool built = false;
    // The loop runs once; it exists so that each failing step can break out to the one
    // DisposeWindow below. What was allocated up to that point stays in the members, and the
    // destructor deletes it.
    do {
        mPaneItemList = mModel->GetTonalisPaneItemList();
        if (mPaneItemList == NULL)
            break;
        mControls = new (std::nothrow) UI_TonalisControls(mPaneItemList);
        if (mControls == NULL)
            break;
        // Must come before the steps that follow: it sets gTwoWayBounds, which MakeTwoWayPanel
        // reads, and mBox, without which SetupColorMode fails. It also needs mControls, which
        // places the feature controls.
        if (!MergeEmbedUI(nibWindow, mParentUserPane, rect))
            break;
        MakeTwoWayPanel(false);
        if (mTwoWayPanel == NULL || !mTwoWayPanel->isValid())
            break;
        mSheet = new (std::nothrow) UI_ExpertColor(mWindow, mControls);
        if (mSheet == NULL || !mSheet->isValid())
            break;
        if (!SetupColorMode())
            break;
        // MergeEmbedUI has widened `rect` to take in everything it placed, so the dialog's pane
        // now grows to enclose its new contents.
        SetControlBounds(mParentUserPane, &rect);
        // Nothing can be chosen until a list of expert features is there.
        EnableExpertSettings(false);
        built = true;
    } while (false);

    // The controls that were moved into the dialog have left it already.
    DisposeWindow(nibWindow);
    return built;
}

bool UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& rect)
{
    Rect parent;
    GetControlBounds(parentUserPane, &parent);

    // The address panel and the arrows go below what was placed, not below
    // the dialog's pane as it came: that would leave an empty band of the
    // pane's own height above them. `rect` still takes in everything.
    Rect placed = { rect.top, rect.left, rect.top, rect.right };

    ControlRef box = FindIn(nibWindow, kTonalisBoxSignature, kTonalisBoxID);
    if (box != NULL) {
        EmbedInPane(box, parentUserPane);
        Rect bounds;
        GetControlBounds(box, &bounds);
        // The box keeps the top and bottom it got from EmbedInPane but is stretched across the
        // pane, from its left edge to its right edge as the dialog delivered it.
        bounds.left = rect.left;
        bounds.right = (SInt16)(rect.right - 20);
        SetControlBounds(box, &bounds);
        UnionRect(&placed, &bounds, &placed);
        mBox = box;
    }

    if (mControls != NULL)
        mControls->MergeEmbedUI(nibWindow, parentUserPane, placed);

    ControlRef placeholder = FindIn(nibWindow, kTonalisPlaceholderSignature, kTonalisPlaceholderID);
    if (placeholder != NULL) {
        Rect bounds;
        GetControlBounds(placeholder, &bounds);
        // The placeholder only reserves room. It is never embedded, so it goes away with the nib
        // window, and just its bounds live on in gTwoWayBounds. With a height of 40 and `placed`
        // ending at 200, the height is raised to 54 and the panel takes 210 to 264; the arrows
        // then start at 274.
        SInt16 height = (SInt16)(bounds.bottom - bounds.top);
        if (height < kTwoWayPanelMinHeight)
            height = kTwoWayPanelMinHeight;
        bounds.top = (SInt16)(placed.bottom + 10);
        bounds.bottom = (SInt16)(bounds.top + height);
        bounds.left = rect.left;
        bounds.right = (SInt16)(rect.right - 20);
        SetControlBounds(placeholder, &bounds);
        UnionRect(&placed, &bounds, &placed);
        gTwoWayBounds = bounds;
    }

    ControlRef arrows = FindIn(nibWindow, kTonalisArrowsSignature, kTonalisArrowsID);
    if (arrows != NULL) {
        Rect bounds;
        GetControlBounds(arrows, &bounds);
        // The arrows keep their horizontal place from the nib but are put vertically below
        // everything placed so far. mArrows is set only once the embedding succeeded, because
        // RemoveUI disposes of it; otherwise the control still belongs to the nib window.
        if (EmbedControl(arrows, parentUserPane) == noErr) {
            MoveControl(arrows, (SInt16)(bounds.left + parent.left), (SInt16)(placed.bottom + 10));
            GrowTo(placed, arrows);
            mArrows = arrows;
        }
    }
    UnionRect(&rect, &placed, &rect);
    return mStatus == noErr;
}

// Overwrites mTwoWayPanel without deleting an earlier panel, so a caller that has one must delete
// it first, as ResetUI does. The result may be NULL or invalid: BuildUI checks for both, while the
// other methods test only for NULL.
void UI_Panel::MakeTwoWayPanel(bool bidiMode)
{
    char const* address = mPrinterAddress != NULL ? (char const*)*mPrinterAddress : NULL;
    char const* name = mPrinterName != NULL ? (char const*)*mPrinterName : NULL;
    mTwoWayPanel = new (std::nothrow)
        UI_IPAddressPanel(mWindow, mParentUserPane, gTwoWayBounds, address, name, bidiMode, true, true);
}

void UI_Panel::RemoveUI()
{
    delete mTwoWayPanel;
    mTwoWayPanel = NULL;
    if (mPaneItemList != NULL) {
        for (TonalisItem* item = mPaneItemList->getFirstFeature(); item != NULL;
             item = mPaneItemList->getNextFeature()) {
            // A control found for an item is disposed of only if it lies in this pane, since the
            // lookup may give one that belongs elsewhere in the dialog. The item's reference is
            // cleared either way, so that no item keeps pointing at a control that is gone.
            ControlRef control = UI_TonalisControls::ItemControl(item);
            if (control != NULL && IsInside(control, mParentUserPane))
                DisposeControl(control);
            item->SetRefCon(0, 0);
        }
    }
    RemoveControlHandlers();
    if (mBox != NULL)
        DisposeControl(mBox);
    if (mArrows != NULL)
        DisposeControl(mArrows);
    // Disposing of the box disposes of the controls embedded in it too. The radios and the
    // settings button are therefore not disposed of one by one, but their pointers must be cleared
    // here with the box's.
    mBox = mRadioGroup = mStandardRadio = mGrayscaleRadio = mExpertRadio = mSettingsButton = mArrows = NULL;
}

// --- print mode -------------------------------------------------------------------

bool UI_Panel::SetupColorMode()
{
    // The radio group is expected to be the first sub-control of the box, so the order of the
    // box's contents in the nib matters. This method runs at building and again at each rebind,
    // and looks its controls up afresh both times.
    mRadioGroup = NULL;
    if (mBox == NULL || GetIndexedSubControl(mBox, 1, &mRadioGroup) != noErr || mRadioGroup == NULL)
        return false;

    ReleaseTitle(mPrintModeTitle);
    mPrintModeTitle = PDEBundle::GetLocalizedCFString(CFSTR("Print Mode"));
    ControlUtils::SetControlTitle(mBox, mPrintModeTitle);
    if (mModel != NULL)
        mModel->SetPrintModeTitle(mPrintModeTitle);

    if (SetColorModeRadioButtonText() != noErr)
        return false;

    // Looked for inside the box first: a feature popup of the dialog may
    // carry the same ID.
    mSettingsButton = FindWithin(mBox, kTonalisSettingsSignature, kTonalisSettingsID);
    if (mSettingsButton == NULL)
        mSettingsButton = FindIn(mWindow, kTonalisSettingsSignature, kTonalisSettingsID);
    if (mSettingsButton == NULL)
        return false;
    // The button can come from the search of the whole window, in which case it is not in the box
    // yet. Embedding it makes it move, hide and go away together with the box.
    if (!IsInside(mSettingsButton, mBox))
        EmbedControl(mSettingsButton, mBox);
    CFStringRef settings = PDEBundle::GetLocalizedCFString(CFSTR("Settings"));
    ControlUtils::SetControlTitle(mSettingsButton, settings);
    if (settings != NULL)
        CFRelease(settings);

    // Has to follow the radio lookup and titles above: selecting a mode switches the radios and
    // hands the matching title to the model.
    SetupColorModeValue();

    // Fitting the button to its localized title may change its width, so the width is measured
    // afterwards and the button is then aligned to the right, 20 pixels inside the box. With a box
    // ending at 400 and a width of 90, it spans 290 to 380.
    ControlUtils::SizeControl(mSettingsButton, mWindow, true);
    Rect box, button;
    GetControlBounds(mBox, &box);
    GetControlBounds(mSettingsButton, &button);
    SInt16 width = (SInt16)(button.right - button.left);
    button.right = (SInt16)(box.right - 20);
    button.left = (SInt16)(button.right - width);
    SetControlBounds(mSettingsButton, &button);
    return true;
}

OSStatus UI_Panel::SetColorModeRadioButtonText()
{
    struct {
        SInt32 id;
        ControlRef* radio;
    } const radios[] = {
        { kTonalisStandardRadioID, &mStandardRadio },
        { kTonalisGrayscaleRadioID, &mGrayscaleRadio },
        { kTonalisExpertRadioID, &mExpertRadio },
    };
    // Each radio is looked for in the box first and in the whole window second. A missing one ends
    // the method at once with an error: the radios found before it stay assigned, but no title has
    // been touched yet.
    for (auto const& entry : radios) {
        OSStatus status = noErr;
        ControlRef radio = FindWithin(mBox, kTonalisRadioSignature, entry.id);
        if (radio == NULL)
            radio = FindIn(mWindow, kTonalisRadioSignature, entry.id, &status);
        if (radio == NULL)
            return status != noErr ? status : (OSStatus)errUnknownControl;
        // A radio already inside the box (in its radio group) stays where it is.
        if (!IsInside(radio, mBox))
            EmbedControl(radio, mBox);
        *entry.radio = radio;
    }
    // The old titles are released first because this also runs on a rebind, when the members
    // already hold strings from the previous pass.
    ReleaseTitle(mStandardTitle);
    ReleaseTitle(mGrayscaleTitle);
    ReleaseTitle(mExpertTitle);
    mStandardTitle = PDEBundle::GetLocalizedCFString(CFSTR("Standard Color"));
    mGrayscaleTitle = PDEBundle::GetLocalizedCFString(CFSTR("Grayscale"));
    mExpertTitle = PDEBundle::GetLocalizedCFString(CFSTR("Expert Color"));
    ControlUtils::SetControlTitle(mStandardRadio, mStandardTitle);
    ControlUtils::SetControlTitle(mGrayscaleRadio, mGrayscaleTitle);
    ControlUtils::SetControlTitle(mExpertRadio, mExpertTitle);
    return noErr;
}

void UI_Panel::SetupColorModeValue()
{
    if (mModel == NULL)
        return;
    // A negative value after the call means the model has no number for the mode, and -1 stands
    // ready in case the call leaves it untouched. The mode is then worked out from the keyword; if
    // that is absent or matches none of the three, the choice is 0, the fallback to standard.
    int value = -1;
    mModel->GetColorModeValue(value);
    int choice = value;
    if (value < 0) {
        char keyword[256] = { 0 };
        choice = 0;
        if (mModel->GetColorModeValueKeyword(keyword) != 0) {
            char const* standard = mModel->GetStandardColorKeyword();
            char const* gray = mModel->GetGrayscaleColorKeyword();
            char const* expert = mModel->GetExpertColorKeyword();
            if (standard != NULL && strcmp(keyword, standard) == 0)
                choice = kTonalisPrintModeStandard;
            else if (gray != NULL && strcmp(keyword, gray) == 0)
                choice = kTonalisPrintModeGrayscale;
            else if (expert != NULL && strcmp(keyword, expert) == 0)
                choice = kTonalisPrintModeExpert;
        }
    }
    // The range test protects the narrowing cast: 65537, for instance, would otherwise turn into 1
    // and could pick a mode by accident.
    if (choice >= 0 && choice <= 0xFFFF)
        SetColorModeButton((unsigned short)choice);
}

void UI_Panel::SetColorModeButton(unsigned short choice)
{
    // Turns a print mode into the command of its radio, so that a choice made by code takes the
    // same path as a click. 0 is passed through as the fallback, and other unknown values change
    // nothing.
    switch (choice) {
    case 0:
        HandleColorModeRadioButtonCommand(0);
        break;
    case kTonalisPrintModeStandard:
        HandleColorModeRadioButtonCommand(kTonalisStandardCommand);
        break;
    case kTonalisPrintModeExpert:
        HandleColorModeRadioButtonCommand(kTonalisExpertCommand);
        break;
    case kTonalisPrintModeGrayscale:
        HandleColorModeRadioButtonCommand(kTonalisGrayscaleCommand);
        break;
    default:
        break;
    }
}

OSStatus UI_Panel::SetColorModeRadioButtons(unsigned short value)
{
    // An unknown value returns before any radio is touched, so the current selection survives it.
    ControlRef on = NULL;
    switch (value) {
    case kTonalisPrintModeStandard:
        on = mStandardRadio;
        break;
    case kTonalisPrintModeExpert:
        on = mExpertRadio;
        break;
    case kTonalisPrintModeGrayscale:
        on = mGrayscaleRadio;
        break;
    default:
        return eventNotHandledErr;
    }
    ControlRef const radios[] = { mStandardRadio, mExpertRadio, mGrayscaleRadio };
    for (ControlRef radio : radios)
        if (radio != NULL)
            SetControl32BitValue(radio, radio == on ? 1 : 0);
    // The group's value names the radio that is on, so that a click on
    // another one is seen as a change.
    UInt16 count = 0;
    // The group's value is the 1-based position of the radio that is on: if it is the second
    // child, the value becomes 2. A radio that is not a direct child of the group leaves the
    // group's value as it was. DoSetColorModeEvent reads this value as a print mode, so the order
    // of the radios has to agree with the kTonalisPrintMode constants.
    if (mRadioGroup != NULL && on != NULL && CountSubControls(mRadioGroup, &count) == noErr) {
        for (UInt16 i = 1; i <= count; ++i) {
            ControlRef child = NULL;
            if (GetIndexedSubControl(mRadioGroup, i, &child) == noErr && child == on) {
                SetControl32BitValue(mRadioGroup, i);
                break;
            }
        }
    }
    return noErr;
}

void UI_Panel::ResetSheetDefaults()
{
    if (mSheet != NULL)
        mSheet->setExpertColorDefaults();
}

// Accepts a radio's command or its control ID, since ProcessCommandEvent passes the one and
// ProcessControlHit the other. It returns eventNotHandledErr even after acting, so that the event
// goes on to the standard handlers.
OSStatus UI_Panel::HandleColorModeRadioButtonCommand(unsigned long command)
{
    if (mModel == NULL)
        return eventNotHandledErr;
    switch (command) {
    case kTonalisStandardCommand:
    case kTonalisStandardRadioID:
        mModel->SetColorMode(TonalisData::kColorModeStandard);
        SetColorModeRadioButtons(kTonalisPrintModeStandard);
        // Leaving expert colour puts the sheet back to its defaults. The grayscale case does the
        // same, while the expert case leaves the sheet's settings alone.
        ResetSheetDefaults();
        mModel->SetColorModeValue(mStandardTitle, kTonalisPrintModeStandard);
        if (mControls != NULL)
            mControls->DisableTonalisControl(kCompositeOverprintKeyword, false);
        break;
    case kTonalisExpertCommand:
    case kTonalisExpertRadioID:
        // Expert colour prints in CMYK; its settings are options of their own.
        mModel->SetColorMode(TonalisData::kColorModeStandard);
        SetColorModeRadioButtons(kTonalisPrintModeExpert);
        mModel->SetColorModeValue(mExpertTitle, kTonalisPrintModeExpert);
        if (mControls != NULL)
            mControls->DisableTonalisControl(kCompositeOverprintKeyword, false);
        break;
    case kTonalisGrayscaleCommand:
    case kTonalisGrayscaleRadioID:
        mModel->SetColorMode(TonalisData::kColorModeGrayscale);
        ResetSheetDefaults();
        SetColorModeRadioButtons(kTonalisPrintModeGrayscale);
        mModel->SetColorModeValue(mGrayscaleTitle, kTonalisPrintModeGrayscale);
        if (mControls != NULL) {
            // The overprint box is unmarked before it is disabled, so it is not left checked while
            // the user cannot change it. The standard and expert cases enable it again but do not
            // restore the mark.
            mControls->MarkTonalisControl(kCompositeOverprintKeyword, false);
            mControls->DisableTonalisControl(kCompositeOverprintKeyword, true);
        }
        break;
    // The fallback for a model whose mode is unknown. It shows and stores standard as the choice,
    // but unlike the standard case it calls neither SetColorMode nor mControls.
    case 0:
        SetColorModeRadioButtons(kTonalisPrintModeStandard);
        ResetSheetDefaults();
        mModel->SetColorModeValue(mStandardTitle, kTonalisPrintModeStandard);
        break;
    default:
        break;
    }
    return eventNotHandledErr;
}

OSStatus UI_Panel::DoSetColorModeEvent()
{
    if (mModel == NULL || mRadioGroup == NULL)
        return noErr;
    // Starts from the group's own value instead of a command, so the radios need no switching
    // here: only the model and the sheet are brought in line with it.
    SInt32 value = GetControl32BitValue(mRadioGroup);
    CFStringRef title = NULL;
    switch (value) {
    case kTonalisPrintModeStandard:
        mModel->SetColorMode(TonalisData::kColorModeStandard);
        ResetSheetDefaults();
        title = mStandardTitle;
        break;
    case kTonalisPrintModeExpert:
        mModel->SetColorMode(TonalisData::kColorModeStandard);
        title = mExpertTitle;
        break;
    case kTonalisPrintModeGrayscale:
        mModel->SetColorMode(TonalisData::kColorModeGrayscale);
        ResetSheetDefaults();
        title = mGrayscaleTitle;
        break;
    default:
        break;
    }
    mModel->SetColorModeValue(title, (int)value);
    return noErr;
}

// The flag does more than its place beside the button suggests. EventHandler asks for it on each
// click, so passing false also holds back clicks on the pane's other controls until it is set
// again.
void UI_Panel::EnableExpertSettings(bool enable)
{
    if (mSettingsButton != NULL) {
        if (enable)
            EnableControl(mSettingsButton);
        else
            DisableControl(mSettingsButton);
    }
    mCanHandle = enable;
}

bool UI_Panel::BIDIEnabled()
{
    return mTwoWayPanel != NULL && mTwoWayPanel->isBidiMode();
}

char const* UI_Panel::GetHostName()
{
    return mTwoWayPanel != NULL ? mTwoWayPanel->getIPAddress() : NULL;
}

// --- the four pane popups (kept for other layouts of the pane) -----------------------

bool UI_Panel::SetupPanePopup(ControlRef control, PPDXPopupControl* popup, long value)
{
    // A missing control counts as success, because a layout need not have every popup. A missing
    // PPD popup also succeeds, with the control disabled and its title blanked. Only a menu that
    // is absent or ends up empty reports failure.
    if (control == NULL)
        return true;
    if (popup == NULL) {
        DisableControl(control);
        ControlUtils::SetControlTitle(control, "");
        return true;
    }
    char title[256];
    PrepForPopup(popup->UserName(), title);
    ControlUtils::SetControlTitle(control, title);
    MenuRef menu = GetControlPopupMenuHandle(control);
    long maximum = menu != NULL ? SetupMenuFromPPDControl(*popup, menu) : 0;
    if (maximum == 0)
        return false;
    // The maximum is set before the value, because the Control Manager holds a value within the
    // control's current range: setting 5 while the maximum is still 3 would give 3.
    SetControl32BitMaximum(control, (SInt32)maximum);
    SetControl32BitValue(control, (SInt32)value);
    return true;
}

bool UI_Panel::SetupColorSeparation()
{
    // No model means nothing to set up and counts as success. The test must stand first, since it
    // keeps the calls on mModel from running; the three methods below follow the same pattern.
    return mModel == NULL ||
           SetupPanePopup(mSeparationPopup, mModel->GetColorSeparationPPDControl(), mModel->GetSeparation());
}

bool UI_Panel::SetupBrightness()
{
    return mModel == NULL ||
           SetupPanePopup(mBrightnessPopup, mModel->GetBrightnessPPDControl(), mModel->GetBrightNess());
}

bool UI_Panel::SetupImageSmoothing()
{
    return mModel == NULL ||
           SetupPanePopup(mImageSmoothingPopup, mModel->GetImageSmoothingPPDControl(), mModel->GetImageSmoothing());
}

bool UI_Panel::SetupSubstColor()
{
    return mModel == NULL ||
           SetupPanePopup(mSubstColorPopup, mModel->GetColorSubstPPDControl(), mModel->GetSubstColor());
}

// --- showing, hiding, rebinding ------------------------------------------------------

void UI_Panel::InstallControlHandler(ControlRef control)
{
    // Skips without an error when the control does not exist, the procedure has not been made yet
    // or the array is full. Only successful installations are recorded, so each entry counted is
    // one to remove later.
    if (control == NULL || mHandlerProc == NULL ||
        mControlHandlerCount >= (int)(sizeof(mControlHandlers) / sizeof(mControlHandlers[0])))
        return;
    EventHandlerRef installed = NULL;
    if (InstallControlEventHandler(control, mHandlerProc, kPaneEventCount, kPaneEvents, this, &installed) == noErr)
        mControlHandlers[mControlHandlerCount++] = installed;
}

void UI_Panel::RemoveControlHandlers()
{
    for (int i = 0; i < mControlHandlerCount; ++i)
        if (mControlHandlers[i] != NULL)
            RemoveEventHandler(mControlHandlers[i]);
    // With the count back at 0, a second call does nothing and the next Show installs the handlers
    // again.
    mControlHandlerCount = 0;
}

OSStatus UI_Panel::Show()
{
    if (mWindow == NULL)
        return errInvalidWindowRef;
    // The procedure is made on the first Show, kept through Hide, and disposed of in the
    // destructor. It must exist before the installations below, which all use it.
    if (mHandlerProc == NULL)
        mHandlerProc = NewEventHandlerUPP(EventHandler);
    // Hide clears mWindowHandler, so this installs it again when the pane is shown once more,
    // while repeated calls of Show add no second handler.
    if (mWindowHandler == NULL) {
        mStatus = InstallWindowEventHandler(mWindow, mHandlerProc, kPaneEventCount, kPaneEvents, this, &mWindowHandler);
        if (mStatus != noErr)
            mWindowHandler = NULL;
    }
    // The control-level installations are made once: each one is another
    // call of the same procedure for the same event.
    if (mControlHandlerCount == 0) {
        InstallControlHandler(mBox);
        // With the box and the two-way control this makes at most 12 installations: 1 + 5 + 5 + 1.
        // IDs that the window lacks give NULL, which InstallControlHandler ignores.
        for (SInt32 k = 0; k < 5; ++k) {
            InstallControlHandler(FindIn(mWindow, kTonalisControlSignature, kTonalisFirstPopupID + k));
            InstallControlHandler(FindIn(mWindow, kTonalisControlSignature, kTonalisFirstCheckBoxID + k));
        }
        InstallControlHandler(FindIn(mWindow, kTonalisBidiSignature, kTonalisBidiID));
    }

    delete mPrinterAddress;
    mPrinterAddress = NULL;
    bool enabled = false;
    CFStringRef address = NULL;
    if (mModel != NULL) {
        mModel->ResetTessaryPrinterList();
        address = mModel->GetTessaryPrinterAddress(mModel->GetCurrentPrinterName(), &enabled);
    }
    mPrinterAddress = new (std::nothrow) CString(address != NULL ? CString(address) : CString(""));
    if (mTwoWayPanel != NULL && mPrinterAddress != NULL) {
        mTwoWayPanel->setIPAddress(*mPrinterAddress);
        // The stored setting can only switch the check box on here. When it is off, the box keeps
        // whatever state it already has.
        if (enabled)
            mTwoWayPanel->setCheckBoxState(true);
    }
    // The model's own first build (from the PPD, silent) is waited for
    // rather than repeated: its list is what the pane picks up.
    ExpertColorFeatures* features = mModel != NULL ? mModel->GetExpertColorFeatures() : NULL;
    // Both handler tests are needed: a worker with a progress handler reports to someone, such as
    // a fetch this pane began in SettingsChanged, and must not be ended just because the pane is
    // shown again.
    if (mProgressHandler == NULL && features != NULL && features->isWorkerRunning() &&
        features->getProgressHandler() == NULL)
        features->cancelExpertColorFeaturesAsync();
    InitializeExpertColorList();
    return mStatus;
}

void UI_Panel::Hide()
{
    // The procedure stays: the control-level installations still use it.
    if (mWindowHandler != NULL)
        RemoveEventHandler(mWindowHandler);
    mWindowHandler = NULL;
}

void UI_Panel::DeleteProgressHandler()
{
    // The pointer is cleared afterwards, which tells SettingsChanged to make and register a new
    // handler for the next fetch. The model's handler is reset only if it is this pane's own, so
    // one set by someone else stays in place.
    if (mProgressHandler == NULL)
        return;
    // The model must not keep a handler that is gone.
    if (mModel != NULL && mModel->GetExpertColorFeatures() != NULL &&
        mModel->GetExpertColorFeatures()->getProgressHandler() == mProgressHandler)
        mModel->GetExpertColorFeatures()->setProgressHandler(NULL);
    delete mProgressHandler;
    mProgressHandler = NULL;
}

OSStatus UI_Panel::ResetUI(TonalisData* model)
{
    // The old model's worker reports to the handler: it ends first, and the
    // handler goes with the old model.
    if (mModel != NULL && mModel->GetExpertColorFeatures() != NULL)
        mModel->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
    // Must run while mModel is still the old model, since it is that model's reference to the
    // handler that has to be taken back.
    DeleteProgressHandler();

    delete mControls;
    mControls = NULL;
    delete mTwoWayPanel;
    mTwoWayPanel = NULL;
    delete mSheet;
    mSheet = NULL;
    EnableExpertSettings(false);

    mModel = model;
    mPaneItemList = model != NULL ? model->GetTonalisPaneItemList() : NULL;
    // Without a model, or when the first build failed, the pane is left with no controls object,
    // panel or sheet and closed to clicks. The methods that use these members test them for NULL.
    if (model == NULL || !mBuilt)
        return noErr;
    mControls = new (std::nothrow) UI_TonalisControls(mPaneItemList);
    mSheet = new (std::nothrow) UI_ExpertColor(mWindow, mControls);
    // The feature controls are bound first, so that the print mode of the
    // new model can enable or disable the overprint box.
    if (mControls != NULL)
        mControls->RefreshUIControls(mWindow, mPaneItemList);
    SetupColorMode();
    // Comes before SettingsChanged, which asks the panel for the bidi state and the host name;
    // without a panel it would pass false and NULL to the model.
    MakeTwoWayPanel(true);
    SettingsChanged();
    return noErr;
}

TonalisItemList* UI_Panel::SettingsChanged()
{
    // Closes the pane first, so that no click acts on settings that are about to be replaced. It
    // is opened again by UpdateExpertColorUI once a valid list is in place, or by the fetch-ended
    // command.
    EnableExpertSettings(false);
    if (mModel == NULL)
        return NULL;
    // A handler that is still there is used again, so several changes in a row do not register one
    // each.
    if (mProgressHandler == NULL) {
        mProgressHandler = new (std::nothrow) TonalisProgressHandler(mWindow, this);
        if (mProgressHandler != NULL)
            mModel->AddProgressHandler(mProgressHandler, true);
    }
    if (mSheet != NULL)
        mSheet->resetExpertColorItemsList();
    return mModel->UpdateSettings(NULL, BIDIEnabled(), GetHostName(), true);
}

TonalisItemList* UI_Panel::InitializeExpertColorList()
{
    if (mModel == NULL)
        return NULL;
    // Any existing list, even an invalid one, goes to UpdateExpertColorUI, which sorts out errors.
    // Only a missing list causes a new request to the model, so showing the pane again does not
    // repeat a finished fetch.
    TonalisItemList* list = mModel->GetExpertColorFeaturesList();
    if (list != NULL) {
        UpdateExpertColorUI();
        return list;
    }
    return SettingsChanged();
}

bool UI_Panel::UpdateExpertColorUI()
{
    if (mModel == NULL)
        return false;
    // An error of the model is dealt with before the list is looked at. If the sheet's error
    // handling returns true, the two-way check box is switched off, so that the next request is
    // made without it.
    unsigned long error = mModel->GetTonalisErr();
    if (error != 0) {
        if (mSheet != NULL && mSheet->handleTonalisError(error) && mTwoWayPanel != NULL)
            mTwoWayPanel->setCheckBoxState(false);
        return false;
    }
    // Settings are enabled only when the list is valid and the sheet accepted the features. With
    // no error but no valid list, the method still returns true and leaves the pane as it was.
    if (ValidList(mModel)) {
        if (mSheet != NULL)
            error = (unsigned long)mSheet->setExpertColorFeatures(mModel->GetExpertColorFeatures());
        if (error == 0)
            EnableExpertSettings(true);
    }
    return error == 0;
}

// --- events --------------------------------------------------------------------------

OSStatus UI_Panel::ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event)
{
    if (mTwoWayPanel == NULL)
        return eventNotHandledErr;
    return mTwoWayPanel->HandleIPAddressPanelEvent(callRef, event);
}

OSStatus UI_Panel::EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData)
{
    UI_Panel* pane = static_cast<UI_Panel*>(userData);
    if (pane == NULL)
        return eventNotHandledErr;
    // The mark holds the address of the pane that set it, not just a flag, so an event marked by
    // another pane is still handled by this one. An event without the mark makes the call fail and
    // goes on below.
    UI_Panel* handledBy = NULL;
    if (GetEventParameter(event, kHandledByPaneParam, typeVoidPtr, NULL, sizeof(handledBy), NULL, &handledBy) ==
            noErr &&
        handledBy == pane)
        return eventNotHandledErr;

    // The address panel gets the first look. Any result other than eventNotHandledErr, errors
    // included, ends the handling here; past this point `result` is eventNotHandledErr, which is
    // also what an event matching none of the branches returns.
    OSStatus result = pane->ProcessIPAddressEvent(callRef, event);
    if (result != eventNotHandledErr) {
        pane->mStatus = result;
        return result;
    }

    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        result = GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
        if (result == noErr)
            result = ProcessCommandEvent(command, pane);
    } else if (eventClass == kEventClassControl && kind == kEventControlHit) {
        ControlRef control = NULL;
        result = GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control);
        if (result == noErr) {
            // The outcome of the hit is dropped on purpose of passing the event on: the other
            // handlers still get to see it, whatever the pane did with it.
            ProcessControlHit(control, pane);
            result = eventNotHandledErr;
        }
    } else if (eventClass == kEventClassControl && kind == kEventControlClick) {
        ControlRef control = NULL;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control);
        // While the pane is open, a click is applied through mControls and then passed on, so that
        // the control still tracks the mouse as usual.
        if (pane->CanHandle()) {
            if (pane->mControls != NULL)
                pane->mControls->HandleTonalisControl(control);
            result = eventNotHandledErr;
        } else if (control != NULL && pane->mParentUserPane != NULL && !IsInside(control, pane->mParentUserPane)) {
            // The dialog's own controls are not the pane's to hold back.
            result = eventNotHandledErr;
        } else {
            // Returning noErr makes the event count as handled, so a control of the pane does not
            // react to a click during a fetch. A click whose control could not be read ends here
            // too.
            SysBeep(1);
            result = noErr;
        }
    }
    // Only an event that travels on needs the mark, because a handled one stops here. The value
    // stored is the pointer itself, hence sizeof(pane) and the address of the variable.
    if (result == eventNotHandledErr)
        SetEventParameter(event, kHandledByPaneParam, typeVoidPtr, sizeof(pane), &pane);
    pane->mStatus = result;
    return result;
}

OSStatus UI_Panel::ProcessCommandEvent(HICommand command, UI_Panel* pane)
{
    if (pane == NULL || pane->mModel == NULL)
        return eventNotHandledErr;
    TonalisData* model = pane->mModel;
    switch (command.commandID) {
    case kTonalisTwoWayCommand:
        // With no list yet, one is requested; with a valid list, the settings are requested again
        // with the new two-way state. A list that exists but is invalid starts nothing.
        if (model->GetExpertColorFeaturesList() == NULL)
            pane->InitializeExpertColorList();
        else if (ValidList(model))
            pane->SettingsChanged();
        // The user's choice is kept for the printer whatever the list.
        model->SetIPAddressEnabled(pane->BIDIEnabled());
        return eventNotHandledErr;
    case kTonalisAddressCommand:
        if (ValidList(model))
            pane->SettingsChanged();
        // The address is stored for the printer only if it changed, independently of whether the
        // list was valid. A missing host name is stored as an empty string.
        if (pane->mTwoWayPanel != NULL && pane->mTwoWayPanel->IPAddressHasChanged(NULL)) {
            CString address(pane->GetHostName() != NULL ? pane->GetHostName() : "");
            model->SetTessaryPrinterAddress(pane->mPrinterName, &address, pane->BIDIEnabled());
        }
        return eventNotHandledErr;
    case kTonalisSettingsCommand:
        // The sheet needs a valid list to show, so without one the command only beeps. Opening it
        // also selects expert colour, which is why the print mode is set from here and not just by
        // the radio.
        if (ValidList(model)) {
            if (pane->mSheet != NULL)
                pane->mSheet->show();
            pane->SetColorModeButton(kTonalisPrintModeExpert);
        } else {
            SysBeep(1);
        }
        return noErr;
    case kTonalisStandardCommand:
    case kTonalisExpertCommand:
    case kTonalisGrayscaleCommand:
        return pane->HandleColorModeRadioButtonCommand(command.commandID);
    // These commands share one path, and the command ID is not passed along. Which control
    // changed, and its value, is taken up separately by HandleTonalisControl at the click or the
    // hit.
    case 'Brit':
    case 'CSep':
    case 'Smth':
    case 'Subs':
    case 'Subt':
    case 'Subu':
    case 'Subv':
    case 'chk3':
    case 'chk4':
    case 'chk5':
    case 'chk6':
    case 'chk7':
    case 'chk8':
    case 'chk9':
        if (pane->mControls != NULL)
            pane->mControls->ProcessTonalisCommand();
        return noErr;
    case kTonalisFetchEndedCommand:
        // The pane is opened whether or not the fetch succeeded, since UpdateExpertColorUI does
        // not close it on an error. The settings command still checks the list for itself.
        pane->EnableExpertSettings(true);
        // The worker is ended before its progress handler is deleted, the same order as in
        // ResetUI, so that it cannot report to an object that is gone.
        if (model->GetExpertColorFeatures() != NULL)
            model->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
        pane->DeleteProgressHandler();
        pane->UpdateExpertColorUI();
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

OSStatus UI_Panel::ProcessControlHit(ControlRef control, UI_Panel* pane)
{
    if (pane == NULL || control == NULL || pane->mModel == NULL)
        return eventNotHandledErr;
    ControlID id = { 0, 0 };
    if (GetControlID(control, &id) != noErr)
        return eventNotHandledErr;
    switch (id.signature) {
    case kTonalisTwoWayCommand:
    case kTonalisAddressCommand:
    case kTonalisFetchEndedCommand: {
        // These controls carry the command code as their ID signature, so the hit is turned into a
        // command built by hand and takes the same path as one sent through the menu system. Only
        // commandID is read there; the other fields stay zero.
        HICommand command = { 0, id.signature, { NULL, 0 } };
        return ProcessCommandEvent(command, pane);
    }
    case kTonalisRadioSignature:
        // The ID is checked here because HandleColorModeRadioButtonCommand also gives a meaning to
        // 0, and a radio with an unrelated ID must not trigger that fallback.
        if (id.id == kTonalisStandardRadioID || id.id == kTonalisExpertRadioID || id.id == kTonalisGrayscaleRadioID)
            return pane->HandleColorModeRadioButtonCommand((unsigned long)id.id);
        return eventNotHandledErr;
    default:
        break;
    }
    if (control == pane->mSettingsButton) {
        // A button that sends its command is served by the command; the hit
        // acts only for one that sends none, so one click opens one sheet.
        UInt32 commandID = 0;
        GetControlCommandID(control, &commandID);
        if (commandID == 0) {
            HICommand command = { 0, kTonalisSettingsCommand, { NULL, 0 } };
            ProcessCommandEvent(command, pane);
        }
        return noErr;
    }
    if (id.signature == kTonalisControlSignature && pane->mControls != NULL) {
        // The value of a feature control is applied at its hit as well: a
        // popup chosen from its menu has changed without a click before.
        if (pane->mControls->HandleTonalisControl(control))
            pane->mControls->ProcessTonalisCommand();
    }
    return eventNotHandledErr;
}
