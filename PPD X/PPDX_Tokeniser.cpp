// The tokeniser of the document base: tokens, quoted values and PostScript
// strings, and the reading of whole lines from the document's current stream.
//
// Quoted values and PostScript strings may run past the line they were given;
// their further lines come from the current stream (through NextStreamLine),
// so the main loop goes on after the last line they took.
#include "PPDX.h"

#include <stdint.h>
#include <string.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CString.h"
#include "PPDFileStream.h"
#include "PPDStream.h"
#include "PPDXErrorObj.h"

namespace {

const unsigned long kTokenMax = 255;
const unsigned long kPPDLineMax = 254; // characters a PPD line may hold
const unsigned long kContinuationBuffer = 4096;

// The scanning steps are small and run for every token: always inlined.
#if defined(__GNUC__)
#define PPDX_INLINE inline __attribute__((always_inline))
#else
#define PPDX_INLINE inline
#endif

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Takes the blanks off the end of a token of `length` bytes; its first byte
// stays.
void StripTrailingBlanks(char* token, unsigned long length)
{
    while (length > 1 && IsBlank(token[length - 1]))
        token[--length] = 0;
}

// The first word of a line, for the keyword of an error about it.
CString FirstWord(char const* line, char const* end = NULL)
{
    char word[256];
    unsigned long n = 0;
    while ((end == NULL || line + n < end) && line[n] != 0 && !IsBlank(line[n]) && line[n] != ':' &&
           n < sizeof word - 1) {
        word[n] = line[n];
        ++n;
    }
    word[n] = 0;
    return CString(word);
}

// The vendor's own "*%" lines. They are never PostScript comments: inside a
// string that did not close they start the next element of the PPD.
char const* const kVendorLines[] = {
    "*%NUVUIConstraints", "*%NUVUIRequires", "*%NUVPropPage", "*%NUVGroupName", "*%NUVParent",
    "*%NUVFlags",         "*%NUVGroup",      "*%NUVRange",    "*%NUVUnitRange", "*%NUVJobNote",
    "*%NUVSpecialOption", "*%NVShortcut",    "*%NVFileVersion", "*%NVVersion",
};

// A line at which a PostScript string that is still open cannot go on: a
// keyword line, other than a "*%" comment that is not one of the vendor's.
bool EndsPostScript(char const* line)
{
    if (line[0] != '*')
        return false;
    if (line[1] != '%')
        return true;
    CString word = FirstWord(line);
    for (char const* vendor : kVendorLines)
        if (strcmp(word, vendor) == 0)
            return true;
    return false;
}


// Copies `count` bytes between buffers that do not overlap; the short runs a
// line or a token is made of go without a library call.
PPDX_INLINE void CopyBytes(char* out, char const* in, size_t count)
{
    if (count >= 16) {
        if (count > 32) {
            memcpy(out, in, count);
            return;
        }
        memcpy(out, in, 16);
        memcpy(out + count - 16, in + count - 16, 16);
    } else if (count >= 8) {
        memcpy(out, in, 8);
        memcpy(out + count - 8, in + count - 8, 8);
    } else if (count >= 4) {
        memcpy(out, in, 4);
        memcpy(out + count - 4, in + count - 4, 4);
    } else if (count > 0) {
        out[0] = in[0];
        if (count > 1)
            out[1] = in[1];
        if (count > 2)
            out[2] = in[2];
    }
}

// The first LF or CR in [p, end), or `end`; `begin` is where the range the
// bytes lie in starts (at most p).
char const* FindLineEnd(char const* p, char const* end, char const* begin)
{
#if defined(__SSE2__)
    __m128i const lineFeed = _mm_set1_epi8('\n');
    __m128i const carriageReturn = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
        unsigned const mask =
            (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)));
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    if (p == end)
        return p;
    if (end - begin >= 16) {
        // The last 16 bytes of the range, of which those from p on count.
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(end - 16));
        unsigned const mask =
            (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn))) >>
            (16 - (end - p));
        return mask != 0 ? p + __builtin_ctz(mask) : end;
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
#else
    (void)begin;
    char const* lineFeed = static_cast<char const*>(memchr(p, '\n', (size_t)(end - p)));
    char const* stop = lineFeed != NULL ? lineFeed : end;
    char const* carriageReturn = static_cast<char const*>(memchr(p, '\r', (size_t)(stop - p)));
    return carriageReturn != NULL ? carriageReturn : stop;
