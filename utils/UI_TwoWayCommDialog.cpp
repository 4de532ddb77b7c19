/*
 * Asks the user for a server address in a modal window and hands back the text confirmed with OK.
 * Address and printer name are kept in fixed buffers; show copies them into the edit fields, and
 * onOK copies the address field back. validateInput judges the typed text and explains a refusal
 * in an alert. waitforResults runs one round and reads mWaitResult, which onOK and onCancel set,
 * while ShowTwoWayCommDialog wraps building, running and disposal in one call.
 */
#include "UI_TwoWayCommDialog.h"

#include "PDEBundle.h"
#include "UI_NUVAlert.h"

#include <string.h>

namespace {

const ControlID kAddressFieldID = { 'paed', 0 };
const ControlID kPrinterFieldID = { 'pnam', 0 };
const short kSmallFontSize = 11;

// The buffer must hold kTwoWayTextSize bytes: a text of 300 bytes is cut to 255, with the
// terminator at index 255. Source and buffer must not be the same, since the first byte is cleared
// before the text is read.
void CopyText(char* buffer, const char* text)
{
    buffer[0] = '\0';
    if (text == NULL)
        return;
    size_t length = strnlen(text, kTwoWayTextSize - 1);
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The caller owns the result, which may be NULL: initializeStrings releases it, while
// validateInput leaves that to the alert.
CFStringRef BidiString(const char* key)
{
    CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingASCII);
    if (k == NULL)
        return NULL;
    CFStringRef s = PDEBundle::GetLocalizedCFStringFromFile(k, CFSTR("BidiStrings"));
    CFRelease(k);
    return s;
}

void SetFieldText(ControlRef field, const char* text)
{
    if (field == NULL)
        return;
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text != NULL ? text : "", NUVGetApplicationEncoding());
    // Text that is not valid in the application encoding shows as an empty field. The constant is
    // retained to balance the release below.
    if (s == NULL)
        s = (CFStringRef)CFRetain(CFSTR(""));
    SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof(s), &s);
    CFRelease(s);
    Draw1Control(field);
}

}  // namespace

UI_TwoWayCommDialog::UI_TwoWayCommDialog(WindowRef parent, const char* address, const char* printerName, bool allowEmpty)
    : UI_DialogWait(parent)
    , mAddressField(NULL)
    , mPrinterField(NULL)
    , mNib(NULL)
    , mWaitResult(0)
    , mValid(false)
    , mAllowEmpty(allowEmpty)
{
    CopyText(mServerAddress, address);
    CopyText(mPrinterName, printerName);
    mValid = InitializeUI();
}

UI_TwoWayCommDialog::~UI_TwoWayCommDialog()
{
    removeEventHandler();
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mWindow != NULL)
        DisposeWindow(mWindow);
    mWindow = NULL;
}

// Changes only the stored address, which reaches the screen at the next show; setServerNameField
// changes the visible field instead.
void UI_TwoWayCommDialog::setServerName(const char* address)
{
    CopyText(mServerAddress, address);
}

void UI_TwoWayCommDialog::setPrinterName(const char* printerName)
{
    CopyText(mPrinterName, printerName);
}

// On failure, whatever was already created stays in mNib and mWindow for the destructor to dispose
// of.
bool UI_TwoWayCommDialog::InitializeUI()
{
    if (!PDEBundle::isInitialized() || PDEBundle::GetBundle() == NULL)
        return false;
    if (CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("BidiUI"), &mNib) != noErr) {
        mNib = NULL;
        return false;
    }
    if (CreateWindowFromNib(mNib, CFSTR("Two Way Communcations"), &mWindow) != noErr) {
        mWindow = NULL;
        return false;
    }
    setStandardButtonTitles();
    mAddressField = getControlByID(kAddressFieldID.signature, kAddressFieldID.id);
    mPrinterField = getControlByID(kPrinterFieldID.signature, kPrinterFieldID.id);
    if (mAddressField == NULL || mPrinterField == NULL)
        return false;
    CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("TWO_WAY_TITLE"));
    if (title != NULL) {
        // A result equal to the key is no real title, so the window then keeps the one from the
        // nib.
        if (CFStringCompare(title, CFSTR("TWO_WAY_TITLE"), 0) != kCFCompareEqualTo)
            SetWindowTitleWithCFString(mWindow, title);
        CFRelease(title);
    }
    installEventHandler(mWindow);
    initializeStrings();
    return true;
}

void UI_TwoWayCommDialog::initializeStrings()
{
    static const struct {
        OSType signature;
        const char* key;
        bool small;
    } kTexts[] = {
        { 'pncp', "PRINTER_NAME", false }, { 'pacp', "PRINTER_ADDR", false }, { 'pdcp', "IP_OR_DNS_NAME", true },
        { 'ptit', "ENTER_TWO_WAY", false }, { 'pres', "NO_IP_ADDRESS", true },
    };
    for (const auto& t : kTexts) {
        ControlRef control = getControlByID(t.signature, 0);
        if (control == NULL)
            continue;
        if (t.small)
            setFontInfo(control, 0, kSmallFontSize, 0);
        CFStringRef text = BidiString(t.key);
        if (text != NULL) {
            SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text);
            CFRelease(text);
        }
    }
}

