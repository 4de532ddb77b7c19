#include "TonalisPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "ExpertColorFeatures.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"
#include "SaveRestoreResFile.h"
#include "TonalisData.h"
#include "UI_Panel.h"

namespace {

// The print-mode box, three rows of feature controls, the address panel and
// the progress row below them.
const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 260;

// The status of a writer step that failed without saying why.
OSStatus WriterStatus(NUVJobTicket& ticket)
{
    return ticket.LastError() != noErr ? ticket.LastError() : (OSStatus)ioErr;
}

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

}

TonalisPDE::TonalisPDE()
    : mSession(NULL), mRef(0), mResMap(-1), mParentUserPane(NULL), mBundle(NULL), mNib(NULL), mPane(NULL),
      mTitle(NULL), mModel(NULL), mPPD(NULL), mValid(false), mInitialized(false), mStatus(noErr)
{
    CFBundleRef bundle = GetBundleRef();
    if (bundle == NULL)
        return;
    mResMap = CFBundleOpenBundleResourceMap(bundle);
    if (mResMap == -1)
        return;
    mBundle = bundle;
    PDEBundle::InitBundle(mBundle);
    mStatus = CreateNibReferenceWithCFBundle(mBundle, CFSTR("Tonalis"), &mNib);
    if (mStatus == noErr) {
        mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
        mValid = true;
    }
}

TonalisPDE::~TonalisPDE()
{
    if (mResMap != -1 && mBundle != NULL)
        CFBundleCloseBundleResourceMap(mBundle, mResMap);
    mResMap = -1;
    if (mNib != NULL)
        DisposeNibReference(mNib);
    mNib = NULL;
    // The model's worker reads the document and reports to the pane's
    // progress handler: the model goes first, then the document, and the
    // pane last.
    DeleteDocumentAndModel();
    if (mTitle != NULL)
        CFRelease(mTitle);
    mTitle = NULL;
    delete mPane;
    mPane = NULL;
}

void TonalisPDE::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = kPaneWidth;
    height = kPaneHeight;
}

void TonalisPDE::GetTitle(CFStringRef* title) const
{
    if (title != NULL)
        *title = mTitle;
}

void TonalisPDE::DeleteDocumentAndModel()
{
    // The pane must not keep a model that goes now; unbinding it also ends
    // the model's worker.
    if (mPane != NULL && mModel != NULL)
        mPane->ResetUI(NULL);
    delete mModel;
    mModel = NULL;
    delete mPPD;
    mPPD = NULL;
}

NUVPPD* TonalisPDE::CreateDocument(NUVJobTicket& ticket, bool& restored)
{
    restored = false;
    CFStringRef bundleID = GetBundleID();
    if (bundleID == NULL) {
        mStatus = memFullErr;
        return NULL;
    }
    CFURLRef url = NULL;
    FSRef fileRef;
    GetPPDFile(mSession, url, fileRef);
    NUVPPD* document = ticket.RestorePPD(bundleID, url);
    if (url != NULL)
        CFRelease(url);
    if (document != NULL) {
        restored = true;
        return document;
    }
    return ::SetupPPD(mSession, bundleID);
}

bool TonalisPDE::SetupPPD(NUVJobTicket& ticket, bool& restored)
{
    restored = false;
    if (GetBundleID() == NULL) {
        mStatus = memFullErr;
        return false;
    }
    NUVPPD* document = CreateDocument(ticket, restored);
    if (document != mPPD) {
        DeleteDocumentAndModel();
        mPPD = document;
    }
    return true;
}

OSStatus TonalisPDE::Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session)
{
    SaveRestoreResFile resFile;
    PrinterInfoTicket info(session);
    if (!info.Valid() || session == NULL)
        return 1;
    UseResFile(mResMap);
    if (flags != NULL)
        *flags = 0;
    mSession = session;
    mRef = (SInt32)ref;
    mParentUserPane = parentUserPane;

    bool ok = false;
    CFStringRef psKey = NULL;
    do {
        if (!info.PPDKeyExists())
            break;
        psKey = CreatePostscriptDataFileKey();
        CFStringRef bundleID = GetBundleID();
        if (psKey == NULL || bundleID == NULL)
            break;
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);

        PrinterAcceptance acceptance = CheckPrinterAccepted(session, bundleID);
        if (acceptance == kPrinterNotAccepted)
            job.Invalidate(bundleID);
        if (acceptance != kPrinterAccepted)
            break;

        bool restored = false;
        if (!SetupPPD(job, restored) || mPPD == NULL)
            break;
        mModel = NewModel(session, mPPD, job);
        if (mModel == NULL)
            break;

        if (mPane == NULL) {
            mPane = new (std::nothrow) UI_Panel(mNib, parentUserPane, mModel);
            if (mPane != NULL && !mPane->Built()) {
                // A pane without its controls, sheet or address panel cannot
                // serve the dialog: it stays out, and what the build placed in
                // the dialog goes with it.
                mPane->RemoveUI();
                delete mPane;
                mPane = NULL;
            }
        } else {
            mPane->ResetUI(mModel);
        }
        if (mPane == NULL)
            break;
        job.Save(bundleID);
        mInitialized = true;
        ok = true;
    } while (false);

    if (!ok) {
        mInitialized = false;
        DeleteDocumentAndModel();
    }
    if (psKey != NULL)
        CFRelease(psKey);
    return ok ? noErr : 1;
}

