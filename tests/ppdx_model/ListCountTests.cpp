// What the lists walk, count and find under each display option.
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"
#include "PPDXSpecialOption.h"

namespace {

// Every test leaves the option as it found it.
class DisplayOptionGuard : public testing::Test {
protected:
    // The option is read before each test body, so a test may set it freely as long as it puts
    // `mSaved` back before it ends.
    void SetUp() override { mSaved = PPDXProcessOptions::DisplayOption(); }
    void TearDown() override
    {
        // Reports a test that ended with another option, for instance after a failed ASSERT
        // returned past its last line. The set that follows runs either way, so one such test does
        // not upset the next.
        EXPECT_EQ(mSaved, PPDXProcessOptions::DisplayOption());
        PPDXProcessOptions::DisplayOption(mSaved);
    }
    _DISPLAY_OPTIONS_ mSaved;
};

// One item is enough here, because the tests look at the popup's keyword, parent and visibility.
// The caller owns the result.
PPDXPopupControl* NewPopup(char const* keyword, bool visible)
{
    ScopedName name(keyword);
    PointerList flags, items;
    items.PushBack(MakeItem("A", "A", "a\n"));
    return new PPDXPopupControl(keyword, name, flags, visible, false, items, NULL);
}

PPDXJobNote* NewNote(char const* keyword, bool visible)
{
    ScopedName name(keyword);
    PointerList flags;
    return new PPDXJobNote(keyword, name, flags, NULL, 0, NULL, NULL, visible, 10, 0, 0);
}

// Eight controls in one list, chosen so that each display option picks a different set. Members
// are destroyed in reverse order: the list goes first, then the controls it points to, then the
// roll-down two of them have as parent. Keep the declarations in this order.
struct Model {
    Model() : parent(new PPDXRollDown("*Roll", ScopedName("Roll"), true))
    {
        // A popup for each combination of parent and visibility.
        PPDXPopupControl* withParentVisible = NewPopup("*PageSize", true);
        withParentVisible->SetParent(parent.get());
        PPDXPopupControl* withParentHidden = NewPopup("*HiddenSize", false);
        withParentHidden->SetParent(parent.get());
        PPDXPopupControl* orphanVisible = NewPopup("*OrphanSize", true);
        PPDXPopupControl* orphanHidden = NewPopup("*Lost", false);
        PPDXJobNote* visibleOrphanNote = NewNote("*Notes1", true);
        PPDXJobNote* hiddenNote = NewNote("*Notes2", false);
        PointerList flags;
        char value[] = "v";
        PPDXSpecialOption* special = new PPDXSpecialOption("*Special", ScopedName("S"), flags, value, NULL, 0, false);
        PPDXFloatRangeControl* floating =
            new PPDXFloatRangeControl("*Float", ScopedName("F"), flags, NULL, 0, 0, 1, 0, 0, true);
        for (PPDXControl* c : std::vector<PPDXControl*>{withParentVisible, withParentHidden, orphanVisible,
                                                         orphanHidden, visibleOrphanNote, hiddenNote, special,
                                                         floating}) {
            // Ownership is taken here, since the list only refers to its controls: another test
            // adds one that lives on the stack.
            owned.emplace_back(c);
            controls.Add(c);
        }
    }
    std::unique_ptr<PPDXRollDown> parent;
    std::vector<std::unique_ptr<PPDXControl>> owned;
    PPDXControls controls;
};

} // namespace

typedef DisplayOptionGuard ListCounts;

