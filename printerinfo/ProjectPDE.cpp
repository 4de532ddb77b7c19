#include "ProjectPDE.h"

#include "DeliverableIdentity.h"
#include "PDEBundle.h"

namespace {

const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 200;

}

ProjectPDE::ProjectPDE()
    : mTitle(NULL), mSession(NULL), mRef(0), mParentUserPane(NULL), mBundle(NULL), mNib(NULL),
      mValid(false), mInitialized(false), mStatus(noErr), mResMap(-1)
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
}

void ProjectPDE::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = kPaneWidth;
    height = kPaneHeight;
}

OSStatus ProjectPDE::Initialize(unsigned long*, long, ControlRef, PMPrintSession)
{
    // The pane is not built yet: stay out of the dialog.
    return 1;
}

OSStatus ProjectPDE::Sync(PMPrintSession, unsigned char)
{
    return noErr;
}

OSStatus ProjectPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    return noErr;
}

OSStatus ProjectPDE::Open()
{
    return noErr;
}

OSStatus ProjectPDE::Close()
{
    return noErr;
}
