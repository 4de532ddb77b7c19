// The public calls of tx10: each one request to the print server.
#include "TX10Internal.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

// Numbers travel in requests as decimal text, the form TX10WireParseInt reads back, so Num(-3)
// becomes the field "-3".
std::string Num(long long v)
{
    return std::to_string(v);
}

bool ParseInt(const std::string& s, long long& out)
{
    // The bounds are the whole int32 range, -2147483648 to 2147483647, so callers can cast an
    // accepted value to int32_t without changing it. The lower bound is written as a subtraction
    // so that it needs no literal beyond the positive maximum.
    return TX10WireParseInt(s, -2147483647LL - 1, 2147483647LL, out);
}

// count texts (from reply[first]) in one tessary_malloc block: the pointer
// array, a NULL, then the bytes.
char** TextBlock(const TX10Fields& reply, size_t first, size_t count, bool& memoryFailed)
{
    memoryFailed = false;
    // One extra slot holds the closing NULL, and each text adds its length plus a terminator. With
    // 8-byte pointers the texts "ab" and "c" need 3 * 8 + 3 + 2 = 29 bytes. With count 0 the block
    // still has the NULL slot, so an empty list is a valid pointer and NULL means only that memory
    // ran out.
    size_t bytes = (count + 1) * sizeof(char*);
    for (size_t i = 0; i < count; ++i)
        bytes += reply[first + i].size() + 1;
    char** block = static_cast<char**>(tessary_malloc(bytes));
    if (!block) {
        memoryFailed = true;
        return NULL;
    }
    // The characters start right behind the count + 1 pointers. Since everything is in one block,
    // a single tessary_free of the returned array releases the texts too.
    char* text = reinterpret_cast<char*>(block + count + 1);
    for (size_t i = 0; i < count; ++i) {
        const std::string& s = reply[first + i];
        memcpy(text, s.data(), s.size());
        // The text pointer moves on by length plus one, matching the size sum above; a change to
        // one of the two needs the same change in the other.
        text[s.size()] = 0;
        block[i] = text;
        text += s.size() + 1;
    }
    block[count] = NULL;
    return block;
}

char* TextCopy(const std::string& s)
{
    // tessary_malloc returns zero-filled memory, so the byte after the copied text already ends
    // the string. The caller owns the copy and frees it with tessary_free.
    char* t = static_cast<char*>(tessary_malloc(s.size() + 1));
    if (t)
        memcpy(t, s.data(), s.size());
    return t;
}

// Common form of the session checks: the record names a live connection.
int SessionConnection(const TX10SessionRecord* session, uint32_t& connection)
{
    if (!session)
        return kTX10ParamErr;
    // Zero in either id marks a record that was never opened or has been closed. This is tested
    // before the connection lookup, so a closed session reports kTX10SessionErr even when its
    // connection is gone as well.
    if (session->connection == 0 || session->session == 0)
        return kTX10SessionErr;
    if (!TX10IsConnected(session->connection))
        return kTX10NotConnectedErr;
    connection = session->connection;
    return 0;
}

// Without a ticket the request runs on the calling thread, and the result is what commit returns.
// With a ticket it returns 0 once the work has started, and commit runs later, inside
// NB_checkTicket or NB_block. Whatever a commit captures by pointer must therefore stay valid
// until then.
int Request(uint32_t connection, const TX10Fields& request, NBTicket* ticket, TX10Commit commit)
{
    return TX10TransportRequest(connection, request, ticket, std::move(commit));
}

// A reply that is only a status.
TX10Status Simple(uint32_t connection, const TX10Fields& request)
{
    // An empty commit passes the reply's status through unchanged; result fields, if the server
    // sends some, are ignored.
    return TX10Status(Request(connection, request, NULL, nullptr));
}

