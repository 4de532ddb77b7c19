// Menus behind popup buttons, and workers posting to windows while the main
// thread creates and disposes of windows.
#include <Harness/Harness.h>

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks a Carbon-style toolbox from outside, through its menu, control, window and event calls.
// The fixture loads a window from a nib and finds its popup button, and the menu tests then change
// the menu and read the result back through the control, or the other way round. A command handler
// records what choosing an item sends. The length-prefixed string comparison and the threading
// test need no nib and stand apart from the fixture; the latter balances shared atomic counters
// between a posting worker and the pumping main thread.
const std::string kToolboxNib = std::string(NUV_FIXTURES_DIR) + "/nib/Toolbox.nib";

std::string Utf8(CFStringRef s)
{
    // A NULL string leaves the buffer as it starts, so the result is empty; otherwise there is
    // room for 511 bytes and the terminator.
    char buffer[512] = "";
    if (s != NULL)
        CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

std::string ItemText(MenuRef menu, MenuItemIndex item)
{
    CFStringRef s = NULL;
    if (CopyMenuItemTextAsCFString(menu, item, &s) != noErr)
        return "<none>";
    std::string text = Utf8(s);
    CFRelease(s);
    return text;
}

// Returns void because ASSERT_EQ needs it; a failure there leaves this helper but not the test
// that called it.
void Append(MenuRef menu, const char* text)
{
    CFStringRef s = CFStringCreateWithCString(NULL, text, kCFStringEncodingUTF8);
    ASSERT_EQ(noErr, AppendMenuItemTextWithCFString(menu, s, 0, 0, NULL));
    CFRelease(s);
}

class MenuTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use mWindow and
    // mPopup without checking them again.
    void SetUp() override
    {
        ASSERT_EQ(noErr, HarnessCreateNibReferenceFromFile(kToolboxNib.c_str(), &mNib));
        CFStringRef name = CFSTR("Main");
        ASSERT_EQ(noErr, CreateWindowFromNib(mNib, name, &mWindow));
        mPopup = HarnessFindControl(mWindow, 'Cntl', 103);
        ASSERT_NE(nullptr, mPopup);
    }
    void TearDown() override
    {
        // The windows go before the queue is drained, so that events left over from one test, or
        // caused by the disposal, do not reach the next.
        DisposeNibReference(mNib);
        HarnessDisposeAllWindows();
        while (HarnessPumpOnce() != 0) {
        }
    }
    IBNibRef mNib = NULL;
    WindowRef mWindow = NULL;
    ControlRef mPopup = NULL;
};

TEST_F(MenuTest, NibPopupHasAMenuOfItsItems)
{
    MenuRef menu = GetControlPopupMenuHandle(mPopup);
    ASSERT_NE(nullptr, menu);
    UInt16 count = CountMenuItems(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ((SInt32)count, GetControl32BitMaximum(mPopup));
    MenuRef viaTag = NULL;
    ASSERT_EQ(noErr, GetControlData(mPopup, 0, kControlPopupButtonMenuRefTag, sizeof(viaTag), &viaTag, NULL));
    EXPECT_EQ(menu, viaTag);
    EXPECT_EQ(nullptr, GetControlPopupMenuHandle(HarnessFindControl(mWindow, 'Test', 1)));

    Str255 text;
    GetMenuItemText(menu, 1, text);
    EXPECT_EQ(ItemText(menu, 1), std::string((const char*)text + 1, text[0]));
    // The buffer still holds the text of item 1, so a length of 0 shows that the call for item 0
    // wrote an empty string rather than leaving the buffer alone.
    GetMenuItemText(menu, 0, text);
    EXPECT_EQ(0, text[0]);
}

TEST_F(MenuTest, ItemsAreAddedRetitledAndDeletedAndThePopupFollows)
{
    MenuRef menu = NULL;
    ASSERT_EQ(noErr, CreateNewMenu(1, 0, &menu));
    for (const char* t : { "One", "Two", "Three" })
        Append(menu, t);
    CFStringRef zero = CFSTR("Zero");
    // The index names the item to insert after. 0 puts Zero in front, 2 puts Mid after Zero and
    // One, and 99, past the end, appends End.
    ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, zero, 0, 0, 0));
    CFStringRef mid = CFSTR("Mid");
    ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, mid, 2, 0, 0));
    CFStringRef end = CFSTR("End");
    ASSERT_EQ(noErr, InsertMenuItemTextWithCFString(menu, end, 99, 0, 0));
    std::vector<std::string> texts;
    for (UInt16 i = 1; i <= CountMenuItems(menu); ++i)
        texts.push_back(ItemText(menu, i));
    EXPECT_EQ((std::vector<std::string>{ "Zero", "One", "Mid", "Two", "Three", "End" }), texts);

    SetControlPopupMenuHandle(mPopup, menu);
    EXPECT_EQ(2u, GetMenuRetainCount(menu)) << "the popup keeps its own reference";
    EXPECT_EQ(6, GetControl32BitMaximum(mPopup));
    // The last item is chosen so that deleting item 6 below leaves the value beyond the menu and
    // forces it down to 5.
    SetControl32BitValue(mPopup, 6);
    SetControl32BitMaximum(mPopup, 9);
    EXPECT_EQ(6, GetControl32BitMaximum(mPopup)) << "no more choices than items";

    CFStringRef renamed = CFSTR("Renamed");
    EXPECT_EQ(noErr, SetMenuItemTextWithCFString(menu, 2, renamed));
    EXPECT_EQ("Renamed", ItemText(menu, 2));
    EXPECT_EQ(menuItemNotFoundErr, SetMenuItemTextWithCFString(menu, 7, renamed));

    DeleteMenuItem(menu, 6);
    EXPECT_EQ(5, GetControl32BitMaximum(mPopup));
    EXPECT_EQ(5, GetControl32BitValue(mPopup)) << "the value is clamped into the smaller menu";
    // Starts at item 2 and removes two: Zero, Renamed, Mid, Two, Three becomes Zero, Two, Three.
    EXPECT_EQ(noErr, DeleteMenuItems(menu, 2, 2));
    EXPECT_EQ("Zero", ItemText(menu, 1));
    EXPECT_EQ("Two", ItemText(menu, 2));
    // Deleting from the end keeps the index valid as the count shrinks. An empty menu takes the
    // popup's maximum and value to 0, and the first item added afterwards brings its range back to
    // 1 to 1.
    while (CountMenuItems(menu) > 0)
        DeleteMenuItem(menu, CountMenuItems(menu));
    EXPECT_EQ(0, GetControl32BitMaximum(mPopup));
    EXPECT_EQ(0, GetControl32BitValue(mPopup));
    Append(menu, "Back");
    EXPECT_EQ(1, GetControl32BitMinimum(mPopup));
    EXPECT_EQ(1, GetControl32BitMaximum(mPopup));

    // The popup's reference goes with the popup; the menu with the last one.
    DisposeControl(mPopup);
    EXPECT_EQ(1u, GetMenuRetainCount(menu));
    DisposeMenu(menu);
    // The last reference is gone, so these calls get a menu that no longer exists and are expected
    // to answer 0.
    EXPECT_EQ(0u, GetMenuRetainCount(menu));
    EXPECT_EQ(0, CountMenuItems(menu));
}

