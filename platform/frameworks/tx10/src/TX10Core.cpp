// Core of tx10: memory, connections, the request path and NB tickets.
#include "TX10Internal.h"

#include <tx10/tx10_debug.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

// ---------------------------------------------------------------------------
// Memory

namespace {

// Tracks live blocks from tessary_malloc by address, so that tessary_free can recognise pointers
// that are not its own. All fields are guarded by lock.
struct MemoryRegistry {
    std::mutex lock;
    std::unordered_map<void*, size_t> blocks;
    size_t badFrees = 0;
    // How many of the coming allocations are to fail on purpose; each failure takes one off.
    int failNext = 0;
};

MemoryRegistry& Memory()
{
    // Never destroyed: worker threads may outlive static destruction.
    static MemoryRegistry* registry = new MemoryRegistry;
    return *registry;
}

struct Counters {
    std::mutex lock;
    std::map<std::string, int> calls;
};

Counters& CallCounters()
{
    // Allocated once and never destroyed, for the same reason as the memory registry: detached
    // threads may still be running at exit.
    static Counters* counters = new Counters;
    return *counters;
}

} // namespace

extern "C" void* tessary_malloc(size_t size)
{
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g(m.lock);
    // A forced failure returns before anything is allocated or recorded, so the live block count
    // is not affected.
    if (m.failNext > 0) {
        --m.failNext;
        return NULL;
    }
    // The zero fill is part of the contract: TextCopy relies on it for its terminator. A size of 0
    // still reserves one byte, so a request for nothing gives a distinct non-NULL block.
    void* block = calloc(1, size ? size : 1);
    if (block)
        m.blocks[block] = size;
    return block;
}

extern "C" void tessary_free(void* block)
{
    if (!block)
        return;
    MemoryRegistry& m = Memory();
    {
        std::lock_guard<std::mutex> g(m.lock);
        auto it = m.blocks.find(block);
        // An unknown pointer is counted and otherwise left alone. A second free of the same block
        // lands here as long as its address has not been handed out again.
        if (it == m.blocks.end()) {
            ++m.badFrees;
            return;
        }
        // The entry goes before the memory does. If free came first, another thread could be given
        // the same address, and this erase would then remove the new block's entry.
        m.blocks.erase(it);
    }
    free(block);
}

// Looks the address up without reading through it, so it can be asked about a pointer of unknown
// origin. NB_destroy uses it to decide whether a ticket is to be freed.
bool TX10IsTessaryBlock(const void* block)
{
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g(m.lock);
    return m.blocks.count(const_cast<void*>(block)) != 0;
}

extern "C" size_t tessary_debugLiveBlocks(void)
{
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g(m.lock);
    return m.blocks.size();
}

extern "C" size_t tessary_debugBadFrees(void)
{
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g(m.lock);
    return m.badFrees;
}

extern "C" void tessary_debugFailNextAllocations(int n)
{
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g(m.lock);
    // A negative number counts as 0, which calls off failures still pending.
    m.failNext = n > 0 ? n : 0;
}

void TX10TransportCountCall(const char* call)
{
    Counters& c = CallCounters();
    std::lock_guard<std::mutex> g(c.lock);
    // A NULL name is counted under the empty string, and tx10_debugCallCount looks it up the same
    // way.
    ++c.calls[call ? call : ""];
}

extern "C" int tx10_debugCallCount(const char* call)
{
    Counters& c = CallCounters();
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.calls.find(call ? call : "");
    return it == c.calls.end() ? 0 : it->second;
}

extern "C" void tx10_debugResetCounters(void)
{
    Counters& c = CallCounters();
    std::lock_guard<std::mutex> g(c.lock);
    // Call counts and bad frees go back to zero. Live blocks stay, since they describe memory
    // still in use, and so do failures still pending.
    c.calls.clear();
    MemoryRegistry& m = Memory();
    std::lock_guard<std::mutex> g2(m.lock);
    m.badFrees = 0;
}

// ---------------------------------------------------------------------------
// Connections

