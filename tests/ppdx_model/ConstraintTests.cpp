// Constraint recording, the keyword index and the queries over them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CStringSoup.h"
#include "ConstraintForest.h"
#include "ItemConstraintList.h"
#include "KeywordTo_PPDControl.h"
#include "ModelTestSupport.h"
#include "NUVPPD.h"
#include "PPDXControls.h"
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

// A string whose copy gets no memory is still given its id, which reads as
// the empty text and is keyed by it: the table goes on, and no exception
// leaves it. (A long text, so that its copy asks for memory of its own.)
TEST(StringSoup, ACopyWithoutMemoryReadsAsTheEmptyText)
{
    CStringSoup table;
    std::string const longText(64 * 1024, 'x');
    EXPECT_EQ(0, table.Insert("*PageSize"));
    PlanNothrowAllocations("x");
    long const failed = table.Insert(longText.c_str());
    EXPECT_EQ(0u, PendingNothrowAllocations()) << "the copy asks for its memory without throwing";
    PlanNothrowAllocations(NULL);
    EXPECT_EQ(1, failed);
    EXPECT_STREQ("", table.Find(failed));
    EXPECT_EQ(failed, table.Find(""));
    EXPECT_EQ(-1, table.Find(longText.c_str()));
    EXPECT_EQ(2, table.size());
    // With memory again the text gets a copy of its own.
    EXPECT_EQ(2, table.Insert(longText.c_str()));
    EXPECT_STREQ(longText.c_str(), table.Find(2));
    EXPECT_EQ(0, table.Find("*PageSize"));
    table.Clear();
    EXPECT_EQ(0, table.size());
}

// The table looks its latest texts up before it hashes: a text that only
// looks like one of them (as long, in the same buffer, or with the same first
// and last bytes) gets an id of its own, texts pushed out of the recent ones
// keep theirs, and neither another table nor the same one cleared answers
// with an id it does not hold.
TEST(StringSoup, RecentTextsNeverStandForOtherTexts)
{
    CStringSoup table, other;
    char buffer[] = "Tray1";
    EXPECT_EQ(0, table.Insert(buffer, 5));
    buffer[4] = '2';
    EXPECT_EQ(1, table.Insert(buffer, 5));
    EXPECT_EQ(0, table.Insert("Tray1"));
    std::string const longA = "*OptionA" "1111" "Setting9", longB = "*OptionA" "2222" "Setting9";
    EXPECT_EQ(2, table.Insert(longA.c_str()));
    EXPECT_EQ(3, table.Insert(longB.c_str()));
    EXPECT_EQ(2, table.Insert(longA.c_str()));
    // Far more texts of one length and first eight bytes than recent ones
    // are kept.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(4 + i, table.Insert(("*PageSize" + std::to_string(100 + i)).c_str())) << pass;
    EXPECT_EQ(304, table.size());

    EXPECT_EQ(0, other.Insert("Tray2"));
    EXPECT_EQ(1, table.Insert("Tray2"));
    table.Clear();
    EXPECT_EQ(0, table.Insert("Tray2"));
    EXPECT_EQ(1, table.Insert("Tray1"));
    EXPECT_EQ(2, table.Insert(longB.c_str()));
    EXPECT_STREQ("Tray2", table.Find(0L));
    EXPECT_EQ(3, table.size());

    // Without memory for the recent texts (asked for after the first
    // text's copy) the table goes on without them.
    CStringSoup bare;
    PlanNothrowAllocations(".x");
    EXPECT_EQ(0, bare.Insert("Tray1"));
    EXPECT_EQ(0u, PendingNothrowAllocations());
    PlanNothrowAllocations(NULL);
    EXPECT_EQ(1, bare.Insert("Tray2"));
    EXPECT_EQ(0, bare.Insert("Tray1"));
}

// Whatever order keys and options come in, each pair lands in the list of
// its key and option, after the pairs recorded there before it; a key's
// general list holds its options' lists in ascending option order.
TEST(ConstraintForest, PairsLandInTheListOfTheirKeyAndOption)
{
    ConstraintForest forest;
    std::map<long, std::map<long, std::vector<std::pair<long, long>>>> expected;
    unsigned long step = 12345;
    for (long i = 0; i < 300; ++i) {
        // Key and option 0 first (the ids the forest's memory starts from),
        // then runs of one key and keys taking turns.
        step = step * 1103515245 + 12345;
        long const key = i < 40 ? (i / 4) % 3 : (long)((step >> 16) % 4);
        long const option = i < 40 ? i % 2 : (long)((step >> 20) % 3);
        forest.insert(key, option, i, -i);
        expected[key][option].push_back(std::make_pair(i, -i));
    }
    for (long key = 0; key < 5; ++key) {
        for (long option = -1; option < 4; ++option) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", option " << option);
            std::unique_ptr<ItemConstraintList> list(forest.GetConstraintList(key, option));
            if (key == 4) {
                EXPECT_EQ(NULL, list.get());
                continue;
            }
            ASSERT_TRUE(list != NULL);
            std::vector<std::pair<long, long>> want;
            for (auto const& entry : expected[key])
                if (option == -1 || entry.first == option)
                    want.insert(want.end(), entry.second.begin(), entry.second.end());
            std::vector<std::pair<long, long>> got;
            for (unsigned long p = 0; p < list->size(); ++p) {
                std::unique_ptr<std::pair<long, long>> pair((*list)[p]);
                got.push_back(*pair);
            }
            EXPECT_EQ(want, got);
        }
    }
}

