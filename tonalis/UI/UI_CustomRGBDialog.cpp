/*
 * Runs the dialog for the custom gamma and white point on top of two items borrowed from the
 * expert sheet's list. Construction loads the window, finds the items and installs the event
 * handler; show() then notes the current values and displays them. A click first records the
 * control and its item in the two globals, and the menu command that follows uses them to apply
 * the choice. Cancel writes the noted values back, while OK leaves the items as the popups set
 * them.
 */
#include "UI_CustomRGBDialog.h"

#include <string.h>

#include "PDEBundle.h"
#include "TonalisItem.h"
#include "TonalisItemList.h"
#include "UI_ExpertColor.h"

// Both are set together by a click and read by the next menu command. The destructor clears them,
// since the control goes with the window.
TonalisItem* gRGBClickedItem = NULL;
ControlRef gRGBClickedControl = NULL;

static const EventTypeSpec kDialogEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassControl, 13},
    {kEventClassWindow, 5},
    {kEventClassWindow, 6},
};

UI_CustomRGBDialog::UI_CustomRGBDialog(IBNibRef nib, UI_ExpertColor* sheet, WindowRef parent)
    : UI_TonalisDialogBase(parent)
    , mNib(nib)
    , mSheet(sheet)
    , mGammaItem(NULL)
    , mWhitePointItem(NULL)
    , mInitialized(false)
    , mSavedGamma(0)
    , mSavedWhitePoint(0)
    , mResult(0)
{
    // Each early return leaves mInitialized false, which makes show() do nothing for a dialog
    // without a window.
    if (mNib == NULL || mSheet == NULL)
        return;
    WindowRef window = NULL;
    if (CreateWindowFromNib(mNib, CFSTR("RGBCustomSetup"), &window) != noErr || window == NULL)
        return;
    mWindow = window;
    UI_TonalisDialogBase::setStandardButtonTitles();
    CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("RGBCustomSetup"));
    if (title != NULL) {
        SetWindowTitleWithCFString(mWindow, title);
        CFRelease(title);
    }
    Initialize();
}

UI_CustomRGBDialog::~UI_CustomRGBDialog()
{
    removeEventHandler();
    // The last click belonged to this dialog's window, which goes with it.
    gRGBClickedItem = NULL;
    gRGBClickedControl = NULL;
}

void UI_CustomRGBDialog::Initialize()
{
    verifyRGBControl();
    // verifyRGBControl() has already installed the handler, and the check on mEventHandler turns
    // this second call into a no-op.
    installEventHandler();
    mInitialized = true;
}

void UI_CustomRGBDialog::hideControls()
{
    for (int i = 1; i <= 3; ++i) {
        ControlRef title = getControlByID(kCustomRGBSignature, 100 + i);
        ControlRef control = getControlByID(kCustomRGBSignature, 200 + i);
        if (title != NULL)
            SetControlVisibility(title, false, false);
        if (control != NULL)
            SetControlVisibility(control, false, false);
    }
}

void UI_CustomRGBDialog::verifyRGBControl()
{
    hideControls();
    installEventHandler();
    TonalisItemList* list = mSheet != NULL ? mSheet->getExpertColorItemsList() : NULL;
    if (list == NULL)
        return;
    // Either item may be missing from the list. Its pointer is then NULL, its row is not filled,
    // and the later steps skip it.
    mGammaItem = list->findByKeyword("*NVRGBOtherGamma");
    mWhitePointItem = list->findByKeyword("*NVRGBOtherWtPt");
    if (mGammaItem != NULL) {
        setTonalisControlTitle(getControlByID(kCustomRGBSignature, 101), mGammaItem, false);
        setTonalisControlData(getControlByID(kCustomRGBSignature, 201), mGammaItem);
    }
    if (mWhitePointItem != NULL) {
        setTonalisControlTitle(getControlByID(kCustomRGBSignature, 102), mWhitePointItem, false);
        setTonalisControlData(getControlByID(kCustomRGBSignature, 202), mWhitePointItem);
    }
}

void UI_CustomRGBDialog::installEventHandler()
{
    if (mEventHandler != NULL || mWindow == NULL)
        return;
    // The UPP is created once and kept, so installing again after a removal can reuse it if it is
    // still there.
    if (mEventHandlerUPP == NULL)
        mEventHandlerUPP = NewEventHandlerUPP(CustomRGBDialogEventHandler);
    InstallWindowEventHandler(mWindow, mEventHandlerUPP, sizeof(kDialogEvents) / sizeof(kDialogEvents[0]), kDialogEvents,
                              this, &mEventHandler);
}

