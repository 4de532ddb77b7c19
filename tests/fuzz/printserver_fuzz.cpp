// A client byte stream -> the print server's handling of one connection.
// The bytes go over a socket pair to the connection's own code; every reply
// frame that comes back must pass the client's decoder and carry a status,
// and the server may stop answering only where it is meant to.
#include "Connection.h"
#include "ServerData.h"

#include <tx10/tx10_wire.h>

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Something behind every call: two devices with attributes, trays, messages
// and colour defaults, texts, profiles and device links, an account for the
// non-standard connect and one scripted failure. No delays: they only slow
// the run down.
const char kServerText[] =
    "feature Tonalis 1\n"
    "feature Accounting 0\n"
    "locale en_US de_DE\n"
    "default-locale en_US\n"
    "encoding UTF-8 ISO-8859-1\n"
    "default-encoding UTF-8\n"
    "jobs 3\n"
    "device 0 \"Ardex Press 7000\"\n"
    "messages 0 \"Ready\" \"Tray 3 low\"\n"
    "device 1 \"Ardex Colour 9000\"\n"
    "messages 1 - -\n"
    "attr 0 vidInputNumOfTrays 2\n"
    "attr 0 vidInput1Name Tray1\n"
    "attr 0 vidInput1MaxCapacity 500\n"
    "attr 0 vidInput1CurrentLevel 250\n"
    "attr 0 vidInput2Name \"\"\n"
    "attr 0 vidMarkerColorantNumOfColorants\n"
    "tray 0 1 500 250 \"Letter\" \"Plain\"\n"
    "tray 0 2 500 500 - -\n"
    "string en_US vidInput1Name Tray1 \"Tray 1\"\n"
    "string de_DE vidInput1Name Tray1 \"Fach 1\"\n"
    "string en_US - A4 \"A4 (210 x 297 mm)\"\n"
    "colordefault 1 *NVRGBOverride sRGB sRGB AdobeRGB\n"
    "colordefault 1 *NVScreening - Fine \"Line\\nFeed\"\n"
    "colordefault 1 *NVEmpty -\n"
    "profile sRGB prof-srgb\n"
    "profile AppleRGB -\n"
    "devicelink prof-srgb prof-glossy DL_sRGB_Glossy\n"
    "devicelink \"\" prof-glossy DL_Empty_Glossy\n"
    "require-login guest secret\n"
    "fail LOCL_cacheStrings 13\n";

ServerData* gData = nullptr;

// Reads a big-endian length word, or false when fewer than four bytes are left.
bool LengthAt(const std::string& s, size_t pos, uint32_t& len)
{
    if (s.size() - pos < 4)
        return false;
    len = TX10WireGetU32(reinterpret_cast<const unsigned char*>(s.data()) + pos);
    return true;
}

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "printserver_fuzz: %s\n", why);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gData = new ServerData;
    std::istringstream in(kServerText);
    std::string error;
    if (!ParseServerData(in, "fuzz data", *gData, error)) {
        fprintf(stderr, "printserver_fuzz: %s\n", error.c_str());
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    std::atomic<bool> stop{false};
    // The idle time-out only ends a run that would otherwise hang: the input
    // is all sent and the sending side shut before the server could wait.
    std::thread server([&stop, fd = pair[1]]() {
        Connection c(*gData, fd, stop, 10000);
        c.Serve();
        shutdown(fd, SHUT_RDWR);
    });

    // Send the input and take the replies at the same time, so that neither
    // side fills the pair and waits for the other.
    std::string replies;
    size_t sent = 0;
    bool writing = true;
    if (size == 0) {
        shutdown(pair[0], SHUT_WR);
        writing = false;
    }
    for (;;) {
        pollfd p = {pair[0], short(POLLIN | (writing ? POLLOUT : 0)), 0};
        int r = poll(&p, 1, 30000);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            Fail("the connection neither answered nor ended");
        if (writing && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t w = send(pair[0], data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w > 0)
                sent += size_t(w);
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == size) {
                shutdown(pair[0], SHUT_WR); // the server has stopped reading, or all is sent
                writing = false;
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[65536];
            ssize_t n = recv(pair[0], buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                replies.append(buf, size_t(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
    }
    server.join();
    close(pair[0]);
    close(pair[1]);

    // The requests the input holds: whole frames of a length the server takes.
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t requests = 0;
    for (size_t pos = 0;;) {
        uint32_t len = 0;
        if (!LengthAt(input, pos, len) || len < 4 || len > kTX10WireMaxFrame || input.size() - pos - 4 < len)
            break;
        ++requests;
        pos += 4 + len;
    }

    // Every reply is a whole frame the client decodes: a status in the range
    // of statuses, and fields beyond it only with status 0.
    size_t answered = 0;
    std::string lastCall;
    long long lastStatus = 0;
    size_t requestPos = 0;
    for (size_t pos = 0; pos < replies.size();) {
        uint32_t len = 0;
        if (!LengthAt(replies, pos, len))
            Fail("a reply ends inside its length word");
        if (len < 4 || len > kTX10WireMaxFrame)
            Fail("a reply's length is out of bounds");
        if (replies.size() - pos - 4 < len)
            Fail("a reply is cut short");
        TX10Fields fields;
        if (!TX10WireDecode(reinterpret_cast<const unsigned char*>(replies.data()) + pos + 4, len, fields))
            Fail("the client's decoder refuses a reply");
        if (fields.empty() || !TX10WireParseInt(fields[0], 0, 32767, lastStatus) ||
            fields[0] != std::to_string(lastStatus))
            Fail("a reply without a status in decimal");
        if (lastStatus != 0 && fields.size() != 1)
            Fail("a failed call answered with data");
        pos += 4 + len;

        if (answered >= requests)
            Fail("more replies than requests");
        uint32_t reqLen = 0;
        LengthAt(input, requestPos, reqLen);
        TX10Fields request;
        TX10WireDecode(data + requestPos + 4, reqLen, request);
        lastCall = request.empty() ? std::string() : request[0];
        requestPos += 4 + reqLen;
        ++answered;
    }
    // The server stops answering early only after a connect that failed.
    if (answered < requests && !(answered > 0 && lastCall.compare(0, 5, "INIT_") == 0 && lastStatus != 0))
        Fail("a request went unanswered");
    return 0;
}
