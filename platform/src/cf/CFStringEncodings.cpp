// Text encodings: UTF-8, UTF-16, UTF-32, ASCII and Latin 1 natively, the
// others (Mac Roman, Latin 2/5, Windows Latin 1, Shift-JIS) through iconv.
#include "cf/CFStringEncodings.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace {

// Returns NULL for the natively handled encodings as well as for unknown ones, so a NULL here does
// not mean the encoding is unsupported. Callers test IsNative or TableFor first and come here for
// what is left.
const char* IconvName(CFStringEncoding e)
{
    switch (e) {
    case kCFStringEncodingMacRoman: return "MACINTOSH";
    case kCFStringEncodingMacCentralEurRoman: return "MAC-CENTRALEUROPE";
    case kCFStringEncodingISOLatin2: return "ISO-8859-2";
    case kCFStringEncodingISOLatin5: return "ISO-8859-9";
    case kCFStringEncodingWindowsLatin1: return "CP1252";
    // The Mac's Japanese encoding is the Shift-JIS family; CP932 is its
    // closest relative here.
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingDOSJapanese: return "CP932";
    default: return NULL;
    }
}

// The one-byte encodings are read once through iconv into a table, so that
// converting the many short strings of a PPD costs no iconv call at all.
struct SingleByteTable {
    // Stays false until the whole table has been filled. toUnicode has no initial values, so it
    // may only be read once this is true.
    bool usable = false;
    // Indexed by the byte value; kNoChar marks a byte that has no character.
    char16_t toUnicode[256];
    // The reverse direction, holding only the units that some byte decodes to. A missing key means
    // that the character cannot be encoded.
    std::unordered_map<char16_t, UInt8> fromUnicode;
};

// U+FFFF is a Unicode noncharacter, so it cannot be confused with the mapping of an assigned byte.
const char16_t kNoChar = 0xFFFF;

// Gives the ready table of a one-byte encoding, building it on first use, or NULL when the
// encoding is not in kTabled or its table could not be built. Callers then fall back on iconv. The
// tables are never freed, so the returned pointer stays valid for the life of the process, and
// after the build they are only read.
const SingleByteTable* TableFor(CFStringEncoding e)
{
    // The position in this list is also the index into tables and once, so the 5 in both
    // allocations and in the search must change along with it.
    static const CFStringEncoding kTabled[] = { kCFStringEncodingMacRoman, kCFStringEncodingMacCentralEurRoman,
                                                kCFStringEncodingISOLatin2, kCFStringEncodingISOLatin5,
                                                kCFStringEncodingWindowsLatin1 };
    static SingleByteTable* tables = new SingleByteTable[5];
    static std::once_flag* once = new std::once_flag[5];
    size_t k = 0;
    while (k < 5 && kTabled[k] != e)
        k++;
    if (k == 5)
        return NULL;
    // One flag per encoding means that threads asking for the same table wait for a single build,
    // while other encodings are not held up. A build that returns early because iconv_open failed
    // still counts as done: usable stays false and no later call tries again.
    std::call_once(once[k], [k] {
        SingleByteTable& t = tables[k];
        iconv_t cd = iconv_open("UTF-16LE", IconvName(kTabled[k]));
        if (cd == (iconv_t)-1)
            return;
        bool ok = true;
        for (int b = 0; b < 256 && ok; b++) {
            char in = (char)b;
            char* ip = &in;
            size_t inLeft = 1;
            UInt8 out[8];
            char* op = (char*)out;
            size_t outLeft = sizeof out;
            if (iconv(cd, &ip, &inLeft, &op, &outLeft) == (size_t)-1) {
                // Puts the descriptor back in its initial state, so that the failed byte cannot
                // affect the next one.
                iconv(cd, NULL, NULL, NULL, NULL);
                // Windows Latin 1 leaves five bytes unassigned; like Windows
                // itself they stand for the C1 control of the same value, so
                // that no text in that encoding is refused.
                bool c1 = kTabled[k] == kCFStringEncodingWindowsLatin1 && b >= 0x80 && b < 0xA0;
                t.toUnicode[b] = c1 ? (char16_t)b : kNoChar;
                if (c1)
                    t.fromUnicode[(char16_t)b] = (UInt8)b;
                continue;
            }
            if (sizeof out - outLeft != 2) {
                ok = false;  // not a one-unit mapping: leave it to iconv
                break;
            }
            // The output was requested as UTF-16LE, so the low byte comes first on any host: AC 20
            // gives 0x20AC.
            char16_t u = (char16_t)(out[0] | (out[1] << 8));
            t.toUnicode[b] = u;
            // If two bytes decode to the same unit, the lower byte is kept for encoding, since b
            // counts upwards.
            if (!t.fromUnicode.count(u))
                t.fromUnicode[u] = (UInt8)b;
        }
        iconv_close(cd);
        t.usable = ok;
    });
    return tables[k].usable ? &tables[k] : NULL;
}