namespace {

typedef std::chrono::steady_clock Clock;

// The longest single poll, and so roughly the longest a cancel waits before it is noticed.
const int kSliceMs = 25;

// Shared by the connection table and by each request in progress. After a disconnect the object
// lives on until the last request lets go of it, so socket and pool outlast the table entry.
struct Connection {
    uint32_t id = 0;
    int fd = -1;
    std::mutex io;                  // one request/reply at a time
    // Atomic because it can be changed while another thread holds io for a running request.
    std::atomic<int> replyBoundMs{0};
    std::atomic<bool> closed{false};
    int brokenStatus = 0;           // under io: non-zero once the stream is unusable

    std::mutex poolLock;            // framework-owned texts
    // Keyed by content, so a text that comes back many times is stored once.
    std::map<std::string, char*> texts;
    std::vector<char**> arrays;

    ~Connection()
    {
        // The descriptor is closed here and not at disconnect. Closing it earlier could let the
        // system give the same number to another file while a request is still using it.
        if (fd >= 0)
            ::close(fd);
        for (auto& t : texts)
            free(t.second);
        // The arrays only point at the pooled texts, which were freed through the map, so just the
        // pointer blocks are released.
        for (char** a : arrays)
            free(a);
    }
};

struct ConnectionTable {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Connection>> live;
    uint32_t next = 1;
};

ConnectionTable& Connections()
{
    static ConnectionTable* table = new ConnectionTable;
    return *table;
}

// Returns a shared reference, so the connection stays valid after the table lock is dropped even
// if another thread disconnects it. Id 0 is never live.
std::shared_ptr<Connection> FindConnection(uint32_t id)
{
    if (id == 0)
        return nullptr;
    ConnectionTable& t = Connections();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.live.find(id);
    return it == t.live.end() ? nullptr : it->second;
}

int EnvInt(const char* name, int lo, int hi, int fallback)
{
    const char* v = getenv(name);
    if (!v || !*v)
        return fallback;
    long long n = 0;
    // A value that is malformed or out of range is ignored, not clamped: with bounds 1 to 65535,
    // "70000" gives the fallback, not 65535.
    if (!TX10WireParseInt(v, lo, hi, n))
        return fallback;
    return int(n);
}

int DefaultReplyBoundMs()
{
    return EnvInt("TX10_REPLY_TIMEOUT_MS", 50, 600000, kTX10DefaultReplyMs);
}

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// Waits for the socket within the deadline, in short slices so that a cancel
// is seen promptly. Returns 0, a timeout or a cancel status.
int WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* cancel)
{
    for (;;) {
        // The cancel test precedes the deadline test, so an operation that is both cancelled and
        // late reports the cancel.
        if (Cancelled(cancel))
            return kTX10CancelledErr;
        auto now = Clock::now();
        if (now >= deadline)
            return kTX10TimeoutErr;
        // The remaining time is cut into slices: with 30 ms left, poll waits 25 ms and then about
        // 5. The cast rounds down, so less than 1 ms left would become 0 and make the loop spin;
        // it is raised to 1 instead.
        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        if (ms > kSliceMs)
            ms = kSliceMs;
        if (ms < 1)
            ms = 1;
        pollfd p = {fd, events, 0};
        int r = ::poll(&p, 1, ms);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return kTX10ConnectionLostErr;
        }
        // An error or hang-up also makes poll return above zero. It counts as ready, and the send,
        // recv or getsockopt that follows finds out what happened.
        if (r > 0)
            return 0;
    }
}

// The deadline is for the whole buffer and is not renewed after a partial send, so a slow peer
// cannot stretch it.
int SendAll(int fd, const std::string& data, Clock::time_point deadline, const std::atomic<bool>* cancel)
{
    size_t done = 0;
    while (done < data.size()) {
        int w = WaitFor(fd, POLLOUT, deadline, cancel);
        if (w)
            return w;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the process. MSG_DONTWAIT keeps the waiting in WaitFor, where cancel is
        // checked.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return kTX10ConnectionLostErr;
        }
        done += size_t(n);
    }
    return 0;
}

