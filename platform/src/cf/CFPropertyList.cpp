// XML property lists, read with expat and written by hand.
#include "cf/CFInternal.h"

#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFPropertyList.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <expat.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// Deeper documents are refused rather than risking the stack.
const size_t kMaxDepth = 512;

// What each byte is in Base64 text: a symbol's value (0 to 63), or one of
// the three kinds below.
enum : UInt8 { kB64Blank = 0x40, kB64Pad = 0x41, kB64Bad = 0x80 };

// Set in every entry of the group tables that is no symbol.
const UInt32 kB64NotSymbol = 0xFF000000u;

struct Base64Table {
    UInt8 mKind[256];
    // A symbol's value already shifted to its place in a group of four, so
    // that a group is four look-ups or'ed together.
    UInt32 mGroup[4][256];
};

constexpr Base64Table MakeBase64Table()
{
    Base64Table table{};
    for (int i = 0; i < 256; i++)
        table.mKind[i] = kB64Bad;
    for (int i = 0; i < 26; i++) {
        table.mKind['A' + i] = (UInt8)i;
        table.mKind['a' + i] = (UInt8)(26 + i);
    }
    for (int i = 0; i < 10; i++)
        table.mKind['0' + i] = (UInt8)(52 + i);
    table.mKind[(unsigned char)'+'] = 62;
    table.mKind[(unsigned char)'/'] = 63;
    for (unsigned char blank : { ' ', '\t', '\n', '\r' })
        table.mKind[blank] = kB64Blank;
    table.mKind[(unsigned char)'='] = kB64Pad;
    for (int k = 0; k < 4; k++) {
        for (int i = 0; i < 256; i++)
            table.mGroup[k][i] = table.mKind[i] < 64 ? (UInt32)table.mKind[i] << (18 - 6 * k) : kB64NotSymbol;
    }
    return table;
}

// Made by the compiler, so it is ready before any code runs.
constexpr Base64Table kBase64 = MakeBase64Table();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NUV_BASE64_BLOCKS 1

// How many symbols at a time the processor can decode: 32, 16, or none
// that way.
int BlockWidth()
{
    static const int kWidth = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") ? 32
                               : __builtin_cpu_supports("ssse3")                  ? 16 : 0);
    return kWidth;
}

// A byte is a symbol when the entries for its low and its high four bits
// have no bit in common; the high four bits then choose what to add to it to
// get its value ('/' shares them with '+' and is told by itself).
#define NUV_BASE64_LOW 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A
#define NUV_BASE64_HIGH 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10
#define NUV_BASE64_ADD 0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0
// The three bytes of each group of four, in order, at the bottom.
#define NUV_BASE64_ORDER 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1

// A block of symbols is joined across the blanks in it: the symbols before
// the first blank stay where they are and the bytes after the blanks move up
// behind them, taken from the text with one more load. Loaded at 32 - n,
// this gives a mask of n bytes of zero and the rest all ones, which
// chooses the bytes from that load.
struct JoinTable {
    UInt8 mMask[64];
};

constexpr JoinTable MakeJoinTable()
{
    JoinTable table{};
    for (int i = 32; i < 64; i++)
        table.mMask[i] = 0xFF;
    return table;
}

constexpr JoinTable kJoin = MakeJoinTable();

// Where the sixteen bytes of `in` are no symbol: zero for a symbol.
__attribute__((target("ssse3"))) inline __m128i NonSymbols16(__m128i in)
{
    const __m128i low = _mm_setr_epi8(NUV_BASE64_LOW);
    const __m128i high = _mm_setr_epi8(NUV_BASE64_HIGH);
    const __m128i slash = _mm_set1_epi8(0x2F);
    __m128i highBits = _mm_and_si128(_mm_srli_epi32(in, 4), slash);
    __m128i lowBits = _mm_and_si128(in, slash);
    return _mm_and_si128(_mm_shuffle_epi8(low, lowBits), _mm_shuffle_epi8(high, highBits));
}

__attribute__((target("avx2"))) inline __m256i NonSymbols32(__m256i in)
{
    const __m256i low = _mm256_setr_epi8(NUV_BASE64_LOW, NUV_BASE64_LOW);
    const __m256i high = _mm256_setr_epi8(NUV_BASE64_HIGH, NUV_BASE64_HIGH);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    __m256i highBits = _mm256_and_si256(_mm256_srli_epi32(in, 4), slash);
    __m256i lowBits = _mm256_and_si256(in, slash);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, lowBits), _mm256_shuffle_epi8(high, highBits));
}

// Moves `q` past the blank it stands on and those after it; false unless it
// stood on a blank.
inline bool SkipBlanks(const UInt8*& q, const UInt8* end)
{
    if (kBase64.mKind[*q] != kB64Blank)
        return false;
    do
        q++;
    while (q < end && kBase64.mKind[*q] == kB64Blank);
    return true;
}

// Makes `in`, sixteen bytes of text that end at `next`, sixteen symbols by
// joining what follows each blank in it onto the symbols before it, and
// moves `next` to where the symbols taken end. `bad` marks the bytes of `in`
// that are no symbol. False when a byte is neither symbol nor blank, or the
// text ends before the block is full; `in` and `next` then mean nothing.
__attribute__((target("ssse3"))) inline bool JoinBlanks16(__m128i& in, __m128i bad, const UInt8*& next, const UInt8* end)
{
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        unsigned lead = (unsigned)__builtin_ctz(~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(bad, zero)));
        const UInt8* q = next - 16 + lead;
        if (!SkipBlanks(q, end) || (size_t)(end - q) < 16 - lead)
            return false;
        next = q + (16 - lead);
        __m128i mask = _mm_loadu_si128((const __m128i*)(kJoin.mMask + 32 - lead));
        __m128i more = _mm_loadu_si128((const __m128i*)(q - lead));
        in = _mm_or_si128(_mm_andnot_si128(mask, in), _mm_and_si128(mask, more));
        bad = NonSymbols16(in);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, zero)) == 0xFFFF)
            return true;
    }
}

__attribute__((target("avx2"))) inline bool JoinBlanks32(__m256i& in, __m256i bad, const UInt8*& next, const UInt8* end)
{
    const __m256i zero = _mm256_setzero_si256();
    for (;;) {
        unsigned lead = (unsigned)__builtin_ctz(~(unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(bad, zero)));
        const UInt8* q = next - 32 + lead;
        if (!SkipBlanks(q, end) || (size_t)(end - q) < 32 - lead)
            return false;
        next = q + (32 - lead);
        __m256i mask = _mm256_loadu_si256((const __m256i*)(kJoin.mMask + 32 - lead));
        __m256i more = _mm256_loadu_si256((const __m256i*)(q - lead));
        in = _mm256_blendv_epi8(in, more, mask);
        bad = NonSymbols32(in);
        if (_mm256_testz_si256(bad, bad))
            return true;
    }
}

