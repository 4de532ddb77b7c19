/*
 * Ties the pane and its model to the life of the PDE object. BuildModelAndPane makes the model
 * from the PPD document and then the pane on top of it, ReplaceModel swaps in a model for another
 * document, and CommitModel writes the result to both tickets. The model refers to the document
 * and the pane to the model, so things are built in that order and let go in the reverse one.
 */
#include "ImageShiftPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "ImageShiftData.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PrintSettingsTicket.h"
#include "UI_Panel.h"

ImageShiftPDE::ImageShiftPDE()
    : NUVPDEObject(CFSTR("ImageShift"), kInvalidatesUnlistedPrinter), mPane(NULL), mModel(NULL), mPortrait(true)
{
}

ImageShiftPDE::~ImageShiftPDE()
{
    // The pane and the model refer to the document: they go first.
    delete mPane;
    mPane = NULL;
    delete mModel;
    mModel = NULL;
}

void ImageShiftPDE::DeleteModel()
{
    // The pane must not keep a model that goes now.
    if (mPane != NULL)
        mPane->ResetUI(NULL);
    delete mModel;
    mModel = NULL;
}

void ImageShiftPDE::SetPaneVisible(bool visible)
{
    ShowOrHide(mPane, visible);
}

// False also stands for a ticket or an orientation that could not be read, so the caller cannot
// tell a failure from landscape.
bool ImageShiftPDE::CurrentOrientationPortrait(OpaquePMPrintSession* session)
{
    PMTicketRef ticket = NULL;
    if (MyGetTicket(session, CFSTR("PMPageFormatTicket"), &ticket) != noErr || ticket == NULL)
        return false;
    SInt32 orientation = 0;
    if (PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("com.apple.print.PageFormat.PMOrientation"),
                          &orientation) != noErr)
        return false;
    return orientation == kPMPortrait || orientation == kPMReversePortrait;
}

bool ImageShiftPDE::SetupPPD(NUVJobTicket& ticket, bool& restored)
{
    NUVPPD* document = CreateDocument(ticket, restored);
    if (document == NULL)
        return false;
    AdoptDocument(document);
    return true;
}

bool ImageShiftPDE::BuildModelAndPane(NUVJobTicket&, PrintSettingsTicket& settings)
{
    mModel = new (std::nothrow) ImageShiftData(*Document());
    if (mModel == NULL || !mModel->ControlsPresent())
        return false;
    // Without a usable print-settings ticket nothing could ever be committed:
    // the pane stays out rather than being built and then reported as failed.
    if (mModel->RestoreNonPSSettings(&settings) != noErr)
        return false;
    if (mPane == NULL)
        mPane = new (std::nothrow) UI_Panel(mNib, mParentUserPane, mModel, mBundle);
    else
        mPane->ResetUI(mModel);
    return mPane != NULL;
}

OSStatus ImageShiftPDE::ProvisionalSyncStatus(PMPrintSession session)
{
    // A Sync that changes nothing reports whether the session holds its
    // print-settings ticket.
    PMTicketRef settingsRef = NULL;
    return MyGetTicket(session, CFSTR("PMPrintSettingsTicket"), &settingsRef);
}

// The new model is complete before the old one is touched, so on false the pane and the former
// model stay in use. The pane is pointed at the new model before the old one is deleted. An error
// already in result is kept, and the settings are then not restored.
bool ImageShiftPDE::ReplaceModel(NUVPPD& document, NUVJobTicket&, PrintSettingsTicket& settings, OSStatus& result)
{
    ImageShiftData* model = new (std::nothrow) ImageShiftData(document);
    if (model == NULL || !model->ControlsPresent()) {
        delete model;
        return false;
    }
    if (result == noErr)
        result = model->RestoreNonPSSettings(&settings);
    if (mPane != NULL)
        mPane->ResetUI(model);
    delete mModel;
    mModel = model;
    return true;
}

// The pane's texts must reach the model first, or the entries would be written from older values.
// A failure there leaves the print-settings ticket unwritten.
OSStatus ImageShiftPDE::CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings)
{
    if (mPane != NULL)
        mPane->CommitUserChanges();
    OSStatus result = mModel->OutPostscriptData(ticket);
    if (result != noErr)
        return result;
    return mModel->SaveNonPSSettings(&settings, GetBundleID());
}

bool ImageShiftPDE::NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append)
{
    bool more = false;
    mModel->GetSummaryLine(title, value, more);
    append = more;
    return more;
}

OSStatus ImageShiftPDE::Open()
{
    mPortrait = CurrentOrientationPortrait(mSession);
    if (mPane != NULL) {
        mPane->SetIconsSEFOrLEF(mPortrait);
        mPane->ResetUIFromCurrentData();
        mPane->Show();
    }
    return noErr;
}
