// The print server refuses to start on a data file it cannot use, or on a
// bad option value: a line on standard error that says what was wrong, a
// non-zero exit, and never a listening server.
#include "../support/NotRegularFiles.h"
#include "../support/TestServer.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

struct ServerRun {
    int exitStatus = -1;   // -1: it did not end by itself
    std::string out, err;
};

// Runs the server with the arguments, as the given user where there is one.
// One that prints its port (it started) or is still running after the bound
// is killed.
ServerRun RunServer(const std::vector<std::string>& arguments, const passwd* user = nullptr)
{
    ServerRun run;
    std::string bin = TestServer::Binary();
    std::vector<std::string> words = {bin};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
            _exit(126);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    auto end = Clock::now() + std::chrono::seconds(20);
    bool outOpen = true, errOpen = true;
    while ((outOpen || errOpen) && run.out.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0)
            continue;
        char buf[512];
        for (int i = 0; i < 2; ++i) {
            if (!p[i].revents)
                continue;
            ssize_t n = read(i == 0 ? out[0] : err[0], buf, sizeof buf);
            if (n <= 0)
                (i == 0 ? outOpen : errOpen) = false;
            else
                (i == 0 ? run.out : run.err).append(buf, size_t(n));
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    pid_t r = 0;
    while ((r = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/printserver-datafile-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        mDir = dir;
    }
    void TearDown() override
    {
        for (const std::string& f : mFiles)
            unlink(f.c_str());
        for (const std::string& d : mDirs)
            rmdir(d.c_str());
        rmdir((mDir + "/sub").c_str());
        rmdir(mDir.c_str());
    }

    std::string File(const char* name, const std::string& bytes)
    {
        std::string path = mDir + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        mFiles.push_back(path);
        return path;
    }
    std::string mDir;
    std::vector<std::string> mFiles, mDirs;
};

TEST_F(DataFile, AnUnusableFileIsRefusedWithOneLine)
{
    std::string sub = mDir + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    // The files with NUL bytes give their length, as the string would otherwise end at the first
    // NUL: the last one has 15 bytes, the NUL and the newline included.
    const Case cases[] = {
        {"a directory", sub},
        {"a directory given with a slash", sub + "/"},
        {"a file that is not there", mDir + "/missing.txt"},
        {"an unknown directive", File("unknown.txt", "device 0 \"P\"\nprinter 0\n")},
        {"a broken tray record", File("tray.txt", "device 0 \"P\"\ntray 0 1 x\n")},
        {"binary bytes", File("binary.bin", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16))},
        {"a NUL inside a directive", File("nul.txt", std::string("device 0 \"P\0Q\"\n", 15))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerRun run = RunServer({"--data", c.path, "--listen", "127.0.0.1:0"});
        // Above 0 rules out both a normal exit with 0 and the -1 of a server that was killed.
        EXPECT_GT(run.exitStatus, 0) << "it started and listened on port " << run.out;
        EXPECT_EQ(run.out, "");
        // Needed before the newline check: with empty text, find gives npos and size() - 1 wraps
        // round to the same value, so that check would pass.
        if (run.err.empty()) {
            ADD_FAILURE() << "nothing on standard error";
            continue;
        }
        // The first newline must be the last byte: "bad\n" has it at 3 and a size of 4. A second
        // line or a missing newline fails.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(c.path), std::string::npos) << "the line does not name the file: " << run.err;
    }
}

// Every byte of standard error is printable ASCII, lines apart.
void ExpectOnlyPrintable(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F))
            << "byte " << i << " is 0x" << std::hex << unsigned(c) << " in: " << text;
    }
}

// The first line of standard error.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

TEST_F(DataFile, ABadOptionIsNamedWithTheValueItWasGiven)
{
    std::string good = File("good.txt", "device 0 \"P\"\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string named;   // what the first line holds: the option and its value as shown
    };
    const Case cases[] = {
        {{"--max-connections", "0"}, "--max-connections \"0\""},
        {{"--max-connections", "many"}, "--max-connections \"many\""},
        {{"--max-connections", "4097"}, "--max-connections \"4097\""},
        {{"--idle-timeout", "90000"}, "--idle-timeout \"90000\""},
        {{"--idle-timeout", "1\x1b[2J\xff"}, "--idle-timeout \"1\\x1B[2J\\xFF\""},
        {{"--idle-timeout", ""}, "--idle-timeout \"\""},
        {{"--listen", "10.1.2.3:7310"}, "--listen \"10.1.2.3:7310\""},
        {{"--listen", "127.0.0.1:70000"}, "--listen \"127.0.0.1:70000\""},
        {{"--colour", "red"}, "unknown option \"--colour\""},
        {{"--idle-timeout"}, "--idle-timeout needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::vector<std::string> arguments = {"--data", good};
        if (c.arguments[0] != "--listen")
            arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0"});
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ServerRun run = RunServer(arguments);
        EXPECT_EQ(run.exitStatus, 2) << "it started and listened on port " << run.out;
        EXPECT_EQ(run.out, "");
        std::string first = FirstLine(run.err);
        EXPECT_EQ(first.compare(0, 13, "printserver: "), 0) << first;
        EXPECT_NE(first.find(c.named), std::string::npos) << first;
        EXPECT_NE(run.err.find("usage: printserver"), std::string::npos) << "the usage follows: " << run.err;
        ExpectOnlyPrintable(run.err);
    }
}

// A FIFO would hold the server up until a writer came; a device may act on
// being opened. Either is refused as it is named, and at once.
TEST_F(DataFile, AFifoOrADeviceIsRefusedWithoutBeingOpened)
{
    NotRegularFiles special(mDir);
    ASSERT_TRUE(special.made);
    mFiles.insert(mFiles.end(), {special.target, special.link, special.dangling, special.fifo});
    if (special.OwnDevice())
        mFiles.push_back(special.device);
    mDirs.push_back(special.folder);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {{"a FIFO", special.fifo}, {"a character device", special.device}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerRun run = RunServer({"--data", c.path, "--listen", "127.0.0.1:0"});
        EXPECT_EQ(run.exitStatus, 2) << (run.out.empty() ? "it did not end" : "it listened on port " + run.out);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "printserver: " + c.path +
                               ": is not a regular file (a FIFO, a device or a socket), not a data file\n");
    }
}

