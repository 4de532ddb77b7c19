// Strings: encodings both ways, C-string limits, the external UTF-16 form,
// formats, comparison and mutation.
#include <CoreFoundation/CoreFoundation.h>
#include <NUVAddressSanitizer.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sizes the result from CFStringGetLength, which counts UTF-16 units, and copies exactly that
// many, so comparisons see surrogate pairs as they are stored: U+1F600 comes back as two units.
std::u16string Chars(CFStringRef s)
{
    std::u16string out(CFStringGetLength(s), 0);
    // For an empty string the range is zero units long and &out[0] is the terminator of the
    // u16string, so nothing is written.
    CFStringGetCharacters(s, CFRangeMake(0, out.size()), (UniChar*)&out[0]);
    return out;
}

// Converts through a fixed buffer, which suits texts of up to 1023 UTF-8 bytes and the NUL. A text
// that does not fit marks the calling test as failed but does not stop it. The result ends at the
// first NUL, as it is built from a C string.
std::string Utf8(CFStringRef s)
{
    char buf[1024];
    EXPECT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
    return buf;
}

// One text in two forms. A row has to convert exactly in both directions, because the test decodes
// the bytes and then expects the same bytes back.
struct EncodingCase {
    const char* name;
    CFStringEncoding encoding;
    std::string bytes;
    std::u16string text;
};

// Takes each row from bytes to text and back, then asks the two conversion calls how much room the
// bytes need, so that decoding, encoding and size counting are checked against the same data.
TEST(CFStringEncodings, BytesToStringAndBack)
{
    // A hex escape runs on over all hex digits that follow it, so the literals put a space,
    // another escape or a letter past f after each one: "\xD2x\xD3" is three bytes. In the
    // Shift-JIS row the last byte, 0x7B, would be a brace on its own; it belongs to the two-byte
    // character that 0x96 begins. In the DOS Japanese row 0xB1 is a character of one byte after
    // one of two bytes.
    const EncodingCase cases[] = {
        { "Mac Roman", kCFStringEncodingMacRoman, "caf\x8E \xA5 \xD2x\xD3", u"caf\u00E9 \u2022 \u201Cx\u201D" },
        { "ISO Latin 1", kCFStringEncodingISOLatin1, "caf\xE9 \xFF", u"caf\u00E9 \u00FF" },
        { "ISO Latin 2", kCFStringEncodingISOLatin2, "\xB1\xE6", u"\u0105\u0107" },
        { "ISO Latin 5", kCFStringEncodingISOLatin5, "\xF0\xFD", u"\u011F\u0131" },
        { "Windows Latin 1", kCFStringEncodingWindowsLatin1, "\x80 \x93q\x94", u"\u20AC \u201Cq\u201D" },
        { "Windows Latin 1 unassigned", kCFStringEncodingWindowsLatin1, "\x81\x9D", u"\u0081\u009D" },
        { "Mac Roman high half", kCFStringEncodingMacRoman, "\xD0\xDB\xFF", u"\u2013\u20AC\u02C7" },
        { "Shift-JIS", kCFStringEncodingShiftJIS, "\x93\xFA\x96\x7B", u"\u65E5\u672C" },
        { "DOS Japanese", kCFStringEncodingDOSJapanese, "\x82\xA0\xB1", u"\u3042\uFF71" },
        { "UTF-8", kCFStringEncodingUTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20AC\U0001F600" },
        { "ASCII", kCFStringEncodingASCII, "plain", u"plain" },
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count comes from the std::string, so no terminator is needed. The last argument says
        // that the bytes are no external representation, that is, no byte order mark is to be
        // looked for.
        CFStringRef s = CFStringCreateWithBytes(NULL, (const UInt8*)c.bytes.data(), c.bytes.size(), c.encoding, false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Chars(s), c.text);
        char buf[64];
        ASSERT_TRUE(CFStringGetCString(s, buf, sizeof buf, c.encoding));
        EXPECT_EQ(std::string(buf), c.bytes);
        // Exactly enough room works; one byte less fails.
        EXPECT_TRUE(CFStringGetCString(s, buf, c.bytes.size() + 1, c.encoding));
        // The NUL needs a byte of its own: the six bytes of the ISO Latin 1 row fit in a buffer of
        // seven and not in one of six.
        EXPECT_FALSE(CFStringGetCString(s, buf, c.bytes.size(), c.encoding));
        CFIndex used = 0;
        // With no buffer the call just counts. It returns the UTF-16 units converted and stores
        // the bytes needed in used: the UTF-8 row gives 3 units (one for U+20AC, two for U+1F600)
        // and 7 bytes.
        EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), c.encoding, 0, false, NULL, 0, &used), CFStringGetLength(s));
        EXPECT_EQ((size_t)used, c.bytes.size());
        CFRelease(s);
    }
}

