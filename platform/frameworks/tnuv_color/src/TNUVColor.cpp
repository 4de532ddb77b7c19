// tnuv_color: the colour calls, each one request over the tx10 connection.
#include <tnuv_color/tnuv_color.h>
#include <tx10/tx10_transport.h>

#include <string.h>

#include <string>

namespace {

// Maps a tx10 status onto the 8-bit one. The range check comes before the cast because a plain
// cast keeps only the low byte: 256 would turn into 0 and read as success, 300 into 44. Both, like
// a negative status, come back as 255.
TNUVStatus Narrow(int s)
{
    if (s == 0)
        return 0;
    if (s < 0 || s > 255)
        return 255;
    return TNUVStatus(s);
}

std::string Num(long long v)
{
    return std::to_string(v);
}

// A NULL becomes an empty text, so the request keeps its number and order of fields; the server
// sees no difference between NULL and "".
std::string Text(const char* t)
{
    return t ? std::string(t) : std::string();
}

// Writes connection only on success. A zero in either word means the session is not open, so
// callers return before sending a request.
int SessionConnection(const TX10SessionRecord* session, uint32_t& connection)
{
    if (!session)
        return kTX10ParamErr;
    if (session->connection == 0 || session->session == 0)
        return kTX10SessionErr;
    connection = session->connection;
    return 0;
}

TNUVStatus Open(const char* call, TX10ServerRecord* handle, TX10Fields request, TX10SessionRecord* session,
                NBTicket* ticket)
{
    TX10TransportCountCall(call);
    if (!handle || !session)
        return Narrow(kTX10ParamErr);
    // Copied out of the handle because, with a ticket, the commit below runs later. The session
    // record is captured by pointer and must stay valid until the ticket has finished or been
    // cancelled.
    uint32_t connection = handle->connection;
    request.insert(request.begin(), call);
    return Narrow(TX10TransportRequest(connection, request, ticket, [session, connection](int s, const TX10Fields& r) {
        if (s != 0)
            return s;
        long long id = 0;
        // Zero is refused as an id because SessionConnection reads it as a closed session. The
        // record is written only after this check, so a failed open leaves it as it was.
        if (r.size() != 1 || !TX10WireParseInt(r[0], 1, 0xFFFFFFFFLL, id))
            return int(kTX10ProtocolErr);
        session->connection = connection;
        session->session = uint32_t(id);
        return 0;
    }));
}

TNUVStatus Close(const char* call, TX10SessionRecord* session)
{
    TX10TransportCountCall(call);
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return Narrow(s);
    s = TX10TransportRequest(connection, {call, Num(session->session)}, NULL, nullptr);
    // Cleared whatever the request returned, so a second close or a later call on this record
    // gives kTX10SessionErr without reaching the server.
    session->session = 0;
    return Narrow(s);
}

// A call whose reply is one optional text handed to the caller.
TNUVStatus OptionalText(const char* call, TX10SessionRecord* session, TX10Fields args, char** text)
{
    TX10TransportCountCall(call);
    // Cleared before the other checks, so the caller finds NULL after a failure further down.
    if (text)
        *text = NULL;
    if (!text)
        return Narrow(kTX10ParamErr);
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return Narrow(s);
    // The second insert pushes the id back one place: the request reads call name, session id,
    // then the call's own arguments.
    args.insert(args.begin(), Num(session->session));
    args.insert(args.begin(), call);
    return Narrow(TX10TransportRequest(connection, args, NULL, [text](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        if (r.size() != 1)
            return int(kTX10ProtocolErr);
        // An absent text counts as success, with *text left NULL.
        if (!TX10WireIsPresent(r[0]))
            return 0;
        // The first character of the field is a presence mark and is not copied. Its byte makes
        // room for the terminator: a field of 4 characters gets 4 bytes, 3 are copied, and the
        // last stays 0 because tessary_malloc zero-fills.
        char* copy = static_cast<char*>(tessary_malloc(r[0].size()));
        if (!copy)
            return int(kTX10MemoryErr);
        memcpy(copy, r[0].data() + 1, r[0].size() - 1);
        *text = copy;
        return 0;
    }));
}

} // namespace

