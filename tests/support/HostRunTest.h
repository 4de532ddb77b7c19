// Base of the tests that run the print-dialog host as a program: a private
// folder for the run's settings and pictures, the host's output kept, and
// the PostScript-data files the runs left removed afterwards.
#ifndef TESTS_SUPPORT_HOSTRUNTEST_H
#define TESTS_SUPPORT_HOSTRUNTEST_H

#include <gtest/gtest.h>

#include <errno.h>
#include <linux/capability.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

class HostRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/nuv-host-XXXXXX";
        ASSERT_NE(mkdtemp(dir), (char*)NULL);
        mDir = dir;
    }

    void TearDown() override
    {
        for (std::string const& out : mOutputs) {
            size_t at = out.find("PostScript data: /");
            while (at != std::string::npos) {
                size_t end = out.find('\n', at);
                unlink(out.substr(at + 17, end - at - 17).c_str());
                at = out.find("PostScript data: /", end);
            }
        }
        std::string command = "rm -rf '" + mDir + "'";
        if (system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << mDir;
    }

    // The host with the environment the run needs before it: in sanitizer
    // builds the host checks its leaks at exit, told about fontconfig's
    // process-long caches (a rendered pane).
    static std::string Host(std::string const& environment = "")
    {
        return environment + " LSAN_OPTIONS=suppressions='" + std::string(NUV_SOURCE_DIR) + "/tests/lsan.supp' " +
               std::string(NUV_BUILD_DIR) + "/tools/pdehost/pdehost";
    }

    // What a test does while the command runs, once its output holds the
    // mark (after the mark of the step before).
    struct WhileRunning {
        std::string mark;
        std::function<void()> step;
    };

    // Runs the command and returns its output; `status` gets its exit code.
    // The steps run in order as their marks appear, while the command goes
    // on (it must flush its output for a mark to be seen in time).
    std::string RunCommand(std::string const& command, int& status, std::vector<WhileRunning> const& steps = {})
    {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == NULL) {
            status = -1;
            return out;
        }
        size_t next = 0;
        size_t from = 0;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fileno(pipe), buffer, sizeof(buffer))) != 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            out.append(buffer, (size_t)n);
            size_t at;
            while (next < steps.size() && (at = out.find(steps[next].mark, from)) != std::string::npos) {
                from = at + steps[next].mark.size();
                steps[next++].step();
            }
        }
        status = pclose(pipe);
        mOutputs.push_back(out);
        return out;
    }

    // Runs the command as RunCommand does, but bound by file modes as any
    // user is: as root, without the capabilities that read, search and write
    // past them (dropped for the command alone), so that a mode of 000 stops
    // it. Where they cannot be dropped the command runs with them; a test
    // checks its precondition through this runner first (ModesBind).
    std::string RunCommandBoundByModes(std::string const& command, int& status)
    {
        std::string outPath = mDir + "/bound-stdout";
        // Made before the fork: the child only drops and runs.
        std::string redirected = "(" + command + ") >'" + outPath + "'";
        pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0) {
                prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
                prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
            }
            execl("/bin/sh", "sh", "-c", redirected.c_str(), (char*)NULL);
            _exit(127);
        }
        status = -1;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return "";
        std::string out;
        if (FILE* in = fopen(outPath.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
                out.append(buffer, n);
            fclose(in);
        }
        unlink(outPath.c_str());
        mOutputs.push_back(out);
        return out;
    }

    // Whether RunCommandBoundByModes is stopped by a mode: true when a
    // shell command run through it fails where the modes forbid it (e.g.
    // "cat FILE" of a file of mode 000).
    bool ModesBind(std::string const& forbidden)
    {
        int status = 0;
        RunCommandBoundByModes(forbidden + " >/dev/null 2>&1", status);
        return WIFEXITED(status) && WEXITSTATUS(status) != 0;
    }

    std::string mDir;
    std::vector<std::string> mOutputs;
};

#endif
