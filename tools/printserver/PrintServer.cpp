// printserver: the peer of the tx10 and tnuv_color client libraries on
// loopback. Every call is answered from the data file.
//
//   printserver --data FILE --listen 127.0.0.1:PORT
//               [--max-connections N] [--idle-timeout SECONDS]
//
// Port 0 picks a free port; the port in use is printed on the first line.
// Each connection has a thread of its own, up to a bound; a connection
// beyond it waits in the listen queue until one ends.
#include "Connection.h"
#include "ServerData.h"

#include <tx10/tx10.h>
#include <tx10/tx10_wire.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Connections served at once; more wait in the listen queue.
const int kDefaultMaxConnections = 512;
const int kMaxConnectionsLimit = 4096;
// The file descriptors kept for everything but the connections.
const int kSpareDescriptors = 16;
// A connection's thread needs little stack; a small one keeps many of them
// cheap in address space.
const size_t kConnectionStackBytes = 512 * 1024;
// How long the server takes no connection after it ran out of resources,
// unless one ends sooner.
const int kStarvedMs = 200;

std::atomic<bool> gStop{false};
// Written to by a finishing connection, so that the loop joins it at once.
int gWakePipe[2] = {-1, -1};

// The connections being served: their sockets (so that a stop can shut them
// down) and the threads that have finished and wait to be joined.
std::mutex gLock;
std::map<unsigned long, int> gLive;          // connection number -> socket
std::vector<unsigned long> gFinished;        // connection numbers

void Wake()
{
    if (gWakePipe[1] >= 0) {
        char c = 1;
        ssize_t r = write(gWakePipe[1], &c, 1);
        (void)r; // a full pipe has woken the loop already
    }
}

struct ConnectionStart {
    const ServerData* data;
    int fd;
    int idleMs;
    unsigned long number;
};

void* ServeConnection(void* arg)
{
    ConnectionStart* start = static_cast<ConnectionStart*>(arg);
    // Named, so that ps, top and the tests tell connections from the rest.
    pthread_setname_np(pthread_self(), "connection");
    {
        Connection c(*start->data, start->fd, gStop, start->idleMs);
        c.Serve();
    }
    {
        std::lock_guard<std::mutex> g(gLock);
        gLive.erase(start->number);
        close(start->fd);
        gFinished.push_back(start->number);
    }
    delete start;
    Wake();
    return nullptr;
}

// The bound the process's descriptor limit allows.
int DescriptorBound(int wanted)
{
    rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return wanted;
    long room = long(rl.rlim_cur) - kSpareDescriptors;
    if (room < 1)
        room = 1;
    return room < wanted ? int(room) : wanted;
}

bool ParseCount(const char* text, long long lo, long long hi, int& out)
{
    long long v = 0;
    if (!TX10WireParseInt(text, lo, hi, v))
        return false;
    out = int(v);
    return true;
}

bool ParseListen(const char* text, in_addr& addr, int& port)
{
    std::string s(text);
    size_t colon = s.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = s.substr(0, colon);
    long long p = 0;
    if (!TX10WireParseInt(s.substr(colon + 1), 0, 65535, p))
        return false;
    port = int(p);
    if (host == "localhost")
        host = "127.0.0.1";
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1)
        return false;
    // Loopback only: 127.0.0.0/8.
    return (ntohl(addr.s_addr) >> 24) == 127;
}

void Usage(FILE* to)
{
    fprintf(to,
            "usage: printserver --data FILE --listen 127.0.0.1:PORT [--max-connections N] [--idle-timeout SECONDS]\n"
            "  --data FILE             the data file every call is answered from (format: tools/printserver/README.md)\n"
            "  --listen ADDRESS:PORT   a loopback address; port 0 picks a free one, printed on the first line\n"
            "  --max-connections N     connections served at once, 1-%d (default %d); more wait until one ends\n"
            "  --idle-timeout SECONDS  a connection silent this long, or taking longer over a frame or a reply,\n"
            "                          is closed, 1-86400 (default %d)\n"
            "Clients find the server's port in the environment variable TX10_PORT (default %d).\n",
            kMaxConnectionsLimit, kDefaultMaxConnections, kConnectionIdleMs / 1000, TX10_DEFAULT_PORT);
}

// A line naming what was wrong on the command line, then the usage.
int CommandLineError(const std::string& what)
{
    fprintf(stderr, "printserver: %s\n", what.c_str());
    Usage(stderr);
    return 2;
}

// An option with the value it was given (escaped) and what it takes.
int BadValue(const char* option, const char* value, const char* takes)
{
    return CommandLineError(std::string(option) + " \"" + PrintableText(value) + "\": " + takes);
}

} // namespace

