// Control utilities (font style, titles, sizing to the platform's text metric,
// picture and PNG drawing), the menu helpers and the chasing arrows.
#include <gtest/gtest.h>

#include "ControlUtils.h"
#include "CString.h"
#include "DialogTestBundle.h"
#include "MenuUtils.h"
#include "PPDXPopupControl.h"
#include "PointerList.h"
#include "UI_ChasingArrows.h"

#include <cairo.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Real controls and menus are created in a harness window, handed to the helper under test, and
// then read back through the Toolbox: bounds, titles, font style records and item texts. Expected
// widths are worked out from MeasuredWidth and GetMenuWidth rather than written as fixed numbers,
// so they follow the metric in use. Drawing is checked through the window's log of draw
// operations, which has to be cleared before the call whose operations are counted, and in one
// test through the pixels of a rendered picture. The fixture supplies a fresh window for each
// test, and the helpers that make controls place them in it.
class ControlUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTestEnvironment::SetUp();
        mWindow = MakeDocumentWindow();
        ASSERT_NE(nullptr, mWindow);
    }
    void TearDown() override { DialogTestEnvironment::TearDown(); }

    // Rectangles are given in Toolbox order, top, left, bottom, right, so the default runs from 10
    // to 100 across and from 10 to 30 down.
    ControlRef StaticText(const char* text, Rect r = { 10, 10, 30, 100 })
    {
        CFStringRef s = CFStringCreateWithCString(NULL, text, kCFStringEncodingUTF8);
        ControlRef c = NULL;
        EXPECT_EQ(noErr, CreateStaticTextControl(mWindow, &r, s, NULL, &c));
        // The control keeps what it needs of the text, so the local reference can go at once.
        CFRelease(s);
        return c;
    }
    ControlRef Button(const char* title, Rect r)
    {
        CFStringRef s = CFStringCreateWithCString(NULL, title, kCFStringEncodingUTF8);
        ControlRef c = NULL;
        EXPECT_EQ(noErr, CreatePushButtonControl(mWindow, &r, s, &c));
        CFRelease(s);
        return c;
    }
    ControlFontStyleRec Style(ControlRef c)
    {
        ControlFontStyleRec rec;
        // Filling with 0xFF makes a field that GetControlData leaves alone read as -1 and not as a
        // believable 0.
        memset(&rec, 0xFF, sizeof(rec));
        EXPECT_EQ(noErr, GetControlData(c, 0, kControlFontStyleTag, sizeof(rec), &rec, NULL));
        return rec;
    }

    WindowRef mWindow = NULL;
};

TEST_F(ControlUtilsTest, FontInfoKeepsExactlyTheValuesGiven)
{
    ControlRef c = StaticText("x");
    // -1 stands for "not given", and all other values set their mask bit. All four are given here,
    // so all four bits are expected.
    EXPECT_EQ(noErr, ControlUtils::setControlFontInfo(c, 3, 12, 1, 1));
    EXPECT_EQ(kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask, Style(c).flags);

    EXPECT_EQ(noErr, ControlUtils::setControlFontInfo(c, -1, 10, -1, -1));
    // The font, face and justification of the call before are gone: a call replaces the whole
    // style and does not merge with the earlier one.
    EXPECT_EQ(kControlUseSizeMask, Style(c).flags);
    EXPECT_EQ(10, Style(c).size);

    // 0 is a real justification value and must set its bit. A helper that took 0 for "nothing
    // given" would fail here.
    EXPECT_EQ(noErr, ControlUtils::setControlFontInfo(c, -1, -1, -1, 0));
    EXPECT_EQ(kControlUseJustMask, Style(c).flags);
    EXPECT_EQ(0, Style(c).just);

    EXPECT_EQ(noErr, ControlUtils::setControlFontInfo(c, -1, -1, -1, -1));
    EXPECT_EQ(0, Style(c).flags) << "back to the default font";
    EXPECT_EQ(paramErr, ControlUtils::setControlFontInfo(NULL, 0, 0, 0, 0));
}