// The encodings that need neither a table nor iconv. The UTF-16 members are counted here too,
// although EncodeNative refuses them: NUVEncodeChars deals with them before it gets that far.
bool IsNative(CFStringEncoding e)
{
    switch (e) {
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        return true;
    default:
        return false;
    }
}

// Writes one code point as one or two units; returns the number written.
size_t PutCodePoint(char16_t* out, uint32_t cp)
{
    // Above the BMP the value less 0x10000 fits in 20 bits, ten for each surrogate. U+1F600 leaves
    // 0xF600, whose upper part 0x3D gives 0xD83D and whose lower part 0x200 gives 0xDE00. Callers
    // must have ruled out values above 0x10FFFF.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out[0] = (char16_t)(0xD800 + (cp >> 10));
        out[1] = (char16_t)(0xDC00 + (cp & 0x3FF));
        return 2;
    }
    out[0] = (char16_t)cp;
    return 1;
}

// Widens the bytes below 0x80 at the start, eight at a time where it can;
// returns how many there were.
size_t WidenASCII(const UInt8* p, size_t n, char16_t* out)
{
    size_t i = 0;
    while (n - i >= 8) {
        uint64_t v;
        // Copying into v avoids an unaligned read. The mask tests the top bit of every byte alike,
        // so the byte order of the host does not matter.
        memcpy(&v, p + i, 8);
        if (v & 0x8080808080808080ull)
            break;
        for (size_t k = 0; k < 8; k++)
            out[i + k] = p[i + k];
        i += 8;
    }
    // Handles the last few bytes, and also finds the exact stopping place inside a block of eight
    // that held a byte of 0x80 or more.
    while (i < n && p[i] < 0x80) {
        out[i] = p[i];
        i++;
    }
    return i;
}

// Every byte decodes to at most one unit, a four-byte sequence to two.
bool DecodeUTF8(const UInt8* p, size_t n, char16_t* out, size_t& produced)
{
    size_t i = 0, o = 0;
    while (i < n) {
        uint32_t c = p[i];
        // The run is at least one byte long because p[i] itself qualifies, so the loop always
        // advances.
        if (c < 0x80) {
            size_t run = WidenASCII(p + i, n - i, out + o);
            i += run;
            o += run;
            continue;
        }
        size_t len;
        uint32_t min;
        // The lead byte gives the length, its payload bits and the smallest value that length may
        // carry. E2 82 AC starts with c = 2, becomes 0x82 after the second byte and 0x20AC after
        // the third, which is above the minimum of 0x800. A stray continuation byte matches none
        // of the patterns and fails.
        if ((c & 0xE0) == 0xC0) { len = 2; c &= 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; c &= 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; c &= 0x07; min = 0x10000; }
        else return false;
        // A sequence cut off at the end of the input fails the whole conversion; nothing is held
        // over for a later call.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; k++) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, values beyond Unicode and encoded surrogates. C0 80, for
        // example, yields 0, below the minimum of 0x80 for two bytes.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        o += PutCodePoint(out + o, c);
        i += len;
    }
    produced = o;
    return true;
}

// Copies units without checking surrogate pairing, so lone surrogates pass through. An odd byte
// count is refused before anything is written.
bool DecodeUTF16(const UInt8* p, size_t n, bool bigEndian, char16_t* out, size_t& produced)
{
    if (n % 2)
        return false;
    size_t units = n / 2;
    if (bigEndian) {
        for (size_t i = 0; i < units; i++)
            out[i] = (char16_t)((p[2 * i] << 8) | p[2 * i + 1]);
    } else {
        for (size_t i = 0; i < units; i++)
            out[i] = (char16_t)((p[2 * i + 1] << 8) | p[2 * i]);
    }
    produced = units;
    return true;
}

