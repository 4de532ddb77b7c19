/*
 * Builds a modal alert from a nib window, waits for a button and reports which one ended it. A
 * constructor stores the texts and, if there is a message, has initRefs create the window and fill
 * its controls; mInitialized turns true only when that has succeeded. The TellUser overloads each
 * put an alert on the stack and pass it to Run, which shows it, waits and settles the result. The
 * destructor releases the texts, the window and the nib reference.
 */
#include "UI_NUVAlert.h"

#include "PDEBundle.h"

namespace {

const ControlID kMessageID = { 'alrt', 1 };
const ControlID kExplanationID = { 'alrt', 2 };
const short kSmallFontSize = 11;

// The caller owns the new string. NULL comes back for NULL text and also when the bytes are not
// valid in the application encoding, in which case a message counts as not given.
CFStringRef MakeString(const char* text)
{
    if (text == NULL)
        return NULL;
    return CFStringCreateWithCString(kCFAllocatorDefault, text, NUVGetApplicationEncoding());
}

void SetText(ControlRef control, CFStringRef text)
{
    SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text);
}

}  // namespace

UI_NUVAlert::UI_NUVAlert(CFStringRef message, CFStringRef explanation, unsigned long flags, WindowRef parent,
                         CFStringRef okTitle, CFStringRef cancelTitle)
    : UI_DialogWait(parent)
    , mNib(NULL)
    , mInitialized(false)
    , mExplanation(explanation)
    , mMessage(message)
    , mFlags((UInt32)flags)
{
    if (mMessage != NULL)
        initRefs(okTitle, cancelTitle);
}

UI_NUVAlert::UI_NUVAlert(const char* message, const char* explanation, unsigned long flags, WindowRef parent)
    : UI_DialogWait(parent)
    , mNib(NULL)
    , mInitialized(false)
    , mExplanation(NULL)
    , mMessage(NULL)
    , mFlags((UInt32)flags)
{
    setCFStrings(message, explanation);
    if (mMessage != NULL)
        initRefs(NULL, NULL);
}

UI_NUVAlert::~UI_NUVAlert()
{
    // The handler goes before the window it was installed on. mWindow is cleared below because the
    // base destructor still runs after this one.
    removeEventHandler();
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mWindow != NULL)
        DisposeWindow(mWindow);
    mWindow = NULL;
    if (mMessage != NULL)
        CFRelease(mMessage);
    if (mExplanation != NULL)
        CFRelease(mExplanation);
}

// Overwrites both members without releasing them, so it may run only while they are NULL, as in
// the constructor.
void UI_NUVAlert::setCFStrings(const char* message, const char* explanation)
{
    mMessage = MakeString(message);
    mExplanation = MakeString(explanation);
}

void UI_NUVAlert::initRefs(CFStringRef okTitle, CFStringRef cancelTitle)
{
    if (!PDEBundle::isInitialized() || PDEBundle::GetBundle() == NULL)
        return;
    if (CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("AlertUI"), &mNib) != noErr) {
        mNib = NULL;
        return;
    }
    bool twoLines = mExplanation != NULL;
    // Never a sheet on a sheet: over a sheet (or over nothing) the alert is a
    // dialog of its own.
    CFStringRef name;
    // With an explanation, a plain parent window gives "Two Line Sheet", while a parent that is
    // itself a sheet gives "Two Line".
    if (mParent != NULL && !isSheet(mParent))
        name = twoLines ? CFSTR("Two Line Sheet") : CFSTR("One Line Sheet");
    else
        name = twoLines ? CFSTR("Two Line") : CFSTR("One Line");
    if (CreateWindowFromNib(mNib, name, &mWindow) != noErr) {
        mWindow = NULL;
        return;
    }
    installEventHandler(mWindow);

    // Standard titles come first so that a title given by the caller replaces them.
    setStandardButtonTitles();
    ControlRef cancel = getControlByID('canc', 0);
    // Flags of 0x201, for example, hide Cancel and shrink the explanation but leave the message
    // font alone, since 0x100 is not set.
    if (cancel != NULL && (mFlags & kAlertFlagHideCancel) != 0)
        SetControlVisibility(cancel, false, true);
    ControlRef ok = getControlByID(kDialogResultOK, 0);
    if (ok != NULL && okTitle != NULL)
        SetControlTitleWithCFString(ok, okTitle);
    if (cancel != NULL && cancelTitle != NULL)
        SetControlTitleWithCFString(cancel, cancelTitle);

    ControlRef message = getControlByID(kMessageID.signature, kMessageID.id);
    if (message != NULL) {
        if ((mFlags & kAlertFlagSmallMessage) != 0)
            setFontInfo(message, 0, kSmallFontSize, 0);
        SetText(message, mMessage);
    }
    ControlRef explanation = getControlByID(kExplanationID.signature, kExplanationID.id);
    if (explanation != NULL && mExplanation != NULL) {
        if ((mFlags & kAlertFlagSmallExplanation) != 0)
            setFontInfo(explanation, 0, kSmallFontSize, 0);
        SetText(explanation, mExplanation);
    }
    mInitialized = true;
}

unsigned long UI_NUVAlert::Run(UI_NUVAlert& alert)
{
    if (!alert.isInitialized())
        return kDialogResultNotBuilt;
    alert.show();
    alert.waitForUser();
    // A loop that ended without either button (it could not run) counts as
    // a cancel, never as an OK the user did not give.
    if (alert.getResult() != kDialogResultOK && alert.getResult() != kDialogResultCancel) {
        alert.hide();
        alert.setResult(kDialogResultCancel);
    }
    return alert.getResult();
}

unsigned long UI_NUVAlert::TellUser(CFStringRef message, unsigned long flags, WindowRef parent, CFStringRef okTitle)
{
    // The NULL explanation selects a one-line window. The alert drops its reference to the message
    // on return, so a caller that needs the string afterwards must hold one of its own.
    UI_NUVAlert alert(message, NULL, flags, parent, okTitle, NULL);
    return Run(alert);
}

unsigned long UI_NUVAlert::TellUser(CFStringRef message, CFStringRef explanation, unsigned long flags, WindowRef parent,
                                    CFStringRef okTitle, CFStringRef cancelTitle)
{
    UI_NUVAlert alert(message, explanation, flags, parent, okTitle, cancelTitle);
    return Run(alert);
}

unsigned long UI_NUVAlert::TellUser(const char* message, unsigned long flags, WindowRef parent)
{
    UI_NUVAlert alert(message, NULL, flags, parent);
    return Run(alert);
}

unsigned long UI_NUVAlert::TellUser(const char* message, const char* explanation, unsigned long flags, WindowRef parent)
{
    UI_NUVAlert alert(message, explanation, flags, parent);
    return Run(alert);
}
