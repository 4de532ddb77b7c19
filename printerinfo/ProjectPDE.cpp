#include "ProjectPDE.h"

#include <new>

#include "DeliverableIdentity.h"
#include "JobTicket.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PDEData.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"
#include "SaveRestoreResFile.h"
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
    : mTitle(NULL), mSession(NULL), mRef(0), mResMap(-1), mParentUserPane(NULL), mBundle(NULL), mNib(NULL),
      mValid(false), mInitialized(false), mStatus(noErr), mPane(NULL), mModel(NULL), mPPD(NULL)
{
    CFBundleRef bundle = GetBundleRef();
    if (bundle == NULL)
        return;
    mResMap = CFBundleOpenBundleResourceMap(bundle);
    if (mResMap == -1)
        return;
    mBundle = bundle;
    PDEBundle::InitBundle(mBundle);
    mStatus = CreateNibReferenceWithCFBundle(mBundle, CFSTR("PDEProject"), &mNib);
    if (mStatus == noErr) {
        mTitle = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
        mValid = true;
    }
}

ProjectPDE::~ProjectPDE()
{
    if (mResMap != -1 && mBundle != NULL)
        CFBundleCloseBundleResourceMap(mBundle, mResMap);
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mTitle != NULL)
        CFRelease(mTitle);
    // The pane stops its fetch and lets go of the model's view before the
    // model goes.
    DeletePaneModelAndDocument();
}

void ProjectPDE::DeletePaneModelAndDocument()
{
    delete mPane;
    mPane = NULL;
    delete mModel;
    mModel = NULL;
    delete mPPD;
    mPPD = NULL;
}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = kPaneWidth;
    height = kPaneHeight;
}

bool ProjectPDE::SetupPPD(NUVJobTicket&, bool& existed)
{
    if (mPPD != NULL) {
        existed = true;
        return true;
    }
    CFStringRef bundleID = GetBundleID();
    if (bundleID == NULL) {
        mStatus = memFullErr;
        return false;
    }
    mPPD = ::SetupPPD(mSession, bundleID);
    existed = false;
    return mPPD != NULL;
}

OSStatus ProjectPDE::Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session)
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
    do {
        if (!info.PPDKeyExists())
            break;
        psKey = CreatePostscriptDataFileKey();
        bundleID = GetBundleID() != NULL ? CFStringCreateCopy(kCFAllocatorDefault, GetBundleID()) : NULL;
        if (psKey == NULL || bundleID == NULL)
            break;
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);

        if (CheckPrinterAccepted(session, bundleID) != kPrinterAccepted)
            break;

        // A pane and model from an earlier Initialize belong to the old
        // document.
        delete mPane;
        mPane = NULL;
        delete mModel;
        mModel = NULL;
        bool existed = false;
        if (!SetupPPD(job, existed) || mPPD == NULL)
            break;
        mModel = new (std::nothrow) PDEData(session, mPPD);
        if (mModel == NULL || !mModel->Valid())
            break;
        mPane = new (std::nothrow) UI_Panel(mNib, parentUserPane, mModel);
        if (mPane == NULL)
            break;
        if (!job.Save(bundleID))
            break;
        mInitialized = true;
        ok = true;
    } while (false);

    if (!ok) {
        mInitialized = false;
        DeletePaneModelAndDocument();
    }
    if (bundleID != NULL)
        CFRelease(bundleID);
    if (psKey != NULL)
        CFRelease(psKey);
    return ok ? (OSStatus)noErr : (OSStatus)1;
}

OSStatus ProjectPDE::Sync(PMPrintSession session, unsigned char reinitialize)
{
    JobTicket sessionTicket(session);
    CFStringRef bundleID = GetBundleID();
    if (!sessionTicket.Valid())
        return 1;
    if (session == NULL)
        return kPMInvalidPrintSession;
    mSession = session;

    CFStringRef psKey = CreatePostscriptDataFileKey();
    if (psKey == NULL) {
        delete mPPD;
        mPPD = NULL;
        return noErr;
    }

    OSStatus result = noErr;
    do {
        PrintSettingsTicket settings(session);
        NUVJobTicket job(&settings, psKey);
        if (!job.Valid()) {
            delete mPPD;
            mPPD = NULL;
            result = 1;
            break;
        }

        if (reinitialize) {
            DeletePaneModelAndDocument();
            bool existed = false;
            SetupPPD(job, existed);
            mModel = new (std::nothrow) PDEData(session, mPPD);
            if (mModel == NULL || !mModel->Valid()) {
                result = memFullErr;
                break;
            }
            mPane = new (std::nothrow) UI_Panel(mNib, mParentUserPane, mModel);
            if (mPane == NULL) {
                result = memFullErr;
                break;
            }
            if (mParentUserPane != NULL && IsControlVisible(mParentUserPane))
                mPane->Show();
        } else {
            if (mPPD == NULL)
                break;
            if (mPane != NULL)
                mPane->CommitUserChanges();
            if (mModel != NULL) {
                result = mModel->OutPostscriptData(job);
                if (result != noErr)
                    break;
            }
            CFURLRef url = NULL;
            FSRef fileRef;
            GetPPDFile(session, url, fileRef);
            bool saved = job.SavePPD(mPPD, bundleID, url);
            if (url != NULL)
                CFRelease(url);
            // A state left out only costs the next dialog a fresh parse.
            if (!saved && !job.StateLeftOut()) {
                result = job.LastError() != noErr ? job.LastError() : (OSStatus)ioErr;
                break;
            }
        }
        if (!job.Save(bundleID))
            result = job.LastError() != noErr ? job.LastError() : (OSStatus)ioErr;
    } while (false);

    if (result != noErr && result != 1) {
        // A failed rebuild or commit gives up the document; a model that was
        // made stays held, so that the summary still reads it.
        delete mPPD;
        mPPD = NULL;
    }
    CFRelease(psKey);
    return result;
}

OSStatus ProjectPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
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
        bool made = false;
        bool more = true;
        if (title != NULL && value != NULL)
            made = mModel->GetSummaryLine(title, value, more);
        if (made && more) {
            CFArrayAppendValue(titleArray, title);
            CFArrayAppendValue(valueArray, value);
            any = true;
        }
        if (title != NULL)
            CFRelease(title);
        if (value != NULL)
            CFRelease(value);
        if (!made)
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

OSStatus ProjectPDE::Open()
{
    if (mPane != NULL)
        mPane->Show();
    return noErr;
}

OSStatus ProjectPDE::Close()
{
    if (mPane != NULL)
        mPane->Hide();
    return noErr;
}

void ProjectPDE::SlideDialog(ProjectPDE* pde)
{
    if (pde == NULL || pde->mParentUserPane == NULL)
        return;
    SlideWindow(GetControlOwner(pde->mParentUserPane));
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
