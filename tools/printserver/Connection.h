// One client connection of the print server: reads request frames from a
// socket, answers each from the server's data, until the peer goes, a frame
// is malformed, the peer is idle too long or the server stops.
#ifndef PRINTSERVER_CONNECTION_H
#define PRINTSERVER_CONNECTION_H

#include "ServerData.h"

#include <tx10/tx10_wire.h>

#include <stdint.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>

enum : int {
    // A peer that sends nothing between requests for this long is dropped;
    // so is one that does not send all of a frame, or take all of a reply,
    // within this long of its first byte. Longer than any scripted delay the
    // tests use; the server's own delays do not count.
    kConnectionIdleMs = 300 * 1000
};

class Connection {
public:
    // The fd stays the caller's: Serve() never closes it. stop ends the
    // connection promptly (every wait looks at it in short slices).
    Connection(const ServerData& data, int fd, const std::atomic<bool>& stop, int idleMs = kConnectionIdleMs);
    void Serve();

private:
    enum SessionKind { kAttr, kJobm, kLocl, kCldf, kColr };
    struct Session {
        SessionKind kind = kAttr;
        std::string locale;
        int device = -1;
        long key = -1;     // CLDF cursor
        size_t value = 0;
    };

    typedef std::chrono::steady_clock Clock;

    bool WaitFor(short events, Clock::time_point end);
    bool ReadSome(unsigned char* p, size_t n, size_t& got, Clock::time_point end);
    bool ReadFrame(TX10Fields& fields);
    bool Reply(int status, const TX10Fields& rest = TX10Fields());
    TX10Fields Handle(const TX10Fields& req, int& status);
    Session* Find(const std::string& idText, SessionKind kind);
    const DeviceData* Device(const std::string& indexText);
    uint32_t Open(const Session& s);
    void Pause(int ms);

    const ServerData& mData;
    int mFd;
    const std::atomic<bool>& mStop;
    int mIdleMs;
    bool mConnected = false;
    uint32_t mNextSession = 1;
    std::map<uint32_t, Session> mSessions;
};

#endif