TEST_F(ControlUtilsTest, TitlesGoWhereEachKindShowsThem)
{
    ControlRef text = StaticText("old");
    ControlRef button = Button("old", { 40, 10, 60, 100 });
    Rect groupBounds = { 70, 10, 130, 200 };
    ControlRef group = NULL;
    ASSERT_EQ(noErr, CreateRadioGroupControl(mWindow, &groupBounds, &group));

    ControlUtils::SetControlTitle(text, CFSTR("new text"));
    ControlUtils::SetControlTitle(button, "new title");
    ControlUtils::SetControlTitle(group, CFSTR("Print Mode"));
    EXPECT_EQ("new text", TextOf(text));
    // A static text shows its data, not its title, so the helper has to write the text there and
    // leave the title empty.
    EXPECT_EQ("", TitleOf(text));
    EXPECT_EQ("new title", TitleOf(button));
    CFStringRef groupTitle = NULL;
    // The group box keeps its title under the static text tag as well, and GetControlTitle is not
    // the way to read it.
    ASSERT_EQ(noErr, GetControlData(group, 0, kControlStaticTextCFStringTag, sizeof(groupTitle), &groupTitle, NULL));
    EXPECT_EQ("Print Mode", TakeUtf8(groupTitle));

    // The casts choose between the CFString and the C string overload. Both must leave the old
    // title when given NULL.
    ControlUtils::SetControlTitle(button, (CFStringRef)NULL);
    ControlUtils::SetControlTitle(button, (const char*)NULL);
    EXPECT_EQ("new title", TitleOf(button));

    // Radio buttons of a group, by index from 1.
    for (int i = 0; i < 3; ++i) {
        // The buttons start at 72, 90 and 108 and are 16 high, so the last ends at 124, inside the
        // group's bottom edge of 130.
        Rect r = { (short)(72 + 18 * i), 12, (short)(88 + 18 * i), 190 };
        ControlRef radio = NULL;
        ASSERT_EQ(noErr, CreateRadioButtonControl(mWindow, &r, CFSTR(""), 0, true, &radio));
        // A button's index comes from its place among the group's subcontrols, so the order of
        // embedding makes these numbers 1 to 3.
        ASSERT_EQ(noErr, EmbedControl(radio, group));
    }
    char second[] = "Grayscale";
    ControlUtils::SetRadioButtonText(group, 2, second);
    // The group has three buttons, so index 9 names none and the call must simply do nothing.
    ControlUtils::SetRadioButtonText(group, 9, second);
    ControlUtils::HideRadioButton(group, 3);
    ControlRef radio2 = NULL, radio3 = NULL;
    GetIndexedSubControl(group, 2, &radio2);
    GetIndexedSubControl(group, 3, &radio3);
    EXPECT_EQ("Grayscale", TitleOf(radio2));
    EXPECT_FALSE(IsControlVisible(radio3));
    ControlUtils::ShowRadioButton(group, 3);
    EXPECT_TRUE(IsControlVisible(radio3));
}