TEST_F(ListCounts, CountsAndWalksUnderEachDisplayOption)
{
    Model model;
    struct Case {
        SInt32 option;
        // The popups by option: 0 wants a parent and visibility (*PageSize), 1 only visibility
        // (adds *OrphanSize), 2 only a parent (*PageSize, *HiddenSize), and 3 takes all four.
        UInt32 popups;
        UInt32 walked;  // every control First/Next returns, float range included
    } const cases[] = {
        {0, 1, 2},  // the visible popup with a parent, the visible orphan job note
        {1, 2, 4},  // visible ones (+ orphan popup, + float range)
        {2, 2, 4},  // with a parent, hidden included; job notes, special option
        {3, 4, 8},
        {7, 0, 8},  // another value counts nothing and walks everything
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.option);
        PPDXProcessOptions::DisplayOption((_DISPLAY_OPTIONS_)c.option);
        EXPECT_EQ(c.popups, model.controls.PopupCount());
        // Job notes count as under option 1, special options as under 3, and
        // both put the option back.
        EXPECT_EQ(1u, model.controls.JobNoteCount());
        // Checked after each count separately, so that a count that left its own option behind is
        // not covered up by the next one.
        EXPECT_EQ((_DISPLAY_OPTIONS_)c.option, PPDXProcessOptions::DisplayOption());
        EXPECT_EQ(1u, model.controls.SpecialOptionsCount());
        EXPECT_EQ((_DISPLAY_OPTIONS_)c.option, PPDXProcessOptions::DisplayOption());
        UInt32 walked = 0;
        // First and Next write the kind of the control they return here. Next is given no
        // position, so the walk must begin with First.
        CNTL_TYPE type = kUnknownControl;
        for (PPDXControl* control = model.controls.First(type); control != NULL; control = model.controls.Next(type))
            ++walked;
        EXPECT_EQ(c.walked, walked);
    }
    PPDXProcessOptions::DisplayOption(mSaved);
}

TEST_F(ListCounts, JobNotesCountUnderOptionOneWhateverTheOption)
{
    Model model;
    for (SInt32 option = 0; option <= 3; ++option) {
        PPDXProcessOptions::DisplayOption((_DISPLAY_OPTIONS_)option);
        EXPECT_EQ(1u, model.controls.JobNoteCount());  // the visible one only
        // The total is popups plus the one visible job note. Under option 3 that is 4 + 1 = 5,
        // although a walk returns 8: the hidden note, the special option and the float range are
        // not in it.
        EXPECT_EQ(model.controls.PopupCount() + 1u, model.controls.ControlCount());
    }
    PPDXProcessOptions::DisplayOption(mSaved);
}

TEST_F(ListCounts, FindSearchesUnderTheOptionTypedFindsDoNot)
{
    Model model;
    PPDXProcessOptions::DisplayOption(kDisplayDefault);
    CNTL_TYPE type = kUnknownControl;
    // The popup has no parent, so the default option hides it from Find, while FindPopup on the
    // next line still returns it.
    EXPECT_EQ(NULL, model.controls.Find("*OrphanSize", type, true));
    ASSERT_TRUE(model.controls.FindPopup("*OrphanSize", true) != NULL);
    // With false as last argument a part of the keyword is enough. Three popups contain "Size",
    // but only *PageSize is both visible and has a parent, so the answer does not depend on the
    // order in the list.
    PPDXControl* found = model.controls.Find("Size", type, false);
    ASSERT_TRUE(found != NULL);
    EXPECT_STREQ("*PageSize", found->Keyword());
    EXPECT_EQ(kPopupControl, type);
    // With true the whole keyword must match, so the beginning of *PageSize finds nothing.
    EXPECT_EQ(NULL, model.controls.Find("*Page", type, true));
    EXPECT_EQ(NULL, model.controls.Find(NULL, type, false));
    EXPECT_TRUE(model.controls.FindSpecialOption("*Special", true) != NULL);
    EXPECT_EQ(kDisplayDefault, PPDXProcessOptions::DisplayOption());
    PPDXProcessOptions::DisplayOption(mSaved);
}

TEST_F(ListCounts, EmptyListsAndSpecialOptionsOnly)
{
    PPDXControls empty;
    CNTL_TYPE type = kUnknownControl;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(0u, empty.ControlCount());
    EXPECT_EQ(NULL, empty.First(type));
    EXPECT_EQ(NULL, empty.Next(type));
    EXPECT_EQ(NULL, empty.FirstPopupControl());

    PointerList flags;
    char value[] = "v";
    PPDXSpecialOption special("*S", ScopedName("S"), flags, value, NULL, 0, false);
    PPDXControls onlySpecial;
    onlySpecial.Add(&special);
    onlySpecial.Add(NULL);
    // Empty does not count special options, and the NULL added above does not change the answer.
    // Whether there are special options is asked with NoSpecialOptions.
    EXPECT_TRUE(onlySpecial.Empty());
    EXPECT_FALSE(onlySpecial.NoSpecialOptions());
}