// Shared by the openSession calls, which differ in name and in extra request fields. The session
// record is written only in the commit, so with a ticket it stays unchanged until the ticket is
// checked or blocked on, and a failed open never touches it.
TX10Status OpenSession(const char* call, TX10ServerRecord* handle, TX10Fields request,
                       TX10SessionRecord* session, NBTicket* ticket)
{
    TX10TransportCountCall(call);
    if (!handle || !session)
        return kTX10ParamErr;
    uint32_t connection = handle->connection;
    if (!TX10IsConnected(connection))
        return kTX10NotConnectedErr;
    // The call's name has to be the first field of a request, so it goes in front of the caller's
    // own fields: {"0", "en", "x"} becomes {call, "0", "en", "x"}.
    request.insert(request.begin(), call);
    return TX10Status(Request(connection, request, ticket, [session, connection](int s, const TX10Fields& r) {
        if (s != 0)
            return s;
        long long id = 0;
        // The reply must be one id from 1 to 4294967295. Zero is refused because SessionConnection
        // reads a zero id as "no session".
        if (r.size() != 1 || !TX10WireParseInt(r[0], 1, 0xFFFFFFFFLL, id))
            return int(kTX10ProtocolErr);
        session->connection = connection;
        session->session = uint32_t(id);
        return 0;
    }));
}

// Runs without a ticket, so the server has answered or the request has failed by the time it
// returns.
TX10Status CloseSession(const char* call, TX10SessionRecord* session)
{
    TX10TransportCountCall(call);
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    s = Simple(connection, {call, Num(session->session)});
    // The id is cleared whatever status came back, so a second close stops in SessionConnection
    // with kTX10SessionErr and sends nothing.
    session->session = 0;
    return TX10Status(s);
}

// Builds the three steps TX10Run needs: work connects, commit stores the new id in the record, and
// abandon disconnects if the result is never taken. With a ticket, the record must outlive the
// operation, since commit writes through the pointer.
TX10Status Connect(TX10Fields hello, const char* name, int seconds, TX10ServerRecord* record, NBTicket* ticket)
{
    // A record that is still connected is disconnected first, so that a
    // reconnect never strands the old connection.
    if (record->connection != 0) {
        // TX10Disconnect does nothing for an id that is no longer live, so a stale record passes
        // here too. The record is then zeroed, which leaves it unconnected if the new attempt
        // fails.
        TX10Disconnect(record->connection);
        record->connection = 0;
    }
    // The id lives on the heap, shared by all three lambdas, because work may run on another
    // thread after this function has returned. It stays 0 unless the connect succeeds.
    auto newId = std::make_shared<uint32_t>(0);
    // Copied because the caller's name buffer may be gone while a background connect is still
    // resolving it.
    std::string host(name);
    TX10Work work = [hello, host, seconds, newId](TX10Fields&, const std::atomic<bool>* cancel) {
        return TX10Connect(hello, host.c_str(), seconds, cancel, *newId);
    };
    TX10Commit commit = [record, newId](int s, const TX10Fields&) {
        if (s == 0)
            record->connection = *newId;
        return s;
    };
    // Covers a cancel that arrives after the connect has already succeeded: the connection is
    // registered but no record names it, so it would otherwise stay live for good.
    auto abandon = [newId]() {
        if (*newId)
            TX10Disconnect(*newId);
    };
    // Connection 0 marks a connect. No registered connection has that id, so disconnecting another
    // one does not cancel this operation.
    return TX10Status(TX10Run(ticket, 0, work, commit, abandon));
}

} // namespace

// ---- INIT_ ----

extern "C" TX10Status INIT_connectToServer(const char* name, const char* login, const char* password,
                                           TX10ServerRecord* record, NBTicket* ticket)
{
    TX10TransportCountCall("INIT_connectToServer");
    if (!name || !*name || !record)
        return kTX10ParamErr;
    // NULL login and password are sent as empty fields, which keeps the field positions fixed. The
    // 0 seconds select the default connect bound.
    return Connect({"INIT_connectToServer", name, login ? login : "", password ? password : ""}, name, 0,
                   record, ticket);
}

