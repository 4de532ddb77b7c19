#include "HostSession.h"

#include <Harness/Harness.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "HostStatus.h"
#include "HostWindows.h"

namespace {

// The print dialog's sheet: room for a 525 x 200 pane and the dialog's own
// controls around it.
const Rect kDialogBounds = { 0, 0, 320, 600 };
// A Rect is top, left, bottom, right, so this is 540 wide and 200 high. It leaves 60 below the
// pane (320 - 260) and 30 to its right (600 - 570), margins that FitToPane keeps when the pane
// changes size.
const Rect kUserPaneBounds = { 60, 30, 260, 570 };  // until Prologue gives the size

// How long "wait" waits for its command, in real time.
const double kWaitSeconds = 30.0;
// The longest "pause", in real time.
const double kPauseSeconds = 60.0;

// The longest "hold" in virtual seconds: the toolbox calls a held part's
// action once per tick, so a hold of days would run for minutes.
const double kLongestHold = 600.0;
// The part codes a hold may press (0 is no part, 254 and 255 are the
// disabled and inactive markers).
const long kFirstPart = 1;
const long kLastPart = 253;

// The buttons of the plug-ins' dialogs and alerts, and the commands they send.
const OSType kOKButton = 'ok  ';
const OSType kCancelButton = 'canc';
// Sent straight to a dialog that has no Cancel button fit to be clicked.
const UInt32 kCancelCommand = 'not!';

// Commands the pane's window or the application saw, in order, for "wait".
std::vector<UInt32> gSeenCommands;

// Only listens: it answers eventNotHandledErr whatever it saw, so that the command goes on to the
// handlers that act on it. With noErr the event would end here.
OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) == noErr)
        gSeenCommands.push_back(command.commandID);
    return eventNotHandledErr;
}

// One search in gSeenCommands. command and from are set by the caller, from being the first index
// to look at; found is an index too and means something only after CommandSeen returned true.
struct WaitFor {
    UInt32 command;
    size_t from;
    size_t found;
};

// The condition that Wait hands to HarnessPumpUntil. It takes the earliest match at or after from.
// The list only grows, so an index kept from one wait stays good for the next: with A, NVFe, NVFe
// and from 1 it finds 1, and a search from 2 finds 2.
Boolean CommandSeen(void* context)
{
    WaitFor* wait = static_cast<WaitFor*>(context);
    for (size_t i = wait->from; i < gSeenCommands.size(); i++) {
        if (gSeenCommands[i] == wait->command) {
            wait->found = i;
            return true;
        }
    }
    return false;
}

// Packs four bytes into a code, first byte highest: "canc" becomes 0x63616E63. The cast to
// unsigned char keeps a byte above 127 from being sign-extended over the bytes already packed.
// Text of another length leaves code as it was.
bool ParseFourChars(const std::string& text, UInt32& code)
{
    if (text.size() != 4)
        return false;
    code = 0;
    for (char c : text)
        code = (code << 8) | (unsigned char)c;
    return true;
}

// The length of the signature that starts the text, as "list" writes it:
// 10 for "0x" and eight hex digits (a signature that is not four printable
// characters), 4 for four characters (spaces included); 0 when neither is
// followed by a colon.
size_t SignatureLength(const std::string& text)
{
    if (text.size() > 10 && text.compare(0, 2, "0x") == 0 && text[10] == ':') {
        bool hex = true;
        for (size_t i = 2; i < 10; i++)
            hex = hex && isxdigit((unsigned char)text[i]);
        if (hex)
            return 10;
    }
    return text.size() > 4 && text[4] == ':' ? 4 : 0;
}

