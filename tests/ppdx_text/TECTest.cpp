// The Text Encoding Conversion Manager substitute: conversions, the statuses
// that ask the caller to grow its buffer, and characters cut between calls.
#include <Carbon/TextEncodingConverter.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Laid out as base in the low 16 bits and format from bit 26 up, with the variant bits left at
// zero. It names UTF-8 explicitly because the base 0x0100 alone does not say which Unicode format
// is meant.
const TextEncoding kUTF8 = 0x0100 | (kUnicodeUTF8Format << 26);

// Converts in one go with a generous buffer; returns the status.
OSStatus ConvertAll(TextEncoding from, TextEncoding to, const std::string& in, std::string& out)
{
    TECObjectRef tec = NULL;
    OSStatus status = TECCreateConverter(&tec, from, to);
    // No converter exists after a failed create, so there is nothing to dispose of, and out keeps
    // what the caller had in it.
    if (status != noErr)
        return status;
    // Four output bytes per input byte keep the buffer-full status out of these conversions. The
    // extra 16 leave room for the flush and keep the buffer from being empty when the input is: 4
    // bytes in give 32.
    std::vector<UInt8> buffer(in.size() * 4 + 16);
    ByteCount read = 0, written = 0, flushed = 0;
    status = TECConvertText(tec, reinterpret_cast<ConstTextPtr>(in.data()), in.size(), &read, buffer.data(),
                            buffer.size(), &written);
    // The flush writes behind the converted bytes and reports a character still cut at the end of
    // the text. After a failed conversion it is skipped and flushed stays 0, so out holds just
    // what was converted before the error.
    if (status == noErr)
        status = TECFlushText(tec, buffer.data() + written, buffer.size() - written, &flushed);
    out.assign(reinterpret_cast<char*>(buffer.data()), written + flushed);
    TECDisposeConverter(tec);
    return status;
}

} // namespace

TEST(TECTest, EncodingValuesKeepBaseVariantAndFormat)
{
    TextEncoding e = CreateTextEncoding(0x0100, 0, kUnicodeUTF8Format);
    EXPECT_EQ(0x0100u, GetTextEncodingBase(e));
    EXPECT_EQ((TextEncodingFormat)kUnicodeUTF8Format, GetTextEncodingFormat(e));
    // With variant and format zero the value is the bare base, which is why the plain encoding
    // constants can be passed as they are.
    EXPECT_EQ(0x0201u, CreateTextEncoding(0x0201, 0, 0));
}

TEST(TECTest, ConvertsEveryPPDEncodingToUTF8)
{
    struct Case {
        TextEncoding from;
        std::string in;
        std::string utf8;
    } cases[] = {
        {kTextEncodingMacRoman, "caf\x8e", "caf\xc3\xa9"},
        {kTextEncodingISOLatin1, "caf\xe9", "caf\xc3\xa9"},
        {kTextEncodingISOLatin2, "\xb1", "\xc4\x85"},            // a ogonek
        {kTextEncodingISOLatin5, "\xfd", "\xc4\xb1"},            // dotless i
        {kTextEncodingWindowsLatin1, "\x80", "\xe2\x82\xac"},    // euro sign
        {kTextEncodingShiftJIS, "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        {kUTF8, "\xc3\xa9", "\xc3\xa9"},
    };
    // The checks are non-fatal and print the encoding number, so one failing row does not hide the
    // others.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(noErr, ConvertAll(c.from, kUTF8, c.in, out)) << c.from;
        EXPECT_EQ(c.utf8, out) << c.from;
    }
}

TEST(TECTest, UnknownEncodingHasNoPath)
{
    // Starts as a non-null dummy, so that the NULL check below proves the failed create cleared
    // the handle.
    TECObjectRef tec = reinterpret_cast<TECObjectRef>(1);
    EXPECT_EQ(kTECNoConversionPathErr, TECCreateConverter(&tec, 0x7777, kUTF8));
    EXPECT_EQ(NULL, tec);
    EXPECT_EQ(paramErr, TECCreateConverter(NULL, 0, kUTF8));
}

