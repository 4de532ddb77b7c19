// The life every deliverable's PDE object shares: the bundle, its resource
// map, the NIB reference and the localised title from construction to
// destruction; the print session and the dialog's parent pane; the printer
// check, the PPD document (restored from the print-settings ticket or parsed
// afresh) and its replacement on a reinitialising Sync; the commit's PPD
// state and PostScript-data file; the summary's walk; showing and hiding.
// The deliverable supplies what is its own: the NIB name, its model and
// pane, the ticket items it writes and its summary lines. Main thread only.
#ifndef NUV_NUVPDEOBJECT_H
#define NUV_NUVPDEOBJECT_H

#include <Carbon/Carbon.h>

class NUVJobTicket;
class NUVPPD;
class PrintSettingsTicket;

class NUVPDEObject {
public:
    virtual ~NUVPDEObject();

    bool Valid() const { return mValid; }
    void PaneSize(unsigned long& width, unsigned long& height) const;

    OSStatus Initialize(unsigned long* flags, long ref, ControlRef parentUserPane, PMPrintSession session);
    OSStatus Sync(PMPrintSession session, unsigned char reinitialize);
    OSStatus GetSummaryText(CFArrayRef* titles, CFArrayRef* summaries);
    virtual OSStatus Open();
    OSStatus Close();

    // Sets up the deliverable's document for Initialize (the flag out says
    // how it was had); false when none could be had.
    virtual bool SetupPPD(NUVJobTicket& ticket, bool& flag) = 0;

    // The ticket held in the session data under the key.
    static OSStatus MyGetTicket(OpaquePMPrintSession* session, __CFString const* key, OpaquePMTicketRef** ticket);

    // For the tests: what the object holds now.
    NUVPPD* Document() const { return mPPD; }
    bool Initialized() const { return mInitialized; }
    OSStatus Status() const { return mStatus; }
    ControlRef ParentPane() const { return mParentUserPane; }

    // The localised pane title; the frame hands it to the print dialog.
    CFStringRef mTitle;

protected:
    // What sets one deliverable's life apart from another's.
    enum {
        // The bundle's resource map is open for the object's life and current
        // while it builds the pane and its summary.
        kOpensResourceMap = 1 << 0,
        // A printer the bundle does not list loses the PostScript-data item an
        // earlier dialog left in the print-settings ticket.
        kInvalidatesUnlistedPrinter = 1 << 1,
        // A summary asked for without both outputs is refused rather than
        // walked.
        kSummaryNeedsBothOutputs = 1 << 2
    };

    // Opens what the object keeps for its life: the bundle (and its resource
    // map, with the option), the NIB of that name and the title. The pane
    // size is what the pane needs in the dialog.
    NUVPDEObject(CFStringRef nibName, unsigned long options, unsigned long paneWidth = 525,
                 unsigned long paneHeight = 200);

    // ---- what the deliverable supplies ----

    // Builds the model on the document and the pane on the model for
    // Initialize (a pane an earlier Initialize built may be reused); false
    // when the pane cannot take part.
    virtual bool BuildModelAndPane(NUVJobTicket& ticket, PrintSettingsTicket& settings) = 0;
    virtual bool HasModel() const = 0;
    // The model goes, and with it what of the pane refers to it: a pane that
    // stays is unbound from it first, a pane built on it alone goes too.
    virtual void DeleteModel() = 0;
    // Shows or hides the pane, when there is one.
    virtual void SetPaneVisible(bool visible) = 0;

    // The reinitialising Sync's step. By default the new document is set up
    // and the deliverable's model is replaced on it before the old document
    // goes (ReplaceModel, DocumentReplaced), so that a failed rebuild leaves
    // the pane as it was. `result` comes in as the Sync's provisional status.
    virtual OSStatus Rebuild(NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus result);
    // Makes the model on the new document; when it can serve the pane, lets
    // go of the old one (which ends the old model's workers) and keeps the new
    // one, and returns true. False leaves the old model and pane as they are.
    virtual bool ReplaceModel(NUVPPD& document, NUVJobTicket& ticket, PrintSettingsTicket& settings,
                              OSStatus& result);
    // The old document has gone and the new one is held.
    virtual void DocumentReplaced() {}

    // The commit's own steps, before the PPD state and the PostScript-data
    // file: the pane's changes and the model's entries and ticket items.
    virtual OSStatus CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings) = 0;

    // The Sync's result when its steps change nothing.
    virtual OSStatus ProvisionalSyncStatus(PMPrintSession) { return noErr; }
    // A Sync found no PostScript-data key or its step failed.
    virtual void SyncFellShort() {}

    // Makes the next summary line into the strings; `append` says whether it
    // is one to show. False ends the walk.
    virtual bool NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append) = 0;
    // The walk ended early: a string could not be made.
    virtual void SummaryInterrupted() {}

    // ---- what the deliverable uses ----

    // A new document for the session: the state the ticket holds, else the
    // printer's PPD parsed afresh; NULL when there is none.
    NUVPPD* CreateDocument(NUVJobTicket& ticket, bool& restored);
    // The printer's PPD parsed afresh; NULL when there is none.
    NUVPPD* ParseDocument();
    // Makes the document the object's; a different one held before goes,
    // and the model built on it with it.
    void AdoptDocument(NUVPPD* document);
    void DeleteDocument();
    void DeleteDocumentAndModel();
    void ShowPaneIfParentVisible();

    // Shows or hides a pane of the deliverable's kind, when there is one.
    template <class Pane>
    static void ShowOrHide(Pane* pane, bool visible)
    {
        if (pane == NULL)
            return;
        if (visible)
            pane->Show();
        else
            pane->Hide();
    }

    PMPrintSession mSession;
    long mRef;
    SInt16 mResMap;
    ControlRef mParentUserPane;
    CFBundleRef mBundle;
    IBNibRef mNib;
    bool mValid;
    bool mInitialized;
    OSStatus mStatus;

private:
    NUVPDEObject(const NUVPDEObject&);
    NUVPDEObject& operator=(const NUVPDEObject&);

    OSStatus Commit(NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus result);
    OSStatus SaveDocumentState(NUVJobTicket& ticket);

    NUVPPD* mPPD;
    unsigned long mOptions;
    unsigned long mPaneWidth;
    unsigned long mPaneHeight;
};

#endif
