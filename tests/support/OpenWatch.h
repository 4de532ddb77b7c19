// What the tests use to check that an entry that is not a regular file is
// never opened: an inotify watch that counts the opens of one entry, and a
// writer kept waiting on a FIFO, whom any open of the FIFO for reading
// releases.
#ifndef NUV_TESTS_OPENWATCH_H
#define NUV_TESTS_OPENWATCH_H

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

// The opens of one entry the kernel reports, through an inotify watch on it.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path)
        : mFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), mWatch(mFd >= 0 ? inotify_add_watch(mFd, path.c_str(), IN_OPEN) : -1)
    {
    }
    ~OpenWatch()
    {
        if (mFd >= 0)
            close(mFd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool Ready() const { return mWatch >= 0; }
    // Opens reported since the last call. The kernel queues the event as
    // part of the open, so an open that has returned is already counted.
    int Opens()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(mFd, buffer, sizeof(buffer))) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_OPEN)
                    ++opens;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int mFd;
    int mWatch;
};

// Whether this kernel reports a look through an O_PATH descriptor as an
// open (kernels before 6.5 do): such a look is no open of the entry, but an
// inotify watch cannot tell it from one.
inline bool PathLooksAreReportedAsOpens(const std::string& dir)
{
    std::string probe = dir + "/probe";
    FILE* made = std::fopen(probe.c_str(), "w");
    if (made == nullptr)
        return false;
    std::fclose(made);
    OpenWatch watch(probe);
    int looked = open(probe.c_str(), O_PATH | O_CLOEXEC);
    bool reported = watch.Opens() > 0;
    close(looked);
    unlink(probe.c_str());
    return reported;
}

// The state letter of one of this process's threads ('S' while it sleeps).
inline char ThreadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// A writer waiting in its open of a FIFO for a reader. Whenever a reader
// lets it through it counts that and waits again at once, so that a reader
// that waits for a writer is never left waiting for ever.
class BlockedWriter {
public:
    explicit BlockedWriter(const std::string& fifo)
        : mFifo(fifo), mThread([this] { Run(); })
    {
    }
    ~BlockedWriter()
    {
        mStop = true;
        // The test's own reader lets the writer go.
        int reader = open(mFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        mThread.join();
        if (reader >= 0)
            close(reader);
    }
    BlockedWriter(const BlockedWriter&) = delete;
    BlockedWriter& operator=(const BlockedWriter&) = delete;

    // Waits, with a bound that allows for a busy machine, until the writer
    // sleeps in its open; false when it never did.
    bool WaitUntilBlocked()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((mTid == 0 || ThreadState(mTid) != 'S') && mReleased == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return mTid != 0 && ThreadState(mTid) == 'S';
    }
    // How often a reader has let the writer through. A writer let through
    // gets on at once; this gives it a moment first.
    int Released()
    {
        for (int i = 0; i < 100 && mReleased == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return mReleased;
    }

private:
    void Run()
    {
        mTid = static_cast<pid_t>(gettid());
        while (!mStop) {
            int fd = open(mFifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            if (!mStop)
                ++mReleased;
            close(fd);
        }
    }

    std::string mFifo;
    std::atomic<pid_t> mTid{ 0 };
    std::atomic<int> mReleased{ 0 };
    std::atomic<bool> mStop{ false };
    std::thread mThread;
};

#endif