// Texts of every length up to a few runs of eight bytes, with one byte that
// is not plain ASCII (or a NUL) at every position: the whole text decodes to
// what its bytes decode to one by one, or to nothing when one of them does,
// and it has a C-string pointer exactly when it is all ASCII without NULs.
TEST(CFStringEncodings, LongTextsDecodeLikeTheirBytesOneByOne)
{
    // These encodings agree on the bytes below 0x80, so the letters around the odd byte decode
    // alike in all five and the outcome hangs on the odd byte alone.
    const CFStringEncoding encodings[] = { kCFStringEncodingASCII, kCFStringEncodingISOLatin1,
                                           kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1,
                                           kCFStringEncodingUTF8 };
    // 0x7F is still ASCII and keeps the C-string pointer, and NUL decodes but rules the pointer
    // out. The bytes from 0x80 up are no ASCII, and none of them is a whole character in UTF-8.
    const UInt8 odd[] = { 0x00, 0x7F, 0x80, 0x8E, 0xC3, 0xE9, 0xFF };
    for (CFStringEncoding encoding : encodings) {
        // Twenty is two runs of eight and a tail of four, so the odd byte falls on each place
        // inside a run, on both sides of a boundary and in the tail.
        for (size_t length = 0; length <= 20; length++) {
            for (size_t at = 0; at <= length; at++) {  // at == length: no odd byte
                for (UInt8 b : odd) {
                    // Without an odd byte the text is the same for each value of b, so one round
                    // is enough.
                    if (at == length && b != odd[0])
                        continue;
                    std::string bytes;
                    // The letters follow the position, so a unit decoded to the wrong place shows:
                    // length 4 with 0xE9 at 2 gives a, b, 0xE9, d.
                    for (size_t i = 0; i < length; i++)
                        bytes.push_back(i == at ? (char)b : (char)('a' + i % 26));
                    SCOPED_TRACE(testing::Message() << "encoding " << encoding << " length " << length << " at " << at
                                                    << " byte " << (int)b);
                    std::u16string want;
                    bool valid = true;
                    // Decoding byte by byte gives the expected text without any run of bytes being
                    // involved. It also holds for UTF-8: 0xC3 alone makes no string, and in the
                    // whole text a letter or the end follows it, not a continuation byte, so that
                    // must fail too. For length 0 the loop does not run and an empty string is
                    // expected, not NULL.
                    for (char c : bytes) {
                        CFStringRef one = CFStringCreateWithBytes(NULL, (const UInt8*)&c, 1, encoding, false);
                        if (one == NULL) {
                            valid = false;
                            break;
                        }
                        want += Chars(one);
                        CFRelease(one);
                    }
                    CFStringRef s = CFStringCreateWithBytes(NULL, (const UInt8*)bytes.data(), bytes.size(), encoding, false);
                    if (!valid) {
                        EXPECT_EQ(s, nullptr);
                        continue;
                    }
                    ASSERT_NE(s, nullptr);
                    EXPECT_EQ(Chars(s), want);
                    // The same text made from UTF-16 units instead of bytes. Strings that compare
                    // equal must hash alike however they were made, or they could not serve as
                    // dictionary keys.
                    CFStringRef same = CFStringCreateWithCharacters(NULL, (const UniChar*)want.data(), want.size());
                    EXPECT_TRUE(CFEqual(s, same));
                    EXPECT_EQ(CFHash(s), CFHash(same));
                    CFRelease(same);
                    // The count of 6 keeps the leading NUL in the set. Without it the std::string
                    // would end at that NUL, the set would be empty and all texts would pass for
                    // ASCII. 0x7F is left out because it is ASCII.
                    bool ascii = bytes.find_first_of(std::string("\0\x80\x8E\xC3\xE9\xFF", 6)) == std::string::npos;
                    const char* direct = CFStringGetCStringPtr(s, kCFStringEncodingMacRoman);
                    if (ascii) {
                        ASSERT_NE(direct, nullptr);
                        // Building the std::string reads up to the NUL, so this also checks that
                        // the direct pointer ends right after the text.
                        EXPECT_EQ(std::string(direct), bytes);
                    } else {
                        EXPECT_EQ(direct, nullptr);
                    }
                    CFRelease(s);
                }
            }
        }
    }
}