// Decodes blocks of sixteen symbols into twelve bytes each, blanks between
// them or not, and moves `from` and `to` past them. It stops before the
// first block that holds a byte that is neither symbol nor blank, or that
// the text ends in. Each block stores sixteen bytes, so `to` needs room for
// every byte of text as a symbol and four bytes more.
__attribute__((target("ssse3"))) void DecodeBlocks16(const UInt8*& from, const UInt8* end, UInt8*& to)
{
    const __m128i shift = _mm_setr_epi8(NUV_BASE64_ADD);
    const __m128i order = _mm_setr_epi8(NUV_BASE64_ORDER);
    const __m128i slash = _mm_set1_epi8(0x2F);
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_set1_epi32(0x01400140);
    const __m128i quads = _mm_set1_epi32(0x00011000);
    const __m128i low = _mm_setr_epi8(NUV_BASE64_LOW);
    const __m128i high = _mm_setr_epi8(NUV_BASE64_HIGH);
    const UInt8* p = from;
    UInt8* o = to;
    if (end - p < 16)
        return;
    const UInt8* last = end - 16;
    while (p <= last) {
        __m128i in = _mm_loadu_si128((const __m128i*)p);
        const UInt8* next = p + 16;
        __m128i highBits = _mm_and_si128(_mm_srli_epi32(in, 4), slash);
        __m128i bad = _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(in, slash)), _mm_shuffle_epi8(high, highBits));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, zero)) != 0xFFFF) {
            if (!JoinBlanks16(in, bad, next, end))
                break;
            highBits = _mm_and_si128(_mm_srli_epi32(in, 4), slash);
        }
        __m128i add = _mm_shuffle_epi8(shift, _mm_add_epi8(_mm_cmpeq_epi8(in, slash), highBits));
        __m128i values = _mm_add_epi8(in, add);
        // Six bits each: pairs into twelve, pairs of those into twenty-four.
        __m128i joined = _mm_madd_epi16(_mm_maddubs_epi16(values, pairs), quads);
        _mm_storeu_si128((__m128i*)o, _mm_shuffle_epi8(joined, order));
        p = next;
        o += 12;
    }
    from = p;
    to = o;
}

// The same, thirty-two symbols into twenty-four bytes at a time, with eight
// bytes of room more.
__attribute__((target("avx2"))) void DecodeBlocks32(const UInt8*& from, const UInt8* end, UInt8*& to)
{
    const __m256i shift = _mm256_setr_epi8(NUV_BASE64_ADD, NUV_BASE64_ADD);
    const __m256i order = _mm256_setr_epi8(NUV_BASE64_ORDER, NUV_BASE64_ORDER);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i low = _mm256_setr_epi8(NUV_BASE64_LOW, NUV_BASE64_LOW);
    const __m256i high = _mm256_setr_epi8(NUV_BASE64_HIGH, NUV_BASE64_HIGH);
    const UInt8* p = from;
    UInt8* o = to;
    if (end - p < 32)
        return;
    const UInt8* last = end - 32;
    while (p <= last) {
        __m256i in = _mm256_loadu_si256((const __m256i*)p);
        const UInt8* next = p + 32;
        __m256i highBits = _mm256_and_si256(_mm256_srli_epi32(in, 4), slash);
        __m256i bad = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(in, slash)), _mm256_shuffle_epi8(high, highBits));
        if (!_mm256_testz_si256(bad, bad)) {
            if (!JoinBlanks32(in, bad, next, end))
                break;
            highBits = _mm256_and_si256(_mm256_srli_epi32(in, 4), slash);
        }
        __m256i add = _mm256_shuffle_epi8(shift, _mm256_add_epi8(_mm256_cmpeq_epi8(in, slash), highBits));
        __m256i values = _mm256_add_epi8(in, add);
        __m256i joined = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        // Twelve bytes at the bottom of each half, then the halves joined.
        joined = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(joined, order), lanes);
        _mm256_storeu_si256((__m256i*)o, joined);
        p = next;
        o += 24;
    }
    from = p;
    to = o;
}
#endif

// Decodes the text of a <data> element, whole or piece by piece as expat
// hands it over, into `out`. Blanks may stand anywhere; padding only at the
// end, at most two and completing a group of four; a last group of a single
// symbol is refused. Runs of four symbols go through whole, the rest symbol
// by symbol.
struct Base64Stream {
    unsigned acc = 0;
    int have = 0; // symbols of the group begun
    size_t pad = 0;
    size_t used = 0; // bytes of `out` written
    bool bad = false;

    // Room for what `n` more bytes of text can add: three bytes for every
    // four, a group begun before completes with at most three more, and
    // blocks store up to eight bytes beyond theirs.
    size_t Room(size_t n) const { return used + n / 4 * 3 + 3 + 8; }

    // Decodes from `p` up to `end` or the first byte that is no symbol, pad
    // or blank, and answers where it stopped. `out` must hold Room(end - p).
    // A symbol after padding makes the text bad and stops it there too.
    const UInt8* Decode(const UInt8* p, const UInt8* end, UInt8* out)
    {
        UInt8* o = out + used;
        const UInt32* g0 = kBase64.mGroup[0];
        const UInt32* g1 = kBase64.mGroup[1];
        const UInt32* g2 = kBase64.mGroup[2];
        const UInt32* g3 = kBase64.mGroup[3];
#ifdef NUV_BASE64_BLOCKS
        const int width = BlockWidth();
#endif
        while (p < end) {
            if (have == 0 && pad == 0) {
#ifdef NUV_BASE64_BLOCKS
                if (width == 32)
                    DecodeBlocks32(p, end, o);
                if (width >= 16)
                    DecodeBlocks16(p, end, o);
#endif
                while (end - p >= 4) {
                    UInt32 v = g0[p[0]] | g1[p[1]] | g2[p[2]] | g3[p[3]];
                    if (v & kB64NotSymbol)
                        break;
                    o[0] = (UInt8)(v >> 16);
                    o[1] = (UInt8)(v >> 8);
                    o[2] = (UInt8)v;
                    o += 3;
                    p += 4;
                }
                if (p >= end)
                    break;
            }
            unsigned v = kBase64.mKind[*p];
            if (v == kB64Blank) {
                // A run of blanks at once, so that the blocks are not tried
                // again at each of them.
                do
                    p++;
                while (p < end && kBase64.mKind[*p] == kB64Blank);
                continue;
            }
            if (v == kB64Bad)
                break;
            if (v == kB64Pad) {
                pad++;
                p++;
                continue;
            }
            if (pad) {
                bad = true; // data after padding
                break;
            }
            p++;
            acc = (acc << 6) | v;
            if (++have == 4) {
                o[0] = (UInt8)(acc >> 16);
                o[1] = (UInt8)(acc >> 8);
                o[2] = (UInt8)acc;
                o += 3;
                acc = 0;
                have = 0;
            }
        }
        used = (size_t)(o - out);
        return p;
    }

