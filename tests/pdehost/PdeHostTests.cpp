// pdehost as a person runs it: a good bundle is driven from Prologue to
// Terminate; anything that is not a usable plug-in is one clear line on
// stderr and a non-zero exit. A failed action or step stops the run with
// nothing committed; --settings touches nothing but a regular file; the
// actions reach the dialogs and alerts the panes open, list the controls
// there are and paint every open window.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../support/HostRunTest.h"
#include "../support/NotRegularFiles.h"
#include "../support/TestServer.h"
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
        EXPECT_NE(std::string::npos, run.out.find("Prologue: 0 (success)\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  title: ") + c.title + "\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  pane size: ") + c.paneSize + "\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find(std::string("  creator: ") + c.creator + "\n")) << run.out;
        EXPECT_TRUE(std::regex_search(run.out, std::regex("  kind: com\\.nuv\\.print\\.pde\\.[0-9A-F-]{36}\\.")))
            << run.out;
        size_t initialize = run.out.find("Initialize: ");
        size_t terminate = run.out.find("Terminate: 0 (success)\n");
        EXPECT_NE(std::string::npos, initialize);
        EXPECT_NE(std::string::npos, terminate);
        EXPECT_LT(initialize, terminate);
        EXPECT_NE(std::string::npos, run.out.find("Release: 0 (success)\n"));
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


// ---- runs with a folder of their own -------------------------------------------

#define EXPECT_HAS(out, text) EXPECT_NE((out).find(text), std::string::npos) << "missing: " << (text) << "\n" << (out)
#define EXPECT_LACKS(out, text) EXPECT_EQ((out).find(text), std::string::npos) << "unexpected: " << (text) << "\n" << (out)
#define EXPECT_MATCHES(out, pattern) \
    EXPECT_TRUE(std::regex_search((out), std::regex(pattern))) << "no match: " << (pattern) << "\n" << (out)

class PdeHostRun : public HostRunTest {
protected:
    // Runs the host with HOME in the test's folder; returns standard output,
    // keeps standard error in mErr and the exit status in `exitCode`.
    std::string Run(const std::string& arguments, const std::vector<std::string>& actions, int& exitCode,
                    const std::string& environment = "", const std::vector<WhileRunning>& steps = {})
    {
        int status = 0;
        std::string out = RunCommand(Command(arguments, actions, environment), status, steps);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        mErr = ReadFile(mDir + "/stderr");
        return out;
    }

    // The same, bound by file modes as any user is (root too).
    std::string RunBound(const std::string& arguments, const std::vector<std::string>& actions, int& exitCode)
    {
        int status = 0;
        std::string out = RunCommandBoundByModes(Command(arguments, actions, ""), status);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        mErr = ReadFile(mDir + "/stderr");
        return out;
    }

    std::string Command(const std::string& arguments, const std::vector<std::string>& actions,
                        const std::string& environment)
    {
        std::string command = Host("HOME='" + mDir + "' " + environment) + " " + arguments;
        for (const std::string& action : actions)
            command += " --do '" + action + "'";
        return command + " 2>'" + mDir + "/stderr'";
    }