// "SIG:ID" into a signature and a number; the signature keeps its spaces.
bool ParseControlID(const std::string& text, OSType& signature, SInt32& id)
{
    size_t length = SignatureLength(text);
    if (length == 0)
        return false;
    signature = 0;
    if (length == 4) {
        for (size_t i = 0; i < 4; i++)
            signature = (signature << 8) | (unsigned char)text[i];
    } else {
        signature = (OSType)strtoul(text.substr(2, 8).c_str(), NULL, 16);
    }
    const char* number = text.c_str() + length + 1;
    char* end = NULL;
    errno = 0;
    long value = strtol(number, &end, 10);
    if (end == number || *end != 0 || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    id = (SInt32)value;
    return true;
}

// A whole decimal number and nothing else.
bool ParseNumber(const std::string& text, long& number)
{
    // strtol reads an empty text as 0 and stops at its end, which the test below would take for a
    // good number.
    if (text.empty())
        return false;
    char* end = NULL;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise count against this number.
    errno = 0;
    number = strtol(text.c_str(), &end, 10);
    return *end == 0 && errno == 0;
}

// A whole decimal number from `least` to `most`.
bool ParseNumber(const std::string& text, long least, long most, long& number)
{
    return ParseNumber(text, number) && number >= least && number <= most;
}

// A decimal number of seconds from 0 to `most`.
bool ParseSeconds(const std::string& text, double most, double& seconds)
{
    if (text.empty())
        return false;
    char* end = NULL;
    errno = 0;
    seconds = strtod(text.c_str(), &end);
    return *end == 0 && errno == 0 && seconds >= 0 && seconds <= most;
}

// The words of the text, split at blanks.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// An action whose form ends before `rest`: anything there fails it, so that
// a mistyped action is not played as a shorter one.
bool NothingMore(const std::string& verb, const std::string& rest)
{
    if (rest.find_first_not_of(' ') == std::string::npos)
        return true;
    fprintf(stderr, "pdehost: %s takes nothing more, not \"%s\"\n", verb.c_str(), rest.c_str());
    return false;
}

// Splits "SIG:ID rest": the signature is the four characters before the
// colon and may hold spaces, or "0x" and eight hex digits.
bool SplitTarget(const std::string& text, ControlRef& control, std::string& rest)
{
    size_t length = SignatureLength(text);
    if (length == 0) {
        fprintf(stderr, "pdehost: \"%s\" names no control (SIG:ID, e.g. Cntl:108)\n", text.c_str());
        return false;
    }
    size_t end = text.find(' ', length + 1);
    std::string target = text.substr(0, end);
    rest = end == std::string::npos ? "" : text.substr(end + 1);
    OSType signature = 0;
    SInt32 id = 0;
    if (!ParseControlID(target, signature, id)) {
        fprintf(stderr, "pdehost: \"%s\" names no control (SIG:ID, e.g. Cntl:108)\n", target.c_str());
        return false;
    }
    control = HarnessFindControlAnywhere(signature, id, NULL);
    if (control == NULL) {
        fprintf(stderr, "pdehost: no control %s (--do list shows the controls there are)\n", target.c_str());
        return false;
    }
    return true;
}

bool Contains(const std::vector<WindowRef>& windows, WindowRef window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The folder that holds the path.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The picture of the n-th window over the dialog: "pane.png" gives
// "pane-1.png", "pane-2.png", ...
std::string BesidePath(const std::string& path, int n)
{
    std::string stem = path;
    std::string extension;
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // The dot counts as the start of an extension only inside the last path component and not as
    // its first character after the slash. "out.d/pane" therefore gives "out.d/pane-1", and
    // "a/.png" gives "a/.png-1".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        stem = path.substr(0, dot);
        extension = path.substr(dot);
    }
    return stem + "-" + std::to_string(n) + extension;
}

}  // namespace

bool HostSession::CheckPPD(const std::string& path, std::string& error)
{
    // Opened as the print session will read it; without blocking, so that a
    // FIFO is refused rather than waited on.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the PPD " + path + ": " + strerror(errno);
        return false;
    }
    struct stat info;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!regular) {
        error = "cannot read the PPD " + path + ": not a regular file";
        return false;
    }
    return true;
}

// True means the path may be used, in two cases that exists tells apart: a regular file, which can
// be loaded, or nothing there yet, which only a save will create. On false, error holds the
// message. It runs before the session is made and again before saving.
bool HostSession::CheckSettingsPath(const std::string& path, bool& exists, std::string& error)
{
    exists = false;
    struct stat info;
    // lstat looks at the link itself; stat would follow it and report the file behind it as
    // regular.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        error = "cannot use --settings " + path + ": " + strerror(errno);
        return false;
    }
    const char* kind = NULL;
    if (S_ISREG(info.st_mode)) {
        exists = true;
        return true;
    } else if (S_ISLNK(info.st_mode)) {
        kind = "a symbolic link";
    } else if (S_ISDIR(info.st_mode)) {
        kind = "a directory";
    } else if (S_ISFIFO(info.st_mode)) {
        kind = "a FIFO";
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        kind = "a device";
    } else if (S_ISSOCK(info.st_mode)) {
        kind = "a socket";
    } else {
        kind = "not a regular file";
    }
    error = "--settings " + path + " is " + kind + "; the settings are only read from and saved over a regular file "
            "(or saved to a new one), so nothing was run";
    return false;
}