int RecvAll(int fd, unsigned char* buf, size_t len, Clock::time_point deadline, const std::atomic<bool>* cancel)
{
    size_t done = 0;
    while (done < len) {
        int w = WaitFor(fd, POLLIN, deadline, cancel);
        if (w)
            return w;
        ssize_t n = ::recv(fd, buf + done, len - done, MSG_DONTWAIT);
        // Zero bytes mean the peer closed its side before the expected length arrived, so the rest
        // will not come.
        if (n == 0)
            return kTX10ConnectionLostErr;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return kTX10ConnectionLostErr;
        }
        done += size_t(n);
    }
    return 0;
}

// One request and its reply on a socket. The reply's first field is parsed
// as the status and removed.
int Exchange(int fd, const TX10Fields& request, TX10Fields& reply, int boundMs,
             const std::atomic<bool>* cancel)
{
    reply.clear();
    std::string frame;
    // Nothing has been sent at this point. kTX10ParamErr is not counted as a transport failure, so
    // the connection remains usable after an oversized request.
    if (!TX10WireEncode(request, frame))
        return kTX10ParamErr;
    // One deadline covers sending the request, the length word and the body together.
    auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    int s = SendAll(fd, frame, deadline, cancel);
    if (s)
        return s;
    unsigned char head[4];
    s = RecvAll(fd, head, 4, deadline, cancel);
    if (s)
        return s;
    uint32_t len = TX10WireGetU32(head);
    // A payload needs at least its 4-byte field count. The upper limit is tested before the body
    // is allocated, so a wrong length word cannot cause a huge allocation.
    if (len < 4 || len > kTX10WireMaxFrame)
        return kTX10ProtocolErr;
    std::vector<unsigned char> body(len);
    s = RecvAll(fd, body.data(), len, deadline, cancel);
    if (s)
        return s;
    TX10Fields fields;
    if (!TX10WireDecode(body.data(), len, fields) || fields.empty())
        return kTX10ProtocolErr;
    long long status = 0;
    // The range is that of a 16-bit signed number, because a ticket keeps the last result in its
    // low 16 bits.
    if (!TX10WireParseInt(fields[0], -32768, 32767, status))
        return kTX10ProtocolErr;
    // With the status removed, commits see the results from index 0: {"0", "7"} arrives as status
    // 0 and {"7"}.
    reply.assign(fields.begin() + 1, fields.end());
    return int(status);
}

// Transport failures leave the stream unusable: a late reply would answer
// the next request.
bool IsTransportFailure(int s)
{
    return s == kTX10TimeoutErr || s == kTX10ConnectionLostErr || s == kTX10ProtocolErr ||
           s == kTX10CancelledErr;
}

int Transact(Connection& c, const TX10Fields& request, TX10Fields& reply, const std::atomic<bool>* cancel)
{
    // Requests from several threads queue here. The reply bound starts in Exchange, so time spent
    // waiting for the lock does not count against it.
    std::lock_guard<std::mutex> g(c.io);
    // Tested only after the lock is held, since the connection may have been closed while this
    // request was waiting its turn.
    if (c.closed.load())
        return kTX10NotConnectedErr;
    if (c.brokenStatus)
        return kTX10ConnectionLostErr;
    int s = Exchange(c.fd, request, reply, c.replyBoundMs.load(), cancel);
    if (IsTransportFailure(s)) {
        // Later requests fail at once with kTX10ConnectionLostErr instead of reading a stale
        // reply. The connection stays in the table until it is disconnected.
        c.brokenStatus = s;
        ::shutdown(c.fd, SHUT_RDWR);
    }
    return s;
}

