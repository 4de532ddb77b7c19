/*
 * Builds the pane's controls inside the print dialog and runs the cycle of clearing, fetching and
 * drawing printer data. The constructor moves the NIB controls over and hands a new view to the
 * model, from which later calls get it through View(). Show installs the event handlers and starts
 * a fetch through UpdatePrinterInfoUI, and a command event later reports the end of that fetch so
 * that the view can draw. The worker and the pane share the view, so the worker is stopped before
 * the view's address changes or the view is deleted, and nothing is drawn while it runs.
 */
#include "UI_Panel.h"

#include <new>
#include <string.h>

#include "CustomCarbonEvent.h"
#include "PDEData.h"
#include "PrinterInfoProgressHandler.h"
#include "PrinterInfoThread.h"
#include "UI_IPAddressPanel.h"
#include "UI_PrinterInfo.h"

// The draw callback gets no user data, so it finds its view here. The newest pane's view replaces
// an older one.
UI_PrinterInfo* gPrinterInfo = NULL;

namespace {

// One list serves both the window's and the refresh button's handler; the two install calls pass
// its length, 3, as a literal, which must follow any change here.
const EventTypeSpec kPaneEvents[] = { { kEventClassCommand, kEventCommandProcess },
                                      { kEventClassControl, kEventControlClick },
                                      { kEventClassControl, kEventControlHit } };
// This control is never moved: its bounds are read as the place for the address panel, and it goes
// away with the NIB window.
const ControlID kAddressPlaceholderID = { 'User', 101 };
const ControlID kViewPaneID = { 'UseR', 1000 };
const ControlID kArrowsID = { 'arro', 1 };
const ControlID kRefreshID = { 'cUpd', 1000 };

enum {
    kAddressEnteredCommand = 'IPcm',
    kBidiChangedCommand = 'IPcb',
    kRefreshCommand = 'cUpd',
    kConfigureCommand = 'conf'
};

void UnionInto(Rect& bounds, const Rect& r)
{
    // An empty start value must not count as a point at the origin. Starting from all zeros,
    // adding top 20, left 30, bottom 60, right 90 gives just that rectangle; adding top 50, left
    // 10, bottom 80, right 40 then gives top 20, left 10, bottom 80, right 90.
    if (EmptyRect(&bounds)) {
        bounds = r;
        return;
    }
    Rect u;
    UnionRect(&bounds, &r, &u);
    bounds = u;
}

// Embeds the NIB control in the pane, keeping its place relative to the
// NIB window, which stands for the pane; its new bounds go into `bounds`.
bool EmbedKeepingLayout(ControlRef control, ControlRef parentPane, Rect& bounds)
{
    Rect parentBounds;
    GetControlBounds(parentPane, &parentBounds);
    // Embedding comes first, so that a control that cannot be embedded is neither moved nor
    // counted in the bounds.
    if (EmbedControl(control, parentPane) != noErr)
        return false;
    Rect r;
    GetControlBounds(control, &r);
    // NIB coordinates become dialog coordinates by adding the pane's corner: a control at left 20,
    // top 30 in a pane at left 100, top 50 ends up at left 120, top 80.
    MoveControl(control, (SInt16)(r.left + parentBounds.left), (SInt16)(r.top + parentBounds.top));
    GetControlBounds(control, &r);
    UnionInto(bounds, r);
    return true;
}

}

UI_Panel::UI_Panel(IBNibRef nib, ControlRef parentPane, PDEData* model)
    : mIPPanel(NULL), mModel(model), mViewPane(NULL), mDrawUPP(NULL), mWindow(NULL), mHandlerUPP(NULL),
      mWindowHandler(NULL), mButtonHandler(NULL), mParentPane(parentPane), mArrowsPlaceholder(NULL),
      mPrinterNameString(NULL), mPrinterName(NULL), mBuilt(false), mProgressHandler(NULL), mWorker(NULL),
      mStatus(noErr)
{
    memset(&mAddressPlaceholder, 0, sizeof(mAddressPlaceholder));
    mWindow = parentPane != NULL ? GetControlOwner(parentPane) : NULL;
    mPrinterName = model != NULL ? model->GetPrinterName() : NULL;
    mPrinterNameString = new (std::nothrow) CString(mPrinterName);
    // Without a printer name or a window the pane stays an empty shell: mBuilt is false and no
    // view is made, which the other methods meet as a NULL View().
    if (mPrinterNameString == NULL || mPrinterNameString->Empty() || mWindow == NULL)
        return;

    BuildUI(nib);
    if (!mBuilt || mViewPane == NULL)
        return;

    // The UPP is kept in a member because the control goes on using it until the destructor takes
    // it out.
    mDrawUPP = NewControlUserPaneDrawUPP(PrinterInfoPaneDrawProc);
    SetControlData(mViewPane, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(mDrawUPP), &mDrawUPP);

    UI_PrinterInfo* view = new (std::nothrow) UI_PrinterInfo(mWindow, model->HideToner(), model->BinPaperLevel());
    // The model only passes the view around; this pane deletes it. A failed allocation stores
    // NULL, which the callers of View() check for.
    model->SetView(view);
    gPrinterInfo = view;
}

