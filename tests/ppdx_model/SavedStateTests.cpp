// The saved PPD state: the layout of what the model writes, a full round trip
// through a store, value re-reads, and stores that are damaged.
#include <string.h>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

namespace {

// One store entry, kept as raw bytes with no type attached. Numbers therefore compare in the
// machine's own byte order, and an item of the right value but the wrong width counts as
// different.
struct Item {
    unsigned long tag;
    long id;
    std::string bytes;
};

// Copies the whole store out through its First/Next walk and keeps the order of that walk, so
// comparing two results checks the sequence of the items as well as their content.
std::vector<Item> Items(Settings& store)
{
    std::vector<Item> items;
    unsigned long tag = 0;
    long id = 0, size = 0, attributes = 0;
    // Any status other than zero ends the walk; the end of the store and a failure look alike
    // here, so the callers rely on the size check in ExpectSameItems to notice a list that stopped
    // early.
    for (OSStatus s = store.First(tag, id, size, attributes); s == 0; s = store.Next(tag, id, size, attributes)) {
        std::string bytes((size_t)size, 0);
        long got = size;
        // An item without bytes has nothing to fetch, but it still gets its entry in the list, so
        // a stored empty item and an absent one can be told apart.
        if (size > 0)
            store.Get(tag, id, &bytes[0], got);
        items.push_back({tag, id, bytes});
    }
    return items;
}

// Makes tags readable in failure messages. A tag whose top byte is zero is printed as a decimal
// number, so 3000 becomes "3000"; anything larger is taken as four characters.
std::string TagName(unsigned long tag)
{
    if (tag < 0x01000000)
        return std::to_string(tag);
    std::string name;
    // Takes the characters from the high byte down, with shifts 24, 16, 8 and 0: 0x41424344 gives
    // "ABCD" on any byte order.
    for (int shift = 24; shift >= 0; shift -= 8)
        name += (char)((tag >> shift) & 0xFF);
    return name;
}

// The explicit size keeps zero bytes in the result. A string built from the pointer alone would
// end at the first one and lose most of a small integer on a little-endian machine.
std::string Bytes(void const* data, size_t size)
{
    return std::string((char const*)data, size);
}

// Four bytes as they lie in memory: 7 is 07 00 00 00 on a little-endian machine. The expected
// counts, ranges and lengths are all built with this.
std::string Int32(SInt32 value) { return Bytes(&value, 4); }
std::string One(bool value) { return std::string(1, value ? 1 : 0); }

// Runs the expected name through CFStringToExternal instead of spelling out bytes, so the
// expectation does not depend on how that encoding looks. Both the converted array and the name
// belong to this function; the bytes are copied before they are freed.
std::string External(char const* text)
{
    __CFString const* name = MakeName(text);
    long length = 0;
    unsigned char* bytes = CFStringToExternal(name, &length);
    std::string result = Bytes(bytes, (size_t)length);
    delete[] bytes;
    CFRelease(name);
    return result;
}

// Appends what each page, group and control writes first, in the order it is written. Texts are
// stored without a terminating NUL, which is why plain strings serve as the expected bytes. A NULL
// parent stands for an element without one, for which no parent item exists at all.
void ElementItems(std::vector<Item>& items, long id, char const* keyword, char const* name, bool visible,
                  char const* parent)
{
    items.push_back({kPPDTagKeyword, id, keyword});
    items.push_back({kPPDTagLocalName, id, name});
    items.push_back({kPPDTagLocalCFName, id, External(name)});
    items.push_back({kPPDTagVisible, id, One(visible)});
    if (parent)
        items.push_back({kPPDTagParentName, id, parent});
}

// Appends the items that follow the element's own for each control. The order is two bytes wide
// and zero throughout these tests. NULL for the PostScript or the flags means that no such item is
// written, not that an empty one is.
void ControlItems(std::vector<Item>& items, long id, char const* ps, char const* flags)
{
    SInt16 const order = 0;
    items.push_back({kPPDTagOrder, id, Bytes(&order, 2)});
    if (ps)
        items.push_back({kPPDTagPostScript, id, ps});
    if (flags)
        items.push_back({kPPDTagControlFlags, id, flags});
}

// The document's walk-everything rule for saving and rebuilding.
struct Model {
    // Owns the elements; the lists below just point at them. It is declared first so that it is
    // destroyed last, after the lists, and no list outlives the elements it points to.
    std::vector<std::unique_ptr<PPDXElement>> owned;
    std::unique_ptr<PPDXProperties> pages;
    std::unique_ptr<PPDXGroups> groups;
    std::unique_ptr<PPDXControls> controls;
    std::unique_ptr<PPDXShortcuts> shortcuts;

    // Takes over a new element and hands the same pointer back with its own type, so it can be
    // created, linked and added to a list in one go. The caller must not delete it.
    template <class T> T* Own(T* element)
    {
        owned.emplace_back(element);
        return element;
    }

    // Writes pages, groups, controls and shortcuts in that order and stops at the first status
    // that is not zero, which it returns. Items written before a failure stay in the store.
    short Save(Settings& store)
    {
        // Sets the shared display option for the length of the call and puts the earlier one back
        // on every return path. The tests compare the option before and after to check this.
        PPDXDisplayOptionScope all(kDisplayAll);
        short status = pages->Save(store);
        if (status == 0)
            status = groups->Save(store);
        if (status == 0)
            status = controls->Save(store);
        if (status == 0)
            status = shortcuts->Save(store);
        return status;
    }

