// The print server under load: many short connections, floods of malformed
// frames, peers that hold half-sent frames, trickle them or say nothing,
// more peers than it serves at once. Afterwards it must be back to its own size and still
// answer a well-formed client.
#include "../support/TestServer.h"

#include <gtest/gtest.h>
#include <tx10/tx10.h>
#include <tx10/tx10_wire.h>

#include <dirent.h>
#include <errno.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers keep freed memory in quarantine and shadow it: resident
// memory says nothing about the server's own accounting there.
#define NUV_SERVER_RSS_CHECKS 0
#else
#define NUV_SERVER_RSS_CHECKS 1
#endif

namespace {

typedef std::chrono::steady_clock Clock;

// A field of /proc/PID/status in its own unit (kB for memory); -1 if absent.
long StatusField(pid_t pid, const char* name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    std::string key = std::string(name) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

long Threads(pid_t pid) { return StatusField(pid, "Threads"); }
long ResidentKB(pid_t pid) { return StatusField(pid, "VmRSS"); }

// The server's threads that serve a connection (it names them so).
long ConnectionThreads(pid_t pid)
{
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (d == NULL)
        return -1;
    long n = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name + "/comm");
        std::string name;
        if (std::getline(in, name) && name == "connection")
            ++n;
    }
    closedir(d);
    return n;
}

