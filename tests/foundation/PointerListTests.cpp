#include "PointerList.h"

#include <gtest/gtest.h>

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
