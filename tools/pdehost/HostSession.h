// What the print dialog gives a PDE: a print session for the printer and its
// PPD, and a dialog window with the user pane the PDE embeds its pane in.
#ifndef NUV_PDEHOST_HOSTSESSION_H
#define NUV_PDEHOST_HOSTSESSION_H

#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "HostOptions.h"

class HostSession {
public:
    explicit HostSession(const HostOptions& options);
    ~HostSession();

    bool Valid() const { return mValid; }
    const std::string& Error() const { return mError; }

    PMPrintSession Session() const { return mSession; }
    ControlRef UserPane() const { return mUserPane; }

    // Plays the user's actions on the open pane; false after the first that failed.
    bool PlayActions(const std::vector<std::string>& actions);
    bool Render(const std::string& path);
    // Grows the dialog window to hold the pane's user pane.
    void FitToPane();

    // Prints what the job got: the print-settings ticket's items and the
    // entries of the PostScript-data file the ticket names.
    void ReportJob(CFStringRef bundleID);
    // Saves the print-settings ticket to --settings, when given.
    bool SaveSettings();

private:
    HostSession(const HostSession&);
    HostSession& operator=(const HostSession&);

    bool PlayAction(const std::string& action);
    void PrintPostScriptData(const char* file);

    const HostOptions& mOptions;
    PMPrintSession mSession;
    WindowRef mDialog;
    ControlRef mUserPane;
    EventHandlerRef mCommandHandler;
    bool mValid;
    std::string mError;
};

#endif
