// Serving one client connection of the print server.
#include "Connection.h"

#include <tx10/tx10.h>

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Waits look at the stop flag this often.
const int kStopSliceMs = 100;
// The first read of a frame's payload; later reads at most double it.
const size_t kFirstReadBytes = 4096;

// Numbers travel as decimal text. The wide parameter takes a full 32-bit session number such as
// 4294967295 without turning it negative.
std::string Num(long long v)
{
    return std::to_string(v);
}

// A leading plus marks a text that is present, and a lone dash one that is absent. An empty text
// is therefore "+" and the text "-" is "+-", so neither can be taken for a missing one.
std::string Opt(const OptionalText& t)
{
    return t.present ? "+" + t.text : std::string("-");
}

} // namespace

// A time of zero or less selects kConnectionIdleMs. The chosen value limits the silence between
// requests, the arrival of a frame and the sending of a reply.
Connection::Connection(const ServerData& data, int fd, const std::atomic<bool>& stop, int idleMs)
    : mData(data), mFd(fd), mStop(stop), mIdleMs(idleMs > 0 ? idleMs : kConnectionIdleMs)
{
}

// Waits until the socket is ready for events. False when the server stops,
// the socket fails or end passes first.
bool Connection::WaitFor(short events, Clock::time_point end)
{
    // A time-out of poll or an interruption by a signal comes back here, so the stop flag and the
    // deadline are looked at again after each slice.
    while (!mStop) {
        auto now = Clock::now();
        if (now >= end)
            return false;
        // The division drops a part of a millisecond, so one is added below: with 0.4 ms left the
        // wait is 1 ms, where 0 would make the loop spin until the deadline. With 5000 ms left the
        // wait is one slice of 100 ms.
        long long left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        pollfd p = {mFd, events, 0};
        int r = poll(&p, 1, int(left < kStopSliceMs ? left + 1 : kStopSliceMs));
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0)
            return true; // readiness, or an error or hang-up the next call reports
    }
    return false;
}