    static std::string ImageShift() { return "--bundle '" + Bundle("ImageShiftPlugin") + "' --ppd " NUV_FIXTURES_DIR "/ppd/ArdexSample.ppd"; }
    static std::string Colour(const std::string& ppd = NUV_FIXTURES_DIR "/ppd/ArdexSample.ppd")
    {
        return "--bundle '" + Bundle("TonalisPlugin") + "' --printer 'Ardex 9500' --ppd '" + ppd + "'";
    }
    // The expert sheet's own test printer, with an RGB source "OTHER" that
    // brings in the custom RGB dialog, renamed so that the colour plug-in
    // takes part for it.
    std::string SheetPPD()
    {
        std::string text = ReadFile(std::string(NUV_SOURCE_DIR) + "/tests/tonalis_sheet/SheetTest.ppd");
        text = std::regex_replace(text, std::regex("\\*PCFileName: \"SHEET.PPD\""), "*PCFileName: \"ARDEX.PPD\"");
        std::string path = mDir + "/sheet.ppd";
        std::ofstream(path) << text;
        return path;
    }
    void WritePrinterList(const std::string& printer, const std::string& address)
    {
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Library/Preferences'").c_str()));
        std::ofstream(mDir + "/Library/Preferences/NUV.TessaryPrinter.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n<string>" << printer
            << "</string><string>" << address << "</string><true/>\n</array>\n</plist>\n";
    }

    std::string mErr;
};

struct FileKind {
    bool exists;
    mode_t type;
    ino_t inode;
    dev_t device;
    std::string link;
};

FileKind KindOf(const std::string& path)
{
    FileKind kind = { false, 0, 0, 0, "" };
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return kind;
    kind.exists = true;
    kind.type = info.st_mode & S_IFMT;
    kind.inode = info.st_ino;
    kind.device = info.st_rdev;
    char target[1024];
    ssize_t n = readlink(path.c_str(), target, sizeof(target) - 1);
    if (n > 0)
        kind.link.assign(target, (size_t)n);
    return kind;
}

TEST_F(PdeHostRun, SettingsAreNeverWrittenOverWhatIsNotARegularFile)
{
    NotRegularFiles files(mDir);
    ASSERT_TRUE(files.made);
    const std::string& target = files.target;
    const std::string& link = files.link;
    const std::string& dangling = files.dangling;
    const std::string& fifo = files.fifo;
    const std::string& folder = files.folder;
    const std::string& device = files.device;

    struct Case {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {
        { link, "a symbolic link" }, { dangling, "a symbolic link" }, { fifo, "a FIFO" },
        { folder, "a directory" },   { device, "a device" },
    };
    for (const Case& c : cases) {
        FileKind before = KindOf(c.path);
        int exitCode = 0;
        std::string out = Run(ImageShift() + " --settings '" + c.path + "'", { "click ImSh:4225" }, exitCode);
        EXPECT_EQ(4, exitCode) << c.path << "\n" << out << mErr;
        EXPECT_EQ(1, Lines(mErr)) << mErr;
        EXPECT_HAS(mErr, c.kind);
        EXPECT_LACKS(out, "Prologue");  // refused before anything ran
        FileKind after = KindOf(c.path);
        EXPECT_TRUE(after.exists) << c.path;
        EXPECT_EQ(before.type, after.type) << c.path;
        EXPECT_EQ(before.inode, after.inode) << c.path;
        EXPECT_EQ(before.device, after.device) << c.path;
        EXPECT_EQ(before.link, after.link) << c.path;
    }
    EXPECT_EQ("keep", ReadFile(target)) << "the link's target is left as it was";
    EXPECT_FALSE(KindOf(files.nowhere).exists) << "nothing is made where a dangling link points";
    EXPECT_EQ(0, rmdir(folder.c_str())) << "the folder is left empty";
}

TEST_F(PdeHostRun, SettingsReplaceARegularFileThroughARenameOrMakeANewOne)
{
    std::string folder = mDir + "/settings";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::string job = folder + "/job.plist";
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --settings '" + job + "'", { "click ImSh:4225" }, exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    FileKind made = KindOf(job);
    ASSERT_TRUE(made.exists);
    EXPECT_EQ((mode_t)S_IFREG, made.type);
    EXPECT_HAS(ReadFile(job), "com.nuv.imageshift.ImageFlag");

    // A second link to the first file: the next save puts a new file in
    // place, so the old one, whole, is still what the link shows.
    std::string old = folder + "/old.plist";
    ASSERT_EQ(0, link(job.c_str(), old.c_str()));
    std::string first = ReadFile(job);
    out = Run(ImageShift() + " --settings '" + job + "'", { "type ImSh:4203 1.5", "focus ImSh:4204" }, exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    EXPECT_NE(made.inode, KindOf(job).inode);
    EXPECT_EQ(first, ReadFile(old));
    EXPECT_HAS(ReadFile(job), " 1.50");
    EXPECT_EQ("job.plist\nold.plist\n", RunCommand("ls -A '" + folder + "'", exitCode)) << "no temporary file is left behind";

    // The saved settings bring the choice back.
    out = Run(ImageShift() + " --settings '" + job + "' --cancel", {}, exitCode);
    EXPECT_EQ(0, exitCode) << out << mErr;
    EXPECT_HAS(out, "Front X Offset:  1.50");
}

TEST_F(PdeHostRun, AFailedActionStopsTheRunAndCommitsNothing)
{
    std::string job = mDir + "/job.plist";
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --settings '" + job + "'", { "click ImSh:4225" }, exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    const std::string saved = ReadFile(job);

    const char* const failing[] = {
        "clik ImSh:4225",       // no such action
        "click ImSh:9999",      // no such control
        "type ImSh4204 2",      // not a control id
        "select ImSh:4225 x",   // no item number
        "answer 7",             // no such button
        "pause 61",             // longer than a pause may be
        "pause x",              // no seconds
        "wait NVF",             // not a command
        // Words past an action's form: not played as the shorter action.
        "click ImSh:4225 extra", "focus ImSh:4203 extra", "list extra", "hold ImSh:4209 20 1 extra",
        // A hold within bounds only: a part code, and at most ten minutes.
        "hold ImSh:4209 20 1e9", "hold ImSh:4209 20 601", "hold ImSh:4209 20 -1", "hold ImSh:4209 20 nan",
        "hold ImSh:4209 70000 1", "hold ImSh:4209 0 1", "hold ImSh:4209 20",
    };
    for (const char* action : failing) {
        out = Run(ImageShift() + " --settings '" + job + "'", { "type ImSh:4203 2.5", action, "type ImSh:4204 3" },
                  exitCode);
        EXPECT_EQ(1, exitCode) << action << "\n" << out << mErr;
        EXPECT_HAS(mErr, std::string("pdehost: action failed: ") + action);
        EXPECT_HAS(out, "do: type ImSh:4203 2.5");
        EXPECT_LACKS(out, "do: type ImSh:4204 3");
        EXPECT_HAS(out, "Sync: not called");
        EXPECT_LACKS(out, "PostScript data:");
        EXPECT_EQ(saved, ReadFile(job)) << action;
    }
}

TEST_F(PdeHostRun, AFailedCommitExitsNonZeroAndKeepsTheSettings)
{
    // Settings whose image-shift flag someone else locked: the pane cannot
    // commit its flag.
    std::string job = mDir + "/job.plist";
    const std::string locked =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>PMTicketType</key><string>com.apple.print.PrintSettingsTicket</string>\n"
        "<key>PMTicketItems</key><dict>\n"
        "<key>com.nuv.imageshift.ImageFlag</key><dict><key>PMTicketClient</key><string>com.nuv.print.admin</string>"
        "<key>PMTicketValue</key><integer>0</integer><key>PMTicketLocked</key><true/></dict>\n"
        "</dict>\n</dict>\n</plist>\n";
    std::ofstream(job) << locked;
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --settings '" + job + "'", { "click ImSh:4225" }, exitCode);
    EXPECT_EQ(1, exitCode) << out << mErr;
    EXPECT_HAS(out, "Sync (commit): -30893 (ticket item locked)\n");
    EXPECT_HAS(mErr, "pdehost: Sync (commit) answered -30893 (ticket item locked)\n");
    EXPECT_EQ(locked, ReadFile(job));
}

TEST_F(PdeHostRun, APPDThatCannotBeReadIsRefusedWithTheReason)
{
    std::string unreadable = mDir + "/unreadable.ppd";
    std::ofstream(unreadable) << ReadFile(NUV_FIXTURES_DIR "/ppd/ArdexSample.ppd");
    ASSERT_EQ(0, chmod(unreadable.c_str(), 0));
    std::string fifo = mDir + "/fifo.ppd";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    struct Case {
        std::string ppd;
        const char* reason;
    };
    const Case cases[] = {
        { mDir + "/missing.ppd", "No such file or directory" },
        { mDir, "not a regular file" },
        { fifo, "not a regular file" },
        { unreadable, "Permission denied" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppd);
        if (c.ppd == unreadable && !ModesBind("cat '" + unreadable + "'"))
            GTEST_SKIP() << "a file of mode 000 stays readable here: root keeps its capabilities (no CAP_SETPCAP)";
        int exitCode = 0;
        std::string out = RunBound("--bundle '" + Bundle("ImageShiftPlugin") + "' --ppd '" + c.ppd + "'", {}, exitCode);
        EXPECT_EQ(4, exitCode) << out << mErr;
        EXPECT_EQ("pdehost: cannot read the PPD " + c.ppd + ": " + c.reason + "\n", mErr);
        EXPECT_LACKS(out, "Prologue");
    }
}

TEST_F(PdeHostRun, SettingsInAFolderThatCannotBeWrittenNameTheFolder)
{
    std::string folder = mDir + "/locked";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0555));
    if (!ModesBind("touch '" + folder + "/probe'"))
        GTEST_SKIP() << "a folder of mode 555 stays writable here: root keeps its capabilities (no CAP_SETPCAP)";
    std::string job = folder + "/job.plist";
    int exitCode = 0;
    std::string out = RunBound(ImageShift() + " --settings '" + job + "'", { "click ImSh:4225" }, exitCode);
    EXPECT_EQ(1, exitCode) << out << mErr;
    EXPECT_HAS(out, "Sync (commit): 0 (success)\n");
    EXPECT_HAS(mErr, "pdehost: cannot save the print settings to " + job + ": the folder " + folder +
                         " cannot be written (Permission denied)\n");
    EXPECT_FALSE(KindOf(job).exists);
}

TEST_F(PdeHostRun, AnEmptySettingsFileIsNoSettingsYet)
{
    // As mktemp leaves it.
    std::string job = mDir + "/job.XXXXXX";
    int fd = mkstemp(&job[0]);
    ASSERT_GE(fd, 0);
    close(fd);
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --settings '" + job + "'", { "click ImSh:4225" }, exitCode);
    EXPECT_EQ(0, exitCode) << out << mErr;
    EXPECT_LACKS(mErr, "pdehost:");
    EXPECT_HAS(ReadFile(job), "com.nuv.imageshift.ImageFlag");
    // What it now holds is the next run's settings.
    out = Run(ImageShift() + " --settings '" + job + "' --cancel", {}, exitCode);
    EXPECT_EQ(0, exitCode) << out << mErr;
    EXPECT_HAS(out, "Enable Image Shift: Yes");
}

TEST_F(PdeHostRun, EachStatusIsPrintedWithItsName)
{
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --cancel", { "click ImSh:4203" }, exitCode);
    EXPECT_EQ(1, exitCode) << out << mErr;
    for (const char* line : { "Retain: 0 (success)\n", "Prologue: 0 (success)\n", "Initialize: 0 (success); flags 0\n",
                              "Open: 0 (success)\n", "Close: 0 (success)\n", "Terminate: 0 (success)\n" })
        EXPECT_HAS(out, line);
    EXPECT_HAS(mErr, "pdehost: click answered -30592 (the control is hidden or disabled)\n");

    out = Run("--bundle '" + Bundle("ImageShiftPlugin") + "' --ppd " NUV_FIXTURES_DIR "/ppd/imageshift/NotAccepted.ppd",
              {}, exitCode);
    EXPECT_EQ(0, exitCode) << out << mErr;
    EXPECT_HAS(out, "Initialize: 1 (the pane stays out of the dialog); flags 0\n");

    // --help lists every status of the README's table with the name the
    // host prints for it.
    std::string help = Run("--help", {}, exitCode);
    std::string readme = ReadFile(std::string(NUV_SOURCE_DIR) + "/tools/pdehost/README.md");
    size_t table = readme.find("\n## Status codes\n");
    ASSERT_NE(std::string::npos, table);
    std::string section = readme.substr(table, readme.find("\n#", table + 1) - table);
    std::regex row("\n\\| (-?[0-9]+) \\| ([^|]+) \\|");
    int rows = 0;
    for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it, ++rows) {
        std::string name = (*it)[2].str();
        name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_HAS(help, " " + (*it)[1].str() + "  " + name + "\n");
    }
    EXPECT_GE(rows, 20) << section;
    EXPECT_MATCHES(section, "\n\\| -30582 \\|");
}