// Waits, within a bound, until the server serves exactly want connections.
bool WaitForConnectionThreads(pid_t pid, long want)
{
    auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        if (ConnectionThreads(pid) == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ConnectionThreads(pid) == want;
}

bool WaitForConnectionThreadsAtLeast(pid_t pid, long want)
{
    auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        if (ConnectionThreads(pid) >= want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A raw loopback socket to the server.
class RawPeer {
public:
    explicit RawPeer(int port)
    {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (mFd >= 0 && connect(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(mFd);
            mFd = -1;
        }
    }
    ~RawPeer()
    {
        if (mFd >= 0)
            close(mFd);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Ok() const { return mFd >= 0; }

    bool Send(const std::string& bytes)
    {
        return mFd >= 0 && send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    bool SendCall(const TX10Fields& fields)
    {
        std::string frame;
        return TX10WireEncode(fields, frame) && Send(frame);
    }

    enum Outcome { kReply, kClosed, kNothing };

    // Waits up to ms for one whole reply frame (its fields in reply), for the
    // server to close the connection, or for nothing.
    Outcome Receive(int ms, TX10Fields& reply)
    {
        auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (mBuffer.size() >= 4) {
                uint32_t len = TX10WireGetU32(reinterpret_cast<const unsigned char*>(mBuffer.data()));
                if (mBuffer.size() >= 4 + size_t(len)) {
                    bool ok = TX10WireDecode(reinterpret_cast<const unsigned char*>(mBuffer.data()) + 4, len, reply);
                    mBuffer.erase(0, 4 + size_t(len));
                    return ok ? kReply : kClosed;
                }
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0)
                return kNothing;
            pollfd p = {mFd, POLLIN, 0};
            if (poll(&p, 1, left > 100 ? 100 : left) <= 0)
                continue;
            char buf[4096];
            ssize_t n = recv(mFd, buf, sizeof buf, 0);
            if (n <= 0)
                return kClosed;
            mBuffer.append(buf, size_t(n));
        }
    }

    // Sends the standard connect and reads its reply.
    bool Connect()
    {
        TX10Fields reply;
        return SendCall({"INIT_connectToServer", "127.0.0.1", "", ""}) && Receive(20000, reply) == kReply &&
               !reply.empty() && reply[0] == "0";
    }

private:
    int mFd = -1;
    std::string mBuffer;
};

// A well-formed client through the real client library. It may queue behind
// a backlog a test made on purpose, so its connect and replies have the same
// bound as the test's other waits, not the library's few seconds.
void ExpectAnswered(int port, int devices)
{
    setenv("TX10_PORT", std::to_string(port).c_str(), 1);
    setenv("TX10_CONNECT_TIMEOUT_MS", "30000", 1);
    setenv("TX10_REPLY_TIMEOUT_MS", "30000", 1);
    TX10ServerRecord record;
    memset(&record, 0, sizeof record);
    ASSERT_EQ(INIT_connectToServer("127.0.0.1", NULL, NULL, &record, NULL), 0);
    int n = 0;
    EXPECT_EQ(DEV_getNumDevices(&record, &n, 0), 0);
    EXPECT_EQ(n, devices);
    INIT_disconnectFromServer(&record, 0);
}

// Short exchanges on several client threads at once.
void ShortConnections(int port, int threads, int each)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([port, each]() {
            for (int i = 0; i < each; ++i) {
                RawPeer peer(port);
                TX10Fields reply;
                if (peer.Connect() && peer.SendCall({"DEV_getNumDevices"}))
                    peer.Receive(20000, reply);
            }
        });
    for (auto& w : workers)
        w.join();
}

// Random frames: a length word of any size, some random bytes, a close.
void MalformedBurst(int port, int count)
{
    std::mt19937 random(1234);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        unsigned seed = random();
        workers.emplace_back([port, count, seed]() {
            std::mt19937 r(seed);
            for (int i = 0; i < count / 4; ++i) {
                RawPeer peer(port);
                std::string bytes;
                switch (r() % 4) {
                case 0: TX10WirePutU32(bytes, r()); break;                          // any length
                case 1: TX10WirePutU32(bytes, kTX10WireMaxFrame - r() % 4096); break; // a big one
                case 2: TX10WirePutU32(bytes, 4 + r() % 64); break;                  // a small one
                default: break;                                                      // no length word
                }
                size_t extra = r() % 200;
                for (size_t k = 0; k < extra; ++k)
                    bytes.push_back(char(r()));
                peer.Send(bytes);
            }
        });
    }
    for (auto& w : workers)
        w.join();
}

class ServerLoad : public ::testing::Test {
protected:
    void StartServer(const std::vector<std::string>& arguments = {})
    {
        mServer.SetArguments(arguments);
        ASSERT_TRUE(mServer.Start(TestServer::Fixture("printer.txt")));
        // One exchange first, so that what the first connection allocates
        // for good (and a sanitizer's own thread) is in the baseline.
        ExpectAnswered(mServer.Port(), 2);
        ASSERT_TRUE(WaitForConnectionThreads(mServer.Pid(), 0));
        mBaseThreads = Threads(mServer.Pid());
        mBaseKB = ResidentKB(mServer.Pid());
        ASSERT_GT(mBaseThreads, 0);
        ASSERT_GT(mBaseKB, 0);
    }

    void ExpectBackToBaseline(const char* after)
    {
        // The listen queue is served in order: once a client that came
        // after the others is answered, every earlier peer has been taken.
        ExpectAnswered(mServer.Port(), 2);
        auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end &&
               (ConnectionThreads(mServer.Pid()) != 0 || Threads(mServer.Pid()) != mBaseThreads))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ConnectionThreads(mServer.Pid()), 0) << after;
        EXPECT_EQ(Threads(mServer.Pid()), mBaseThreads) << after;
#if NUV_SERVER_RSS_CHECKS
        EXPECT_LT(ResidentKB(mServer.Pid()), mBaseKB + 8 * 1024)
            << after << ": resident " << ResidentKB(mServer.Pid()) << " kB, " << mBaseKB << " kB before";
#endif
    }

    TestServer mServer;
    long mBaseThreads = 0;
    long mBaseKB = 0;
};

TEST_F(ServerLoad, ThousandsOfShortConnectionsLeaveNothingBehind)
{
    StartServer();
    ShortConnections(mServer.Port(), 8, 500);
    ExpectBackToBaseline("after 4000 short connections");
    MalformedBurst(mServer.Port(), 2000);
    ExpectBackToBaseline("after 2000 malformed frames");
}

// Each peer announces a frame of 1 MiB and sends ten bytes of it.
TEST_F(ServerLoad, HeldHalfSentFramesCostOnlyWhatArrived)
{
    StartServer();
    const int kPeers = 300;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < kPeers; ++i) {
        peers.emplace_back(new RawPeer(mServer.Port()));
        ASSERT_TRUE(peers.back()->Ok());
        std::string bytes;
        TX10WirePutU32(bytes, kTX10WireMaxFrame);
        bytes.append(10, 'x');
        ASSERT_TRUE(peers.back()->Send(bytes));
    }
    ASSERT_TRUE(WaitForConnectionThreadsAtLeast(mServer.Pid(), kPeers));
    // The server has taken the bytes that were sent when its socket is empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
#if NUV_SERVER_RSS_CHECKS
    EXPECT_LT(ResidentKB(mServer.Pid()), mBaseKB + 40 * 1024)
        << "resident " << ResidentKB(mServer.Pid()) << " kB with " << kPeers << " half-sent frames, " << mBaseKB
        << " kB before";
#endif
    ExpectAnswered(mServer.Port(), 2);
    peers.clear();
    ExpectBackToBaseline("after the held frames were given up");
}