HostSession::HostSession(const HostOptions& options)
    : mOptions(options), mSession(NULL), mDialog(NULL), mUserPane(NULL), mCommandHandler(NULL), mValid(false),
      mNext(0), mFailed(false), mLoopWindow(NULL), mWaitFrom(0), mRendered(false), mRenderedWell(false)
{
    bool haveSettings = false;
    if (!options.settings.empty() && !CheckSettingsPath(options.settings, haveSettings, mError))
        return;
    if (haveSettings) {
        // An empty file, as mktemp makes one, holds no settings yet: the run
        // starts afresh and the commit saves over it.
        struct stat info;
        if (stat(options.settings.c_str(), &info) == 0 && info.st_size == 0)
            haveSettings = false;
    }
    if (!options.ppd.empty() && !CheckPPD(options.ppd, mError))
        return;
    PMOrientation orientation = options.orientation == "landscape" ? kPMLandscape : kPMPortrait;
    OSStatus status = HarnessCreatePrintSession(options.printer.c_str(), options.ppd.empty() ? NULL : options.ppd.c_str(),
                                                options.deviceURI.c_str(), orientation, &mSession);
    if (status != noErr) {
        mError = "cannot make a print session: status " + HostStatus::Text(status);
        return;
    }
    if (haveSettings) {
        status = HarnessLoadPrintSettings(mSession, options.settings.c_str());
        if (status != noErr) {
            mError = "cannot load the print settings " + options.settings + ": status " + HostStatus::Text(status);
            return;
        }
    }

    status = CreateNewWindow(kDocumentWindowClass, 0, &kDialogBounds, &mDialog);
    if (status == noErr)
        status = CreateUserPaneControl(mDialog, &kUserPaneBounds, kControlSupportsEmbedding, &mUserPane);
    if (status != noErr) {
        mError = "cannot make the dialog window: status " + HostStatus::Text(status);
        return;
    }
    SetWindowTitleWithCFString(mDialog, CFSTR("Print"));
    ShowWindow(mDialog);

    // From the start: a fetch the pane starts in Initialize or Open ends
    // with a command that a first "wait" must see.
    static const EventTypeSpec kCommand[] = { { kEventClassCommand, kEventCommandProcess } };
    InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(RecordCommand), 1, kCommand, NULL,
                        &mCommandHandler);
    HarnessSetAlertObserver(AlertShown, this);
    // The one standing turn of every modal loop: each turn queues the next,
    // so a dialog that opens at any time gets its actions or is closed.
    HarnessScriptModalAction(PlayInModalLoop, this);
    mValid = true;
}

HostSession::~HostSession()
{
    // The observer and the modal script go first because both were registered with this object as
    // context and could call into it while the window is being disposed of.
    HarnessSetAlertObserver(NULL, NULL);
    HarnessResetModalScript();
    if (mCommandHandler != NULL)
        RemoveEventHandler(mCommandHandler);
    if (mDialog != NULL)
        DisposeWindow(mDialog);
    if (mSession != NULL)
        PMRelease(mSession);
}

// mNext can move by more than one in a turn. With "click conf:10", "type paed:0 x" and "click ok
// :0", the first PlayNext opens the address dialog, whose modal turns play the other two, and it
// returns with mNext at 3. An empty list succeeds at once. mFailed is not reset here, so a session
// that has failed plays nothing more.
bool HostSession::PlayActions(const std::vector<std::string>& actions)
{
    mActions = actions;
    mNext = 0;
    while (!mFailed && mNext < mActions.size()) {
        PlayNext();
        HarnessPumpOnce();
        ForgetClosedWindows();
    }
    return !mFailed;
}