// UTF-8 sequences among runs of ASCII: good ones become their characters,
// broken ones (cut short, overlong, surrogates, a stray continuation byte)
// make no string wherever they stand.
TEST(CFStringEncodings, UTF8SequencesAmongASCIIRuns)
{
    // An empty text marks a sequence that must be refused; no good row decodes to nothing. The
    // refused values: C0 AF would be U+002F, which fits in one byte; ED A0 80 would be the
    // surrogate U+D800; F4 90 80 80 would be U+110000, one past the last code point.
    struct { const char* name; std::string sequence; std::u16string text; } cases[] = {
        { "two bytes", "\xC3\xA9", u"\u00E9" },
        { "three bytes", "\xE2\x82\xAC", u"\u20AC" },
        { "four bytes", "\xF0\x9F\x98\x80", u"\U0001F600" },
        { "cut short", "\xE2\x82", u"" },
        { "lead at the end", "\xC3", u"" },
        { "overlong", "\xC0\xAF", u"" },
        { "surrogate", "\xED\xA0\x80", u"" },
        { "stray continuation", "\x80", u"" },
        { "beyond the last code point", "\xF4\x90\x80\x80", u"" },
    };
    for (auto& c : cases) {
        // The sequence starts at each offset of a run of eight and also straddles its end: after 7
        // bytes the two-byte sequence has C3 as the last byte of one run and A9 as the first of
        // the next.
        for (size_t before = 0; before <= 17; before++) {
            // With nothing after it a cut sequence runs out of input; with 1 or 9 letters after it
            // the decoder meets a byte that is no continuation instead. Nine is more than a whole
            // run of eight.
            for (size_t after : { 0, 1, 9 }) {
                SCOPED_TRACE(testing::Message() << c.name << " after " << before << " bytes, before " << after);
                std::string bytes = std::string(before, 'x') + c.sequence + std::string(after, 'y');
                CFStringRef s = CFStringCreateWithBytes(NULL, (const UInt8*)bytes.data(), bytes.size(), kCFStringEncodingUTF8, false);
                if (c.text.empty()) {
                    EXPECT_EQ(s, nullptr);
                    continue;
                }
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(Chars(s), std::u16string(before, u'x') + c.text + std::u16string(after, u'y'));
                // A string made from UTF-8 still gives no direct UTF-8 pointer once it holds a
                // character beyond ASCII; callers have to be ready to convert.
                EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingUTF8), nullptr);
                CFRelease(s);
            }
        }
    }
}