// A peer beyond the bound waits for a free slot and is then served.
TEST_F(ServerLoad, APeerBeyondTheBoundWaitsForAFreeSlot)
{
    StartServer({"--max-connections", "3"});
    std::vector<std::unique_ptr<RawPeer>> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(new RawPeer(mServer.Port()));
        ASSERT_TRUE(held.back()->Connect());
    }
    RawPeer waiting(mServer.Port());
    ASSERT_TRUE(waiting.Ok());
    ASSERT_TRUE(waiting.SendCall({"INIT_connectToServer", "127.0.0.1", "", ""}));
    TX10Fields reply;
    EXPECT_EQ(waiting.Receive(500, reply), RawPeer::kNothing) << "served beyond the bound";
    EXPECT_EQ(ConnectionThreads(mServer.Pid()), 3);

    held.erase(held.begin());
    ASSERT_EQ(waiting.Receive(20000, reply), RawPeer::kReply);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], "0");
    ASSERT_TRUE(waiting.SendCall({"DEV_getNumDevices"}));
    ASSERT_EQ(waiting.Receive(20000, reply), RawPeer::kReply);
    EXPECT_EQ(reply, TX10Fields({"0", "2"}));
}

// Peers that each announce a frame of 1 MiB and send it a byte at a time,
// more of them than the server has slots, then a good client. Every byte
// comes well within the idle time-out, but a frame must be whole within the
// time-out of its first byte: the tricklers that hold the slots are dropped,
// and the good client, queued behind the rest, is served.
TEST_F(ServerLoad, TricklingFramesDoNotHoldTheSlots)
{
    const int kSlots = 2;
    const int kTricklers = kSlots + 1;
    StartServer({"--max-connections", std::to_string(kSlots), "--idle-timeout", "3"});
    std::vector<std::unique_ptr<RawPeer>> tricklers;
    std::string head;
    TX10WirePutU32(head, kTX10WireMaxFrame);
    for (int i = 0; i < kTricklers; ++i) {
        tricklers.emplace_back(new RawPeer(mServer.Port()));
        ASSERT_TRUE(tricklers.back()->Ok());
        ASSERT_TRUE(tricklers.back()->Send(head));
    }
    // A byte from each every 100 ms until the test is done; a send to a
    // connection the server has closed fails.
    std::atomic<bool> done{false};
    std::atomic<int> closedCount{0};
    std::vector<char> closed(kTricklers, 0);
    std::thread trickle([&]() {
        auto end = Clock::now() + std::chrono::seconds(60);
        while (!done && Clock::now() < end) {
            for (int i = 0; i < kTricklers; ++i)
                if (!closed[size_t(i)] && !tricklers[size_t(i)]->Send("x")) {
                    closed[size_t(i)] = 1;
                    ++closedCount;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Every slot is taken before the good client queues behind the rest.
    EXPECT_TRUE(WaitForConnectionThreads(mServer.Pid(), kSlots));
    ExpectAnswered(mServer.Port(), 2);
    auto end = Clock::now() + std::chrono::seconds(30);
    while (!HasFailure() && closedCount < kSlots && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    trickle.join();
    for (int i = 0; i < kSlots; ++i)
        EXPECT_TRUE(closed[size_t(i)]) << "trickler " << i << " still holds its slot";
    tricklers.clear();
    ExpectBackToBaseline("after the trickled frames");
}

// With an idle time-out of three seconds: a peer that says nothing, or stops
// in the middle of a frame, is closed; a scripted delay longer than the
// time-out is the server's own wait and does not count. The peers run at
// once, so that the test takes one time-out, not one per peer.
TEST(ServerIdle, SilentPeersAreClosedAndScriptedDelaysDoNotCount)
{
    TestServer server;
    server.SetArguments({"--idle-timeout", "3"});
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay DEV_getNumDevices 4000\n"));

    RawPeer patient(server.Port());
    ASSERT_TRUE(patient.Connect());
    ASSERT_TRUE(patient.SendCall({"DEV_getNumDevices"}));

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string half;
    TX10WirePutU32(half, 64);
    half += "abc";
    std::string headOnly("\x00\x00", 2);
    const Case cases[] = {{"nothing sent", ""}, {"half a frame", half}, {"half a length word", headOnly}};
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (const Case& c : cases) {
        silent.emplace_back(new RawPeer(server.Port()));
        ASSERT_TRUE(silent.back()->Ok()) << c.name;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(silent.back()->Send(c.bytes)) << c.name;
        }
    }
    for (size_t i = 0; i < silent.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        TX10Fields reply;
        EXPECT_EQ(silent[i]->Receive(30000, reply), RawPeer::kClosed);
    }

    TX10Fields reply;
    ASSERT_EQ(patient.Receive(30000, reply), RawPeer::kReply);
    EXPECT_EQ(reply, TX10Fields({"0", "1"}));
}

} // namespace