// The caller must have checked that an action is left. A failure is kept in mFailed as well as
// returned, which is how the loops further out learn of it.
bool HostSession::PlayNext()
{
    // The index moves on before the action plays. An action that opens a dialog runs that dialog's
    // turns before it returns, and they would otherwise find the same action again.
    const std::string action = mActions[mNext++];
    if (PlayAction(action))
        return true;
    // An action played inside a dialog it opened may have failed already.
    if (!mFailed)
        fprintf(stderr, "pdehost: action failed: %s\n", action.c_str());
    mFailed = true;
    return false;
}

bool HostSession::PlayAction(const std::string& action)
{
    size_t space = action.find(' ');
    std::string verb = action.substr(0, space);
    std::string args = space == std::string::npos ? "" : action.substr(space + 1);
    printf("do: %s\n", action.c_str());

    if (verb == "wait")
        return Wait(args);
    // A "wait" after this action waits for what this action brings about.
    mWaitFrom = gSeenCommands.size();

    ControlRef control = NULL;
    std::string rest;
    OSStatus status = noErr;
    if (verb == "click") {
        if (!SplitTarget(args, control, rest) || !NothingMore(verb, rest))
            return false;
        status = HarnessClickControl(control);
    } else if (verb == "select") {
        long index = 0;
        if (!SplitTarget(args, control, rest))
            return false;
        if (!ParseNumber(rest, index)) {
            fprintf(stderr, "pdehost: select needs an item number after the control\n");
            return false;
        }
        status = HarnessSelectItem(control, (SInt32)index);
    } else if (verb == "focus") {
        if (!SplitTarget(args, control, rest) || !NothingMore(verb, rest))
            return false;
        status = HarnessFocusControl(control);
    } else if (verb == "type") {
        if (!SplitTarget(args, control, rest))
            return false;
        status = HarnessTypeText(control, rest.c_str());
    } else if (verb == "key") {
        SInt16 code = HarnessKeyCharCode(args.c_str());
        if (code < 0) {
            fprintf(stderr, "pdehost: no key \"%s\"\n", args.c_str());
            return false;
        }
        status = HarnessPressKey(NULL, code);
    } else if (verb == "hold") {
        if (!SplitTarget(args, control, rest))
            return false;
        std::vector<std::string> words = Words(rest);
        long part = 0;
        double seconds = 0;
        if (words.size() != 2 || !ParseNumber(words[0], kFirstPart, kLastPart, part)
            || !ParseSeconds(words[1], kLongestHold, seconds)) {
            fprintf(stderr, "pdehost: hold takes a part (%ld to %ld) and seconds (0 to %g) after the control\n",
                    kFirstPart, kLastPart, kLongestHold);
            return false;
        }
        status = HarnessHoldControlPart(control, (ControlPartCode)part, seconds);
    } else if (verb == "paste") {
        status = HarnessPaste(args.c_str());
    } else if (verb == "answer") {
        return Answer(args);
    } else if (verb == "advance") {
        char* end = NULL;
        double seconds = strtod(args.c_str(), &end);
        if (args.empty() || *end != 0 || !(seconds >= 0)) {
            fprintf(stderr, "pdehost: advance needs seconds\n");
            return false;
        }
        HarnessAdvanceClock(seconds);
        HarnessPumpOnce();
        return true;
    } else if (verb == "pause") {
        double seconds = 0;
        if (!ParseSeconds(args, kPauseSeconds, seconds)) {
            fprintf(stderr, "pdehost: pause needs seconds, at most %d\n", (int)kPauseSeconds);
            return false;
        }
        // The dialog is left open as a person leaves it: in real time, with
        // the event loop running. What was printed so far is out first, for
        // whoever waits for the pause to begin.
        fflush(stdout);
        HarnessPumpUntil(NULL, NULL, seconds);
        return true;
    } else if (verb == "list") {
        if (!NothingMore(verb, args))
            return false;
        ListControls();
        return true;
    } else {
        fprintf(stderr, "pdehost: unknown action \"%s\"\n", verb.c_str());
        return false;
    }
    // The pane's handlers answer -9874 for what they leave to the dialog:
    // that is not a failure of the action.
    if (status != noErr && status != eventNotHandledErr) {
        fprintf(stderr, "pdehost: %s answered %s\n", verb.c_str(), HostStatus::Text(status).c_str());
        return false;
    }
    return true;
}