// An ASCII text as a C string, in every encoding and with every buffer size
// around its length: the bytes and the verdict of the general conversion
// (CFStringGetBytes), and an empty buffer when it does not fit.
TEST(CFStringEncodings, CStringsOfASCIITextsMatchTheirBytes)
{
    // The last two encodings take two bytes for each ASCII character, one of them zero, so lengths
    // in bytes and in characters differ and the bytes have to be compared by count.
    const CFStringEncoding encodings[] = { kCFStringEncodingMacRoman, kCFStringEncodingASCII, kCFStringEncodingUTF8,
                                           kCFStringEncodingISOLatin1, kCFStringEncodingISOLatin2,
                                           kCFStringEncodingISOLatin5, kCFStringEncodingWindowsLatin1,
                                           kCFStringEncodingMacCentralEurRoman, kCFStringEncodingUTF16BE,
                                           kCFStringEncodingUTF16LE };
    const char* texts[] = { "", "a", "*PageSize", "Letter.Transverse-Extra" };
    for (const char* text : texts) {
        CFStringRef immutable = CFStringCreateWithCString(NULL, text, kCFStringEncodingASCII);
        // The maximum length 0 means no limit. The mutable copy runs through the same checks,
        // since both kinds of string must give the same bytes.
        CFMutableStringRef mutableCopy = CFStringCreateMutableCopy(NULL, 0, immutable);
        for (CFStringRef s : { immutable, (CFStringRef)mutableCopy }) {
            for (CFStringEncoding encoding : encodings) {
                CFIndex length = CFStringGetLength(s);
                UInt8 bytes[64];
                CFIndex used = 0;
                // The reference result. The longest text has 23 characters, 46 bytes in UTF-16, so
                // 64 bytes hold any row and the largest buffer size tried below, used + 2.
                ASSERT_EQ(CFStringGetBytes(s, CFRangeMake(0, length), encoding, 0, false, bytes, sizeof bytes, &used), length);
                // Starts at 1, because a buffer of size 0 has no room even for the NUL that a
                // failed call is expected to leave.
                for (CFIndex size = 1; size <= used + 2; size++) {
                    SCOPED_TRACE(testing::Message() << '"' << text << "\" encoding " << encoding << " buffer " << size
                                                    << (s == immutable ? "" : " mutable"));
                    char buffer[64];
                    // The filler makes sure that a NUL found below was written by the call and was
                    // not there before.
                    memset(buffer, '#', sizeof buffer);
                    Boolean fits = CFStringGetCString(s, buffer, size, encoding);
                    // The text and one NUL byte need used + 1 bytes. That goes for UTF-16 as well:
                    // "a" takes 2 bytes there, fails with a buffer of 2 and fits in one of 3.
                    EXPECT_EQ(fits, used < size);
                    if (fits) {
                        EXPECT_EQ(std::string(buffer, used), std::string((const char*)bytes, used));
                        EXPECT_EQ(buffer[used], 0);
                    } else {
                        EXPECT_EQ(buffer[0], 0);
                    }
                }
            }
        }
        CFRelease(mutableCopy);
        CFRelease(immutable);
    }
}