// Titles are measured by the platform's text metric, in the small system
// font for 11 points.
TEST_F(ControlUtilsTest, SizingFollowsTheTitleByKind)
{
    ControlRef text = StaticText("Hello", { 10, 10, 30, 300 });
    // false asks for growth to the left, yet the left edge stays at 10 and the right edge moves.
    // The box starts 290 wide, so this call also shows that static texts shrink.
    ControlUtils::SizeControl(text, mWindow, false);
    EXPECT_EQ(10 + MeasuredWidth("Hello") + 28, BoundsOf(text).right) << "static texts always grow to the right";
    // Setting 11 points switches the measuring to the small system font, so the same word gives
    // another width in the next check.
    ControlUtils::setControlFontInfo(text, -1, 11, -1, -1);
    ControlUtils::SizeControl(text, mWindow, true);
    EXPECT_EQ(10 + MeasuredWidth("Hello", kThemeSmallSystemFont) + 28, BoundsOf(text).right);

    // Kept as a variable because the title is measured for growth in both directions below.
    const short configure = MeasuredWidth("Configure...");
    // Each row holds the starting bounds, the direction and both expected edges. A title that does
    // not fit gets its width plus 56, with the edge opposite to the direction of growth held
    // still. The long title stops at 228 wide, so its right edge is 10 + 228 = 238.
    struct ButtonCase {
        const char* title;
        Rect bounds;
        bool growRight;
        short left, right;
    } buttons[] = {
        { "OK", { 40, 100, 60, 180 }, true, 100, 180 },                        // fits: unchanged
        { "Configure...", { 40, 100, 60, 150 }, true, 100, (short)(100 + configure + 28 + 28) },
        { "Configure...", { 40, 300, 60, 350 }, false, (short)(350 - configure - 28 - 28), 350 },
        { "A title far too long to fit any button", { 40, 10, 60, 50 }, true, 10, 10 + 200 + 28 },
    };
    for (const ButtonCase& b : buttons) {
        ControlRef button = Button(b.title, b.bounds);
        ControlUtils::SizeControl(button, mWindow, b.growRight);
        EXPECT_EQ(b.left, BoundsOf(button).left) << b.title;
        EXPECT_EQ(b.right, BoundsOf(button).right) << b.title;
    }

    // The box starts 300 wide, far more than the title needs, so the result shows whether the
    // width is fitted downwards too.
    Rect boxBounds = { 70, 100, 90, 400 };
    ControlRef box = NULL;
    ASSERT_EQ(noErr, CreateCheckBoxControl(mWindow, &boxBounds, CFSTR("Two-way"), 0, true, &box));
    ControlUtils::SizeControl(box, mWindow, true);
    EXPECT_EQ(100 + MeasuredWidth("Two-way") + 20, BoundsOf(box).right) << "check boxes shrink too";
    // With false the right edge is the fixed one. The width already fits after the first call, so
    // the left edge works out as 100 again.
    ControlUtils::SizeControl(box, mWindow, false);
    EXPECT_EQ(BoundsOf(box).right - (MeasuredWidth("Two-way") + 20), BoundsOf(box).left);

    // Other kinds stay as they are.
    Rect sepBounds = { 100, 10, 102, 300 };
    ControlRef separator = NULL;
    ASSERT_EQ(noErr, CreateSeparatorControl(mWindow, &sepBounds, &separator));
    ControlUtils::SizeControl(separator, mWindow, true);
    // The separator has no title to measure, and its right edge stays at 300.
    EXPECT_EQ(300, BoundsOf(separator).right);
    // There is nothing to compare here. The call just has to return when given no control.
    ControlUtils::SizeControl(NULL, mWindow, true);
}

TEST_F(ControlUtilsTest, PopupsAreSizedToTheirMenus)
{
    IBNibRef nib = NULL;
    ASSERT_EQ(noErr, HarnessCreateNibReferenceFromFile((std::string(NUV_FIXTURES_DIR) + "/nib/Toolbox.nib").c_str(), &nib));
    WindowRef w = NULL;
    ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Main"), &w));
    DisposeNibReference(nib);
    ControlRef popup = HarnessFindControl(w, 'Cntl', 103);
    ASSERT_NE(nullptr, popup);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    // The items from the nib are removed so that the one appended below alone decides the menu's
    // width.
    resetMenu(menu);
    EXPECT_EQ(0, CountMenuItems(menu));
    // Wider than any popup may grow: 38 characters and the margins.
    std::string item(38, 'w');
    CFStringRef wide = CFStringCreateWithCString(NULL, item.c_str(), kCFStringEncodingUTF8);
    AppendMenuItemTextWithCFString(menu, wide, 0, 0, NULL);
    CFRelease(wide);
    // A menu is as wide as its widest item plus 32. The next line then makes sure that this width
    // is beyond both limits tested, or neither would take effect.
    ASSERT_EQ(MeasuredWidth(item.c_str()) + 32, GetMenuWidth(menu));
    ASSERT_GT(GetMenuWidth(menu), 200);
    short left = BoundsOf(popup).left;

    // false would move the left edge of a button, but a popup keeps its left edge whichever
    // direction is asked for.
    ControlUtils::SizeControl(popup, w, false);
    EXPECT_EQ(left, BoundsOf(popup).left);
    EXPECT_EQ(190, WidthOf(popup));
    adjustPopupItemSize(popup, menu);
    EXPECT_EQ(left, BoundsOf(popup).left);
    // The two helpers have limits of their own: SizeControl stops at 190, and adjustPopupItemSize
    // widens the same popup to 200.
    EXPECT_EQ(200, WidthOf(popup));

    // A menu as wide as the control leaves it alone.
    Rect r = BoundsOf(popup);
    // The control is now wider than both limits. As it matches its menu exactly, neither helper
    // may cut it back to 190 or 200.
    r.right = (short)(r.left + GetMenuWidth(menu));
    SetControlBounds(popup, &r);
    adjustPopupItemSize(popup, menu);
    ControlUtils::SizeControl(popup, w, true);
    EXPECT_EQ(GetMenuWidth(menu), WidthOf(popup));
}