    // Rebuilds the lists from a store and links every element to the parent
    // it names, as the document does after a restore.
    static std::unique_ptr<Model> Rebuild(Settings& store)
    {
        PPDXDisplayOptionScope all(kDisplayAll);
        std::unique_ptr<Model> model(new Model);
        model->pages.reset(new PPDXProperties(store));
        // The shortcuts come last because they are looked up among the controls already rebuilt;
        // they store keywords and hold no controls of their own.
        model->groups.reset(new PPDXGroups(store));
        model->controls.reset(new PPDXControls(store));
        model->shortcuts.reset(new PPDXShortcuts(store, model->controls.get()));
        // The list constructors create their elements from the store but do not delete them, so
        // each one is handed to the model here, before any linking, and is freed whatever the
        // linking finds.
        for (PPDXProperty* p = model->pages->First(); p; p = model->pages->Next())
            model->owned.emplace_back(p);
        for (PPDXGroup* g = model->groups->First(); g; g = model->groups->Next())
            model->owned.emplace_back(g);
        CNTL_TYPE type;
        for (PPDXControl* c = model->controls->First(type); c; c = model->controls->Next(type))
            model->owned.emplace_back(c);

        // Second pass, run once all elements exist: a restored group knows its parent by keyword
        // alone, and that parent may be of a different list. Groups without a pending name are
        // left as they are.
        for (PPDXGroup* g = model->groups->First(); g; g = model->groups->Next()) {
            if (g->PendingParentName() == NULL)
                continue;
            // The keyword is copied before the element gives it up, since the lookup still needs
            // it. A parent that is not found leaves the element with neither a pending name nor a
            // parent.
            CString parent(g->PendingParentName());
            g->ClearPendingParentName();
            // The kind of group decides where its parent is sought: a scroll pane hangs below a
            // page, a roll-down below a scroll pane. Each link is made in both directions, because
            // the parent's side is not set by SetParent.
            if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(g)) {
                if (PPDXProperty* page = model->pages->Find(parent, true)) {
                    pane->SetParent(page);
                    page->SetScrollDown(pane);
                }
            } else if (PPDXRollDown* roll = dynamic_cast<PPDXRollDown*>(g)) {
                // The cast covers both misses: an unknown keyword, and a keyword that names a
                // group which is no scroll pane. Either way the roll-down stays unlinked.
                if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(model->groups->Find(parent, true))) {
                    roll->SetParent(pane);
                    pane->RollDowns()->Add(roll);
                }
            }
        }
        // Controls go into roll-downs the same way, searched among the groups. The small model's
        // *NVSpecial was saved without a parent, has no pending name and is passed over.
        for (PPDXControl* c = model->controls->First(type); c; c = model->controls->Next(type)) {
            if (c->PendingParentName() == NULL)
                continue;
            CString parent(c->PendingParentName());
            c->ClearPendingParentName();
            if (PPDXRollDown* roll = dynamic_cast<PPDXRollDown*>(model->groups->Find(parent, true))) {
                c->SetParent(roll);
                roll->Controls()->Add(c);
            }
        }
        return model;
    }
};

// Builds one element of each stored kind by hand: two pages, a scroll pane with two roll-downs,
// and five controls. Most controls are moved off their defaults, so a value that is lost and
// replaced by the default shows up in the tests. The expected ids follow from the order of the Add
// calls below.
std::unique_ptr<Model> SmallModel()
{
    std::unique_ptr<Model> m(new Model);
    m->pages.reset(new PPDXProperties);
    m->groups.reset(new PPDXGroups);
    m->controls.reset(new PPDXControls);

    // The last two arguments are what the page reports as ShowInPrintProp and ShowInApp. The first
    // page has them differ, so that mixing them up in saving or reading would be noticed.
    PPDXProperty* page1 = m->Own(new PPDXProperty("*Page1", ScopedName("Page One"), true, true, false));
    PPDXProperty* page2 = m->Own(new PPDXProperty("*Page2", ScopedName("Page Two"), true, true, true));
    m->pages->Add(page1);
    m->pages->Add(page2);

    PPDXScrollPane* pane = m->Own(new PPDXScrollPane("*Pane", ScopedName("Pane"), true));
    pane->SetParent(page1);
    page1->SetScrollDown(pane);
    PPDXRollDown* roll1 = m->Own(new PPDXRollDown("*Roll1", ScopedName("Roll One"), true));
    PPDXRollDown* roll2 = m->Own(new PPDXRollDown("*Roll2", ScopedName("Roll Two"), false));
    // The pane and its roll-downs are linked both ways by hand, which is the state that Rebuild
    // has to reproduce from the parent names.
    for (PPDXRollDown* roll : {roll1, roll2}) {
        roll->SetParent(pane);
        pane->RollDowns()->Add(roll);
    }
    // The groups list is flat: the pane and its roll-downs stand side by side and get the ids 4001
    // to 4003 in this order. The nesting is recorded through the parent names alone.
    m->groups->Add(pane);
    m->groups->Add(roll1);
    m->groups->Add(roll2);

    PointerList booleanFlags = Flags({"Command", "Spooler"});
    // The On side carries four bytes of PostScript and the Off side none, so the saved state must
    // contain one of the two PostScript items. The default is false while the value is set to true
    // below.
    PPDXBooleanControl* duplex = m->Own(new PPDXBooleanControl("*NVDuplex", ScopedName("Duplex"), booleanFlags, true,
                                                               new CString("On"), PSBytes("dup\n"), 4,
                                                               new CString("Off"), NULL, 0, false));
    duplex->SetValue(true);
    PointerList noFlags, items;
    // The third item has no PostScript, so one popup covers items saved with and without that
    // part.
    items.PushBack(MakeItem("A4", "A4", "a4\n"));
    items.PushBack(MakeItem("Letter", "Letter", "letter\n"));
    items.PushBack(MakeItem("Legal", "Legal", ""));
    PPDXPopupControl* paper = m->Own(
        new PPDXPopupControl("*PageSize", ScopedName("Paper"), noFlags, true, false, items, new CString("A4")));
    // Values count from 1, with 0 for no choice, so this selects Letter while the default stays
    // A4.
    paper->SetValue(2);
    PPDXRangeControl* copies = m->Own(
        new PPDXRangeControl("*NVCopies", ScopedName("Copies"), noFlags, PSBytes("<n>\n"), 4, 1, 99, 1, 1, true));
    copies->SetValue(7);
    // The note allows 80 characters at most and 2 at least. Its text is then changed, so the
    // current text and the default text are stored as different strings.
    PPDXJobNote* note = m->Own(new PPDXJobNote("*Notes1", ScopedName("Notes"), noFlags, NULL, 0,
                                               new CString("hello"), NULL, true, 80, kJobNoteAlpha, 2));
    note->SetNotes("changed");
    note->SetNotesOnValue(true);
    // This array ends with the function, yet "on" is still saved from the model afterwards: the
    // option works from its own copy of the text.
    char value[] = "on";
    PPDXSpecialOption* special =
        m->Own(new PPDXSpecialOption("*NVSpecial", ScopedName("Special"), noFlags, value, NULL, 0, false));
    for (PPDXControl* c : std::vector<PPDXControl*>{duplex, paper}) {
        c->SetParent(roll1);
        roll1->Controls()->Add(c);
    }
    for (PPDXControl* c : std::vector<PPDXControl*>{copies, note}) {
        c->SetParent(roll2);
        roll2->Controls()->Add(c);
    }
    // The order here gives the ids: duplex 5001, paper 5002, copies 5003, note 5004, special 5005.
    // Tests that damage single items use these numbers directly, so changing the order means
    // changing them too.
    for (PPDXControl* c : std::vector<PPDXControl*>{duplex, paper, copies, note, special})
        m->controls->Add(c);

    PointerList shortcutList;
    shortcutList.PushBack(paper);
    shortcutList.PushBack(duplex);  // counted, never returned
    m->shortcuts.reset(new PPDXShortcuts(shortcutList));
    return m;
}

