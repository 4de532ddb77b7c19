// The printer-information deliverable's PDE object.
#ifndef NUV_PROJECTPDE_H
#define NUV_PROJECTPDE_H

#include <Carbon/Carbon.h>

class ProjectPDE {
public:
    ProjectPDE();
    virtual ~ProjectPDE();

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
    ProjectPDE(const ProjectPDE&);
    ProjectPDE& operator=(const ProjectPDE&);

    PMPrintSession mSession;
    long mRef;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
    SInt16 mResMap;
};

#endif
