// The whole deliverable through the print-dialog host: the real bundle loaded
// through CFPlugIn, the user's actions played, the commit written, and a
// second dialog restored from the saved print settings.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ImageShiftTestSupport.h"
#include "../support/HostRunTest.h"

using namespace imsh;

namespace {

// Starts the host through a shell command for each dialog and checks the text it prints: status
// codes, saved entries, PostScript data and summary lines. Run puts the bundle, a PPD fixture, the
// settings file in mDir and the user's actions into that command. Runs within one test share the
// settings file, so a second Run without actions shows what the first one saved. The expected
// texts include the blanks of the number format, so a change of format fails here too.
class HostTest : public HostRunTest {
protected:
    // Runs the host and returns its standard output; `status` gets its exit code.
    std::string Run(std::string const& ppd, std::vector<std::string> const& actions, int& status,
                    std::string const& extra = "")
    {
        // The shell sees paths and actions in single quotes, so none of them may contain a single
        // quote. `extra` is appended as it is; its callers quote their own paths.
        std::string command = Host() + " --bundle '" + BundlePath() + "' --ppd '" + Fixture(ppd) + "' --settings '" +
                              mDir + "/job.plist' " + extra;
        for (std::string const& action : actions)
            command += " --do '" + action + "'";
        command += " 2>/dev/null";
        return RunCommand(command, status);
    }

    static size_t Find(std::string const& out, std::string const& text, size_t from = 0)
    {
        return out.find(text, from);
    }
};

// The arguments are expanded more than once, so pass plain values without side effects. A miss is
// reported but does not end the test.
#define EXPECT_HAS(out, text) EXPECT_NE((out).find(text), std::string::npos) << "missing: " << (text) << "\n" << (out)

TEST_F(HostTest, CommitWritesTheEntriesInOrderAndASecondDialogShowsThem)
{
    int status = 0;
    // 99 lies above the bound of 25.40 millimetres; moving the focus to 4203 makes field 4205 fall
    // back to that bound.
    std::string first = Run("./ArdexSample.ppd",
                            { "click ImSh:4225", "type ImSh:4203 1.5", "type ImSh:4204 -2",
                              "hold ImSh:4217 10 0.25", "answer 1", "type ImSh:4205 99", "focus ImSh:4203" },
                            status, "--render '" + mDir + "/pane.png'");
    ASSERT_EQ(status, 0) << first;
    EXPECT_HAS(first, "Initialize: 0");
    EXPECT_HAS(first, "Sync (commit): 0");
    EXPECT_HAS(first, "com.nuv.imageshift.ImageFlag [");
    EXPECT_HAS(first, "com.nuv.imageshift.Units [com.nuv.print.pde.373AEF4F-484E-4AAB-9F7E-F97ECF0A8CD2.ImSh] "
                      "integer: 3");
    EXPECT_HAS(first, "com.nuv.imageshift.frontX [com.nuv.print.pde.373AEF4F-484E-4AAB-9F7E-F97ECF0A8CD2.ImSh] "
                      "string:  1.50");

    // Flag, unit, alignment (keyword, then PostScript each), then the
    // offsets in hundredths of a point.
    size_t at = Find(first, "PostScript data: ");
    ASSERT_NE(at, std::string::npos) << first;
    // The offsets are rounded, not cut: 1.50 mm / 25.4 * 7200 = 425.2 gives 425, and -2.00 mm =
    // -566.9 gives -567. The bound of 25.40 mm is exactly 7200.
    char const* const order[] = {
        "[-9] *NVImageFlag", "<< /NVImageShift true >>", "[-9] *NVImageUnit", "/NVShiftUnit (MM) def",
        "[-9] *NVImageAlign", "<< /NVShiftAlign false >>", "<< /NVFrontX 425 >>", "<< /NVFrontY -567 >>",
        "<< /NVBackX 7200 >>", "<< /NVBackY 85 >>",
    };
    for (char const* text : order) {
        // The search starts at the previous match, not behind it, which works because the texts
        // all differ. After a miss `at` stays where it was, so the remaining texts are still
        // checked.
        size_t next = Find(first, text, at);
        EXPECT_NE(next, std::string::npos) << "missing or out of order: " << text << "\n" << first;
        if (next != std::string::npos)
            at = next;
    }
    struct stat info;
    ASSERT_EQ(stat((mDir + "/pane.png").c_str(), &info), 0);
    EXPECT_GT(info.st_size, 1000);

    std::string second = Run("./ArdexSample.ppd", {}, status);
    ASSERT_EQ(status, 0) << second;
    EXPECT_HAS(second, "Enable Image Shift: Yes");
    EXPECT_HAS(second, "Front X Offset:  1.50  MM");
    EXPECT_HAS(second, "Front Y Offset: -2.00  MM");
    EXPECT_HAS(second, "Back X Offset: 25.40  MM");
    EXPECT_HAS(second, "Back Y Offset:  0.30  MM");
    // A commit without any edit writes the same number again, so restoring from the saved text
    // does not shift the offset.
    EXPECT_HAS(second, "<< /NVFrontX 425 >>");
}

TEST_F(HostTest, AlignedInInchesWritesOnlyTheFrontOffsets)
{
    int status = 0;
    // Focusing 4204 takes over the typed value before the click on 4201 switches alignment on.
    // 0.25 inch * 7200 = 1800.
    std::string out = Run("NoFlagInches.ppd", { "type ImSh:4203 0.25", "focus ImSh:4204", "click ImSh:4201" },
                          status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_HAS(out, "<< /NVShiftAlign true >>");
    EXPECT_HAS(out, "<< /NVFrontX 1800 >>");
    EXPECT_EQ(out.find("/NVBackX"), std::string::npos) << out;
    // No on/off control: neither the flag nor the unit is written.
    EXPECT_EQ(out.find("*NVImageUnit"), std::string::npos) << out;
    // The back offset is the front one with its sign turned; the summary shows it although the
    // PostScript data leaves it out.
    EXPECT_HAS(out, "Back X Offset: -0.25  Inches");
}

TEST_F(HostTest, AnUnacceptedPrinterStaysOut)
{
    int status = 0;
    // The exit code is not asserted; the printed Initialize status of 1 is what shows that the
    // pane declined.
    std::string out = Run("NotAccepted.ppd", {}, status);
    EXPECT_HAS(out, "Initialize: 1");
    EXPECT_HAS(out, "PostScript data: (none)");
    EXPECT_HAS(out, "(no summary)");
}

TEST_F(HostTest, LandscapeRendersThePane)
{
    int status = 0;
    std::string out = Run("TenPoints.ppd", {}, status,
                          "--orientation landscape --render '" + mDir + "/landscape.png'");
    ASSERT_EQ(status, 0) << out;
    EXPECT_HAS(out, "rendered: ");
    struct stat info;
    ASSERT_EQ(stat((mDir + "/landscape.png").c_str(), &info), 0);
    EXPECT_GT(info.st_size, 1000);
}

}
