// PPD text conversion: hex substrings, the "*LanguageEncoding" table, each
// encoding into CFStrings, the fallback for unknown encodings, and C strings
// in the system encoding.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "HexLanguageExceptions.h"
#include "PPDStream.h"
#include "PPDX.h"
#include "TextConverter.h"

namespace {

// A document base that only holds header values.
class HeaderOnly : public PPDX {
public:
    virtual void Parse() {}
    // The keyword ends at the first blank, tab or colon, and ParsePSKeywords reads the value from
    // where the same stream then stands. ASSERT_TRUE leaves only this method, so the calling test
    // goes on after a failed token.
    void Header(char const* line)
    {
        PPDStream stream(line, (long)strlen(line));
        char token[256];
        ASSERT_TRUE(NextToken(stream, token, " \t:", true));
        ParsePSKeywords(stream, token);
    }
    // Stays null until both language lines have been read. A later header line can make a new
    // converter, so ask again after each Header call instead of keeping the pointer.
    TextConverter* Converter() { return mConverter; }
};

// Gives readable markers instead of a crash, so a failed conversion shows up in the comparison.
// The string stays the caller's to release. The buffer must hold the UTF-8 form and its NUL; a
// longer result would read as "(unconvertible)".
std::string UTF8(__CFString const* string)
{
    if (string == NULL)
        return "(null)";
    char buffer[2048];
    if (!CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer;
}

// Decodes a copy that includes the NUL into a buffer of equal size, which is enough because a
// group only shrinks: "A<42>" takes 6 bytes and "AB" takes 3. The returned count includes the NUL,
// so it is compared with strlen + 1. A text with <00> would fail that check, as strlen stops at
// the decoded zero.
std::string Dehex(char const* text)
{
    std::vector<char> in(text, text + strlen(text) + 1);
    std::vector<char> out(in.size());
    long written = TextConverter::DehexBufferFill(in.data(), out.data());
    EXPECT_EQ((long)strlen(out.data()) + 1, written) << text;
    return out.data();
}

} // namespace

// Blanks may stand between digits, even inside a pair, but not right before the '>'. Decoding
// stops at the first malformed group: "<41><" still turns its good first group into A, while in
// "ab<4>cd<41>" the good second group is left as text.
TEST(TextConverterTest, HexGroups)
{
    struct Case {
        char const* in;
        char const* out;
    } const cases[] = {
        {"A<42>C<44>", "ABCD"},
        {"plain text", "plain text"},
        {"x<4142 43>y", "xABCy"},
        {"<4 1>", "A"},
        {"<>", "<>"},          // empty group
        {"ab<4>cd<41>", "ab<4>cd<41>"}, // odd digits: the rest stays as it is
        {"<41 >", "<41 >"},    // a blank before the '>'
        {"a>b<41>", "a>b<41>"}, // the '>' comes first
        {"<4G>", "<4G>"},
        {"<41", "<41"},        // no '>'
        {"<41><", "A<"},
    };
    // Dehex returns a std::string, so the comparison is of characters and not of pointers.
    for (auto const& c : cases)
        EXPECT_EQ(c.out, Dehex(c.in)) << c.in;
}

// Names match exactly, case included: "ISOLatin1" gives 513 but "isolatin1" gives 65535, the
// answer for a name not in the table, for an empty name and for NULL.
TEST(TextConverterTest, LanguageEncodingTable)
{
    struct Case {
        char const* name;
        unsigned long encoding;
    } const cases[] = {
        {"ISOLatin1", 513}, {"ISOLatin2", 514}, {"ISOLatin5", 521},   {"JIS83-RKSJ", 2561},
        {"MacStandard", 0}, {"WindowsANSI", 1280}, {"None", 65535}, {"Unicode", 65535},
        {"isolatin1", 65535}, {"", 65535},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.encoding, TextConverter::LanguageStringToEncoding(c.name)) << c.name;
    EXPECT_EQ(65535u, TextConverter::LanguageStringToEncoding(NULL));
    // Looking up UTF-8 also prints a line, with the encoding in hex and then in decimal: 100 hex
    // is 256. The capture has to start before the call and is ended by reading it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(256u, TextConverter::LanguageStringToEncoding("UTF-8"));
    EXPECT_EQ("CFStringGetMostCompatibleMacStringEncoding theEncoding = 100 (256)\n",
              testing::internal::GetCapturedStdout());
}

// Each case goes the whole way from header lines to a CFString. The same letter is given as a raw
// byte and as hex, and in JIS83-RKSJ the two bytes 93 FA make one character, so hex must be
// decoded to bytes before the encoding is applied.
TEST(TextConverterTest, TranslationsInEveryEncoding)
{
    struct Case {
        char const* encoding;
        char const* text;
        char const* utf8;
    } const cases[] = {
        {"ISOLatin1", "Caf<E9>", "Caf\xc3\xa9"},
        {"ISOLatin1", "Caf\xe9", "Caf\xc3\xa9"},
        {"ISOLatin1", "Caf<E 9>", "Caf\xc3\xa9"},
        {"MacStandard", "Caf\x8e", "Caf\xc3\xa9"},
        {"MacStandard", "Caf<8E>", "Caf\xc3\xa9"},
        {"WindowsANSI", "<80> 5", "\xe2\x82\xac 5"},
        {"ISOLatin2", "<B1>", "\xc4\x85"},
        {"ISOLatin5", "\xfd", "\xc4\xb1"},
        {"JIS83-RKSJ", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"JIS83-RKSJ", "<93FA>A", "\xe6\x97\xa5" "A"},
        {"UTF-8", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"UTF-8", "<C3A9>", "\xc3\xa9"},
        // Encodings the table does not know keep their bytes as Mac Roman.
        {"None", "Caf\x8e", "Caf\xc3\xa9"},
        {"Unicode", "A<42>", "AB"},
        {"ISOLatinOne", "x", "x"},
    };
    for (auto const& c : cases) {
        HeaderOnly ppd;
        // The UTF-8 lookup prints to stdout, which would clutter the test output. The capture ends
        // before the assertion below, so a failure there cannot leave it running.
        testing::internal::CaptureStdout();
        ppd.Header((std::string("*LanguageEncoding: ") + c.encoding).c_str());
        ppd.Header("*LanguageVersion: German");
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, ppd.Converter()) << c.encoding;
        __CFString const* s = ppd.Converter()->ConvertToCFString(c.text, 256);
        EXPECT_EQ(c.utf8, UTF8(s)) << c.encoding << " " << c.text;
        // The returned string belongs to the caller, and CFRelease must not be given NULL, which a
        // failed conversion returns.
        if (s != NULL)
            CFRelease(s);
    }
}