TEST(KeywordIndex, KeepsEveryKeywordWhateverItsLength)
{
    // Keywords of every length, together far more than one block of the
    // index's storage and one longer than such a block, and one entry
    // without keyword; each control is found by its keyword and back.
    KeywordTo_PPDControl index;
    std::vector<std::string> keywords;
    for (int k = 0; k < 300; ++k)
        keywords.push_back("*K" + std::to_string(k) + std::string((size_t)(k % 40), 'x'));
    keywords.push_back("*Long" + std::string(9000, 'L'));
    std::vector<int> controls(keywords.size());
    for (size_t k = 0; k < keywords.size(); ++k)
        index.insert(keywords[k].c_str(), reinterpret_cast<PPDXControl*>(&controls[k]));
    int nameless = 0;
    index.insert(NULL, reinterpret_cast<PPDXControl*>(&nameless));
    index.EndInsertion();
    ASSERT_EQ(keywords.size() + 1, index.size());
    for (size_t k = 0; k < keywords.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(reinterpret_cast<PPDXControl*>(&controls[k]), index.Lookup(keywords[k].c_str()));
        EXPECT_STREQ(keywords[k].c_str(), index.Lookup(reinterpret_cast<PPDXControl*>(&controls[k])));
    }
    EXPECT_EQ(NULL, index.Lookup(reinterpret_cast<PPDXControl*>(&nameless)));
    EXPECT_EQ(NULL, index[keywords.size()]->mKeyword);

    // Emptied, it fills again.
    index.DeleteKeyVector();
    EXPECT_EQ(0u, index.size());
    EXPECT_EQ(NULL, index.Lookup(keywords[0].c_str()));
    index.insert("*Again", reinterpret_cast<PPDXControl*>(&controls[0]));
    index.EndInsertion();
    EXPECT_EQ(reinterpret_cast<PPDXControl*>(&controls[0]), index.Lookup("*Again"));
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

namespace {

// Two popups and a Boolean in one roll-down, with requirement lines and,
// last, one constraint line.
char const kRequiresPPD[] =
    "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*LanguageVersion: English\n"
    "*%NUVPropPage P/Page: \"True\"\n*%NUVGroupName S/Pane: \"True\"\n"
    "*%NUVGroupName RZ/Finishing: \"True\"\n"
    "*%NUVParent S/P: \"True|Scrollpane\"\n*%NUVParent RZ/S: \"True|Rolldown\"\n"
    "*%NUVFlags *Staple: Command\n*%NUVGroup *Staple: RZ\n"
    "*OpenUI *Staple/Staple: PickOne\n*DefaultStaple: None\n"
    "*Staple None/None: \"0\"\n*Staple Dual/Dual: \"2\"\n*CloseUI: *Staple\n"
    "*%NUVFlags *Duplex: Command\n*%NUVGroup *Duplex: RZ\n"
    "*OpenUI *Duplex/Duplex: PickOne\n*DefaultDuplex: None\n"
    "*Duplex None/None: \"n\"\n*Duplex Long/Long: \"l\"\n*Duplex Short/Short: \"s\"\n*CloseUI: *Duplex\n"
    "*%NUVFlags *Finisher: Setup\n*%NUVGroup *Finisher: RZ\n"
    "*OpenUI *Finisher/Finisher: Boolean\n*DefaultFinisher: False\n"
    "*Finisher True/On: \"t\"\n*Finisher False/Off: \"f\"\n*CloseUI: *Finisher\n"
    "*%NUVUIRequires: *Staple Dual *Duplex Long\n"
    "*%NUVUIRequires: *Staple Dual *Finisher True\n"
    "*%NUVUIRequires: *Finisher *Duplex\n"
    "*%NUVUIRequires: *Finisher False *Staple None\n"
    "*UIConstraints: *Duplex Short *Staple Dual\n";

NUVPPD* ParsePPDText(std::string const& text)
{
    char path[] = "/tmp/ppdx-requires-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return NULL;
    bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    NUVPPD* ppd = NULL;
    if (written) {
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path,
                                                               (CFIndex)strlen(path), false);
        ppd = new NUVPPD(url, kParseAll, NULL);
        CFRelease(url);
    }
    unlink(path);
    return ppd;
}

} // namespace

