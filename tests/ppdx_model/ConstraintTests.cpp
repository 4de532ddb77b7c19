// Constraint recording, the keyword index and the queries over them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include <gtest/gtest.h>

#include "CStringSoup.h"
#include "ConstraintForest.h"
#include "ItemConstraintList.h"
#include "KeywordTo_PPDControl.h"
#include "ModelTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXConstraints.h"
#include "PPDXPopupControl.h"

namespace {

class Constraints : public testing::Test {
protected:
    void SetUp() override
    {
        mSavedTable = gConstraintStrings;
        EXPECT_EQ(NULL, mSavedTable);  // no table until a document makes one
        gConstraintStrings = &mTable;
        mPageSize.reset(Popup("*PageSize", {"A4", "Letter"}));
        mInputSlot.reset(Popup("*InputSlot", {"Upper", "Lower"}));
        mEmpty.reset(Popup("*EmptyPopup", {}));
        PointerList flags;
        mDuplex.reset(new PPDXBooleanControl("*Duplex", ScopedName("Duplex"), flags, true, NULL, NULL, 0, NULL, NULL, 0,
                                             false));
        mUnindexed.reset(Popup("*Unindexed", {"A4"}));
        mIndex.insert("*PageSize", mPageSize.get());
        mIndex.insert("*InputSlot", mInputSlot.get());
        mIndex.insert("*Duplex", mDuplex.get());
        mIndex.insert("*EmptyPopup", mEmpty.get());
        mIndex.insert(NULL, mUnindexed.get());  // an entry without keyword
        mIndex.EndInsertion();

        PPDXConstraints::Record(&mForest, "*PageSize", "A4", "*InputSlot", "Lower");
        PPDXConstraints::Record(&mForest, "*Duplex", "True", "*PageSize", "Legal");
        PPDXConstraints::Record(&mForest, "*PageSize", "", "*Duplex", "");
        PPDXConstraints::Record(&mForest, "*EmptyPopup", "", "*InputSlot", "Upper");
    }
    void TearDown() override { gConstraintStrings = mSavedTable; }

    static PPDXPopupControl* Popup(char const* keyword, std::vector<char const*> const& options)
    {
        PointerList flags, items;
        for (char const* option : options)
            items.PushBack(MakeItem(option, option, ""));
        return new PPDXPopupControl(keyword, ScopedName(keyword), flags, true, false, items, NULL);
    }

    long Query(PPDXControl* control, long item, std::vector<std::pair<PPDXControl*, UInt16>>& out)
    {
        SharedConstraintRec* records = (SharedConstraintRec*)1;
        long const count = PPDXConstraints::CommonGetForestList(&mIndex, control, item, &records, &mForest);
        out.clear();
        if (count == 0) {
            EXPECT_EQ(NULL, records);
        }
        for (long i = 0; i < count; ++i) {
            PPDXControl* control = records[i].mControl;
            UInt16 const item = records[i].mItem;
            out.push_back(std::make_pair(control, item));
        }
        PPDXConstraints::ReleaseList(records);
        EXPECT_EQ(NULL, records);
        return count;
    }

    CStringSoup* mSavedTable;
    CStringSoup mTable;
    ConstraintForest mForest;
    KeywordTo_PPDControl mIndex;
    std::unique_ptr<PPDXPopupControl> mPageSize, mInputSlot, mEmpty, mUnindexed;
    std::unique_ptr<PPDXBooleanControl> mDuplex;
};

typedef std::vector<std::pair<PPDXControl*, UInt16>> Records;

} // namespace

TEST_F(Constraints, RecordingInternsInItsOrderAndOneDirectionOnly)
{
    EXPECT_EQ(0, mTable.Find("Lower"));
    EXPECT_EQ(1, mTable.Find("*InputSlot"));
    EXPECT_EQ(2, mTable.Find("A4"));
    EXPECT_EQ(3, mTable.Find("*PageSize"));
    EXPECT_EQ(NULL, mForest.GetConstraintList(mTable.Find("*InputSlot"), mTable.Find("Lower")));
    std::unique_ptr<ItemConstraintList> list(mForest.GetConstraintList(3, 2));
    ASSERT_TRUE(list != NULL);
    ASSERT_EQ(1u, list->size());
    std::unique_ptr<std::pair<long, long>> pair((*list)[0]);
    EXPECT_EQ(std::make_pair(1L, 0L), *pair);
    EXPECT_EQ(NULL, (*list)[1]);
}