UI_Panel::~UI_Panel()
{
    // The worker goes first because it writes into the view deleted further down. Handlers are
    // removed before their UPP is disposed, and the draw routine is taken out of the control
    // before its UPP, so that the toolbox never holds a pointer to a disposed one.
    StopWorker();
    delete mWorker;
    mWorker = NULL;
    RemoveHandlers();
    if (mHandlerUPP != NULL)
        DisposeEventHandlerUPP(mHandlerUPP);
    if (mViewPane != NULL) {
        ControlUserPaneDrawUPP none = NULL;
        SetControlData(mViewPane, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(none), &none);
    }
    if (mDrawUPP != NULL)
        DisposeControlUserPaneDrawUPP(mDrawUPP);
    // Fetched while the model still has it: SetView(NULL) below would lose the last pointer to it.
    UI_PrinterInfo* view = View();
    if (mViewPane != NULL)
        DisposeControl(mViewPane);
    mViewPane = NULL;
    if (view != NULL) {
        // Another pane may have been built before this one is destroyed; its view must stay the
        // one that is drawn.
        if (gPrinterInfo == view)
            gPrinterInfo = NULL;
        delete view;
    }
    if (mModel != NULL)
        mModel->SetView(NULL);
    delete mIPPanel;
    mIPPanel = NULL;
    delete mPrinterNameString;
    delete mProgressHandler;
    // The arrows' place was moved into the dialog's pane with the view: it
    // goes with this pane, so that a rebuilt pane finds only its own.
    if (mArrowsPlaceholder != NULL)
        DisposeControl(mArrowsPlaceholder);
}

UI_PrinterInfo* UI_Panel::View() const
{
    return mModel != NULL ? mModel->GetView() : NULL;
}

// --- building ---------------------------------------------------------------------

void UI_Panel::BuildUI(IBNibRef nib)
{
    // mBuilt stays false on this path and when the NIB window cannot be made, with the reason in
    // mStatus.
    if (mParentPane == NULL || nib == NULL) {
        mStatus = paramErr;
        return;
    }
    Rect parentBounds;
    GetControlBounds(mParentPane, &parentBounds);
    Rect controls = { 0, 0, 0, 0 };
    WindowRef nibWindow = NULL;
    // The NIB window is a temporary carrier that is never shown. What MergeEmbedUI moves out of it
    // survives the DisposeWindow below; the rest is disposed with it.
    mStatus = CreateWindowFromNib(nib, CFSTR("PDEMain"), &nibWindow);
    if (mStatus != noErr || nibWindow == NULL)
        return;
    if (MergeEmbedUI(nibWindow, mParentPane, controls)) {
        // This pane always talks to the server: no two-way check box.
        mIPPanel = new (std::nothrow) UI_IPAddressPanel(mWindow, mParentPane, mAddressPlaceholder, mAddress,
                                                       *mPrinterNameString, false, true, false);
        // The dialog's pane grows to hold what was moved into it, the
        // address panel's place included, with 20 pixels below. A pane
        // rebuilt into the same parent finds it grown already and leaves it.
        UnionInto(controls, mAddressPlaceholder);
        Rect bounds = parentBounds;
        UnionInto(bounds, controls);
        // With the pane's bottom at 110 and the lowest control ending at 200, the new bottom is
        // 220. A second build finds 220 in place and keeps it. The other three edges come from the
        // union.
        SInt16 bottom = (SInt16)(controls.bottom + 20);
        bounds.bottom = bottom > parentBounds.bottom ? bottom : parentBounds.bottom;
        SetControlBounds(mParentPane, &bounds);
    }
    DisposeWindow(nibWindow);
    mBuilt = true;
}

bool UI_Panel::MergeEmbedUI(WindowRef nibWindow, ControlRef parentPane, Rect& bounds)
{
    Rect parentBounds;
    GetControlBounds(parentPane, &parentBounds);
    // Each of the three controls is optional here: one that is not found leaves its member as it
    // was and does not stop the others. The constructor then makes no view if the view pane is the
    // one lacking.
    ControlRef control = NULL;
    if (GetControlByID(nibWindow, &kAddressPlaceholderID, &control) == noErr && control != NULL) {
        GetControlBounds(control, &mAddressPlaceholder);
        // Shifted by the pane's corner like the embedded controls, so that the address panel gets
        // dialog coordinates.
        OffsetRect(&mAddressPlaceholder, parentBounds.left, parentBounds.top);
        UnionInto(bounds, mAddressPlaceholder);
    }
    control = NULL;
    if (GetControlByID(nibWindow, &kViewPaneID, &control) == noErr && control != NULL &&
        EmbedKeepingLayout(control, parentPane, bounds))
        mViewPane = control;
    control = NULL;
    if (GetControlByID(nibWindow, &kArrowsID, &control) == noErr && control != NULL &&
        EmbedKeepingLayout(control, parentPane, bounds))
        mArrowsPlaceholder = control;
    return mStatus == noErr;
}

