#include "ImageShiftPDE.h"

#include "DeliverableIdentity.h"
#include "PDEBundle.h"

namespace {

const unsigned long kPaneWidth = 525;
const unsigned long kPaneHeight = 200;

}

ImageShiftPDE::ImageShiftPDE()
    : mTitle(NULL), mSession(NULL), mRef(0), mParentUserPane(NULL), mBundle(NULL), mNib(NULL),
      mValid(false), mInitialized(false), mStatus(noErr), mPortrait(true)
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
    if (mTitle != NULL)
        CFRelease(mTitle);
}

void ImageShiftPDE::PaneSize(unsigned long& width, unsigned long& height) const
{
    width = kPaneWidth;
    height = kPaneHeight;
}

OSStatus ImageShiftPDE::Initialize(unsigned long*, long, ControlRef, PMPrintSession)
{
    // The pane is not built yet: stay out of the dialog.
    return 1;
}

OSStatus ImageShiftPDE::Sync(PMPrintSession, unsigned char)
{
    return noErr;
}

OSStatus ImageShiftPDE::GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries)
{
    if (titles != NULL)
        *titles = NULL;
    if (summaries != NULL)
        *summaries = NULL;
    return noErr;
}

OSStatus ImageShiftPDE::Open()
{
    return noErr;
}

OSStatus ImageShiftPDE::Close()
{
    return noErr;
}
