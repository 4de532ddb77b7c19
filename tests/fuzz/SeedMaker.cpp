// Writes the fuzz seeds that cannot be typed (scripts/fuzz --make-seeds):
//
//   fuzz_seed_maker saved-state OUTDIR PPD...
//       the saved state of each PPD, parsed by the real code with every
//       element kept, as the print ticket carries it (the flattened store);
//   fuzz_seed_maker tx10-replies OUTFILE MODE PORT
//       the replies of the print server listening on 127.0.0.1:PORT to the
//       tx10 target's call script in that mode, recorded through a relay;
//       the file is the mode byte and the replies, the target's input.
#include <arpa/inet.h>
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

#include "CFDataStream.h"
#include "FuzzSupport.h"
#include "NUVPPD.h"
#include "Settings.h"
#include "Tx10Script.h"

namespace {

bool WriteFile(std::string const& path, std::string const& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == NULL)
        return false;
    // The file is closed even after a short write, and the result of fclose counts because
    // buffered bytes may reach the disk only then.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string BaseName(std::string const& path)
{
    std::string::size_type slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The dot is looked for after the folders are cut off, so "a.b/X.v2.PPD" gives "X.v2" and
    // "a.b/X" gives "X".
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int SavedStates(std::string const& folder, int count, char** ppds)
{
    // A PPD that fails is counted and the rest are still tried; one failure is enough for exit
    // status 1.
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        CFURLRef url = FuzzFileURL(ppds[i]);
        NUVPPD document(url, kParseAll, NULL);
        Settings store;
        CFDataStream stream;
        // The document fills the store first and the store is then flattened into the stream, so
        // the second step runs only when the first succeeded.
        if (!document.Save(store) || store.Save(&stream) != noErr) {
            fprintf(stderr, "fuzz_seed_maker: %s: no saved state\n", ppds[i]);
            ++failures;
        } else {
            CFDataRef data = stream.getCFData();
            std::string bytes((char const*)CFDataGetBytePtr(data), (size_t)CFDataGetLength(data));
            // The name comes from the base name alone, so two PPDs of the same name in different
            // folders write the same output file, and the last one stays.
            std::string out = folder + "/" + BaseName(ppds[i]) + ".state";
            if (!WriteFile(out, bytes))
                ++failures;
            else
                printf("%s (%zu bytes)\n", out.c_str(), bytes.size());
        }
        CFRelease(url);
    }
    return failures ? 1 : 0;
}

bool ReadAll(int fd, unsigned char* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        pollfd p = { fd, POLLIN, 0 };
        // The ten seconds limit each wait for more bytes, not the whole read. A length of 0 never
        // enters the loop and succeeds at once.
        if (poll(&p, 1, 10000) <= 0)
            return false;
        ssize_t n = recv(fd, buffer + done, length - done, 0);
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

bool SendAll(int fd, std::string const& bytes)
{
    // With MSG_NOSIGNAL a peer that has closed gives an error return here instead of a SIGPIPE
    // that would end the process. A partial send counts as failure.
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == (ssize_t)bytes.size();
}

// One frame (length word included) from fd, or empty.
std::string ReadFrame(int fd)
{
    unsigned char head[4];
    if (!ReadAll(fd, head, 4))
        return std::string();
    uint32_t length = TX10WireGetU32(head);
    // The length comes from the peer, so it is checked before the string is sized from it.
    if (length > kTX10WireMaxFrame)
        return std::string();
    std::string frame((char const*)head, 4);
    // The length word does not count itself: a length of 5 gives a string of 9 bytes. A length of
    // 0 gives the 4 header bytes, which callers can still tell from the empty string of a failure.
    frame.resize(4 + length);
    if (!ReadAll(fd, (unsigned char*)&frame[4], length))
        return std::string();
    return frame;
}

// Runs on its own thread and serves a single connection, passing on one request and then one reply
// in strict turn. It ends when either side closes, a send fails or a wait for bytes runs out.
void Relay(int listener, int serverPort, std::string* recorded)
{
    int client = accept(listener, NULL, NULL);
    if (client < 0)
        return;
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((uint16_t)serverPort);
    if (server >= 0 && connect(server, (sockaddr*)&address, sizeof address) == 0) {
        for (;;) {
            std::string request = ReadFrame(client);
            if (request.empty() || !SendAll(server, request))
                break;
            std::string reply = ReadFrame(server);
            if (reply.empty())
                break;
            // Recorded before it is passed on, so the reply is kept even if the client has already
            // gone. Only whole frames get here.
            recorded->append(reply);
            if (!SendAll(client, reply))
                break;
        }
    }
    if (server >= 0)
        close(server);
    close(client);
}

int Replies(std::string const& out, unsigned mode, int serverPort)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    // The port stays 0 from the memset, so the system picks a free one, and getsockname below
    // reads back which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, (sockaddr*)&address, sizeof address) != 0 || listen(listener, 2) != 0 ||
        getsockname(listener, (sockaddr*)&address, &length) != 0) {
        fprintf(stderr, "fuzz_seed_maker: no relay listener\n");
        return 1;
    }
    // The script connects to the port named here, so this must be set before it runs; that puts
    // the relay between the script and the real server.
    setenv("TX10_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
    std::string recorded;
    std::thread relay(Relay, listener, serverPort, &recorded);
    int const answered = RunTx10Script(mode);
    // The relay thread appends to recorded without a lock, so the string may be read only after
    // this join.
    relay.join();
    close(listener);
    // The mode goes first as a single byte; the script's flags combine to at most 7, which fits.
    std::string bytes(1, (char)mode);
    bytes += recorded;
    if (!WriteFile(out, bytes))
        return 1;
    printf("%s (%zu bytes, %d calls answered 0)\n", out.c_str(), bytes.size(), answered);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // At least one PPD is required: with argc 4 the count passed is 1 and the list starts at
    // argv[3].
    if (argc >= 4 && strcmp(argv[1], "saved-state") == 0)
        return SavedStates(argv[2], argc - 3, argv + 3);
    if (argc == 5 && strcmp(argv[1], "tx10-replies") == 0)
        return Replies(argv[2], (unsigned)atoi(argv[3]), atoi(argv[4]));
    fprintf(stderr, "usage: fuzz_seed_maker saved-state OUTDIR PPD...\n"
                    "       fuzz_seed_maker tx10-replies OUTFILE MODE PORT\n");
    // Status 2 marks wrong usage, apart from the 1 of a failed run.
    return 2;
}
