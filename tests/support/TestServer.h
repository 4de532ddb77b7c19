// Starts the real print server on loopback for one test and stops it with
// SIGTERM. The port it picked (its first output line) goes into TX10_PORT.
#ifndef TESTS_SUPPORT_TESTSERVER_H
#define TESTS_SUPPORT_TESTSERVER_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class TestServer {
public:
    TestServer() = default;
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    ~TestServer()
    {
        Stop();
        if (!mTempFile.empty())
            unlink(mTempFile.c_str());
    }

    static std::string Binary() { return std::string(NUV_BUILD_DIR) + "/tools/printserver/printserver"; }
    static std::string Fixture(const char* name) { return std::string(NUV_FIXTURES_DIR) + "/server/" + name; }

    // Starts with a fixture file or, when text is given, a data file made of it.
    bool StartWithText(const std::string& text)
    {
        char path[] = "/tmp/printserver-data-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return false;
        if (!mTempFile.empty())
            unlink(mTempFile.c_str());
        bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
        close(fd);
        mTempFile = path;
        return ok && Start(path);
    }

    bool Start(const std::string& dataPath, bool setPort = true)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        // Everything the child needs is made before the fork: it only execs.
        std::string bin = Binary();
        std::vector<std::string> words = {bin, "--data", dataPath, "--listen", "127.0.0.1:" + std::to_string(mListenPort)};
        words.insert(words.end(), mArguments.begin(), mArguments.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        mPid = fork();
        if (mPid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execv(bin.c_str(), argv.data());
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
            pollfd p = {out[0], POLLIN, 0};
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
        if (setPort)
            SetPortEnv();
        return true;
    }

    // Stops the server and starts it again on the same port, with the same
    // options and a data file made of the text: the clients' connections
    // are gone, and a client that connects again finds the new data.
    bool RestartWithText(const std::string& text)
    {
        int port = mPort;
        Stop();
        mListenPort = port;
        // The old server's port may take a moment to come free on a busy machine.
        bool started = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(started = StartWithText(text)) && std::chrono::steady_clock::now() < end)
            usleep(100000);
        mListenPort = 0;
        return started && mPort == port;
    }

    // Further options for the next Start, e.g. {"--idle-timeout", "1"}.
    void SetArguments(const std::vector<std::string>& arguments) { mArguments = arguments; }

    void SetPortEnv() const { setenv("TX10_PORT", std::to_string(mPort).c_str(), 1); }

    // SIGTERM (or the signal given); returns the exit status (-1 when it did
    // not end normally within the bound).
    int Stop(int signal = SIGTERM)
    {
        if (mPid <= 0)
            return -1;
        kill(mPid, signal);
        int status = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pid_t r = 0;
        while ((r = waitpid(mPid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            usleep(10000);
        if (r == 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
            mPid = -1;
            return -1;
        }
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int Port() const { return mPort; }
    pid_t Pid() const { return mPid; }

private:
    std::vector<std::string> mArguments;
    int mListenPort = 0;  // 0: the server picks one
    pid_t mPid = -1;
    int mPort = 0;
    std::string mTempFile;
};

// A loopback port on which nothing listens.
inline int UnusedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

#endif