TEST_F(PdeHostRun, TheIdsListPrintsAreTheOnesTheActionsTake)
{
    // The printer-information pane makes its level texts in code, with a
    // signature of 0: list writes it as a number, which click reads back.
    TestServer server;
    ASSERT_TRUE(server.StartWithText(ReadFile(TestServer::Fixture("printer.txt"))));
    WritePrinterList("Ardex 9500", "127.0.0.1");
    int exitCode = 0;
    std::string out = Run("--bundle '" + Bundle("PrinterInfoPlugin") + "' --printer 'Ardex 9500' --ppd " NUV_FIXTURES_DIR
                          "/ppd/ArdexSample.ppd --cancel",
                          { "wait NVFe", "list", "click 0x00000000:200", "focus 0x00000000:200" }, exitCode,
                          "TX10_PORT=" + std::to_string(server.Port()));
    EXPECT_MATCHES(out, "\n      0x00000000:200 stxt text \"[^\"]*\" value 0 enabled visible\n");
    EXPECT_LACKS(out, "????");
    EXPECT_HAS(out, "do: click 0x00000000:200\n");
    // Found: a static text takes no focus.
    EXPECT_HAS(mErr, "pdehost: focus answered -30582 (the control takes no focus)\n");
    EXPECT_LACKS(mErr, "names no control");
    EXPECT_LACKS(mErr, "no control 0x");
    EXPECT_EQ(1, exitCode) << out << mErr;
}

