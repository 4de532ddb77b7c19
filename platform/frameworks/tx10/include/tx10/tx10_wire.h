// Wire format shared by the print-server client libraries and the print
// server: a frame is a 32-bit big-endian payload length followed by the
// payload; the payload is a 32-bit big-endian field count followed by each
// field as a 32-bit big-endian length and its bytes. The first field of a
// request is the call's name, the first field of a reply the status as
// decimal text. Every length is bounded before anything is allocated.
#ifndef TX10_TX10_WIRE_H
#define TX10_TX10_WIRE_H

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

typedef std::vector<std::string> TX10Fields;

enum : uint32_t {
    kTX10WireMaxFrame = 1u << 20,   // bytes of one payload
    kTX10WireMaxFields = 8192       // fields of one payload
};

inline void TX10WirePutU32(std::string& out, uint32_t v)
{
    out.push_back(char((v >> 24) & 0xFF));
    out.push_back(char((v >> 16) & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

inline uint32_t TX10WireGetU32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The whole frame (length word included). Returns false when it would exceed
// the bounds.
inline bool TX10WireEncode(const TX10Fields& fields, std::string& frame)
{
    if (fields.size() > kTX10WireMaxFields)
        return false;
    size_t total = 4;
    for (const std::string& f : fields) {
        total += 4 + f.size();
        if (total > kTX10WireMaxFrame)
            return false;
    }
    frame.clear();
    frame.reserve(total + 4);
    TX10WirePutU32(frame, uint32_t(total));
    TX10WirePutU32(frame, uint32_t(fields.size()));
    for (const std::string& f : fields) {
        TX10WirePutU32(frame, uint32_t(f.size()));
        frame.append(f);
    }
    return true;
}

// Decodes one payload of exactly n bytes. Malformed input gives false.
inline bool TX10WireDecode(const unsigned char* p, size_t n, TX10Fields& fields)
{
    fields.clear();
    if (n < 4 || n > kTX10WireMaxFrame)
        return false;
    uint32_t count = TX10WireGetU32(p);
    if (count > kTX10WireMaxFields || count > (n - 4) / 4)
        return false;
    size_t pos = 4;
    fields.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (n - pos < 4)
            return false;
        uint32_t len = TX10WireGetU32(p + pos);
        pos += 4;
        if (len > n - pos)
            return false;
        fields.emplace_back(reinterpret_cast<const char*>(p + pos), len);
        pos += len;
    }
    return pos == n;
}

// Optional texts travel as "+text" (present) or "-" (absent).
inline std::string TX10WireOptional(const char* text)
{
    return text ? std::string("+") + text : std::string("-");
}

inline bool TX10WireIsPresent(const std::string& field)
{
    return !field.empty() && field[0] == '+';
}

// Strict decimal parse of a whole field into [lo, hi].
inline bool TX10WireParseInt(const std::string& s, long long lo, long long hi, long long& out)
{
    if (s.empty() || s.size() > 20)
        return false;
    size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') {
        neg = s[0] == '-';
        i = 1;
        if (s.size() == 1)
            return false;
    }
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (v > 1000000000000LL)
            return false;
    }
    if (neg)
        v = -v;
    if (v < lo || v > hi)
        return false;
    out = v;
    return true;
}

#endif
