#include "CError.h"
#include "CString.h"

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <cstring>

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