    // Decodes all of the text from `p` to `end` as Decode does; false when
    // it stopped before the end.
    bool DecodeAll(const UInt8* p, const UInt8* end, UInt8* out) { return Decode(p, end, out) == end; }

    // One piece of the text as expat hands it over.
    void Feed(const UInt8* p, size_t n, std::vector<UInt8>& out)
    {
        if (bad || n == 0)
            return;
        size_t room = Room(n);
        if (out.size() < room)
            out.resize(std::max(room, out.size() * 2));
        if (!DecodeAll(p, p + n, out.data()))
            bad = true; // no Base64 at all
    }

    // Whether the text read so far is whole and valid Base64.
    bool Valid() const
    {
        // Padding stands for the symbols missing from the last group, and a
        // lone sixth-bit group cannot hold a byte.
        return !bad && pad <= 2 && (pad == 0 || (have + pad) % 4 == 0) && have != 1;
    }

    // Writes the bytes of a last group begun into `out`, which must hold
    // `used` + 2 bytes, after Valid().
    void Complete(UInt8* out)
    {
        if (have == 2) {
            out[used++] = (UInt8)(acc >> 4);
        } else if (have == 3) {
            out[used++] = (UInt8)(acc >> 10);
            out[used++] = (UInt8)(acc >> 2);
        }
    }

    // Completes the text; false when it was no valid Base64. `out` then
    // holds exactly the decoded bytes.
    bool Finish(std::vector<UInt8>& out)
    {
        if (!Valid())
            return false;
        if (have > 1 && out.size() < used + 2)
            out.resize(used + 2);
        Complete(out.data());
        out.resize(used);
        // Growing by doubling may leave much more room than the bytes need.
        if (out.capacity() - used > used / 4 + 64)
            out.shrink_to_fit();
        return true;
    }
};

enum FrameKind { kFramePlist, kFrameDict, kFrameArray, kFrameKey, kFrameLeaf };

struct Frame {
    FrameKind kind;
    std::string name;
    CFTypeRef container = NULL;  // dict or array (owned)
    CFStringRef pendingKey = NULL;  // owned
    bool hasValue = false;          // plist: its one value was seen
    std::string text;
    __CFData* data = NULL;          // <data>: the bytes decoded so far (owned)
    Base64Stream base64;
};

struct Reader {
    XML_Parser parser = NULL;
    CFOptionFlags options = 0;
    std::vector<Frame> stack;
    CFTypeRef root = NULL;
    std::string error;
    // Where the last <data> start tag began in the input, and its length.
    XML_Index dataTagAt = -1;
    int dataTagLength = 0;

    ~Reader()
    {
        for (Frame& f : stack) {
            if (f.container) CFRelease(f.container);
            if (f.pendingKey) CFRelease(f.pendingKey);
            if (f.data) CFRelease(f.data);
        }
        if (root) CFRelease(root);
    }

    void Fail(const std::string& what)
    {
        if (!error.empty())
            return;
        char line[64];
        snprintf(line, sizeof line, " (line %lu)", (unsigned long)XML_GetCurrentLineNumber(parser));
        error = what + line;
        XML_StopParser(parser, XML_FALSE);
    }
};

bool IsBlank(const char* s, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool IsBlank(const std::string& s)
{
    return IsBlank(s.data(), s.size());
}

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && strchr(" \t\r\n", s[a])) a++;
    while (b > a && strchr(" \t\r\n", s[b - 1])) b--;
    return s.substr(a, b - a);
}