TEST_F(MenuTest, EnablingCheckingCommandsAndWidth)
{
    MenuRef menu = GetControlPopupMenuHandle(mPopup);
    UInt16 count = CountMenuItems(menu);
    DisableMenuItem(menu, 2);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    // Item 0 stands for the whole menu. Enabling it again does not undo the separate disabling of
    // item 2, hence the second EnableMenuItem.
    DisableMenuItem(menu, 0);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1)) << "a disabled menu disables every item";
    EnableMenuItem(menu, 0);
    EnableMenuItem(menu, 2);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
    EXPECT_FALSE(IsMenuItemEnabled(menu, count + 1));

    CheckMenuItem(menu, 1, true);
    EXPECT_TRUE(NUVIsMenuItemChecked(menu, 1));
    CheckMenuItem(menu, 1, false);
    EXPECT_FALSE(NUVIsMenuItemChecked(menu, 1));

    MenuRef wide = NULL;
    ASSERT_EQ(noErr, CreateNewMenu(2, 0, &wide));
    // An empty menu is 32 wide, the same amount that is added to the widest text below.
    EXPECT_EQ(32, GetMenuWidth(wide));
    // The widest item in the system font, not the one of most letters.
    Append(wide, "iiiiiiii");
    Append(wide, "MMMM");
    Point size = { 0, 0 };
    ASSERT_EQ(noErr, GetThemeTextDimensions(CFSTR("MMMM"), kThemeSystemFont, kThemeStateActive, false, &size, NULL));
    EXPECT_EQ(size.h + 32, GetMenuWidth(wide));
    EXPECT_EQ(0, GetMenuWidth(NULL));
    DisposeMenu(wide);
}

TEST_F(MenuTest, ChoosingAnItemSendsTheMenuCommand)
{
    struct Seen {
        std::vector<HICommand> commands;
    } seen;
    // The lambda captures nothing, as a plain function pointer requires, so the record reaches it
    // through the data pointer. It returns eventNotHandledErr so that the command still goes on to
    // other handlers.
    EventTypeSpec spec = { kEventClassCommand, kEventCommandProcess };
    InstallWindowEventHandler(
        mWindow,
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            HICommand command;
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
            static_cast<Seen*>(data)->commands.push_back(command);
            return eventNotHandledErr;
        },
        1, &spec, &seen, NULL);
    MenuRef menu = GetControlPopupMenuHandle(mPopup);
    ASSERT_EQ(noErr, HarnessSelectItem(mPopup, 2));
    ASSERT_EQ(1u, seen.commands.size());
    EXPECT_EQ((UInt32)kHICommandFromMenu, seen.commands[0].attributes);
    EXPECT_EQ((UInt32)'Brit', seen.commands[0].commandID) << "the popup's command when the item has none";
    EXPECT_EQ(menu, seen.commands[0].menu.menuRef);
    EXPECT_EQ(2, seen.commands[0].menu.menuItemIndex);

    ASSERT_EQ(noErr, SetMenuItemCommandID(menu, 1, 'itm1'));
    ASSERT_EQ(noErr, HarnessSelectItem(mPopup, 1));
    ASSERT_EQ(2u, seen.commands.size());
    EXPECT_EQ((UInt32)'itm1', seen.commands[1].commandID);

    // Item 1 is the current choice by now, so a value still at 1 and a count still at two commands
    // show that the refused choice changed nothing and sent nothing.
    DisableMenuItem(menu, 2);
    EXPECT_EQ(errControlHiddenOrDisabled, HarnessSelectItem(mPopup, 2));
    EXPECT_EQ(1, GetControl32BitValue(mPopup));
    EXPECT_EQ(2u, seen.commands.size());
}