// Opens a TCP connection to name:port within the bound; -1 and a status on failure.
int OpenSocket(const char* name, int boundMs, const std::atomic<bool>* cancel, int& status)
{
    int port = EnvInt("TX10_PORT", 1, 65535, TX10_DEFAULT_PORT);
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = NULL;
    char portText[16];
    snprintf(portText, sizeof portText, "%d", port);
    if (getaddrinfo(name, portText, &hints, &res) != 0 || !res) {
        status = kTX10ConnectErr;
        return -1;
    }
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    // Only the first resolved address is tried. It is copied out because freeaddrinfo releases the
    // list straight after.
    memcpy(&addr, res->ai_addr, res->ai_addrlen < sizeof addr ? res->ai_addrlen : sizeof addr);
    freeaddrinfo(res);

    // Non-blocking, so connect returns EINPROGRESS and the wait happens in WaitFor, under the
    // deadline and the cancel flag.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        status = kTX10ConnectErr;
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            status = kTX10ConnectErr;
            return -1;
        }
        auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        int w = WaitFor(fd, POLLOUT, deadline, cancel);
        int err = 0;
        socklen_t len = sizeof err;
        // A socket also becomes writable when the connect has failed, so SO_ERROR has to be read
        // to learn the outcome.
        if (w == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0))
            w = kTX10ConnectErr;
        if (w) {
            ::close(fd);
            // A timeout while connecting is reported as kTX10ConnectErr; a cancel keeps its own
            // status.
            status = w == kTX10TimeoutErr ? kTX10ConnectErr : w;
            return -1;
        }
    }
    status = 0;
    return fd;
}

} // namespace