TEST_F(PdeHostRun, WaitWaitsForTheNextCommandAfterThePreviousAction)
{
    // The server takes its time, so that a wait that returned early would
    // find the refreshed fetch unfinished.
    TestServer server;
    ASSERT_TRUE(server.StartWithText(ReadFile(TestServer::Fixture("printer.txt")) + "\ndelay DEV_getNumDevices 300\n"));
    WritePrinterList("Ardex 9500", "127.0.0.1");
    int exitCode = 0;
    std::string out = Run("--bundle '" + Bundle("PrinterInfoPlugin") + "' --printer 'Ardex 9500' --ppd " NUV_FIXTURES_DIR
                          "/ppd/ArdexSample.ppd",
                          { "wait NVFe", "click cUpd:1000", "wait NVFe" }, exitCode,
                          "TX10_PORT=" + std::to_string(server.Port()));
    ASSERT_EQ(0, exitCode) << out << mErr;
    size_t summary = out.find("GetSummaryText: 0");
    ASSERT_NE(std::string::npos, summary) << out;
    EXPECT_NE(std::string::npos, out.find("Toner Levels: C 80%, M 45%, Y 25%, K 10%", summary)) << out;
    EXPECT_NE(std::string::npos, out.find("Tray 1 (US Letter):  50%", summary)) << out;
}

