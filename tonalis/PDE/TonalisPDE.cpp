#include "TonalisPDE.h"

#include "DeliverableIdentity.h"
#include "PDEBundle.h"

namespace {

const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 200;

}

TonalisPDE::TonalisPDE()
    : mSession(NULL), mRef(0), mResMap(-1), mParentUserPane(NULL), mBundle(NULL), mNib(NULL), mTitle(NULL),
      mValid(false), mInitialized(false), mStatus(noErr)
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
    if (mNib != NULL)
        DisposeNibReference(mNib);
    if (mTitle != NULL)
        CFRelease(mTitle);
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

OSStatus TonalisPDE::Initialize(unsigned long*, long, ControlRef, PMPrintSession)
{
    // The pane is not built yet: stay out of the dialog.
    return 1;
}

OSStatus TonalisPDE::Sync(PMPrintSession, unsigned char)
{
    return noErr;
}

OSStatus TonalisPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    return noErr;
}

OSStatus TonalisPDE::Open()
{
    return noErr;
}

OSStatus TonalisPDE::Close()
{
    return noErr;
}
