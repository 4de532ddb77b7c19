// The colour deliverable's PDE object.
#ifndef NUV_TONALISPDE_H
#define NUV_TONALISPDE_H

#include <Carbon/Carbon.h>

class TonalisPDE {
public:
    TonalisPDE();
    virtual ~TonalisPDE();

    bool Valid() const { return mValid; }
    void PaneSize(unsigned long& width, unsigned long& height) const;
    // The title, not retained again for the caller.
    void GetTitle(CFStringRef* title) const;

    OSStatus Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session);
    OSStatus Sync(PMPrintSession session, unsigned char reinitialize);
    OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries);
    OSStatus Open();
    OSStatus Close();

private:
    TonalisPDE(const TonalisPDE&);
    TonalisPDE& operator=(const TonalisPDE&);

    PMPrintSession mSession;
    SInt32 mRef;
    SInt16 mResMap;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    CFStringRef mTitle;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
};

#endif