TEST(TECTest, FullOutputLetsTheCallerGrowAndContinue)
{
    TECObjectRef tec = NULL;
    ASSERT_EQ(noErr, TECCreateConverter(&tec, kTextEncodingMacRoman, kUTF8));
    const std::string in(100, '\x8e'); // 100 e-acute, 200 bytes out
    UInt8 small[2];
    ByteCount read = 9, written = 9;
    // Two bytes would hold one e-acute, yet a buffer this small gets its own status and no input
    // is consumed. The loop below can therefore start at offset 0 with the same converter.
    EXPECT_EQ(kTECBufferBelowMinimumSizeErr,
              TECConvertText(tec, reinterpret_cast<ConstTextPtr>(in.data()), in.size(), &read, small, 2, &written));
    EXPECT_EQ(0u, read);
    std::string out;
    size_t offset = 0;
    UInt8 chunk[16];
    OSStatus status;
    // A full buffer is a normal step here: keep what was written, move on by what was read, call
    // again. A 16-byte chunk holds at most eight two-byte characters, so 100 characters take at
    // least 13 rounds.
    do {
        status = TECConvertText(tec, reinterpret_cast<ConstTextPtr>(in.data()) + offset, in.size() - offset, &read,
                                chunk, sizeof chunk, &written);
        ASSERT_TRUE(status == noErr || status == kTECOutputBufferFullStatus) << status;
        out.append(reinterpret_cast<char*>(chunk), written);
        offset += read;
    } while (status == kTECOutputBufferFullStatus);
    EXPECT_EQ(in.size(), offset);
    EXPECT_EQ(200u, out.size());
    EXPECT_EQ("\xc3\xa9", out.substr(198));
    TECDisposeConverter(tec);
}

TEST(TECTest, CharacterCutBetweenCallsIsKept)
{
    TECObjectRef tec = NULL;
    ASSERT_EQ(noErr, TECCreateConverter(&tec, kTextEncodingShiftJIS, kUTF8));
    const UInt8 text[] = {0x93, 0xfa, 0x96, 0x7b};
    UInt8 out[32];
    ByteCount read = 0, w1 = 0, w2 = 0;
    // Three bytes are one whole character and the first half of the next. The half counts as read
    // because the converter keeps it, so the caller must go on at text + 3 and not send it again.
    ASSERT_EQ(noErr, TECConvertText(tec, text, 3, &read, out, sizeof out, &w1));
    EXPECT_EQ(3u, read);
    ASSERT_EQ(noErr, TECConvertText(tec, text + 3, 1, &read, out + w1, sizeof out - w1, &w2));
    EXPECT_EQ(1u, read);
    EXPECT_EQ(std::string("\xe6\x97\xa5\xe6\x9c\xac"), std::string(reinterpret_cast<char*>(out), w1 + w2));
    // A character still cut when the text ends is malformed.
    ASSERT_EQ(noErr, TECConvertText(tec, text, 1, &read, out, sizeof out, &w1));
    // The convert call accepted the lone first half, since more input could have followed. Only
    // the flush knows that the text is over.
    EXPECT_EQ(kTextMalformedInputErr, TECFlushText(tec, out, sizeof out, &w2));
    TECDisposeConverter(tec);
}

TEST(TECTest, MalformedInputStopsWithCounts)
{
    TECObjectRef tec = NULL;
    ASSERT_EQ(noErr, TECCreateConverter(&tec, kUTF8, kTextEncodingMacRoman));
    const UInt8 text[] = {'a', 'b', 0xff, 'c'};
    UInt8 out[32];
    ByteCount read = 0, written = 0;
    EXPECT_EQ(kTextMalformedInputErr, TECConvertText(tec, text, sizeof text, &read, out, sizeof out, &written));
    // The counts stop right before the bad byte: read is 2, the index of 0xff, and the 'c' behind
    // it is not touched.
    EXPECT_EQ(2u, read);
    EXPECT_EQ(2u, written);
    TECDisposeConverter(tec);
}

