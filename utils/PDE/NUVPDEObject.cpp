/*
 * Runs a print dialog pane from setup to commit and leaves the model, the pane and the summary
 * lines to virtual methods of a subclass. Initialize checks the printer, gets a PPD document and
 * has the model and pane built on it. A later Sync either replaces document and model or commits
 * the choices to the print settings. Both pass one job writer through their steps and save it
 * last. The model works on the document, so it has to go first.
 */
#include "NUVPDEObject.h"

#include "DeliverableIdentity.h"
#include "JobTicket.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"
#include "SaveRestoreResFile.h"

namespace {


// The status of a writer step that failed without saying why.
OSStatus WriterStatus(NUVJobTicket& ticket)
{
    // A step can fail and still leave LastError at 0; ioErr then keeps the caller from reporting
    // success.
    return ticket.LastError() != noErr ? ticket.LastError() : (OSStatus)ioErr;
}

void ReleaseArrays(CFMutableArrayRef titles, CFMutableArrayRef values)
{
    if (titles != NULL)
        CFRelease(titles);
    if (values != NULL)
        CFRelease(values);
}

}

// mValid turns true only once the bundle, the optional resource map and the NIB have been opened.
// A missing bundle or map leaves mStatus at noErr, so Valid() is what to ask.
NUVPDEObject::NUVPDEObject(CFStringRef nibName, unsigned long options, unsigned long paneWidth,
                           unsigned long paneHeight)
    : mTitle(NULL), mSession(NULL), mRef(0), mResMap(-1), mParentUserPane(NULL), mBundle(NULL), mNib(NULL),
      mValid(false), mInitialized(false), mStatus(noErr), mPPD(NULL), mOptions(options), mPaneWidth(paneWidth),
      mPaneHeight(paneHeight)
{
    CFBundleRef bundle = GetBundleRef();
    if (bundle == NULL)
        return;
    if ((mOptions & kOpensResourceMap) != 0) {
        mResMap = CFBundleOpenBundleResourceMap(bundle);
        if (mResMap == -1)
            return;
    }
    mBundle = bundle;
    PDEBundle::InitBundle(mBundle);
    mStatus = CreateNibReferenceWithCFBundle(mBundle, nibName, &mNib);
    if (mStatus == noErr) {
        mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
        mValid = true;
    }
}

// DeleteModel cannot be called from here: the subclass part is already destroyed and the method is
// pure virtual in this class.
NUVPDEObject::~NUVPDEObject()
{
    // The deliverable's destructor has let go of its pane and model, in the
    // order they need; the document they read goes after them.
    DeleteDocument();
    if (mResMap != -1 && mBundle != NULL)
        CFBundleCloseBundleResourceMap(mBundle, mResMap);
    mResMap = -1;
    if (mNib != NULL)
        DisposeNibReference(mNib);
    mNib = NULL;
    if (mTitle != NULL)
        CFRelease(mTitle);
    mTitle = NULL;
}

void NUVPDEObject::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = mPaneWidth;
    height = mPaneHeight;
}

OSStatus NUVPDEObject::MyGetTicket(OpaquePMPrintSession* session, __CFString const* key, OpaquePMTicketRef** ticket)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::MyGetTicket(session, key, ticket);
}

// ---- the document ------------------------------------------------------------

NUVPPD* NUVPDEObject::ParseDocument()
{
    CFStringRef bundleID = GetBundleID();
    if (bundleID == NULL) {
        mStatus = memFullErr;
        return NULL;
    }
    return ::SetupPPD(mSession, bundleID);
}

// Parses the PPD only when RestorePPD gives NULL. The result is not stored in mPPD, so the caller
// must adopt or delete it.
NUVPPD* NUVPDEObject::CreateDocument(NUVJobTicket& ticket, bool& restored)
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

void NUVPDEObject::AdoptDocument(NUVPPD* document)
{
    // Adopting the document already held must do nothing, or it would be deleted and then kept as
    // a dangling pointer.
    if (document == mPPD)
        return;
    if (mPPD != NULL)
        DeleteDocumentAndModel();
    mPPD = document;
}

