// Choice, selection and rebuilding of popup controls.
#include <memory>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXPopupControl.h"

namespace {

std::unique_ptr<PPDXPopupControl> Popup(bool multi, std::vector<_PopupItem*> const& items,
                                        char const* defaultKeyword = NULL)
{
    ScopedName name("Media");
    PointerList flags;
    PointerList list;
    for (_PopupItem* item : items)
        list.PushBack(item);
    return std::unique_ptr<PPDXPopupControl>(new PPDXPopupControl(
        "*Media", name, flags, true, multi, list, defaultKeyword ? new CString(defaultKeyword) : NULL));
}

std::vector<_PopupItem*> ABC(bool selectA = false)
{
    return {MakeItem("A", "Alpha", "a\n", selectA), MakeItem("B", "Beta", "b\n"), MakeItem("C", "Gamma", "c\n")};
}

std::string Selected(PPDXPopupControl& popup)
{
    std::string result;
    for (_PopupItem* item = popup.FirstItem(); item != NULL; item = popup.NextItem())
        if (item->mSelected)
            result += (char const*)*item->mKeyword;
    return result;
}

} // namespace

TEST(PopupControl, PostScriptFollowsTheSelection)
{
    auto popup = Popup(false, ABC());
    EXPECT_EQ(0, popup->GetValue());
    EXPECT_EQ(0, popup->PostScript(NULL));

    popup->SetValue(2);
    EXPECT_EQ(2, popup->GetValue());
    EXPECT_EQ(Feature("*Media", "B", "b\n"), TwoPassPostScript(*popup));

    // Nothing chosen any more: nothing is printed.
    popup->SetValue(0);
    EXPECT_EQ(0, popup->GetValue());
    EXPECT_EQ(0, popup->PostScript(NULL));

    popup->SetValue(3);
    EXPECT_TRUE(popup->SetKeywordSelect("C", false));
    EXPECT_EQ(0, popup->PostScript(NULL));
}

TEST(PopupControl, SingleSelectKeepsOneChoice)
{
    auto popup = Popup(false, ABC(), "B");
    EXPECT_EQ("B", Selected(*popup));
    EXPECT_EQ(2, popup->DefaultValue());
    EXPECT_TRUE(popup->SetKeywordSelect("C", true));
    EXPECT_EQ("C", Selected(*popup));
    EXPECT_TRUE(popup->IsKeywordSelected("C"));
    EXPECT_FALSE(popup->SetKeywordSelect("Z", true));
    EXPECT_EQ("", Selected(*popup));  // a miss unselects every item
    EXPECT_FALSE(popup->SetKeywordSelect(NULL, true));
    popup->ResetToDefaultValue();
    EXPECT_EQ(2, popup->GetValue());
}

TEST(PopupControl, MultiSelectPrintsEverySelectedItem)
{
    auto popup = Popup(true, ABC(true));
    EXPECT_TRUE(popup->SetKeywordSelect("C", true));
    EXPECT_EQ("AC", Selected(*popup));
    EXPECT_EQ(1, popup->GetValue());
    EXPECT_EQ(Feature("*Media", "A", "a\n") + Feature("*Media", "C", "c\n"), TwoPassPostScript(*popup));
    EXPECT_TRUE(popup->SetKeywordSelect("A", false));
    EXPECT_EQ(Feature("*Media", "C", "c\n"), TwoPassPostScript(*popup));
    popup->SetValue(2);  // SetValue chooses one item on any popup
    EXPECT_EQ("B", Selected(*popup));
}

TEST(PopupControl, KeywordLookups)
{
    auto popup = Popup(false, {MakeItem("A", "First", "one\n"), MakeItem("A", "Second", "two\n"),
                               MakeItem(NULL, "Nameless", "x\n"), MakeItem("B", NULL, "")});
    EXPECT_EQ(Feature("*Media", "A", "one\n").size(), (size_t)popup->GetKeywordPSData("A", NULL));
    EXPECT_STREQ("Second", popup->GetKeywordLocalName("A"));  // the last one of that keyword
    EXPECT_EQ(NULL, popup->GetKeywordLocalName("B"));
    EXPECT_EQ(NULL, popup->GetKeywordLocalName(NULL));
    EXPECT_EQ(0, popup->GetKeywordPSData("Z", NULL));
    _PopupItem* first = popup->FirstItem();
    EXPECT_STREQ("First", first->displayName());
    // An item without keyword can be chosen but prints nothing.
    popup->SetValue(3);
    EXPECT_EQ(3, popup->GetValue());
    EXPECT_EQ(0, popup->PostScript(NULL));
}

