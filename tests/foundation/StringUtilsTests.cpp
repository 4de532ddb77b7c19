/*
 * Checks conversion between C strings and strings with a length byte in front, then number parsing
 * and small text helpers, using caller-owned buffers except for one allocated result.
 */
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

TEST(StringUtils, ConvertsBetweenCAndLengthPrefixedStrings)
{
    unsigned char p[256];
    char c[256];
    EXPECT_EQ(ctoPStr("", p), p);
    EXPECT_EQ(p[0], 0);
    EXPECT_STREQ(ptoCStr(p, c), "");
    ctoPStr("Tonalis", p);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(std::memcmp(p + 1, "Tonalis", 7), 0);
    EXPECT_STREQ(ptoCStr(p, c), "Tonalis");

    // A C string over 255 bytes is cut to 255.
    std::string longText(300, 'q');
    ctoPStr(longText.c_str(), p);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(std::string(ptoCStr(p, c)), std::string(255, 'q'));

    // In place, as callers do with one buffer.
    char both[256] = "\x03" "abc";
    // The source and destination overlap here, so the text must move down over the length byte
    // without losing characters.
    EXPECT_STREQ(ptoCStr(reinterpret_cast<unsigned char*>(both), both), "abc");
}

TEST(StringUtils, NumbersAndTextChores)
{
    char out[256];
    EXPECT_STREQ(num2String(-2147483647L - 1, out), "-2147483648");
    EXPECT_STREQ(num2String(42, out), "42");
    char a[] = "-123x", b[] = "+7", z[] = "", w[] = "x1";
    EXPECT_EQ(string2Number(a), -123);
    EXPECT_EQ(string2Number(b), 7);
    EXPECT_EQ(string2Number(z), 0);
    EXPECT_EQ(string2Number(w), 0);

    struct Range {
        short from, to;
        char const* expected;
    };
    // Positions count from zero and the end is exclusive: {1, 3} removes "bc". An end past the
    // text is clamped, and a start past it removes nothing.
    Range ranges[] = {{1, 3, "adef"}, {2, 2, "abcdef"}, {7, 9, "abcdef"}, {4, 99, "abcd"}, {0, 6, ""}};
    for (Range const& r : ranges) {
        char text[] = "abcdef";
        deleteCharRangeInStr(text, r.from, r.to);
        EXPECT_STREQ(text, r.expected) << r.from << "-" << r.to;
    }

    char s[] = "a=b=c";
    EXPECT_EQ(findChar(s, '='), s + 1);
    EXPECT_EQ(findChar(s, 'z'), nullptr);
    // Unlike strchr, the search does not match the terminator.
    EXPECT_EQ(findChar(s, '\0'), nullptr);

    char* filled = newInitalizedCString(3, '-');
    ASSERT_NE(filled, nullptr);
    EXPECT_STREQ(filled, "---");
    std::free(filled);

    char ok[] = "12a345", tooMany[] = "x1234", empty[] = "";
    // The limit applies to each run of digits, not their total: "12a345" has runs of 2 and 3,
    // while "1234" is too long.
    EXPECT_TRUE(validateRangeValues(ok, 3));
    EXPECT_FALSE(validateRangeValues(tooMany, 3));
    EXPECT_TRUE(validateRangeValues(empty, 3));
}
