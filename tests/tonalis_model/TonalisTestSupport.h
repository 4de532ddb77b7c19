// Shared helpers of the colour model tests: the built bundle, fixture PPDs
// (as they are or with one block replaced), print sessions, the
// PostScript-data file read back, and a private HOME for the printer list.
#ifndef NUV_TESTS_TONALISTESTSUPPORT_H
#define NUV_TESTS_TONALISTESTSUPPORT_H

#include <Carbon/Carbon.h>
#include <Carbon/QuickDrawRandom.h>
#include <Harness/Harness.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NUVPPD.h"
#include "PDEBundle.h"
#include "../support/TestServer.h"

namespace tonm {

inline std::string Fixture(std::string const& name)
{
    if (name.find('/') != std::string::npos)
        return std::string(NUV_FIXTURES_DIR) + "/ppd/" + name;
    return std::string(NUV_FIXTURES_DIR) + "/ppd/tonalis/" + name;
}

inline std::string Sample()
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
}

inline std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

inline CFStringRef Str(std::string const& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

inline std::string Text(CFStringRef string)
{
    char buffer[2048] = { 0 };
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

// The built bundle, registered once, so that the strings come from the real
// resources and the identity functions find it.
inline CFBundleRef TheBundle()
{
    static CFBundleRef bundle = NULL;
    if (bundle == NULL) {
        CFStringRef path = Str(std::string(NUV_BUILD_DIR) + "/bundles/TonalisPlugin.plugin");
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        bundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
        if (bundle != NULL)
            PDEBundle::InitBundle(bundle);
    }
    return bundle;
}

// A temporary file holding the text; removed by the destructor.
class TempFile {
public:
    explicit TempFile(std::string const& text, char const* suffix = ".ppd")
    {
        char path[] = "/tmp/tonalis-model-XXXXXX";
        int fd = mkstemp(path);
        if (fd >= 0) {
            ssize_t written = write(fd, text.data(), text.size());
            (void)written;
            close(fd);
            mPath = std::string(path) + suffix;
            rename(path, mPath.c_str());
        }
    }
    ~TempFile()
    {
        if (!mPath.empty())
            unlink(mPath.c_str());
    }
    std::string const& Path() const { return mPath; }

private:
    std::string mPath;
};

inline NUVPPD* ParsePath(std::string const& path)
{
    CFStringRef text = Str(path);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    CFRelease(url);
    return ppd;
}

// The custom fixture with its colour-mode block replaced by the text.
inline std::string CustomWithColorMode(std::string const& block)
{
    std::string text = ReadFile(Fixture("TonalisCustom.ppd"));
    std::string const begin = "*% ---- colour mode ----\n";
    std::string const end = "*% ---- end colour mode ----\n";
    size_t from = text.find(begin);
    size_t to = text.find(end);
    if (from == std::string::npos || to == std::string::npos)
        return text;
    return text.substr(0, from + begin.size()) + block + text.substr(to);
}

inline std::string Replace(std::string text, std::string const& what, std::string const& with)
{
    size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

inline PMPrintSession Session(std::string const& ppdPath, char const* printer = "Ardex 9500")
{
    PMPrintSession session = NULL;
    HarnessCreatePrintSession(printer, ppdPath.c_str(), "lpd://127.0.0.1/q", kPMPortrait, &session);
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

// Polls the condition (pumping the main loop) for up to `seconds`.
template <typename Condition>
bool WaitFor(Condition condition, double seconds = 20.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds((long)(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        HarnessPumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// Every test of this program runs with its own HOME, so the per-user
// printer list of the person running them is never touched.
class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        char path[] = "/tmp/tonalis-home-XXXXXX";
        if (mkdtemp(path) != NULL) {
            mHome = path;
            setenv("HOME", path, 1);
        }
        // PostScript-data files take their names from QuickDraw's generator:
        // a seed of this run's own keeps it away from files earlier runs left.
        NUVSetRandomSeed((SInt32)(getpid() ^ (SInt32)time(NULL)));
        TheBundle();
    }
    void TearDown() override
    {
        if (!mHome.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(mHome, ignored);
        }
    }

private:
    std::string mHome;
};

}

#endif
