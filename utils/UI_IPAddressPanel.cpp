/*
 * Builds the panel's controls in a user pane and keeps the two-way mode, the address and the
 * dialog in step. A click reaches HandleIPAddressPanelEvent: the check box leads through
 * handleBiDi to switchBidiMode, which opens the dialog if the mode is turned on without an
 * address, and the configure button opens it directly. An accepted address is stored, flagged in
 * mChanged and announced by a posted command; the flags stay until IPAddressHasChanged or
 * ResetState clears them. While mValid is false, during construction, no command is posted and no
 * dialog opens.
 */
#include "UI_IPAddressPanel.h"

#include "ControlUtils.h"
#include "CustomCarbonEvent.h"
#include "PDEBundle.h"
#include "UI_DialogWait.h"
#include "UI_TwoWayCommDialog.h"

#include <stdlib.h>
#include <string.h>

namespace {

const ControlID kBidiCheckBoxID = { 'bidi', 10 };
const ControlID kConfigButtonID = { 'conf', 10 };
const short kMinWidth = 250;
const short kMinHeight = 50;

// The caller releases the string, which may be NULL.
CFStringRef BidiString(CFStringRef key)
{
    return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
}

char* CopyOf(const char* text)
{
    // The copy includes the closing zero, so "abc" takes 4 bytes, and is released with free. text
    // must not be NULL; the result is NULL when memory runs out.
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != NULL)
        memcpy(copy, text, length + 1);
    return copy;
}

short RightOf(ControlRef control)
{
    Rect r;
    GetControlBounds(control, &r);
    return r.right;
}

}  // namespace

UI_IPAddressPanel::UI_IPAddressPanel(WindowRef window, ControlRef parent, Rect bounds, const char* address,
                                     const char* printerName, bool bidiMode, bool visible, bool showCheckBox)
    : mAddress(NULL)
    , mPrinterName(NULL)
    , mBidiMode(bidiMode && address != NULL && address[0] != '\0')
    , mValid(false)
    , mAddressText(NULL)
    , mCheckBox(NULL)
    , mAddressCaption(NULL)
    , mSeparator(NULL)
    , mConfigButton(NULL)
    , mPane(NULL)
    , mBounds(bounds)
    , mWindow(window)
    , mDialog(NULL)
    , mChanged(0)
    , mShowCheckBox(showCheckBox)
{
    // The size check in BuildContents sees the bounds after this inset, so the caller must pass at
    // least 254 by 54 pixels to leave the minimum of 250 by 50.
    InsetRect(&mBounds, 2, 2);
    if (CreateUserPaneControl(window, &mBounds, kControlSupportsEmbedding, &mPane) != noErr) {
        mPane = NULL;
        return;
    }
    // Embedding needs a root control in the window, so one is created if the window has none.
    ControlRef root = NULL;
    if (GetRootControl(window, &root) != noErr)
        CreateRootControl(window, &root);
    if (parent != NULL)
        EmbedControl(mPane, parent);
    // The pane stays hidden while it is filled, so the user does not see it half built. If
    // building fails it remains hidden and mValid remains false.
    SetControlVisibility(mPane, false, false);
    if (!BuildContents())
        return;
    // This comes after BuildContents because setIPAddress writes into the text control made there.
    // Without an address the panel starts with the mode off.
    if (address != NULL && address[0] != '\0')
        setIPAddress(address);
    else
        mBidiMode = false;
    if (printerName != NULL && printerName[0] != '\0')
        setPrinterName(printerName);
    SetControlVisibility(mPane, visible, true);
    mValid = true;
}

UI_IPAddressPanel::~UI_IPAddressPanel()
{
    free(mAddress);
    free(mPrinterName);
    // The window may have taken the controls down with it already: only
    // controls still standing in the panel's window are disposed of.
    ControlRef controls[] = { mAddressText, mCheckBox, mAddressCaption, mSeparator, mConfigButton, mPane };
    // The pane stands last in the array: disposing of it also disposes of the controls embedded in
    // it, so they have to go first.
    for (ControlRef c : controls) {
        if (c != NULL && mWindow != NULL && GetControlOwner(c) == mWindow)
            DisposeControl(c);
    }
    delete mDialog;
}