OSStatus TonalisPDE::Sync(PMPrintSession session, unsigned char reinitialize)
{
    JobTicket sessionTicket(session);
    if (!sessionTicket.Valid())
        return 1;
    if (session == NULL)
        return kPMInvalidPrintSession;
    mSession = session;
    CFStringRef psKey = CreatePostscriptDataFileKey();
    if (psKey == NULL)
        return noErr;
    CFStringRef bundleID = GetBundleID();

    OSStatus result = noErr;
    do {
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);
        if (!job.Valid()) {
            result = 1;
            break;
        }

        if (reinitialize) {
            // The new document and model are complete before the old ones
            // go: a failed rebuild leaves the pane as it was.
            bool restored = false;
            NUVPPD* document = CreateDocument(job, restored);
            TonalisData* model = NewModel(session, document, job);
            if (model == NULL || mPane == NULL) {
                delete model;
                delete document;
                result = memFullErr;
                break;
            }
            // No worker may run while a document is deleted: the PPD model's
            // display option is one value for the whole process. The new
            // model's own first build ends, the pane lets go of the old model
            // (which ends its worker), the old ones go, and only then does
            // the pane start fetching for the new model.
            if (model->GetExpertColorFeatures() != NULL)
                model->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
            mPane->ResetUI(NULL);
            delete mModel;
            delete mPPD;
            mModel = model;
            mPPD = document;
            mPane->ResetUI(mModel);
            if (mParentUserPane != NULL && IsControlVisible(mParentUserPane))
                mPane->Show();
            job.Save(bundleID);
            break;
        }

        if (mPPD == NULL || mModel == NULL)
            break;
        if (mPane != NULL)
            mPane->CommitUserChanges();
        // A fetch still running holds the expert list: the job needs it.
        if (mModel->GetExpertColorFeatures() != NULL)
            mModel->GetExpertColorFeatures()->cancelExpertColorFeaturesAsync();
        result = mModel->SaveSettingsToJobTicket(&settings, bundleID);
        if (result != noErr)
            break;
        mModel->OutPostscriptData(job);
        // The model ends its entries early when one cannot be added; the
        // job would print without those options.
        if (job.LastError() != noErr) {
            result = job.LastError();
            break;
        }
        CFURLRef url = NULL;
        FSRef fileRef;
        GetPPDFile(session, url, fileRef);
        bool saved = job.SavePPD(mPPD, bundleID, url);
        if (url != NULL)
            CFRelease(url);
        // A state left out costs the next dialog a fresh parse, not the job
        // its colour options.
        if (!saved && !job.StateLeftOut()) {
            result = WriterStatus(job);
            break;
        }
        // The PostScript-data file is what the job prints with: a file that
        // could not be written is an error, not a quiet success.
        if (!job.Save(bundleID))
            result = WriterStatus(job);
    } while (false);

    CFRelease(psKey);
    return result;
}

OSStatus TonalisPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    SaveRestoreResFile resFile;
    if (mResMap != -1)
        UseResFile(mResMap);
    CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (titleArray == NULL || valueArray == NULL) {
        if (titleArray != NULL)
            CFRelease(titleArray);
        if (valueArray != NULL)
            CFRelease(valueArray);
        return memFullErr;
    }
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    if (titles == NULL || summaries == NULL || mModel == NULL) {
        CFRelease(titleArray);
        CFRelease(valueArray);
        return titles == NULL || summaries == NULL ? kPMInvalidPDEContext : (OSStatus)noErr;
    }
    bool any = false;
    for (;;) {
        CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
        CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
        bool line = false;
        bool enabled = true;
        if (title != NULL && value != NULL)
            line = mModel->GetSummaryLine(title, value, enabled);
        else
            // The walk stops here; the next summary starts at its first line.
            TonalisData::ResetSummary();
        if (line) {
            CFArrayAppendValue(titleArray, title);
            CFArrayAppendValue(valueArray, value);
            any = true;
        }
        if (title != NULL)
            CFRelease(title);
        if (value != NULL)
            CFRelease(value);
        if (!line)
            break;
    }
    if (any) {
        *titles = titleArray;
        *summaries = valueArray;
    } else {
        CFRelease(titleArray);
        CFRelease(valueArray);
    }
    return noErr;
}

OSStatus TonalisPDE::Open()
{
    if (mPane != NULL)
        mPane->Show();
    return noErr;
}

OSStatus TonalisPDE::Close()
{
    if (mPane != NULL)
        mPane->Hide();
    return noErr;
}