extern "C" TX10Status INIT_connectToNonStandardServer(const char* name, const char* login,
                                                      const char* password, const char* protocol,
                                                      int port, int option, int seconds,
                                                      TX10ServerRecord* record, NBTicket* ticket)
{
    TX10TransportCountCall("INIT_connectToNonStandardServer");
    if (!name || !*name || !record)
        return kTX10ParamErr;
    // Protocol, port and option are only passed on to the server in the hello request. The socket
    // itself is opened from the name, and its port is chosen in OpenSocket.
    return Connect({"INIT_connectToNonStandardServer", name, login ? login : "", password ? password : "",
                    protocol ? protocol : "", Num(port), Num(option)},
                   name, seconds, record, ticket);
}

extern "C" TX10Status INIT_setTimeout(TX10ServerRecord* record, int seconds, int)
{
    TX10TransportCountCall("INIT_setTimeout");
    if (!record)
        return kTX10ParamErr;
    // Zero or negative seconds bring back the default bound. A record that is not connected gives
    // kTX10NotConnectedErr.
    return TX10Status(TX10SetReplyBound(record->connection, seconds));
}

extern "C" TX10Status INIT_disconnectFromServer(TX10ServerRecord* record, int)
{
    TX10TransportCountCall("INIT_disconnectFromServer");
    if (!record)
        return kTX10ParamErr;
    // A record whose connection has already gone is still cleared, so the stale id is not kept,
    // but the caller is told that nothing was disconnected.
    if (!TX10IsConnected(record->connection)) {
        record->connection = 0;
        return kTX10NotConnectedErr;
    }
    // This also cancels operations still running on the connection and waits for them, so it can
    // take a moment to return.
    TX10Disconnect(record->connection);
    record->connection = 0;
    return 0;
}

// ---- ATTR_ ----

extern "C" TX10Status ATTR_openSession(TX10ServerRecord* handle, TX10SessionRecord* session, NBTicket* ticket)
{
    return OpenSession("ATTR_openSession", handle, {}, session, ticket);
}

extern "C" TX10Status ATTR_closeSession(TX10SessionRecord* session, int)
{
    return CloseSession("ATTR_closeSession", session);
}

extern "C" TX10Status ATTR_getAttributeValues(TX10SessionRecord* session, int device, const char* name,
                                              char*** values, void** aux, int* count, int)
{
    TX10TransportCountCall("ATTR_getAttributeValues");
    // The outputs are cleared before any check, so after every early return or failed request the
    // caller sees NULL and 0 rather than old pointers.
    if (values)
        *values = NULL;
    if (aux)
        *aux = NULL;
    if (count)
        *count = 0;
    if (!name || !values || !count)
        return kTX10ParamErr;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    // The commit captures the caller's output pointers, which is fine here because the NULL ticket
    // makes the request finish before this call returns.
    return TX10Status(Request(connection, {"ATTR_getAttributeValues", Num(session->session), Num(device), name}, NULL,
                              [values, aux, count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        bool memoryFailed = false;
        char** block = TextBlock(r, 0, r.size(), memoryFailed);
        if (!block)
            return int(kTX10MemoryErr);
        if (aux) {
            // The types array is a second block, freed by the caller separately from the values.
            // The extra element keeps the size above zero for an empty reply.
            int32_t* types = static_cast<int32_t*>(tessary_malloc((r.size() + 1) * sizeof(int32_t)));
            if (!types) {
                // The outputs are assigned only once both allocations have succeeded, so on this
                // path the text block has no other owner and must be released here.
                tessary_free(block);
                return int(kTX10MemoryErr);
            }
            for (size_t i = 0; i < r.size(); ++i)
                types[i] = 1; // every value travels as text
            *aux = types;
        }
        *values = block;
        *count = int(r.size());
        return 0;
    }));
}

