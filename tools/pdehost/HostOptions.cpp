#include "HostOptions.h"

#include <string.h>

bool HostOptions::Parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--bundle") {
            if (!value(bundle))
                return false;
        } else if (arg == "--ppd") {
            if (!value(ppd))
                return false;
        } else if (arg == "--printer") {
            if (!value(printer))
                return false;
        } else if (arg == "--uri") {
            if (!value(deviceURI))
                return false;
        } else if (arg == "--settings") {
            if (!value(settings))
                return false;
        } else if (arg == "--orientation") {
            if (!value(orientation))
                return false;
            if (orientation != "portrait" && orientation != "landscape") {
                error = "--orientation is portrait or landscape";
                return false;
            }
        } else if (arg == "--render") {
            if (!value(render))
                return false;
        } else if (arg == "--do") {
            std::string action;
            if (!value(action))
                return false;
            actions.push_back(action);
        } else if (arg == "--cancel") {
            cancel = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (!help && bundle.empty()) {
        error = "--bundle is required";
        return false;
    }
    return true;
}

const char* HostOptions::Usage()
{
    return "usage: pdehost --bundle PATH.plugin [--ppd FILE] [--printer NAME] [--uri URI]\n"
           "               [--settings FILE] [--orientation portrait|landscape]\n"
           "               [--do ACTION]... [--render FILE.png] [--cancel]\n"
           "Loads a print-dialog extension the way the print dialog does, drives it from\n"
           "Prologue to Terminate, and prints what each call answered and what the job got.\n"
           "--settings loads the print-settings ticket from FILE when it exists and saves it\n"
           "there after a commit; --cancel closes the dialog without committing.\n"
           "Actions (SIG:ID is a control's four-character signature and number):\n"
           "  click SIG:ID            select SIG:ID N         focus SIG:ID\n"
           "  type SIG:ID TEXT        key NAME (tab, return, delete, left, ...)\n"
           "  hold SIG:ID PART SECS   paste TEXT              answer N (next alert)\n"
           "  advance SECS (virtual clock)                    wait CMND (a command)\n"
           "--render writes the dialog with the pane to a PNG file after the actions.\n";
}