bool ParseInteger(const std::string& text, SInt64& out)
{
    std::string t = Trim(text);
    if (t.empty())
        return false;
    size_t i = 0;
    bool neg = false;
    if (t[i] == '+' || t[i] == '-') {
        neg = t[i] == '-';
        i++;
    }
    int base = 10;
    if (t.size() > i + 1 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
    for (; i < t.size(); i++) {
        int d;
        char c = t[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        if (v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    out = neg ? (SInt64)(0 - v) : (SInt64)v;
    return true;
}

bool ParseReal(const std::string& text, double& out)
{
    std::string t = Trim(text);
    if (t.empty())
        return false;
    std::string lower = t;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    if (lower == "nan") { out = NAN; return true; }
    if (lower == "+infinity" || lower == "infinity" || lower == "inf" || lower == "+inf") { out = INFINITY; return true; }
    if (lower == "-infinity" || lower == "-inf") { out = -INFINITY; return true; }
    for (char c : lower) {
        if (!strchr("0123456789+-.e", c))
            return false;
    }
    errno = 0;
    char* end = NULL;
    out = strtod(t.c_str(), &end);
    if (!end || *end != 0)
        return false;
    if (errno == ERANGE && std::isinf(out))
        return false;
    return true;
}

bool ParseDate(const std::string& text, CFAbsoluteTime& out)
{
    std::string t = Trim(text);
    int y, mo, d, h, mi, s;
    char z = 0;
    int consumed = 0;
    if (sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6)
        return false;
    std::string rest = t.substr(consumed);
    double frac = 0;
    if (!rest.empty() && rest[0] == '.') {
        size_t k = 1;
        while (k < rest.size() && isdigit((unsigned char)rest[k])) k++;
        if (k == 1)
            return false;
        frac = strtod(("0" + rest.substr(0, k)).c_str(), NULL);
        rest = rest.substr(k);
    }
    if (rest.size() != 1)
        return false;
    z = rest[0];
    if (z != 'Z' || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return false;
    struct tm tmv;
    memset(&tmv, 0, sizeof tmv);
    tmv.tm_year = y - 1900;
    tmv.tm_mon = mo - 1;
    tmv.tm_mday = d;
    tmv.tm_hour = h;
    tmv.tm_min = mi;
    tmv.tm_sec = s;
    time_t secs = timegm(&tmv);
    out = (double)secs - kCFAbsoluteTimeIntervalSince1970 + frac;
    return true;
}

bool MutableLeaves(const Reader& r) { return r.options == kCFPropertyListMutableContainersAndLeaves; }

void AddValue(Reader& r, CFTypeRef value)
{
    if (r.stack.empty()) {
        if (r.root) {
            CFRelease(value);
            r.Fail("more than one top-level value");
            return;
        }
        r.root = value;
        return;
    }
    Frame& parent = r.stack.back();
    switch (parent.kind) {
    case kFramePlist:
        if (parent.hasValue) {
            CFRelease(value);
            r.Fail("more than one value in <plist>");
            return;
        }
        parent.hasValue = true;
        r.root = value;
        return;
    case kFrameArray:
        CFArrayAppendValue((CFMutableArrayRef)parent.container, value);
        CFRelease(value);
        return;
    case kFrameDict:
        if (!parent.pendingKey) {
            CFRelease(value);
            r.Fail("dictionary value without a <key>");
            return;
        }
        CFDictionarySetValue((CFMutableDictionaryRef)parent.container, parent.pendingKey, value);
        CFRelease(parent.pendingKey);
        parent.pendingKey = NULL;
        CFRelease(value);
        return;
    default:
        CFRelease(value);
        r.Fail("value inside a leaf element");
        return;
    }
}

bool IsLeafName(const char* n)
{
    return !strcmp(n, "string") || !strcmp(n, "integer") || !strcmp(n, "real") || !strcmp(n, "true") ||
           !strcmp(n, "false") || !strcmp(n, "date") || !strcmp(n, "data");
}

void XMLCALL OnStart(void* ud, const XML_Char* name, const XML_Char**)
{
    Reader& r = *static_cast<Reader*>(ud);
    if (!r.error.empty())
        return;
    if (r.stack.size() >= kMaxDepth) {
        r.Fail("nesting too deep");
        return;
    }
    if (!r.stack.empty()) {
        Frame& parent = r.stack.back();
        if (parent.kind == kFrameKey || parent.kind == kFrameLeaf) {
            r.Fail(std::string("element <") + name + "> inside <" + parent.name + ">");
            return;
        }
        if (!IsBlank(parent.text)) {
            r.Fail("text between elements");
            return;
        }
        if (parent.kind == kFrameDict && strcmp(name, "key") != 0 && !parent.pendingKey) {
            r.Fail(std::string("<") + name + "> in a dictionary without a <key>");
            return;
        }
        if (parent.kind == kFrameDict && !strcmp(name, "key") && parent.pendingKey) {
            r.Fail("<key> follows a <key> without a value");
            return;
        }
    } else if (r.root) {
        r.Fail("more than one top-level value");
        return;
    }
    Frame f;
    f.name = name;
    if (!strcmp(name, "plist")) {
        if (!r.stack.empty()) {
            r.Fail("<plist> not at the top");
            return;
        }
        f.kind = kFramePlist;
    } else if (!strcmp(name, "dict")) {
        f.kind = kFrameDict;
        f.container = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    } else if (!strcmp(name, "array")) {
        f.kind = kFrameArray;
        f.container = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    } else if (!strcmp(name, "key")) {
        if (r.stack.empty() || r.stack.back().kind != kFrameDict) {
            r.Fail("<key> outside a dictionary");
            return;
        }
        f.kind = kFrameKey;
    } else if (IsLeafName(name)) {
        f.kind = kFrameLeaf;
        if (!strcmp(name, "data")) {
            f.data = new __CFData;
            r.dataTagAt = XML_GetCurrentByteIndex(r.parser);
            r.dataTagLength = XML_GetCurrentByteCount(r.parser);
        }
    } else {
        r.Fail(std::string("unknown element <") + name + ">");
        return;
    }
    r.stack.push_back(std::move(f));
}

void XMLCALL OnEnd(void* ud, const XML_Char* name)
{
    Reader& r = *static_cast<Reader*>(ud);
    if (!r.error.empty() || r.stack.empty())
        return;
    Frame f = std::move(r.stack.back());
    r.stack.pop_back();
    (void)name;
    CFTypeRef value = NULL;
    switch (f.kind) {
    case kFramePlist:
        if (!IsBlank(f.text)) {
            r.Fail("text in <plist>");
        } else if (!f.hasValue) {
            r.Fail("empty <plist>");
        }
        return;
    case kFrameDict:
    case kFrameArray:
        if (f.pendingKey) {
            CFRelease(f.pendingKey);
            CFRelease(f.container);
            r.Fail("<key> without a value");
            return;
        }
        if (!IsBlank(f.text)) {
            CFRelease(f.container);
            r.Fail("text in <" + f.name + ">");
            return;
        }
        if (r.options == kCFPropertyListImmutable) {
            if (f.kind == kFrameDict)
                const_cast<__CFDictionary*>((CFDictionaryRef)f.container)->mMutable = false;
            else
                const_cast<__CFArray*>((CFArrayRef)f.container)->mMutable = false;
        }
        AddValue(r, f.container);
        return;
    case kFrameKey: {
        CFStringRef key = NUVCFStringCreateFromUTF8(f.text);
        if (!key) {
            r.Fail("key is not UTF-8");
            return;
        }
        r.stack.back().pendingKey = key;
        return;
    }
    case kFrameLeaf:
        break;
    }
    const std::string& n = f.name;
    if (n == "string") {
        CFStringRef s = NUVCFStringCreateFromUTF8(f.text);
        if (!s) {
            r.Fail("string is not UTF-8");
            return;
        }
        if (MutableLeaves(r)) {
            value = CFStringCreateMutableCopy(NULL, 0, s);
            CFRelease(s);
        } else {
            value = s;
        }
    } else if (n == "integer") {
        SInt64 v;
        if (!ParseInteger(f.text, v)) {
            r.Fail("bad <integer> \"" + f.text.substr(0, 40) + "\"");
            return;
        }
        value = CFNumberCreate(NULL, kCFNumberSInt64Type, &v);
    } else if (n == "real") {
        double v;
        if (!ParseReal(f.text, v)) {
            r.Fail("bad <real> \"" + f.text.substr(0, 40) + "\"");
            return;
        }
        value = CFNumberCreate(NULL, kCFNumberFloat64Type, &v);
    } else if (n == "true" || n == "false") {
        if (!IsBlank(f.text)) {
            r.Fail("text in <" + n + ">");
            return;
        }
        value = CFRetain(n == "true" ? kCFBooleanTrue : kCFBooleanFalse);
    } else if (n == "date") {
        CFAbsoluteTime t;
        if (!ParseDate(f.text, t)) {
            r.Fail("bad <date> \"" + f.text.substr(0, 40) + "\"");
            return;
        }
        value = CFDateCreate(NULL, t);
    } else if (n == "data") {
        // Decoded straight into the new object's bytes as the text came.
        __CFData* d = f.data;
        f.data = NULL;
        bool valid = d->mInBlock ? f.base64.Valid() : f.base64.Finish(d->mBytes);
        if (valid && d->mInBlock) {
            f.base64.Complete(d->Room());
            d->mExternalLength = (CFIndex)f.base64.used;
        }
        if (!valid) {
            CFRelease(d);
            r.Fail("bad Base64 in <data>");
            return;
        }
        d->mMutable = MutableLeaves(r);
        value = d;
    }
    if (value)
        AddValue(r, value);
}

void XMLCALL OnText(void* ud, const XML_Char* s, int len)
{
    Reader& r = *static_cast<Reader*>(ud);
    if (!r.error.empty())
        return;
    if (r.stack.empty()) {
        if (!IsBlank(s, (size_t)len))
            r.Fail("text outside the property list");
        return;
    }
    Frame& f = r.stack.back();
    if (f.data != NULL) {
        // Data decoded into its own block has all its text already; expat
        // goes on from its end tag.
        if (f.data->mInBlock)
            f.base64.bad = true;
        f.base64.Feed((const UInt8*)s, (size_t)len, f.data->mBytes);
        return;
    }
    if (f.kind == kFrameDict || f.kind == kFrameArray || f.kind == kFramePlist) {
        if (!IsBlank(s, (size_t)len))
            r.Fail("text in <" + f.name + ">");
        return;
    }
    f.text.append(s, len);
}

void XMLCALL OnEntityDecl(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*)
{
    // Property lists have no use for entity declarations; refusing them
    // keeps entity expansion out of the reader.
    static_cast<Reader*>(ud)->Fail("entity declarations are not allowed");
}

void XMLCALL OnSkippedEntity(void* ud, const XML_Char* name, int)
{
    // An entity no one declared would silently drop text.
    static_cast<Reader*>(ud)->Fail(std::string("undefined entity &") + name + ";");
}

// ---- writer ----
//
// The text is written in two passes over the list: the first only counts its
// bytes, the second writes them into a data object made to that size, so
// that the text is never copied and no byte of room is left over. Both
// passes run the same code over a sink that either counts or writes.

// Counts what would be written.
struct SizeSink {
    size_t mSize = 0;
    void Put(const char*, size_t n) { mSize += n; }
    void Put(char) { ++mSize; }
    void Tabs(int n) { mSize += (size_t)n; }
    // Room for n bytes the caller fills itself; NULL: only counting.
    char* Take(size_t n)
    {
        mSize += n;
        return NULL;
    }
};

// Writes into room counted before.
struct FillSink {
    char* mAt;
    void Put(const char* p, size_t n)
    {
        memcpy(mAt, p, n);
        mAt += n;
    }
    void Put(char c) { *mAt++ = c; }
    void Tabs(int n)
    {
        memset(mAt, '\t', (size_t)n);
        mAt += n;
    }
    char* Take(size_t n)
    {
        char* at = mAt;
        mAt += n;
        return at;
    }
};

template <typename Sink, size_t N>
void PutText(Sink& out, const char (&text)[N])
{
    out.Put(text, N - 1);
}

template <typename Sink>
void PutText(Sink& out, const std::string& text)
{
    out.Put(text.data(), text.size());
}

template <typename Sink>
void PutEscaped(Sink& out, char ch)
{
    switch (ch) {
    case '&': PutText(out, "&amp;"); break;
    case '<': PutText(out, "&lt;"); break;
    case '>': PutText(out, "&gt;"); break;
    case '\r': PutText(out, "&#13;"); break;
    default: out.Put(ch);
    }
}

template <typename Sink>
bool AppendEscaped(Sink& out, CFStringRef s)
{
    std::u16string_view c = NUVCFStringView(s);
    bool ascii = true;
    for (size_t i = 0; i < c.size(); i++) {
        char16_t ch = c[i];
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF)
            return false;  // XML 1.0 cannot carry these characters
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 >= c.size() || c[i + 1] < 0xDC00 || c[i + 1] > 0xDFFF)
                return false;
        } else if (ch >= 0xDC00 && ch <= 0xDFFF && (i == 0 || c[i - 1] < 0xD800 || c[i - 1] > 0xDBFF)) {
            return false;
        }
        ascii = ascii && ch < 0x80;
    }
    // ASCII is its own UTF-8; other text goes through the encoder.
    if (ascii) {
        for (char16_t ch : c)
            PutEscaped(out, (char)ch);
        return true;
    }
    std::string utf8 = NUVCFStringToUTF8(s);
    for (char ch : utf8)
        PutEscaped(out, ch);
    return true;
}

// Base64 of every 12 bits: two symbols.
struct Base64Pairs {
    char mPair[4096][2];
};

constexpr Base64Pairs MakeBase64Pairs()
{
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Base64Pairs pairs{};
    for (unsigned v = 0; v < 4096; v++) {
        pairs.mPair[v][0] = alphabet[v >> 6];
        pairs.mPair[v][1] = alphabet[v & 63];
    }
    return pairs;
}

constexpr Base64Pairs kBase64Pairs = MakeBase64Pairs();

// Symbols on a line of Base64 text, and the bytes they stand for.
const size_t kBase64Line = 68;
const size_t kBase64LineBytes = kBase64Line / 4 * 3;

char* EncodeGroups(const UInt8* p, size_t groups, char* at)
{
    for (size_t g = 0; g < groups; g++, p += 3, at += 4) {
        unsigned v = ((unsigned)p[0] << 16) | ((unsigned)p[1] << 8) | p[2];
        memcpy(at, kBase64Pairs.mPair[v >> 12], 2);
        memcpy(at + 2, kBase64Pairs.mPair[v & 4095], 2);
    }
    return at;
}

// The bytes as lines of at most 68 symbols, each after the indent.
template <typename Sink>
void EncodeBase64(const UInt8* p, size_t n, Sink& out, int depth)
{
    size_t const symbols = (n + 2) / 3 * 4;
    size_t const lines = (symbols + kBase64Line - 1) / kBase64Line;
    char* at = out.Take(symbols + lines * ((size_t)depth + 1));
    if (at == NULL)
        return;
    for (; n >= kBase64LineBytes; n -= kBase64LineBytes, p += kBase64LineBytes) {
        memset(at, '\t', (size_t)depth);
        at = EncodeGroups(p, kBase64LineBytes / 3, at + depth);
        *at++ = '\n';
    }
    if (n == 0)
        return;
    memset(at, '\t', (size_t)depth);
    at = EncodeGroups(p, n / 3, at + depth);
    p += n / 3 * 3;
    if (n % 3 != 0) {
        unsigned v = (unsigned)p[0] << 16;
        if (n % 3 == 2)
            v |= (unsigned)p[1] << 8;
        memcpy(at, kBase64Pairs.mPair[v >> 12], 2);
        if (n % 3 == 2)
            at[2] = kBase64Pairs.mPair[v & 4095][0];
        else
            at[2] = '=';
        at[3] = '=';
        at += 4;
    }
    *at = '\n';
}

std::string FormatReal(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "+infinity" : "-infinity";
    char b[64];
    for (int prec = 15; prec <= 17; prec++) {
        snprintf(b, sizeof b, "%.*g", prec, d);
        if (strtod(b, NULL) == d)
            break;
    }
    return b;
}

template <typename Sink>
bool Write(Sink& out, CFTypeRef obj, int depth)
{
    if (!obj || depth > (int)kMaxDepth)
        return false;
    CFTypeID t = CFGetTypeID(obj);
    out.Tabs(depth);
    if (t == CFStringGetTypeID()) {
        PutText(out, "<string>");
        if (!AppendEscaped(out, (CFStringRef)obj))
            return false;
        PutText(out, "</string>\n");
    } else if (t == CFNumberGetTypeID()) {
        if (CFNumberIsFloatType((CFNumberRef)obj)) {
            double d;
            CFNumberGetValue((CFNumberRef)obj, kCFNumberFloat64Type, &d);
            PutText(out, "<real>");
            PutText(out, FormatReal(d));
            PutText(out, "</real>\n");
        } else {
            SInt64 v;
            CFNumberGetValue((CFNumberRef)obj, kCFNumberSInt64Type, &v);
            char b[32];
            int n = snprintf(b, sizeof b, "%lld", (long long)v);
            PutText(out, "<integer>");
            out.Put(b, (size_t)n);
            PutText(out, "</integer>\n");
        }
    } else if (t == CFBooleanGetTypeID()) {
        if (CFBooleanGetValue((CFBooleanRef)obj))
            PutText(out, "<true/>\n");
        else
            PutText(out, "<false/>\n");
    } else if (t == CFDateGetTypeID()) {
        double at = CFDateGetAbsoluteTime((CFDateRef)obj) + kCFAbsoluteTimeIntervalSince1970;
        if (!(std::fabs(at) < 1e15))
            return false;
        time_t secs = (time_t)std::floor(at);
        struct tm tmv;
        if (!gmtime_r(&secs, &tmv))
            return false;
        char b[64];
        size_t n = strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tmv);
        PutText(out, "<date>");
        out.Put(b, n);
        PutText(out, "</date>\n");
    } else if (t == CFDataGetTypeID()) {
        CFDataRef d = (CFDataRef)obj;
        PutText(out, "<data>\n");
        if (CFDataGetLength(d) > 0)
            EncodeBase64(CFDataGetBytePtr(d), (size_t)CFDataGetLength(d), out, depth);
        out.Tabs(depth);
        PutText(out, "</data>\n");
    } else if (t == CFArrayGetTypeID()) {
        CFArrayRef a = (CFArrayRef)obj;
        CFIndex n = CFArrayGetCount(a);
        if (n == 0) {
            PutText(out, "<array/>\n");
            return true;
        }
        PutText(out, "<array>\n");
        for (CFIndex i = 0; i < n; i++) {
            if (!Write(out, CFArrayGetValueAtIndex(a, i), depth + 1))
                return false;
        }
        out.Tabs(depth);
        PutText(out, "</array>\n");
    } else if (t == CFDictionaryGetTypeID()) {
        CFDictionaryRef d = (CFDictionaryRef)obj;
        CFIndex n = CFDictionaryGetCount(d);
        if (n == 0) {
            PutText(out, "<dict/>\n");
            return true;
        }
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues(d, keys.data(), values.data());
        std::vector<size_t> order(n);
        for (CFIndex i = 0; i < n; i++) {
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID())
                return false;
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            return NUVCFStringView((CFStringRef)keys[x]) < NUVCFStringView((CFStringRef)keys[y]);
        });
        PutText(out, "<dict>\n");
        for (size_t i : order) {
            out.Tabs(depth + 1);
            PutText(out, "<key>");
            if (!AppendEscaped(out, (CFStringRef)keys[i]))
                return false;
            PutText(out, "</key>\n");
            if (!Write(out, values[i], depth + 1))
                return false;
        }
        out.Tabs(depth);
        PutText(out, "</dict>\n");
    } else {
        return false;
    }
    return true;
}