extern "C" TX10Status ATTR_getScopes(TX10SessionRecord* session, int32_t** scopes, int* count, int)
{
    TX10TransportCountCall("ATTR_getScopes");
    if (scopes)
        *scopes = NULL;
    if (count)
        *count = 0;
    if (!scopes || !count)
        return kTX10ParamErr;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    return TX10Status(Request(connection, {"ATTR_getScopes", Num(session->session)}, NULL,
                              [scopes, count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        // One spare element is allocated so that an empty reply still gives a non-NULL array with
        // count 0. The caller releases it with tessary_free.
        int32_t* block = static_cast<int32_t*>(tessary_malloc((r.size() + 1) * sizeof(int32_t)));
        if (!block)
            return int(kTX10MemoryErr);
        for (size_t i = 0; i < r.size(); ++i) {
            long long v = 0;
            // One field that is not an int32 rejects the whole reply: {"1", "x"} gives
            // kTX10ProtocolErr and leaves *scopes NULL, not a list of one.
            if (!ParseInt(r[i], v)) {
                tessary_free(block);
                return int(kTX10ProtocolErr);
            }
            block[i] = int32_t(v);
        }
        *scopes = block;
        *count = int(r.size());
        return 0;
    }));
}

extern "C" TX10Status ATTR_getAttributeKeys(TX10SessionRecord* session, int scope, char*** keys, int* count, int)
{
    TX10TransportCountCall("ATTR_getAttributeKeys");
    if (keys)
        *keys = NULL;
    if (count)
        *count = 0;
    if (!keys || !count)
        return kTX10ParamErr;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    // The keys come back in one block as TextBlock lays it out, so the caller makes one
    // tessary_free call on *keys and none on the single texts.
    return TX10Status(Request(connection, {"ATTR_getAttributeKeys", Num(session->session), Num(scope)}, NULL,
                              [keys, count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        bool memoryFailed = false;
        char** block = TextBlock(r, 0, r.size(), memoryFailed);
        if (!block)
            return int(kTX10MemoryErr);
        *keys = block;
        *count = int(r.size());
        return 0;
    }));
}

// ---- DEV_ ----

extern "C" TX10Status DEV_getNumDevices(TX10ServerRecord* handle, int* count, int)
{
    TX10TransportCountCall("DEV_getNumDevices");
    if (count)
        *count = 0;
    if (!handle || !count)
        return kTX10ParamErr;
    // The connection is not checked up front. If it is not live, the commit is called with
    // kTX10NotConnectedErr and returns it, leaving *count at 0.
    return TX10Status(Request(handle->connection, {"DEV_getNumDevices"}, NULL, [count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        long long n = 0;
        // Exactly one field from 0 to 1000000 is accepted, so a negative or absurdly large count
        // never reaches a caller that sizes a loop by it.
        if (r.size() != 1 || !TX10WireParseInt(r[0], 0, 1000000, n))
            return int(kTX10ProtocolErr);
        *count = int(n);
        return 0;
    }));
}

extern "C" TX10Status DEV_getPrettyDeviceNameList(TX10ServerRecord* handle, char*** names, int* count,
                                                  NBTicket* ticket)
{
    TX10TransportCountCall("DEV_getPrettyDeviceNameList");
    if (!handle || !names || !count)
        return kTX10ParamErr;
    // With a ticket the outputs are left alone until the commit writes them on success. Both
    // pointers must stay valid until the ticket has finished.
    if (!ticket) {
        *names = NULL;
        *count = 0;
    }
    uint32_t connection = handle->connection;
    return TX10Status(Request(connection, {"DEV_getPrettyDeviceNameList"}, ticket,
                              [names, count, connection](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        // The array and its texts belong to the connection's pool, not to the caller. They must
        // not be passed to tessary_free, and they go away with the connection.
        char** array = TX10KeepTextArray(connection, r, 0);
        if (!array)
            return int(kTX10MemoryErr);
        *names = array;
        *count = int(r.size());
        return 0;
    }));
}