// The connect itself; on success the new connection is registered and its id
// returned through outId.
int TX10Connect(const TX10Fields& hello, const char* name, int seconds, const std::atomic<bool>* cancel,
                uint32_t& outId)
{
    outId = 0;
    // Seconds are capped at 600 before the multiplication, so 700 gives 600000 ms and a large
    // value cannot overflow. Zero or less takes the default.
    int boundMs = seconds > 0 ? (seconds > 600 ? 600 : seconds) * 1000 : kTX10DefaultConnectMs;
    // A valid TX10_CONNECT_TIMEOUT_MS takes precedence over the caller's seconds, which serve only
    // as the fallback.
    boundMs = EnvInt("TX10_CONNECT_TIMEOUT_MS", 50, 600000, boundMs);
    int status = 0;
    int fd = OpenSocket(name, boundMs, cancel, status);
    if (fd < 0)
        return status;
    TX10Fields reply;
    // The hello must be answered with status 0 before the connection is registered, so a refused
    // login never appears in the table. It gets a fresh bound of the same length as the TCP
    // connect.
    int s = Exchange(fd, hello, reply, boundMs, cancel);
    if (s != 0) {
        ::close(fd);
        return s;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->replyBoundMs = DefaultReplyBoundMs();
    ConnectionTable& t = Connections();
    std::lock_guard<std::mutex> g(t.lock);
    // Ids count upwards. After the counter wraps, 0 is skipped because it means "none", and so are
    // ids still live.
    do {
        c->id = t.next++;
    } while (c->id == 0 || t.live.count(c->id));
    t.live[c->id] = c;
    outId = c->id;
    return 0;
}

void TX10CancelOperationsOf(uint32_t connection);

void TX10Disconnect(uint32_t id)
{
    std::shared_ptr<Connection> c;
    {
        ConnectionTable& t = Connections();
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.live.find(id);
        if (it == t.live.end())
            return;
        c = it->second;
        // Removed from the table first, so no new request can find the connection while it is
        // being shut down.
        t.live.erase(it);
    }
    // Set before the shutdown, so a request waiting for io sees it when its turn comes. The
    // shutdown then ends the waiting of a request already on the socket.
    c->closed = true;
    ::shutdown(c->fd, SHUT_RDWR);
    // Called with the table lock released. tessary_unload takes the operation lock and then this
    // one, so holding it here would take the two in opposite order and could deadlock.
    TX10CancelOperationsOf(id);
}

bool TX10IsConnected(uint32_t id)
{
    return FindConnection(id) != nullptr;
}

int TX10SetReplyBound(uint32_t id, int seconds)
{
    std::shared_ptr<Connection> c = FindConnection(id);
    if (!c)
        return kTX10NotConnectedErr;
    // Same cap as for a connect. Transact reads the bound at the start of each exchange, so a
    // request already running keeps its old one.
    c->replyBoundMs = seconds > 0 ? (seconds > 600 ? 600 : seconds) * 1000 : DefaultReplyBoundMs();
    return 0;
}

extern "C" size_t tx10_debugLiveConnections(void)
{
    ConnectionTable& t = Connections();
    std::lock_guard<std::mutex> g(t.lock);
    return t.live.size();
}

char* TX10TransportKeepText(uint32_t connection, const std::string& text)
{
    std::shared_ptr<Connection> c = FindConnection(connection);
    if (!c)
        return NULL;
    std::lock_guard<std::mutex> g(c->poolLock);
    // A known text returns the earlier pointer, which stays valid as long as the connection object
    // does.
    auto it = c->texts.find(text);
    if (it != c->texts.end())
        return it->second;
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (!copy)
        return NULL;
    memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    c->texts[text] = copy;
    return copy;
}

char** TX10KeepTextArray(uint32_t connection, const TX10Fields& texts, size_t first)
{
    std::shared_ptr<Connection> c = FindConnection(connection);
    if (!c)
        return NULL;
    // Texts before first are skipped: 3 texts with first 1 give n = 2 and three slots, the last
    // left NULL by calloc. A first beyond the end gives an empty list.
    size_t n = texts.size() > first ? texts.size() - first : 0;
    char** array = static_cast<char**>(calloc(n + 1, sizeof(char*)));
    if (!array)
        return NULL;
    for (size_t i = 0; i < n; ++i) {
        // The pool lock must not be held around this loop, because TX10TransportKeepText takes it
        // itself and std::mutex is not recursive.
        array[i] = TX10TransportKeepText(connection, texts[first + i]);
        if (!array[i]) {
            // Only the array is released. Texts already added stay in the pool, where other
            // results may share them.
            free(array);
            return NULL;
        }
    }
    std::lock_guard<std::mutex> g(c->poolLock);
    c->arrays.push_back(array);
    return array;
}

// ---------------------------------------------------------------------------
// Operations and NB tickets

namespace {

const uint32_t kTicketMagic = 0x4E420000u; // 'NB' in the high half, the last result below

// Shared by the worker thread, the operation table and whoever is finishing it. The worker writes
// status and reply and then sets done under lock; other threads read them after they have seen
// done.
struct Operation {
    uint32_t id = 0;
    uint32_t connection = 0;          // 0 for a connect
    std::atomic<bool> cancel{false};
    std::atomic<float> progress{0.0f};
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    int status = 0;
    TX10Fields reply;
    TX10Commit commit;                     // on the caller's thread
    std::function<void()> abandon;         // when the result is never committed
};

struct OperationTable {
    std::mutex lock;
    std::map<uint32_t, std::shared_ptr<Operation>> live;
    uint32_t next = 1;
};

OperationTable& Operations()
{
    static OperationTable* table = new OperationTable;
    return *table;
}

std::shared_ptr<Operation> FindOperation(uint32_t id)
{
    if (id == 0)
        return nullptr;
    OperationTable& t = Operations();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.live.find(id);
    return it == t.live.end() ? nullptr : it->second;
}

// Drops only the table's reference; a caller or worker still holding the operation keeps it alive.
void Forget(uint32_t id)
{
    OperationTable& t = Operations();
    std::lock_guard<std::mutex> g(t.lock);
    t.live.erase(id);
}

void WaitDone(Operation& op)
{
    std::unique_lock<std::mutex> g(op.lock);
    // The condition is tested before sleeping, so an operation that finished earlier returns at
    // once and spurious wake-ups do no harm.
    op.finished.wait(g, [&] { return op.done; });
}

void SetIdle(NBTicket* ticket, int result)
{
    ticket->operation = 0;
    // The result is packed as 16 bits under the magic: -2 becomes 0xFFFE, so state is 0x4E42FFFE.
    // The cast through uint16_t keeps the sign bits from overwriting the high half.
    ticket->state = kTicketMagic | (uint16_t(int16_t(result)));
}

int IdleResult(const NBTicket* ticket)
{
    // A ticket without the magic, such as a zeroed one, has no earlier result and reads as 0.
    if ((ticket->state & 0xFFFF0000u) != kTicketMagic)
        return 0;
    return int16_t(uint16_t(ticket->state & 0xFFFFu));
}

// Ends an operation without committing: cancel, wait, clean up, forget.
void Abort(const std::shared_ptr<Operation>& op)
{
    op->cancel = true;
    // The wait has to come before the clean-up: until the worker is done, a connect may still be
    // storing its new id, and abandon would miss it.
    WaitDone(*op);
    if (op->abandon) {
        op->abandon();
        op->abandon = nullptr;
    }
    Forget(op->id);
}

// Commits a finished operation on the caller's thread and makes the ticket idle.
int Finish(NBTicket* ticket, const std::shared_ptr<Operation>& op)
{
    int result = op->status;
    // The commit writes the caller's outputs and may change the status, for example to a memory or
    // protocol error. Its return value is the one kept in the ticket.
    if (op->commit)
        result = op->commit(op->status, op->reply);
    // The result now belongs to the caller, so the clean-up for an unclaimed one must not run any
    // more.
    op->abandon = nullptr;
    Forget(op->id);
    SetIdle(ticket, result);
    return result;
}

} // namespace

int TX10Run(NBTicket* ticket, uint32_t connection, std::function<int(TX10Fields&, const std::atomic<bool>*)> work,
            TX10Commit commit, std::function<void()> abandon)
{
    // Without a ticket everything happens on the calling thread, with no operation registered and
    // no cancel flag. abandon is not needed, since the result is committed right away.
    if (!ticket) {
        TX10Fields reply;
        int s = work(reply, nullptr);
        return commit ? commit(s, reply) : s;
    }
    // An operation stays in the table until it is committed or aborted, so a ticket is busy even
    // when its work has finished but nobody has collected the result.
    if (ticket->operation != 0 && FindOperation(ticket->operation))
        return kTX10BusyErr;
    auto op = std::make_shared<Operation>();
    op->connection = connection;
    op->commit = std::move(commit);
    op->abandon = std::move(abandon);
    {
        OperationTable& t = Operations();
        std::lock_guard<std::mutex> g(t.lock);
        do {
            op->id = t.next++;
        } while (op->id == 0 || t.live.count(op->id));
        // Registered before the thread starts, so a disconnect at this moment already finds the
        // operation and can cancel it.
        t.live[op->id] = op;
    }
    try {
        // The lambda holds its own reference to the operation and a copy of the work, so the
        // detached thread does not depend on this call's stack or on the ticket.
        std::thread([op, work]() {
            op->progress = 10.0f;
            TX10Fields reply;
            int s = work(reply, &op->cancel);
            // The lock is taken only to publish the result; holding it during the work would block
            // NB_checkTicket until the request ended.
            std::lock_guard<std::mutex> g(op->lock);
            op->status = s;
            op->reply = std::move(reply);
            op->done = true;
            op->finished.notify_all();
        }).detach();
    } catch (...) {
        // std::thread throws when no thread can be started. The entry is removed because nothing
        // would ever set done, and the ticket keeps its previous state.
        Forget(op->id);
        return kTX10MemoryErr;
    }
    ticket->operation = op->id;
    ticket->state = kTicketMagic;
    return 0;
}

int TX10TransportRequest(uint32_t connection, const TX10Fields& request, NBTicket* ticket, TX10Commit commit)
{
    std::shared_ptr<Connection> c = FindConnection(connection);
    if (!c)
        return commit ? commit(kTX10NotConnectedErr, TX10Fields()) : kTX10NotConnectedErr;
    // Capturing the shared pointer keeps the connection object, and with it the socket, alive for
    // the whole request even if it is disconnected meanwhile.
    auto work = [c, request](TX10Fields& reply, const std::atomic<bool>* cancel) {
        return Transact(*c, request, reply, cancel);
    };
    return TX10Run(ticket, connection, work, std::move(commit), nullptr);
}

void TX10CancelOperationsOf(uint32_t connection)
{
    // The matches are collected under the lock and aborted after it is released, because Abort
    // waits for the worker and then calls Forget, which takes the same lock.
    std::vector<std::shared_ptr<Operation>> ops;
    {
        OperationTable& t = Operations();
        std::lock_guard<std::mutex> g(t.lock);
        for (auto& o : t.live)
            if (o.second->connection == connection)
                ops.push_back(o.second);
    }
    for (auto& op : ops)
        Abort(op);
}

extern "C" TX10Status NB_checkTicket(NBTicket* ticket, float* progress, int* status, short* result, int)
{
    TX10TransportCountCall("NB_checkTicket");
    if (!ticket)
        return kTX10ParamErr;
    // Reports status 0 for an idle ticket, 1 while running and 2 on the one call that finds the
    // operation finished and commits it. Later calls give 0 with the same stored result.
    std::shared_ptr<Operation> op = FindOperation(ticket->operation);
    float p = 100.0f;
    int st = 0;
    int r = 0;
    if (!op) {
        r = IdleResult(ticket);
        if (ticket->operation != 0)
            SetIdle(ticket, r);
    } else {
        bool done;
        {
            std::lock_guard<std::mutex> g(op->lock);
            done = op->done;
        }
        if (done) {
            // This is where the caller's output pointers are filled, on the thread that does the
            // checking.
            r = Finish(ticket, op);
            st = 2;
        } else {
            p = op->progress.load();
            // 100 is kept for a ticket with nothing left to run, so a running operation never
            // shows more than 99.
            if (p >= 100.0f)
                p = 99.0f;
            st = 1;
        }
    }
    if (progress)
        *progress = p;
    if (status)
        *status = st;
    if (result)
        *result = short(r);
    return 0;
}

extern "C" TX10Status NB_block(NBTicket* ticket, int)
{
    TX10TransportCountCall("NB_block");
    if (!ticket)
        return kTX10ParamErr;
    std::shared_ptr<Operation> op = FindOperation(ticket->operation);
    if (!op)
        return 0;
    WaitDone(*op);
    // The operation's own result is stored in the ticket and not returned: block gives 0 even when
    // the request failed, and the next NB_checkTicket reports the outcome.
    Finish(ticket, op);
    return 0;
}

extern "C" TX10Status NB_cancel(NBTicket* ticket, int)
{
    TX10TransportCountCall("NB_cancel");
    if (!ticket)
        return kTX10ParamErr;
    std::shared_ptr<Operation> op = FindOperation(ticket->operation);
    if (!op)
        return 0;
    // An operation that has finished but was not collected is dropped as well: its commit never
    // runs, and the caller's outputs stay as they were.
    Abort(op);
    SetIdle(ticket, kTX10CancelledErr);
    return 0;
}

extern "C" TX10Status NB_destroy(NBTicket* ticket, int)
{
    TX10TransportCountCall("NB_destroy");
    if (!ticket)
        return kTX10ParamErr;
    std::shared_ptr<Operation> op = FindOperation(ticket->operation);
    if (op)
        Abort(op);
    ticket->operation = 0;
    ticket->state = 0;
    // A ticket from tessary_malloc is freed here and must not be used afterwards. One in the
    // caller's own storage is only cleared and can be used again.
    if (TX10IsTessaryBlock(ticket))
        tessary_free(ticket);
    return 0;
}

extern "C" void tessary_unload(void)
{
    TX10TransportCountCall("tessary_unload");
    // Operations whose connection is gone can never be committed; connects
    // (connection 0) and operations of live connections are left alone.
    std::vector<std::shared_ptr<Operation>> stale;
    {
        OperationTable& t = Operations();
        std::lock_guard<std::mutex> g(t.lock);
        // FindConnection takes the connection lock while the operation lock is held; code that
        // needs both must keep this order.
        for (auto& o : t.live)
            if (o.second->connection != 0 && !FindConnection(o.second->connection))
                stale.push_back(o.second);
    }
    for (auto& op : stale)
        Abort(op);
}
