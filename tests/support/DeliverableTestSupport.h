// What the tests of every deliverable share: texts to and from CFStrings,
// files read whole, the fixture PPDs, the built bundle registered once, print
// sessions on the harness printer, the dialog's window and user pane, the
// PostScript-data file read back, string items of the print-settings ticket
// and a PDE object's summary as lines.
// Each test folder's own support names its deliverable's bundle and fixture
// folder on top of this.
#ifndef TESTS_SUPPORT_DELIVERABLETESTSUPPORT_H
#define TESTS_SUPPORT_DELIVERABLETESTSUPPORT_H

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NUVPPD.h"
#include "PDEBundle.h"

namespace nuvtest {

inline CFStringRef Str(std::string const& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// The string's text, "<none>" for no string or one too long to show.
inline std::string Text(CFStringRef string)
{
    char buffer[2048] = { 0 };
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

// A fixture PPD: a name with a folder in it is taken below tests/fixtures/ppd,
// a bare name from the deliverable's own folder there.
inline std::string PPDFixture(std::string const& folder, std::string const& name)
{
    if (name.find('/') != std::string::npos)
        return std::string(NUV_FIXTURES_DIR) + "/ppd/" + name;
    return std::string(NUV_FIXTURES_DIR) + "/ppd/" + folder + "/" + name;
}

// The PPD file parsed whole, as a pane's document would be.
inline NUVPPD* ParsePPD(std::string const& path)
{
    CFStringRef text = Str(path);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    CFRelease(url);
    return ppd;
}

inline std::string BundlePath(std::string const& deliverable)
{
    return std::string(NUV_BUILD_DIR) + "/bundles/" + deliverable + ".plugin";
}

// The deliverable's built bundle, opened and registered once, so that the
// strings, NIBs and pictures come from the real resources and the identity
// functions find it.
inline CFBundleRef BuiltBundle(std::string const& deliverable)
{
    static std::map<std::string, CFBundleRef> bundles;
    CFBundleRef& bundle = bundles[deliverable];
    if (bundle == NULL) {
        CFStringRef path = Str(BundlePath(deliverable));
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
        if (bundle != NULL)
            PDEBundle::InitBundle(bundle);
    }
    return bundle;
}

// A document window with the bounds, holding the user pane a print dialog
// gives a pane (525 by 200, 20 from the left and 40 from the top); false when
// either cannot be made.
inline bool CreateDialogWindow(Rect const& bounds, WindowRef& window, ControlRef& userPane)
{
    if (CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window) != noErr)
        return false;
    Rect paneBounds = { 40, 20, 240, 545 };
    return CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &userPane) == noErr;
}

// A session for the named printer with the PPD file (NULL for none).
inline PMPrintSession CreateSession(char const* printer, char const* ppdPath, PMOrientation orientation = kPMPortrait)
{
    PMPrintSession session = NULL;
    HarnessCreatePrintSession(printer, ppdPath, "lpd://127.0.0.1/q", orientation, &session);
    return session;
}

typedef std::vector<std::pair<int, std::string> > Entries;

// The entries of a PostScript-data file: (site, bytes) in file order.
inline Entries ReadEntries(std::string const& path)
{
    Entries entries;
    std::string bytes = ReadFile(path);
    if (bytes.empty())
        return entries;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, NULL);
    CFRelease(data);
    if (list == NULL)
        return entries;
    if (CFGetTypeID(list) == CFArrayGetTypeID()) {
        CFArrayRef array = (CFArrayRef)list;
        for (CFIndex i = 0; i + 1 < CFArrayGetCount(array); i += 2) {
            int site = 0;
            CFNumberGetValue((CFNumberRef)CFArrayGetValueAtIndex(array, i), kCFNumberIntType, &site);
            CFDataRef entry = (CFDataRef)CFArrayGetValueAtIndex(array, i + 1);
            entries.push_back(std::make_pair(
                site, std::string((const char*)CFDataGetBytePtr(entry), (size_t)CFDataGetLength(entry))));
        }
    }
    CFRelease(list);
    return entries;
}

// A string item of the print-settings ticket (the PostScript-data file's
// path under its key), "" when there is none.
inline std::string TicketString(PMPrintSession session, CFStringRef key)
{
    PMTicketRef ticket = NULL;
    if (HarnessGetPrintSettingsTicket(session, &ticket) != noErr)
        return "";
    CFStringRef path = NULL;
    if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &path) != noErr || path == NULL)
        return "";
    return Text(path);
}

// The PDE object's summary as "title = value" lines; the call must succeed.
template <class PDE>
std::vector<std::string> SummaryLines(PDE* pde)
{
    std::vector<std::string> lines;
    CFArrayRef titles = NULL, values = NULL;
    EXPECT_EQ(noErr, pde->GetSummaryText(&titles, &values));
    if (titles == NULL || values == NULL)
        return lines;
    for (CFIndex i = 0; i < CFArrayGetCount(titles); ++i)
        lines.push_back(Text((CFStringRef)CFArrayGetValueAtIndex(titles, i)) + " = " +
                        Text((CFStringRef)CFArrayGetValueAtIndex(values, i)));
    CFRelease(titles);
    CFRelease(values);
    return lines;
}

}

#endif
