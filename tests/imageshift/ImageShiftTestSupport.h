// Shared helpers of the image-shift tests: the built bundle's strings, the
// fixture PPDs, print sessions and the PostScript-data file read back.
#ifndef NUV_TESTS_IMAGESHIFTTESTSUPPORT_H
#define NUV_TESTS_IMAGESHIFTTESTSUPPORT_H

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <string>
#include <utility>
#include <vector>

#include "NUVPPD.h"
#include "PDEBundle.h"

namespace imsh {

inline std::string Fixture(std::string const& name)
{
    if (name.find('/') != std::string::npos)
        return std::string(NUV_FIXTURES_DIR) + "/ppd/" + name;
    return std::string(NUV_FIXTURES_DIR) + "/ppd/imageshift/" + name;
}

inline std::string BundlePath()
{
    return std::string(NUV_BUILD_DIR) + "/bundles/ImageShiftPlugin.plugin";
}

inline CFStringRef Str(std::string const& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

inline std::string Text(CFStringRef string)
{
    char buffer[1024] = { 0 };
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

// The built bundle, registered once, so that the model's strings and the
// pane's NIB and pictures come from the real resources.
inline CFBundleRef TheBundle()
{
    static CFBundleRef bundle = NULL;
    if (bundle == NULL) {
        CFStringRef path = Str(BundlePath());
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
        if (bundle != NULL)
            PDEBundle::InitBundle(bundle);
    }
    return bundle;
}

inline NUVPPD* Parse(std::string const& name)
{
    CFStringRef path = Str(Fixture(name));
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    CFRelease(url);
    return ppd;
}

// A session for the printer with the PPD and the orientation.
inline PMPrintSession Session(std::string const& ppd, PMOrientation orientation = kPMPortrait)
{
    PMPrintSession session = NULL;
    HarnessCreatePrintSession("Ardex 9500", ppd.empty() ? NULL : Fixture(ppd).c_str(), "lpd://127.0.0.1/q",
                              orientation, &session);
    return session;
}

typedef std::vector<std::pair<int, std::string> > Entries;

// The entries of a PostScript-data file: (site, bytes) in file order.
inline Entries ReadEntries(std::string const& path)
{
    Entries entries;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return entries;
    std::string bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, n);
    fclose(file);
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

// The path of the PostScript-data file named in the print-settings ticket,
// empty when there is none.
inline std::string PSDataPath(PMPrintSession session, CFStringRef key)
{
    PMTicketRef ticket = NULL;
    if (HarnessGetPrintSettingsTicket(session, &ticket) != noErr)
        return "";
    CFStringRef path = NULL;
    if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &path) != noErr || path == NULL)
        return "";
    return Text(path);
}

}

#endif