// Stricter than DecodeUTF16: surrogate values and anything above 0x10FFFF fail, because each four
// bytes must be a complete code point.
bool DecodeUTF32(const UInt8* p, size_t n, bool bigEndian, char16_t* out, size_t& produced)
{
    if (n % 4)
        return false;
    size_t o = 0;
    for (size_t i = 0; i < n; i += 4) {
        uint32_t c = bigEndian ? ((uint32_t)p[i] << 24 | (uint32_t)p[i + 1] << 16 | (uint32_t)p[i + 2] << 8 | p[i + 3])
                               : ((uint32_t)p[i + 3] << 24 | (uint32_t)p[i + 2] << 16 | (uint32_t)p[i + 1] << 8 | p[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        o += PutCodePoint(out + o, c);
    }
    produced = o;
    return true;
}

// Appends to out, which is left as it was if iconv fails. The text is first converted into a byte
// buffer, because its length in units is not known beforehand.
bool DecodeIconv(const char* name, const UInt8* p, size_t n, std::u16string& out)
{
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == (iconv_t)-1)
        return false;
    std::string buf;
    buf.resize(n * 4 + 16);
    // iconv takes a non-const pointer but does not modify the input.
    char* in = (char*)p;
    size_t inLeft = n;
    char* o = &buf[0];
    size_t outLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    // Input left over, such as half of a two-byte character at the end, counts as failure.
    bool ok = r != (size_t)-1 && inLeft == 0;
    if (ok) {
        // Flush any shift state.
        ok = iconv(cd, NULL, NULL, &o, &outLeft) != (size_t)-1;
    }
    iconv_close(cd);
    if (!ok)
        return false;
    // Taken after the flush, so that anything the flush wrote is included.
    size_t bytes = buf.size() - outLeft;
    size_t old = out.size();
    out.resize(old + bytes / 2);
    size_t produced = 0;
    return DecodeUTF16((const UInt8*)buf.data(), bytes, false, &out[old], produced);
}

// Bytes of one code point in a native encoding; false when it has none.
bool EncodeNative(uint32_t cp, bool lone, CFStringEncoding e, UInt8* b, size_t& n)
{
    switch (e) {
    case kCFStringEncodingASCII:
        if (cp >= 0x80 || lone) return false;
        b[0] = (UInt8)cp; n = 1; return true;
    case kCFStringEncodingISOLatin1:
        if (cp >= 0x100 || lone) return false;
        b[0] = (UInt8)cp; n = 1; return true;
    case kCFStringEncodingUTF8:
        if (lone) return false;
        if (cp < 0x80) { b[0] = (UInt8)cp; n = 1; }
        else if (cp < 0x800) { b[0] = 0xC0 | (cp >> 6); b[1] = 0x80 | (cp & 0x3F); n = 2; }
        else if (cp < 0x10000) { b[0] = 0xE0 | (cp >> 12); b[1] = 0x80 | ((cp >> 6) & 0x3F); b[2] = 0x80 | (cp & 0x3F); n = 3; }
        else { b[0] = 0xF0 | (cp >> 18); b[1] = 0x80 | ((cp >> 12) & 0x3F); b[2] = 0x80 | ((cp >> 6) & 0x3F); b[3] = 0x80 | (cp & 0x3F); n = 4; }
        return true;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32LE:
        if (lone) return false;
        b[0] = cp & 0xFF; b[1] = (cp >> 8) & 0xFF; b[2] = (cp >> 16) & 0xFF; b[3] = cp >> 24; n = 4; return true;
    case kCFStringEncodingUTF32BE:
        if (lone) return false;
        b[3] = cp & 0xFF; b[2] = (cp >> 8) & 0xFF; b[1] = (cp >> 16) & 0xFF; b[0] = cp >> 24; n = 4; return true;
    default:
        return false;
    }
}

} // namespace

// TableFor may build the table as a side effect. An encoding without a usable table still counts
// as known if iconv can open it.
bool NUVIsEncodingKnown(CFStringEncoding encoding)
{
    if (IsNative(encoding) || TableFor(encoding))
        return true;
    const char* name = IconvName(encoding);
    if (!name)
        return false;
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == (iconv_t)-1)
        return false;
    iconv_close(cd);
    return true;
}