#endif
}

// The bytes that stop a token's scan: LF and CR, whatever the delimiters;
// NUL, which is stored but changes how the token is stripped; and the
// delimiters. A stop set answers for one byte (Is), tells whether CR is one
// of the delimiters, and, with SSE2, marks the stops among 16 bytes (Mask).
template <char... D>
struct FixedStops {
    static bool const kCarriageReturnDelimits = ((D == '\r') || ...);
    bool Is(unsigned char u) const { return u == '\n' || u == '\r' || u == 0 || ((u == (unsigned char)D) || ...); }
#if defined(__SSE2__)
    static bool const kVector = true;
    unsigned Mask(__m128i v) const
    {
        __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
        ((m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(D)))), ...);
        return (unsigned)_mm_movemask_epi8(m);
    }
#endif
};

// Any other set of delimiters (or none), as 256 bits.
class TableStops {
public:
    explicit TableStops(char const* delimiters) : mCarriageReturnDelimits(false)
    {
        mBits[0] = mBits[1] = mBits[2] = mBits[3] = 0;
        Add('\n');
        Add('\r');
        Add(0);
        if (delimiters != NULL)
            for (char const* d = delimiters; *d != 0; ++d) {
                Add((unsigned char)*d);
                if (*d == '\r')
                    mCarriageReturnDelimits = true;
            }
    }
    bool Is(unsigned char u) const { return (mBits[u >> 6] >> (u & 63)) & 1; }
    bool CarriageReturnDelimits() const { return mCarriageReturnDelimits; }
#if defined(__SSE2__)
    static bool const kVector = false;
    unsigned Mask(__m128i) const { return 0; }
#endif

private:
    void Add(unsigned char u) { mBits[u >> 6] |= 1ull << (u & 63); }
    uint64_t mBits[4];
    bool mCarriageReturnDelimits;
};

template <char... D>
bool CarriageReturnDelimits(FixedStops<D...> const&)
{
    return FixedStops<D...>::kCarriageReturnDelimits;
}

bool CarriageReturnDelimits(TableStops const& stops)
{
    return stops.CarriageReturnDelimits();
}

#if defined(__SSE2__)
// The stops among the bytes p[0] .. p[count - 1] (count below 16) as bits,
// with bit `count` set as a sentinel. The 16 bytes looked at all lie in the
// range: those from p on, or the last 16 before `end` (the range holds 16).
template <class Stops>
PPDX_INLINE unsigned TailMask(Stops const& stops, char const* p, size_t count, char const* end)
{
    unsigned mask;
    if (end - p >= 16) {
        mask = stops.Mask(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)));
    } else {
        mask = stops.Mask(_mm_loadu_si128(reinterpret_cast<__m128i const*>(end - 16)));
        mask >>= 16 - (end - p);
    }
    return (mask & ((1u << count) - 1)) | (1u << count);
}
#endif