// The search begins at mWaitFrom and not at the present end of the list, so a command that arrived
// while the previous action was still running counts. If five commands had been seen when a click
// began and the awaited one came as index 5, it is found at once and the mark moves to 6. A failed
// wait leaves the mark alone.
bool HostSession::Wait(const std::string& args)
{
    WaitFor wait = { 0, mWaitFrom, 0 };
    if (!ParseFourChars(args, wait.command)) {
        fprintf(stderr, "pdehost: wait needs a four-character command\n");
        return false;
    }
    if (!HarnessPumpUntil(CommandSeen, &wait, kWaitSeconds)) {
        fprintf(stderr, "pdehost: no command '%s' within %d seconds\n", args.c_str(), (int)kWaitSeconds);
        return false;
    }
    // A second wait for the same command waits for the next one.
    mWaitFrom = wait.found + 1;
    return true;
}

// mLoopWindow is the window whose modal turn is playing this action. In a plain dialog it is no
// alert, so the answer is queued there as well, and ModalTurn takes it when an alert comes up.
bool HostSession::Answer(const std::string& args)
{
    long answer = 0;
    if (!ParseNumber(args, answer) || answer < kAlertStdAlertOKButton || answer > kAlertStdAlertOtherButton) {
        fprintf(stderr, "pdehost: answer takes 1 (OK), 2 (Cancel) or 3 (the other button)\n");
        return false;
    }
    // Inside an alert that is shown: its button now; else the next alert's.
    if (HostWindows::IsAlert(mLoopWindow))
        return AnswerAlert(mLoopWindow, (DialogItemIndex)answer);
    HarnessScriptAlertAnswer((DialogItemIndex)answer);
    return true;
}

bool HostSession::AnswerAlert(WindowRef alert, DialogItemIndex answer)
{
    printf("  answer: %d\n", (int)answer);
    OSType button = answer == kAlertStdAlertOKButton ? kOKButton : answer == kAlertStdAlertCancelButton ? kCancelButton : 0;
    ControlRef control = button != 0 ? HarnessFindControl(alert, button, 0) : NULL;
    if (control == NULL) {
        fprintf(stderr, "pdehost: the alert has no button %d\n", (int)answer);
        return false;
    }
    OSStatus status = HarnessClickControl(control);
    if (status != noErr && status != eventNotHandledErr) {
        fprintf(stderr, "pdehost: button %d of the alert answered %s\n", (int)answer, HostStatus::Text(status).c_str());
        return false;
    }
    return true;
}

void HostSession::ListControls()
{
    fflush(stdout);
    for (WindowRef window : HostWindows::Visible())
        HostWindows::PrintControls(window, stdout);
    fflush(stdout);
}

// The harness takes a plain function; context is the session given to HarnessScriptModalAction.
void HostSession::PlayInModalLoop(WindowRef window, void* context)
{
    static_cast<HostSession*>(context)->ModalTurn(window);
}

// One turn of the modal loop of window. It does one thing: gives an alert its queued answer, plays
// the next action, or closes the window when nothing is left or the run has failed. A queued
// answer comes before the next action, so "answer 2" followed by a click that raises an alert
// presses Cancel there without using up another action.
void HostSession::ModalTurn(WindowRef window)
{
    ForgetClosedWindows();
    Announce(window);
    if (Contains(mClosing, window)) {
        // Closing it did not end its loop: the harness ends it.
        fprintf(stderr, "pdehost: %s did not close\n", HostWindows::Describe(window).c_str());
        // The return comes before another turn is queued; queuing one would keep a dialog that
        // refuses to close running on.
        mFailed = true;
        return;
    }
    // First the next turn, so that a dialog this turn opens has one too.
    HarnessScriptModalAction(PlayInModalLoop, this);
    // Turns nest: an action played below may open another dialog, whose turns put their own window
    // here. Restoring the outer one keeps a later answer aimed at the right window.
    WindowRef outer = mLoopWindow;
    mLoopWindow = window;
    DialogItemIndex answer = 0;
    // The order of the tests matters. Taking the answer removes it from the queue, so it is asked
    // for only when this window is an alert; otherwise a plain dialog would use up the answer
    // meant for the next alert.
    if (!mFailed && HostWindows::IsAlert(window) && HarnessTakeScriptedAlertAnswer(&answer)) {
        if (!AnswerAlert(window, answer))
            mFailed = true;
    } else if (!mFailed && mNext < mActions.size()) {
        PlayNext();
    } else {
        CloseLeftOpen(window);
    }
    mLoopWindow = outer;
    // A dialog this turn closed is forgotten before another can take its place.
    ForgetClosedWindows();
}