TEST_F(PdeHostRun, ListShowsEveryControlOfThePaneAndOfTheOpenSheet)
{
    int exitCode = 0;
    std::string out = Run(Colour(SheetPPD()) + " --cancel", { "click sRd1:302", "click Cntl:108", "list" }, exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    // The dialog with the pane, embedded controls below their embedder.
    EXPECT_MATCHES(out, "\nwindow \"Print\" \\(document\\):\n");
    EXPECT_MATCHES(out, "\n    Box :101 grpb title \"[^\"]*\" value 0 enabled visible\n"
                        "      sRdG:300 rgrp title \"\" value 2 enabled visible\n"
                        "        sRd1:301 rdio title \"[^\"]+\" value 0 enabled visible\n"
                        "        sRd1:302 rdio title \"[^\"]+\" value 1 enabled visible\n");
    EXPECT_MATCHES(out, "\n      Cntl:108 push title \"[^\"]+\" value 0 enabled visible\n");
    // The address panel: controls without id, one of them disabled.
    EXPECT_MATCHES(out, "\n      conf:10 push title \"[^\"]+\" value 0 enabled visible\n");
    EXPECT_MATCHES(out, "\n      - stxt text \"[^\"]*\" value 0 disabled visible\n");
    // The sheet: a popup with its chosen entry, a hidden button, the buttons.
    EXPECT_MATCHES(out, "\nwindow \"[^\"]*\" \\(sheet\\):\n");
    EXPECT_MATCHES(out, "\n  TNLS:201 popb title \"\" value 1 \"[^\"]+\" of 4 enabled visible\n");
    EXPECT_MATCHES(out, "\n  cust:0 push title \"[^\"]*\" value 0 enabled hidden\n");
    EXPECT_MATCHES(out, "\n  ok  :0 push title \"[^\"]+\" value 0 enabled visible\n");
    EXPECT_MATCHES(out, "\n  canc:0 push title \"[^\"]+\" value 0 enabled visible\n");
}

// The blocks that `--do list` printed, in order.
std::vector<std::string> Listings(const std::string& out)
{
    std::vector<std::string> blocks;
    for (size_t at = out.find("do: list\n"); at != std::string::npos; at = out.find("do: list\n", at + 1)) {
        size_t end = out.find("\ndo: ", at + 1);
        blocks.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return blocks;
}

// The line of one control in a listing, without its indent.
std::string Listed(const std::string& listing, const std::string& id)
{
    size_t at = listing.find("  " + id + " ");
    if (at == std::string::npos)
        return "(not listed: " + id + ")";
    at += 2;
    return listing.substr(at, listing.find('\n', at) - at);
}

// A popup's listed line shows the entry chosen.
#define EXPECT_CHOSEN(listing, id, entry) EXPECT_HAS(Listed(listing, id), std::string(" \"") + (entry) + "\" of ")

// Choosing from a popup is the whole choice a person makes, the click on
// the popup first: on the server-fed expert sheet, the PPD-fed one and the
// custom RGB dialog, what the sheet showed before the commit is what the
// job gets and what the next dialog shows, whichever popup was clicked before.
TEST_F(PdeHostRun, ThePopupChoicesOfTheSheetsReachTheJobAndTheNextDialog)
{
    enum Sheet { kServerFed, kPPDFed, kCustomRGB };
    struct Chosen {
        const char* id;
        const char* entry;
        const char* feature;  // the job's "%%BeginFeature:" line
    };
    struct Case {
        const char* name;
        Sheet sheet;
        std::vector<std::string> actions;
        std::vector<Chosen> chosen;
    };
    const Case cases[] = {
        { "server-fed, one select", kServerFed, { "select BIDI:203 2" },
          { { "BIDI:203", "Euroscale", "*NVSimulation Euroscale" }, { "BIDI:204", "Glossy Coated", "*NVOutProfile Glossy" } } },
        { "server-fed, a select after a click on another popup", kServerFed, { "click BIDI:204", "select BIDI:203 2" },
          { { "BIDI:203", "Euroscale", "*NVSimulation Euroscale" }, { "BIDI:204", "Glossy Coated", "*NVOutProfile Glossy" } } },
        { "server-fed, two selects", kServerFed, { "select BIDI:203 2", "select BIDI:204 2" },
          { { "BIDI:203", "Euroscale", "*NVSimulation Euroscale" }, { "BIDI:204", "Matte Coated", "*NVOutProfile Matte" } } },
        { "PPD-fed, one select", kPPDFed, { "select TNLS:207 2" },
          { { "TNLS:207", "Off", "*NVSpotColors OFF" }, { "TNLS:201", "sRGB", "*NVRGBOverride sRGB" } } },
        { "PPD-fed, a select after a click on another popup", kPPDFed, { "click TNLS:201", "select TNLS:207 2" },
          { { "TNLS:207", "Off", "*NVSpotColors OFF" }, { "TNLS:201", "sRGB", "*NVRGBOverride sRGB" } } },
        { "PPD-fed, two selects", kPPDFed, { "select TNLS:207 2", "select TNLS:201 2" },
          { { "TNLS:207", "Off", "*NVSpotColors OFF" }, { "TNLS:201", "Adobe RGB", "*NVRGBOverride AdobeRGB" } } },
        { "custom RGB, one select", kCustomRGB, { "select RGBs:201 3" },
          { { "RGBs:201", "2.4", "*NVRGBOtherGamma G24" }, { "RGBs:202", "D65", "*NVRGBOtherWtPt D65" } } },
        { "custom RGB, a select after a click on another popup", kCustomRGB, { "click RGBs:202", "select RGBs:201 3" },
          { { "RGBs:201", "2.4", "*NVRGBOtherGamma G24" }, { "RGBs:202", "D65", "*NVRGBOtherWtPt D65" } } },
        { "custom RGB, two selects", kCustomRGB, { "select RGBs:201 3", "select RGBs:202 1" },
          { { "RGBs:201", "2.4", "*NVRGBOtherGamma G24" }, { "RGBs:202", "D50", "*NVRGBOtherWtPt D50" } } },
    };
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("colour.txt")));
    const std::string port = "TX10_PORT=" + std::to_string(server.Port());
    const std::string sheetPPD = SheetPPD();
    const std::string printers = mDir + "/Library/Preferences/NUV.TessaryPrinter.plist";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server feeds the sheet only for a printer of the list.
        if (c.sheet == kServerFed)
            WritePrinterList("Ardex 9500", "127.0.0.1");
        else
            unlink(printers.c_str());
        std::string arguments = c.sheet == kServerFed ? Colour(NUV_FIXTURES_DIR "/ppd/ArdexDemo.ppd") : Colour(sheetPPD);
        arguments += " --settings '" + mDir + "/job" + std::to_string(++n) + ".plist'";
        std::vector<std::string> open = { "click sRd1:302", "click Cntl:108" };
        std::vector<std::string> reopen = { "click Cntl:108" };
        std::vector<std::string> close = { "click ok  :0" };
        if (c.sheet == kServerFed) {
            open.insert(open.begin(), "wait NVFe");
            reopen.insert(reopen.begin(), "wait NVFe");
        } else if (c.sheet == kCustomRGB) {
            open.insert(open.end(), { "click TNLS:201", "select TNLS:201 3", "click cust:0" });
            reopen.push_back("click cust:0");
            close.push_back("click ok  :0");
        }
        std::vector<std::string> actions = open;
        actions.insert(actions.end(), c.actions.begin(), c.actions.end());
        actions.push_back("list");
        actions.insert(actions.end(), close.begin(), close.end());
        int exitCode = 0;
        std::string out = Run(arguments, actions, exitCode, port);
        std::vector<std::string> before = Listings(out);
        EXPECT_EQ(0, exitCode) << out << mErr;
        EXPECT_EQ(1u, before.size()) << out;
        if (exitCode != 0 || before.size() != 1)
            continue;
        for (const Chosen& chosen : c.chosen) {
            EXPECT_CHOSEN(before[0], chosen.id, chosen.entry);
            EXPECT_HAS(out, std::string("%%BeginFeature: ") + chosen.feature + "\n");
        }

        reopen.push_back("list");
        std::string next = Run(arguments + " --cancel", reopen, exitCode, port);
        std::vector<std::string> after = Listings(next);
        EXPECT_EQ(0, exitCode) << next << mErr;
        EXPECT_EQ(1u, after.size()) << next;
        if (exitCode != 0 || after.size() != 1)
            continue;
        for (const Chosen& chosen : c.chosen)
            EXPECT_EQ(Listed(before[0], chosen.id), Listed(after[0], chosen.id));
    }
}