const char kXMLHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
const char kXMLTail[] = "</plist>\n";

template <typename Sink>
bool WriteDocument(Sink& out, CFPropertyListRef propertyList)
{
    PutText(out, kXMLHead);
    if (!Write(out, propertyList, 0))
        return false;
    PutText(out, kXMLTail);
    return true;
}

CFTypeRef DeepCopy(CFTypeRef obj, CFOptionFlags opt, int depth)
{
    if (!obj || depth > (int)kMaxDepth)
        return NULL;
    CFTypeID t = CFGetTypeID(obj);
    bool leaves = opt == kCFPropertyListMutableContainersAndLeaves;
    bool containers = opt != kCFPropertyListImmutable;
    if (t == CFStringGetTypeID())
        return leaves ? (CFTypeRef)CFStringCreateMutableCopy(NULL, 0, (CFStringRef)obj) : CFStringCreateCopy(NULL, (CFStringRef)obj);
    if (t == CFDataGetTypeID())
        return leaves ? (CFTypeRef)CFDataCreateMutableCopy(NULL, 0, (CFDataRef)obj) : CFDataCreateCopy(NULL, (CFDataRef)obj);
    if (t == CFNumberGetTypeID() || t == CFBooleanGetTypeID() || t == CFDateGetTypeID())
        return CFRetain(obj);
    if (t == CFArrayGetTypeID()) {
        CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
        CFIndex n = CFArrayGetCount((CFArrayRef)obj);
        for (CFIndex i = 0; i < n; i++) {
            CFTypeRef v = DeepCopy(CFArrayGetValueAtIndex((CFArrayRef)obj, i), opt, depth + 1);
            if (!v) {
                CFRelease(a);
                return NULL;
            }
            CFArrayAppendValue(a, v);
            CFRelease(v);
        }
        if (!containers)
            const_cast<__CFArray*>((CFArrayRef)a)->mMutable = false;
        return a;
    }
    if (t == CFDictionaryGetTypeID()) {
        CFDictionaryRef src = (CFDictionaryRef)obj;
        CFIndex n = CFDictionaryGetCount(src);
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues(src, keys.data(), values.data());
        CFMutableDictionaryRef d = CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        for (CFIndex i = 0; i < n; i++) {
            CFTypeRef k = DeepCopy(keys[i], kCFPropertyListImmutable, depth + 1);
            CFTypeRef v = DeepCopy(values[i], opt, depth + 1);
            if (!k || !v) {
                if (k) CFRelease(k);
                if (v) CFRelease(v);
                CFRelease(d);
                return NULL;
            }
            CFDictionarySetValue(d, k, v);
            CFRelease(k);
            CFRelease(v);
        }
        if (!containers)
            const_cast<__CFDictionary*>((CFDictionaryRef)d)->mMutable = false;
        return d;
    }
    return NULL;
}