// A control's requirements: asked with item 0, the choice is a popup's first
// item or a Boolean's False, and its own pairs come first, then the pairs of
// every option of its key in the order their options entered the string
// table. Constraint lines never show up here.
TEST(Requires, GetRequiresListTurnsTheRequirementLinesIntoRecords)
{
    std::unique_ptr<NUVPPD> ppd(ParsePPDText(kRequiresPPD));
    ASSERT_TRUE(ppd != NULL);
    PPDXControls* controls = ppd->GetControls();
    ASSERT_TRUE(controls != NULL);
    PPDXControl* staple = controls->FindPopup("*Staple", true);
    PPDXControl* duplex = controls->FindPopup("*Duplex", true);
    PPDXControl* finisher = controls->FindBoolean("*Finisher", true);
    ASSERT_TRUE(staple != NULL && duplex != NULL && finisher != NULL);

    UInt16 const kUnchecked = 0;  // the item of a record naming a Boolean is not looked at
    struct Record {
        PPDXControl* control;
        UInt16 item;
    };
    struct Case {
        char const* what;
        PPDXControl* control;
        std::vector<Record> records;
    } cases[] = {
        // None has no pairs of its own; Dual's two are the key's.
        {"popup", staple, {{duplex, 2}, {finisher, kUnchecked}}},
        // False: (Staple, None); then the key's: the empty option's, False's.
        {"Boolean", finisher, {{staple, 1}, {duplex, kAnyConstraintItem}, {staple, 1}}},
        {"only constrained", duplex, {}},
        {"no control", NULL, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        SharedConstraintRec* records = (SharedConstraintRec*)1;
        long const count = ppd->GetRequiresList(c.control, &records);
        ASSERT_EQ((long)c.records.size(), count);
        if (count == 0) {
            EXPECT_EQ(NULL, records);
            continue;
        }
        ASSERT_TRUE(records != NULL);
        for (long i = 0; i < count; ++i) {
            EXPECT_EQ(c.records[i].control, records[i].mControl) << i;
            if (dynamic_cast<PPDXPopupControl*>(c.records[i].control) != NULL || c.records[i].item != kUnchecked) {
                EXPECT_EQ(c.records[i].item, records[i].mItem) << i;
            }
        }
        ppd->ReleaseRequiresList(records);
        EXPECT_EQ(NULL, records);
    }
    EXPECT_EQ(2, ppd->GetRequiresList(staple, NULL)) << "the count alone, without an array";

    // The constraint line went to the other forest.
    SharedConstraintRec* constrained = NULL;
    EXPECT_EQ(2, ppd->GetConstraintList(duplex, 3, &constrained));
    ppd->ReleaseConstraintList(constrained);
}

// A constraint line's words are what lies between its runs of blanks, tabs
// as spaces, however many: the four (or three, when the second is a keyword)
// go into the string table as O2, K2, O1, K1; words after them are not read.
TEST(ConstraintLines, TheWordsAreSplitAtRunsOfBlanks)
{
    struct Case {
        std::string line;
        std::vector<std::string> strings; // the table, in order
    } cases[] = {
        {"*UIConstraints: *Duplex Short *Staple Dual\n", {"Dual", "*Staple", "Short", "*Duplex"}},
        {"*UIConstraints:\t*Duplex \t Short\t\t*Staple   Dual  \t\n", {"Dual", "*Staple", "Short", "*Duplex"}},
        {"*UIConstraints:*Duplex Short *Staple Dual More Words\n", {"Dual", "*Staple", "Short", "*Duplex"}},
        {"*UIConstraints: *Duplex *Staple Dual Extra\n", {"Dual", "*Staple", "", "*Duplex"}},
        {"*UIConstraints: *Duplex Short *Staple\n", {"", "*Staple", "Short", "*Duplex"}},
        {"*UIConstraints: *Duplex *Staple\r\n", {"", "*Staple", "*Duplex"}},
        {"*%NUVUIRequires: *Duplex Short *Staple Dual\n", {"Dual", "*Staple", "Short", "*Duplex"}},
        // Words across the line's 64-byte stretches, and after the fourth a
        // line end, which is not read.
        {"*UIConstraints: *K" + std::string(70, 'k') + " " + std::string(50, 'o') + "\t \t*L" + std::string(60, 'l') +
             " " + std::string(10, 'p') + " \r\n",
         {std::string(10, 'p'), "*L" + std::string(60, 'l'), std::string(50, 'o'), "*K" + std::string(70, 'k')}},
        // Too few words: nothing recorded.
        {"*UIConstraints: *Duplex Short\n", {}},
        {"*UIConstraints: *Duplex\n", {}},
        {"*UIConstraints: \t \n", {}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Lines whose words after the keyword take 16, 17, 63 and 64 bytes, the
    // last word ending with them.
    for (size_t length : {16, 17, 63, 64}) {
        std::string const last(length - 9, 'd');
        all.push_back(Case{"*UIConstraints: *A x *B " + last + "\n", {last, "*B", "x", "*A"}});
    }
    for (Case const& c : all) {
        SCOPED_TRACE(c.line);
        std::string text = "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*LanguageVersion: English\n";
        std::unique_ptr<NUVPPD> ppd(ParsePPDText(text + c.line));
        ASSERT_TRUE(ppd != NULL);
        ASSERT_TRUE(gConstraintStrings != NULL);
        std::vector<std::string> strings;
        for (long i = 0; i < gConstraintStrings->size(); ++i)
            strings.push_back(gConstraintStrings->Find(i));
        EXPECT_EQ(c.strings, strings);
    }
}