// Compares position by position, so a swapped pair fails even when both items are right. The size
// check returns from this helper alone; the calling test goes on after it fails.
void ExpectSameItems(std::vector<Item> const& expected, std::vector<Item> const& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i << " " << TagName(expected[i].tag) << "/" << expected[i].id);
        EXPECT_EQ(TagName(expected[i].tag), TagName(actual[i].tag));
        EXPECT_EQ(expected[i].id, actual[i].id);
        EXPECT_EQ(expected[i].bytes, actual[i].bytes);
    }
}

} // namespace

// Spells out the whole record. Entry n of a list has the id base + n, and the list's count is
// stored under the base as tag with the id base + 2: pages use 3001, 3002 and so on, with their
// count at 3000/3002.
TEST(SavedState, SmallModelWritesTheRecordLayoutInOrder)
{
    _DISPLAY_OPTIONS_ const before = PPDXProcessOptions::DisplayOption();
    std::unique_ptr<Model> model = SmallModel();
    Settings store;
    ASSERT_EQ(0, model->Save(store));
    EXPECT_EQ(before, PPDXProcessOptions::DisplayOption());

    std::vector<Item> e;
    // The count shares the id 3002 with the second page. They do not clash because an item is
    // found by tag and id together.
    e.push_back({3000, 3002, Int32(2)});
    ElementItems(e, 3001, "*Page1", "Page One", true, NULL);
    e.push_back({kPPDTagShowInPrintProp, 3001, One(true)});
    e.push_back({kPPDTagShowInApp, 3001, One(false)});
    ElementItems(e, 3002, "*Page2", "Page Two", true, NULL);
    e.push_back({kPPDTagShowInPrintProp, 3002, One(true)});
    e.push_back({kPPDTagShowInApp, 3002, One(true)});

    e.push_back({4000, 4002, Int32(3)});
    ElementItems(e, 4001, "*Pane", "Pane", true, "*Page1");
    // The marker tells which class an id must be rebuilt as; the items before it are the same for
    // both kinds of group.
    e.push_back({kPPDTagScrollPaneMarker, 4001, One(true)});
    ElementItems(e, 4002, "*Roll1", "Roll One", true, "*Pane");
    e.push_back({kPPDTagRollDownMarker, 4002, One(true)});
    ElementItems(e, 4003, "*Roll2", "Roll Two", false, "*Pane");
    e.push_back({kPPDTagRollDownMarker, 4003, One(true)});

    e.push_back({5000, 5002, Int32(5)});
    ElementItems(e, 5001, "*NVDuplex", "Duplex", true, "*Roll1");
    // Each flag is followed by a bar, the last one included. The general PostScript item is
    // missing because a Boolean control keeps its PostScript under tags of its own.
    ControlItems(e, 5001, NULL, "Command|Spooler|");
    e.push_back({kPPDTagBooleanMarker, 5001, One(true)});
    e.push_back({kPPDTagBoolValue, 5001, One(true)});
    e.push_back({kPPDTagBoolDefault, 5001, One(false)});
    e.push_back({kPPDTagBoolTrueText, 5001, "On"});
    e.push_back({kPPDTagBoolFalseText, 5001, "Off"});
    e.push_back({kPPDTagBoolTruePS, 5001, "dup\n"});

    ElementItems(e, 5002, "*PageSize", "Paper", true, "*Roll1");
    ControlItems(e, 5002, NULL, NULL);
    e.push_back({kPPDTagPopupMarker, 5002, One(true)});
    e.push_back({kPPDTagPopupMulti, 5002, One(false)});
    e.push_back({kPPDTagPopupDefault, 5002, "A4"});
    e.push_back({kPPDTagPopupItemCount, 5002, Int32(3)});
    char const* keys[] = {"A4", "Letter", "Legal"};
    char const* bodies[] = {"a4\n", "letter\n", NULL};
    for (long k = 0; k < 3; ++k) {
        // Items get ids of their own, a hundred per popup: the control 5002 has its items at
        // 500200, 500201 and 500202. The index starts at 0 here although the popup's values start
        // at 1, so k == 1 is the choice made with SetValue(2).
        long const at = 5002 * 100 + k;
        e.push_back({kPPDTagItemKeyword, at, keys[k]});
        e.push_back({kPPDTagItemCFName, at, External(keys[k])});
        if (bodies[k])
            e.push_back({kPPDTagItemPostScript, at, bodies[k]});
        e.push_back({kPPDTagItemSelected, at, One(k == 1)});
    }

    ElementItems(e, 5003, "*NVCopies", "Copies", true, "*Roll2");
    ControlItems(e, 5003, "<n>\n", NULL);
    e.push_back({kPPDTagRangeMarker, 5003, One(true)});
    e.push_back({kPPDTagRangeValue, 5003, Int32(7)});
    e.push_back({kPPDTagRangeMin, 5003, Int32(1)});
    e.push_back({kPPDTagRangeMax, 5003, Int32(99)});
    e.push_back({kPPDTagRangeIncrement, 5003, Int32(1)});
    e.push_back({kPPDTagRangeDefault, 5003, Int32(1)});

    ElementItems(e, 5004, "*Notes1", "Notes", true, "*Roll2");
    ControlItems(e, 5004, NULL, NULL);
    e.push_back({kPPDTagJobNoteMarker, 5004, One(true)});
    e.push_back({kPPDTagJobNoteText, 5004, "changed"});
    e.push_back({kPPDTagJobNoteDefault, 5004, "hello"});
    e.push_back({kPPDTagJobNoteMaxLen, 5004, Int32(80)});
    e.push_back({kPPDTagJobNoteMinLen, 5004, Int32(2)});
    e.push_back({kPPDTagJobNoteFlags, 5004, Int32(kJobNoteAlpha)});
    e.push_back({kPPDTagJobNoteOn, 5004, One(true)});

    ElementItems(e, 5005, "*NVSpecial", "Special", false, NULL);
    ControlItems(e, 5005, NULL, NULL);
    e.push_back({kPPDTagSpecialMarker, 5005, One(true)});
    e.push_back({kPPDTagSpecialValue, 5005, "on"});

    // The count and the entries share one tag and differ by id, the count at 6000 and the entries
    // from 6001. The count is 2 because it includes the Boolean control, which gets no entry.
    e.push_back({kPPDTagShortcuts, 6000, Int32(2)});
    e.push_back({kPPDTagShortcuts, 6001, "*PageSize"});

    ExpectSameItems(e, Items(store));
}