// Gives the most UTF-16 units that length bytes can decode to, for sizing the buffer of
// NUVDecodeBytesTo. False means that no bound is available without iconv, not that the encoding is
// unknown; NUVDecodeBytes then turns to DecodeIconv.
bool NUVDecodeBound(size_t length, CFStringEncoding encoding, size_t& bound)
{
    switch (encoding) {
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingUTF8:
        bound = length;
        return true;
    case kCFStringEncodingUnicode:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
        // Exact for UTF-16 without a BOM. In UTF-32 four bytes make at most a surrogate pair,
        // again one unit for every two bytes. Lengths that do not divide evenly are refused by the
        // decoders before they write.
        bound = length / 2;
        return true;
    default:
        if (TableFor(encoding) == NULL)
            return false;
        bound = length;
        return true;
    }
}

// out must have room for the units reported by NUVDecodeBound. produced is set only on success and
// is otherwise 0, though part of out may already have been overwritten. Non-empty text in an
// encoding that has no table is refused here.
bool NUVDecodeBytesTo(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external, char16_t* out,
                      size_t& produced)
{
    produced = 0;
    // Empty text succeeds in any known encoding, and bytes may then be null.
    if (length == 0)
        return NUVIsEncodingKnown(encoding);
    if (!bytes)
        return false;
    switch (encoding) {
    case kCFStringEncodingASCII:
        if (WidenASCII(bytes, length, out) != length)
            return false;
        produced = length;
        return true;
    case kCFStringEncodingISOLatin1:
        for (size_t i = 0; i < length; i++)
            out[i] = bytes[i];
        produced = length;
        return true;
    case kCFStringEncodingUTF8:
        // A leading BOM is dropped whatever external says, and does not become a character.
        if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            length -= 3;
        }
        return DecodeUTF8(bytes, length, out, produced);
    case kCFStringEncodingUnicode: {
        // Without a BOM, external data is read as big-endian and internal data as little-endian:
        // 00 41 is U+0041 when external and U+4100 when not. A BOM overrides this and is removed.
        bool big = external;
        if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) { big = true; bytes += 2; length -= 2; }
        else if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) { big = false; bytes += 2; length -= 2; }
        return DecodeUTF16(bytes, length, big, out, produced);
    }
    // The encodings with a fixed byte order do not look for a BOM, so a leading U+FEFF stays in
    // the text.
    case kCFStringEncodingUTF16BE: return DecodeUTF16(bytes, length, true, out, produced);
    case kCFStringEncodingUTF16LE: return DecodeUTF16(bytes, length, false, out, produced);
    case kCFStringEncodingUTF32: {
        bool big = external;
        if (length >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF) { big = true; bytes += 4; length -= 4; }
        else if (length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) { big = false; bytes += 4; length -= 4; }
        return DecodeUTF32(bytes, length, big, out, produced);
    }
    case kCFStringEncodingUTF32BE: return DecodeUTF32(bytes, length, true, out, produced);
    case kCFStringEncodingUTF32LE: return DecodeUTF32(bytes, length, false, out, produced);
    default: {
        const SingleByteTable* t = TableFor(encoding);
        if (t == NULL)
            return false;
        for (size_t i = 0; i < length; i++) {
            char16_t u = t->toUnicode[bytes[i]];
            if (u == kNoChar)
                return false;
            out[i] = u;
        }
        produced = length;
        return true;
    }
    }
}

// Appends the decoded text to out. On failure out gets its former length back, so the caller never
// sees partial text.
bool NUVDecodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external, std::u16string& out)
{
    if (length == 0)
        return NUVIsEncodingKnown(encoding);
    if (!bytes)
        return false;
    size_t bound = 0;
    if (!NUVDecodeBound(length, encoding, bound)) {
        const char* name = IconvName(encoding);
        return name && DecodeIconv(name, bytes, length, out);
    }
    size_t old = out.size();
    out.resize(old + bound);
    size_t produced = 0;
    bool ok = NUVDecodeBytesTo(bytes, length, encoding, external, &out[0] + old, produced);
    // Trims the unused part of the bound: the two bytes C3 A9 reserve two units in UTF-8 but
    // produce one.
    out.resize(ok ? old + produced : old);
    return ok;
}

