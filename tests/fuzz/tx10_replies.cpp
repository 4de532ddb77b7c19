// Reply bytes through the client frameworks: a listener on 127.0.0.1 inside
// the target plays the print server, answering each request of the fixed call
// script (Tx10Script.cpp) with the next frame of the input, framed by the
// frame's own length word, and closing the connection when the input runs out
// or a frame is cut short. So the client never waits for bytes that will not
// come; the frameworks' reply bound is lowered all the same
// (TX10_REPLY_TIMEOUT_MS) so that a wait that should not happen ends soon.
//
// Input: one byte of script mode (Tx10Script.h), then the reply stream.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <tx10/tx10_wire.h>

#include "FuzzSupport.h"
#include "Tx10Script.h"

namespace {

int gListener = -1;

bool ReadAll(int fd, unsigned char* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        pollfd p = { fd, POLLIN, 0 };
        // The client is in this process and answers at once; a long silence
        // means it has gone.
        int r = poll(&p, 1, 10000);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        ssize_t n = recv(fd, buffer + done, length - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

bool SendAll(int fd, uint8_t const* data, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = send(fd, data + done, length - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// One connection: every request the client sends must be a well-formed
// frame; each gets the next frame of the stream.
void Serve(uint8_t const* data, size_t size)
{
    pollfd p = { gListener, POLLIN, 0 };
    if (poll(&p, 1, 10000) <= 0)
        return;
    int fd = accept(gListener, NULL, NULL);
    if (fd < 0)
        return;
    size_t at = 0;
    for (;;) {
        unsigned char head[4];
        if (!ReadAll(fd, head, 4))
            break;
        uint32_t const length = TX10WireGetU32(head);
        FUZZ_CHECK(length >= 4 && length <= kTX10WireMaxFrame);
        std::vector<unsigned char> body(length);
        if (!ReadAll(fd, body.data(), length))
            break;
        TX10Fields request;
        FUZZ_CHECK(TX10WireDecode(body.data(), length, request));
        FUZZ_CHECK(!request.empty() && !request[0].empty());
        if (at >= size)
            break;
        uint64_t frame = size - at;
        if (size - at >= 4)
            frame = 4 + (uint64_t)TX10WireGetU32(data + at);
        bool const whole = frame <= size - at;
        if (!whole)
            frame = size - at;
        if (!SendAll(fd, data + at, (size_t)frame))
            break;
        at += (size_t)frame;
        if (!whole)
            break;
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    FUZZ_CHECK(gListener >= 0);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    FUZZ_CHECK(bind(gListener, (sockaddr*)&address, sizeof address) == 0);
    FUZZ_CHECK(listen(gListener, 4) == 0);
    socklen_t length = sizeof address;
    FUZZ_CHECK(getsockname(gListener, (sockaddr*)&address, &length) == 0);
    setenv("TX10_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    setenv("TX10_REPLY_TIMEOUT_MS", "250", 1);
    setenv("TX10_CONNECT_TIMEOUT_MS", "250", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    unsigned const mode = data[0] & (kTx10ScriptTickets | kTx10ScriptNonStandard | kTx10ScriptPoll);
    std::thread server(Serve, data + 1, size - 1);
    RunTx10Script(mode);
    server.join();
    return 0;
}