// Checks the rebuilt model in two ways: through its objects and links, and by saving it again and
// comparing the two stores.
TEST(SavedState, RoundTripRebuildsTheSameModel)
{
    _DISPLAY_OPTIONS_ const before = PPDXProcessOptions::DisplayOption();
    std::unique_ptr<Model> original = SmallModel();
    Settings first;
    ASSERT_EQ(0, original->Save(first));

    std::unique_ptr<Model> rebuilt = Model::Rebuild(first);
    EXPECT_EQ(before, PPDXProcessOptions::DisplayOption());
    ASSERT_TRUE(rebuilt->pages->Valid() && rebuilt->groups->Valid() && rebuilt->controls->Valid() &&
                rebuilt->shortcuts->Valid());

    // Rebuild has already put the display option back, so it is set once more for the lookups that
    // follow.
    PPDXDisplayOptionScope all(kDisplayAll);
    // Pages and the page-pane link.
    PPDXProperty* page1 = rebuilt->pages->Find("*Page1", true);
    ASSERT_TRUE(page1 != NULL);
    EXPECT_STREQ("Page One", page1->UserName());
    EXPECT_TRUE(page1->ShowInPrintProp());
    EXPECT_FALSE(page1->ShowInApp());
    ASSERT_TRUE(page1->GetScrollDown() != NULL);
    EXPECT_STREQ("*Pane", page1->GetScrollDown()->Keyword());
    EXPECT_EQ(2u, rebuilt->pages->Count());

    // The roll-downs inside the scroll pane, the controls inside the roll-downs.
    PPDXScrollPane* pane = page1->GetScrollDown();
    // Compares pointers, not keywords: the pane must point to the very page that holds it.
    EXPECT_EQ(page1, pane->GetParent());
    EXPECT_EQ(2u, pane->RollDowns()->Count());
    PPDXRollDown* roll1 = dynamic_cast<PPDXRollDown*>(rebuilt->groups->Find("*Roll1", true));
    PPDXRollDown* roll2 = dynamic_cast<PPDXRollDown*>(rebuilt->groups->Find("*Roll2", true));
    ASSERT_TRUE(roll1 && roll2);
    EXPECT_FALSE(roll2->IsVisible());
    EXPECT_EQ(pane, roll1->GetParent());
    EXPECT_EQ(2u, roll1->Controls()->ControlCount());
    EXPECT_TRUE(roll2->Controls()->FindRangeControl("*NVCopies", true) != NULL);

    // Control values, flags and the popup's choice.
    PPDXControls& controls = *rebuilt->controls;
    PPDXBooleanControl* duplex = controls.FindBoolean("*NVDuplex", true);
    ASSERT_TRUE(duplex != NULL);
    EXPECT_TRUE(duplex->IsTrue());
    EXPECT_FALSE(duplex->DefaultState());
    EXPECT_TRUE(duplex->IsSpooler());
    EXPECT_EQ(roll1, duplex->GetParent());
    PPDXPopupControl* paper = controls.FindPopup("*PageSize", true);
    ASSERT_TRUE(paper != NULL);
    EXPECT_EQ(3, paper->ItemCount());
    // Letter is the second item and A4 the default, so a popup that had fallen back to its default
    // would give 1 here.
    EXPECT_EQ(2, paper->GetValue());
    EXPECT_STREQ("A4", paper->GetDefaultKeyword());
    EXPECT_EQ(Feature("*PageSize", "Letter", "letter\n"), TwoPassPostScript(*paper));
    EXPECT_EQ(7, controls.FindRangeControl("*NVCopies", true)->GetValue());
    PPDXJobNote* note = controls.FindJobNote("*Notes1", true);
    EXPECT_STREQ("changed", note->GetNotes());
    EXPECT_STREQ("hello", note->GetDefaultNotes());
    EXPECT_EQ(80, note->MaxLength());
    EXPECT_EQ(2, note->MinLength());
    EXPECT_TRUE(note->IsAlpha());
    EXPECT_TRUE(note->GetNotesOnValue());
    PPDXSpecialOption* special = controls.FindSpecialOption("*NVSpecial", true);
    EXPECT_STREQ("on", *special->GetValue());
    EXPECT_TRUE(special->IsOrphan());

    // Shortcuts: both entries counted, the popup found.
    EXPECT_EQ(1u, rebuilt->shortcuts->Count());  // only popups with a keyword were written
    EXPECT_EQ(paper, rebuilt->shortcuts->PageSize());
    EXPECT_EQ(NULL, rebuilt->shortcuts->MediaSource());

    // Saving the rebuilt model gives the same store, item by item, except the
    // shortcut count, which counted the Boolean the first time.
    Settings second;
    ASSERT_EQ(0, rebuilt->Save(second));
    std::vector<Item> expected = Items(first);
    for (Item& item : expected)
        if (item.tag == kPPDTagShortcuts && item.id == 6000)
            item.bytes = Int32(1);
    ExpectSameItems(expected, Items(second));
}

// Restore rereads values into controls that already exist instead of creating new ones. Each value
// is first moved away from what was stored, so the values checked at the end can come from nowhere
// but the store.
TEST(SavedState, RestoreRereadsValuesIntoAnExistingModel)
{
    std::unique_ptr<Model> model = SmallModel();
    Settings store;
    ASSERT_EQ(0, model->Save(store));
    PPDXControls& controls = *model->controls;
    controls.FindBoolean("*NVDuplex", true)->SetValue(false);
    controls.FindPopup("*PageSize", true)->SetValue(3);
    controls.FindRangeControl("*NVCopies", true)->SetValue(50);
    controls.FindJobNote("*Notes1", true)->SetNotes("other");
    {
        PPDXDisplayOptionScope all(kDisplayAll);
        ASSERT_EQ(0, controls.Restore(store));
    }
    EXPECT_TRUE(controls.FindBoolean("*NVDuplex", true)->IsTrue());
    EXPECT_EQ(2, controls.FindPopup("*PageSize", true)->GetValue());
    EXPECT_EQ(7, controls.FindRangeControl("*NVCopies", true)->GetValue());
    EXPECT_STREQ("changed", controls.FindJobNote("*Notes1", true)->GetNotes());
}