extern "C" TX10Status DEV_getTrayInfo(TX10ServerRecord* handle, int device, TX10TrayRecord** trays, int* count, int)
{
    TX10TransportCountCall("DEV_getTrayInfo");
    if (trays)
        *trays = NULL;
    if (count)
        *count = 0;
    if (!handle || !trays || !count)
        return kTX10ParamErr;
    // Runs without a ticket. The records are returned as one block that the caller frees through
    // *trays.
    return TX10Status(Request(handle->connection, {"DEV_getTrayInfo", Num(device)}, NULL,
                              [trays, count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        // Per record: number, maximum, level, weight, flags, media name, media type.
        const size_t kPer = 7;
        // Records have no separators, so the field count must divide evenly: 14 fields are two
        // trays, 15 are malformed.
        if (r.size() % kPer != 0)
            return int(kTX10ProtocolErr);
        size_t n = r.size() / kPer;
        // The block holds the records, then two text pointers per record, then the characters. Two
        // trays take 2 records, 4 pointers and the texts. The sum counts the leading mark of each
        // text as well, so it is slightly more than is used.
        size_t bytes = n * sizeof(TX10TrayRecord) + n * 2 * sizeof(char*);
        for (size_t i = 0; i < n; ++i)
            for (size_t t = 5; t < 7; ++t)
                bytes += r[i * kPer + t].size() + 1;
        unsigned char* block = static_cast<unsigned char*>(tessary_malloc(bytes ? bytes : 1));
        if (!block)
            return int(kTX10MemoryErr);
        TX10TrayRecord* rec = reinterpret_cast<TX10TrayRecord*>(block);
        char** ptrs = reinterpret_cast<char**>(block + n * sizeof(TX10TrayRecord));
        char* text = reinterpret_cast<char*>(ptrs + n * 2);
        for (size_t i = 0; i < n; ++i) {
            long long v[5];
            for (size_t f = 0; f < 5; ++f) {
                // Parsing happens while the block is being filled, so a bad number in a later
                // record throws away the earlier ones too. *trays is still NULL at this point.
                if (!ParseInt(r[i * kPer + f], v[f])) {
                    tessary_free(block);
                    return int(kTX10ProtocolErr);
                }
            }
            rec[i].trayNumber = int32_t(v[0]);
            rec[i].maxCapacity = int32_t(v[1]);
            rec[i].currentLevel = int32_t(v[2]);
            rec[i].mediaWeight = int32_t(v[3]);
            rec[i].flags = int32_t(v[4]);
            rec[i].texts = ptrs + i * 2;
            rec[i].textCount = 2;
            for (size_t t = 0; t < 2; ++t) {
                const std::string& f = r[i * kPer + 5 + t];
                if (TX10WireIsPresent(f)) {
                    // The leading '+' is skipped. For "+A4" the size is 3: two characters are
                    // copied, the terminator goes to index 2, and text moves on by 3, which is
                    // exactly the length plus terminator.
                    memcpy(text, f.data() + 1, f.size() - 1);
                    text[f.size() - 1] = 0;
                    rec[i].texts[t] = text;
                    text += f.size();
                } else {
                    // An absent text stays NULL, which lets the caller tell it from a present but
                    // empty one, sent as "+".
                    rec[i].texts[t] = NULL;
                }
            }
        }
        *trays = n ? rec : NULL;
        // With no trays the caller gets NULL and count 0 and has nothing to free, so the one-byte
        // block is released here.
        if (!n)
            tessary_free(block);
        *count = int(n);
        return 0;
    }));
}

extern "C" TX10Status DEV_getMessages(TX10ServerRecord* handle, int device, char** first, char** second, int)
{
    TX10TransportCountCall("DEV_getMessages");
    if (first)
        *first = NULL;
    if (second)
        *second = NULL;
    if (!handle || !first || !second)
        return kTX10ParamErr;
    return TX10Status(Request(handle->connection, {"DEV_getMessages", Num(device)}, NULL,
                              [first, second](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        if (r.size() != 2)
            return int(kTX10ProtocolErr);
        // "-" gives NULL and "+" gives an empty string. Each present text is its own block, to be
        // freed by the caller.
        char* a = TX10WireIsPresent(r[0]) ? TextCopy(r[0].substr(1)) : NULL;
        char* b = TX10WireIsPresent(r[1]) ? TextCopy(r[1].substr(1)) : NULL;
        // NULL alone does not mean failure, since an absent text is NULL as well. Only a present
        // field without a copy counts as out of memory.
        if ((TX10WireIsPresent(r[0]) && !a) || (TX10WireIsPresent(r[1]) && !b)) {
            // At least one of the two is NULL here; tessary_free ignores NULL, so both can be
            // passed.
            tessary_free(a);
            tessary_free(b);
            return int(kTX10MemoryErr);
        }
        *first = a;
        *second = b;
        return 0;
    }));
}