// The expert sheet's Update reads the server again over a new connection
// when the server closed the old one: after its idle time-out, and after a
// restart with other data. When the server is gone it says so and leaves
// the rows as they were.
TEST_F(PdeHostRun, UpdateConnectsAgainToAServerThatClosedTheConnectionAndSaysSoWhenItIsGone)
{
    TestServer server;
    server.SetArguments({ "--idle-timeout", "1" });
    const std::string colour = ReadFile(TestServer::Fixture("colour.txt"));
    ASSERT_TRUE(server.StartWithText(colour));
    // The restarted server has other defaults for the simulation and the output profile.
    std::string other = std::regex_replace(colour, std::regex("NVSimulation SWOP SWOP"), "NVSimulation Euroscale SWOP");
    other = std::regex_replace(other, std::regex("NVOutProfile Glossy Glossy"), "NVOutProfile Matte Glossy");
    WritePrinterList("Ardex 9500", "127.0.0.1");
    bool restarted = false;
    int stopped = -1;
    // Each pause leaves the sheet open long enough, on a busy machine too,
    // for the server's idle time-out (one second), a restart or a stop.
    const std::vector<WhileRunning> steps = {
        { "do: pause 15\n", [&] { restarted = server.RestartWithText(other); } },
        { "do: pause 10\n", [&] { stopped = server.Stop(); } },
    };
    int exitCode = 0;
    std::string out = Run(Colour(NUV_FIXTURES_DIR "/ppd/ArdexDemo.ppd") + " --settings '" + mDir + "/job.plist'",
                          { "wait NVFe", "click sRd1:302", "click Cntl:108", "select BIDI:203 2",
                            "pause 4", "click upda:0", "list",
                            "pause 15", "click upda:0", "list",
                            "select BIDI:203 1", "pause 10", "click upda:0", "answer 1", "list",
                            "click ok  :0" },
                          exitCode, "TX10_PORT=" + std::to_string(server.Port()), steps);
    ASSERT_EQ(0, exitCode) << out << mErr;
    EXPECT_TRUE(restarted);
    EXPECT_EQ(0, stopped);
    std::vector<std::string> listings = Listings(out);
    ASSERT_EQ(3u, listings.size()) << out;
    // After the idle time-out: the server's defaults again, the user's choice gone.
    EXPECT_CHOSEN(listings[0], "BIDI:203", "SWOP");
    EXPECT_CHOSEN(listings[0], "BIDI:204", "Glossy Coated");
    // After the restart: the new server's defaults.
    EXPECT_CHOSEN(listings[1], "BIDI:203", "Euroscale");
    EXPECT_CHOSEN(listings[1], "BIDI:204", "Matte Coated");
    // The server stopped: the one alert of the run, and the rows as they were.
    EXPECT_MATCHES(out, "do: pause 10\ndo: click upda:0\nalert: \"[^\"]+\"\n  explanation: \"[^\"]+\"\ndo: answer 1\n");
    EXPECT_EQ(out.find("alert:"), out.rfind("alert:")) << out;
    EXPECT_CHOSEN(listings[2], "BIDI:203", "SWOP");
    EXPECT_CHOSEN(listings[2], "BIDI:204", "Matte Coated");
    EXPECT_HAS(out, "%%BeginFeature: *NVSimulation SWOP\n");
    EXPECT_HAS(out, "%%BeginFeature: *NVOutProfile Matte\n");
}