void UI_CustomRGBDialog::ShowSaved(TonalisItem* item, int controlID, short value)
{
    ControlRef control = getControlByID(kCustomRGBSignature, controlID);
    if (item != NULL && control != NULL)
        setTonalisControl(control, item, value, false);
}

void UI_CustomRGBDialog::show()
{
    if (!mInitialized)
        return;
    // The values have to be noted before revertUserSettings(), which draws the popups from them.
    // In the other order the dialog would open with the values of its previous showing.
    mSavedGamma = mGammaItem != NULL ? (short)mGammaItem->getValue() : 0;
    mSavedWhitePoint = mWhitePointItem != NULL ? (short)mWhitePointItem->getValue() : 0;
    revertUserSettings();
    UI_TonalisDialogBase::show();
    waitForResponse();
}

int UI_CustomRGBDialog::revertUserSettings()
{
    ShowSaved(mGammaItem, 201, mSavedGamma);
    ShowSaved(mWhitePointItem, 202, mSavedWhitePoint);
    return 1;
}

int UI_CustomRGBDialog::restoreDefaults()
{
    if (mGammaItem != NULL) {
        mSavedGamma = (short)mGammaItem->getDefaultValue();
        ShowSaved(mGammaItem, 201, mSavedGamma);
    }
    if (mWhitePointItem != NULL) {
        mSavedWhitePoint = (short)mWhitePointItem->getDefaultValue();
        ShowSaved(mWhitePointItem, 202, mSavedWhitePoint);
    }
    return 1;
}

void UI_CustomRGBDialog::onOK()
{
    // Nothing is copied here, because the menu commands have already changed the items. Only the
    // result tells the caller that the user accepted.
    hide();
    mResult = 1;
    UI_TonalisDialogBase::onOK();
}

void UI_CustomRGBDialog::onCancel()
{
    hide();
    if (mGammaItem != NULL) {
        // The item gets its old value as well as the control. Resetting the popup alone would
        // leave the rejected choice in the sheet's list.
        mGammaItem->setValue((unsigned long)mSavedGamma);
        ShowSaved(mGammaItem, 201, mSavedGamma);
    }
    if (mWhitePointItem != NULL) {
        mWhitePointItem->setValue((unsigned long)mSavedWhitePoint);
        ShowSaved(mWhitePointItem, 202, mSavedWhitePoint);
    }
    mResult = 0;
    UI_TonalisDialogBase::onCancel();
}

void UI_CustomRGBDialog::updateUIControl(TonalisItem*, ControlRef, int)
{
}

// The rows of this dialog are popups, so there are no radio groups to set up.
void UI_CustomRGBDialog::InitializeRadioGroups(TonalisItem*, ControlRef)
{
}

OSStatus UI_CustomRGBDialog::CustomRGBDialogEventHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    UI_CustomRGBDialog* dialog = (UI_CustomRGBDialog*)userData;
    if (dialog == NULL)
        return eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    // The click is only noted. Returning eventNotHandledErr lets the control go on to track the
    // mouse and open its menu. The control's reference must hold its TonalisItem, or zero, because
    // it is cast without a check.
    if (eventClass == kEventClassControl && kind == 13) {
        ControlRef control = NULL;
        if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control) ==
                noErr &&
            control != NULL) {
            gRGBClickedControl = control;
            gRGBClickedItem = (TonalisItem*)GetControlReference(control);
        }
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        memset(&command, 0, sizeof(command));
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr)
            return eventNotHandledErr;
        if (command.commandID == 'not!') {
            dialog->onCancel();
            return noErr;
        }
        if (command.commandID == 'ok  ') {
            dialog->onOK();
            return noErr;
        }
        // The menu part of the command is valid only when the attribute says it came from a menu.
        // The command does not name the popup, so the control and item of the last click are used
        // with its item index.
        if ((command.attributes & kHICommandFromMenu) != 0 && gRGBClickedControl != NULL && gRGBClickedItem != NULL)
            dialog->setPPDFromControl(gRGBClickedControl, gRGBClickedItem, command.menu.menuItemIndex);
        return eventNotHandledErr;
    }
    return eventNotHandledErr;
}