// --- showing ------------------------------------------------------------------------

void UI_Panel::Show()
{
    // A second Show without a Hide between finds the handler in place and installs none, so an
    // event is not handled twice.
    if (mWindow != NULL && mWindowHandler == NULL) {
        if (mHandlerUPP == NULL)
            mHandlerUPP = NewEventHandlerUPP(EventHandler);
        mStatus = InstallWindowEventHandler(mWindow, mHandlerUPP, 3, kPaneEvents, this, &mWindowHandler);
        if (mStatus != noErr)
            mWindowHandler = NULL;
        // Looked up in the dialog's window, where the button now lives after the move out of the
        // NIB window.
        ControlRef refresh = NULL;
        if (mButtonHandler == NULL && GetControlByID(mWindow, &kRefreshID, &refresh) == noErr && refresh != NULL &&
            InstallControlEventHandler(refresh, mHandlerUPP, 3, kPaneEvents, this, &mButtonHandler) != noErr)
            mButtonHandler = NULL;
    }
    if (mViewPane != NULL)
        ShowControl(mViewPane);
    if (mModel != NULL)
        mModel->ResetTessaryPrinterList();

    UI_PrinterInfo* view = View();
    // A view implies a model, since View() reads it from there; the code below uses mModel without
    // another check for that reason.
    if (view == NULL)
        return;
    // UpdateUI draws nothing until the view has been cleared once.
    if (!view->IsInitialized())
        view->Initialize();
    // A completion that came while the pane was hidden was not seen: the
    // ended fetch's data can be drawn now.
    if (view->IsFetching() && mWorker != NULL && mWorker->Finished()) {
        // The flag is cleared before the drawing, because UpdateUI returns at once while it is
        // set.
        view->SetFetching(false);
        view->UpdateUI();
        view->EnableRefreshButton(true);
    }
    CFStringRef stored = mModel->GetTessaryPrinterAddress(mPrinterName);
    if (stored != NULL) {
        // The worker reads the view's address: it is stopped first.
        StopWorker();
        view->SetAddress(stored);
    }
    // With no stored address the view keeps the one it had, such as one the user entered before
    // the pane was hidden, and that is fetched from again.
    if (view->GetAddress()[0] != '\0') {
        if (mIPPanel != NULL)
            mIPPanel->setIPAddress(view->GetAddress());
        UpdatePrinterInfoUI();
    } else if (mWindow != NULL) {
        // No address yet: the window hears that the panel wants configuring.
        HICommand command = { 0, kConfigureCommand, { NULL, 0 } };
        CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
        event.send(NULL, kEventPriorityHigh);
    }
}

void UI_Panel::Hide()
{
    // The worker is left running. With the handlers gone its completion command does not reach
    // this pane, and the next Show picks up the result by asking Finished().
    if (mViewPane != NULL)
        HideControl(mViewPane);
    RemoveHandlers();
    if (mHandlerUPP != NULL) {
        // Disposed after RemoveHandlers, since both handlers call through it; Show makes a new
        // one.
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = NULL;
    }
}

void UI_Panel::RemoveHandlers()
{
    if (mWindowHandler != NULL) {
        RemoveEventHandler(mWindowHandler);
        mWindowHandler = NULL;
    }
    // The refresh button's handler goes too, so that each Show installs one
    // and no handler outlives the pane.
    if (mButtonHandler != NULL) {
        RemoveEventHandler(mButtonHandler);
        mButtonHandler = NULL;
    }
}

// --- fetching -----------------------------------------------------------------------

void UI_Panel::StopWorker()
{
    delete mWorker;
    mWorker = NULL;
}

// Restarts the fetch from nothing. The old worker must have ended before Initialize clears the
// counts and texts it writes. The button stays disabled until the completion is handled or the
// thread cannot be made.
void UI_Panel::UpdatePrinterInfoUI()
{
    UI_PrinterInfo* view = View();
    StopWorker();
    if (view == NULL)
        return;
    view->SetFetching(false);
    view->Initialize();
    // Made on the first fetch and used again for later ones, which is why it is reset before each
    // run.
    if (mProgressHandler == NULL) {
        mProgressHandler = new (std::nothrow) PrinterInfoProgressHandler(mWindow, NULL);
        view->SetProgressHandler(mProgressHandler);
    }
    if (mProgressHandler == NULL)
        return;
    mProgressHandler->reset();
    view->EnableRefreshButton(false);
    mWorker = new (std::nothrow) PrinterInfoThread(view, mProgressHandler);
    if (mWorker == NULL) {
        view->EnableRefreshButton(true);
        return;
    }
    // Set before the thread starts, so that a redraw arriving right after run() does not read
    // records being written.
    view->SetFetching(true);
    mWorker->run();
}

