// The colour model tests' own helpers: this deliverable's bundle and
// fixture folder, the sample PPD, fixture PPDs with one block replaced,
// temporary files, waiting on the main loop and a private HOME for the
// printer list. The rest is the shared test support.
#ifndef NUV_TESTS_TONALISTESTSUPPORT_H
#define NUV_TESTS_TONALISTESTSUPPORT_H

#include <Carbon/QuickDrawRandom.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../support/DeliverableTestSupport.h"
#include "../support/TestServer.h"

namespace tonm {

using namespace nuvtest;

inline std::string Sample()
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
}

inline std::string Fixture(std::string const& name)
{
    return nuvtest::PPDFixture("tonalis", name);
}

inline CFBundleRef TheBundle()
{
    return nuvtest::BuiltBundle("TonalisPlugin");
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
    return nuvtest::ParsePPD(path);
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
    return nuvtest::CreateSession(printer, ppdPath.c_str());
}

// A string item of the print-settings ticket (the PostScript-data file's
// path under its key), "" when there is none.
inline std::string PSDataPath(PMPrintSession session, CFStringRef key)
{
    return nuvtest::TicketString(session, key);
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