bool IsValid(CFTypeRef obj, int depth)
{
    if (!obj || depth > (int)kMaxDepth)
        return false;
    CFTypeID t = CFGetTypeID(obj);
    if (t == CFStringGetTypeID() || t == CFDataGetTypeID() || t == CFNumberGetTypeID() || t == CFBooleanGetTypeID() ||
        t == CFDateGetTypeID())
        return true;
    if (t == CFArrayGetTypeID()) {
        CFIndex n = CFArrayGetCount((CFArrayRef)obj);
        for (CFIndex i = 0; i < n; i++) {
            if (!IsValid(CFArrayGetValueAtIndex((CFArrayRef)obj, i), depth + 1))
                return false;
        }
        return true;
    }
    if (t == CFDictionaryGetTypeID()) {
        CFIndex n = CFDictionaryGetCount((CFDictionaryRef)obj);
        std::vector<const void*> keys(n), values(n);
        CFDictionaryGetKeysAndValues((CFDictionaryRef)obj, keys.data(), values.data());
        for (CFIndex i = 0; i < n; i++) {
            if (CFGetTypeID(keys[i]) != CFStringGetTypeID() || !IsValid(values[i], depth + 1))
                return false;
        }
        return true;
    }
    return false;
}

// Expat salts its hash tables against names made to collide, and draws a
// salt from the system for every parser it makes. One salt drawn for the
// process serves as well and spares a system call for each property list;
// when none can be drawn, expat draws its own as before.
unsigned long HashSalt()
{
    static const unsigned long kSalt = [] {
        unsigned long salt = 0;
        if (getentropy(&salt, sizeof salt) != 0)
            salt = 0;
        return salt;
    }();
    return kSalt;
}

