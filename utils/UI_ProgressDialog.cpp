/*
 * Loads a progress window from a nib and lets the caller change its title and caption while work
 * goes on. The constructor sets the first texts through update, which can be called again later
 * and does nothing without a window.
 */
#include "UI_ProgressDialog.h"

#include "PDEBundle.h"

namespace {

const ControlID kCaptionID = { 'capt', 1 };

}  // namespace

UI_ProgressDialog::UI_ProgressDialog(CFStringRef title, CFStringRef caption)
    : UI_DialogWait(NULL)
    , mValid(false)
    , mNib(NULL)
{
    if (PDEBundle::isInitialized() && PDEBundle::GetBundle() != NULL &&
        CreateNibReferenceWithCFBundle(PDEBundle::GetBundle(), CFSTR("BidiUI"), &mNib) == noErr) {
        if (CreateWindowFromNib(mNib, CFSTR("Progress Dialog"), &mWindow) != noErr)
            mWindow = NULL;
        setStandardButtonTitles();
        mValid = mWindow != NULL;
    } else {
        mNib = NULL;
    }
    update(title, caption);
}

UI_ProgressDialog::~UI_ProgressDialog()
{
    removeEventHandler();
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mWindow != NULL)
        DisposeWindow(mWindow);
    mWindow = NULL;
}

OSStatus UI_ProgressDialog::update(CFStringRef title, CFStringRef caption)
{
    if (mWindow == NULL)
        return noErr;
    // NULL for either text leaves the one on screen unchanged.
    if (title != NULL)
        SetWindowTitleWithCFString(mWindow, title);
    ControlRef text = getControlByID(kCaptionID.signature, kCaptionID.id);
    if (text != NULL && caption != NULL) {
        SetControlData(text, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(caption), &caption);
        // Draws at once, so the new caption appears even if the caller is too busy to return to
        // the event loop.
        Draw1Control(text);
    }
    return noErr;
}