int main(int argc, char** argv)
{
    // The stop signals are blocked in every thread (the connections' threads
    // inherit the mask) and taken by the loop through a signalfd: one that
    // comes at any moment, even before the loop runs, stays pending until
    // the loop reads it, whatever the build does with signal handlers.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const char* dataPath = nullptr;
    const char* listenText = nullptr;
    const char* maxText = nullptr;
    const char* idleText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
            Usage(stdout);
            return 0;
        }
        const char** value = strcmp(option, "--data") == 0              ? &dataPath
                             : strcmp(option, "--listen") == 0          ? &listenText
                             : strcmp(option, "--max-connections") == 0 ? &maxText
                             : strcmp(option, "--idle-timeout") == 0    ? &idleText
                                                                        : nullptr;
        if (!value)
            return CommandLineError("unknown option \"" + PrintableText(option) + "\"");
        if (i + 1 >= argc)
            return CommandLineError(std::string(option) + " needs a value");
        *value = argv[++i];
    }
    if (!dataPath || !listenText)
        return CommandLineError("--data and --listen are both needed");
    int maxConnections = kDefaultMaxConnections;
    int idleSeconds = kConnectionIdleMs / 1000;
    char takes[64];
    snprintf(takes, sizeof takes, "takes a whole number from 1 to %d", kMaxConnectionsLimit);
    if (maxText && !ParseCount(maxText, 1, kMaxConnectionsLimit, maxConnections))
        return BadValue("--max-connections", maxText, takes);
    if (idleText && !ParseCount(idleText, 1, 86400, idleSeconds))
        return BadValue("--idle-timeout", idleText, "takes a whole number of seconds from 1 to 86400");
    in_addr addr;
    int port = 0;
    if (!ParseListen(listenText, addr, port))
        return BadValue("--listen", listenText, "takes a loopback address and a port, e.g. 127.0.0.1:0");
    ServerData data;
    std::string error;
    if (!LoadServerData(dataPath, data, error)) {
        fprintf(stderr, "printserver: %s\n", error.c_str());
        return 2;
    }
    maxConnections = DescriptorBound(maxConnections);

    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        perror("printserver: pipe");
        return 1;
    }
    int sfd = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (sfd < 0) {
        perror("printserver: signalfd");
        return 1;
    }

    int lfd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr = addr;
    sin.sin_port = htons(uint16_t(port));
    if (lfd < 0 || bind(lfd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || listen(lfd, SOMAXCONN) != 0) {
        fprintf(stderr, "printserver: cannot listen on %s: %s\n", PrintableText(listenText).c_str(), strerror(errno));
        return 1;
    }
    socklen_t len = sizeof sin;
    getsockname(lfd, reinterpret_cast<sockaddr*>(&sin), &len);
    printf("%d\n", int(ntohs(sin.sin_port)));
    fflush(stdout);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kConnectionStackBytes);

    std::map<unsigned long, pthread_t> threads;   // every thread not yet joined
    unsigned long nextNumber = 1;
    // Out of descriptors or threads: no accepting until a connection ends
    // or, when none is open, for a short while.
    typedef std::chrono::steady_clock Clock;
    Clock::time_point starvedUntil = Clock::now();
    while (!gStop) {
        // Join what has finished, so that its stack and memory go at once.
        std::vector<unsigned long> finished;
        {
            std::lock_guard<std::mutex> g(gLock);
            finished.swap(gFinished);
        }
        for (unsigned long n : finished) {
            auto it = threads.find(n);
            if (it != threads.end()) {
                pthread_join(it->second, nullptr);
                threads.erase(it);
            }
        }
        if (!finished.empty())
            starvedUntil = Clock::now();

        bool room = Clock::now() >= starvedUntil && threads.size() < size_t(maxConnections);
        pollfd p[3] = {{room ? lfd : -1, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}, {sfd, POLLIN, 0}};
        int r = poll(p, 3, room ? 500 : 100);
        if (r < 0 && errno != EINTR)
            break;
        if (p[1].revents & POLLIN) {
            char buf[256];
            while (read(gWakePipe[0], buf, sizeof buf) > 0) {
            }
        }
        signalfd_siginfo info;
        if ((p[2].revents & POLLIN) && read(sfd, &info, sizeof info) == ssize_t(sizeof info))
            gStop = true;
        if (gStop)
            break;
        if (!room || r <= 0 || !(p[0].revents & POLLIN))
            continue;
        int cfd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (cfd < 0) {
            // Out of descriptors or memory: leave the peer queued.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                starvedUntil = Clock::now() + std::chrono::milliseconds(kStarvedMs);
            continue;
        }
        unsigned long number = nextNumber++;
        ConnectionStart* start = new ConnectionStart{&data, cfd, idleSeconds * 1000, number};
        {
            std::lock_guard<std::mutex> g(gLock);
            gLive[number] = cfd;
        }
        pthread_t t;
        if (pthread_create(&t, &attr, ServeConnection, start) != 0) {
            // No thread to serve it: it is closed unanswered, and the server
            // waits for a running connection to end before it takes more.
            {
                std::lock_guard<std::mutex> g(gLock);
                gLive.erase(number);
                close(cfd);
            }
            delete start;
            starvedUntil = Clock::now() + std::chrono::milliseconds(kStarvedMs);
            continue;
        }
        threads[number] = t;
    }
    close(lfd);
    {
        std::lock_guard<std::mutex> g(gLock);
        for (auto& live : gLive)
            shutdown(live.second, SHUT_RDWR);
    }
    for (auto& t : threads)
        pthread_join(t.second, nullptr);
    pthread_attr_destroy(&attr);
    return 0;
}