// ---- FEAT_ ----

extern "C" TX10Status FEAT_getFeatureList(TX10ServerRecord* handle, char*** names, char*** values, int* count, int)
{
    TX10TransportCountCall("FEAT_getFeatureList");
    if (names)
        *names = NULL;
    if (values)
        *values = NULL;
    if (count)
        *count = 0;
    if (!handle || !names || !values || !count)
        return kTX10ParamErr;
    return TX10Status(Request(handle->connection, {"FEAT_getFeatureList"}, NULL,
                              [names, values, count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        // Names and values alternate in the reply: {"a", "1", "b", "2"} is two features, and an
        // odd count cannot be paired.
        if (r.size() % 2 != 0)
            return int(kTX10ProtocolErr);
        size_t n = r.size() / 2;
        TX10Fields a, b;
        for (size_t i = 0; i < n; ++i) {
            a.push_back(r[2 * i]);
            b.push_back(r[2 * i + 1]);
        }
        bool mf = false;
        // The pairs are split into two blocks with matching indexes, so names[i] belongs to
        // values[i]. The caller frees each block separately.
        char** na = TextBlock(a, 0, n, mf);
        char** va = na ? TextBlock(b, 0, n, mf) : NULL;
        if (!na || !va) {
            // If the second block failed, the first must be released; if the first failed, na is
            // NULL and this does nothing.
            tessary_free(na);
            return int(kTX10MemoryErr);
        }
        *names = na;
        *values = va;
        *count = int(n);
        return 0;
    }));
}

// ---- JOBM_ ----

extern "C" TX10Status JOBM_openSession(TX10ServerRecord* handle, TX10SessionRecord* session, NBTicket* ticket)
{
    return OpenSession("JOBM_openSession", handle, {}, session, ticket);
}

extern "C" TX10Status JOBM_closeSession(TX10SessionRecord* session, int)
{
    return CloseSession("JOBM_closeSession", session);
}

extern "C" TX10Status JOBM_getNumJobs(TX10SessionRecord* session, int* count, int)
{
    TX10TransportCountCall("JOBM_getNumJobs");
    // *count is written only on success, so on an error the caller's earlier value stays in place.
    if (!count)
        return kTX10ParamErr;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    return TX10Status(Request(connection, {"JOBM_getNumJobs", Num(session->session)}, NULL,
                              [count](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        long long n = 0;
        // The upper bound is the largest int32, so the cast to int keeps the value.
        if (r.size() != 1 || !TX10WireParseInt(r[0], 0, 2147483647LL, n))
            return int(kTX10ProtocolErr);
        *count = int(n);
        return 0;
    }));
}

// ---- LOCL_ ----

extern "C" TX10Status LOCL_openSession(TX10ServerRecord* handle, int option, const char locale[64],
                                       const char encoding[64], TX10SessionRecord* session, NBTicket* ticket)
{
    // The scan stops at 64 characters, so a buffer without a terminator is not read past its end.
    // NULL is sent as an empty field.
    std::string loc = locale ? std::string(locale, strnlen(locale, 64)) : std::string();
    std::string enc = encoding ? std::string(encoding, strnlen(encoding, 64)) : std::string();
    // Exactly 64 means no terminator was found. The text is cut to 63, the most a terminated
    // 64-byte buffer can hold; a text of 63 or fewer passes unchanged.
    if (loc.size() == 64)
        loc.resize(63);
    if (enc.size() == 64)
        enc.resize(63);
    return OpenSession("LOCL_openSession", handle, {Num(option), loc, enc}, session, ticket);
}