TEST_F(ControlUtilsTest, APopupWithItsOwnTitleKeepsRoomForTheTitle)
{
    IBNibRef nib = NULL;
    ASSERT_EQ(noErr, HarnessCreateNibReferenceFromFile((std::string(NUV_FIXTURES_DIR) + "/nib/Toolbox.nib").c_str(), &nib));
    WindowRef w = NULL;
    ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Main"), &w));
    DisposeNibReference(nib);
    ControlRef popup = HarnessFindControl(w, 'Cntl', 103);
    ASSERT_NE(nullptr, popup);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    // The part of the popup without its title: the menu's width and 24 more. It is the same in all
    // cases, so just the room for the title varies.
    short menuPart = (short)(GetMenuWidth(menu) + 24);
    short left = BoundsOf(popup).left;
    // The first two rows expect the same room: a blank is added behind a title that lacks one, and
    // a blank already there is not doubled. An empty title gets no room and no blank.
    struct {
        const char* title;
        short room;  // the title and a blank in the system font
    } const cases[] = {
        { "Brightness:", MeasuredWidth("Brightness: ") },
        { "Brightness: ", MeasuredWidth("Brightness: ") },
        { "", 0 },
    };
    for (const auto& c : cases) {
        ControlUtils::SetControlTitle(popup, c.title);
        // The same popup is resized in every round, so the last case also shows that the width is
        // worked out anew. Room added to the former width would remain after the title has gone.
        ControlUtils::SizeControl(popup, w, true);
        EXPECT_EQ(left, BoundsOf(popup).left) << c.title;
        EXPECT_EQ(c.room + menuPart, WidthOf(popup)) << c.title;
    }
}

TEST_F(ControlUtilsTest, PNGsAreDrawnFromTheBundlesResources)
{
    // DrawPNG finds its file by name in the resources of the bundle, so without one both halves of
    // the test would draw nothing.
    ASSERT_NE(nullptr, DialogTestBundle());
    Rect r = { 20, 30, 52, 62 };
    ControlRef icon = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &icon));
    GrafPtr port = GetWindowPort(mWindow);
    // Creating the controls may have been logged as well. Clearing here makes the counts below
    // belong to DrawPNG.
    HarnessClearDrawOps(mWindow);

    char missing[] = "no_such_icon.png";
    ControlUtils::DrawPNG(port, icon, missing);
    // Not even the erase may happen, so the file has to be found before the area is touched.
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow)) << "a missing file leaves the area as it was";

    char name[] = "icon.png";
    ControlUtils::DrawPNG(port, icon, name);
    // The area is erased first and the image drawn second, both over exactly the control's
    // rectangle.
    ASSERT_EQ(2u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op;
    ASSERT_TRUE(HarnessGetDrawOp(mWindow, 0, &op));
    EXPECT_EQ((UInt32)kHarnessDrawErase, op.operation);
    EXPECT_TRUE(EqualRect(&r, &op.rect));
    ASSERT_TRUE(HarnessGetDrawOp(mWindow, 1, &op));
    EXPECT_EQ((UInt32)kHarnessDrawImage, op.operation);
    EXPECT_TRUE(EqualRect(&r, &op.rect)) << op.rect.top << " " << op.rect.left << " " << op.rect.bottom << " "
                                         << op.rect.right;

}

