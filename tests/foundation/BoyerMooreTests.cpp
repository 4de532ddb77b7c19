/*
 * Checks a byte search that reports where a pattern first occurs in a block of data, or -1. The
 * pattern and data can come through the constructor or be set on an existing object, which then
 * keeps them for later searches. The tests cover match positions, starting offsets, pattern reuse
 * and the length cap.
 */
#include "BoyerMoore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BoyerMoore, FindsTheFirstMatch)
{
    struct Case {
        std::string pattern;
        std::string data;
        long expected;
    };
    std::vector<Case> cases = {
        {"abc", "abcxx", 0},
        {"abc", "xyabc", 2},
        {"abc", "xbc", -1},
        {"*PCFileName", "*PCFileNamX *PCFileName: \"X.PPD\"", 12},
        // Only the first byte differs: no match.
        {"*PCFileName", "#PCFileName", -1},
        {"Name", "xName", 1},
        {"a", "bbba", 3},
        {"aa", "baaa", 1},
        {"", "abc", -1},
        {"abcd", "abc", -1},
        {"ab\xFF", "x\xFFz ab\xFF", 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern + " in " + c.data);
        BoyerMoore search(c.pattern.data(), static_cast<short>(c.pattern.size()),
                          const_cast<char*>(c.data.data()), static_cast<long>(c.data.size()));
        EXPECT_EQ(search.Search(), c.expected);
    }
}

TEST(BoyerMoore, PositionsCountFromTheOffset)
{
    std::string data = "abc..abc..abc";
    BoyerMoore search;
    search.SetSearchData(&data[0], static_cast<long>(data.size()));
    EXPECT_EQ(search.Search(0, "abc", 3), 0);
    // The result is relative to the offset: the next match lies at byte 5, so starting from 1
    // gives 4.
    EXPECT_EQ(search.Search(1, "abc", 3), 4);
    // A null pattern with length 0 searches again for the previous one: "abc" at byte 10, less the
    // offset 6, gives 4.
    EXPECT_EQ(search.Search(6, static_cast<char const*>(nullptr), 0), 4);
    EXPECT_EQ(search.Search(11, static_cast<char const*>(nullptr), 0), -1);
    EXPECT_EQ(search.Search(99, static_cast<char const*>(nullptr), 0), -1);

    // A length byte leads the pattern. The literal is split so that the hex escape does not take
    // in the c.
    unsigned char pascal[] = "\x03" "c..";
    EXPECT_EQ(search.Search(0, pascal), 2);
    char back[8];
    EXPECT_STREQ(search.GetSearchString(back), "c..");
    EXPECT_EQ(search.GetSearchStringLength(), 3);

    search.SetCaseSensitve(false);
    EXPECT_FALSE(search.GetCaseSensitive());
    // The flag does not change the comparison.
    EXPECT_EQ(search.Search(0, "ABC", 3), -1);
}

TEST(BoyerMoore, PatternsAreCappedAt256Bytes)
{
    std::string pattern(300, 'p');
    // The data holds just 256 p's, so the 300-byte pattern can match at 10 only once it is cut.
    std::string data = std::string(10, 'x') + std::string(256, 'p');
    BoyerMoore search(pattern.data(), static_cast<short>(pattern.size()), &data[0],
                      static_cast<long>(data.size()));
    EXPECT_EQ(search.GetSearchStringLength(), 256);
    EXPECT_EQ(search.Search(), 10);
    BoyerMoore none(nullptr, 5, nullptr, 10);
    EXPECT_EQ(none.Search(), -1);
}
