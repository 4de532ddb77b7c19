// The image-shift deliverable's PDE object.
#ifndef NUV_IMAGESHIFTPDE_H
#define NUV_IMAGESHIFTPDE_H

#include <Carbon/Carbon.h>

class ImageShiftPDE {
public:
    ImageShiftPDE();
    virtual ~ImageShiftPDE();

    bool Valid() const { return mValid; }
    void PaneSize(unsigned long& width, unsigned long& height) const;

    OSStatus Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session);
    OSStatus Sync(PMPrintSession session, unsigned char reinitialize);
    OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries);
    OSStatus Open();
    OSStatus Close();

    // The localised pane title; the frame hands it to the print dialog.
    CFStringRef mTitle;

private:
    ImageShiftPDE(const ImageShiftPDE&);
    ImageShiftPDE& operator=(const ImageShiftPDE&);

    PMPrintSession mSession;
    long mRef;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
    bool mPortrait;
};

#endif
