// pdehost as a person runs it: a good bundle is driven from Prologue to
// Terminate; anything that is not a usable plug-in is one clear line on
// stderr and a non-zero exit.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <string>

#include "BundleCopy.h"

namespace {

struct HostRun {
    int exitCode;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

HostRun RunHost(const std::string& arguments)
{
    char dir[] = "/tmp/nuv-pdehost-XXXXXX";
    std::string tmp = mkdtemp(dir);
    std::string command = std::string(NUV_BUILD_DIR) + "/tools/pdehost/pdehost " + arguments + " >" + tmp + "/out 2>" + tmp + "/err";
    int status = system(command.c_str());
    HostRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(tmp + "/out");
    run.err = ReadFile(tmp + "/err");
    system(("rm -rf " + tmp).c_str());
    return run;
}

std::string Bundle(const std::string& name)
{
    return std::string(NUV_BUILD_DIR) + "/bundles/" + name + ".plugin";
}

int Lines(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += c == '\n';
    return count;
}

TEST(PdeHost, DrivesEachBundleFromPrologueToTerminate)
{
    struct Case {
        const char* bundle;
        const char* title;
        const char* creator;
        const char* paneSize;
    };
    const Case cases[] = {
        { "ImageShiftPlugin", "Image Shift", "NUV1", "525 x 200" },
        { "TonalisPlugin", "Colour", "NUV1", "525 x 260" },
        { "PrinterInfoPlugin", "Printer Info", "NUV2", "525 x 332" },
    };
    for (const Case& c : cases) {
        HostRun run = RunHost("--bundle " + Bundle(c.bundle) + " --ppd " NUV_FIXTURES_DIR "/ppd/ArdexSample.ppd");
        EXPECT_EQ(0, run.exitCode) << c.bundle << "\n" << run.err;
        EXPECT_NE(std::string::npos, run.out.find("Prologue: 0\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  title: ") + c.title + "\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  pane size: ") + c.paneSize + "\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  creator: ") + c.creator + "\n")) << run.out;
        EXPECT_TRUE(std::regex_search(run.out, std::regex("  kind: com\\.nuv\\.print\\.pde\\.[0-9A-F-]{36}\\.")))
            << run.out;
        size_t initialize = run.out.find("Initialize: ");
        size_t terminate = run.out.find("Terminate: 0\n");
        EXPECT_NE(std::string::npos, initialize);
        EXPECT_NE(std::string::npos, terminate);
        EXPECT_LT(initialize, terminate);
        EXPECT_NE(std::string::npos, run.out.find("Release: 0\n"));
    }
}

TEST(PdeHost, RefusesWhatIsNotAUsablePlugIn)
{
    // A folder that is no bundle at all.
    HostRun missing = RunHost("--bundle /tmp/nuv-no-such-bundle.plugin");
    EXPECT_EQ(2, missing.exitCode);
    EXPECT_EQ(1, Lines(missing.err)) << missing.err;
    EXPECT_EQ(0u, missing.err.find("pdehost: "));

    // A bundle whose plug-in information lists no PDE factory.
    BundleCopy noType("ImageShiftPlugin");
    std::string info = noType.ResourcePath("Info.plist");
    std::string text = ReadFile(info);
    text = std::regex_replace(text, std::regex("83BAAD4A-1E9E-48C9-96E2-896898BDB519"), "00000000-1111-2222-3333-444444444444");
    std::ofstream(info) << text;
    HostRun notPDE = RunHost("--bundle " + noType.Path());
    EXPECT_EQ(3, notPDE.exitCode);
    EXPECT_EQ(1, Lines(notPDE.err)) << notPDE.err;

    // A bundle whose factory function cannot be found: no instance.
    BundleCopy noFactory("ImageShiftPlugin");
    info = noFactory.ResourcePath("Info.plist");
    text = std::regex_replace(ReadFile(info), std::regex("<string>ImageShiftPluginFactory</string>"),
                              "<string>NoSuchFactory</string>");
    std::ofstream(info) << text;
    HostRun noInstance = RunHost("--bundle " + noFactory.Path());
    EXPECT_EQ(5, noInstance.exitCode);
    EXPECT_EQ(1, Lines(noInstance.err)) << noInstance.err;

    // A PPD that cannot be read.
    HostRun badPPD = RunHost("--bundle " + Bundle("ImageShiftPlugin") + " --ppd /tmp/nuv-no-such.ppd");
    EXPECT_NE(0, badPPD.exitCode);
    EXPECT_EQ(1, Lines(badPPD.err)) << badPPD.err;

    HostRun badOption = RunHost("--bundle " + Bundle("ImageShiftPlugin") + " --orientation sideways");
    EXPECT_NE(0, badOption.exitCode);
}

}  // namespace