// Copies the bytes from p up to the first stop before `limit` (or up to
// `limit`) to `out`; returns where the copy stopped. `out` has room for the
// bytes up to `limit`, and what lies after the copied bytes there is not
// kept: whole blocks of 16 go in before they are looked at, two at a time
// while there is room (a line's end is then one test away more often).
template <class Stops>
PPDX_INLINE char const* CopyToStop(Stops const& stops, char const* p, char const* limit, char* out, char const* begin,
                       char const* end)
{
#if defined(__SSE2__)
    if constexpr (Stops::kVector) {
        while (limit - p >= 32) {
            __m128i const v0 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
            __m128i const v1 = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), v1);
            unsigned const mask = stops.Mask(v0) | (stops.Mask(v1) << 16);
            if (mask != 0)
                return p + __builtin_ctz(mask);
            p += 32;
            out += 32;
        }
        while (limit - p >= 16) {
            __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            unsigned const mask = stops.Mask(v);
            if (mask != 0)
                return p + __builtin_ctz(mask);
            p += 16;
            out += 16;
        }
        size_t const count = (size_t)(limit - p);
        if (count == 0)
            return p;
        if (end - begin >= 16) {
            unsigned const k = (unsigned)__builtin_ctz(TailMask(stops, p, count, end));
            CopyBytes(out, p, k);
            return p + k;
        }
    }
#else
    (void)begin;
    (void)end;
#endif
    while (p < limit && !stops.Is((unsigned char)*p))
        *out++ = *p++;
    return p;
}

// The first stop in [p, end), or `end`; `begin` is where the range the
// bytes lie in starts (at most p).
template <class Stops>
PPDX_INLINE char const* FindStop(Stops const& stops, char const* p, char const* end, char const* begin)
{
#if defined(__SSE2__)
    if constexpr (Stops::kVector) {
        while (end - p >= 16) {
            unsigned const mask = stops.Mask(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)));
            if (mask != 0)
                return p + __builtin_ctz(mask);
            p += 16;
        }
        if (p == end)
            return p;
        if (end - begin >= 16)
            return p + __builtin_ctz(TailMask(stops, p, (size_t)(end - p), end));
    }
#else
    (void)begin;
#endif
    while (p < end && !stops.Is((unsigned char)*p))
        ++p;
    return p;
}

bool IsLineEnd(char const* p, char const* end)
{
    return p < end && (*p == '\n' || *p == '\r');
}

// The bytes [begin, end) without the blanks at their end (the first stays),
// as a C string.
void StoreStripped(char* out, char const* begin, char const* end)
{
    size_t length = (size_t)(end - begin);
    while (length > 1 && IsBlank(begin[length - 1]))
        --length;
    CopyBytes(out, begin, length);
    out[length] = 0;
}

// An option line's token split by reading it as tokens (see
// PPDX::SplitOptionToken).
bool SplitByTokens(PPDX& ppd, char const* token, size_t length, char* option, char* translation)
{
    translation[0] = 0;
    PPDStream part(token, (long)length);
    char word[256];
    if (!ppd.NextToken(part, word, " \t:", true))
        return false;
    if (!ppd.NextToken(part, option, "/:", true))
        return false;
    if (strchr(token, '/') != NULL && !ppd.NextToken(part, translation, ":", true))
        translation[0] = 0;
    return true;
}

// One token (see NextToken) with the given stop set.
template <class Stops>
bool ScanToken(PPDStream& stream, char* token, Stops const& stops, bool strip)
{
    // The bytes are taken straight from the stream's range: the token ends
    // at LF, at a CR not followed by LF, at a delimiter (each consumed), at
    // the end of the range, or after 255 bytes taken (the rest stays).
    // Stripping leaves out the leading blanks as they are read; they still
    // count towards the 255.
    char const* const begin = stream.Cursor();
    char const* const end = stream.End();
    char const* p = begin;
    unsigned long n = 0;       // bytes taken
    unsigned long skipped = 0; // leading blanks taken but not stored
    char* out = token;
    bool endedAtLineFeed = false;
    bool terminated = false;
    bool holdsNul = false;
    if (p != NULL) {
        if (strip) {
            while (p < end && n < kTokenMax && IsBlank(*p) && !stops.Is((unsigned char)*p)) {
                ++p;
                ++n;
            }
            skipped = n;
        }
        while (n < kTokenMax && p < end) {
            char const* const limit = end - p > (long)(kTokenMax - n) ? p + (kTokenMax - n) : end;
            char const* const q = CopyToStop(stops, p, limit, out, stream.Begin(), end);
            n += (unsigned long)(q - p);
            out += q - p;
            p = q;
            if (q == limit)
                break; // the token is full, or the range is used up
            unsigned char const u = (unsigned char)*p++;
            if (u == 0) {
                // Not a stop: kept, but the token is stripped as the C string it reads as.
                holdsNul = true;
                *out++ = 0;
                ++n;
                continue;
            }
            if (u == '\n') {
                endedAtLineFeed = true;
            } else if (u == '\r' && !CarriageReturnDelimits(stops) && p < end && *p == '\n') {
                // A CR before an LF is kept; the LF ends the token and the CR
                // is taken off below.
                *out++ = (char)u;
                ++n;
                continue;
            }
            terminated = true;
            break;
        }
    }
    if (p != begin)
        stream.Skip((long)(p - begin));
    if (!terminated && n < kTokenMax) {
        char c;
        stream.GetChar(c); // the read that finds the end of the range
    }
    unsigned long length = n - skipped; // bytes stored
    token[length] = 0;
    if (endedAtLineFeed && length > 0 && token[length - 1] == '\r') {
        token[--length] = 0;
        --n;
    }
    if (n == 0)
        return false;
    if (!strip)
        return true;
    if (holdsNul) {
        StripTrailingBlanks(token, strlen(token));
        return true;
    }
    StripTrailingBlanks(token, length);
    return true;
}

} // namespace