TEST_F(PdeHostRun, ActionsReachTheAddressDialogAndItsAlert)
{
    int exitCode = 0;
    std::string out = Run(Colour() + " --cancel",
                          { "click conf:10", "type paed:0 bad_name", "click ok  :0", "answer 2", "click conf:10",
                            "type paed:0 127.0.0.1", "click ok  :0", "list" },
                          exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    // The dialog, the alert over it with its texts, and the answer given.
    EXPECT_MATCHES(out, "do: click conf:10\ndialog: window \"[^\"]*\" \\([a-z ]+\\) runs modally");
    EXPECT_MATCHES(out, "do: click ok  :0\nalert: \"[^\"]+\"\n  explanation: \"[^\"]+\"\ndo: answer 2\n  answer: 2\n");
    // Cancel in the alert closed the dialog; the second one took the address.
    EXPECT_MATCHES(out, "\n      - stxt text \"127.0.0.1\" value 0 disabled visible\n");
    EXPECT_HAS(ReadFile(mDir + "/Library/Preferences/NUV.TessaryPrinter.plist"), "<string>127.0.0.1</string>");
    EXPECT_LACKS(mErr, "modal loop");
}

TEST_F(PdeHostRun, EachAlertIsPrintedWithTheAnswerGiven)
{
    // An offset out of range, left twice: once without an answer, once
    // answered with Cancel.
    int exitCode = 0;
    std::string out = Run(ImageShift() + " --cancel",
                          { "click ImSh:4225", "type ImSh:4205 99", "focus ImSh:4203", "answer 2", "type ImSh:4205 98",
                            "focus ImSh:4203" },
                          exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    EXPECT_MATCHES(out, "do: focus ImSh:4203\nalert: \"[^\"]+\"\n  answer: 1 \\(none was given\\)\ndo: answer 2\n");
    EXPECT_MATCHES(out, "do: focus ImSh:4203\nalert: \"[^\"]+\"\n  answer: 2\n");
}

bool IsPNG(const std::string& path)
{
    std::string bytes = ReadFile(path);
    return bytes.size() > 100 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_F(PdeHostRun, RenderPaintsTheOpenSheetAndDialogBesideThePane)
{
    int exitCode = 0;
    std::string out = Run(Colour(SheetPPD()) + " --cancel --render '" + mDir + "/pane.png'",
                          { "click sRd1:302", "click Cntl:108", "click TNLS:201", "select TNLS:201 3", "click cust:0" },
                          exitCode);
    ASSERT_EQ(0, exitCode) << out << mErr;
    // The custom RGB dialog, still open after the last action, is painted
    // with the sheet under it and the pane, and then cancelled.
    EXPECT_HAS(out, "rendered: " + mDir + "/pane.png\n");
    EXPECT_MATCHES(out, "rendered: " + mDir + "/pane-1\\.png \\(window \"[^\"]*\" \\(sheet\\)\\)\n");
    EXPECT_MATCHES(out, "rendered: " + mDir + "/pane-2\\.png \\(window \"[^\"]*\" \\([a-z ]+\\)\\)\n");
    EXPECT_MATCHES(out, "\nwindow \"[^\"]*\" \\([a-z ]+\\) closed with Cancel: no action left\n");
    EXPECT_TRUE(IsPNG(mDir + "/pane.png"));
    EXPECT_TRUE(IsPNG(mDir + "/pane-1.png"));
    EXPECT_TRUE(IsPNG(mDir + "/pane-2.png"));
    EXPECT_FALSE(KindOf(mDir + "/pane-3.png").exists);
}

TEST_F(PdeHostRun, HelpTellsHowToDriveTheServerFedPanes)
{
    int exitCode = 0;
    std::string out = Run("--help", {}, exitCode);
    EXPECT_EQ(0, exitCode);
    EXPECT_HAS(out, "TX10_PORT");
    EXPECT_HAS(out, "$HOME/Library/Preferences/NUV.TessaryPrinter.plist");
    EXPECT_HAS(out, "list");
    EXPECT_HAS(out, "Exit status");
}

}  // namespace

// A PPD with more controls than a saved state holds: the commit still gives
// the job the pane's PostScript and ticket items, keeps no PPD state (so no
// stale one either) and says so; the next dialog parses afresh and shows
// what was committed.
TEST_F(PdeHostRun, APPDBeyondTheStatesLimitsStillCommitsTheJob)
{
    std::string text = ReadFile(NUV_FIXTURES_DIR "/ppd/ArdexSample.ppd");
    for (int i = 0; i < 1200; ++i) {
        std::string key = "NVExtra" + std::to_string(i);
        text += "*%NUVFlags *" + key + ": Command\r\n*OpenUI *" + key + "/Extra " + std::to_string(i) +
                ": PickOne\r\n*Default" + key + ": On\r\n*" + key + " On/On: \"/" + key + " true def\"\r\n*" + key +
                " Off/Off: \"/" + key + " false def\"\r\n*CloseUI: *" + key + "\r\n";
    }
    std::string ppd = mDir + "/large.ppd";
    std::ofstream(ppd) << text;
    std::string job = mDir + "/job.plist";
    std::string arguments = "--bundle '" + Bundle("ImageShiftPlugin") + "' --ppd '" + ppd + "' --settings '" + job + "'";

    int exitCode = 0;
    std::string out = Run(arguments, { "click ImSh:4225", "type ImSh:4203 1.5" }, exitCode);
    EXPECT_EQ(0, exitCode) << out << mErr;
    EXPECT_HAS(out, "Sync (commit): 0 (success)\n");
    EXPECT_HAS(out, "PPD state: not kept");
    EXPECT_MATCHES(out, "PostScript data: /tmp/Ardex\\.temp[0-9]+\n");
    EXPECT_HAS(out, "com.nuv.imageshift.ImageFlag");
    EXPECT_HAS(out, "<< /NVFrontX 425 >>");
    std::string settings = ReadFile(job);
    EXPECT_LACKS(settings, "<key>" + std::string("com.nuv.print.pde."));

    std::string again = Run(arguments, {}, exitCode);
    EXPECT_EQ(0, exitCode) << again << mErr;
    EXPECT_HAS(again, "PPD state: not kept");
    EXPECT_HAS(again, "Enable Image Shift: Yes");
    EXPECT_HAS(again, "Front X Offset:  1.50  MM");
}

