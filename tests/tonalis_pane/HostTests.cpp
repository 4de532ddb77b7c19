// The whole deliverable through the print-dialog host: the real bundle loaded
// through CFPlugIn, the user's choices played, the commit written in its
// order, and a second dialog restored from the saved print settings.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PaneTestSupport.h"
#include "../support/HostRunTest.h"

using namespace cpane;

namespace {

class ColourHost : public HostRunTest {
protected:
    std::string Run(std::string const& ppd, std::vector<std::string> const& actions, int& status,
                    std::string const& extra = "")
    {
        std::string command = Host("HOME='" + mDir + "' " + extra) + " --bundle '" + BundlePath() +
                              "' --printer 'Ardex 9500' --ppd '" + ppd + "' --settings '" + mDir + "/job.plist'";
        for (std::string const& action : actions)
            command += " --do '" + action + "'";
        command += " 2>&1";
        return RunCommand(command, status);
    }
};

#define EXPECT_HAS(out, text) EXPECT_NE((out).find(text), std::string::npos) << "missing: " << (text) << "\n" << (out)

// The texts in order, each after the one before.
void ExpectInOrder(std::string const& out, size_t from, std::vector<std::string> const& texts)
{
    for (std::string const& text : texts) {
        size_t next = out.find(text, from);
        EXPECT_NE(next, std::string::npos) << "missing or out of order: " << text << "\n" << out;
        if (next != std::string::npos)
            from = next + text.size();
    }
}

TEST_F(ColourHost, CommitWritesInOrderAndASecondDialogRestoresTheChoices)
{
    int status = 0;
    std::string first = Run(Sample(), { "click sRd1:303", "select Cntl:104 3", "click Cntl:308" }, status);
    ASSERT_EQ(status, 0) << first;
    EXPECT_HAS(first, "Initialize: 0");
    EXPECT_HAS(first, "Sync (commit): 0");
    EXPECT_HAS(first, ".Tnls.ColorMode [com.nuv.print.pde.3A0C7710-BDC2-4BD0-B854-D685CBA79F68.Tnls] integer: 3");

    size_t at = first.find("PostScript data: /");
    ASSERT_NE(at, std::string::npos) << first;
    ExpectInOrder(first, at,
                  { "[-9] *NVColorMode\n", "[-9] *NVSeparations\n", "[-9] *NVBrightness\n", "[-9] *NVImageSmooth\n",
                    "[-9] *NVSubstColors\n", "[-9] *NVCompOverprint\n", "[-9] *NVHPBlack\n", "[-9] *NVRGBOverride\n",
                    "[-9] *NVSimulation\n", "[-9] *NVOutProfile\n", "[-9] *NVPureBlack\n", "[-9] *NVSpotColors\n",
                    "[81] %%BeginFeature: *NVColorMode GRAY", "[81] %%BeginFeature: *NVSeparations Off",
                    "[81] %%BeginFeature: *NVBrightness Light", "[81] %%BeginFeature: *NVImageSmooth Off",
                    "[81] %%BeginFeature: *NVSubstColors Off", "[81] %%BeginFeature: *NVCompOverprint False",
                    "[81] %%BeginFeature: *NVHPBlack False", "[81] %%BeginFeature: *NVRGBOverride sRGB",
                    "[81] %%BeginFeature: *NVSimulation None", "[81] %%BeginFeature: *NVOutProfile Auto",
                    "[81] %%BeginFeature: *NVPureBlack On", "[81] %%BeginFeature: *NVSpotColors On" });
    // The colour-mode item comes before the saved state in the ticket's
    // listing only by key; the summary shows the chosen mode.
    EXPECT_HAS(first, "Print Mode: Greyscale");

    // The same settings again, nothing played: the choices come back.
    std::string second = Run(Sample(), {}, status);
    ASSERT_EQ(status, 0) << second;
    EXPECT_HAS(second, "Print Mode: Greyscale");
    EXPECT_HAS(second, "Helligkeit: Heller");
    EXPECT_HAS(second, "Tiefschwarz: Aus");
    EXPECT_HAS(second, "[81] %%BeginFeature: *NVColorMode GRAY");
    EXPECT_HAS(second, "[81] %%BeginFeature: *NVBrightness Light");

    // Grayscale holds the overprint box off: a click on it is refused, and
    // the refused click stops the run before anything is committed.
    std::string saved = ReadFile(mDir + "/job.plist");
    std::string third = Run(Sample(), { "click Cntl:307" }, status);
    EXPECT_NE(status, 0) << third;
    EXPECT_HAS(third, "pdehost: click answered -30592");
    EXPECT_HAS(third, "Sync: not called");
    EXPECT_EQ(ReadFile(mDir + "/job.plist"), saved);
}

TEST_F(ColourHost, WithTwoWayOnTheServersOptionsReachTheJob)
{
    FixtureServer server;
    ASSERT_TRUE(server.Start("colour.txt"));
    std::string prefs = mDir + "/Library/Preferences";
    ASSERT_EQ(system(("mkdir -p '" + prefs + "'").c_str()), 0);
    FILE* list = fopen((prefs + "/NUV.TessaryPrinter.plist").c_str(), "w");
    ASSERT_NE(list, (FILE*)NULL);
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
          "<string>Ardex 9500</string><string>127.0.0.1</string><true/>\n</array>\n</plist>\n",
          list);
    fclose(list);

    int status = 0;
    std::string out = Run(Sample(), { "wait NVFe", "click sRd1:303" }, status,
                          "TX10_PORT=" + std::to_string(server.Port()));
    ASSERT_EQ(status, 0) << out;
    EXPECT_HAS(out, "Print Mode: Greyscale");
    EXPECT_HAS(out, "Output Profile: Glossy Coated");
    size_t at = out.find("PostScript data: /");
    ASSERT_NE(at, std::string::npos) << out;
    // Every keyword entry first, then the PostScript in the same order; the
    // server's options call its procedure.
    ExpectInOrder(out, at,
                  { "[-9] *NVColorMode\n", "[-9] *NVHPBlack\n", "[-9] *NVOutProfile\n",
                    "[81] %%BeginFeature: *NVColorMode GRAY", "[81] %%BeginFeature: *NVHPBlack True",
                    "[81] %%BeginFeature: *NVOutProfile Glossy", "ZPZsetDynamicOption" });
    EXPECT_EQ(out.find("[-9]", out.find("[81]")), std::string::npos) << out;
}

TEST_F(ColourHost, AnUnlistedPrinterStaysOut)
{
    TempFile ppd(Replace(ReadFile(Sample()), "*PCFileName: \"ARDEX.PPD\"", "*PCFileName: \"OTHER.PPD\""));
    int status = 0;
    std::string out = Run(ppd.Path(), {}, status);
    EXPECT_HAS(out, "Initialize: 1");
    EXPECT_HAS(out, "Sync (commit): 0");
    EXPECT_HAS(out, "PostScript data: (none)");
    EXPECT_HAS(out, "(no summary)");
    EXPECT_EQ(out.find(".ColorMode"), std::string::npos) << out;
}

}