// The colour (0xRRGGBB) of each point of a render of the window.
std::vector<UInt32> RenderedPixels(WindowRef window, const std::vector<Point>& points)
{
    char path[] = "/tmp/nuv-picture-XXXXXX";
    int fd = mkstemp(path);
    std::vector<UInt32> colours;
    // An empty result tells the caller of the failure, which it notices by comparing the number of
    // colours with the number of points.
    if (fd < 0)
        return colours;
    // mkstemp is used to reserve a unique name. The renderer opens the path itself, so the
    // descriptor is not needed.
    close(fd);
    if (HarnessRenderWindow(window, path) == noErr) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
        // cairo reports a file it cannot read through the status of the surface and does not
        // return NULL, so the surface is destroyed below in either case.
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // The length of a row in bytes comes from cairo, as rows may be padded beyond width
            // times 4.
            int stride = cairo_image_surface_get_stride(surface);
            // A point is { v, h }, row before column: { 40, 36 } is read 40 strides down and 36
            // pixels, or 144 bytes, to the right. The mask removes the top byte, which is not part
            // of the colour.
            for (const Point& p : points)
                colours.push_back(((const UInt32*)(data + p.v * stride))[p.h] & 0xFFFFFF);
        }
        cairo_surface_destroy(surface);
    }
    unlink(path);
    return colours;
}

TEST_F(ControlUtilsTest, ResourcePicturesAreDrawnIntoTheControlsRectangle)
{
    // Picture resources are looked up in the open resource files, so the map must stay open as
    // long as pictures are expected.
    ResFileRefNum map = CFBundleOpenBundleResourceMap(DialogTestBundle());
    ASSERT_GT(map, 0);
    Rect r = { 20, 30, 60, 110 };
    ControlRef picture = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &picture));
    // Taken once the map is open and the control exists, so that a later difference can come just
    // from a handle DrawResourcePicture did not give back.
    SInt32 handles = HarnessLiveHandleCount();

    // Whatever names no picture we can read draws nothing and leaves
    // nothing behind.
    struct Case {
        long id;
        const char* why;
    } nothing[] = {
        { 129, "no such id" },
        { kDialogTestDamagedPicture, "a damaged picture" },
        { kDialogTestOversizedPicture, "beyond the importer's size limits" },
        { kDialogTestPicture + 65536, "an id outside the 16-bit range, not the id it wraps to" },
        { -kDialogTestPicture, "a negative id of no picture" },
    };
    HarnessClearDrawOps(mWindow);
    for (const Case& c : nothing) {
        ControlUtils::DrawResourcePicture(picture, c.id);
        EXPECT_EQ(0u, HarnessDrawOpCount(mWindow)) << c.why;
        EXPECT_EQ(handles, HarnessLiveHandleCount()) << c.why;
    }
    // Having no control to draw into must end the call quietly, even with a valid id.
    ControlUtils::DrawResourcePicture(NULL, kDialogTestPicture);

    ControlUtils::DrawResourcePicture(picture, kDialogTestPicture);
    // One operation, not two: unlike DrawPNG, this helper does not erase the area first.
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op;
    ASSERT_TRUE(HarnessGetDrawOp(mWindow, 0, &op));
    EXPECT_EQ((UInt32)kHarnessDrawImage, op.operation);
    EXPECT_TRUE(EqualRect(&r, &op.rect));
    EXPECT_EQ(handles, HarnessLiveHandleCount()) << "the picture's handle is given back";

    // The picture fills the rectangle, scaled to twice its size: red on the
    // left, blue on the right, and the window's own background around it.
    std::vector<UInt32> colours = RenderedPixels(mWindow, { { 40, 36 }, { 54, 64 }, { 26, 76 }, { 50, 104 },
                                                            { 40, 20 }, { 40, 120 }, { 10, 70 } });
    // The control spans 30 to 110 across, so the halves meet at 70. The first two points, at 36
    // and 64, lie left of it, the next two, at 76 and 104, right of it. The last three lie left
    // of, right of and above the control.
    ASSERT_EQ(7u, colours.size());
    EXPECT_EQ(0xFF0000u, colours[0]);
    EXPECT_EQ(0xFF0000u, colours[1]);
    EXPECT_EQ(0x0000FFu, colours[2]);
    EXPECT_EQ(0x0000FFu, colours[3]);
    // Indexes 4 to 6 are the points outside. Their exact colour is the window's affair, so they
    // are just required not to show the picture's.
    for (size_t i = 4; i < colours.size(); ++i) {
        EXPECT_NE(0xFF0000u, colours[i]) << i;
        EXPECT_NE(0x0000FFu, colours[i]) << i;
    }

    // Without the map open there is no picture to draw.
    CFBundleCloseBundleResourceMap(DialogTestBundle(), map);
    // The log still holds the picture drawn before, which would be counted below.
    HarnessClearDrawOps(mWindow);
    ControlUtils::DrawResourcePicture(picture, kDialogTestPicture);
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
}