TEST(CFStringEncodings, UnconvertibleCharactersFailOrTakeTheLossByte)
{
    // U+65E5 stands between two plain letters and has no form in any of the three encodings tried,
    // so the calls can show both what happens at the character and what happens to the text around
    // it.
    CFStringRef s = CFStringCreateWithCharacters(NULL, (const UniChar*)u"a\u65E5b", 3);
    char buf[16];
    EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingMacRoman));
    EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingISOLatin1));
    EXPECT_FALSE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingASCII));
    UInt8 bytes[16];
    CFIndex used = 0;
    // The return value counts UTF-16 units dealt with, so a unit replaced by the loss byte counts
    // like a converted one.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingMacRoman, '?', false, bytes, sizeof bytes, &used), 3);
    EXPECT_EQ(std::string((char*)bytes, used), "a?b");
    // Without a loss byte the conversion stops before the character.
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingMacRoman, 0, false, bytes, sizeof bytes, &used), 1);
    // The letter before the character has still been delivered: one unit converted, one byte
    // written.
    EXPECT_EQ(used, 1);
    CFRelease(s);

    // A byte count no memory could hold makes no string (nothing is read).
    const UInt8 few[4] = { 'a', 'b', 'c', 'd' };
    for (CFStringEncoding e : { kCFStringEncodingASCII, kCFStringEncodingISOLatin1, kCFStringEncodingUTF8, kCFStringEncodingMacRoman })
        EXPECT_EQ(CFStringCreateWithBytes(NULL, few, LONG_MAX, e, false), nullptr) << e;

    // Bytes that are not text in the encoding make no string.
    EXPECT_EQ(CFStringCreateWithCString(NULL, "\xC3\x28", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(NULL, "\x80", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(NULL, "\xED\xA0\x80", kCFStringEncodingUTF8), nullptr);
}

TEST(CFStringEncodings, ExternalRepresentation)
{
    CFDataRef d = CFStringCreateExternalRepresentation(NULL, CFSTR("abc"), kCFStringEncodingUnicode, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(CFDataGetLength(d), 8);
    // Two bytes of byte order mark and three units of two bytes make 8. The literal is split after
    // \xFE because the a that follows is a hex digit and would become part of the escape.
    EXPECT_EQ(memcmp(CFDataGetBytePtr(d), "\xFF\xFE" "a\0b\0c\0", 8), 0);
    // Reading back takes the mark off again: the result equals "abc", with no U+FEFF in front.
    CFStringRef back = CFStringCreateFromExternalRepresentation(NULL, d, kCFStringEncodingUnicode);
    EXPECT_TRUE(CFEqual(back, CFSTR("abc")));
    CFRelease(back);
    CFRelease(d);

    // The length stands beside the bytes because they contain zeros, at which a C string would
    // end.
    struct { const char* bytes; size_t n; const char16_t* text; } cases[] = {
        { "\xFE\xFF\0a\0b", 6, u"ab" },
        { "\xFF\xFE" "a\0b\0", 6, u"ab" },
        { "\0a\0b", 4, u"ab" },  // no BOM: big-endian
    };
    for (auto& c : cases) {
        CFDataRef data = CFDataCreate(NULL, (const UInt8*)c.bytes, c.n);
        CFStringRef s = CFStringCreateFromExternalRepresentation(NULL, data, kCFStringEncodingUnicode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Chars(s), std::u16string(c.text));
        CFRelease(s);
        CFRelease(data);
    }
    // After the mark one byte is left, half a unit. That makes no string at all instead of a
    // shortened one.
    CFDataRef odd = CFDataCreate(NULL, (const UInt8*)"\xFF\xFE" "a", 3);
    EXPECT_EQ(CFStringCreateFromExternalRepresentation(NULL, odd, kCFStringEncodingUnicode), nullptr);
    CFRelease(odd);
}

// Released strings leave their blocks to the next strings of the thread
// that released them: a string made in such a block is the string made in a
// fresh one, for every length around the block sizes, ASCII or not (an old
// C string must not show through), also when the strings were made on
// another thread, and a thread may end with blocks left over.
TEST(CFStringBasics, StringsInReusedBlocksAreTheStringsMadeFresh)
{
    // The other units lie from 0xE0 to 0xEF, so they fit in a byte but are not ASCII. The seed
    // shifts the text: three ASCII units are "bcd" with seed 1 and "hij" with seed 7, so text left
    // over from an earlier string cannot pass for the new one.
    auto text = [](size_t length, bool ascii, char16_t seed) {
        std::u16string t;
        for (size_t i = 0; i < length; i++)
            t += (char16_t)(ascii ? u'a' + (seed + i) % 26 : 0xE0 + (seed + i) % 16);
        return t;
    };
    auto check = [](CFStringRef s, const std::u16string& expected, bool ascii) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Chars(s), expected);
        const char* pointer = CFStringGetCStringPtr(s, kCFStringEncodingASCII);
        EXPECT_EQ(pointer != nullptr, ascii);
        if (pointer != nullptr) {
            // The pointer is read up to its NUL, so the tail of a longer earlier text would show
            // here. Narrowing each unit to a char loses nothing, as this point is reached with
            // ASCII text.
            EXPECT_EQ(std::string(pointer), std::string(expected.begin(), expected.end()));
        }
    };
    std::vector<CFStringRef> made;
    // The vector is filled on the maker thread and read here after join, so it needs no lock. Each
    // temporary text lives until the create call that reads it has returned.
    std::thread maker([&] {
        for (size_t length = 0; length <= 41; length++)
            for (bool ascii : { true, false })
                made.push_back(CFStringCreateWithCharacters(NULL, (const UniChar*)text(length, ascii, 1).data(), length));
    });
    maker.join();
    // Released here, the blocks come back for the strings made here next.
    for (CFStringRef s : made)
        CFRelease(s);
    for (size_t length = 0; length <= 41; length++) {
        for (bool ascii : { false, true }) {
            SCOPED_TRACE(testing::Message() << length << (ascii ? " ASCII" : " other") << " units");
            std::u16string const expected = text(length, ascii, 7);
            CFStringRef s = CFStringCreateWithCharacters(NULL, (const UniChar*)expected.data(), length);
            // The empty text is ASCII too.
            check(s, expected, ascii || length == 0);
            // The same units passed as bytes, two for each unit, which presumes a little-endian
            // machine. The first string is still alive, so the copy cannot be using its block.
            CFStringRef copy = CFStringCreateWithBytes(NULL, (const UInt8*)expected.data(), length * 2,
                                                       kCFStringEncodingUTF16LE, false);
            EXPECT_TRUE(CFEqual(s, copy));
            CFRelease(copy);
            CFRelease(s);
        }
    }
    // A thread that ends holding released blocks gives them back.
    std::thread dropper([&] {
        // Each string is released before the next is made, and the last release comes just before
        // the thread ends. Nothing is compared here; the test is that the thread ends without a
        // crash or a sanitizer report.
        for (int round = 0; round < 3; round++)
            for (size_t length = 0; length <= 41; length++)
                CFRelease(CFStringCreateWithCharacters(NULL, (const UniChar*)text(length, true, 3).data(), length));
    });
    dropper.join();
}