// A control read from the store alone has no list to find its parent in. It must then report the
// keyword as pending, return no parent, and still not count as an orphan.
TEST(SavedState, PendingParentNameIsKeptApartFromTheParent)
{
    ScopedName name("X");
    PPDXGroup parent("*Roll", name, true);
    PointerList flags;
    PPDXBooleanControl control("*B", name, flags, true, NULL, NULL, 0, NULL, NULL, 0, false);
    control.SetParent(&parent);
    Settings store;
    ASSERT_EQ(0, control.Save(store, 5001));

    PPDXBooleanControl rebuilt(store, 5001);
    EXPECT_EQ(NULL, rebuilt.GetParent());  // never a keyword posing as an element
    EXPECT_FALSE(rebuilt.IsOrphan());
    EXPECT_STREQ("*Roll", rebuilt.PendingParentName());
    EXPECT_TRUE(rebuilt.OkayToDisplay(kDisplayDefault));
    // Saved again before any linking, the parent's keyword survives.
    Settings again;
    ASSERT_EQ(0, rebuilt.Save(again, 5001));
    // GetSettingsString returns a new string that the caller deletes, or NULL when the item is
    // missing.
    CString* saved = GetSettingsString(again, kPPDTagParentName, 5001);
    ASSERT_TRUE(saved != NULL);
    EXPECT_STREQ("*Roll", *saved);
    delete saved;
    // Setting a real parent ends the pending state by itself, without a call to
    // ClearPendingParentName.
    rebuilt.SetParent(&parent);
    EXPECT_EQ(NULL, rebuilt.PendingParentName());
    EXPECT_EQ(&parent, rebuilt.GetParent());

    // One that is never linked is simply destroyed with its pending name.
    PPDXBooleanControl unlinked(store, 5001);
    EXPECT_STREQ("*Roll", unlinked.PendingParentName());
}

// A hundred ids per popup is not enough for 150 items: item 99 of control 5001 has the id 500199,
// and the next number, 500200, is the first item of control 5002. Both popups must come back
// whole, which fails if the long one writes on into the short one's ids.
TEST(SavedState, LongPopupsKeepTheirItemsApart)
{
    PointerList flags, many, few;
    for (int k = 0; k < 150; ++k) {
        std::string const keyword = "Item" + std::to_string(k);
        many.PushBack(MakeItem(keyword.c_str(), keyword.c_str(), "", k == 120));
    }
    for (char const* keyword : {"X", "Y", "Z"})
        few.PushBack(MakeItem(keyword, keyword, "", false));
    std::unique_ptr<PPDXPopupControl> first(
        new PPDXPopupControl("*Long", ScopedName("Long"), flags, true, false, many, NULL));
    std::unique_ptr<PPDXPopupControl> second(
        new PPDXPopupControl("*Short", ScopedName("Short"), flags, true, false, few, new CString("Y")));
    PPDXControls controls;
    controls.Add(first.get());
    controls.Add(second.get());
    Settings store;
    {
        PPDXDisplayOptionScope all(kDisplayAll);
        ASSERT_EQ(0, controls.Save(store));
    }
    // Within the first hundred, the classic place; beyond, ids nobody else uses.
    CString* keyword = GetSettingsString(store, kPPDTagItemKeyword, 5001 * 100 + 99);
    ASSERT_TRUE(keyword != NULL);
    EXPECT_STREQ("Item99", *keyword);
    delete keyword;
    keyword = GetSettingsString(store, kPPDTagItemKeyword, 5002 * 100);
    ASSERT_TRUE(keyword != NULL);
    EXPECT_STREQ("X", *keyword);
    delete keyword;

    PPDXDisplayOptionScope all(kDisplayAll);
    PPDXControls rebuilt(store);
    ASSERT_TRUE(rebuilt.Valid());
    PPDXPopupControl* longPopup = rebuilt.FindPopup("*Long", true);
    PPDXPopupControl* shortPopup = rebuilt.FindPopup("*Short", true);
    ASSERT_TRUE(longPopup && shortPopup);
    ASSERT_EQ(150, longPopup->ItemCount());
    int k = 0;
    for (_PopupItem* item = longPopup->FirstItem(); item; item = longPopup->NextItem(), ++k)
        EXPECT_STREQ(("Item" + std::to_string(k)).c_str(), *item->mKeyword);
    // The selected item has the index 120, and values count from 1.
    EXPECT_EQ(121, longPopup->GetValue());
    ASSERT_EQ(3, shortPopup->ItemCount());
    EXPECT_EQ(2, shortPopup->GetValue());
    // Rereading values has to find the items past the first hundred as well, so it must work out
    // the same ids as saving did.
    EXPECT_EQ(0, rebuilt.Restore(store));
    // The rebuilt list does not delete the controls it created, and there is no Model here to own
    // them.
    delete longPopup;
    delete shortPopup;
}