// ---- menu helpers ------------------------------------------------------------

std::unique_ptr<PPDXPopupControl> MakePopup(const std::vector<const char*>& names)
{
    PointerList flags;
    PointerList items;
    // Each name serves as both the keyword and the displayed text. An empty name thus makes an
    // item without text, which one of the tests below needs.
    for (const char* name : names) {
        _PopupItem* item = new _PopupItem;
        item->mKeyword = new CString(name);
        item->mLocalName = CFStringCreateWithCString(NULL, name, kCFStringEncodingUTF8);
        items.PushBack(item);
    }
    CFStringRef title = CFStringCreateWithCString(NULL, "Paper", kCFStringEncodingUTF8);
    std::unique_ptr<PPDXPopupControl> popup(new PPDXPopupControl("*MediaType", title, flags, true, false, items, NULL));
    // The popup has been built with the title by now, so this function gives up its own reference.
    CFRelease(title);
    return popup;
}

std::vector<std::string> Items(MenuRef menu)
{
    std::vector<std::string> texts;
    // Menu items are numbered from 1, so the loop includes the count itself and an empty menu
    // gives an empty list.
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i) {
        CFStringRef s = NULL;
        CopyMenuItemTextAsCFString(menu, i, &s);
        texts.push_back(TakeUtf8(s));
    }
    return texts;
}

// The caller has to dispose of the menu. The texts become items 1, 2 and so on in the order given.
MenuRef MenuOf(const std::vector<const char*>& texts)
{
    MenuRef menu = NULL;
    CreateNewMenu(1, 0, &menu);
    for (const char* t : texts) {
        CFStringRef s = CFStringCreateWithCString(NULL, t, kCFStringEncodingUTF8);
        AppendMenuItemTextWithCFString(menu, s, 0, 0, NULL);
        CFRelease(s);
    }
    return menu;
}

