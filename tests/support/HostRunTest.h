// Base of the tests that run the print-dialog host as a program: a private
// folder for the run's settings and pictures, the host's output kept, and
// the PostScript-data files the runs left removed afterwards.
#ifndef TESTS_SUPPORT_HOSTRUNTEST_H
#define TESTS_SUPPORT_HOSTRUNTEST_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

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

    // Runs the command and returns its output; `status` gets its exit code.
    std::string RunCommand(std::string const& command, int& status)
    {
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == NULL) {
            status = -1;
            return out;
        }
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        status = pclose(pipe);
        mOutputs.push_back(out);
        return out;
    }

    std::string mDir;
    std::vector<std::string> mOutputs;
};

#endif
