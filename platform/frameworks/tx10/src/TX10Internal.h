// Internal interface between the parts of tx10.
#ifndef TX10_INTERNAL_H
#define TX10_INTERNAL_H

#include <tx10/tx10.h>
#include <tx10/tx10_transport.h>

#include <atomic>
#include <functional>

// Bounds of every wait, also when the caller asks for no time-out.
enum {
    kTX10DefaultConnectMs = 5000,
    kTX10DefaultReplyMs = 15000
};

typedef std::function<int(TX10Fields& reply, const std::atomic<bool>* cancel)> TX10Work;

// Runs work now (no ticket) and commits, or starts it on a worker for the ticket.
int TX10Run(NBTicket* ticket, uint32_t connection, TX10Work work, TX10Commit commit,
            std::function<void()> abandon);
int TX10Connect(const TX10Fields& hello, const char* name, int seconds, const std::atomic<bool>* cancel,
                uint32_t& outId);
void TX10Disconnect(uint32_t id);
bool TX10IsConnected(uint32_t id);
int TX10SetReplyBound(uint32_t id, int seconds);
bool TX10IsTessaryBlock(const void* block);
// A NULL-terminated array of count kept texts (fields from first on), kept by the connection.
char** TX10KeepTextArray(uint32_t connection, const TX10Fields& texts, size_t first);

#endif