void NUVPDEObject::DeleteDocument()
{
    delete mPPD;
    // Clearing the pointer makes a second call harmless and lets Commit see that nothing is set
    // up.
    mPPD = NULL;
}

void NUVPDEObject::DeleteDocumentAndModel()
{
    // A model never outlives the document it works on.
    DeleteModel();
    DeleteDocument();
}

void NUVPDEObject::ShowPaneIfParentVisible()
{
    if (mParentUserPane != NULL && IsControlVisible(mParentUserPane))
        SetPaneVisible(true);
}

// ---- the frame's calls ---------------------------------------------------------

OSStatus NUVPDEObject::Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session)
{
    SaveRestoreResFile resFile;
    PrinterInfoTicket info(session);
    if (!info.Valid() || session == NULL)
        return 1;
    if (mResMap != -1)
        UseResFile(mResMap);
    if (flags != NULL)
        *flags = 0;
    mSession = session;
    mRef = ref;
    mParentUserPane = parentUserPane;

    bool ok = false;
    CFStringRef psKey = NULL;
    CFStringRef bundleID = NULL;
    // A loop that runs once: break leaves at the failing step with ok still false, and the cleanup
    // below runs either way.
    do {
        if (!info.PPDKeyExists())
            break;
        psKey = CreatePostscriptDataFileKey();
        bundleID = GetBundleID() != NULL ? CFStringCreateCopy(kCFAllocatorDefault, GetBundleID()) : NULL;
        if (psKey == NULL || bundleID == NULL)
            break;
        // Declared before the writer, which holds an unowned pointer to it, so that it is
        // destroyed after the writer.
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);

        // Any answer but kPrinterAccepted ends the setup, but only kPrinterNotAccepted can remove
        // the item an earlier dialog left.
        PrinterAcceptance acceptance = CheckPrinterAccepted(session, bundleID);
        if (acceptance == kPrinterNotAccepted && (mOptions & kInvalidatesUnlistedPrinter) != 0)
            job.Invalidate(bundleID);
        if (acceptance != kPrinterAccepted)
            break;

        bool flag = false;
        // mPPD is private, so the subclass has to hand its document over through AdoptDocument;
        // answering true without a document held still fails.
        if (!SetupPPD(job, flag) || mPPD == NULL)
            break;
        if (!BuildModelAndPane(job, settings))
            break;
        // Comes last because the building step gets the same writer and may add entries to it.
        if (!job.Save(bundleID))
            break;
        mInitialized = true;
        ok = true;
    } while (false);

    // A failed step also drops a model and document kept from an earlier Initialize, while
    // session, ref and parent pane keep their new values.
    if (!ok) {
        mInitialized = false;
        DeleteDocumentAndModel();
    }
    if (bundleID != NULL)
        CFRelease(bundleID);
    if (psKey != NULL)
        CFRelease(psKey);
    return ok ? (OSStatus)noErr : (OSStatus)1;
}

OSStatus NUVPDEObject::Sync(PMPrintSession session, unsigned char reinitialize)
{
    JobTicket sessionTicket(session);
    if (!sessionTicket.Valid())
        return 1;
    if (session == NULL)
        return kPMInvalidPrintSession;
    mSession = session;
    // Rebuild starts from this status, and Commit returns it unchanged when there is no document
    // or model.
    OSStatus result = ProvisionalSyncStatus(session);

    CFStringRef psKey = CreatePostscriptDataFileKey();
    if (psKey != NULL) {
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);
        if (!job.Valid())
            result = 1;
        else if (reinitialize)
            result = Rebuild(job, settings, result);
        else
            result = Commit(job, settings, result);
    }

    if (psKey == NULL || result != noErr)
        SyncFellShort();
    if (psKey != NULL)
        CFRelease(psKey);
    return result;
}

