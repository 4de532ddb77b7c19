// The print server refuses to start on a data file it cannot use: one line
// on standard error, a non-zero exit, and never a listening server.
#include "../support/TestServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

struct ServerRun {
    int exitStatus = -1;   // -1: it did not end by itself
    std::string out, err;
};

// Runs the server with the arguments. One that prints its port (it started)
// or is still running after the bound is killed.
ServerRun RunServer(const std::vector<std::string>& arguments)
{
    ServerRun run;
    std::string bin = TestServer::Binary();
    std::vector<std::string> words = {bin};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not change or go away before execv
    // has used them.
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
        execv(bin.c_str(), argv.data());
        // A failed exec must not run the test program's exit handlers in the child. Its status 127
        // is positive, but standard error stays empty, so the refusal test still fails.
        _exit(127);
    }
    // While the parent holds the write ends, its reads would never see end of file, even after the
    // server has exited.
    close(out[1]);
    close(err[1]);
    // One deadline covers both the reading and the wait for the exit.
    auto end = Clock::now() + std::chrono::seconds(20);
    bool outOpen = true, errOpen = true;
    // A newline on standard output ends the reading early, since it means that the server printed
    // its port.
    while ((outOpen || errOpen) && run.out.find('\n') == std::string::npos && Clock::now() < end) {
        // poll skips a negative descriptor, so a stream that has ended no longer wakes the loop.
        pollfd p[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0)
            continue;
        char buf[512];
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included; the read then returns 0 and marks the
            // stream as ended.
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
    // Still running at the deadline: the second waitpid reaps the killed child, and exitStatus
    // stays -1.
    if (r == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return run;
    }
    // A server that died from a signal also gives -1, so a crash does not pass as a refusal.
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
        // rmdir removes only empty directories, so the files go first and sub before its parent.
        // Where a test made no sub, that call just fails.
        for (const std::string& f : mFiles)
            unlink(f.c_str());
        rmdir((mDir + "/sub").c_str());
        rmdir(mDir.c_str());
    }
    std::string File(const char* name, const std::string& bytes)
    {
        std::string path = mDir + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // string.
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        mFiles.push_back(path);
        return path;
    }
    std::string mDir;
    std::vector<std::string> mFiles;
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

TEST_F(DataFile, AGoodFileStillStarts)
{
    // The comment and the blank line show that the refusals above do not extend to harmless lines.
    std::string good = File("good.txt", "# a printer\ndevice 0 \"P\"\n\njobs 3\n");
    TestServer server;
    ASSERT_TRUE(server.Start(good, false));
    EXPECT_EQ(server.Stop(), 0);
}

} // namespace
