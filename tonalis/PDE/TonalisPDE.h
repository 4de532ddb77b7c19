// The colour deliverable's PDE object: decides whether the colour pane takes
// part for the chosen printer, sets up the printer's PPD document (restored
// from the print-settings ticket or parsed afresh), owns the document, the
// model and the pane, commits the user's choices into the job's tickets and
// makes the summary lines. Main thread only.
#ifndef NUV_TONALISPDE_H
#define NUV_TONALISPDE_H

#include <Carbon/Carbon.h>

class NUVJobTicket;
class NUVPPD;
class TonalisData;
class UI_Panel;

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

    // Restores the document from the ticket or parses it afresh (restored
    // flag out); false without a bundle identifier.
    bool SetupPPD(NUVJobTicket& ticket, bool& restored);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    TonalisData* Model() const { return mModel; }
    NUVPPD* Document() const { return mPPD; }
    bool Initialized() const { return mInitialized; }

private:
    TonalisPDE(const TonalisPDE&);
    TonalisPDE& operator=(const TonalisPDE&);

    // A new document for the session, restored or parsed; NULL when none.
    NUVPPD* CreateDocument(NUVJobTicket& ticket, bool& restored);
    // The model goes before the document it reads; the pane is unbound
    // from it first.
    void DeleteDocumentAndModel();

    PMPrintSession mSession;
    SInt32 mRef;
    SInt16 mResMap;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    UI_Panel* mPane;
    CFStringRef mTitle;
    TonalisData* mModel;
    NUVPPD* mPPD;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
};

#endif