OSStatus NUVPDEObject::Rebuild(NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus result)
{
    bool restored = false;
    NUVPPD* document = CreateDocument(ticket, restored);
    if (document == NULL || !ReplaceModel(*document, ticket, settings, result)) {
        // The document may be NULL, which delete accepts. mPPD was not touched, so the old model
        // still has the document it reads.
        delete document;
        return memFullErr;
    }
    // The old model and its workers are gone: no one reads the old document
    // any more.
    delete mPPD;
    // Set directly, since AdoptDocument would call DeleteModel and so remove the model that
    // ReplaceModel has just put in place.
    mPPD = document;
    DocumentReplaced();
    ShowPaneIfParentVisible();
    // An error already in result skips the save and is returned, though the new document stays.
    if (result == noErr && !ticket.Save(GetBundleID()))
        result = WriterStatus(ticket);
    return result;
}

bool NUVPDEObject::ReplaceModel(NUVPPD&, NUVJobTicket&, PrintSettingsTicket&, OSStatus&)
{
    // A deliverable that keeps this Rebuild makes its model here.
    return false;
}

OSStatus NUVPDEObject::Commit(NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus result)
{
    // Nothing set up, nothing written.
    if (mPPD == NULL || !HasModel())
        return result;
    result = CommitModel(ticket, settings);
    if (result != noErr)
        return result;
    // Follows CommitModel so that the stored state includes the pane's changes; a failure here
    // returns before the PostScript-data file is written.
    result = SaveDocumentState(ticket);
    if (result != noErr)
        return result;
    // The PostScript-data file is what the job prints with: a file that could
    // not be written is an error, not a quiet success.
    if (!ticket.Save(GetBundleID()))
        return WriterStatus(ticket);
    return noErr;
}

OSStatus NUVPDEObject::SaveDocumentState(NUVJobTicket& ticket)
{
    CFURLRef url = NULL;
    FSRef fileRef;
    GetPPDFile(mSession, url, fileRef);
    bool saved = ticket.SavePPD(mPPD, GetBundleID(), url);
    if (url != NULL)
        CFRelease(url);
    // A state left out costs the next dialog a fresh parse, not the job its
    // options.
    if (!saved && !ticket.StateLeftOut())
        return WriterStatus(ticket);
    return noErr;
}

OSStatus NUVPDEObject::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    SaveRestoreResFile resFile;
    if (mResMap != -1)
        UseResFile(mResMap);
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    CFMutableArrayRef titleArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFMutableArrayRef valueArray = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (titleArray == NULL || valueArray == NULL) {
        ReleaseArrays(titleArray, valueArray);
        return memFullErr;
    }
    bool outputs = titles != NULL && summaries != NULL;
    // Without the option, a call lacking an output still walks the lines and then discards them.
    if (!outputs && (mOptions & kSummaryNeedsBothOutputs) != 0) {
        ReleaseArrays(titleArray, valueArray);
        return kPMInvalidPDEContext;
    }
    if (!HasModel()) {
        ReleaseArrays(titleArray, valueArray);
        return noErr;
    }
    bool any = false;
    for (;;) {
        CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
        CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
        // Both start false, so when a string could not be made nothing is appended and the walk
        // ends.
        bool more = false;
        bool append = false;
        if (title != NULL && value != NULL)
            more = NextSummaryLine(title, value, append);
        else
            SummaryInterrupted();
        // Tested before more, so the call that ends the walk can still supply a line. If the
        // second of three calls leaves append false, each array ends with two strings, and equal
        // indexes belong together.
        if (append) {
            CFArrayAppendValue(titleArray, title);
            CFArrayAppendValue(valueArray, value);
            any = true;
        }
        // The arrays retain what they hold, so the loop gives up its own references on each pass,
        // whether the line was appended or not.
        if (title != NULL)
            CFRelease(title);
        if (value != NULL)
            CFRelease(value);
        if (!more)
            break;
    }
    // The caller takes over both arrays and must release them. With no line appended, or an output
    // missing, they are released here and the result is still noErr.
    if (any && outputs) {
        *titles = titleArray;
        *summaries = valueArray;
    } else {
        ReleaseArrays(titleArray, valueArray);
    }
    return noErr;
}

OSStatus NUVPDEObject::Open()
{
    SetPaneVisible(true);
    return noErr;
}

// Only hides the pane; session, document and model stay, so a later Open can show it again.
OSStatus NUVPDEObject::Close()
{
    SetPaneVisible(false);
    return noErr;
}