ControlRef UI_TwoWayCommDialog::getControlByID(unsigned long signature, int id)
{
    return UI_DialogWait::getControlByID(signature, id);
}

void UI_TwoWayCommDialog::setServerNameField(const char* address)
{
    SetFieldText(mAddressField, address);
}

void UI_TwoWayCommDialog::setPrinterField(const char* printerName)
{
    SetFieldText(mPrinterField, printerName);
}

long UI_TwoWayCommDialog::fieldLength()
{
    if (mAddressField == NULL)
        return 0;
    Size size = 0;
    if (GetControlDataSize(mAddressField, kControlEntireControl, kControlEditTextTextTag, &size) != noErr || size < 0)
        return 0;
    return (long)size;
}

// Returns the field's full length in bytes even when less reaches the buffer, so a caller can tell
// that a text of 300 bytes did not fit. A NULL buffer just asks for the length.
long UI_TwoWayCommDialog::getServerNameField(char* out)
{
    long length = fieldLength();
    if (length == 0 && !mAllowEmpty)
        return 0;
    if (out == NULL)
        return length;
    Size copied = 0;
    if (length > 0 && GetControlData(mAddressField, kControlEntireControl, kControlEditTextTextTag, kTwoWayTextSize - 1, out,
                                     &copied) != noErr)
        copied = 0;
    // Keeps the index of the terminator between 0 and 255; a count outside that range gives an
    // empty text.
    if (copied < 0 || copied > kTwoWayTextSize - 1)
        copied = 0;
    out[copied] = '\0';
    return length;
}

bool UI_TwoWayCommDialog::validateAddress(char* address)
{
    if (address == NULL || address[0] == '\0')
        return false;
    // ASCII classification: the user's text in the application encoding
    // must not slip letters of another script into a host name.
    for (const unsigned char* p = (const unsigned char*)address; *p != '\0'; ++p) {
        unsigned char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Returns 1 to accept the input, -1 if the user cancelled the alert and 0 after any other answer
// to it.
int UI_TwoWayCommDialog::validateInput()
{
    const char* messageKey = NULL;
    long length = fieldLength();
    if (length > 0) {
        char address[kTwoWayTextSize];
        // Text that does not fit the address buffer is refused rather than
        // cut into another host's name.
        if (length < kTwoWayTextSize && getServerNameField(address) == length && validateAddress(address))
            return 1;
        messageKey = "INVALID_IP_ADDRESS";
    } else {
        if (mAllowEmpty)
            return 1;
        SysBeep(1);
        messageKey = "IP_NOT_CONFIG";
    }
    CFStringRef message = BidiString(messageKey);
    CFStringRef explanation = BidiString("PRESS_OKAY");
    // The alert takes over both strings, so they are not released here. Its Cancel button stays
    // visible because kAlertFlagHideCancel is not passed, and the -1 result depends on that
    // button.
    unsigned long answer = UI_NUVAlert::TellUser(message, explanation, kAlertFlagSmallExplanation | 0x2, mWindow, NULL, NULL);
    return answer == kDialogResultCancel ? -1 : 0;
}

void UI_TwoWayCommDialog::onOK()
{
    mWaitResult = kDialogResultOK;
    // Starts empty because getServerNameField leaves the buffer untouched when the field is empty
    // and that is not allowed.
    char address[kTwoWayTextSize] = "";
    getServerNameField(address);
    CopyText(mServerAddress, address);
    hide();
    UI_DialogWait::onOK();
}

void UI_TwoWayCommDialog::onCancel()
{
    // The stored address is left alone, so the next show offers it again in place of the abandoned
    // edits.
    mWaitResult = kDialogResultCancel;
    hide();
    UI_DialogWait::onCancel();
}

void UI_TwoWayCommDialog::show()
{
    setPrinterField(mPrinterName);
    setServerNameField(mServerAddress);
    if (mAddressField != NULL) {
        ActivateControl(mAddressField);
        SetKeyboardFocus(mWindow, mAddressField, kControlEditTextPart);
    }
    UI_DialogWait::show();
}

unsigned long UI_TwoWayCommDialog::waitforResults(char* out)
{
    // Both results are cleared first; otherwise an OK from an earlier round would pass for an
    // answer if the loop could not run.
    mWaitResult = 0;
    setResult(0);
    show();
    waitForUser();
    if (mWaitResult != kDialogResultOK) {
        // Ended without OK (Cancel, or a loop that could not run).
        if (mWaitResult != kDialogResultCancel)
            hide();
        mWaitResult = kDialogResultCancel;
        return mWaitResult;
    }
    if (out != NULL)
        CopyText(out, mServerAddress);
    return mWaitResult;
}

bool UI_TwoWayCommDialog::ShowTwoWayCommDialog(const char* address, const char* printerName, char* out, WindowRef parent,
                                               bool allowEmpty)
{
    // False covers a missing buffer, a dialog that could not be built and a cancel alike; the
    // buffer is written only after OK.
    if (out == NULL)
        return false;
    UI_TwoWayCommDialog dialog(parent, address, printerName, allowEmpty);
    if (!dialog.isValid())
        return false;
    return dialog.waitforResults(out) == kDialogResultOK;
}
