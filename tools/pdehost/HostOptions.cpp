/*
 * Turns the words of the command line into the option set for one run, and holds the two texts
 * that explain it. Parse walks argv once from left to right; an option that isn't given leaves its
 * member at the default set in the header. Only the form of the command line is judged here.
 * HostSession later tests the PPD and settings paths when it is constructed, and takes each action
 * string apart when its turn comes. Usage and Help return constant text and need no parsed
 * options.
 */
#include "HostOptions.h"

#include <string.h>

// Stops at the first bad word, so error holds one message and is left untouched on success.
// Members filled before that word keep their new values, so after false the object is only partly
// set. When an option with a value is repeated the last one wins, except --do, which adds to the
// list. Nothing is reset at the start: a second call on the same object would append its actions
// to the earlier ones.
bool HostOptions::Parse(int argc, char** argv, std::string& error)
{
    // Starts at 1 because argv[0] is the program's name. The index also moves inside the value
    // lambda, so a word used as a value is not looked at again as an option.
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Captures i by reference so that taking a value also consumes it. With "--ppd a.ppd" at i
        // = 3 and argc = 5, it reads argv[4] and leaves i at 4; the loop then steps to 5 and ends.
        // The next word is taken whatever it looks like: "--ppd --cancel" makes "--cancel" the
        // path and leaves cancel false.
        auto value = [&](std::string& out) {
            // True when the option is the last word. argv[argc] is a null pointer, which must not
            // be assigned to a std::string.
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            // Doesn't end the parse: the words after it are still checked, so "--help --bogus"
            // fails.
            help = true;
        } else if (arg == "--bundle") {
            if (!value(bundle))
                return false;
        } else if (arg == "--ppd") {
            // An empty value passes here, and HostSession treats it as no PPD given.
            if (!value(ppd))
                return false;
        } else if (arg == "--printer") {
            if (!value(printer))
                return false;
        } else if (arg == "--uri") {
            if (!value(deviceURI))
                return false;
        } else if (arg == "--settings") {
            // HostSession neither loads nor saves settings while this is empty.
            if (!value(settings))
                return false;
        } else if (arg == "--orientation") {
            if (!value(orientation))
                return false;
            // Checked here because HostSession compares only with "landscape" and takes any other
            // text as portrait, so a misspelling would go unnoticed. The match is exact:
            // "Landscape" is refused.
            if (orientation != "portrait" && orientation != "landscape") {
                error = "--orientation is portrait or landscape";
                return false;
            }
        } else if (arg == "--render") {
            if (!value(render))
                return false;
        } else if (arg == "--do") {
            // Goes through a local string because the value is appended, not assigned. The whole
            // action has to be one argument, as in --do 'select Cntl:108 2'; without the quotes,
            // Cntl:108 would be read as the next option and refused. The wording is not checked
            // until the action is played.
            std::string action;
            if (!value(action))
                return false;
            actions.push_back(action);
        } else if (arg == "--cancel") {
            cancel = true;
        } else {
            // Also reached by a stray word without dashes, as there are no positional arguments,
            // and by "--ppd=FILE", as option names are compared whole.
            error = "unknown option " + arg;
            return false;
        }
    }
    // Tested after the loop because options may come in any order. Help needs no bundle, and an
    // empty --bundle value counts as missing.
    if (!help && bundle.empty()) {
        error = "--bundle is required";
        return false;
    }
    return true;
}

// The option names here and in Help are plain text, not tied to the comparisons in Parse: a new or
// renamed option has to be changed in each place.
const char* HostOptions::Usage()
{
    return "usage: pdehost --bundle PATH.plugin [--ppd FILE] [--printer NAME] [--uri URI]\n"
           "               [--settings FILE] [--orientation portrait|landscape]\n"
           "               [--do ACTION]... [--render FILE.png] [--cancel]\n";
}