TEST_F(ControlUtilsTest, MenusAreFilledFromPPDPopups)
{
    std::unique_ptr<PPDXPopupControl> three = MakePopup({ "Plain", "Glossy", "Transparency" });
    MenuRef five = MenuOf({ "1", "2", "3", "4", "5" });
    // The result is one more than the number of items set: three names give 4. Items 1 to 3 are
    // overwritten, and the menu's surplus items "4" and "5" stay.
    EXPECT_EQ(4, SetupMenuFromPPDControl(*three, five));
    EXPECT_EQ((std::vector<std::string>{ "Plain", "Glossy", "Transparency", "4", "5" }), Items(five));
    DisposeMenu(five);

    // An empty menu gets the items appended; a popup showing it offers no
    // more choices than it has, even when given the helper's result.
    IBNibRef nib = NULL;
    ASSERT_EQ(noErr, HarnessCreateNibReferenceFromFile((std::string(NUV_FIXTURES_DIR) + "/nib/Toolbox.nib").c_str(), &nib));
    WindowRef w = NULL;
    ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Main"), &w));
    DisposeNibReference(nib);
    ControlRef popupControl = HarnessFindControl(w, 'Cntl', 103);
    MenuRef menu = GetControlPopupMenuHandle(popupControl);
    // Emptied so that the helper has to append, where it could overwrite before.
    resetMenu(menu);
    long result = SetupMenuFromPPDControl(*three, menu);
    ASSERT_EQ(4, result);
    SetControl32BitMaximum(popupControl, (SInt32)result);
    // The maximum was set to 4 but reads back as 3, so the extra one in the helper's result opens
    // no fourth choice. Selecting item 4 is therefore refused as well.
    EXPECT_EQ(3, GetControl32BitMaximum(popupControl));
    EXPECT_EQ(paramErr, HarnessSelectItem(popupControl, 4));

    std::unique_ptr<PPDXPopupControl> broken = MakePopup({ "First", "", "Third" });
    MenuRef two = MenuOf({ "a", "b" });
    // The empty second name ends the filling with result 0. What was done before it is not undone:
    // item 1 already reads "First", while "b" is still in place.
    EXPECT_EQ(0, SetupMenuFromPPDControl(*broken, two));
    EXPECT_EQ((std::vector<std::string>{ "First", "b" }), Items(two));
    EXPECT_EQ(0, SetupMenuFromPPDControl(*three, NULL));

    // Finding, clearing and enabling.
    unsigned char b[] = "\1b";
    unsigned char upperB[] = "\1B";
    unsigned char emptyText[] = "\0";
    // The menu now holds "First" and "b", so the match is item 2. The capital letter on the next
    // line finds nothing, as case counts.
    EXPECT_EQ(2, findMenuItemString(two, b));
    EXPECT_EQ(-1, findMenuItemString(two, upperB));
    EXPECT_EQ(-1, findMenuItemString(NULL, b));
    MenuRef withEmpty = MenuOf({ "", "x" });
    EXPECT_EQ(-1, findMenuItemString(withEmpty, emptyText)) << "empty items never match";

    MenuRef four = MenuOf({ "1", "2", "3", "4" });
    EnableOnly1MenuItem(four, 3);
    // Item 3 must be enabled and the other three disabled, so the helper has to switch off what
    // was enabled before.
    for (UInt16 i = 1; i <= 4; ++i)
        EXPECT_EQ(i == 3, (bool)IsMenuItemEnabled(four, i)) << i;
    resetMenu(four);
    EXPECT_EQ(0, CountMenuItems(four));
    // Both helpers must accept a missing menu. There is no result to check beyond their return.
    resetMenu(NULL);
    EnableOnly1MenuItem(NULL, 1);
    // These menus belong to the test. The popup's menu is not in the list, because it came with
    // its control.
    for (MenuRef m : { two, withEmpty, four })
        DisposeMenu(m);
}

// ---- chasing arrows ------------------------------------------------------------

