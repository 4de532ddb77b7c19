/*
 * Builds an alert window from a nib, fills in its texts and button titles, stretches it to fit the
 * wrapped text, then runs it modally and returns the user's choice. The static TellUser forms each
 * put an alert on the stack and pass it to Run, so the window and texts last just for that call.
 * Both constructors lead to initRefs, which sets mInitialized as its last step; Run shows nothing
 * unless that flag is set. The event handler, the modal wait and the stored result come from
 * UI_DialogWait.
 */
#include "UI_NUVAlert.h"

#include "PDEBundle.h"

namespace {

const ControlID kMessageID = { 'alrt', 1 };
const ControlID kExplanationID = { 'alrt', 2 };
const short kSmallFontSize = 11;

// NULL stays NULL, which the constructor then treats as an absent text. The caller owns a non-NULL
// result.
CFStringRef MakeString(const char* text)
{
    if (text == NULL)
        return NULL;
    return CFStringCreateWithCString(kCFAllocatorDefault, text, NUVGetApplicationEncoding());
}

void SetText(ControlRef control, CFStringRef text)
{
    // The tag's data is the string reference itself, hence the address and size of the variable
    // rather than of the characters.
    SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text);
}

// Keeps the window's bottom well inside 16-bit coordinates.
const SInt16 kMaxWindowHeight = 4000;

// A text that needs more lines than its box holds, as the standard alert
// does: the box grows to the text's wrapped height, every control below it
// moves down by as much and the window grows with it.
void FitTextHeight(WindowRef window, ControlRef text)
{
    SInt16 needed = 0;
    if (GetControlData(text, kControlEntireControl, kControlStaticTextTextHeightTag, sizeof(needed), &needed, NULL) !=
        noErr)
        return;
    Rect box, content;
    GetControlBounds(text, &box);
    if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr)
        return;
    // A box 32 high whose text needs 48 gives a grow of 16. In a window already 3990 high the room
    // is 10, so grow is cut to 10.
    SInt32 grow = (SInt32)needed - (box.bottom - box.top);
    SInt32 room = kMaxWindowHeight - (content.bottom - content.top);
    if (grow > room)
        grow = room;
    // Zero or less means that the text already fits or the window is at its limit; a box is never
    // shrunk.
    if (grow <= 0)
        return;
    ControlRef root = NULL;
    UInt16 count = 0;
    if (GetRootControl(window, &root) != noErr || CountSubControls(root, &count) != noErr)
        return;
    // Subcontrol indexes start at 1. The test against box.bottom needs the old bottom edge, so the
    // box itself is enlarged only after this loop.
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef other = NULL;
        Rect r;
        if (GetIndexedSubControl(root, i, &other) != noErr || other == text)
            continue;
        GetControlBounds(other, &r);
        if (r.top >= box.bottom)
            MoveControl(other, r.left, (SInt16)(r.top + grow));
    }
    box.bottom = (SInt16)(box.bottom + grow);
    SetControlBounds(text, &box);
    content.bottom = (SInt16)(content.bottom + grow);
    SetWindowBounds(window, kWindowContentRgn, &content);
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
    // Without a message mInitialized stays false and Run answers kDialogResultNotBuilt.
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
    // The strings must exist before initRefs, which picks the window layout by whether
    // mExplanation is NULL.
    setCFStrings(message, explanation);
    if (mMessage != NULL)
        initRefs(NULL, NULL);
}

UI_NUVAlert::~UI_NUVAlert()
{
    // The handler is removed while its window still exists.
    removeEventHandler();
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mWindow != NULL)
        DisposeWindow(mWindow);
    // The base destructor runs after this one and must not find a pointer to the disposed window.
    mWindow = NULL;
    if (mMessage != NULL)
        CFRelease(mMessage);
    if (mExplanation != NULL)
        CFRelease(mExplanation);
}

void UI_NUVAlert::setCFStrings(const char* message, const char* explanation)
{
    mMessage = MakeString(message);
    mExplanation = MakeString(explanation);
}

void UI_NUVAlert::initRefs(CFStringRef okTitle, CFStringRef cancelTitle)
{
    // Each early return here leaves mInitialized false; the destructor still frees whatever was
    // created up to that point.
    if (!PDEBundle::isInitialized() || PDEBundle::GetBundle() == NULL)
        return;
    if (CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("AlertUI"), &mNib) != noErr) {
        mNib = NULL;
        return;
    }
    // An empty but non-NULL explanation still selects a two-line layout.
    bool twoLines = mExplanation != NULL;
    // Never a sheet on a sheet: over a sheet (or over nothing) the alert is a
    // dialog of its own.
    CFStringRef name;
    if (mParent != NULL && !isSheet(mParent))
        name = twoLines ? CFSTR("Two Line Sheet") : CFSTR("One Line Sheet");
    else
        name = twoLines ? CFSTR("Two Line") : CFSTR("One Line");
    if (CreateWindowFromNib(mNib, name, &mWindow) != noErr) {
        mWindow = NULL;
        return;
    }
    installEventHandler(mWindow);

    setStandardButtonTitles();
    // The button's control signature is 'canc', while its result code is 'not!'. The OK button
    // uses 'ok  ' for both.
    ControlRef cancel = getControlByID('canc', 0);
    if (cancel != NULL && (mFlags & kAlertFlagHideCancel) != 0)
        SetControlVisibility(cancel, false, true);
    ControlRef ok = getControlByID(kDialogResultOK, 0);
    // Custom titles come after setStandardButtonTitles so that they replace the standard ones;
    // NULL keeps the standard title.
    if (ok != NULL && okTitle != NULL)
        SetControlTitleWithCFString(ok, okTitle);
    if (cancel != NULL && cancelTitle != NULL)
        SetControlTitleWithCFString(cancel, cancelTitle);

    ControlRef message = getControlByID(kMessageID.signature, kMessageID.id);
    if (message != NULL) {
        // Font and text are both set before FitTextHeight measures the control, since either
        // changes the wrapped height.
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
    // The texts wrap in their boxes; the alert grows until every line fits,
    // the message first (the explanation below it moves with it).
    if (message != NULL)
        FitTextHeight(mWindow, message);
    if (explanation != NULL && mExplanation != NULL)
        FitTextHeight(mWindow, explanation);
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
    // The alert's destructor releases the message even when no window was built, so the caller
    // must not release it afterwards. The button titles are not released here and remain the
    // caller's.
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