// The limits in this text repeat constants of HostSession.cpp: parts 1 to 253, 600 s for hold, 60
// s for pause and 30 s for wait. The default printer name repeats the header's. A change to one of
// those needs the same change here.
const char* HostOptions::Help()
{
    // The leading newline puts a blank line between the synopsis and this text when they are
    // printed one after the other. The text ends with a heading and a colon, so the list of status
    // codes has to follow it directly.
    return "\n"
           "Loads a print-dialog extension the way the print dialog does, drives it from\n"
           "Prologue to Terminate, and prints what each call answered and what the job got:\n"
           "the print-settings ticket's items, the PostScript-data file's entries and the\n"
           "summary.\n"
           "\n"
           "Options:\n"
           "  --bundle PATH     the plug-in bundle, e.g. build/bundles/TonalisPlugin.plugin\n"
           "  --ppd FILE        the printer's PPD (without one no pane takes part)\n"
           "  --printer NAME    the printer's name (default \"Ardex Printer\"); the server-fed\n"
           "                    panes look it up in the printer list (below)\n"
           "  --uri URI         the printer's device URI\n"
           "  --settings FILE   loads the print-settings ticket from FILE when it exists and\n"
           "                    saves it there after a commit that succeeded, through a new\n"
           "                    file in the same folder renamed over it. FILE must be a\n"
           "                    regular file or not exist yet; a symbolic link, directory,\n"
           "                    FIFO or device is refused and nothing is run.\n"
           "  --orientation     the page format's orientation\n"
           "  --do ACTION       one user action, played in order after Open (below)\n"
           "  --render FILE.png paints the dialog with the pane after the last action, and\n"
           "                    each sheet, dialog or alert open over it to FILE-1.png,\n"
           "                    FILE-2.png, ... (oldest first)\n"
           "  --cancel          closes the dialog without committing (no Sync)\n"
           "\n"
           "Actions (SIG:ID is a control's four-character signature, a colon and its\n"
           "number; a signature that is not four printable characters is written as 0x\n"
           "and eight hex digits, as list prints it. A signature may hold spaces: quote\n"
           "the whole action, --do 'click ok  :0'). An action takes nothing more than\n"
           "its form below:\n"
           "  list                  prints every control of the dialog and of each sheet,\n"
           "                        dialog or alert shown: id, kind, title or text, value,\n"
           "                        enabled or disabled, visible or hidden\n"
           "  click SIG:ID          clicks the control as a user would\n"
           "  select SIG:ID N       chooses item N (from 1) of a popup or radio group\n"
           "  focus SIG:ID          gives the field the keyboard focus\n"
           "  type SIG:ID TEXT      types TEXT into the field (focusing it first selects\n"
           "                        all its text, so the typing replaces it)\n"
           "  key NAME              one key: tab, return, enter, escape, delete, left, ...\n"
           "  hold SIG:ID PART SECS holds a part (20 up, 21 down; 1 to 253) for SECS virtual\n"
           "                        seconds (0 to 600)\n"
           "  paste TEXT            pastes TEXT where the focus is\n"
           "  answer N              answers an alert: 1 OK, 2 Cancel, 3 the other button;\n"
           "                        inside an alert that is shown it presses that button,\n"
           "                        elsewhere it is the answer of the next alert\n"
           "  advance SECS          moves the virtual clock on (timers fire)\n"
           "  pause SECS            leaves the dialog open for SECS real seconds (at most\n"
           "                        60), the event loop running\n"
           "  wait CMND             waits (30 s at most) for the command CMND that the\n"
           "                        previous action brings about or a later one, e.g. NVFe,\n"
           "                        the end of a print-server fetch; a second wait for the\n"
           "                        same command waits for the next one\n"
           "An action that opens a modal dialog (the address dialog behind Configure, the\n"
           "custom RGB dialog) or an alert leaves the actions after it to that dialog\n"
           "until one closes it. Each alert's texts and the answer given are printed as\n"
           "it is shown. A dialog still open after the last action is rendered (with\n"
           "--render) and then closed: an alert with OK, any other dialog with Cancel.\n"
           "A failed action stops the run: nothing is committed or saved.\n"
           "\n"
           "Control ids: the panes' controls come from the NIB windows in the bundle\n"
           "(bundles/*/Contents/Resources/English.lproj/*.nib, attributes sig and id) and\n"
           "from the panes' code (the address panel's 'bidi:10' and 'conf:10', the\n"
           "address field 'paed:0' of the address dialog). --do list shows the ones\n"
           "there are at that moment.\n"
           "\n"
           "The print server (colour and printer-information panes):\n"
           "  TX10_PORT       the loopback port of tools/printserver (default 7310)\n"
           "  printer list    $HOME/Library/Preferences/NUV.TessaryPrinter.plist, an XML\n"
           "                  property list whose root array holds one triple per printer:\n"
           "                  the printer's name (as --printer gives it, any letter case),\n"
           "                  the server's address, and <true/> when two-way communication\n"
           "                  is on. Without an entry holding <true/> the colour pane does\n"
           "                  not contact the server until two-way communication is\n"
           "                  switched on in the pane (click bidi:10, which asks for the\n"
           "                  address when none is stored); the printer-information pane\n"
           "                  fetches whenever the printer has an address. For example:\n"
           "                    <plist version=\"1.0\"><array>\n"
           "                      <string>Ardex 9500</string><string>127.0.0.1</string><true/>\n"
           "                    </array></plist>\n"
           "\n"
           "Exit status: 0 the run went through; 1 a step or an action failed (the step and\n"
           "its status on stderr); 2 no plug-in bundle; 3 not a print-dialog extension;\n"
           "4 no print session (an unreadable PPD, a refused --settings); 5 no instance;\n"
           "6 no PDE interface; 64 a bad command line.\n"
           "\n"
           "Status codes, printed with their names (tools/pdehost/README.md tells when\n"
           "each comes; from Initialize, 1 is the pane staying out of the dialog):\n";
}