bool PPDX::NextToken(PPDStream& stream, char* token, char const* delimiters, bool strip)
{
    if (token == NULL)
        return false;
    // The parser's own delimiter sets have scanners of their own; any other
    // set is looked up in a table made for the call.
    if (delimiters != NULL) {
        char const* d = delimiters;
        switch (d[0]) {
        case ' ':
            if (d[1] == '\t' && d[2] == ':' && d[3] == 0)
                return ScanToken(stream, token, FixedStops<' ', '\t', ':'>(), strip);
            if (d[1] == '\t' && d[2] == 0)
                return ScanToken(stream, token, FixedStops<' ', '\t'>(), strip);
            break;
        case '/':
            if (d[1] == ':' && d[2] == 0)
                return ScanToken(stream, token, FixedStops<'/', ':'>(), strip);
            break;
        case ':':
            if (d[1] == 0)
                return ScanToken(stream, token, FixedStops<':'>(), strip);
            break;
        case '|':
            if (d[1] == ':' && d[2] == '"' && d[3] == 0)
                return ScanToken(stream, token, FixedStops<'|', ':', '"'>(), strip);
            break;
        case ';':
            if (d[1] == '(' && d[2] == ')' && d[3] == 0)
                return ScanToken(stream, token, FixedStops<';', '(', ')'>(), strip);
            break;
        case '\n':
            if (d[1] == '\r' && d[2] == 0)
                return ScanToken(stream, token, FixedStops<'\n', '\r'>(), strip);
            break;
        default:
            break;
        }
    }
    return ScanToken(stream, token, TableStops(delimiters), strip);
}

char const* PPDX::FindWordEnd(char const* p, char const* end, char const* begin, bool colon)
{
    return colon ? FindStop(FixedStops<' ', '\t', ':'>(), p, end, begin) : FindStop(FixedStops<' ', '\t'>(), p, end, begin);
}

