// The printer-information deliverable's PDE object: decides whether the pane
// takes part for the current printer, parses the printer's PPD, owns the
// model and the pane, and on commit keeps the PPD state in the
// print-settings ticket (the pane itself writes no items and no PostScript).
// Its own: a rebuild makes a new pane, and the dialog slides up on Open.
#ifndef NUV_PROJECTPDE_H
#define NUV_PROJECTPDE_H

#include <Carbon/Carbon.h>

#include "NUVPDEObject.h"

class PDEData;
class UI_Panel;

class ProjectPDE : public NUVPDEObject {
public:
    ProjectPDE();
    virtual ~ProjectPDE();

    // Sets up the printer's PPD document into the object unless one is
    // held (existed out); false when none could be had.
    bool SetupPPD(NUVJobTicket& ticket, bool& existed);

    // For the tests: what the object holds now.
    UI_Panel* Pane() const { return mPane; }
    PDEData* Model() const { return mModel; }

    // This deliverable's step before Open: slides the print dialog up the
    // screen (a sheet stays where it is). The frame calls it with the
    // context's object; a NULL object does nothing.
    static void SlideDialog(ProjectPDE* pde);
    // The slide itself, on the window that owns the parent pane.
    static void SlideWindow(WindowRef window);

private:
    bool BuildModelAndPane(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    bool HasModel() const { return mModel != NULL; }
    // The pane is built on the model: the two go together.
    void DeleteModel();
    OSStatus Rebuild(NUVJobTicket& ticket, PrintSettingsTicket& settings, OSStatus result);
    OSStatus CommitModel(NUVJobTicket& ticket, PrintSettingsTicket& settings);
    void SyncFellShort();
    bool NextSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& append);
    void SetPaneVisible(bool visible);

    UI_Panel* mPane;
    PDEData* mModel;
};

#endif