bool UI_IPAddressPanel::BuildContents()
{
    short top = mBounds.top;
    short left = mBounds.left;
    short right = mBounds.right;
    short width = (short)(right - left);
    short height = (short)(mBounds.bottom - top);
    // Here and below, a failure returns at once and leaves the controls made so far in their
    // members, where the destructor finds them.
    if (!PDEBundle::isInitialized() || PDEBundle::GetBundle() == NULL || width < kMinWidth || height < kMinHeight)
        return false;

    CFStringRef useBidi = BidiString(CFSTR("USE_BIDI"));
    Rect row1 = { top, left, (short)(top + 20), (short)(left + width / 2) };
    OSStatus status;
    if (mShowCheckBox) {
        status = CreateCheckBoxControl(mWindow, &row1, useBidi, mBidiMode ? 1 : 0, true, &mCheckBox);
        if (status == noErr) {
            SetControlCommandID(mCheckBox, 'bidi');
            SetControlID(mCheckBox, &kBidiCheckBoxID);
        }
    } else {
        status = CreateStaticTextControl(mWindow, &row1, useBidi, NULL, &mCheckBox);
        // Without a check box the mode can't be switched off by the user, so it is on. mCheckBox
        // then holds a static text, whose value handleBiDi does not read.
        mBidiMode = true;
    }
    // The title is released before the status is tested, so the failure path does not leak it.
    if (useBidi != NULL)
        CFRelease(useBidi);
    if (status != noErr) {
        mCheckBox = NULL;
        return false;
    }
    // Sizing comes before the separator is placed, because RightOf reads the control's current
    // right edge.
    ControlUtils::SizeControl(mCheckBox, mWindow, true);
    EmbedControl(mCheckBox, mPane);

    Rect separator = { top, (short)(RightOf(mCheckBox) + 5), (short)(top + 20), right };
    // A wide title could push the left edge past the right one; the clamp makes the separator
    // empty instead of inverted.
    if (separator.left > separator.right)
        separator.left = separator.right;
    if (CreateSeparatorControl(mWindow, &separator, &mSeparator) != noErr) {
        mSeparator = NULL;
        return false;
    }
    EmbedControl(mSeparator, mPane);

    short row2 = (short)(top + 25);
    CFStringRef addressTitle = BidiString(CFSTR("PRINTER_ADDR"));
    Rect caption = { row2, left, (short)(top + 65), (short)(left + width / 3) };
    status = CreateStaticTextControl(mWindow, &caption, addressTitle, NULL, &mAddressCaption);
    if (addressTitle != NULL)
        CFRelease(addressTitle);
    if (status != noErr) {
        mAddressCaption = NULL;
        return false;
    }
    EmbedControl(mAddressCaption, mPane);
    ControlUtils::setControlFontInfo(mAddressCaption, -1, -1, -1, -1);

    // The text lies between the caption and the 140 pixels kept for the button. With left 0 and
    // the minimum width of 250, a caption ending at 83 gives a text from 88 to 110 and a button
    // from 110 to 250.
    Rect text = { row2, (short)(RightOf(mAddressCaption) + 5), (short)(row2 + 20), (short)(right - 140) };
    if (text.left > text.right)
        text.left = text.right;
    if (CreateStaticTextControl(mWindow, &text, CFSTR(""), NULL, &mAddressText) != noErr) {
        mAddressText = NULL;
        return false;
    }
    EmbedControl(mAddressText, mPane);

    CFStringRef configTitle = BidiString(CFSTR("CONFIG_BTN"));
    Rect button = { text.top, (short)(right - 140), (short)(text.top + 20), right };
    status = CreatePushButtonControl(mWindow, &button, configTitle, &mConfigButton);
    if (configTitle != NULL)
        CFRelease(configTitle);
    if (status != noErr) {
        mConfigButton = NULL;
        return false;
    }
    EmbedControl(mConfigButton, mPane);
    SetControlCommandID(mConfigButton, 'conf');
    SetControlID(mConfigButton, &kConfigButtonID);
    ControlUtils::SizeControl(mConfigButton, mWindow, false);

    // Sets the enabled state of the address controls to match the mode. As mValid is still false,
    // this neither posts nor opens the dialog, but a panel built with the mode on does start with
    // kIPChangedBidiOn set.
    handleBiDi();
    return true;
}