// Reads up to n bytes as they arrive; false at the end of the stream, an
// error, the end time or a stop.
bool Connection::ReadSome(unsigned char* p, size_t n, size_t& got, Clock::time_point end)
{
    for (;;) {
        if (!WaitFor(POLLIN, end))
            return false;
        // The call must not block even though poll has reported data, as a blocking read would
        // ignore both the deadline and the stop flag. If nothing is there after all, the loop
        // waits again with the same end time.
        ssize_t r = ::recv(mFd, p, n, MSG_DONTWAIT);
        if (r > 0) {
            got = size_t(r);
            return true;
        }
        // Zero is the peer's orderly close. The caller sees no difference between that, an error
        // and a time-out: in each case the connection is over.
        if (r == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
    }
}

// Between requests the peer may be silent for the idle time-out. Once a
// frame's first byte has come, all of the frame must come within the same
// time: the deadline does not move with each byte, so that a peer that
// trickles a large frame does not hold its slot for ever.
bool Connection::ReadFrame(TX10Fields& fields)
{
    const auto idle = std::chrono::milliseconds(mIdleMs);
    auto end = Clock::now() + idle;
    unsigned char head[4];
    size_t have = 0;
    // The four length bytes may come in pieces, so reading goes on from the number already held.
    while (have < 4) {
        size_t got = 0;
        if (!ReadSome(head + have, 4 - have, got, end))
            return false;
        // Moved once, at the first byte. With an idle time of 1000 ms and a first byte after 900
        // ms, the whole frame has to be in by about 1900 ms.
        if (have == 0)
            end = Clock::now() + idle;
        have += got;
    }
    uint32_t len = TX10WireGetU32(head);
    // Checked before any of the payload is read or room is made for it. After a bad length the
    // start of the next frame is unknown, so the connection ends without a reply.
    if (len < 4 || len > kTX10WireMaxFrame)
        return false;
    // The buffer grows with what arrives, never ahead of it by more than what
    // already came: a peer that announces a large frame and stops costs
    // only the bytes it sent.
    std::vector<unsigned char> body;
    while (body.size() < len) {
        size_t done = body.size();
        size_t step = len - done;
        // For a payload of 20000 bytes that arrives without delay, the reads ask for 4096, 4096,
        // 8192 and then the last 3616.
        size_t most = done < kFirstReadBytes ? kFirstReadBytes : done;
        if (step > most)
            step = most;
        body.resize(done + step);
        size_t got = 0;
        if (!ReadSome(body.data() + done, step, got, end))
            return false;
        // Cuts the buffer back to what really came. The size of the body is the count of bytes
        // received, and the loop depends on it.
        body.resize(done + got);
    }
    // All len bytes have been taken from the stream, so the next frame can still be found and the
    // connection may go on. Handle answers the empty field list with kTX10ParamErr.
    if (!TX10WireDecode(body.data(), len, fields))
        fields.clear(); // answered as a bad request
    return true;
}

// Sends the status as the first field and the results after it. False means that the peer is gone,
// too slow or the server is stopping, and Serve then ends the connection.
bool Connection::Reply(int status, const TX10Fields& rest)
{
    TX10Fields f;
    f.reserve(rest.size() + 1);
    f.push_back(Num(status));
    f.insert(f.end(), rest.begin(), rest.end());
    std::string frame;
    // Results that cannot be encoded are replaced by a lone kTX10ServerErr, so the client still
    // gets an answer to its request.
    if (!TX10WireEncode(f, frame)) {
        f.assign(1, Num(kTX10ServerErr));
        TX10WireEncode(f, frame);
    }
    // A peer that has not taken all of the reply within the idle time-out
    // is dropped, so that a slow reader does not hold its slot.
    auto end = Clock::now() + std::chrono::milliseconds(mIdleMs);
    size_t done = 0;
    while (done < frame.size()) {
        if (!WaitFor(POLLOUT, end))
            return false;
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
        // whole process. A send may take only part of the frame, so the loop goes on from what was
        // taken.
        ssize_t w = ::send(mFd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        done += size_t(w);
    }
    return true;
}

// The session must exist and be of the kind the call works on: the number of a LOCL session is not
// found by an ATTR call. Zero is outside the accepted range, which fits Open, as it never hands
// out zero.
Connection::Session* Connection::Find(const std::string& idText, SessionKind kind)
{
    long long id = 0;
    if (!TX10WireParseInt(idText, 1, 0xFFFFFFFFLL, id))
        return nullptr;
    auto it = mSessions.find(uint32_t(id));
    if (it == mSessions.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

// Turns the text of a device index into the device. With two devices "0" and "1" are found, while
// "2", a negative number or a text that is no number gives null.
const DeviceData* Connection::Device(const std::string& indexText)
{
    long long i = 0;
    if (!TX10WireParseInt(indexText, 0, 1000000, i) || size_t(i) >= mData.devices.size())
        return nullptr;
    return &mData.devices[size_t(i)];
}

uint32_t Connection::Open(const Session& s)
{
    // The number is taken before the counter moves on. When the counter wraps round to zero it
    // restarts at 1, because Find does not accept zero.
    uint32_t id = mNextSession++;
    if (mNextSession == 0)
        mNextSession = 1;
    mSessions[id] = s;
    return id;
}

// Sleeps in short slices so that a stop is not held up.
void Connection::Pause(int ms)
{
    // A stop is noticed after about 10 ms, however long the pause is. A pause of zero or less
    // returns at once.
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!mStop && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Carries out one request: the first field names the call and the rest are its arguments. It
// returns the result fields and sets the status, where 0 is success. Serve sends the fields only
// with status 0, so a branch may fail without clearing them.
TX10Fields Connection::Handle(const TX10Fields& req, int& status)
{
    // Holds unless a branch sets another status. An unknown call, or a known one with the wrong
    // number of arguments, matches no branch and is answered with this.
    status = kTX10ParamErr;
    TX10Fields out;
    if (req.empty())
        return out;
    const std::string& call = req[0];
    size_t argc = req.size() - 1;
    auto args = [&](size_t n) { return argc == n; };

    if (call == "INIT_connectToServer" || call == "INIT_connectToNonStandardServer") {
        bool standard = call == "INIT_connectToServer";
        if ((standard && !args(3)) || (!standard && !args(6)))
            return out;
        // The two ways to connect can be refused separately. Only the non-standard one carries a
        // login, and that is compared only when the data asks for it.
        if (standard ? mData.refuseStandard : mData.refuseNonStandard) {
            status = kTX10RefusedErr;
            return out;
        }
        if (!standard && mData.requireLogin && (req[2] != mData.loginUser || req[3] != mData.loginPassword)) {
            status = kTX10RefusedErr;
            return out;
        }
        // This flag opens the other calls for the rest of the connection; nothing here sets it
        // back. A later connect that is refused leaves it set.
        mConnected = true;
        status = 0;
        return out;
    }
    if (!mConnected) {
        status = kTX10NotConnectedErr;
        return out;
    }

    if (call == "DEV_getNumDevices" && args(0)) {
        out.push_back(Num(long(mData.devices.size())));
        status = 0;
    } else if (call == "DEV_getPrettyDeviceNameList" && args(0)) {
        for (const DeviceData& d : mData.devices)
            out.push_back(d.displayName);
        status = 0;
    } else if (call == "DEV_getTrayInfo" && args(1)) {
        const DeviceData* d = Device(req[1]);
        if (!d) {
            status = kTX10NotFoundErr;
            return out;
        }
        // Each tray adds seven fields and no count goes before them, so a reader divides the
        // number of fields by seven. Two trays make 14 fields.
        for (const TrayRecordData& t : d->trays) {
            out.push_back(Num(t.number));
            out.push_back(Num(t.maximum));
            out.push_back(Num(t.level));
            out.push_back("0");
            out.push_back("0");
            out.push_back(Opt(t.media));
            out.push_back(Opt(t.type));
        }
        status = 0;
    } else if (call == "DEV_getMessages" && args(1)) {
        const DeviceData* d = Device(req[1]);
        if (!d) {
            status = kTX10NotFoundErr;
            return out;
        }
        out.push_back(Opt(d->firstMessage));
        out.push_back(Opt(d->secondMessage));
        status = 0;
    } else if (call == "FEAT_getFeatureList" && args(0)) {
        for (auto& f : mData.features) {
            out.push_back(f.first);
            out.push_back(f.second);
        }
        status = 0;
    } else if ((call == "ATTR_openSession" || call == "JOBM_openSession") && args(0)) {
        Session s;
        s.kind = call[0] == 'A' ? kAttr : kJobm;
        out.push_back(Num(Open(s)));
        status = 0;
    } else if (call == "LOCL_openSession" && args(3)) {
        Session s;
        s.kind = kLocl;
        // An empty locale in the request selects the server's default now, when the session opens,
        // so later lookups use the stored one.
        s.locale = req[2].empty() ? mData.defaultLocale : req[2];
        out.push_back(Num(Open(s)));
        status = 0;
    } else if (call == "CLDF_openSession" && args(6)) {
        Session s;
        s.kind = kCldf;
        // Matches the display name exactly. The search does not stop at the first match, so of two
        // devices with the same name the later one is used.
        for (size_t i = 0; i < mData.devices.size(); ++i)
            if (mData.devices[i].displayName == req[1])
                s.device = int(i);
        if (s.device < 0) {
            status = kTX10NotFoundErr;
            return out;
        }
        out.push_back(Num(Open(s)));
        status = 0;
    } else if (call == "COLR_openSession" && args(6)) {
        Session s;
        s.kind = kColr;
        s.locale = req[4];
        out.push_back(Num(Open(s)));
        // The suffix is 13 characters long, and the size has to be greater, so that a family name
        // is left in front of it.
        status = 0;
    } else if (call.size() > 13 && call.compare(call.size() - 13, 13, "_closeSession") == 0 && args(1)) {
        std::string family = call.substr(0, call.size() - 13);
        // An unknown family falls through to kColr here, so the test that follows has to turn it
        // away before the kind is used.
        SessionKind kind = family == "ATTR" ? kAttr : family == "JOBM" ? kJobm : family == "LOCL" ? kLocl
                         : family == "CLDF" ? kCldf : kColr;
        if (family != "ATTR" && family != "JOBM" && family != "LOCL" && family != "CLDF" && family != "COLR")
            return out;
        if (!Find(req[1], kind)) {
            status = kTX10SessionErr;
            return out;
        }
        // Find has already parsed this same text with the same limits, so the result needs no
        // second check.
        long long id = 0;
        TX10WireParseInt(req[1], 1, 0xFFFFFFFFLL, id);
        mSessions.erase(uint32_t(id));
        status = 0;
    } else if (call == "ATTR_getAttributeValues" && args(3)) {
        if (!Find(req[1], kAttr)) {
            status = kTX10SessionErr;
            return out;
        }
        const DeviceData* d = Device(req[2]);
        // The empty iterator only fills the place when there is no device. It must not be
        // compared, so the test below looks at the device first.
        auto it = d ? d->attributes.find(req[3]) : std::map<std::string, std::vector<std::string>>::const_iterator();
        if (!d || it == d->attributes.end()) {
            status = kTX10NotFoundErr;
            return out;
        }
        out = it->second;
        status = 0;
    } else if (call == "ATTR_getScopes" && args(1)) {
        if (!Find(req[1], kAttr)) {
            status = kTX10SessionErr;
            return out;
        }
        // The scopes are the device indexes in order, 0 and 1 for two devices, the same numbers
        // that the other ATTR calls take as their device argument.
        for (size_t i = 0; i < mData.devices.size(); ++i)
            out.push_back(Num(long(i)));
        status = 0;
    } else if (call == "ATTR_getAttributeKeys" && args(2)) {
        if (!Find(req[1], kAttr)) {
            status = kTX10SessionErr;
            return out;
        }
        const DeviceData* d = Device(req[2]);
        if (!d) {
            status = kTX10NotFoundErr;
            return out;
        }
        out = d->attributeOrder;
        status = 0;
    } else if (call == "JOBM_getNumJobs" && args(1)) {
        if (!Find(req[1], kJobm)) {
            status = kTX10SessionErr;
            return out;
        }
        out.push_back(Num(mData.jobs));
        status = 0;
    } else if (call == "LOCL_cacheStrings" && args(1)) {
        // Nothing is cached; the call only tells whether the session is there.
        status = Find(req[1], kLocl) ? 0 : kTX10SessionErr;
    } else if (call == "LOCL_getStringWithContext" && args(3)) {
        Session* s = Find(req[1], kLocl);
        if (!s) {
            status = kTX10SessionErr;
            return out;
        }
        // Context and no context are separate parts of the key, so an empty context is not the
        // same as a missing one. The plus sign that marks a present text is cut off before the
        // lookup.
        bool hasContext = TX10WireIsPresent(req[2]);
        auto it = mData.strings.find(std::make_tuple(s->locale, hasContext,
                                                     hasContext ? req[2].substr(1) : std::string(), req[3]));
        if (it == mData.strings.end()) {
            status = kTX10NotFoundErr;
            return out;
        }
        out.push_back(it->second);
        status = 0;
    } else if ((call == "LOCL_getDefaultLocale" || call == "LOCL_getDefaultEncoding") && args(0)) {
        const std::string& v = call == "LOCL_getDefaultLocale" ? mData.defaultLocale : mData.defaultEncoding;
        if (v.empty()) {
            status = kTX10NotFoundErr;
            return out;
        }
        out.push_back(v);
        status = 0;
    } else if ((call == "LOCL_getLocales" || call == "LOCL_getEncodings") && args(0)) {
        out = call == "LOCL_getLocales" ? mData.locales : mData.encodings;
        status = 0;
    } else if (call == "CLDF_setNextKey" && args(1)) {
        Session* s = Find(req[1], kCldf);
        if (!s) {
            status = kTX10SessionErr;
            return out;
        }
        // The device index needs no check, since CLDF_openSession gives out no session without a
        // matching device and Find returns only sessions of that kind.
        const auto& keys = mData.devices[size_t(s->device)].colorDefaults;
        // With two keys, a call at key 0 moves to 1, and the next parks the key at 2, past the
        // end. Further calls leave it there and report not found, and so do the calls that read
        // the current key.
        if (s->key + 1 >= long(keys.size())) {
            s->key = long(keys.size());
            status = kTX10NotFoundErr;
            return out;
        }
        ++s->key;
        // The values are counted afresh for each key, otherwise the new key would start at the
        // place reached in the old one.
        s->value = 0;
        status = 0;
    } else if ((call == "CLDF_getCurrentKey" || call == "CLDF_getDefaultValue" || call == "CLDF_getNextValue") &&
               args(1)) {
        Session* s = Find(req[1], kCldf);
        if (!s) {
            status = kTX10SessionErr;
            return out;
        }
        const auto& keys = mData.devices[size_t(s->device)].colorDefaults;
        // The key can stand before the first entry or past the last, so both ends are tested
        // before it is used as an index.
        if (s->key < 0 || s->key >= long(keys.size())) {
            status = kTX10NotFoundErr;
            return out;
        }
        const ColorDefaultData& c = keys[size_t(s->key)];
        if (call == "CLDF_getCurrentKey") {
            out.push_back(c.keyword);
        } else if (call == "CLDF_getDefaultValue") {
            out.push_back(Opt(c.defaultValue));
        } else {
            if (s->value >= c.values.size()) {
                status = kTX10NotFoundErr;
                return out;
            }
            // Each call hands out one value and moves on; after the last one the test above
            // answers not found until CLDF_setNextKey succeeds.
            out.push_back("+" + c.values[s->value++]);
        }
        status = 0;
    } else if (call == "ICCM_mapDescriptionToProfile" && args(2)) {
        if (!Find(req[1], kColr)) {
            status = kTX10SessionErr;
            return out;
        }
        auto it = mData.profiles.find(req[2]);
        if (it == mData.profiles.end()) {
            status = kTX10NotFoundErr;
            return out;
        }
        // A description that is known but has no profile succeeds with a dash, unlike an unknown
        // description, which is not found.
        out.push_back(Opt(it->second));
        status = 0;
    } else if (call == "ICCM_doesDeviceLinkProfileExist" && args(4)) {
        if (!Find(req[1], kColr)) {
            status = kTX10SessionErr;
            return out;
        }
        auto it = mData.deviceLinks.find(std::make_pair(req[2], req[3]));
        if (it == mData.deviceLinks.end()) {
            status = kTX10NotFoundErr;
            return out;
        }
        out.push_back("+" + it->second);
        status = 0;
    }
    return out;
}

// Handles one request at a time, in order, until the peer leaves, a time-out passes, a stop comes
// or a configured limit is met.
void Connection::Serve()
{
    long answered = 0;
    TX10Fields req;
    while (!mStop && ReadFrame(req)) {
        // A negative limit means none. The test comes after a request has been read: with a limit
        // of 2, two requests are answered and the third is taken but gets no reply.
        if (mData.dropAfter >= 0 && answered >= mData.dropAfter)
            break;
        std::string call = req.empty() ? std::string() : req[0];
        auto delay = mData.delays.find(call);
        if (delay != mData.delays.end())
            Pause(delay->second);
        // The pause may have been cut short by a stop, and the request is then left unanswered.
        if (mStop)
            break;
        int status = 0;
        TX10Fields out;
        // A configured failure takes the place of the call. Handle does not run, so no session is
        // opened or closed and no position moves; a failed connect also leaves the connection
        // unconnected.
        auto failure = mData.failures.find(call);
        if (failure != mData.failures.end())
            status = failure->second;
        else
            out = Handle(req, status);
        if (!Reply(status, status == 0 ? out : TX10Fields()))
            break;
        ++answered;
        // A refused connect ends the connection.
        if (!mConnected && call.compare(0, 5, "INIT_") == 0)
            break;
    }
}