#if NUV_ADDRESS_SANITIZER
// Under the address sanitizer a released string's block is not kept for the
// next string of its size: reading the released string is reported, even
// after a string of the same size has been made.
TEST(CFStringBasicsDeathTest, AReleasedStringStaysFreedForTheSanitizer)
{
    // In this style the child process runs the test program anew up to this test instead of going
    // on from a fork, so threads of earlier tests do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the read of the released string does not disturb
    // this one. Both names have ten characters, so the second string asks for the same size as the
    // first. The pattern is looked for in what the child writes to stderr.
    EXPECT_DEATH(
        {
            CFStringRef released = CFStringCreateWithCString(NULL, "alpha-name", kCFStringEncodingASCII);
            CFRelease(released);
            CFStringRef next = CFStringCreateWithCString(NULL, "bravo-name", kCFStringEncodingASCII);
            // The released string would read "bravo-name".
            char text[32] = "";
            CFStringGetCString(released, text, sizeof text, kCFStringEncodingASCII);
            CFRelease(next);
        },
        "heap-use-after-free");
}
#endif

TEST(CFStringEncodings, SystemEncodingAndCompatibleEncodings)
{
    EXPECT_EQ(CFStringGetSystemEncoding(), (CFStringEncoding)kCFStringEncodingMacRoman);
    // The system encoding belongs to the whole process. It is set back to Mac Roman below because
    // other tests count on it: Format reads a %s argument with it.
    NUVSetSystemEncoding(kCFStringEncodingWindowsLatin1);
    EXPECT_EQ(CFStringGetSystemEncoding(), (CFStringEncoding)kCFStringEncodingWindowsLatin1);
    NUVSetSystemEncoding(kCFStringEncodingMacRoman);
    EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8), (CFStringEncoding)256);
    EXPECT_EQ(CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingShiftJIS), (CFStringEncoding)kCFStringEncodingMacJapanese);
    // Three bytes for each UTF-16 unit is the worst case in UTF-8: a surrogate pair takes four
    // bytes, but it is two units and so is allowed six.
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_TRUE(CFEqual(CFStringConvertEncodingToIANACharSetName(kCFStringEncodingMacRoman), CFSTR("macintosh")));
}

TEST(CFStringBasics, PascalStringsAndCStringPointers)
{
    // The first byte is the length, 5, and five characters follow. The escape \x8A ends at the l,
    // which is no hex digit; in Mac Roman it is U+00E4.
    const unsigned char p[] = "\x05h\x8Allo";
    CFStringRef s = CFStringCreateWithPascalString(NULL, p, kCFStringEncodingMacRoman);
    EXPECT_EQ(Chars(s), u"h\u00E4llo");
    Str255 out;
    ASSERT_TRUE(CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingMacRoman));
    EXPECT_EQ(memcmp(out, p, 6), 0);
    unsigned char small[5];
    // The length byte and five characters need six bytes, so a buffer of five is refused.
    EXPECT_FALSE(CFStringGetPascalString(s, small, sizeof small, kCFStringEncodingMacRoman));
    // Not ASCII: no direct pointer; ASCII constants have one.
    EXPECT_EQ(CFStringGetCStringPtr(s, kCFStringEncodingMacRoman), nullptr);
    ASSERT_NE(CFStringGetCStringPtr(CFSTR("plain"), kCFStringEncodingMacRoman), nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(CFSTR("plain"), kCFStringEncodingMacRoman), "plain");
    CFRelease(s);
}

