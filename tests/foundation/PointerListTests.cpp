#include "PointerList.h"

#include <NUVAddressSanitizer.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<void const*> Walk(PointerList const& list)
{
    std::vector<void const*> seen;
    for (ConstPointerListItr it = list.Begin(); it != list.End(); ++it)
        seen.push_back(*it);
    return seen;
}

}  // namespace

TEST(PointerList, KeepsOrderAndCount)
{
    int a = 1, b = 2, c = 3;
    PointerList list;
    EXPECT_EQ(list.Front(), nullptr);
    EXPECT_EQ(list.Back(), nullptr);
    EXPECT_TRUE(list.Begin() == list.End());
    EXPECT_TRUE(list.Empty());

    list.PushBack(&a);
    list.PushBack(&b);
    list.PushFront(&c);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(Walk(list), (std::vector<void const*>{&c, &a, &b}));
    EXPECT_EQ(list.Front(), &c);
    EXPECT_EQ(list.Back(), &b);

    // Walking backwards from the end.
    PointerListItr it = list.End();
    --it;
    EXPECT_EQ(*it, &b);
    PointerListItr old = it--;
    EXPECT_EQ(*old, &b);
    EXPECT_EQ(*it, &a);
}

TEST(PointerList, EraseReturnsTheFollowingPosition)
{
    int a = 1, b = 2, c = 3;
    PointerList list;
    list.PushBack(&a);
    PointerListItr middle = list.PushBack(&b);
    list.PushBack(&c);

    PointerListItr next = list.Erase(middle);
    EXPECT_EQ(*next, &c);
    EXPECT_EQ(list.Size(), 2);

    // The end position and an empty iterator erase nothing.
    EXPECT_TRUE(list.Erase(list.End()) == list.End());
    EXPECT_TRUE(list.Erase(PointerListItr()) == list.Begin());
    EXPECT_EQ(list.Size(), 2);

    list.PushBack(&b);
    PointerListItr last = list.Erase(++list.Begin(), list.End());
    EXPECT_TRUE(last == list.End());
    EXPECT_EQ(Walk(list), (std::vector<void const*>{&a}));

    list.PopBack();
    list.PopFront();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(*list.Begin(), nullptr);
}

TEST(PointerList, CopiesAreShallowAndIndependent)
{
    int* values = new int[2]{7, 8};
    {
        PointerList list;
        list.PushBack(&values[0]);
        list.PushBack(&values[1]);
        PointerList copy(list);
        copy.MakeEmpty();
        EXPECT_EQ(list.Size(), 2);
        PointerList assigned;
        assigned.PushBack(&values[1]);
        assigned = list;
        assigned = assigned;
        EXPECT_EQ(Walk(assigned), Walk(list));
    }
    // Destroying the lists left the pointed-to objects alone.
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], 8);
    delete[] values;
}

TEST(PointerList, TakeOverMovesEveryEntryInOrder)
{
    int a = 1, b = 2, c = 3, d = 4;
    PointerList target;
    PointerList source;
    target.PushBack(&a);
    source.PushBack(&b);
    PointerListItr kept = source.PushBack(&c);
    target.TakeOver(source);
    EXPECT_TRUE(source.Empty());
    EXPECT_TRUE(source.Begin() == source.End());
    EXPECT_EQ(target.Size(), 3);
    EXPECT_EQ(Walk(target), (std::vector<void const*>{&a, &b, &c}));
    EXPECT_EQ(target.Back(), &c);
    // An iterator into the source still holds its entry, now in the target.
    EXPECT_EQ(*kept, &c);
    EXPECT_TRUE(++kept == target.End());

    // Both lists go on working on their own.
    source.PushBack(&d);
    target.PushFront(&d);
    EXPECT_EQ(Walk(source), (std::vector<void const*>{&d}));
    EXPECT_EQ(Walk(target), (std::vector<void const*>{&d, &a, &b, &c}));

    // From an empty list, and onto itself, nothing moves.
    PointerList empty;
    target.TakeOver(empty);
    target.TakeOver(target);
    EXPECT_EQ(target.Size(), 4);
    EXPECT_TRUE(empty.Empty());
    empty.TakeOver(source);
    EXPECT_EQ(Walk(empty), (std::vector<void const*>{&d}));
}

TEST(PointerList, ListsOutliveTheThreadsThatFilledThem)
{
    int values[64] = {};
    PointerList outer;
    // Nodes made and freed on worker threads, and a list filled on one
    // thread and emptied on another: no node is lost or freed twice (the
    // sanitizer builds check the heap).
    std::thread filler([&] {
        PointerList scratch;
        for (int round = 0; round < 3; ++round) {
            for (int& v : values)
                scratch.PushBack(&v);
            scratch.MakeEmpty();
        }
        for (int& v : values)
            outer.PushBack(&v);
    });
    filler.join();
    EXPECT_EQ(outer.Size(), 64);
    std::thread eraser([&] {
        outer.Erase(outer.Begin(), outer.End());
        for (int& v : values)
            outer.PushBack(&v);
    });
    eraser.join();
    std::vector<void const*> expected;
    for (int& v : values)
        expected.push_back(&v);
    EXPECT_EQ(Walk(outer), expected);
    outer.MakeEmpty();
    EXPECT_TRUE(outer.Begin() == outer.End());
}

#if NUV_ADDRESS_SANITIZER
// Under the address sanitizer a freed node is not kept for the next list:
// reading an entry through an iterator whose node was erased is reported,
// even after another node has been made in its place.
TEST(PointerListDeathTest, AnErasedNodeStaysFreedForTheSanitizer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            int mine = 1;
            int theirs = 2;
            PointerList list;
            PointerList other;
            PointerListItr stale = list.PushBack(&mine);
            list.Erase(stale);
            other.PushBack(&theirs);
            // The stale iterator would read the other list's entry.
            void* volatile seen = *stale;
            (void)seen;
        },
        "heap-use-after-free");
}
#endif