void End(Reader& r)
{
    if (r.parser) {
        XML_ParserFree(r.parser);
        r.parser = NULL;
    }
}

bool Begin(Reader& r, CFOptionFlags mutabilityOption)
{
    r.options = mutabilityOption > (CFOptionFlags)kCFPropertyListMutableContainersAndLeaves
                    ? (CFOptionFlags)kCFPropertyListMutableContainersAndLeaves : mutabilityOption;
    r.parser = XML_ParserCreate(NULL);
    if (!r.parser)
        return false;
    if (HashSalt() != 0)
        XML_SetHashSalt(r.parser, HashSalt());
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(r.parser, OnText);
    XML_SetEntityDeclHandler(r.parser, OnEntityDecl);
    XML_SetSkippedEntityHandler(r.parser, OnSkippedEntity);
    return true;
}

// Hands expat `n` more bytes, in pieces it can take.
XML_Status Parse(Reader& r, const char* bytes, size_t n, bool final)
{
    XML_Status status = XML_STATUS_OK;
    do {
        int chunk = n > (1u << 30) ? (1 << 30) : (int)n;
        n -= (size_t)chunk;
        status = XML_Parse(r.parser, bytes, chunk, final && n == 0);
        bytes += chunk;
    } while (n > 0 && status == XML_STATUS_OK && r.error.empty());
    return status;
}

bool Succeeded(const Reader& r, XML_Status status)
{
    return status == XML_STATUS_OK && r.error.empty() && r.stack.empty() && r.root;
}