// However the last converter of a pair of encodings was left (a character
// cut, output full, malformed input), the next one of the pair starts fresh,
// also when the converters change threads on the way.
TEST(TECTest, NextConverterOfAPairStartsFresh)
{
    const UInt8 cut[] = {0x93};                   // first half of a Shift-JIS character
    const UInt8 bad[] = {0x93, 0xfa, 0xff, 0xff}; // a character, then no character
    const UInt8 two[] = {0x93, 0xfa, 0x96, 0x7b}; // two characters
    const std::string kanji = "\xe6\x97\xa5\xe6\x9c\xac";
    for (int leftWith = 0; leftWith < 3; ++leftWith) {
        TECObjectRef tec = NULL;
        ASSERT_EQ(noErr, TECCreateConverter(&tec, kTextEncodingShiftJIS, kUTF8));
        UInt8 out[8];
        ByteCount read = 0, written = 0;
        // None of the three cases flushes, so the converter is disposed of in the state its last
        // call left. In the second, 4 bytes take the first three-byte character but not the other.
        if (leftWith == 0)
            EXPECT_EQ(noErr, TECConvertText(tec, cut, sizeof cut, &read, out, sizeof out, &written));
        else if (leftWith == 1)
            EXPECT_EQ(kTECOutputBufferFullStatus,
                      TECConvertText(tec, two, sizeof two, &read, out, 4, &written)); // room for one
        else
            EXPECT_EQ(kTextMalformedInputErr, TECConvertText(tec, bad, sizeof bad, &read, out, sizeof out, &written));
        // Disposed of on another thread; the next ones are made on both.
        std::thread([tec] { TECDisposeConverter(tec); }).join();
        std::string here, there;
        // A 0x93 left over from the first case would pair with the first byte here and shift all
        // that follow, so the exact text shows that no state came along.
        EXPECT_EQ(noErr, ConvertAll(kTextEncodingShiftJIS, kUTF8, "\x93\xfa\x96\x7b", here)) << leftWith;
        EXPECT_EQ(kanji, here) << leftWith;
        // Starts as an error, so noErr can only come from the conversion in the thread. The join
        // makes status and there ready to read.
        OSStatus status = paramErr;
        std::thread([&] { status = ConvertAll(kTextEncodingShiftJIS, kUTF8, "\x93\xfa\x96\x7b", there); }).join();
        EXPECT_EQ(noErr, status) << leftWith;
        EXPECT_EQ(kanji, there) << leftWith;
    }
    // Two converters of one pair alive at once keep their own cut characters.
    TECObjectRef a = NULL, b = NULL;
    ASSERT_EQ(noErr, TECCreateConverter(&a, kTextEncodingShiftJIS, kUTF8));
    ASSERT_EQ(noErr, TECCreateConverter(&b, kTextEncodingShiftJIS, kUTF8));
    const UInt8 text[] = {0x93, 0xfa, 0x96, 0x7b};
    UInt8 outA[16], outB[16];
    ByteCount read = 0, a1 = 0, a2 = 0, b1 = 0;
    ASSERT_EQ(noErr, TECConvertText(a, text, 1, &read, outA, sizeof outA, &a1));
    // Converter a is holding 0x93 at this point. If the two shared state, b would see 0x93 0x96
    // 0x7b instead of its own whole character.
    ASSERT_EQ(noErr, TECConvertText(b, text + 2, 2, &read, outB, sizeof outB, &b1));
    ASSERT_EQ(noErr, TECConvertText(a, text + 1, 1, &read, outA + a1, sizeof outA - a1, &a2));
    EXPECT_EQ(std::string("\xe6\x97\xa5"), std::string(reinterpret_cast<char*>(outA), a1 + a2));
    EXPECT_EQ(std::string("\xe6\x9c\xac"), std::string(reinterpret_cast<char*>(outB), b1));
    TECDisposeConverter(a);
    TECDisposeConverter(b);
}

TEST(TECTest, TextToUnicodeGivesNativeUTF16)
{
    TextToUnicodeInfo info = NULL;
    ASSERT_EQ(noErr, CreateTextToUnicodeInfoByEncoding(kTextEncodingShiftJIS, &info));
    const char text[] = "A\x93\xfa";
    UniChar units[8];
    ByteCount read = 0, length = 0;
    ItemCount offsets = 5;
    // Sizes are in bytes, not UniChars: the output room is 16, and the two units written give a
    // length of 4. The input length 3 leaves out the literal's closing zero.
    EXPECT_EQ(noErr, ConvertFromTextToUnicode(info, 3, text, 0, 0, NULL, &offsets, NULL, sizeof units, &read,
                                              &length, units));
    EXPECT_EQ(3u, read);
    ASSERT_EQ(4u, length);
    // The text comes first, with no byte order mark before it, and comparing whole units checks
    // the host's byte order.
    EXPECT_EQ(0x41, units[0]);
    EXPECT_EQ(0x65E5, units[1]);
    EXPECT_EQ(0u, offsets);
    // Too small an output: the caller learns how far it got.
    EXPECT_EQ(kTECOutputBufferFullStatus,
              ConvertFromTextToUnicode(info, 3, text, 0, 0, NULL, NULL, NULL, 2, &read, &length, units));
    // Two bytes hold just the 'A', so read points at the start of the two-byte character and never
    // into its middle.
    EXPECT_EQ(1u, read);
    EXPECT_EQ(2u, length);
    EXPECT_EQ(noErr, DisposeTextToUnicodeInfo(&info));
    EXPECT_EQ(NULL, info);
}

TEST(TECTest, ScriptInfoUpgrades)
{
    // A value no check expects, so the 0 below, which is Mac Roman, must have been written by the
    // call.
    TextEncoding e = 77;
    EXPECT_EQ(noErr, UpgradeScriptInfoToTextEncoding(smRoman, kTextLanguageDontCare, kTextRegionDontCare, NULL, &e));
    EXPECT_EQ(0u, e);
    // For the system script just the status is checked; which encoding it gives is left open.
    EXPECT_EQ(noErr,
              UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare, kTextRegionDontCare, NULL, &e));
    EXPECT_EQ(paramErr, UpgradeScriptInfoToTextEncoding(smRoman, 0, 0, NULL, NULL));
}