// Returns how many UTF-16 units were converted; a result below count means that it stopped early,
// for lack of room or at a character that could not be encoded. With a null out it only measures,
// and usedBytes receives the size, including any BOM.
size_t NUVEncodeChars(const char16_t* chars, size_t count, CFStringEncoding encoding, UInt8 lossByte, bool external,
                      bool limitBytes, size_t maxBytes, std::string* out, size_t* usedBytes)
{
    size_t used = 0;
    size_t done = 0;
    auto emit = [&](const UInt8* b, size_t n) -> bool {
        // A character is written whole or not at all, so a byte limit never splits one.
        if (limitBytes && used + n > maxBytes)
            return false;
        if (out)
            out->append((const char*)b, n);
        used += n;
        return true;
    };

    bool utf16 = encoding == kCFStringEncodingUnicode || encoding == kCFStringEncodingUTF16BE || encoding == kCFStringEncodingUTF16LE;
    if (utf16) {
        // UTF-16 carries every unit as it is, lone surrogates too. The
        // external form of kCFStringEncodingUnicode is a BOM and host order.
        bool big = encoding == kCFStringEncodingUTF16BE;
        if (external && encoding == kCFStringEncodingUnicode) {
            const UInt8 bom[2] = { 0xFF, 0xFE };
            if (!emit(bom, 2)) {
                if (usedBytes) *usedBytes = 0;
                return 0;
            }
        }
        for (; done < count; done++) {
            UInt8 b[2];
            if (big) { b[0] = chars[done] >> 8; b[1] = chars[done] & 0xFF; }
            else { b[0] = chars[done] & 0xFF; b[1] = chars[done] >> 8; }
            if (!emit(b, 2))
                break;
        }
        if (usedBytes) *usedBytes = used;
        return done;
    }
    if (external && encoding == kCFStringEncodingUTF32) {
        const UInt8 bom[4] = { 0xFF, 0xFE, 0, 0 };
        if (!emit(bom, 4)) {
            if (usedBytes) *usedBytes = 0;
            return 0;
        }
    }

    const SingleByteTable* table = TableFor(encoding);
    iconv_t cd = (iconv_t)-1;
    // From here on cd tells the routes apart: with no table, an unopened cd means a native
    // encoding and an open one means iconv.
    if (!IsNative(encoding) && !table) {
        const char* name = IconvName(encoding);
        if (name)
            cd = iconv_open(name, "UTF-16LE");
        if (cd == (iconv_t)-1) {
            if (usedBytes) *usedBytes = 0;
            return 0;
        }
    }

    while (done < count) {
        uint32_t cp = chars[done];
        size_t units = 1;
        bool lone = false;
        // Joins a valid pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate
        // in the last position counts as lone, because the unit after it is outside the given
        // text.
        if (cp >= 0xD800 && cp <= 0xDBFF && done + 1 < count && chars[done + 1] >= 0xDC00 && chars[done + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars[done + 1] - 0xDC00);
            units = 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            lone = true;
        }
        UInt8 b[16];
        size_t n = 0;
        bool ok;
        if (table) {
            // The map is keyed by 16-bit units, so larger values must be kept out: U+10041 would
            // be cut down to 0x0041 and found as the letter A.
            auto it = cp < 0x10000 && !lone ? table->fromUnicode.find((char16_t)cp) : table->fromUnicode.end();
            ok = it != table->fromUnicode.end();
            if (ok) {
                b[0] = it->second;
                n = 1;
            }
        } else if (cd == (iconv_t)-1) {
            ok = EncodeNative(cp, lone, encoding, b, n);
        } else if (lone) {
            ok = false;
        } else {
            UInt8 in[4];
            in[0] = chars[done] & 0xFF;
            in[1] = chars[done] >> 8;
            if (units == 2) {
                in[2] = chars[done + 1] & 0xFF;
                in[3] = chars[done + 1] >> 8;
            }
            char* ip = (char*)in;
            size_t inLeft = units * 2;
            char* op = (char*)b;
            size_t outLeft = sizeof b;
            // Each character is converted by itself, so that a failure concerns that one alone and
            // can be replaced by lossByte.
            ok = iconv(cd, &ip, &inLeft, &op, &outLeft) != (size_t)-1 && inLeft == 0;
            n = sizeof b - outLeft;
            if (!ok)
                iconv(cd, NULL, NULL, NULL, NULL);
        }
        if (!ok) {
            // A lossByte of 0 means no substitution: the conversion ends before the offending
            // character, and the result tells the caller where. Otherwise one lossByte stands for
            // the whole character, even when it is a surrogate pair.
            if (lossByte == 0)
                break;
            b[0] = lossByte;
            n = 1;
        }
        if (!emit(b, n))
            break;
        // Advances only after the bytes were accepted, so done and used always describe the same
        // stretch of text.
        done += units;
    }
    if (cd != (iconv_t)-1)
        iconv_close(cd);
    if (usedBytes) *usedBytes = used;
    return done;
}
