#include "ImageShiftPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "ImageShiftData.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"
#include "SaveRestoreResFile.h"
#include "UI_Panel.h"

namespace {

const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 200;

// The status of a writer step that failed without saying why.
OSStatus WriterStatus(NUVJobTicket& ticket)
{
    return ticket.LastError() != noErr ? ticket.LastError() : (OSStatus)ioErr;
}

}

ImageShiftPDE::ImageShiftPDE()
    : mTitle(NULL), mSession(NULL), mRef(0), mParentUserPane(NULL), mBundle(NULL), mNib(NULL), mValid(false),
      mInitialized(false), mStatus(noErr), mPane(NULL), mModel(NULL), mPortrait(true), mPPD(NULL)
{
    mBundle = GetBundleRef();
    if (mBundle == NULL)
        return;
    PDEBundle::InitBundle(mBundle);
    mStatus = CreateNibReferenceWithCFBundle(mBundle, CFSTR("ImageShift"), &mNib);
    if (mStatus == noErr) {
        mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
        mValid = true;
    }
}

ImageShiftPDE::~ImageShiftPDE()
{
    if (mNib != NULL)
        DisposeNibReference(mNib);
    // The pane and the model refer to the document: they go first.
    delete mPane;
    mPane = NULL;
    delete mModel;
    mModel = NULL;
    delete mPPD;
    mPPD = NULL;
    if (mTitle != NULL)
        CFRelease(mTitle);
}

void ImageShiftPDE::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = kPaneWidth;
    height = kPaneHeight;
}

void ImageShiftPDE::DeleteDocumentAndModel()
{
    // A model never outlives the document it works on.
    delete mModel;
    mModel = NULL;
    delete mPPD;
    mPPD = NULL;
}

OSStatus ImageShiftPDE::MyGetTicket(OpaquePMPrintSession* session, __CFString const* key, OpaquePMTicketRef** ticket)
{
    return ::MyGetTicket(session, key, ticket);
}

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

NUVPPD* ImageShiftPDE::CreateDocument(NUVJobTicket& ticket, bool& restored)
{
    restored = false;
    CFURLRef url = NULL;
    FSRef fileRef;
    GetPPDFile(mSession, url, fileRef);
    CFStringRef bundleID = GetBundleID();
    NUVPPD* document = bundleID != NULL ? ticket.RestorePPD(bundleID, url) : NULL;
    if (url != NULL)
        CFRelease(url);
    if (document != NULL) {
        restored = true;
        return document;
    }
    if (bundleID == NULL) {
        mStatus = memFullErr;
        return NULL;
    }
    return ::SetupPPD(mSession, bundleID);
}

bool ImageShiftPDE::SetupPPD(NUVJobTicket& ticket, bool& restored)
{
    NUVPPD* document = CreateDocument(ticket, restored);
    if (document == NULL)
        return false;
    if (document != mPPD) {
        delete mModel;
        mModel = NULL;
        delete mPPD;
        mPPD = document;
    }
    return true;
}

OSStatus ImageShiftPDE::Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session)
{
    SaveRestoreResFile resFile;
    PrinterInfoTicket info(session);
    if (!info.Valid() || session == NULL)
        return 1;
    if (flags != NULL)
        *flags = 0;
    mSession = session;
    mRef = ref;
    mParentUserPane = parentUserPane;

    OSStatus result = 1;
    bool ok = false;
    CFStringRef psKey = NULL;
    CFStringRef bundleID = NULL;
    do {
        if (!info.PPDKeyExists())
            break;
        psKey = CreatePostscriptDataFileKey();
        bundleID = CFStringCreateCopy(kCFAllocatorDefault, GetBundleID());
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
        mModel = new (std::nothrow) ImageShiftData(*mPPD);
        if (mModel == NULL || !mModel->ControlsPresent())
            break;
        // Without a usable print-settings ticket nothing could ever be
        // committed: the pane stays out rather than being built and then
        // reported as failed.
        result = mModel->RestoreNonPSSettings(&settings);
        if (result != noErr) {
            result = 1;
            break;
        }

        if (mPane == NULL)
            mPane = new (std::nothrow) UI_Panel(mNib, parentUserPane, mModel, mBundle);
        else
            mPane->ResetUI(mModel);
        if (mPane == NULL)
            break;
        if (!job.Save(bundleID))
            break;
        mInitialized = true;
        ok = true;
    } while (false);

    if (!ok) {
        mInitialized = false;
        // The pane, if an earlier Initialize built it, must not keep a model
        // that goes now.
        if (mPane != NULL)
            mPane->ResetUI(NULL);
        DeleteDocumentAndModel();
        result = 1;
    }
    if (bundleID != NULL)
        CFRelease(bundleID);
    if (psKey != NULL)
        CFRelease(psKey);
    return result;
}