TEST(SavedState, RestoredItemsKeepTheirOwnPostScript)
{
    // Items with and without PostScript, short and long popups: each restored
    // item prints its own bytes, may have them replaced, and goes with its
    // popup together with items added after the restore.
    struct Case {
        int items;
        int selected;
    };
    // The sizes range from a single item over 32 and 33 to 150, which needs ids beyond a popup's
    // own hundred. Among the selected items, number 31 is one without PostScript, since 31 % 3 is
    // 1.
    Case const cases[] = {{1, 0}, {5, 3}, {32, 31}, {33, 32}, {150, 120}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.items);
        // Gives each index a recognisable body: every third item, from index 1 on, has none; the
        // others have 1 to 241 bytes of one letter. Index 0 gives one "a", index 2 gives 81 times
        // "c". An item that picked up a neighbour's bytes would differ in letter or length.
        auto body = [](int k) {
            return k % 3 == 1 ? std::string() : std::string((size_t)(k % 7) * 40 + 1, (char)('a' + k % 26));
        };
        PointerList flags, items;
        for (int k = 0; k < c.items; ++k) {
            std::string const keyword = "Item" + std::to_string(k);
            items.PushBack(MakeItem(keyword.c_str(), keyword.c_str(), body(k).c_str(), k == c.selected));
        }
        // The popup is multi-select, so the keywords chosen further down add to the selection
        // instead of replacing it.
        std::unique_ptr<PPDXPopupControl> popup(
            new PPDXPopupControl("*Media", ScopedName("Media"), flags, true, true, items, NULL));
        PPDXControls controls;
        controls.Add(popup.get());
        Settings store;
        PPDXDisplayOptionScope all(kDisplayAll);
        ASSERT_EQ(0, controls.Save(store));

        std::unique_ptr<PPDXPopupControl> rebuilt(new PPDXPopupControl(store, 5001));
        ASSERT_EQ(c.items, rebuilt->ItemCount());
        int k = 0;
        for (_PopupItem* item = rebuilt->FirstItem(); item; item = rebuilt->NextItem(), ++k) {
            std::string const expected = body(k);
            EXPECT_EQ(expected, std::string((char const*)item->mPostScript, (size_t)item->mPSLength));
            EXPECT_EQ(expected.empty(), item->mPostScript == NULL);
            EXPECT_EQ(k == c.selected, item->mSelected);
        }
        // Called with NULL, PostScript returns the length alone, so this compares how much the two
        // popups would print.
        EXPECT_EQ(popup->PostScript(NULL), rebuilt->PostScript(NULL));

        _PopupItem* first = rebuilt->FirstItem();
        // The item takes over the new malloc'd block. The length must be set along with it, as the
        // bytes have no terminator: "replaced" and the newline make 9.
        first->mPostScript = PSBytes("replaced\n");
        first->mPSLength = 9;
        rebuilt->AppendPopupItem(MakeItem("Added", "Added", "added\n"));
        ASSERT_EQ(c.items + 1, rebuilt->ItemCount());
        EXPECT_TRUE(rebuilt->SetKeywordSelect("Added", true));
        EXPECT_TRUE(rebuilt->SetKeywordSelect("Item0", true));
        std::string printed(TwoPassPostScript(*rebuilt));
        EXPECT_NE(std::string::npos, printed.find("replaced\n"));
        EXPECT_NE(std::string::npos, printed.find("added\n"));

        // A rebuild lets the restored items go and keeps the new ones.
        PointerList next;
        // No default is given, so Item0 can print only because its keyword was the choice before
        // the rebuild. The body "again" shows that the new item is used and not the restored one
        // of the same keyword.
        next.PushBack(MakeItem("Item0", "Item0", "again\n"));
        ASSERT_TRUE(rebuilt->Rebuild("Media", next, NULL));
        EXPECT_EQ(Feature("*Media", "Item0", "again\n"), TwoPassPostScript(*rebuilt));
    }
}

// Page n is stored under 3000 + n and the groups begin at 4001, so a list without a limit would
// run into the next list's ids. One entry too many must be refused before the first item is
// written, which the empty store confirms.
TEST(SavedState, ListsTooLongForTheRecordAreRefused)
{
    PPDXProperties pages;
    std::vector<std::unique_ptr<PPDXProperty>> owned;
    for (int n = 0; n < kPPDStateMaxEntries + 1; ++n) {
        owned.emplace_back(new PPDXProperty("*P", NULL, true, true, true));
        pages.Add(owned.back().get());
    }
    Settings store;
    EXPECT_EQ(kPPDStateTooManyEntries, pages.Save(store));
    EXPECT_EQ(0, store.Count()) << "nothing is written over the groups' ids";

    PPDXGroups groups;
    std::vector<std::unique_ptr<PPDXGroup>> ownedGroups;
    for (int n = 0; n < kPPDStateMaxEntries + 1; ++n) {
        ownedGroups.emplace_back(new PPDXGroup("*G", NULL, true));
        groups.Add(ownedGroups.back().get());
    }
    EXPECT_EQ(kPPDStateTooManyEntries, groups.Save(store));
    EXPECT_EQ(0, store.Count());
}

namespace {

// A store holding the small model, damaged by `damage` before rebuilding.
std::unique_ptr<Model> RebuildDamaged(std::function<void(Settings&)> const& damage)
{
    std::unique_ptr<Model> model = SmallModel();
    Settings store;
    EXPECT_EQ(0, model->Save(store));
    damage(store);
    return Model::Rebuild(store);
}

} // namespace

TEST(SavedState, DamagedStoresFailCleanly)
{
    PPDXDisplayOptionScope all(kDisplayAll);
    {
        SCOPED_TRACE("a control id without marker is skipped");
        // Without its marker the id 5002 has no class, so no popup is built. The shortcut that
        // names *PageSize then finds nothing and is dropped, while the controls after the gap are
        // still read.
        auto model = RebuildDamaged([](Settings& s) { s.Remove(kPPDTagPopupMarker, 5002); });
        EXPECT_TRUE(model->controls->Valid());
        EXPECT_EQ(NULL, model->controls->FindPopup("*PageSize", true));
        EXPECT_TRUE(model->controls->FindRangeControl("*NVCopies", true) != NULL);
        EXPECT_EQ(NULL, model->shortcuts->First());
    }
    {
        SCOPED_TRACE("two markers on one id: the first kind wins");
        // The control 5001 now has both a Boolean and a popup marker. The popup count stays at 1,
        // the untouched *PageSize, so the id is not built twice.
        auto model = RebuildDamaged([](Settings& s) {
            UInt8 one = 1;
            s.Add(kPPDTagPopupMarker, 5001, &one, 1);
        });
        EXPECT_TRUE(model->controls->FindBoolean("*NVDuplex", true) != NULL);
        EXPECT_EQ(1, (int)model->controls->PopupCount());
    }
    {
        SCOPED_TRACE("fixed items of the wrong size keep their initial values");
        // Each Add puts an item of another width over a stored one. The value it would give if it
        // were read anyway is true or 1, so the results below show that it was ignored.
        auto model = RebuildDamaged([](Settings& s) {
            SInt32 four = 1;
            s.Add(kPPDTagBoolValue, 5001, &four, 4);
            s.Add(kPPDTagVisible, 5003, &four, 4);
            s.Add(kPPDTagRangeValue, 5003, &four, 2);
            UInt16 two = 1;
            s.Add(kPPDTagItemSelected, 5002 * 100 + 1, &two, 2);
        });
        EXPECT_FALSE(model->controls->FindBoolean("*NVDuplex", true)->IsTrue());
        EXPECT_FALSE(model->controls->FindRangeControl("*NVCopies", true)->IsVisible());
        // The value is 0 although the range runs from 1 to 99 and its default is 1: the initial
        // value is neither clamped nor replaced by the default.
        EXPECT_EQ(0, model->controls->FindRangeControl("*NVCopies", true)->GetValue());
        // Letter's selection flag is the damaged one. With no item selected any more, the default
        // A4 is chosen, which is value 1.
        EXPECT_EQ(1, model->controls->FindPopup("*PageSize", true)->GetValue());  // back to the default
    }
    {
        SCOPED_TRACE("a keyword that starts with a NUL is no keyword, and frames no feature");
        auto model = RebuildDamaged([](Settings& s) {
            char bytes[] = {'\0', '*', 'P', 'a', 'g', 'e'};
            s.Set(kPPDTagKeyword, 5002, bytes, (long)sizeof bytes);
        });
        // Fetched by position, since without a keyword there is nothing to look it up by.
        PPDXPopupControl* popup = model->controls->FirstPopupControl();
        ASSERT_TRUE(popup != NULL);
        EXPECT_EQ(NULL, popup->Keyword());
        EXPECT_EQ(0, popup->PostScript(NULL));
    }
    {
        SCOPED_TRACE("a count of the wrong size reads as an empty list");
        // A count of the wrong width is treated like a missing one and leaves the list valid. The
        // counts in the next block have the right width but impossible values, and those make a
        // list invalid.
        auto model = RebuildDamaged([](Settings& s) {
            UInt16 two = 2;
            s.Add(kPPDStatePages, 3002, &two, 2);
        });
        EXPECT_TRUE(model->pages->Valid());
        EXPECT_TRUE(model->pages->Empty());
    }
    // One bad count for each place that stores one: far too large, negative, or merely above what
    // the list may hold. None of them may be used to reserve memory or to drive a loop.
    struct Huge {
        char const* label;
        unsigned long tag;
        long id;
        SInt32 count;
    } const huge[] = {
        {"pages", kPPDStatePages, 3002, 0x7fffffff},
        {"groups", kPPDStateGroups, 4002, -1},
        {"controls", kPPDStateControls, 5002, 5000},
        {"shortcuts", kPPDTagShortcuts, 6000, 1000000000},
        {"popup items", kPPDTagPopupItemCount, 5002, 2000000000},
    };
    for (Huge const& h : huge) {
        SCOPED_TRACE(h.label);
        auto model = RebuildDamaged([&h](Settings& s) {
            SInt32 count = h.count;
            s.Add(h.tag, h.id, &count, 4);
        });
        // Asks whether at least one list reports the damage, not which one. For the popup items it
        // has to surface through the lists, as the popup itself is examined in the block after
        // this.
        bool const allValid = model->pages->Valid() && model->groups->Valid() && model->controls->Valid() &&
                              model->shortcuts->Valid();
        EXPECT_FALSE(allValid);
    }
    {
        SCOPED_TRACE("a damaged popup count builds no items");
        std::unique_ptr<Model> model = SmallModel();
        Settings store;
        ASSERT_EQ(0, model->Save(store));
        SInt32 count = 2000000000;
        store.Add(kPPDTagPopupItemCount, 5002, &count, 4);
        // Builds the popup straight from the store, without a list around it, so its own validity
        // can be read.
        PPDXPopupControl popup(store, 5002);
        EXPECT_FALSE(popup.Valid());
        EXPECT_EQ(0, popup.ItemCount());
    }
}