TEST(CFStringBasics, ConstantsAreInternedAndImmortal)
{
    CFStringRef a = CFSTR("interned");
    EXPECT_EQ(a, CFSTR("interned"));
    EXPECT_NE(a, CFSTR("other"));
    CFRelease(a);  // an over-release does not free it
    EXPECT_EQ(CFStringGetLength(a), 8);

    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes its own slot,
    // so they share nothing but the constant. Whichever comes first, all eight must get the same
    // pointer.
    std::vector<CFStringRef> seen(8);
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&seen, i] { seen[i] = CFSTR("from a thread"); });
    for (auto& t : threads)
        t.join();
    for (CFStringRef s : seen)
        EXPECT_EQ(s, seen[0]);
}

TEST(CFStringBasics, Format)
{
    // The strings are all made while the table is built; the loop below checks and releases them.
    // In the row with -2147483647 - 1 the width is the smallest int, which has no positive
    // counterpart, and the number comes out unpadded, while the width 3 with a minus flag pads on
    // the right. %05d counts the sign in its five places: -0012. An unknown conversion and a lone
    // percent sign at the end are copied as they stand.
    struct { CFStringRef got; const char* want; } cases[] = {
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%d|%5d|%-4d|%05d"), 42, 7, 3, -12), "42|    7|3   |-0012" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%ld %u %x %X"), (long)1 << 40, 4000000000u, 255, 255), "1099511627776 4000000000 ff FF" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%.2f %6.1f %g"), 3.14159, 2.5, 0.5), "3.14    2.5 0.5" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("<%@> <%@> %%"), CFSTR("obj"), NULL), "<obj> <(null)> %" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%s|%.3s|%6s"), "abc", "abcdef", "r"), "abc|abc|     r" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%2$@ %1$d"), 5, CFSTR("five")), "five 5" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%*d|%c"), 4, 9, 'z'), "   9|z" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%-*d|%*d|"), 3, 1, -2147483647 - 1, 2), "1  |2|" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%q %"), 1), "%q %" },
        { CFStringCreateWithFormat(NULL, NULL, CFSTR("%@"), CFSTR("\u00E9t\u00E9")), "\xC3\xA9t\xC3\xA9" },
    };
    for (auto& c : cases) {
        ASSERT_NE(c.got, nullptr);
        EXPECT_EQ(Utf8(c.got), c.want);
        CFRelease(c.got);
    }
    // %s reads bytes in the system encoding (Mac Roman here).
    CFStringRef s = CFStringCreateWithFormat(NULL, NULL, CFSTR("%s"), "\x8E");
    EXPECT_EQ(Chars(s), u"\u00E9");
    CFRelease(s);
    CFMutableStringRef m = CFStringCreateMutable(NULL, 0);
    CFStringAppendFormat(m, NULL, CFSTR("%d-%@"), 1, CFSTR("x"));
    CFStringAppendFormat(m, NULL, CFSTR("/%d"), 2);
    EXPECT_EQ(Utf8(m), "1-x/2");
    CFRelease(m);
}