bool UI_IPAddressPanel::isVisible() const
{
    return mPane != NULL && IsControlVisible(mPane);
}

void UI_IPAddressPanel::show()
{
    if (mPane != NULL)
        SetControlVisibility(mPane, true, true);
}

void UI_IPAddressPanel::hide()
{
    if (mPane != NULL)
        SetControlVisibility(mPane, false, true);
}

void UI_IPAddressPanel::setIPAddress(const char* address)
{
    // The old copy is freed before the new one is made, so address must not point to the panel's
    // own mAddress.
    free(mAddress);
    mAddress = NULL;
    if (address == NULL || address[0] == '\0')
        return;
    mAddress = CopyOf(address);
    if (mAddress == NULL)
        return;
    if (mAddressText != NULL) {
        ControlUtils::SetControlTitle(mAddressText, mAddress);
        Draw1Control(mAddressText);
    }
    // An open dialog is kept on the same address as the panel.
    if (mDialog != NULL)
        mDialog->setServerName(mAddress);
}

void UI_IPAddressPanel::setPrinterName(const char* printerName)
{
    free(mPrinterName);
    mPrinterName = NULL;
    if (printerName == NULL || printerName[0] == '\0')
        return;
    mPrinterName = CopyOf(printerName);
    if (mPrinterName != NULL && mDialog != NULL)
        mDialog->setPrinterName(mPrinterName);
}

void UI_IPAddressPanel::enableBidiUI(bool enable)
{
    // The configure button is left out, so an address can still be entered while the mode is off.
    ControlRef controls[] = { mAddressText, mAddressCaption };
    for (ControlRef c : controls) {
        if (c == NULL)
            continue;
        if (enable)
            EnableControl(c);
        else
            DisableControl(c);
    }
}

bool UI_IPAddressPanel::handleBiDi()
{
    if (mCheckBox == NULL)
        return false;
    // Without a check box the mode requested is always on.
    bool mode = !mShowCheckBox || GetControl32BitValue(mCheckBox) != 0;
    if (switchBidiMode(mode)) {
        // The flag records a switch to on. A switch to off is made known by the posted command
        // alone.
        mChanged |= kIPChangedBidiOn;
        return true;
    }
    return false;
}

bool UI_IPAddressPanel::switchBidiMode(bool on)
{
    // Set before the dialog runs: HandleIPAddressPanelEvent compares the box with this field, so a
    // repeated hit during the modal loop finds them equal and does not start a second switch.
    mBidiMode = on;
    bool post = true;
    bool result = on;
    // Two-way mode needs an address. With none stored, OK in the dialog supplies one and the mode
    // stays on; any other result turns the mode off, clears the box and posts
    // kBidiModeChangedCommand.
    if (on && mAddress == NULL && mValid) {
        result = ShowTwoWayCommuncationsDialog() == kDialogResultOK;
        // After OK the dialog has posted 'IPcm' instead.
        post = !result;
        if (!result && mShowCheckBox && mCheckBox != NULL)
            SetControl32BitValue(mCheckBox, 0);
    }
    mBidiMode = result;
    enableBidiUI(result);
    if (post)
        Post(kBidiModeChangedCommand);
    return result;
}

