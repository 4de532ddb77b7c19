// The image-shift deliverable's PDE object: decides whether the pane takes
// part for the current printer, sets up the PPD document (restored from the
// print-settings ticket or parsed afresh), owns the model and the pane, and on
// commit writes the PostScript entries, the pane's ticket items, the PPD state
// and the PostScript-data file.
#ifndef NUV_IMAGESHIFTPDE_H
#define NUV_IMAGESHIFTPDE_H

#include <Carbon/Carbon.h>

class ImageShiftData;
class NUVJobTicket;
class NUVPPD;
class UI_Panel;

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

    // Sets up the document into the object (restored flag out); false when
    // none could be had.
    bool SetupPPD(NUVJobTicket& ticket, bool& restored);
    static bool CurrentOrientationPortrait(OpaquePMPrintSession* session);
    static OSStatus MyGetTicket(OpaquePMPrintSession* session, __CFString const* key, OpaquePMTicketRef** ticket);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    ImageShiftData* Model() const { return mModel; }
    NUVPPD* Document() const { return mPPD; }
    bool Initialized() const { return mInitialized; }
    bool Portrait() const { return mPortrait; }

    // The localised pane title; the frame hands it to the print dialog.
    CFStringRef mTitle;

private:
    ImageShiftPDE(const ImageShiftPDE&);
    ImageShiftPDE& operator=(const ImageShiftPDE&);

    // A new document for the session, restored or parsed; NULL when none.
    NUVPPD* CreateDocument(NUVJobTicket& ticket, bool& restored);
    void DeleteDocumentAndModel();

    PMPrintSession mSession;
    long mRef;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;
    UI_Panel* mPane;
    ImageShiftData* mModel;
    bool mPortrait;
    NUVPPD* mPPD;
};

#endif