// Called on each turn, it prints once per opening of a window. ForgetClosedWindows removes the
// entry, after which the window is announced again.
void HostSession::Announce(WindowRef window)
{
    if (Contains(mAnnounced, window))
        return;
    mAnnounced.push_back(window);
    if (HostWindows::IsAlert(window)) {
        printf("alert: %s\n", HostWindows::Quoted(HostWindows::AlertMessage(window)).c_str());
        std::string explanation = HostWindows::AlertExplanation(window);
        if (!explanation.empty())
            printf("  explanation: %s\n", HostWindows::Quoted(explanation).c_str());
    } else {
        printf("dialog: %s runs modally; the next actions play in it\n", HostWindows::Describe(window).c_str());
    }
}

// Draws the picture first if it is still due, since the window would be missing from it once
// closed. A failed drawing marks the run as failed but the window is closed all the same, or its
// loop would go on.
void HostSession::CloseLeftOpen(WindowRef window)
{
    if (!mFailed && !mOptions.render.empty() && !mRendered && !Render(mOptions.render))
        mFailed = true;
    // Noted before the click or command goes out. If the window is still there on its next turn,
    // ModalTurn reports it and stops instead of trying again.
    mClosing.push_back(window);
    if (HostWindows::IsAlert(window)) {
        // As the toolbox does with a standard alert nobody answered.
        if (!mFailed)
            fprintf(stderr, "pdehost: alert %s has no answer left; answered OK\n",
                    HostWindows::Quoted(HostWindows::AlertMessage(window)).c_str());
        AnswerAlert(window, kAlertStdAlertOKButton);
        return;
    }
    printf("%s closed with Cancel: %s\n", HostWindows::Describe(window).c_str(),
           mFailed ? "the run stopped" : "no action left");
    // The button is clicked only if a user could click it. Otherwise the window gets the cancel
    // command directly, marked as coming from a control.
    ControlRef cancel = HarnessFindControl(window, kCancelButton, 0);
    if (cancel != NULL && IsControlVisible(cancel) && IsControlEnabled(cancel))
        HarnessClickControl(cancel);
    else
        HarnessSendCommand(GetWindowEventTarget(window), kCancelCommand, kHICommandFromControl);
}

// A stale entry would do harm in both lists: a new dialog at the old address would go unannounced,
// or be taken for one that did not close. IsOpen is asked first because a disposed window must not
// reach IsWindowVisible. Hidden windows count as closed, too.
void HostSession::ForgetClosedWindows()
{
    // A window that closed may come back at the same address as a new one.
    auto gone = [](WindowRef window) { return !HostWindows::IsOpen(window) || !IsWindowVisible(window); };
    mAnnounced.erase(std::remove_if(mAnnounced.begin(), mAnnounced.end(), gone), mAnnounced.end());
    mClosing.erase(std::remove_if(mClosing.begin(), mClosing.end(), gone), mClosing.end());
}

// Prints an alert whose answer the harness already knows, in the same form as Announce; scripted
// tells whether that answer had been given beforehand. The two strings come from Copy functions,
// so they are released here.
void HostSession::AlertShown(UInt32 index, void*)
{
    AlertType type = 0;
    DialogItemIndex answer = 0;
    Boolean scripted = false;
    if (!HarnessGetAlert(index, &type, &answer, &scripted))
        return;
    CFStringRef message = HarnessCopyAlertMessage(index);
    CFStringRef explanation = HarnessCopyAlertExplanation(index);
    printf("alert: %s\n", HostWindows::Quoted(HostWindows::UTF8(message)).c_str());
    if (explanation != NULL)
        printf("  explanation: %s\n", HostWindows::Quoted(HostWindows::UTF8(explanation)).c_str());
    printf("  answer: %d%s\n", (int)answer, scripted ? "" : " (none was given)");
    if (message != NULL)
        CFRelease(message);
    if (explanation != NULL)
        CFRelease(explanation);
}

