// The image-shift deliverable's PDE object: decides whether the pane takes
// part for the current printer, sets up the PPD document (restored from the
// print-settings ticket or parsed afresh), owns the model and the pane, and on
// commit writes the PostScript entries, the pane's ticket items, the PPD state
// and the PostScript-data file. Its own: the page orientation the pane shows.
#ifndef NUV_IMAGESHIFTPDE_H
#define NUV_IMAGESHIFTPDE_H

#include <Carbon/Carbon.h>

#include "NUVPDEObject.h"

class ImageShiftData;
class UI_Panel;

class ImageShiftPDE : public NUVPDEObject {
public:
    ImageShiftPDE();
    virtual ~ImageShiftPDE();

    OSStatus Open();

    // Sets up the document into the object (restored flag out); false when
    // none could be had.
    bool SetupPPD(NUVJobTicket& ticket, bool& restored);
    static bool CurrentOrientationPortrait(OpaquePMPrintSession* session);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    ImageShiftData* Model() const { return mModel; }
    bool Portrait() const { return mPortrait; }

private:
    bool BuildModelAndPane(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    bool HasModel() const { return mModel != NULL; }
    void DeleteModel();
    OSStatus ProvisionalSyncStatus(PMPrintSession session);
    bool ReplaceModel(NUVPPD& document, NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus& result);
    OSStatus CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    bool NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append);
    void SetPaneVisible(bool visible);

    UI_Panel* mPane;
    ImageShiftData* mModel;
    bool mPortrait;
};

#endif
