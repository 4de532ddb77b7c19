/*
 * Builds a list from Counted elements and checks adding, indexing and walking, then lets the inner
 * block end so that the list's destructor runs before gDestroyed is compared.
 */
#include "LinkElementDualIterator.h"
#include "PtrLinkList.h"

#include <gtest/gtest.h>

namespace {

// Shared by every Counted, so a test must set it back to zero before it creates any.
int gDestroyed = 0;

class Counted : public LinkElement_Dual {
public:
    explicit Counted(int value) : mValue(value) {}
    ~Counted() override { ++gDestroyed; }
    int mValue;
};

// The cast is unchecked: e must be a non-null element that really is a Counted.
int ValueOf(LinkElement_Dual* e)
{
    return static_cast<Counted*>(e)->mValue;
}

}  // namespace

TEST(PtrLinkList, AddsIndexesWalksAndDeletesItsElements)
{
    gDestroyed = 0;
    {
        PtrLinkList empty;
        EXPECT_TRUE(empty.valid());
        EXPECT_FALSE(empty.add(nullptr));
        EXPECT_EQ(empty.count(), 0);
        EXPECT_EQ(empty.first(), nullptr);
        EXPECT_EQ(empty.index(0), nullptr);

        Counted* one = new Counted(1);
        PtrLinkList list(one);
        EXPECT_TRUE(list.valid());
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.first(), one);
        EXPECT_TRUE(list.add(new Counted(2)));
        EXPECT_TRUE(list.add(new Counted(3)));
        EXPECT_EQ(list.count(), 3);
        EXPECT_EQ(list.index(0), one);
        EXPECT_EQ(ValueOf(list.index(2)), 3);
        EXPECT_EQ(list.index(3), nullptr);

        LinkElementDualIterator it(list);
        EXPECT_EQ(ValueOf(it.current()), 1);
        ++it;
        it++;
        EXPECT_EQ(ValueOf(it.current()), 3);
        --it;
        EXPECT_EQ(ValueOf(it.current()), 2);
        EXPECT_EQ(list.index(2)->prev(), it.current());
        ++it;
        ++it;
        // Two steps from element 2 pass element 3 and reach the end, which equals a default
        // iterator; another step stays there.
        EXPECT_TRUE(it == LinkElementDualIterator());
        ++it;
        EXPECT_EQ(it.current(), nullptr);
    }
    EXPECT_EQ(gDestroyed, 3);
}