// A size of zero or above 4000 is ignored and the pane keeps its bounds. The limit also keeps the
// sums within an SInt16. The top left corner stays: 525 x 200 gives right 30 + 525 = 555 and
// bottom 60 + 200 = 260.
void HostSession::SizePane(UInt32 width, UInt32 height)
{
    if (mUserPane == NULL || width == 0 || height == 0 || width > 4000 || height > 4000)
        return;
    Rect pane = kUserPaneBounds;
    pane.bottom = (SInt16)(pane.top + height);
    pane.right = (SInt16)(pane.left + width);
    SetControlBounds(mUserPane, &pane);
    FitToPane();
}

// Adds the original margins to the pane's lower right corner and lets the window grow to that, but
// not shrink. With pane bottom 400 and right 555 it needs 460 x 585 (height x width); a 320 x 600
// content becomes 460 high and stays 600 wide. Only bottom and right move, so the window keeps its
// place.
void HostSession::FitToPane()
{
    // The print dialog grows to hold whatever the pane made of its user pane.
    Rect pane, content;
    GetControlBounds(mUserPane, &pane);
    if (GetWindowBounds(mDialog, kWindowContentRgn, &content) != noErr)
        return;
    SInt16 height = (SInt16)(pane.bottom + kDialogBounds.bottom - kUserPaneBounds.bottom);
    SInt16 width = (SInt16)(pane.right + kDialogBounds.right - kUserPaneBounds.right);
    if (height > content.bottom - content.top || width > content.right - content.left) {
        if (height > content.bottom - content.top)
            content.bottom = (SInt16)(content.top + height);
        if (width > content.right - content.left)
            content.right = (SInt16)(content.left + width);
        SetWindowBounds(mDialog, kWindowContentRgn, &content);
    }
}

bool HostSession::Render(const std::string& path)
{
    if (mRendered)
        return mRenderedWell;
    mRendered = true;
    HarnessPumpOnce();
    FitToPane();
    OSStatus status = HarnessRenderWindow(mDialog, path.c_str());
    if (status != noErr) {
        fprintf(stderr, "pdehost: cannot render to %s: status %s\n", path.c_str(), HostStatus::Text(status).c_str());
        return false;
    }
    printf("rendered: %s\n", path.c_str());
    // Each sheet, dialog or alert over the pane in a picture of its own.
    int n = 0;
    for (WindowRef window : HostWindows::Visible()) {
        if (window == mDialog)
            continue;
        std::string beside = BesidePath(path, ++n);
        status = HarnessRenderWindow(window, beside.c_str());
        if (status != noErr) {
            fprintf(stderr, "pdehost: cannot render %s to %s: status %s\n", HostWindows::Describe(window).c_str(),
                    beside.c_str(), HostStatus::Text(status).c_str());
            return false;
        }
        printf("rendered: %s (%s)\n", beside.c_str(), HostWindows::Describe(window).c_str());
    }
    mRenderedWell = true;
    return true;
}

// bundleID serves twice: as the key of the kept PPD state and, after a fixed prefix, as the end of
// the key under which the ticket holds the data file's path. It must be the plug-in's own
// identifier, or both are reported as absent.
void HostSession::ReportJob(CFStringRef bundleID)
{
    PMTicketRef ticket = NULL;
    if (HarnessGetPrintSettingsTicket(mSession, &ticket) != noErr || ticket == NULL) {
        printf("print settings: (no ticket)\n");
        return;
    }
    printf("print settings:\n");
    fflush(stdout);
    HarnessPrintTicketItems(ticket, stdout);
    fflush(stdout);

    // A pane keeps the PPD's state under its bundle identifier; one beyond
    // the state's limits commits without it, and the next dialog parses the
    // PPD afresh.
    Boolean kept = false;
    PMTicketContainsItem(ticket, kPMTopLevel, kPMTopLevel, bundleID, &kept);
    printf("PPD state: %s\n", kept ? "kept" : "not kept (the next dialog parses the PPD afresh)");

    // The PostScript-data file that the print filter will read.
    CFMutableStringRef key = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppend(key, CFSTR("NUV.PSData."));
    CFStringAppend(key, bundleID);
    CFStringRef path = NULL;
    OSStatus status = PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &path);
    // Released before the result is looked at, so the returns below need no clean-up. path came
    // from a Get function and belongs to the ticket.
    CFRelease(key);
    if (status != noErr || path == NULL) {
        printf("PostScript data: (none)\n");
        return;
    }
    char file[1024];
    // Fails when the path in UTF-8 does not fit into 1024 bytes with its end mark.
    if (!CFStringGetCString(path, file, sizeof(file), kCFStringEncodingUTF8)) {
        printf("PostScript data: (unreadable path)\n");
        return;
    }
    printf("PostScript data: %s\n", file);
    PrintPostScriptData(file);
}