extern "C" TX10Status LOCL_closeSession(TX10SessionRecord* session, int)
{
    return CloseSession("LOCL_closeSession", session);
}

extern "C" TX10Status LOCL_cacheStrings(TX10SessionRecord* session, int)
{
    TX10TransportCountCall("LOCL_cacheStrings");
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    // Only the status matters here: nothing from the reply is kept on this side.
    return Simple(connection, {"LOCL_cacheStrings", Num(session->session)});
}

extern "C" TX10Status LOCL_getStringWithContext(TX10SessionRecord* session, const char* context, const char* key,
                                                char** text, int)
{
    TX10TransportCountCall("LOCL_getStringWithContext");
    if (text)
        *text = NULL;
    if (!key || !text)
        return kTX10ParamErr;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return TX10Status(s);
    // The context goes through TX10WireOptional, so the server can tell NULL ("-") from an empty
    // context ("+"). The key is required and is sent as it is.
    return TX10Status(Request(connection,
                              {"LOCL_getStringWithContext", Num(session->session), TX10WireOptional(context), key},
                              NULL, [text, connection](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        if (r.size() != 1)
            return int(kTX10ProtocolErr);
        // The text is kept by the connection, and asking again for the same text returns the same
        // pointer. The caller must not free it, nor use it once the connection is gone.
        char* kept = TX10TransportKeepText(connection, r[0]);
        if (!kept)
            return int(kTX10MemoryErr);
        *text = kept;
        return 0;
    }));
}

namespace {

// Shared by the two calls that fetch one text with no argument beyond the handle. The result is
// pooled on the connection, so the caller does not free it.
TX10Status DefaultText(const char* call, TX10ServerRecord* handle, char** text)
{
    TX10TransportCountCall(call);
    if (text)
        *text = NULL;
    if (!handle || !text)
        return kTX10ParamErr;
    uint32_t connection = handle->connection;
    return TX10Status(Request(connection, {call}, NULL, [text, connection](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        if (r.size() != 1)
            return int(kTX10ProtocolErr);
        char* kept = TX10TransportKeepText(connection, r[0]);
        if (!kept)
            return int(kTX10MemoryErr);
        *text = kept;
        return 0;
    }));
}

// The list form of DefaultText. An empty reply is a success: the array then holds only its closing
// NULL and count is 0.
TX10Status TextList(const char* call, TX10ServerRecord* handle, char*** list, int* count)
{
    TX10TransportCountCall(call);
    if (list)
        *list = NULL;
    if (count)
        *count = 0;
    if (!handle || !list || !count)
        return kTX10ParamErr;
    uint32_t connection = handle->connection;
    return TX10Status(Request(connection, {call}, NULL, [list, count, connection](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        // The array, like the texts in it, is owned by the connection; each call adds another
        // array that is kept until the connection is destroyed.
        char** array = TX10KeepTextArray(connection, r, 0);
        if (!array)
            return int(kTX10MemoryErr);
        *list = array;
        *count = int(r.size());
        return 0;
    }));
}

} // namespace

extern "C" TX10Status LOCL_getDefaultLocale(TX10ServerRecord* handle, char** text, int)
{
    return DefaultText("LOCL_getDefaultLocale", handle, text);
}

extern "C" TX10Status LOCL_getDefaultEncoding(TX10ServerRecord* handle, char** text, int)
{
    return DefaultText("LOCL_getDefaultEncoding", handle, text);
}

extern "C" TX10Status LOCL_getLocales(TX10ServerRecord* handle, char*** list, int* count, int)
{
    return TextList("LOCL_getLocales", handle, list, count);
}

extern "C" TX10Status LOCL_getEncodings(TX10ServerRecord* handle, char*** list, int* count, int)
{
    return TextList("LOCL_getEncodings", handle, list, count);
}