TEST_F(Constraints, QueriesTurnPairsIntoControlsAndItems)
{
    Records records;
    // A4: its own pair, then the key's pairs of every option (A4's again, and
    // the one recorded without option).
    ASSERT_EQ(3, Query(mPageSize.get(), 1, records));
    EXPECT_EQ(std::make_pair((PPDXControl*)mInputSlot.get(), (UInt16)2), records[0]);
    EXPECT_EQ(std::make_pair((PPDXControl*)mInputSlot.get(), (UInt16)2), records[1]);
    EXPECT_EQ(std::make_pair((PPDXControl*)mDuplex.get(), (UInt16)kAnyConstraintItem), records[2]);

    // Letter was never recorded: only the general list.
    EXPECT_EQ(2, Query(mPageSize.get(), 2, records));
    // An item beyond the popup's items has no option of its own.
    EXPECT_EQ(2, Query(mPageSize.get(), 9, records));

    // A Boolean's choice is True or False; an option no item has is any item.
    ASSERT_EQ(2, Query(mDuplex.get(), 1, records));
    EXPECT_EQ(std::make_pair((PPDXControl*)mPageSize.get(), (UInt16)kAnyConstraintItem), records[0]);
    EXPECT_EQ(0, Query(mDuplex.get(), 0, records) - 1);  // False: general list only

    EXPECT_EQ(0, Query(mInputSlot.get(), 1, records));  // nothing recorded for it
}

TEST_F(Constraints, QueriesSurviveWhatTheyCannotLookUp)
{
    Records records;
    // A popup without items still answers its key's general list.
    ASSERT_EQ(1, Query(mEmpty.get(), 0, records));
    EXPECT_EQ(std::make_pair((PPDXControl*)mInputSlot.get(), (UInt16)1), records[0]);
    // A control the index does not know by keyword, or no control at all.
    EXPECT_EQ(0, Query(mUnindexed.get(), 1, records));
    EXPECT_EQ(0, Query(NULL, 1, records));
    // No table, index or forest (a document rebuilt from a saved state).
    SharedConstraintRec* none = NULL;
    EXPECT_EQ(0, PPDXConstraints::CommonGetForestList(NULL, mPageSize.get(), 1, &none, &mForest));
    EXPECT_EQ(0, PPDXConstraints::CommonGetForestList(&mIndex, mPageSize.get(), 1, &none, NULL));
    gConstraintStrings = NULL;
    EXPECT_EQ(0, PPDXConstraints::CommonGetForestList(&mIndex, mPageSize.get(), 1, &none, &mForest));
    EXPECT_EQ(NULL, none);
    gConstraintStrings = &mTable;
    // An item without keyword gives no option of its own.
    PointerList flags, items;
    items.PushBack(MakeItem(NULL, "nameless", ""));
    PPDXPopupControl nameless("*PageSize", ScopedName("P"), flags, true, false, items, NULL);
    KeywordTo_PPDControl index;
    index.insert("*PageSize", &nameless);
    index.EndInsertion();
    SharedConstraintRec* out = NULL;
    EXPECT_EQ(2, PPDXConstraints::CommonGetForestList(&index, &nameless, 1, &out, &mForest));
    PPDXConstraints::ReleaseList(out);
    PPDXConstraints::ReleaseList(out);  // a NULL list is left alone
}

TEST_F(Constraints, IndexLooksUpByBisection)
{
    EXPECT_EQ(mPageSize.get(), mIndex.Lookup("*PageSize"));
    EXPECT_EQ(mInputSlot.get(), mIndex["*InputSlot"]);
    EXPECT_EQ(NULL, mIndex.Lookup("*Kz"));  // sorts between them
    EXPECT_EQ(NULL, mIndex.Lookup("*Zzz"));  // after all
    EXPECT_EQ(NULL, mIndex.Lookup((char const*)NULL));
    EXPECT_STREQ("*Duplex", mIndex.Lookup(mDuplex.get()));
    EXPECT_EQ(NULL, mIndex.Lookup(mUnindexed.get()));
    EXPECT_EQ(5u, mIndex.size());
    EXPECT_STREQ("*Duplex", mIndex[0ul]->mKeyword);
    EXPECT_EQ(NULL, mIndex[99ul]);
}

TEST_F(Constraints, DumpListsTheIndexWithAddresses)
{
    char* text = NULL;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    ASSERT_TRUE(file != NULL);
    EXPECT_EQ(5, PPDXConstraints::DumpConstraintMap(file, &mIndex, &mForest, (char*)"map"));
    fclose(file);
    std::string const dump(text, size);
    free(text);
    char expected[128];
    snprintf(expected, sizeof(expected), "*PageSize = %p\n", (void*)mPageSize.get());
    EXPECT_NE(std::string::npos, dump.find("--- map ---\n"));
    EXPECT_NE(std::string::npos, dump.find(expected));
    EXPECT_NE(std::string::npos, dump.find("*UIConstraints: *PageSize A4 *InputSlot Lower\n"));
}