// --- events -------------------------------------------------------------------------

OSStatus UI_Panel::EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData)
{
    UI_Panel* pane = static_cast<UI_Panel*>(userData);
    if (pane == NULL)
        return eventNotHandledErr;
    // The address panel sees each event first; whatever it handles goes no further, and its result
    // becomes the pane's status.
    OSStatus result = pane->ProcessIPAddressEvent(callRef, event);
    if (result != eventNotHandledErr) {
        pane->mStatus = result;
        return result;
    }
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    // Other events on the list, such as a control click, match neither branch and are passed on as
    // not handled.
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) ==
            noErr)
            result = ProcessCommandEvent(command, pane);
    } else if (eventClass == kEventClassControl && kind == kEventControlHit) {
        ControlRef control = NULL;
        if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control) ==
            noErr)
            result = ProcessControlHit(event, control, pane);
    }
    pane->mStatus = result;
    return result;
}

OSStatus UI_Panel::ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event)
{
    if (mIPPanel == NULL)
        return eventNotHandledErr;
    return mIPPanel->HandleIPAddressPanelEvent(callRef, event);
}

// Acts on the command but reports it as not handled in every case, so that other handlers of the
// dialog can see it too.
OSStatus UI_Panel::ProcessCommandEvent(HICommand command, UI_Panel* pane)
{
    if (pane == NULL)
        return eventNotHandledErr;
    UI_PrinterInfo* view = pane->View();
    switch (command.commandID) {
    case kFetchEndedCommandID:
        // A completion of a fetch that was replaced meanwhile is stale: the
        // running worker may be writing the data, so nothing is drawn.
        if (view != NULL && (pane->mWorker == NULL || pane->mWorker->Finished())) {
            view->SetFetching(false);
            view->UpdateUI();
            view->EnableRefreshButton(true);
        }
        break;
    case kBidiChangedCommand:
        // The address panel of this pane has no two-way check box, so it
        // never posts this.
        if (pane->mIPPanel == NULL || view == NULL)
            break;
        if (!pane->mIPPanel->isBidiMode()) {
            pane->StopWorker();
            view->Initialize();
        } else {
            pane->UpdatePrinterInfoUI();
        }
        break;
    case kAddressEnteredCommand: {
        if (pane->mIPPanel == NULL)
            break;
        // The panel's state is reset before its address is read.
        pane->mIPPanel->ResetState();
        const char* address = pane->mIPPanel->getIPAddress();
        if (address == NULL || view == NULL)
            break;
        // The worker reads the view's address: it is stopped first.
        pane->StopWorker();
        CString entered(address);
        view->SetAddress(address);
        pane->UpdatePrinterInfoUI();
        if (pane->mModel != NULL)
            pane->mModel->SetTessaryPrinterAddress(NULL, &entered);
        break;
    }
    case kRefreshCommand:
        pane->UpdatePrinterInfoUI();
        break;
    default:
        break;
    }
    return eventNotHandledErr;
}

OSStatus UI_Panel::ProcessControlHit(EventRef event, ControlRef control, UI_Panel* pane)
{
    if (pane == NULL || control == NULL)
        return eventNotHandledErr;
    ControlID id;
    if (GetControlID(control, &id) != noErr)
        return eventNotHandledErr;
    ControlPartCode part = kControlNoPart;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, NULL, sizeof(part), NULL, &part);
    if (id.id == 1000) {
        pane->UpdatePrinterInfoUI();
        // noErr ends the event's way here; hits on controls with other numbers are passed on.
        return noErr;
    }
    return eventNotHandledErr;
}

// --- the rest of the pane contract -------------------------------------------------------

void UI_Panel::CommitUserChanges()
{
}

// The pane holds no settings of its own, so there is nothing to bring in line, and noErr lets the
// caller continue.
OSStatus UI_Panel::SyncUI()
{
    return noErr;
}

OSStatus UI_Panel::ValidateUISettings(char*)
{
    return noErr;
}

// Swaps the model pointer and nothing else: from here on View() returns the view held by the new
// model.
OSStatus UI_Panel::ResetUI(PDEData* model)
{
    mModel = model;
    return noErr;
}

void UI_Panel::PrinterInfoPaneDrawProc(ControlRef, SInt16)
{
    // The view itself decides whether it may draw; before its first clearing or during a fetch
    // this call has no effect.
    if (gPrinterInfo != NULL)
        gPrinterInfo->UpdateUI();
}