bool UI_IPAddressPanel::setCheckBoxState(bool on)
{
    if (!mShowCheckBox || mCheckBox == NULL)
        return false;
    // Setting the value from code is followed by an explicit handleBiDi, which applies it as a
    // click would. Turning the box on without an address can therefore open the dialog, and the
    // answer is the mode that results.
    SetControl32BitValue(mCheckBox, on ? 1 : 0);
    return handleBiDi();
}

unsigned long UI_IPAddressPanel::ShowTwoWayCommuncationsDialog()
{
    // A dialog that can't be built counts as cancelled, so switchBidiMode turns the mode back off.
    unsigned long result = kDialogResultCancel;
    if (mDialog == NULL)
        mDialog = new UI_TwoWayCommDialog(mWindow, mAddress, mPrinterName, false);
    else
        mDialog->setServerName(mAddress != NULL ? mAddress : "");
    if (!mDialog->isValid())
        return result;
    char address[kTwoWayTextSize] = "";
    result = mDialog->waitforResults(address);
    if (result == kDialogResultOK) {
        // The address and its flag are in place before the command goes out, so a handler of the
        // command can fetch them with IPAddressHasChanged.
        setIPAddress(address);
        mChanged |= kIPChangedAddress;
        Post(kIPAddressEnteredCommand);
    }
    // The dialog lives for one run; the next call builds a new one from the stored address and
    // printer name.
    delete mDialog;
    mDialog = NULL;
    return result;
}

bool UI_IPAddressPanel::IPAddressHasChanged(char* out)
{
    if (mChanged == 0)
        return false;
    // Answers true just for an entered address. With mChanged at 0x2 the call returns false and
    // leaves out alone; with 0x3 it returns true and fills out. Both flags are cleared either way,
    // so a second call returns false.
    bool entered = (mChanged & kIPChangedAddress) != 0;
    if (entered && out != NULL) {
        out[0] = '\0';
        if (mAddress != NULL) {
            // out must have room for kTwoWayTextSize bytes. strncpy adds no closing zero when the
            // text fills its limit, so the last byte is set by hand.
            strncpy(out, mAddress, kTwoWayTextSize - 1);
            out[kTwoWayTextSize - 1] = '\0';
        }
    }
    mChanged = 0;
    return entered;
}

void UI_IPAddressPanel::Post(UInt32 commandID)
{
    if (!mValid)
        return;
    HICommand command;
    // Clears the fields that are not set here, so the receiver does not read stray values.
    memset(&command, 0, sizeof(command));
    command.commandID = commandID;
    CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
    event.send(NULL, kEventPriorityHigh);
}

OSStatus UI_IPAddressPanel::HandleIPAddressPanelEvent(EventHandlerCallRef, EventRef event)
{
    // A hidden panel leaves events to other handlers.
    if (!isVisible())
        return eventNotHandledErr;
    ControlRef control = NULL;
    if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control) != noErr ||
        control == NULL)
        return eventNotHandledErr;
    ControlID id;
    if (GetControlID(control, &id) != noErr)
        return eventNotHandledErr;
    if (id.signature == kBidiCheckBoxID.signature && id.id == kBidiCheckBoxID.id) {
        // Only once the box has toggled (the hit), and once per change: the
        // click before the toggle, and the same hit reaching a second
        // handler of the pane, would switch the mode back and forth.
        if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit && mCheckBox != NULL &&
            (GetControl32BitValue(mCheckBox) != 0) != mBidiMode)
            handleBiDi();
        return eventNotHandledErr;
    }
    if (id.signature == kConfigButtonID.signature && id.id == kConfigButtonID.id) {
        ShowTwoWayCommuncationsDialog();
        return noErr;
    }
    return eventNotHandledErr;
}

OSStatus UI_IPAddressPanel::IPAddressPanelEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData)
{
    UI_IPAddressPanel* panel = static_cast<UI_IPAddressPanel*>(userData);
    if (panel != NULL)
        panel->HandleIPAddressPanelEvent(callRef, event);
    // The panel's own answer is dropped, so the event goes on to further handlers even after the
    // configure button has opened the dialog.
    return eventNotHandledErr;
}
