// What the print dialog gives a PDE: a print session for the printer and its
// PPD, and a dialog window with the user pane the PDE embeds its pane in;
// and what the user does in that dialog, played from the command line.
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

    // Plays the user's actions on the open pane. An action that opens a
    // modal dialog or alert leaves the actions after it to that dialog,
    // until one of them closes it; when the actions end while such a dialog
    // is open, it is rendered (with --render) and closed as a user would
    // leave it: an alert with OK, any other dialog with Cancel. False after
    // the first action that failed; the ones after it are not played.
    bool PlayActions(const std::vector<std::string>& actions);
    // Renders the dialog with the pane to the path and each sheet, dialog or
    // alert shown over it to a picture of its own beside it; once per run
    // (a later call answers how the first went).
    bool Render(const std::string& path);
    // Grows the dialog window to hold the pane's user pane.
    // Gives the dialog's user pane the size the PDE asked for in Prologue.
    void SizePane(UInt32 width, UInt32 height);
    void FitToPane();
    // Something went wrong inside a modal loop the host did not start
    // itself: a dialog that could not be closed, a failed action in it.
    bool Failed() const { return mFailed; }

    // Prints what the job got: the print-settings ticket's items and the
    // entries of the PostScript-data file the ticket names.
    void ReportJob(CFStringRef bundleID);
    // Saves the print-settings ticket to --settings, when given.
    bool SaveSettings();

    // Whether --settings may name the path: a regular file or nothing yet.
    // Anything else (a symbolic link, a directory, a FIFO, a device) is
    // refused with a message in `error`; `exists` tells a regular file.
    static bool CheckSettingsPath(const std::string& path, bool& exists, std::string& error);
    // Whether the PPD is a regular file that can be read; if not, why not
    // in `error`.
    static bool CheckPPD(const std::string& path, std::string& error);

private:
    HostSession(const HostSession&);
    HostSession& operator=(const HostSession&);

    bool PlayNext();
    bool PlayAction(const std::string& action);
    bool Wait(const std::string& args);
    bool Answer(const std::string& args);
    bool AnswerAlert(WindowRef alert, DialogItemIndex answer);
    void ListControls();

    // One turn of a modal loop: the next action, a queued alert answer, or
    // closing the dialog when nothing is left to play in it.
    static void PlayInModalLoop(WindowRef window, void* context);
    void ModalTurn(WindowRef window);
    void Announce(WindowRef window);
    void CloseLeftOpen(WindowRef window);
    void ForgetClosedWindows();

    static void AlertShown(UInt32 index, void* context);

    void PrintPostScriptData(const char* file);

    const HostOptions& mOptions;
    PMPrintSession mSession;
    WindowRef mDialog;
    ControlRef mUserPane;
    EventHandlerRef mCommandHandler;
    bool mValid;
    std::string mError;

    std::vector<std::string> mActions;
    size_t mNext;
    bool mFailed;
    // The innermost modal loop the actions play in (NULL: the dialog itself).
    WindowRef mLoopWindow;
    // Modal windows already announced, and those the host tried to close.
    std::vector<WindowRef> mAnnounced;
    std::vector<WindowRef> mClosing;
    // The first command a "wait" may take: none from before the previous action.
    size_t mWaitFrom;
    bool mRendered;
    bool mRenderedWell;
};

#endif