bool PPDX::SplitOptionToken(char const* token, char* option, char* translation)
{
    translation[0] = 0;
    size_t const length = strlen(token);
    // An empty token, or one as long as a token gets, is read as tokens, with
    // their limit; so is one with a line end in a part read, as there line
    // ends end tokens by rules of their own. The others go in one pass.
    if (length == 0 || length >= kTokenMax)
        return SplitByTokens(*this, token, length, option, translation);
    char const* const end = token + length;
    char const* p = FindStop(FixedStops<' ', '\t', ':'>(), token, end, token);
    if (IsLineEnd(p, end))
        return SplitByTokens(*this, token, length, option, translation);
    if (p == token)
        return false; // no first word
    if (p < end)
        ++p; // the blank or ':' that ended it
    char const* const keywordBegin = p;
    while (p < end && IsBlank(*p))
        ++p;
    char const* const keywordText = p;
    p = FindStop(FixedStops<'/', ':'>(), p, end, token);
    if (IsLineEnd(p, end))
        return SplitByTokens(*this, token, length, option, translation);
    if (p == keywordBegin) {
        option[0] = 0;
        return false; // nothing after the first word, or a '/' or ':' at once
    }
    StoreStripped(option, keywordText, p);
    if (p == end)
        return true; // no translation follows
    // A '/' anywhere in the token lets the translation be read.
    if (*p == ':' && memchr(token, '/', length) == NULL)
        return true;
    ++p;
    char const* const translationBegin = p;
    while (p < end && IsBlank(*p))
        ++p;
    char const* const translationText = p;
    p = FindStop(FixedStops<':'>(), p, end, token);
    if (IsLineEnd(p, end))
        return SplitByTokens(*this, token, length, option, translation);
    if (p != translationBegin)
        StoreStripped(translation, translationText, p);
    return true;
}

void PPDX::StripLeadingWhiteSpace(char* text)
{
    if (text == NULL)
        return;
    size_t skip = 0;
    while (IsBlank(text[skip]))
        ++skip;
    if (skip > 0)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text)
{
    if (text == NULL || text[0] == 0)
        return;
    for (size_t i = strlen(text) - 1; i > 0 && IsBlank(text[i]); --i)
        text[i] = 0;
}

unsigned long PPDX::GetQuotedString(PPDStream& stream, char* buffer, unsigned long const& limit)
{
    if (buffer == NULL || limit < 1)
        return 0;
    if (limit == 1) {
        buffer[0] = 0;
        return 0;
    }
    char c;
    bool opened = false;
    while (stream.GetChar(c)) {
        if (c == '"') {
            opened = true;
            break;
        }
    }
    unsigned long n = 0;
    if (opened) {
        while (stream.GetChar(c)) {
            if (c == '"') {
                buffer[n] = 0;
                return n ? n + 1 : 0;
            }
            buffer[n++] = c;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
        }
    }
    // The value goes on on the following lines.
    char line[256];
    bool tooLong = false;
    for (;;) {
        if (!NextStreamLine(line, sizeof line, &tooLong))
            return 0;
        if (line[0] == '*') {
            // A keyword line ends the value. It is a line of its own: it goes
            // back to the stream, so whoever reads next still sees it.
            PushBackLine(line, tooLong);
            buffer[n++] = 0;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
            return n;
        }
        if (tooLong)
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrLineTooLong, FirstWord(line), false));
        if (line[0] == 0)
            continue;
        buffer[n++] = 0;
        if (n >= limit - 1) {
            buffer[limit - 1] = 0;
            return limit - 1;
        }
        for (char const* p = line; *p != 0; ++p) {
            if (*p == '"') {
                buffer[n] = 0;
                return n + 1;
            }
            buffer[n++] = *p;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
        }
    }
}

