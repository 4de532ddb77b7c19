/*
 * Checks that Random steps a shared seed and returns its low 16 bits as a signed number. Each test
 * sets the seed first, because it carries over between calls.
 */
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <set>

namespace {

TEST(QuickDrawRandom, FollowsTheToolboxSequenceFromASeed)
{
    NUVSetRandomSeed(1);
    // 16807 and 16807^2 mod (2^31 - 1) = 282475249, low 16 bits.
    EXPECT_EQ(16807, Random());
    // The low 16 bits are 15089.
    EXPECT_EQ((SInt16)(282475249 & 0xFFFF), Random());
    EXPECT_EQ(282475249, NUVGetRandomSeed());

    NUVSetRandomSeed(12345);
    SInt16 a = Random();
    SInt16 b = Random();
    NUVSetRandomSeed(12345);
    EXPECT_EQ(a, Random());
    EXPECT_EQ(b, Random());
}

TEST(QuickDrawRandom, DegenerateSeedsStillRun)
{
    // 0 and 0x7FFFFFFF are both zero modulo 2^31 - 1, so multiplying would never leave zero.
    for (SInt32 seed : { 0, -1, 0x7FFFFFFF, INT32_MIN }) {
        NUVSetRandomSeed(seed);
        EXPECT_GT(NUVGetRandomSeed(), 0) << seed;
        std::set<SInt16> seen;
        for (int i = 0; i < 100; ++i) {
            SInt16 value = Random();
            EXPECT_NE(-32768, value);
            seen.insert(value);
        }
        EXPECT_GT(seen.size(), 90u) << "seed " << seed << " got stuck";
    }
}

} // namespace
