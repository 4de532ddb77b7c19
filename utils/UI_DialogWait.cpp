/*
 * Runs a window modally and turns its button commands into a stored result. installEventHandler
 * must come before waitForUser, because waitDialogHandler is what calls onOK or onCancel, and
 * these end the loop. OK passes through validateInput first, which a subclass can override to
 * refuse it. mWindow starts NULL and has to be set before the loop runs; until then show, hide and
 * the control lookups do nothing.
 */
#include "UI_DialogWait.h"

#include "ControlUtils.h"
#include "PDEBundle.h"

#include <string.h>

namespace {

const ControlID kOKButtonID = { kDialogResultOK, 0 };
// This signature finds the button in the window. The command that cancels is a different code,
// kDialogResultCancel ('not!').
const ControlID kCancelButtonID = { 'canc', 0 };

CFStringRef DialogsString(CFStringRef key)
{
    return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("Dialogs"));
}

}  // namespace

UI_DialogWait::UI_DialogWait(WindowRef parent)
    : mWindow(NULL)
    , mResult(0)
    , mParent(parent)
    , mHandlerRef(NULL)
    , mHandlerUPP(NULL)
{
}

UI_DialogWait::~UI_DialogWait()
{
    // The installed handler carries this object as its user data, so it must be gone before the
    // object is.
    removeEventHandler();
}

bool UI_DialogWait::isSheet(WindowRef window)
{
    if (window == NULL)
        return false;
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) != noErr)
        return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

OSStatus UI_DialogWait::installEventHandler(WindowRef window)
{
    // A second call keeps the first handler and answers noErr, whichever window it is given.
    if (mHandlerRef != NULL)
        return noErr;
    static const EventTypeSpec kCommandEvent = { kEventClassCommand, kEventCommandProcess };
    mHandlerUPP = NewEventHandlerUPP(waitDialogHandler);
    OSStatus status = InstallEventHandler(GetWindowEventTarget(window), mHandlerUPP, 1, &kCommandEvent, this, &mHandlerRef);
    if (status != noErr) {
        mHandlerRef = NULL;
        // On failure both handler fields return to NULL, so a later call can try again and
        // removeEventHandler has nothing to undo.
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = NULL;
    }
    return status;
}

void UI_DialogWait::removeEventHandler()
{
    // The handler goes before the UPP it calls through. Clearing both fields makes a repeated call
    // harmless.
    if (mHandlerRef != NULL) {
        RemoveEventHandler(mHandlerRef);
        mHandlerRef = NULL;
    }
    if (mHandlerUPP != NULL) {
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = NULL;
    }
}

OSStatus UI_DialogWait::waitForUser()
{
    return RunAppModalLoopForWindow(mWindow);
}

OSStatus UI_DialogWait::waitDialogHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    UI_DialogWait* dialog = static_cast<UI_DialogWait*>(userData);
    if (dialog == NULL || GetEventKind(event) != kEventCommandProcess)
        return eventNotHandledErr;
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr)
        return eventNotHandledErr;
    if (command.commandID == kDialogResultCancel) {
        dialog->onCancel();
        return noErr;
    }
    if (command.commandID == kDialogResultOK) {
        // A verdict of 0 calls neither method, so the dialog stays open, yet the command still
        // counts as handled.
        int verdict = dialog->validateInput();
        if (verdict == 1)
            dialog->onOK();
        else if (verdict == -1)
            dialog->onCancel();
        return noErr;
    }
    return eventNotHandledErr;
}

int UI_DialogWait::validateInput()
{
    return 1;
}

void UI_DialogWait::onOK()
{
    hide();
    // The result is stored before the loop is told to quit, so it is in place when waitForUser
    // returns.
    mResult = kDialogResultOK;
    QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::onCancel()
{
    hide();
    mResult = kDialogResultCancel;
    QuitAppModalLoopForWindow(mWindow);
}

void UI_DialogWait::show()
{
    if (mWindow == NULL)
        return;
    // A sheet without a parent to hang from would never be seen while the
    // modal loop waits for it: it is shown as a plain window instead.
    if (isSheet(mWindow) && mParent != NULL && ShowSheetWindow(mWindow, mParent) == noErr)
        return;
    // Also reached when ShowSheetWindow fails, so the user still gets a window to answer.
    SelectWindow(mWindow);
    ShowWindow(mWindow);
}

void UI_DialogWait::hide()
{
    if (mWindow == NULL)
        return;
    // The window class alone does not settle how to hide it: show may have put a sheet up as a
    // plain window, which then has no sheet parent and needs HideWindow.
    WindowRef sheetParent = NULL;
    if (isSheet(mWindow) && GetSheetWindowParent(mWindow, &sheetParent) == noErr && sheetParent != NULL)
        HideSheetWindow(mWindow);
    else
        HideWindow(mWindow);
}

OSStatus UI_DialogWait::enableOK(bool enable)
{
    ControlRef button = getControlByID(kOKButtonID.signature, kOKButtonID.id);
    // A dialog without this button is no error.
    if (button == NULL)
        return noErr;
    return enable ? EnableControl(button) : DisableControl(button);
}

OSStatus UI_DialogWait::enableCancel(bool enable)
{
    ControlRef button = getControlByID(kCancelButtonID.signature, kCancelButtonID.id);
    if (button == NULL)
        return noErr;
    return enable ? EnableControl(button) : DisableControl(button);
}

OSStatus UI_DialogWait::setFontInfo(ControlRef control, short font, short size, short style)
{
    if (control == NULL)
        return paramErr;
    ControlFontStyleRec rec;
    // If the current style can't be read, the record starts from zero, so no flag is set for a
    // field that was not given.
    if (GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(rec), &rec, NULL) != noErr)
        memset(&rec, 0, sizeof(rec));
    // A negative argument leaves its field alone, while 0 is a real value. For example, -1, 10, -1
    // changes the size to 10 and adds just kControlUseSizeMask.
    if (font >= 0) {
        rec.font = font;
        rec.flags |= kControlUseFontMask;
    }
    if (size >= 0) {
        rec.size = size;
        rec.flags |= kControlUseSizeMask;
    }
    if (style >= 0) {
        rec.style = style;
        rec.flags |= kControlUseFaceMask;
    }
    return SetControlFontStyle(control, &rec);
}

ControlRef UI_DialogWait::getControlByID(unsigned long signature, int id)
{
    if (mWindow == NULL)
        return NULL;
    ControlID controlID = { (OSType)signature, (SInt32)id };
    ControlRef control = NULL;
    if (GetControlByID(mWindow, &controlID, &control) != noErr)
        return NULL;
    return control;
}

void UI_DialogWait::setStandardButtonTitles()
{
    ControlRef ok = getControlByID(kOKButtonID.signature, kOKButtonID.id);
    if (ok != NULL) {
        CFStringRef title = DialogsString(CFSTR("OK"));
        // Without a localized string the button keeps the title it has. The string is released
        // once set, and sizing follows the new title.
        if (title != NULL) {
            SetControlTitleWithCFString(ok, title);
            CFRelease(title);
            ControlUtils::SizeControl(ok, mWindow, true);
        }
    }
    ControlRef cancel = getControlByID(kCancelButtonID.signature, kCancelButtonID.id);
    if (cancel != NULL) {
        CFStringRef title = DialogsString(CFSTR("Cancel"));
        if (title != NULL) {
            SetControlTitleWithCFString(cancel, title);
            CFRelease(title);
            ControlUtils::SizeControl(cancel, mWindow, false);
        }
    }
}
