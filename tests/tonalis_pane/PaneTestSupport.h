// Shared helpers of the colour pane tests. The bundle, fixture PPDs, print
// sessions, the PostScript-data file read back and the private HOME come
// from the colour model tests' support; the pane adds control titles and
// the print server started from a fixture by name.
#ifndef NUV_TESTS_TONALIS_PANE_SUPPORT_H
#define NUV_TESTS_TONALIS_PANE_SUPPORT_H

#include <stdlib.h>

#include <string>

#include "../tonalis_model/TonalisTestSupport.h"

namespace cpane {

using tonm::Entries;
using tonm::ReadEntries;
using tonm::ReadFile;
using tonm::Replace;
using tonm::Sample;
using tonm::Session;
using tonm::Str;
using tonm::TempFile;
using tonm::Text;
using tonm::TheBundle;
using tonm::WaitFor;

inline std::string BundlePath()
{
    return nuvtest::BundlePath("TonalisPlugin");
}

inline std::string Title(ControlRef control)
{
    CFStringRef title = NULL;
    if (control == NULL || CopyControlTitleAsCFString(control, &title) != noErr)
        return "<none>";
    std::string text = Text(title);
    if (title != NULL)
        CFRelease(title);
    return text;
}

using nuvtest::TicketString;

class PrivateHome : public tonm::PrivateHome {
public:
    static std::string PrinterListPath()
    {
        char const* home = getenv("HOME");
        return std::string(home != NULL ? home : "") + "/Library/Preferences/NUV.TessaryPrinter.plist";
    }
};

// The print server started from one of tests/fixtures/server by name.
class FixtureServer : public ::TestServer {
public:
    bool Start(const char* fixture) { return ::TestServer::Start(Fixture(fixture)); }
    // A fixture with more directives after it (for example a delay).
    bool StartWith(const char* fixture, std::string const& more)
    {
        return StartWithText(ReadFile(Fixture(fixture)) + "\n" + more + "\n");
    }
};

}

#endif