TEST_F(ControlUtilsTest, ChasingArrowsWithAndWithoutCaption)
{
    UInt16 before = 0;
    ControlRef root = NULL;
    GetRootControl(mWindow, &root);
    // Counted before anything is built, as the reference for the case in which no control may be
    // added.
    CountSubControls(root, &before);
    {
        // From 10 to 25 is too low for the arrows, so both controls stay NULL. The object must
        // still accept show and setCaption.
        UI_ChasingArrows low(mWindow, Rect{ 10, 10, 25, 200 }, true, NULL, true, CFSTR("Connecting"));
        EXPECT_EQ(nullptr, low.getArrows());
        EXPECT_EQ(nullptr, low.getCaptionControl());
        low.show();
        low.setCaption(CFSTR("x"), true);
        UInt16 count = 0;
        CountSubControls(root, &count);
        EXPECT_EQ(before, count) << "15 pixels high: nothing is built";
    }

    Rect paneBounds = { 0, 0, 100, 300 };
    ControlRef pane = NULL;
    // The pane must support embedding, or the arrows and the caption could not become its
    // subcontrols.
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &pane));
    {
        // The rectangle is 200 wide and 30 high, and the third argument, false, makes both
        // controls start hidden.
        UI_ChasingArrows arrows(mWindow, Rect{ 10, 20, 40, 220 }, false, pane, true, CFSTR("Connecting"));
        ASSERT_NE(nullptr, arrows.getArrows());
        ASSERT_NE(nullptr, arrows.getCaptionControl());
        Rect caption = BoundsOf(arrows.getCaptionControl());
        Rect spinner = BoundsOf(arrows.getArrows());
        // Both parts are 16 high from the top, whatever the height given. The arrows take the last
        // 15 pixels, 205 to 220, and the caption gets the rest up to 204, with one pixel between
        // them.
        Rect wantCaption = { 10, 20, 26, 204 };
        Rect wantSpinner = { 10, 205, 26, 220 };
        EXPECT_TRUE(EqualRect(&caption, &wantCaption));
        EXPECT_TRUE(EqualRect(&spinner, &wantSpinner));
        EXPECT_EQ("Connecting", TextOf(arrows.getCaptionControl()));
        // Size 10 is the one style value set, so font, face and justification remain those of the
        // control.
        EXPECT_EQ(kControlUseSizeMask, Style(arrows.getCaptionControl()).flags);
        EXPECT_EQ(10, Style(arrows.getCaptionControl()).size);
        ControlRef parent = NULL;
        GetSuperControl(arrows.getArrows(), &parent);
        EXPECT_EQ(pane, parent);
        EXPECT_FALSE(IsControlVisible(arrows.getArrows()));
        EXPECT_FALSE(IsControlVisible(arrows.getCaptionControl()));

        arrows.show();
        EXPECT_TRUE(IsControlVisible(arrows.getArrows()));
        EXPECT_TRUE(IsControlVisible(arrows.getCaptionControl()));
        arrows.setCaption(CFSTR("Reading printer status"), true);
        EXPECT_EQ("Reading printer status", TextOf(arrows.getCaptionControl()));
        arrows.setCaption(NULL, false);
        // NULL clears the caption here, unlike in the progress dialog's update, where it leaves
        // the text alone.
        EXPECT_EQ("", TextOf(arrows.getCaptionControl()));
        arrows.hide();
        EXPECT_FALSE(IsControlVisible(arrows.getArrows()));
    }
    // Read after the block has closed, when the destructor has run. The pane itself lives on and
    // would show any control left behind.
    UInt16 inPane = 0;
    CountSubControls(pane, &inPane);
    EXPECT_EQ(0, inPane) << "the arrows and caption go with the object";

    {
        // The reverse order of destruction: the window takes the arrows with it, and the
        // destructor at the end of the block must not dispose of them again.
        WindowRef other = MakeDocumentWindow();
        UI_ChasingArrows orphan(other, Rect{ 10, 10, 30, 200 }, true, NULL, true, NULL);
        ASSERT_NE(nullptr, orphan.getArrows());
        DisposeWindow(other);  // the arrows go with their window, before the object
    }

    // Without a caption the arrows get the full width from 20 to 220. The height is again 16, so
    // the bottom is at 66 and not at 70.
    UI_ChasingArrows plain(mWindow, Rect{ 50, 20, 70, 220 }, true, NULL, false, NULL);
    ASSERT_NE(nullptr, plain.getArrows());
    EXPECT_EQ(nullptr, plain.getCaptionControl());
    Rect whole = BoundsOf(plain.getArrows());
    Rect wantWhole = { 50, 20, 66, 220 };
    EXPECT_TRUE(EqualRect(&whole, &wantWhole));
    // Here the third argument is true, so the arrows are visible without a call of show.
    EXPECT_TRUE(IsControlVisible(plain.getArrows()));
    ControlKind kind;
    GetControlKind(plain.getArrows(), &kind);
    EXPECT_EQ((OSType)kControlKindChasingArrows, kind.kind);
}

}  // namespace