TEST(IdenticalString, ComparesLengthPrefixedBytes)
{
    // The first byte is the length. abc2 also says 3, so its "def" lies outside the string; a
    // result of 0 means equal and 1 means different.
    const unsigned char abc[] = "\3abc";
    const unsigned char abc2[] = "\3abcdef";
    const unsigned char ABC[] = "\3ABC";
    const unsigned char ab[] = "\2ab";
    const unsigned char empty[] = "\0";
    EXPECT_EQ(0, IdenticalString(abc, abc2, NULL)) << "only the counted bytes";
    EXPECT_EQ(1, IdenticalString(abc, ABC, NULL));
    EXPECT_EQ(1, IdenticalString(abc, ab, NULL));
    EXPECT_EQ(0, IdenticalString(empty, empty, NULL));
    EXPECT_EQ(1, IdenticalString(abc, NULL, NULL));
}

// A worker posts to a window (looking its target up each time, as a
// progress report does) while the main thread keeps creating and disposing
// of other windows and pumping. Run under ThreadSanitizer this shows any
// unguarded read of the window list.
//
// The worker keeps only a few events in flight, as a real progress report
// does: delivering an event costs the main thread more than posting it costs
// the worker, so a worker that posts without bound outruns the pump, and the
// queue (and one pass of the pump, which delivers what was queued when it
// began) grows without end.
TEST(WindowsAcrossThreads, WorkerPostsWhileTheMainThreadChangesTheWindowList)
{
    Rect bounds = { 40, 40, 240, 340 };
    WindowRef target = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &target));
    std::atomic<int> handled(0);
    EventTypeSpec spec = { 'TsWl', 1 };
    InstallWindowEventHandler(
        target,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<std::atomic<int>*>(data);
            return noErr;
        },
        1, &spec, &handled, NULL);

    const int kInFlight = 32;        // posted, not yet delivered
    const int kMostPosts = 100000;   // in all
    std::atomic<bool> stop(false);
    std::atomic<WindowRef> doomed(NULL);
    std::atomic<int> posted(0);
    std::atomic<int> refused(0);
    std::thread worker([&] {
        while (!stop) {
            EventTargetRef t = GetWindowEventTarget(target);
            // The window may be disposed between the load and the look-up, or be NULL between
            // rounds. The result is dropped because only the reading of the window list matters
            // here.
            EventTargetRef gone = GetWindowEventTarget(doomed.load());
            (void)gone;
            if (t == NULL)
                continue;
            // With 31 outstanding one more is posted, and at 32 the worker waits. Refused posts
            // count towards the total, so a failing queue cannot keep it posting forever.
            if (posted - handled >= kInFlight || posted + refused >= kMostPosts) {
                // The look-ups go on while the main thread catches up.
                std::this_thread::yield();
                continue;
            }
            EventRef event = NULL;
            if (CreateEvent(NULL, 'TsWl', 1, GetCurrentEventTime(), kEventAttributeUserEvent, &event) != noErr)
                continue;
            // Names the target the queued event is to be delivered to when the main thread pumps.
            SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof(t), &t);
            if (PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh) == noErr)
                ++posted;
            else
                ++refused;
            // Gives up the worker's own reference; the queue holds one of its own while the event
            // waits.
            ReleaseEvent(event);
        }
    });
    for (int i = 0; i < 300; ++i) {
        WindowRef w = NULL;
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &w));
        // Published before the pump and cleared before the disposal, so the worker's look-ups fall
        // around the creation and the end of each window.
        doomed = w;
        HarnessPumpOnce();
        doomed = NULL;
        DisposeWindow(w);
    }
    // The worker must have ended before the final drain, or it could post after the pump has found
    // nothing, and the two counts would not match.
    stop = true;
    worker.join();
    while (HarnessPumpOnce() != 0) {
    }
    EXPECT_EQ(0, refused.load());
    EXPECT_EQ(posted.load(), handled.load());
    // Once the window is gone a worker finds no target for it.
    DisposeWindow(target);
    EventTargetRef after = NULL;
    // Joining at once makes the write to after visible before it is checked.
    std::thread([&] { after = GetWindowEventTarget(target); }).join();
    EXPECT_EQ(nullptr, after);
}

}  // namespace