// Translations with and without <hex> parts, short and longer than a PPD
// line: the string holds the decoded bytes up to the first NUL among them.
TEST(TextConverterTest, TranslationsOfEveryLengthWithAndWithoutHex)
{
    // With the 256 passed below, these 600 bytes still come back whole, so that argument is no
    // limit on the length of the text.
    std::string const longText(600, 'x');
    struct Case {
        std::string text;
        std::string utf8;
    } const cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a>b", "a>b"},
        {"ab<00>cd", "ab"},
        {"<41", "<41"},
        {longText, longText},
        {longText + "<41>", longText + "A"},
        {"<41>" + longText + "<e9>", "A" + longText + "\xc3\xa9"},
        {longText + "<4", longText + "<4"},
    };
    // "ab<00>cd" decodes to a, b, 0, c, d and the string ends after "ab". An unclosed "<4" at the
    // end of a long text stays as two plain characters.
    for (auto const& c : cases) {
        HeaderOnly ppd;
        ppd.Header("*LanguageEncoding: ISOLatin1");
        ppd.Header("*LanguageVersion: English");
        ASSERT_NE(nullptr, ppd.Converter());
        __CFString const* s = ppd.Converter()->ConvertToCFString(c.text.c_str(), 256);
        EXPECT_EQ(c.utf8, UTF8(s)) << c.text.substr(0, 20) << " (" << c.text.size() << " bytes)";
        if (s != NULL)
            CFRelease(s);
    }
    // Plain ASCII is the same string in every encoding, whichever way it is made.
    std::string ascii;
    // Starts at 1 because c_str() would end at a zero byte. The run holds '<', '=' and '>' in a
    // row, and since '=' is no hex digit that group stays as text.
    for (int b = 1; b < 0x80; ++b)
        ascii += (char)b;
    for (char const* encoding : {"ISOLatin1", "MacStandard", "WindowsANSI", "UTF-8", "ISOLatin2", "ISOLatin5", "None"}) {
        // The last two lengths differ by one: 510 bytes and a NUL make 511, while 511 bytes and a
        // NUL fill 512.
        for (std::string const& text : {ascii, std::string("x"), std::string(510, 'y'), std::string(511, 'z')}) {
            HeaderOnly ppd;
            testing::internal::CaptureStdout();
            ppd.Header((std::string("*LanguageEncoding: ") + encoding).c_str());
            ppd.Header("*LanguageVersion: English");
            testing::internal::GetCapturedStdout();
            ASSERT_NE(nullptr, ppd.Converter());
            __CFString const* s = ppd.Converter()->ConvertToCFString(text.c_str(), 256);
            CFStringRef plain = CFStringCreateWithBytes(kCFAllocatorDefault, (UInt8 const*)text.data(),
                                                        (CFIndex)text.size(), kCFStringEncodingASCII, false);
            // Must come before CFEqual, which does not accept NULL. CFEqual compares characters,
            // so the two strings may be stored differently and still be equal.
            ASSERT_NE(nullptr, s) << encoding;
            EXPECT_TRUE(CFEqual(s, plain)) << encoding << " " << text.size();
            EXPECT_EQ(CFStringGetLength(plain), CFStringGetLength(s));
            CFRelease(s);
            CFRelease(plain);
        }
    }
}

