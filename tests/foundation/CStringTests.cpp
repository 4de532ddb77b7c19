#include "CError.h"
#include "CString.h"

#include <string>
#include <vector>

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CString, AppendWorksInPlaceAndReturnsTheStringItself)
{
    CString s("abc");
    CString& result = s + "def";
    EXPECT_EQ(&result, &s);
    EXPECT_STREQ(s, "abcdef");
    EXPECT_EQ(s.Size(), 6u);

    CString none;
    none + "";
    EXPECT_EQ(static_cast<char const*>(none), nullptr);
    none + "x";
    EXPECT_STREQ(none, "x");
    EXPECT_EQ(none.Size(), 1u);

    // Chaining builds "keyword option".
    CString line("*PageSize");
    line + " " + "A4";
    EXPECT_STREQ(line, "*PageSize A4");
}

TEST(CString, SurvivesAssignmentFromItselfOrFromInsideItself)
{
    CString s("abcdef");
    s = static_cast<char const*>(s);
    EXPECT_STREQ(s, "abcdef");
    CString& self = s;
    s = self;
    EXPECT_STREQ(s, "abcdef");
    s = static_cast<char const*>(s) + 2;
    EXPECT_STREQ(s, "cdef");
    EXPECT_EQ(s.Size(), 4u);
    s + static_cast<char const*>(s);
    EXPECT_STREQ(s, "cdefcdef");

    s = static_cast<char const*>(nullptr);
    EXPECT_EQ(static_cast<char const*>(s), nullptr);
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_TRUE(s.Empty());
}

TEST(CString, ComparesBytesButContainsIgnoresCase)
{
    CString s("Hello World");
    EXPECT_TRUE(s.Contains("WORLD"));
    EXPECT_TRUE(s.Contains("lo w"));
    EXPECT_FALSE(s.Contains("worlds"));
    EXPECT_FALSE(s == "hello world");
    EXPECT_TRUE(s == "Hello World");
    EXPECT_TRUE(CString() == "");
    EXPECT_TRUE(CString() == CString(""));
    EXPECT_FALSE(CString().Contains(""));

    // Bytes above 0x7F are plain bytes: they match themselves.
    CString high("Caf\xE9 \xFF");
    EXPECT_TRUE(high.Contains("F\xE9"));
    EXPECT_TRUE(high.Contains("\xFF"));
    EXPECT_FALSE(high.Contains("\xC9"));
}

TEST(CString, ReplaceRemoveAndInsertEditTheOwnBuffer)
{
    CString s("a-b-c");
    s.Replace(CString("-"), CString("=="));
    EXPECT_STREQ(s, "a==b-c");
    EXPECT_EQ(s.Size(), 6u);
    s.Replace(CString("=="), CString(""));
    EXPECT_STREQ(s, "ab-c");
    s.Replace(CString("zz"), CString("y"));
    EXPECT_STREQ(s, "ab-c");

    char* at = const_cast<char*>(static_cast<char const*>(s)) + 1;
    s.Remove(at, 2);
    EXPECT_STREQ(s, "ac");
    EXPECT_EQ(s.Size(), 2u);
    char text[] = "XY";
    s.Insert(const_cast<char*>(static_cast<char const*>(s)) + 1, text);
    EXPECT_STREQ(s, "aXYc");
    EXPECT_EQ(s.Size(), 4u);

    CString none;
    none.Insert(nullptr, text);
    none.Replace(CString("a"), CString("b"));
    EXPECT_EQ(static_cast<char const*>(none), nullptr);
}

