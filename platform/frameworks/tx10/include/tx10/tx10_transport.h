// The request path of tx10, shared with tnuv_color, which talks to the same
// server over the connection that a tx10 server record names.
#ifndef TX10_TX10_TRANSPORT_H
#define TX10_TX10_TRANSPORT_H

#include <tx10/tx10.h>
#include <tx10/tx10_wire.h>

#include <functional>
#include <string>

// Runs on the caller's thread once the reply (or the transport's failure) is
// there; status is the server's status or a transport code. It writes the
// caller's outputs and returns the call's final status.
typedef std::function<int(int status, const TX10Fields& reply)> TX10Commit;

// One request on a connection. Without a ticket it waits for the reply and
// returns the commit's status; with a ticket it starts the request and
// returns 0 (the commit runs when NB_checkTicket or NB_block sees it done),
// or the reason it could not start.
TX10_EXPORT int TX10TransportRequest(uint32_t connection, const TX10Fields& request,
                                     NBTicket* ticket, TX10Commit commit);

// A text kept by the connection for the caller to read (never freed by it),
// alive until the connection is closed.
TX10_EXPORT char* TX10TransportKeepText(uint32_t connection, const std::string& text);

// Counts one call made through the public interface (test hook).
TX10_EXPORT void TX10TransportCountCall(const char* call);

#endif