// Rereading is stricter than rebuilding: where a rebuild passes over an item of the wrong width
// and keeps the initial value, Restore returns kPPDStateBadItem.
TEST(SavedState, ValueRereadsRefuseItemsOfTheWrongSize)
{
    std::unique_ptr<Model> model = SmallModel();
    Settings store;
    ASSERT_EQ(0, model->Save(store));
    PPDXControls& controls = *model->controls;

    PPDXBooleanControl* duplex = controls.FindBoolean("*NVDuplex", true);
    // Each of the four bytes is 1, so whichever of them were taken for the value, the control
    // would turn true. It is set to false first and must still be false afterwards.
    SInt32 big = 0x01010101;
    store.Add(kPPDTagBoolValue, 5001, &big, 4);
    duplex->SetValue(false);
    EXPECT_EQ(kPPDStateBadItem, duplex->Restore(store, 5001));
    EXPECT_FALSE(duplex->IsTrue());

    PPDXPopupControl* paper = controls.FindPopup("*PageSize", true);
    // 64 bytes for a flag that is stored as one: reading them without a size check would write far
    // past the flag.
    std::string wide(64, 'x');
    store.Add(kPPDTagItemSelected, 5002 * 100 + 2, &wide[0], (long)wide.size());
    EXPECT_EQ(kPPDStateBadItem, paper->Restore(store, 5002));

    // A missing item is the store's own status.
    Settings empty;
    EXPECT_EQ(-5751, duplex->Restore(empty, 5001));
    EXPECT_EQ(-5751, paper->Restore(empty, 5002));
    EXPECT_EQ(-5751, controls.FindRangeControl("*NVCopies", true)->Restore(empty, 5003));
}

TEST(SavedState, WritersReportTheStoresRefusal)
{
    // The cast selects the constructor that takes a collection handle; a bare NULL could fit other
    // overloads.
    Settings broken((char**)NULL);  // a store without collection
    ASSERT_FALSE(broken.Valid());
    std::unique_ptr<Model> model = SmallModel();
    EXPECT_EQ(kSettingsNoCollection, model->Save(broken));
    PPDXDisplayOptionScope all(kDisplayAll);
    CNTL_TYPE type;
    // The model's Save gives up at the pages, so the controls are never reached that way. Saving
    // each one by itself checks that every kind of control passes the store's status on.
    for (PPDXControl* c = model->controls->First(type); c; c = model->controls->Next(type))
        EXPECT_EQ(kSettingsNoCollection, c->Save(broken, 5001)) << c->Keyword();
}

// Whichever heap allocation fails while a model is saved (the names'
// external forms among them), the save either writes every item a save
// without failure writes, or fails with memFullErr: no name is left out of
// a save that reports success.
TEST(SavedState, NoHeapAllocationThatFailsLeavesANameOut)
{
    std::vector<Item> whole;
    unsigned long made = 0;
    {
        std::unique_ptr<Model> model = SmallModel();
        Settings store;
        // The allocations a save makes, counted through a plan that fails none.
        std::string const counter(1 << 12, '.');
        PlanNothrowAllocations(counter.c_str());
        short const status = model->Save(store);
        made = counter.size() - PendingNothrowAllocations();
        // The plan is cancelled before anything is checked or read back, so that those steps do
        // not run under it. The status is asserted after this for the same reason.
        PlanNothrowAllocations(NULL);
        ASSERT_EQ(0, status);
        whole = Items(store);
    }
    ASSERT_GT(made, 0u);
    int failed = 0;
    for (unsigned long k = 0; k < made; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << made);
        // The model is built before the plan is set, so the plan counts the save's allocations
        // alone and index k means the same one as in the counting run.
        std::unique_ptr<Model> model = SmallModel();
        Settings store;
        // Lets k allocations succeed and fails the next: for k = 2 the plan is "..x" and the third
        // one fails.
        std::string const plan = std::string(k, '.') + "x";
        PlanNothrowAllocations(plan.c_str());
        short const status = model->Save(store);
        // A plan that is not used up would mean that the failing step was never reached, and the
        // round would prove nothing.
        EXPECT_EQ(0u, PendingNothrowAllocations()) << "the failing allocation was made";
        PlanNothrowAllocations(NULL);
        // A save may get round a failed allocation, but then its store must match the undisturbed
        // one item by item.
        if (status == 0) {
            ExpectSameItems(whole, Items(store));
        } else {
            ++failed;
            EXPECT_EQ(memFullErr, status);
        }
    }
    // Guards against a test that passes without testing: at least one of the failures must have
    // reached the caller as a status.
    EXPECT_GT(failed, 0);
}