TEST(CFStringBasics, CompareFindAndValues)
{
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), 0), kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    // The pairs differ in case in both directions and lie outside ASCII, so folding must cover
    // both strings and more than A to Z.
    EXPECT_EQ(CFStringCompare(CFSTR("\u00C9t\u00E9"), CFSTR("\u00E9T\u00C9"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    // Runs of digits compare as numbers, 9 before 10. Compared by character, '9' would come after
    // '1'.
    EXPECT_EQ(CFStringCompare(CFSTR("file9"), CFSTR("file10"), kCFCompareNumerically), kCFCompareLessThan);
    // Case pairs are not at a fixed distance: U+0178 goes with U+00FF, while U+0141 and U+0104 go
    // with the unit right after them. The next check shows the other side: U+0178 and U+0179 are
    // neighbours and differ in the lowest bit, but they are no pair.
    EXPECT_EQ(CFStringCompare(CFSTR("\u0178\u0141\u0104"), CFSTR("\u00FF\u0142\u0105"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_NE(CFStringCompare(CFSTR("\u0178"), CFSTR("\u0179"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("ab"), CFSTR("abc"), 0), kCFCompareLessThan);

    CFRange r = CFStringFind(CFSTR("one two two"), CFSTR("TWO"), kCFCompareCaseInsensitive);
    EXPECT_EQ(r.location, 4);
    // A backward search finds the last match, but its location is still counted from the start:
    // the second "two" begins at 8.
    r = CFStringFind(CFSTR("one two two"), CFSTR("two"), kCFCompareBackwards);
    EXPECT_EQ(r.location, 8);
    r = CFStringFind(CFSTR("one"), CFSTR("x"), 0);
    EXPECT_EQ(r.location, kCFNotFound);
    EXPECT_TRUE(CFStringHasPrefix(CFSTR("*PPD-Adobe"), CFSTR("*PPD")));
    EXPECT_TRUE(CFStringHasSuffix(CFSTR("name.plist"), CFSTR(".plist")));
    // The suffix is longer than the string, which must give false and not a look before the start.
    EXPECT_FALSE(CFStringHasSuffix(CFSTR("a"), CFSTR("ba")));

    // Leading blanks and a sign are accepted and the number ends at the first character that is no
    // digit. Text with no number gives 0, and a number too large for 32 bits stays at 2147483647.
    EXPECT_EQ(CFStringGetIntValue(CFSTR("  -42abc")), -42);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("x1")), 0);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("99999999999")), 2147483647);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR(" 2.5e1")), 25.0);

    // Two separators in a row enclose an empty piece, and blanks are kept: the pieces are "a", "
    // b", "" and " c".
    CFArrayRef parts = CFStringCreateArrayBySeparatingStrings(NULL, CFSTR("a, b,, c"), CFSTR(","));
    ASSERT_EQ(CFArrayGetCount(parts), 4);
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(parts, 1), CFSTR(" b")));
    EXPECT_TRUE(CFEqual(CFArrayGetValueAtIndex(parts, 2), CFSTR("")));
    CFRelease(parts);
}

TEST(CFStringBasics, Mutation)
{
    CFMutableStringRef m = CFStringCreateMutableCopy(NULL, 0, CFSTR("Hello"));
    CFStringAppend(m, CFSTR(", "));
    CFStringAppendCString(m, "w\x8Frld", kCFStringEncodingMacRoman);
    EXPECT_EQ(Chars(m), u"Hello, w\u00E8rld");
    // The source grows while it is being read, so the append has to go by the length at the start:
    // 12 units become 24.
    CFStringAppend(m, m);  // appending itself
    EXPECT_EQ(CFStringGetLength(m), 24);
    CFStringReplaceAll(m, CFSTR("a-b-c"));
    // The replacement contains the text searched for, so the search has to go on behind what was
    // inserted. The result is the number of replacements, one for each of the two hyphens.
    EXPECT_EQ(CFStringFindAndReplace(m, CFSTR("-"), CFSTR("+-+"), CFRangeMake(0, CFStringGetLength(m)), 0), 2);
    EXPECT_EQ(Utf8(m), "a+-+b+-+c");
    CFStringReplace(m, CFRangeMake(0, 1), CFSTR("AA"));
    // Location 100 lies far outside the ten units; the call leaves the string as it is.
    CFStringReplace(m, CFRangeMake(100, 1), CFSTR("ignored"));
    EXPECT_EQ(Utf8(m), "AA+-+b+-+c");
    // The copy of a mutable string has to be a snapshot: the "!" appended next shows in m and not
    // here.
    CFStringRef copy = CFStringCreateCopy(NULL, m);
    CFStringAppend(m, CFSTR("!"));
    EXPECT_EQ(Utf8(copy), "AA+-+b+-+c");
    CFStringRef sub = CFStringCreateWithSubstring(NULL, copy, CFRangeMake(2, 3));
    EXPECT_EQ(Utf8(sub), "+-+");
    // The range would end at 13 in a string of 10 units. The answer is NULL, not the two units
    // that exist.
    EXPECT_EQ(CFStringCreateWithSubstring(NULL, copy, CFRangeMake(8, 5)), nullptr);
    // An immutable string does not change.
    CFStringAppend((CFMutableStringRef)copy, CFSTR("x"));
    EXPECT_EQ(CFStringGetLength(copy), 10);
    CFRelease(sub);
    CFRelease(copy);
    CFRelease(m);
}

} // namespace