unsigned long PPDX::GetPostscriptString(PPDStream& stream, char* buffer, unsigned long const& limit)
{
    if (buffer == NULL || limit < 2)
        return 0;
    // The string's first part lies in the stream's range: from the byte after
    // the first '"' up to the next '"', or to the end of the range, where it
    // goes on on the following lines.
    char c;
    char const* cursor = stream.Cursor();
    char const* end = stream.End();
    char const* open = cursor != NULL && cursor < end
                           ? static_cast<char const*>(memchr(cursor, '"', (size_t)(end - cursor)))
                           : NULL;
    if (open == NULL) {
        if (cursor != NULL)
            stream.Skip((long)(end - cursor));
        stream.GetChar(c); // the read that finds the end of the range
        return 0;
    }
    char const* p = open + 1;
    stream.Skip((long)(p - cursor));
    // At most limit - 1 bytes of code, then the line feed that ends it.
    size_t const left = (size_t)(end - p);
    size_t const room = (size_t)limit - 1;
    size_t const look = left < room ? left : room;
    char const* close = static_cast<char const*>(memchr(p, '"', look));
    if (close != NULL) {
        size_t const n = (size_t)(close - p);
        stream.Skip((long)n + 1);
        if (n == 0)
            return 0;
        memcpy(buffer, p, n);
        buffer[n] = '\n';
        return (unsigned long)n + 1;
    }
    if (look == room) {
        memcpy(buffer, p, room);
        stream.Skip((long)room);
        buffer[limit - 1] = '\n';
        return limit;
    }
    unsigned long n = (unsigned long)left;
    memcpy(buffer, p, left);
    stream.Skip((long)left);
    stream.GetChar(c); // the read that finds the end of the range
    // The string goes on on the following lines. They are read whole, so
    // that a line longer than a PPD allows is not cut into the job's code.
    if (mContinuationLine == NULL)
        mContinuationLine = new (std::nothrow) char[kContinuationBuffer];
    char* line = mContinuationLine;
    if (line == NULL) {
        buffer[n++] = '\n';
        return n;
    }
    unsigned long result = 0;
    bool tooLong = false;
    for (;;) {
        if (!NextStreamLine(line, kContinuationBuffer, &tooLong)) {
            // The data ends inside the string: the code is incomplete, so
            // none of it may reach the job.
            AddError(new (std::nothrow)
                         PPDXErrorObj(kPPDXErrPostScriptBroken, FirstWord(stream.Begin(), stream.End()), false));
            result = 0;
            break;
        }
        if (EndsPostScript(line)) {
            // The string should go on where a keyword line stands: the code is
            // incomplete and is dropped. The line itself goes back to the
            // stream, so that the block or the main loop still reads it.
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrPostScriptBroken, FirstWord(line), false));
            PushBackLine(line, tooLong);
            result = 0;
            break;
        }
        if (tooLong)
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrLineTooLong, FirstWord(line), false));
        if (line[0] == 0)
            continue;
        buffer[n++] = '\n';
        if (n >= limit - 1) {
            buffer[limit - 1] = '\n';
            result = limit;
            break;
        }
        char const* p = line;
        if (line[0] == '*')
            p = line + 2; // a "*%" comment: its text without the "*%"
        bool done = false;
        for (; *p != 0; ++p) {
            if (*p == '"') {
                buffer[n++] = '\n';
                result = n;
                done = true;
                break;
            }
            buffer[n++] = *p;
            if (n >= limit - 1) {
                buffer[limit - 1] = '\n';
                result = limit;
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    return result;
}

char* PPDX::PostScriptBuffer()
{
    if (mPostScriptBuffer == NULL)
        mPostScriptBuffer = new (std::nothrow) char[kPostScriptBufferSize];
    return mPostScriptBuffer;
}

void PPDX::ReleaseBuffers()
{
    delete[] mPostScriptBuffer;
    mPostScriptBuffer = NULL;
    delete[] mContinuationLine;
    mContinuationLine = NULL;
}

bool PPDX::StreamGetChar(char& c)
{
    if (mStream->GetChar(c))
        return true;
    // At the end of a piece of a file read in pieces, load the next piece.
    PPDFileStream* file = dynamic_cast<PPDFileStream*>(mStream);
    if (file == NULL || !file->EndOfFile())
        return false;
    file->Setup();
    if (!file->Good())
        return false;
    return file->GetChar(c);
}

int PPDX::StreamPeekChar()
{
    int next = mStream->PeekChar();
    if (next != -1)
        return next;
    PPDFileStream* file = dynamic_cast<PPDFileStream*>(mStream);
    if (file == NULL || file->Bad())
        return -1;
    file->Setup();
    if (!file->Good())
        return -1;
    return file->PeekChar();
}

bool PPDX::NextStreamLine(char* line, unsigned long capacity, bool* tooLong, unsigned long* length)
{
    if (tooLong != NULL)
        *tooLong = false;
    if (length != NULL)
        *length = 0;
    if (line == NULL || capacity < 1)
        return false;
    if (mHasPendingLine) {
        mHasPendingLine = false;
        strncpy(line, mPendingLine, capacity - 1);
        line[capacity - 1] = 0;
        if (tooLong != NULL)
            *tooLong = mPendingTooLong;
        if (length != NULL)
            *length = (unsigned long)strlen(line);
        return true;
    }
    line[0] = 0;
    if (mStream == NULL)
        return false;
    unsigned long stored = 0, total = 0;
    // Where the line's first NUL stands among its bytes, once one is seen:
    // the stored line reads as a C string up to there.
    unsigned long firstNul = 0;
    bool nulSeen = false;
    bool any = false;
    for (;;) {
        char const* cursor = mStream->Cursor();
        char const* end = mStream->End();
        if (cursor == NULL || cursor >= end) {
            // The range is used up: a byte read loads the file's next piece
            // (or finds the end of the data).
            char c;
            if (!StreamGetChar(c))
                break;
            any = true;
            if (c == '\n')
                break;
            if (c == '\r') {
                if (StreamPeekChar() == '\n')
                    StreamGetChar(c);
                break;
            }
            if (c == 0 && !nulSeen) {
                nulSeen = true;
                firstNul = total;
            }
            if (stored < capacity - 1)
                line[stored++] = c;
            ++total;
            continue;
        }
        // The line's bytes up to its end (LF, or a CR) within this range,
        // copied as they are scanned while the buffer has room; until a NUL
        // is seen the scan stops at one too, to note where it is.
        char const* const begin = mStream->Begin();
        size_t const left = (size_t)(end - cursor);
        size_t const room = stored < capacity - 1 ? (size_t)(capacity - 1 - stored) : 0;
        char const* const limit = left > room ? cursor + room : end;
        char const* stop;
        char const* copied = cursor; // [cursor, copied) is in the line already
        if (nulSeen) {
            stop = FindLineEnd(cursor, end, begin);
        } else {
            stop = CopyToStop(FixedStops<>(), cursor, limit, line + stored, begin, end);
            copied = stop;
            if (stop == limit && limit < end)
                stop = FindStop(FixedStops<>(), stop, end, begin); // the buffer is full
            if (stop < end && *stop == 0) {
                nulSeen = true;
                firstNul = total + (unsigned long)(stop - cursor);
                stop = FindLineEnd(stop + 1, end, begin);
            }
        }
        size_t const span = (size_t)(stop - cursor);
        char const* const copyEnd = stop < limit ? stop : limit;
        if (copyEnd > copied)
            CopyBytes(line + stored + (copied - cursor), copied, (size_t)(copyEnd - copied));
        stored += (unsigned long)(copyEnd - cursor);
        total += span;
        if (span > 0)
            any = true;
        if (span == left) {
            mStream->Skip((long)span); // no line end in this range: the next one goes on
            continue;
        }
        any = true;
        bool const atCarriageReturn = cursor[span] == '\r';
        if (atCarriageReturn && span + 1 < left) {
            // A CR with its next byte in this range: a CR LF is taken whole.
            mStream->Skip((long)span + (cursor[span + 1] == '\n' ? 2 : 1));
            break;
        }
        mStream->Skip((long)span + 1);
        if (atCarriageReturn && StreamPeekChar() == '\n') {
            char c;
            StreamGetChar(c);
        }
        break;
    }
    line[stored] = 0;
    if (!any)
        return false;
    if (tooLong != NULL)
        *tooLong = total > kPPDLineMax;
    if (length != NULL)
        *length = nulSeen && firstNul < stored ? firstNul : stored;
    return true;
}

void PPDX::PushBackLine(char const* line, bool tooLong)
{
    size_t const length = line != NULL ? strnlen(line, sizeof mPendingLine - 1) : 0;
    if (length > 0)
        memcpy(mPendingLine, line, length);
    mPendingLine[length] = 0;
    mHasPendingLine = true;
    mPendingTooLong = tooLong;
}
