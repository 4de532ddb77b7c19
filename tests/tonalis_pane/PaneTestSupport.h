// Shared helpers of the colour pane tests: the built bundle, fixture PPDs,
// print sessions, the PostScript-data file read back, a private HOME for
// the printer list and the real print server on loopback.
#ifndef NUV_TESTS_TONALIS_PANE_SUPPORT_H
#define NUV_TESTS_TONALIS_PANE_SUPPORT_H

#include <Carbon/Carbon.h>
#include <Carbon/QuickDrawRandom.h>
#include <Harness/Harness.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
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

#include "PDEBundle.h"

namespace cpane {

inline std::string Sample()
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
}

inline std::string BundlePath()
{
    return std::string(NUV_BUILD_DIR) + "/bundles/TonalisPlugin.plugin";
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

// The built bundle, registered once, so that the NIB and the strings come
// from the real resources and the identity functions find it.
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

// A temporary file holding the text; removed by the destructor.
class TempFile {
public:
    explicit TempFile(std::string const& text, char const* suffix = ".ppd")
    {
        char path[] = "/tmp/tonalis-pane-XXXXXX";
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

// The string item of the print-settings ticket, "" when there is none.
inline std::string TicketString(PMPrintSession session, CFStringRef key)
{
    PMTicketRef ticket = NULL;
    if (HarnessGetPrintSettingsTicket(session, &ticket) != noErr)
        return "";
    CFStringRef value = NULL;
    if (PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr || value == NULL)
        return "";
    return Text(value);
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
        char path[] = "/tmp/tonalis-pane-home-XXXXXX";
        if (mkdtemp(path) != NULL) {
            mHome = path;
            setenv("HOME", path, 1);
        }
        // PostScript-data files take their names from QuickDraw's generator:
        // runs of this program must not meet the files earlier runs left.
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
    static std::string PrinterListPath()
    {
        char const* home = getenv("HOME");
        return std::string(home != NULL ? home : "") + "/Library/Preferences/NUV.TessaryPrinter.plist";
    }

private:
    std::string mHome;
};

// The real print server on loopback for one test, stopped with SIGTERM. The
// port it picked (its first output line) goes into TX10_PORT.
class TestServer {
public:
    TestServer() = default;
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    ~TestServer() { Stop(); if (!mTempFile.empty()) unlink(mTempFile.c_str()); }

    // A fixture with more directives after it (for example a delay).
    bool StartWith(const char* fixture, std::string const& more)
    {
        char path[] = "/tmp/tonalis-pane-server-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return false;
        std::string text = ReadFile(std::string(NUV_FIXTURES_DIR) + "/server/" + fixture) + "\n" + more + "\n";
        bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
        close(fd);
        mTempFile = path;
        return written && StartPath(mTempFile);
    }

    bool Start(const char* fixture) { return StartPath(std::string(NUV_FIXTURES_DIR) + "/server/" + fixture); }

    bool StartPath(std::string const& data)
    {
        std::string bin = std::string(NUV_BUILD_DIR) + "/tools/printserver/printserver";
        int out[2];
        if (pipe(out) != 0)
            return false;
        mPid = fork();
        if (mPid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl(bin.c_str(), bin.c_str(), "--data", data.c_str(), "--listen", "127.0.0.1:0", (char*)NULL);
            _exit(127);
        }
        close(out[1]);
        if (mPid < 0) {
            close(out[0]);
            return false;
        }
        std::string line;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && line.find('\n') == std::string::npos) {
            pollfd p = { out[0], POLLIN, 0 };
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[64];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, size_t(n));
        }
        close(out[0]);
        mPort = atoi(line.c_str());
        if (mPort <= 0) {
            Stop();
            return false;
        }
        setenv("TX10_PORT", std::to_string(mPort).c_str(), 1);
        return true;
    }

    void Stop()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
    }

    int Port() const { return mPort; }

private:
    pid_t mPid = -1;
    int mPort = 0;
    std::string mTempFile;
};

}

#endif