// A file far larger than any data file is refused as such, not read into
// memory first (it is sparse: it costs no disk).
TEST_F(DataFile, AFileTooLargeForADataFileIsRefusedUnread)
{
    std::string path = File("huge.txt", "device 0 \"P\"\n");
    ASSERT_EQ(truncate(path.c_str(), 65 * 1024 * 1024), 0);
    ServerRun run = RunServer({"--data", path, "--listen", "127.0.0.1:0"});
    EXPECT_EQ(run.exitStatus, 2) << "it started and listened on port " << run.out;
    EXPECT_EQ(run.err, "printserver: " + path + ": larger than a data file may be (64 MiB)\n");
}

// A file that cannot be opened says why. Root reads any file, so the server
// runs as the unprivileged user there.
TEST_F(DataFile, AnUnreadableFileIsRefusedWithTheReason)
{
    const passwd* user = nullptr;
    if (geteuid() == 0) {
        user = getpwnam("nobody");
        if (!user)
            GTEST_SKIP() << "run as root, and there is no user nobody to run the server as";
        ASSERT_EQ(chmod(mDir.c_str(), 0755), 0);
    }
    std::string path = File("locked.txt", "device 0 \"P\"\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    ServerRun run = RunServer({"--data", path, "--listen", "127.0.0.1:0"}, user);
    EXPECT_EQ(run.exitStatus, 2) << "it started and listened on port " << run.out;
    EXPECT_EQ(run.err, "printserver: cannot read " + path + ": " + strerror(EACCES) + "\n");
}

// Whatever bytes the file holds, or its name, the message stays one line of
// printable ASCII, and still names the file.
TEST_F(DataFile, EveryByteOutsidePrintableAsciiIsEscapedInMessages)
{
    std::mt19937 random(77);
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(char(1 + random() % 255)); // a NUL would be refused as such
    struct Case {
        const char* name;
        std::string path;
        std::string shown;   // the path as the message shows it
    };
    std::string named = File("caf\xC3\xA9\x07\x1b[1m.txt", "device 0 \"P\"\nprinter 0\n");
    const Case cases[] = {
        {"random bytes", File("garbage.bin", garbage), ""},
        {"a directive in UTF-8 and escapes", File("utf8.txt", "\xC3\xA9t\xC3\xA9\x1b[31m 0\n"), ""},
        {"an unknown escape of a high byte", File("escape.txt", "feature \"a\\\xFF\" b\n"), ""},
        {"a file name outside ASCII", named, mDir + "/caf\\xC3\\xA9\\x07\\x1B[1m.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerRun run = RunServer({"--data", c.path, "--listen", "127.0.0.1:0"});
        EXPECT_EQ(run.exitStatus, 2) << "it started and listened on port " << run.out;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        ExpectOnlyPrintable(run.err);
        std::string shown = c.shown.empty() ? c.path : c.shown;
        EXPECT_EQ(run.err.compare(0, 13 + shown.size(), "printserver: " + shown), 0) << run.err;
    }
}

// The devices are numbered from 0 without gaps; the message names the
// device that is missing and the line that made it needed.
TEST_F(DataFile, AMissingDeviceIsNamedWithTheLineThatNeedsIt)
{
    struct Case {
        const char* text;
        const char* message;   // after "printserver: PATH:"
    };
    const Case cases[] = {
        {"device 1 \"X\"\n", "1: device 0 is never declared, but device 1 is: devices are numbered from 0 without gaps"},
        {"device 0 \"P\"\n# trays\ntray 2 1 10 5 - -\ndevice 1 \"Q\"\n", "3: device 2 is used but never declared"},
        {"device 0 \"P\"\ndevice 3 \"S\"\nattr 3 name v\ndevice 1 \"Q\"\n",
         "2: device 2 is never declared, but device 3 is: devices are numbered from 0 without gaps"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path = File(("gap" + std::to_string(n++) + ".txt").c_str(), c.text);
        ServerRun run = RunServer({"--data", path, "--listen", "127.0.0.1:0"});
        EXPECT_EQ(run.exitStatus, 2) << "it started and listened on port " << run.out;
        EXPECT_EQ(run.err, "printserver: " + path + ":" + c.message + "\n");
    }
}

TEST_F(DataFile, AGoodFileStillStarts)
{
    // The comment and the blank line show that the refusals above do not extend to harmless lines.
    std::string good = File("good.txt", "# a printer\ndevice 0 \"P\"\n\njobs 3\n");
    TestServer server;
    ASSERT_TRUE(server.Start(good, false));
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
