#include "TonalisPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "ExpertColorFeatures.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PrintSettingsTicket.h"
#include "TonalisData.h"
#include "UI_Panel.h"

namespace {

// The print-mode box, three rows of feature controls, the address panel and
// the progress row below them.
const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 260;

// A model that can serve the pane, or NULL (the model is deleted).
TonalisData* NewModel(PMPrintSession session, NUVPPD* document, NUVJobTicket& ticket)
{
    if (document == NULL)
        return NULL;
    TonalisData* model = new (std::nothrow) TonalisData(session, document, ticket, false, NULL);
    if (model != NULL && !model->Valid()) {
        delete model;
        model = NULL;
    }
    return model;
}

// Ends the model's own build of the expert list, if one runs.
void EndExpertFetch(TonalisData* model)
{
    if (model->GetExpertColorFeatures() != NULL)
        model->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
}

}

TonalisPDE::TonalisPDE()
    : NUVPDEObject(CFSTR("Tonalis"), kOpensResourceMap | kInvalidatesUnlistedPrinter | kSummaryNeedsBothOutputs,
                   kPaneWidth, kPaneHeight),
      mPane(NULL), mModel(NULL)
{
}

TonalisPDE::~TonalisPDE()
{
    // The model's worker reads the document and reports to the pane's
    // progress handler: the model goes first, then the document, and the
    // pane last.
    DeleteDocumentAndModel();
    delete mPane;
    mPane = NULL;
}

void TonalisPDE::GetTitle(CFStringRef* title) const
{
    if (title != NULL)
        *title = mTitle;
}

void TonalisPDE::DeleteModel()
{
    // The pane must not keep a model that goes now; unbinding it also ends
    // the model's worker.
    if (mPane != NULL && mModel != NULL)
        mPane->ResetUI(NULL);
    delete mModel;
    mModel = NULL;
}

void TonalisPDE::SetPaneVisible(bool visible)
{
    ShowOrHide(mPane, visible);
}

bool TonalisPDE::SetupPPD(NUVJobTicket& ticket, bool& restored)
{
    restored = false;
    if (GetBundleID() == NULL) {
        mStatus = memFullErr;
        return false;
    }
    AdoptDocument(CreateDocument(ticket, restored));
    return true;
}

bool TonalisPDE::BuildModelAndPane(NUVJobTicket& ticket, PrintSettingsTicket&)
{
    mModel = NewModel(mSession, Document(), ticket);
    if (mModel == NULL)
        return false;
    if (mPane != NULL) {
        mPane->ResetUI(mModel);
        return true;
    }
    mPane = new (std::nothrow) UI_Panel(mNib, mParentUserPane, mModel);
    if (mPane != NULL && !mPane->Built()) {
        // A pane without its controls, sheet or address panel cannot serve
        // the dialog: it stays out, and what the build placed in the dialog
        // goes with it.
        mPane->RemoveUI();
        delete mPane;
        mPane = NULL;
    }
    return mPane != NULL;
}

bool TonalisPDE::ReplaceModel(NUVPPD& document, NUVJobTicket& ticket, PrintSettingsTicket&, OSStatus&)
{
    TonalisData* model = NewModel(mSession, &document, ticket);
    if (model == NULL || mPane == NULL) {
        delete model;
        return false;
    }
    // No worker may run while a document is deleted: the PPD model's display
    // option is one value for the whole process. The new model's own first
    // build ends, the pane lets go of the old model (which ends its worker)
    // and the old model goes; the pane starts fetching for the new model
    // only once the old document has gone too.
    EndExpertFetch(model);
    mPane->ResetUI(NULL);
    delete mModel;
    mModel = model;
    return true;
}

void TonalisPDE::DocumentReplaced()
{
    mPane->ResetUI(mModel);
}

OSStatus TonalisPDE::CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings)
{
    if (mPane != NULL)
        mPane->CommitUserChanges();
    // A fetch still running holds the expert list: the job needs it.
    EndExpertFetch(mModel);
    OSStatus result = mModel->SaveSettingsToJobTicket(&settings, GetBundleID());
    if (result != noErr)
        return result;
    mModel->OutPostscriptData(ticket);
    // The model ends its entries early when one cannot be added; the job
    // would print without those options.
    return ticket.LastError();
}

bool TonalisPDE::NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append)
{
    bool enabled = true;
    append = mModel->GetSummaryLine(title, value, enabled);
    return append;
}

void TonalisPDE::SummaryInterrupted()
{
    // The walk stops here; the next summary starts at its first line.
    TonalisData::ResetSummary();
}