// Short texts are kept inside the string and longer ones on the heap; every
// edit must give the same bytes whichever side of that line the text starts
// or ends on, also when the new text comes from the string itself.
TEST(CString, EditsGiveTheSameBytesForShortAndLongTexts)
{
    for (size_t length = 0; length <= 48; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        SCOPED_TRACE(length);

        CString s(text.c_str());
        EXPECT_STREQ(s, text.c_str());
        EXPECT_EQ(s.Size(), length);
        CString copy(s);
        EXPECT_STREQ(copy, text.c_str());
        EXPECT_NE(static_cast<char const*>(copy), static_cast<char const*>(s));

        CString doubled(s);
        doubled + static_cast<char const*>(doubled);
        EXPECT_STREQ(doubled, (text + text).c_str());
        EXPECT_EQ(doubled.Size(), 2 * length);

        // From the middle of its own text, then back to a long text.
        CString tail(doubled);
        tail = static_cast<char const*>(tail) + length;
        EXPECT_STREQ(tail, text.c_str());
        tail = static_cast<char const*>(doubled);
        EXPECT_STREQ(tail, (text + text).c_str());

        CString inserted(s);
        char* middle = const_cast<char*>(static_cast<char const*>(inserted)) + length / 2;
        std::string own(static_cast<char const*>(inserted));
        inserted.Insert(middle, const_cast<char*>(static_cast<char const*>(inserted)));
        std::string expected = length == 0 ? std::string() : own.substr(0, length / 2) + own + own.substr(length / 2);
        EXPECT_STREQ(inserted, expected.c_str());
        EXPECT_EQ(inserted.Size(), expected.size());

        CString replaced(doubled);
        replaced.Replace(CString(text.c_str()), CString("#"));
        std::string afterReplace = length == 0 ? text + text : "#" + text;
        EXPECT_STREQ(replaced, afterReplace.c_str());

        CString shrunk(doubled);
        shrunk.Remove(const_cast<char*>(static_cast<char const*>(shrunk)), length);
        EXPECT_STREQ(shrunk, text.c_str());
        EXPECT_EQ(shrunk.Size(), length);

        CFStringRef cf = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingASCII);
        CString converted(cf);
        EXPECT_STREQ(converted, text.c_str());
        CString assigned("x");
        assigned = cf;
        EXPECT_STREQ(assigned, text.c_str());
        CFRelease(cf);
    }
}

TEST(CString, AssignBytesTakesTheTextUpToTheFirstNul)
{
    // The same text as a C string of the bytes with a NUL after them gives.
    struct Case {
        std::string bytes;
        char const* text;
    };
    std::string const longText(40, 'k');
    Case const cases[] = {
        {"", ""},
        {"a", "a"},
        {std::string("\0abc", 4), ""},
        {std::string("ab\0cd", 5), "ab"},
        {std::string(19, 'x'), nullptr},
        {std::string(20, 'y'), nullptr},
        {longText, nullptr},
        {longText + std::string("\0tail", 5), nullptr},
    };
    for (Case const& c : cases) {
        std::string const expected = c.text != nullptr ? c.text : c.bytes.substr(0, c.bytes.find('\0'));
        SCOPED_TRACE(expected);
        // A byte after the given ones that must not be read as text.
        std::vector<char> unterminated(c.bytes.begin(), c.bytes.end());
        unterminated.push_back('Z');
        CString fromBytes("old text that was here before");
        fromBytes.AssignBytes(unterminated.data(), c.bytes.size());
        std::string terminated = c.bytes + '\0';
        CString fromCString(terminated.c_str());
        EXPECT_STREQ(fromBytes, fromCString);
        EXPECT_STREQ(fromBytes, expected.c_str());
        EXPECT_EQ(fromBytes.Size(), expected.size());
    }
    // From inside its own text, and from no bytes at all.
    CString own("abcdefghijklmnopqrstuvwxyz");
    own.AssignBytes(static_cast<char const*>(own) + 3, 4);
    EXPECT_STREQ(own, "defg");
    own.AssignBytes(nullptr, 3);
    EXPECT_EQ(static_cast<char const*>(own), nullptr);
}

