// The colour deliverable's PDE object: decides whether the colour pane takes
// part for the chosen printer, sets up the printer's PPD document (restored
// from the print-settings ticket or parsed afresh), owns the document, the
// model and the pane, commits the user's choices into the job's tickets and
// makes the summary lines. Its own: the model's worker, which must end
// before any document goes. Main thread only.
#ifndef NUV_TONALISPDE_H
#define NUV_TONALISPDE_H

#include <Carbon/Carbon.h>

#include "NUVPDEObject.h"

class TonalisData;
class UI_Panel;

class TonalisPDE : public NUVPDEObject {
public:
    TonalisPDE();
    virtual ~TonalisPDE();

    // The title, not retained again for the caller.
    void GetTitle(CFStringRef* title) const;

    // Restores the document from the ticket or parses it afresh (restored
    // flag out); false without a bundle identifier.
    bool SetupPPD(NUVJobTicket& ticket, bool& restored);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    TonalisData* Model() const { return mModel; }

private:
    bool BuildModelAndPane(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    bool HasModel() const { return mModel != NULL; }
    // The model goes before the document it reads; the pane is unbound
    // from it first.
    void DeleteModel();
    bool ReplaceModel(NUVPPD& document, NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus& result);
    void DocumentReplaced();
    OSStatus CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    bool NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append);
    void SummaryInterrupted();
    void SetPaneVisible(bool visible);

    UI_Panel* mPane;
    TonalisData* mModel;
};

#endif