// Reads the document with the text of its plain <data> elements kept from
// expat: a saved state is nearly all Base64, and expat would look at every
// byte of it once more before the decoder does. Text of nothing but Base64
// symbols, padding and blanks cannot change what expat makes of the rest,
// so expat reads the input up to the end of each <data> start tag, the text
// is decoded here, and expat goes on from the end tag. Everything unusual
// (attributes, comments, entities, CDATA, a start tag expat does not see
// where it stands) is left to expat. False unless the document was read
// without any error; the caller then reads it again the plain way, so that
// errors and their lines are told exactly as ever.
bool ReadInBulk(Reader& r, const char* bytes, size_t n)
{
    static const char kOpen[] = "<data>";
    static const char kClose[] = "</data>";
    const size_t kOpenLength = sizeof kOpen - 1, kCloseLength = sizeof kClose - 1;
    size_t fed = 0;   // bytes expat has been given
    size_t from = 0;  // where to look for the next start tag
    while (from < n) {
        const char* tag = (const char*)memmem(bytes + from, n - from, kOpen, kOpenLength);
        if (!tag)
            break;
        size_t textAt = (size_t)(tag - bytes) + kOpenLength;
        from = textAt;
        const char* close = (const char*)memchr(bytes + textAt, '<', n - textAt);
        if (!close || (size_t)(bytes + n - close) < kCloseLength || memcmp(close, kClose, kCloseLength) != 0)
            continue; // markup inside, or the document ends first
        r.dataTagAt = -1;
        if (Parse(r, bytes + fed, textAt - fed, false) != XML_STATUS_OK || !r.error.empty())
            return false;
        fed = textAt;
        // Expat must have read exactly this start tag last, and nothing yet
        // of what follows it.
        if (r.dataTagAt != (XML_Index)(tag - bytes) || r.dataTagLength != (int)kOpenLength || r.stack.empty())
            continue;
        Frame& f = r.stack.back();
        if (!f.data || f.base64.used != 0 || f.base64.have != 0 || f.base64.pad != 0)
            continue;
        const UInt8* text = (const UInt8*)bytes + textAt;
        const UInt8* textEnd = (const UInt8*)close;
        if (text != textEnd && !MutableLeaves(r)) {
            // Immutable data takes its bytes in its own block, which is not
            // cleared before they are written. Text that holds no bytes, or
            // does not decode, goes the way below.
            __CFData* block = __CFData::NewInBlock(f.base64.Room((size_t)(textEnd - text)));
            if (block && f.base64.DecodeAll(text, textEnd, block->Room()) && !f.base64.bad &&
                (f.base64.used > 0 || f.base64.have > 1)) {
                CFRelease(f.data);
                f.data = block;
                fed = (size_t)(close - bytes);
                from = fed + kCloseLength;
                continue;
            }
            if (block)
                CFRelease(block);
            f.base64 = Base64Stream();
        }
        std::vector<UInt8>& out = f.data->mBytes;
        // Sized once from the text, as expat's pieces would have it (no
        // text, no buffer).
        if (text != textEnd)
            out.resize(f.base64.Room((size_t)(textEnd - text)));
        if (!f.base64.DecodeAll(text, textEnd, out.data()) || f.base64.bad) {
            // An entity, a byte that is no Base64: expat reads it all.
            out.clear();
            f.base64 = Base64Stream();
            continue;
        }
        fed = (size_t)(close - bytes);
        from = fed + kCloseLength;
    }
    return Succeeded(r, Parse(r, bytes + fed, n - fed, true));
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A saved state is a document of one <data> element, as the writer writes
// it: its declaration, <plist>, the element, and blanks between them. Such a
// document, byte for byte in the writer's words, reads as that element's
// bytes whatever expat would make of it, so it is read here without expat.
// NULL for any other document, and for text that is not Base64 or holds no
// bytes: the readers below then read it, with the errors they tell.
CFTypeRef ReadLoneData(const char* bytes, size_t n, CFOptionFlags options)
{
    const char* p = bytes;
    const char* end = bytes + n;
    auto take = [&](const char* word) {
        size_t length = strlen(word);
        if ((size_t)(end - p) < length || memcmp(p, word, length) != 0)
            return false;
        p += length;
        return true;
    };
    auto blanks = [&] {
        while (p < end && IsBlankByte(*p))
            p++;
    };
    if (!take("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        return NULL;
    blanks();
    if (!take("<plist version=\"1.0\">"))
        return NULL;
    blanks();
    if (!take("<data>"))
        return NULL;
    // The text is decoded up to the first byte that is no symbol, padding
    // or blank, which must be the end tag's; room for the rest of the
    // document holds it.
    const UInt8* text = (const UInt8*)p;
    const UInt8* rest = (const UInt8*)end;
    Base64Stream base64;
    size_t room = base64.Room((size_t)(rest - text));
    __CFData* d = NULL;
    const UInt8* close = NULL;
    bool leaves = options >= (CFOptionFlags)kCFPropertyListMutableContainersAndLeaves;
    if (leaves) {
        d = new __CFData;
        d->mMutable = true;
        d->mBytes.resize(room);
        close = base64.Decode(text, rest, d->mBytes.data());
    } else {
        d = __CFData::NewInBlock(room);
        if (!d)
            return NULL;
        close = base64.Decode(text, rest, d->Room());
    }
    p = (const char*)close;
    bool read = close != text && take("</data>");
    blanks();
    read = read && take("</plist>");
    blanks();
    read = read && p == end && base64.Valid();
    if (read && leaves)
        read = base64.Finish(d->mBytes);
    else if (read)
        base64.Complete(d->Room());
    if (!read || base64.used == 0) {
        CFRelease(d);
        return NULL;
    }
    if (leaves)
        return d;
    d->mExternalLength = (CFIndex)base64.used;
    return d;
}

CFPropertyListRef ReadPropertyList(CFDataRef xmlData, CFOptionFlags mutabilityOption, CFStringRef* errorString, bool bulk)
{
    if (errorString)
        *errorString = NULL;
    if (!NUVCFIsType(xmlData, kNUVCFTypeIDData) || CFDataGetLength(xmlData) == 0) {
        if (errorString)
            *errorString = NUVCFStringCreateFromUTF8("no property list data");
        return NULL;
    }
    const char* bytes = (const char*)CFDataGetBytePtr(xmlData);
    size_t length = (size_t)CFDataGetLength(xmlData);
    if (bulk) {
        if (CFTypeRef lone = ReadLoneData(bytes, length, mutabilityOption))
            return lone;
        Reader r;
        bool read = Begin(r, mutabilityOption) && ReadInBulk(r, bytes, length);
        End(r);
        if (read) {
            CFTypeRef root = r.root;
            r.root = NULL;
            return root;
        }
    }
    Reader r;
    if (!Begin(r, mutabilityOption)) {
        if (errorString)
            *errorString = NUVCFStringCreateFromUTF8("out of memory");
        return NULL;
    }
    XML_Status status = Parse(r, bytes, length, true);
    if (status != XML_STATUS_OK && r.error.empty()) {
        char b[256];
        snprintf(b, sizeof b, "XML error at line %lu: %s", (unsigned long)XML_GetCurrentLineNumber(r.parser),
                 XML_ErrorString(XML_GetErrorCode(r.parser)));
        r.error = b;
    }
    if (r.error.empty() && (!r.stack.empty() || !r.root))
        r.error = "no property list value";
    End(r);
    if (!r.error.empty()) {
        if (errorString)
            *errorString = NUVCFStringCreateFromUTF8(r.error);
        return NULL;
    }
    CFTypeRef root = r.root;
    r.root = NULL;
    return root;
}

} // namespace

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags mutabilityOption, CFStringRef* errorString)
{
    return ReadPropertyList(xmlData, mutabilityOption, errorString, true);
}

CFPropertyListRef NUVCFPropertyListCreateFromXMLDataPlain(CFDataRef xmlData, CFOptionFlags mutabilityOption, CFStringRef* errorString)
{
    return ReadPropertyList(xmlData, mutabilityOption, errorString, false);
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    SizeSink size;
    if (!WriteDocument(size, propertyList))
        return NULL;
    __CFData* d = __CFData::NewInBlock(size.mSize);
    if (d == NULL)
        return NULL;
    FillSink fill{reinterpret_cast<char*>(d->Room())};
    WriteDocument(fill, propertyList);
    d->mExternalLength = (CFIndex)size.mSize;
    return d;
}

CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList, CFOptionFlags mutabilityOption)
{
    return DeepCopy(propertyList, mutabilityOption, 0);
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format)
{
    return format == kCFPropertyListXMLFormat_v1_0 && IsValid(plist, 0);
}