TEST_F(ListCounts, GroupsCountAndFind)
{
    PPDXGroup orphan("*Orphan", ScopedName("O"), true);
    PPDXGroup lost("*Lost", ScopedName("L"), false);
    PPDXGroups groups;
    groups.Add(&orphan);
    groups.Add(&lost);
    struct Case {
        SInt32 option;
        UInt32 count;
        // Empty is not the same as a count of 0: under options 0 and 2 neither parentless group is
        // counted, yet the list is not empty. Only the unknown value 9 makes it so.
        bool empty;
    } const cases[] = {{0, 0, false}, {1, 1, false}, {2, 0, false}, {3, 2, false}, {9, 0, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.option);
        PPDXProcessOptions::DisplayOption((_DISPLAY_OPTIONS_)c.option);
        EXPECT_EQ(c.count, groups.Count());
        EXPECT_EQ(c.empty, groups.Empty());
    }
    PPDXProcessOptions::DisplayOption(kDisplayDefault);
    EXPECT_EQ(NULL, groups.First());
    // Find on groups ignores the display option: it returns even the hidden, parentless group
    // while First has just returned NULL.
    EXPECT_EQ(&lost, groups.Find("*Lost", true));
    EXPECT_EQ(&orphan, groups.Find("Orph", false));
    PPDXProcessOptions::DisplayOption(mSaved);
}

TEST(ProcessValues, StartValuesAndScopedChanges)
{
    // Nothing in this program changes the job-note level or leaves a table.
    EXPECT_EQ(kExtensionsAll, PPDXProcessOptions::Extensions());
    EXPECT_EQ(kDisplayDefault, PPDXProcessOptions::DisplayOption());
    {
        PPDXDisplayOptionScope all(kDisplayAll);
        EXPECT_EQ(kDisplayAll, PPDXProcessOptions::DisplayOption());
        {
            PPDXDisplayOptionScope hidden(kDisplayIncludeHidden);
            EXPECT_EQ(kDisplayIncludeHidden, PPDXProcessOptions::DisplayOption());
        }
        // The inner scope must bring back the value it found, kDisplayAll, and not the default.
        EXPECT_EQ(kDisplayAll, PPDXProcessOptions::DisplayOption());
    }
    EXPECT_EQ(kDisplayDefault, PPDXProcessOptions::DisplayOption());
    PPDXProcessOptions::Extensions(kExtensionsLevel1);
    EXPECT_EQ(kExtensionsLevel1, PPDXProcessOptions::Extensions());
    // Put back by hand, because the check at the top expects this value when the tests are
    // repeated in one process.
    PPDXProcessOptions::Extensions(kExtensionsAll);
}

// Each thread walks under its own display option: a worker started while
// the main thread holds one for a save sees the default, and the worker's
// own operation neither changes the main thread's nor is changed by it.
TEST(ProcessValues, EachThreadHasItsOwnDisplayOption)
{
    PPDXDisplayOptionScope saving(kDisplayAll);
    PPDXGroup orphan("*Orphan", ScopedName("O"), true);  // no parent: only options 1 and 3 walk it
    PPDXGroups groups;
    groups.Add(&orphan);
    // `seen`, `inside` and `walked` start with values the checks below reject, so a worker that
    // failed to set them would be noticed.
    _DISPLAY_OPTIONS_ seen = kDisplayAll;
    _DISPLAY_OPTIONS_ inside = kDisplayDefault;
    _DISPLAY_OPTIONS_ after = kDisplayAll;
    PPDXGroup* walked = &orphan;
    std::thread worker([&] {
        seen = PPDXProcessOptions::DisplayOption();
        walked = groups.First();
        PPDXDisplayOptionScope hidden(kDisplayIncludeHidden);
        inside = PPDXProcessOptions::DisplayOption();
    });
    // The worker writes to this function's locals by reference, so they may be read only after the
    // join. It also keeps the two threads from walking `groups` at the same time.
    worker.join();
    after = PPDXProcessOptions::DisplayOption();
    EXPECT_EQ(kDisplayDefault, seen);
    EXPECT_EQ(NULL, walked);
    EXPECT_EQ(kDisplayIncludeHidden, inside);
    EXPECT_EQ(kDisplayAll, after);
    // The same list that gave the worker NULL gives this thread the group, as kDisplayAll still
    // holds here.
    EXPECT_EQ(&orphan, groups.First());
}
