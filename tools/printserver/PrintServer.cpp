// printserver: the peer of the tx10 and tnuv_color client libraries on
// loopback. Every call is answered from the data file.
//
//   printserver --data FILE --listen 127.0.0.1:PORT
//
// Port 0 picks a free port; the port in use is printed on the first line.
#include "Connection.h"
#include "ServerData.h"

#include <tx10/tx10_wire.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> gStop{false};
int gWakePipe[2] = {-1, -1};

void OnSignal(int)
{
    gStop = true;
    if (gWakePipe[1] >= 0) {
        char c = 1;
        ssize_t r = write(gWakePipe[1], &c, 1);
        (void)r;
    }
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

void Usage()
{
    fprintf(stderr, "usage: printserver --data FILE --listen 127.0.0.1:PORT\n");
}

} // namespace

int main(int argc, char** argv)
{
    const char* dataPath = nullptr;
    const char* listenText = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            dataPath = argv[++i];
        else if (strcmp(argv[i], "--listen") == 0 && i + 1 < argc)
            listenText = argv[++i];
        else {
            Usage();
            return 2;
        }
    }
    if (!dataPath || !listenText) {
        Usage();
        return 2;
    }
    ServerData data;
    std::string error;
    if (!LoadServerData(dataPath, data, error)) {
        fprintf(stderr, "printserver: %s\n", error.c_str());
        return 2;
    }
    in_addr addr;
    int port = 0;
    if (!ParseListen(listenText, addr, port)) {
        fprintf(stderr, "printserver: --listen takes a loopback address and a port, e.g. 127.0.0.1:0\n");
        return 2;
    }

    if (pipe(gWakePipe) != 0) {
        perror("printserver: pipe");
        return 1;
    }
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    int lfd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_addr = addr;
    sin.sin_port = htons(uint16_t(port));
    if (lfd < 0 || bind(lfd, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0 || listen(lfd, 64) != 0) {
        fprintf(stderr, "printserver: cannot listen on %s: %s\n", listenText, strerror(errno));
        return 1;
    }
    socklen_t len = sizeof sin;
    getsockname(lfd, reinterpret_cast<sockaddr*>(&sin), &len);
    printf("%d\n", int(ntohs(sin.sin_port)));
    fflush(stdout);

    std::mutex lock;
    std::set<int> clients;
    std::vector<std::thread> threads;
    while (!gStop) {
        pollfd p[2] = {{lfd, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
        int r = poll(p, 2, 500);
        if (r < 0 && errno != EINTR)
            break;
        if (gStop)
            break;
        if (r <= 0 || !(p[0].revents & POLLIN))
            continue;
        int cfd = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        if (cfd < 0)
            continue;
        {
            std::lock_guard<std::mutex> g(lock);
            clients.insert(cfd);
        }
        threads.emplace_back([&data, &lock, &clients, cfd]() {
            Connection c(data, cfd, gStop);
            c.Serve();
            std::lock_guard<std::mutex> g(lock);
            clients.erase(cfd);
            close(cfd);
        });
    }
    close(lfd);
    {
        std::lock_guard<std::mutex> g(lock);
        for (int fd : clients)
            shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : threads)
        t.join();
    return 0;
}
