/*
 * Exercises the Memory Manager calls for handles, pointers and block moves, first with memory to
 * be had and then with allocations that the harness makes fail on request. Handles are counted
 * through the harness to show that disposing gives them back.
 */
#include <Carbon/MacMemory.h>
#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class MemoryManager : public ::testing::Test {
protected:
    // The failure plan belongs to the harness and not to the fixture object, so it is cleared here
    // lest it reach the next test.
    void TearDown() override { HarnessPlanAllocations(nullptr); }
};

}  // namespace

TEST_F(MemoryManager, HandlesKeepTheirSizeAndBytes)
{
    // Compared as a difference, since other handles may be alive already.
    SInt32 live = HarnessLiveHandleCount();
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 100);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 100);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);
    HLock(h);
    HUnlock(h);
    EXPECT_EQ(HarnessLiveHandleCount(), live + 1);
    DisposeHandle(h);
    EXPECT_EQ(HarnessLiveHandleCount(), live);

    Handle clear = NewHandleClear(8);
    ASSERT_NE(clear, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((*clear)[i], 0);
    OSErr err = 1;
    TempDisposeHandle(clear, &err);
    EXPECT_EQ(err, noErr);

    Handle empty = NewHandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(*empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    DisposeHandle(empty);

    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);

    char bytes[] = "abcdef";
    // Source and target overlap. Copying "abc" forward byte by byte would read bytes already
    // overwritten and give "ababaf".
    BlockMove(bytes, bytes + 2, 3);
    EXPECT_STREQ(bytes, "ababcf");
    BlockMoveData(bytes + 2, bytes, 4);
    EXPECT_STREQ(bytes, "abcfcf");
}

TEST_F(MemoryManager, PlannedFailuresReportMemFullErr)
{
    // NewHandle, TempNewHandle and NewPtr use up one failure each, so the NewPtrClear after them
    // succeeds.
    HarnessFailNextAllocations(3);
    EXPECT_EQ(HarnessPendingAllocationFailures(), 3u);
    EXPECT_EQ(NewHandle(10), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    OSErr err = noErr;
    EXPECT_EQ(TempNewHandle(10, &err), nullptr);
    EXPECT_EQ(err, memFullErr);
    EXPECT_EQ(NewPtr(10), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(HarnessPendingAllocationFailures(), 0u);
    Ptr p = NewPtrClear(10);
    ASSERT_NE(p, nullptr);
    DisposePtr(p);

    // A plan: the second allocation succeeds, growing the block fails and
    // leaves it as it was.
    HarnessPlanAllocations("x.x");
    EXPECT_EQ(NewHandleClear(1), nullptr);
    Handle h = NewHandle(1);
    ASSERT_NE(h, nullptr);
    **h = 'k';
    SetHandleSize(h, 1000);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 1);
    EXPECT_EQ(**h, 'k');
    // Shrinking never fails.
    HarnessFailNextAllocations(1);
    SetHandleSize(h, 0);
    EXPECT_EQ(MemError(), noErr);
    // Drops a failure that may still be pending.
    HarnessFailNextAllocations(0);
    DisposeHandle(h);
}