TEST(SavedState, FloatRangeComesBackAsAnIntegerRange)
{
    PointerList flags;
    PPDXFloatRangeControl scale("*NVScale", ScopedName("Scale"), flags, NULL, 0, 0, 10, 0, 2, true);
    PPDXControls controls;
    controls.Add(&scale);
    Settings store;
    PPDXDisplayOptionScope all(kDisplayAll);
    ASSERT_EQ(0, controls.Save(store));
    PPDXControls rebuilt(store);
    // A float range is saved with the same marker as an integer range, so the rebuilt list holds
    // it as a PPDXRangeControl.
    PPDXRangeControl* range = rebuilt.FirstRangeControl();
    ASSERT_TRUE(range != NULL);
    float const two = 2.0f;
    SInt32 bits = 0;
    // Copies the bit pattern and does not convert the number: 2.0f is 0x40000000, so the range
    // reports 1073741824 and not 2.
    memcpy(&bits, &two, 4);
    EXPECT_EQ(bits, range->GetValue());  // the stored pattern, read as a number
    delete range;
}

TEST(SavedState, StoredFlagsAndTextsReadAsTheyWereWritten)
{
    // The flags item is split at each "|"; empty pieces and pieces of NULs
    // are no flags. Texts end at their first NUL, a pending parent read as
    // the empty text still counts, and a default keyword is kept as read.
    struct Case {
        std::string flags;
        std::vector<std::string> expected;
        std::string parent;
        std::string defaultKeyword;
    };
    std::string const longFlag(300, 'F');
    // Strings with a NUL inside are built with an explicit length, as a literal alone would end at
    // it. The parent "\0x" is thus two stored bytes that read as the empty text, and "Let\0ter" is
    // seven that read as "Let". The long flags differ in their last character, which would be lost
    // if they were cut.
    Case const cases[] = {
        {"Command|Spooler|", {"Command", "Spooler"}, "*Roll", "A4"},
        {"|Command||Setup", {"Command", "Setup"}, std::string("\0x", 2), std::string("Let\0ter", 7)},
        {std::string("\0\0|MacKRT|\0", 11), {"MacKRT"}, "*ALongParentKeywordBeyondTheInlineRoom", ""},
        {"Single", {"Single"}, "", std::string(40, 'D')},
        {longFlag + "|" + longFlag + "x|", {longFlag, longFlag + "x"}, "*P", "B"},
        {"|||", {}, "*Q", "C"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flags);
        // The store is filled item by item, without a marker or an item count. The popup is
        // constructed directly, so its class is already settled, and it simply has no items.
        Settings store;
        SInt16 const order = 0;
        ASSERT_EQ(0, store.Add(kPPDTagOrder, 5001, (void*)&order, 2));
        ASSERT_EQ(0, store.Add(kPPDTagKeyword, 5001, (void*)"*Media", 6));
        ASSERT_EQ(0, store.Add(kPPDTagControlFlags, 5001, (void*)c.flags.data(), (long)c.flags.size()));
        // An empty string in the table means that the item is left out. This differs from an item
        // that is present but reads as empty: the first makes an orphan, the second a pending
        // parent.
        if (!c.parent.empty()) {
            ASSERT_EQ(0, store.Add(kPPDTagParentName, 5001, (void*)c.parent.data(), (long)c.parent.size()));
        }
        if (!c.defaultKeyword.empty()) {
            ASSERT_EQ(0, store.Add(kPPDTagPopupDefault, 5001, (void*)c.defaultKeyword.data(),
                                   (long)c.defaultKeyword.size()));
        }
        PPDXPopupControl popup(store, 5001);
        std::vector<std::string> flags;
        for (char const* flag = popup.FirstControlFlag(); flag != NULL; flag = popup.NextControlFlag())
            flags.push_back(flag);
        EXPECT_EQ(c.expected, flags);
        EXPECT_EQ((long)c.expected.size(), popup.ControlFlagCount());
        for (std::string const& flag : c.expected)
            EXPECT_TRUE(popup.FindControlFlag(flag.c_str()));
        EXPECT_STREQ("*Media", popup.Keyword());
        if (c.parent.empty()) {
            EXPECT_EQ(NULL, popup.PendingParentName());
            EXPECT_TRUE(popup.IsOrphan());
        } else {
            // Both sides are compared up to the first NUL, so the parent stored as "\0x" is
            // expected as an empty text, not as NULL.
            EXPECT_STREQ(c.parent.c_str(), popup.PendingParentName());
            EXPECT_FALSE(popup.IsOrphan());
        }
        if (c.defaultKeyword.empty())
            EXPECT_EQ(NULL, popup.GetDefaultKeyword());
        else
            EXPECT_STREQ(c.defaultKeyword.c_str(), popup.GetDefaultKeyword());

        // Saved again, the same flags and texts come back (an empty pending
        // parent is not written).
        Settings again;
        ASSERT_EQ(0, popup.Save(again, 5001));
        PPDXPopupControl rebuilt(again, 5001);
        std::vector<std::string> reread;
        for (char const* flag = rebuilt.FirstControlFlag(); flag != NULL; flag = rebuilt.NextControlFlag())
            reread.push_back(flag);
        EXPECT_EQ(c.expected, reread);
        // EXPECT_STREQ accepts two NULL pointers as equal, which covers the case without a default
        // keyword.
        EXPECT_STREQ(popup.GetDefaultKeyword(), rebuilt.GetDefaultKeyword());
        char const* pending = popup.PendingParentName();
        // A pending name that reads as empty is lost in the second store, so the control read back
        // from it has none.
        if (pending != NULL && pending[0] != 0)
            EXPECT_STREQ(pending, rebuilt.PendingParentName());
        else
            EXPECT_EQ(NULL, rebuilt.PendingParentName());
    }
}