TEST(TextConverterTest, ConverterNeedsBothLanguageLinesAndIsMadeAgain)
{
    HeaderOnly ppd;
    ppd.Header("*LanguageEncoding: ISOLatin1");
    EXPECT_EQ(nullptr, ppd.Converter());
    ppd.Header("*LanguageVersion: English");
    TextConverter* first = ppd.Converter();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->ValidConverter());
    // A changed encoding after both lines takes effect at once, without a new version line. The
    // converter is fetched again because the old pointer may no longer be good. Byte 8E is an e
    // acute in Mac Roman but a control character in ISO Latin 1, so the result tells which
    // encoding was used.
    ppd.Header("*LanguageEncoding: MacStandard");
    ASSERT_NE(nullptr, ppd.Converter());
    __CFString const* s = ppd.Converter()->ConvertToCFString("\x8e", 256);
    EXPECT_EQ("\xc3\xa9", UTF8(s));
    CFRelease(s);
    EXPECT_STREQ("MacStandard", ppd.LanguageEncoding());
}

// With an unknown encoding there is a converter object, but ValidConverter is false.
// ConvertToCFString must still return a string, so callers need not test ValidConverter before
// asking for a name.
TEST(TextConverterTest, UnknownEncodingMakesNoConversionButStillNames)
{
    HeaderOnly ppd;
    ppd.Header("*LanguageEncoding: None");
    ppd.Header("*LanguageVersion: English");
    ASSERT_NE(nullptr, ppd.Converter());
    EXPECT_FALSE(ppd.Converter()->ValidConverter());
    __CFString const* s = ppd.Converter()->ConvertToCFString("Men<FC>", 256);
    EXPECT_EQ("Men\xc2\xb8", UTF8(s)); // 0xFC read as Mac Roman: a cedilla
    CFRelease(s);
}

TEST(TextConverterTest, InvalidBytesGiveNoString)
{
    // 256 is what the table gives for UTF-8 and 0 for MacStandard.
    unsigned long source = 256, destination = 0;
    TextConverter converter(source, destination);
    // The bytes FF and FE cannot occur in UTF-8, so the result is NULL. NULL text is not an error:
    // it gives an empty string, which the caller must release as well.
    EXPECT_EQ(nullptr, converter.ConvertToCFString("\xff\xfe", 256));
    __CFString const* empty = converter.ConvertToCFString(NULL, 256);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, CFStringGetLength(empty));
    CFRelease(empty);
}

