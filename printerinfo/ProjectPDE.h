// The printer-information deliverable's PDE object: decides whether the pane
// takes part for the current printer, parses the printer's PPD, owns the
// model and the pane, and on commit keeps the PPD state in the
// print-settings ticket (the pane itself writes no items and no PostScript).
#ifndef NUV_PROJECTPDE_H
#define NUV_PROJECTPDE_H

#include <Carbon/Carbon.h>

class NUVJobTicket;
class NUVPPD;
class PDEData;
class UI_Panel;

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

    // Sets up the printer's PPD document into the object unless one is
    // held (existed out); false when none could be had.
    bool SetupPPD(NUVJobTicket& ticket, bool& existed);

    // This deliverable's step before Open: slides the print dialog up the
    // screen (a sheet stays where it is). The frame calls it with the
    // context's object; a NULL object does nothing.
    static void SlideDialog(ProjectPDE* pde);
    // The slide itself, on the window that owns the parent pane.
    static void SlideWindow(WindowRef window);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    PDEData* Model() const { return mModel; }
    NUVPPD* Document() const { return mPPD; }
    bool Initialized() const { return mInitialized; }
    OSStatus Status() const { return mStatus; }
    ControlRef ParentPane() const { return mParentUserPane; }

    // The localised pane title; the frame hands it to the print dialog.
    CFStringRef mTitle;

private:
    ProjectPDE(const ProjectPDE&);
    ProjectPDE& operator=(const ProjectPDE&);

    void DeletePaneModelAndDocument();

    PMPrintSession mSession;
    long mRef;
    SInt16 mResMap;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
    UI_Panel* mPane;
    PDEData* mModel;
    NUVPPD* mPPD;
};

#endif
