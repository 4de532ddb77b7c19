#include "ProjectPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEData.h"
#include "PrintSettingsTicket.h"
#include "UI_Panel.h"

namespace {

const unsigned long kPaneWidth = 525;
// The address panel, then the view: eight trays beside the toner bars, the
// status, the refresh button and the progress row; 20 pixels below them.
const unsigned long kPaneHeight = 332;
// The dialog slides up in steps of this many pixels, no higher than this.
const SInt16 kSlideStep = 4;
const SInt16 kSlideTopLimit = 60;

}

ProjectPDE::ProjectPDE()
    : NUVPDEObject(CFSTR("PDEProject"), kOpensResourceMap, kPaneWidth, kPaneHeight), mPane(NULL), mModel(NULL)
{
}

ProjectPDE::~ProjectPDE()
{
    DeleteModel();
}

void ProjectPDE::DeleteModel()
{
    // The pane stops its fetch and lets go of the model's view before the
    // model goes.
    delete mPane;
    mPane = NULL;
    delete mModel;
    mModel = NULL;
}

void ProjectPDE::SetPaneVisible(bool visible)
{
    ShowOrHide(mPane, visible);
}

bool ProjectPDE::SetupPPD(NUVJobTicket&, bool& existed)
{
    if (Document() != NULL) {
        existed = true;
        return true;
    }
    AdoptDocument(ParseDocument());
    existed = false;
    return Document() != NULL;
}

bool ProjectPDE::BuildModelAndPane(NUVJobTicket&, PrintSettingsTicket&)
{
    // A pane and model from an earlier Initialize belong to the old
    // document.
    DeleteModel();
    mModel = new (std::nothrow) PDEData(mSession, Document());
    if (mModel == NULL || !mModel->Valid())
        return false;
    mPane = new (std::nothrow) UI_Panel(mNib, mParentUserPane, mModel);
    return mPane != NULL;
}

OSStatus ProjectPDE::Rebuild(NUVJobTicket& ticket, PrintSettingsTicket&, OSStatus)
{
    // This pane is built on its model: a rebuild makes all three anew.
    DeleteDocumentAndModel();
    bool existed = false;
    SetupPPD(ticket, existed);
    mModel = new (std::nothrow) PDEData(mSession, Document());
    if (mModel == NULL || !mModel->Valid())
        return memFullErr;
    mPane = new (std::nothrow) UI_Panel(mNib, mParentUserPane, mModel);
    if (mPane == NULL)
        return memFullErr;
    ShowPaneIfParentVisible();
    if (!ticket.Save(GetBundleID()))
        return ticket.LastError() != noErr ? ticket.LastError() : (OSStatus)ioErr;
    return noErr;
}

OSStatus ProjectPDE::CommitModel(NUVJobTicket& ticket, PrintSettingsTicket&)
{
    if (mPane != NULL)
        mPane->CommitUserChanges();
    return mModel->OutPostscriptData(ticket);
}

void ProjectPDE::SyncFellShort()
{
    // The document is given up; a model that was made stays held, so that
    // the summary still reads it.
    DeleteDocument();
}

bool ProjectPDE::NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append)
{
    bool more = true;
    bool made = mModel->GetSummaryLine(title, value, more);
    append = made && more;
    return made;
}

void ProjectPDE::SlideDialog(ProjectPDE* pde)
{
    if (pde == NULL || pde->ParentPane() == NULL)
        return;
    SlideWindow(GetControlOwner(pde->ParentPane()));
}

void ProjectPDE::SlideWindow(WindowRef window)
{
    if (window == NULL)
        return;
    WindowRef sheetParent = NULL;
    if (GetSheetWindowParent(window, &sheetParent) == noErr && sheetParent != NULL)
        return;
    Rect bounds;
    if (GetWindowBounds(window, kWindowStructureRgn, &bounds) != noErr)
        return;
    for (int top = bounds.top - 1; top > kSlideTopLimit; top -= kSlideStep)
        MoveWindowStructure(window, bounds.left, (SInt16)top);
}