OSStatus ImageShiftPDE::Sync(PMPrintSession session, unsigned char reinitialize)
{
    JobTicket sessionTicket(session);
    if (!sessionTicket.Valid())
        return 1;
    CFStringRef bundleID = GetBundleID();
    mSession = session;
    PMTicketRef settingsRef = NULL;
    OSStatus lookup = MyGetTicket(session, CFSTR("PMPrintSettingsTicket"), &settingsRef);
    OSStatus result = lookup;

    CFStringRef psKey = CreatePostscriptDataFileKey();
    if (psKey == NULL)
        return result;

    do {
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);
        if (!job.Valid()) {
            result = 1;
            break;
        }

        if (reinitialize) {
            // The new document and model are built first; the pane keeps the
            // old ones until they are complete.
            bool restored = false;
            NUVPPD* document = CreateDocument(job, restored);
            ImageShiftData* model = document != NULL ? new (std::nothrow) ImageShiftData(*document) : NULL;
            if (model == NULL || !model->ControlsPresent()) {
                delete model;
                delete document;
                result = memFullErr;
                break;
            }
            if (lookup == noErr)
                result = model->RestoreNonPSSettings(&settings);
            if (mPane != NULL)
                mPane->ResetUI(model);
            delete mModel;
            delete mPPD;
            mModel = model;
            mPPD = document;
            if (mPane != NULL && mParentUserPane != NULL && IsControlVisible(mParentUserPane))
                mPane->Show();
            if (result == noErr && !job.Save(bundleID))
                result = WriterStatus(job);
            break;
        }

        if (mPPD == NULL || mModel == NULL)
            break;
        if (mPane != NULL)
            mPane->CommitUserChanges();
        result = mModel->OutPostscriptData(job);
        if (result != noErr)
            break;
        result = mModel->SaveNonPSSettings(&settings, bundleID);
        if (result != noErr)
            break;
        CFURLRef url = NULL;
        FSRef fileRef;
        GetPPDFile(session, url, fileRef);
        bool saved = job.SavePPD(mPPD, bundleID, url);
        if (url != NULL)
            CFRelease(url);
        // A state left out costs the next dialog a fresh parse, not the job
        // its shift.
        if (!saved && !job.StateLeftOut()) {
            result = WriterStatus(job);
            break;
        }
        // The PostScript-data file is the shift the job prints with: a file
        // that could not be written is an error, not a quiet success.
        if (!job.Save(bundleID)) {
            result = WriterStatus(job);
            break;
        }
        result = noErr;
    } while (false);

    CFRelease(psKey);
    return result;
}

OSStatus ImageShiftPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    SaveRestoreResFile resFile;
    CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    if (titleArray == NULL || valueArray == NULL) {
        if (titleArray != NULL)
            CFRelease(titleArray);
        if (valueArray != NULL)
            CFRelease(valueArray);
        return memFullErr;
    }
    if (mModel == NULL) {
        CFRelease(titleArray);
        CFRelease(valueArray);
        return noErr;
    }
    bool any = false;
    for (;;) {
        CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
        CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
        bool more = false;
        if (title != NULL && value != NULL)
            mModel->GetSummaryLine(title, value, more);
        if (more) {
            CFArrayAppendValue(titleArray, title);
            CFArrayAppendValue(valueArray, value);
            any = true;
        }
        if (title != NULL)
            CFRelease(title);
        if (value != NULL)
            CFRelease(value);
        if (!more)
            break;
    }
    if (any && titles != NULL && summaries != NULL) {
        *titles = titleArray;
        *summaries = valueArray;
    } else {
        CFRelease(titleArray);
        CFRelease(valueArray);
    }
    return noErr;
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

OSStatus ImageShiftPDE::Close()
{
    if (mPane != NULL)
        mPane->Hide();
    return noErr;
}