extern "C" TNUVStatus CLDF_openSession(TX10ServerRecord* handle, const char* name, const char* a, const char* b,
                                       const char* c, const char* d, int mode, TX10SessionRecord* session,
                                       NBTicket* ticket)
{
    return Open("CLDF_openSession", handle, {Text(name), Text(a), Text(b), Text(c), Text(d), Num(mode)}, session,
                ticket);
}

extern "C" TNUVStatus CLDF_closeSession(TX10SessionRecord* session, int)
{
    return Close("CLDF_closeSession", session);
}

extern "C" TNUVStatus CLDF_setNextKey(TX10SessionRecord* session, int)
{
    TX10TransportCountCall("CLDF_setNextKey");
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return Narrow(s);
    // Only the status matters here; kTX10NotFoundErr (9) passes through Narrow unchanged and ends
    // the caller's loop.
    return Narrow(TX10TransportRequest(connection, {"CLDF_setNextKey", Num(session->session)}, NULL, nullptr));
}

extern "C" TNUVStatus CLDF_getCurrentKey(TX10SessionRecord* session, char key[256], int)
{
    TX10TransportCountCall("CLDF_getCurrentKey");
    if (!key)
        return Narrow(kTX10ParamErr);
    // Leaves an empty key if the call fails later.
    key[0] = 0;
    uint32_t connection = 0;
    int s = SessionConnection(session, connection);
    if (s)
        return Narrow(s);
    return Narrow(TX10TransportRequest(connection, {"CLDF_getCurrentKey", Num(session->session)}, NULL,
                                       [key](int st, const TX10Fields& r) {
        if (st != 0)
            return st;
        if (r.size() != 1)
            return int(kTX10ProtocolErr);
        // At most 255 characters, so the terminator fits in the 256 bytes: a key of 300 is cut and
        // key[255] is 0.
        size_t n = r[0].size() < 255 ? r[0].size() : 255;
        memcpy(key, r[0].data(), n);
        key[n] = 0;
        return 0;
    }));
}

extern "C" TNUVStatus CLDF_getDefaultValue(TX10SessionRecord* session, char** text, int)
{
    return OptionalText("CLDF_getDefaultValue", session, {}, text);
}

extern "C" TNUVStatus CLDF_getNextValue(TX10SessionRecord* session, char** value, int)
{
    return OptionalText("CLDF_getNextValue", session, {}, value);
}

extern "C" TNUVStatus COLR_openSession(TX10ServerRecord* handle, const char* name, const char* set,
                                       const char* account, const char* locale, const char* client,
                                       const char* extra, TX10SessionRecord* session, NBTicket* ticket)
{
    return Open("COLR_openSession", handle,
                {Text(name), Text(set), Text(account), Text(locale), Text(client), Text(extra)}, session, ticket);
}

extern "C" TNUVStatus COLR_closeSession(TX10SessionRecord* session, int)
{
    return Close("COLR_closeSession", session);
}

extern "C" TNUVStatus ICCM_mapDescriptionToProfile(TX10SessionRecord* session, const char* description, char** text,
                                                   int)
{
    // Checked here since building the request field from a NULL pointer is undefined; *text is
    // cleared because OptionalText is not reached.
    if (!description) {
        if (text)
            *text = NULL;
        return Narrow(kTX10ParamErr);
    }
    return OptionalText("ICCM_mapDescriptionToProfile", session, {description}, text);
}

extern "C" TNUVStatus ICCM_doesDeviceLinkProfileExist(TX10SessionRecord* session, const char* source,
                                                      const char* destination, int limit, char** text, int)
{
    if (!source || !destination) {
        if (text)
            *text = NULL;
        return Narrow(kTX10ParamErr);
    }
    // The limit travels as decimal text after the two names.
    return OptionalText("ICCM_doesDeviceLinkProfileExist", session, {source, destination, Num(limit)}, text);
}