// Reads the whole file as bytes, parses it as a property list and prints each pair as "[site]
// text". A file that cannot be opened or parsed gives a line in the report and not an error, so
// the run's result does not depend on it.
void HostSession::PrintPostScriptData(const char* file)
{
    FILE* in = fopen(file, "rb");
    if (in == NULL) {
        printf("  (cannot open the file)\n");
        return;
    }
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), in)) > 0)
        bytes.append(chunk, got);
    fclose(in);

    CFDataRef data = CFDataCreate(kCFAllocatorDefault, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
    CFStringRef error = NULL;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &error);
    CFRelease(data);
    // The error text is handed over to the caller, so it is released even though it is not
    // printed.
    if (error != NULL)
        CFRelease(error);
    if (list == NULL || CFGetTypeID(list) != CFArrayGetTypeID()) {
        printf("  (not a property-list array)\n");
        if (list != NULL)
            CFRelease(list);
        return;
    }
    // The root array alternates the site number and the entry's bytes.
    CFArrayRef entries = (CFArrayRef)list;
    CFIndex count = CFArrayGetCount(entries);
    // i + 1 < count keeps the second read inside the array. With 5 items the pairs are 0-1 and
    // 2-3, and the leftover item is reported after the loop.
    for (CFIndex i = 0; i + 1 < count; i += 2) {
        CFTypeRef site = CFArrayGetValueAtIndex(entries, i);
        CFTypeRef value = CFArrayGetValueAtIndex(entries, i + 1);
        SInt32 number = 0;
        // The type is tested before the value is read, since CFNumberGetValue may be given only a
        // number. A bad pair is reported by its position, i / 2, and the ones after it are still
        // printed.
        if (CFGetTypeID(site) != CFNumberGetTypeID() || !CFNumberGetValue((CFNumberRef)site, kCFNumberSInt32Type, &number)
            || CFGetTypeID(value) != CFDataGetTypeID()) {
            printf("  (malformed entry %ld)\n", (long)(i / 2));
            continue;
        }
        // CFData has no end mark, so the length must be passed along.
        std::string text((const char*)CFDataGetBytePtr((CFDataRef)value), (size_t)CFDataGetLength((CFDataRef)value));
        printf("  [%d] %s", (int)number, text.c_str());
        // Adds a line break only where the entry lacks one, so that the next starts on its own
        // line. The empty test comes first because size() - 1 would wrap around for an empty text.
        if (text.empty() || text[text.size() - 1] != '\n')
            printf("\n");
    }
    if (count % 2 != 0)
        printf("  (odd number of items)\n");
    // Frees the entries too: site and value were borrowed from the array and must not be released
    // themselves.
    CFRelease(list);
}

bool HostSession::SaveSettings()
{
    if (mOptions.settings.empty())
        return true;
    // The path may have changed while the pane ran.
    bool exists = false;
    std::string error;
    if (!CheckSettingsPath(mOptions.settings, exists, error)) {
        fprintf(stderr, "pdehost: %s\n", error.c_str());
        return false;
    }
    OSStatus status = HarnessSavePrintSettings(mSession, mOptions.settings.c_str());
    if (status == noErr)
        return true;
    // The ticket goes to a new file in the folder first: a folder that takes
    // no new file is the problem, whatever the path itself is.
    std::string folder = FolderOf(mOptions.settings);
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        fprintf(stderr, "pdehost: cannot save the print settings to %s: the folder %s cannot be written (%s)\n",
                mOptions.settings.c_str(), folder.c_str(), strerror(errno));
    else
        fprintf(stderr, "pdehost: cannot save the print settings to %s: status %s\n", mOptions.settings.c_str(),
                HostStatus::Text(status).c_str());
    return false;
}