TEST(CString, ShortBytesAssignLikeAnyOthers)
{
    // Short texts take a quicker way into the string's own room; for every
    // length around that room, with a NUL at every place or none, into a
    // string that is empty, short, long or without text, and from bytes
    // inside its own text, the result is the text up to the first NUL.
    char const* const starts[] = {nullptr, "", "short", "a long text that lives on the heap"};
    for (size_t size = 0; size <= 24; ++size) {
        for (size_t nul = 0; nul <= size; ++nul) {
            std::string bytes;
            for (size_t i = 0; i < size; ++i)
                bytes += (char)('A' + i);
            if (nul < size)
                bytes[nul] = '\0';
            std::string const expected = bytes.substr(0, bytes.find('\0'));
            for (char const* start : starts) {
                SCOPED_TRACE(testing::Message() << size << " bytes, NUL at " << nul << ", from "
                                                << (start ? start : "no text"));
                // Followed by a byte that must not be read.
                std::vector<char> unterminated(bytes.begin(), bytes.end());
                unterminated.push_back('Z');
                CString text(start);
                text.AssignBytes(unterminated.data(), size);
                ASSERT_NE(static_cast<char const*>(text), nullptr);
                EXPECT_EQ(std::string(text), expected);
                EXPECT_EQ(text.Size(), expected.size());
            }
            // From its own text, at its start and further in.
            for (size_t at : {0, 2}) {
                SCOPED_TRACE(testing::Message() << size << " bytes, NUL at " << nul << ", own text at " << at);
                std::string const own = std::string(at, '-') + bytes + "Z";
                CString text(own.c_str());
                if (nul < size)
                    text = (own.substr(0, at + nul) + '.' + own.substr(at + nul + 1)).c_str();
                char* inside = const_cast<char*>(static_cast<char const*>(text)) + at;
                if (nul < size)
                    inside[nul] = '\0';
                text.AssignBytes(inside, size);
                EXPECT_EQ(std::string(text), expected);
                EXPECT_EQ(text.Size(), expected.size());
            }
        }
    }
}

TEST(CString, ConvertsCoreFoundationStrings)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, "\xC3\xA9\xC3\xA0z", kCFStringEncodingUTF8);
    ASSERT_NE(text, nullptr);

    // Two bytes per character in a UTF-8 system encoding.
    NUVSetSystemEncoding(kCFStringEncodingUTF8);
    CString wide(text);
    EXPECT_EQ(wide.Size(), 5u);
    EXPECT_STREQ(wide, "\xC3\xA9\xC3\xA0z");
    NUVSetSystemEncoding(kCFStringEncodingMacRoman);
    CString roman(text);
    EXPECT_STREQ(roman, "\x8E\x88z");

    // A character the encoding lacks fails the conversion.
    CFStringRef kanji = CFStringCreateWithCString(nullptr, "\xE6\xBC\xA2", kCFStringEncodingUTF8);
    CString missing(kanji);
    EXPECT_EQ(static_cast<char const*>(missing), nullptr);
    CString assigned("old");
    assigned = kanji;
    ASSERT_NE(static_cast<char const*>(assigned), nullptr);
    EXPECT_STREQ(assigned, "");
    assigned = static_cast<CFStringRef>(nullptr);
    EXPECT_STREQ(assigned, "");
    assigned = text;
    EXPECT_STREQ(assigned, "\x8E\x88z");

    CFRelease(kanji);
    CFRelease(text);
}

TEST(CError, KeepsCodeDescriptionAndFlag)
{
    CError none;
    EXPECT_TRUE(none == 0);
    EXPECT_EQ(none.Description(), nullptr);
    EXPECT_FALSE(none.IsFatal());

    CError error(-2, CString("bad line"), true);
    CError copy(error);
    EXPECT_TRUE(copy == -2);
    EXPECT_TRUE(copy != 3);
    EXPECT_STREQ(copy.Description(), "bad line");
    EXPECT_TRUE(copy.IsFatal());
    copy.Description("other");
    EXPECT_STREQ(error.Description(), "bad line");
    none = copy;
    EXPECT_STREQ(none.Description(), "other");
    EXPECT_EQ(CError(1, CString(""), false).Description(), nullptr);
}