TEST(PopupControl, RebuildKeepsTheChoiceAndForgetsTheOldItems)
{
    auto popup = Popup(false, ABC());
    PointerList none;
    EXPECT_FALSE(popup->Rebuild("Media", none, NULL));  // nothing was ever chosen

    popup->SetValue(3);
    PointerList items;
    items.PushBack(MakeItem("X", "Ex", "x\n"));
    items.PushBack(MakeItem("C", "Gamma", "c2\n"));
    ASSERT_TRUE(popup->Rebuild("New media", items, new CString("X")));
    EXPECT_STREQ("New media", popup->UserName());
    EXPECT_EQ(2, popup->ItemCount());
    EXPECT_EQ("C", Selected(*popup));  // the earlier choice wins over the new default
    EXPECT_EQ(Feature("*Media", "C", "c2\n"), TwoPassPostScript(*popup));

    // The chosen keyword is not among the new items: the default applies, and
    // nothing of the replaced items is read.
    PointerList other;
    other.PushBack(MakeItem("Y", "Why", "y\n"));
    other.PushBack(MakeItem("Z", "Zed", "z\n"));
    ASSERT_TRUE(popup->Rebuild("New media", other, new CString("Z")));
    EXPECT_EQ("Z", Selected(*popup));
    EXPECT_EQ(Feature("*Media", "Z", "z\n"), TwoPassPostScript(*popup));

    // Without a default and without the old choice, nothing is chosen.
    PointerList bare;
    bare.PushBack(MakeItem("Q", "Queue", "q\n"));
    ASSERT_TRUE(popup->Rebuild("New media", bare, NULL));
    EXPECT_EQ(0, popup->GetValue());
    EXPECT_EQ(0, popup->PostScript(NULL));
    EXPECT_FALSE(popup->Rebuild("Again", none, NULL));  // the cursor went with the old items
}

TEST(PopupControl, ItemsKeepTheirPartsWhereverTheyLive)
{
    // Items carrying their PostScript and keyword in their own block, and
    // items whose parts were handed over as separate blocks, print and free
    // the same way; a kept PostScript or keyword may still be replaced.
    std::string const longBody(300, 'p');
    struct Case {
        char const* keyword;
        std::string body;
        bool replaceParts;
    };
    Case const cases[] = {
        {"A", "a\n", false},
        {"ALongerKeywordThanTheInlineRoom", longBody, false},
        {"E", "", false},
        {"R", "r\n", true},
    };
    std::vector<_PopupItem*> items;
    for (Case const& c : cases) {
        _PopupItem* item = _PopupItem::WithPostScript(c.body.data(), (long)c.body.size());
        ASSERT_TRUE(item != NULL);
        item->KeepKeyword(c.keyword);
        if (c.replaceParts) {
            // Kept parts are not freed on their own; their item ends them.
            item->mPostScript = PSBytes("replaced\n");
            item->mPSLength = 9;
            item->mKeyword = new CString("R2");
        }
        items.push_back(item);
    }
    items.push_back(MakeItem("H", "Heap", "h\n"));
    auto popup = Popup(true, items);
    EXPECT_EQ(5, popup->ItemCount());
    EXPECT_TRUE(popup->SetKeywordSelect("A", true));
    EXPECT_TRUE(popup->SetKeywordSelect("ALongerKeywordThanTheInlineRoom", true));
    EXPECT_TRUE(popup->SetKeywordSelect("E", true));
    EXPECT_TRUE(popup->SetKeywordSelect("R2", true));
    EXPECT_FALSE(popup->SetKeywordSelect("R", true));
    EXPECT_TRUE(popup->SetKeywordSelect("H", true));
    EXPECT_EQ(Feature("*Media", "A", "a\n") + Feature("*Media", "ALongerKeywordThanTheInlineRoom", longBody) +
                  Feature("*Media", "E", "\n") + Feature("*Media", "R2", "replaced\n") + Feature("*Media", "H", "h\n"),
              TwoPassPostScript(*popup));

    _PopupItem* empty = _PopupItem::WithPostScript(NULL, 4);
    ASSERT_TRUE(empty != NULL);
    EXPECT_EQ(NULL, empty->mPostScript);
    EXPECT_EQ(0, empty->mPSLength);
    delete empty;
}