TEST(TextConverterTest, ConvertInPlaceBetweenEncodings)
{
    unsigned long source = 513, destination = 0;
    TextConverter converter(source, destination);
    ASSERT_TRUE(converter.ValidConverter());
    // The text is decoded and converted in its own buffer: 7 characters shrink to 4, as <E9>
    // becomes the single Mac Roman byte 8E.
    char text[32] = "Caf<E9>";
    EXPECT_EQ(noErr, converter.Convert(text, sizeof text));
    EXPECT_STREQ("Caf\x8e", text);
    // A raw high byte makes the converter read the text as Mac Roman.
    char raw[8] = "\x8e";
    // Source and destination are now both Mac Roman, so the byte comes back unchanged.
    EXPECT_EQ(noErr, converter.Convert(raw, sizeof raw));
    EXPECT_STREQ("\x8e", raw);
    char empty[4] = "";
    // Empty text is reported with a code of its own, not with noErr, and differs from the paramErr
    // for a NULL buffer.
    EXPECT_EQ(5000, converter.Convert(empty, sizeof empty));
    EXPECT_EQ(paramErr, converter.Convert(NULL, 4));
}

// Expects Mac Roman as the system encoding, so a test that changes that encoding has to put it
// back.
TEST(TextConverterTest, CStringInTheSystemEncoding)
{
    CFStringRef e = CFStringCreateWithCString(kCFAllocatorDefault, "\xc3\xa9", kCFStringEncodingUTF8);
    char buffer[8];
    TextConverter::CFStringToCstring(e, buffer, sizeof buffer);
    EXPECT_STREQ("\x8e", buffer); // Mac Roman
    CFRelease(e);

    // This character has no Mac Roman form, so a substitute text is written, cut to fit: a size of
    // 4 leaves three letters and the NUL.
    UniChar kanji[] = {0x65E5};
    CFStringRef unconvertible = CFStringCreateWithCharacters(kCFAllocatorDefault, kanji, 1);
    char four[4];
    TextConverter::CFStringToCstring(unconvertible, four, sizeof four);
    EXPECT_STREQ("Tra", four);
    // A size of 1 has room only for the NUL, and a size of 0 must write nothing at all.
    char one[1] = {'x'};
    TextConverter::CFStringToCstring(unconvertible, one, 1);
    EXPECT_EQ(0, one[0]);
    char untouched[2] = {'x', 'y'};
    TextConverter::CFStringToCstring(unconvertible, untouched, 0);
    EXPECT_EQ('x', untouched[0]);
    CFRelease(unconvertible);
}

// The match is on the whole name and its case: "Bulg" is an exception, "Bulgarian" and "japanese"
// are not.
TEST(TextConverterTest, HexLanguageExceptions)
{
    HexLanguageExceptions exceptions;
    for (char const* name : {"Japanese", "ChineseTrad", "ChineseSimp", "Chinese", "Korean", "Czech", "Russian", "Bulg",
                             "Estonian", "Greek", "Hungarian", "Latvian", "Lithuanian", "Polish", "Romanian", "Slovak",
                             "Slovenian"})
        EXPECT_TRUE(exceptions.IsException(name)) << name;
    for (char const* name : {"English", "German", "japanese", "Bulgarian", ""})
        EXPECT_FALSE(exceptions.IsException(name)) << name;
}

TEST(TextConverterTest, FollowsTheSystemEncoding)
{
    // The system encoding is shared by the whole process. The checks up to the restore are
    // EXPECTs, which carry on after a failure, so the saved value is put back for other tests.
    CFStringEncoding saved = CFStringGetSystemEncoding();
    NUVSetSystemEncoding(kCFStringEncodingWindowsLatin1);
    EXPECT_EQ(1280u, TextConverter::GetCurrentEncoding());
    CFStringRef euro = CFStringCreateWithCString(kCFAllocatorDefault, "\xe2\x82\xac", kCFStringEncodingUTF8);
    char buffer[4];
    TextConverter::CFStringToCstring(euro, buffer, sizeof buffer);
    EXPECT_STREQ("\x80", buffer);
    CFRelease(euro);
    NUVSetSystemEncoding(saved);
    EXPECT_EQ((unsigned long)saved, TextConverter::GetCurrentEncoding());
}
