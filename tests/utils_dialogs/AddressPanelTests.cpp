// The two-way address panel and its dialog: building within the bounds, the
// check box and the configure button, the commands posted to the pane's
// window, the change flags, and the validation of what the user types as
// the server's address.
#include <gtest/gtest.h>

#include "DialogTestBundle.h"
#include "PDEBundle.h"
#include "UI_IPAddressPanel.h"
#include "UI_TwoWayCommDialog.h"

#include <string.h>

#include <memory>
#include <vector>

namespace {

// Each test gets a 600 by 400 window with an embedding user pane, and Build puts the panel into
// that pane. Two handlers on the window share the fixture as their data: ForwardToPanel hands
// control clicks and hits to the panel, and RecordCommand notes the commands the panel posts. A
// test clicks a control through the harness, then compares the panel's state and the result of
// TakePosted.
class AddressPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTestEnvironment::SetUp();
        ASSERT_NE(nullptr, DialogTestBundle());
        mWindow = MakeDocumentWindow(600, 400);
        Rect paneBounds = { 0, 0, 400, 600 };
        ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &mParent));
        static const EventTypeSpec kCommand = { kEventClassCommand, kEventCommandProcess };
        InstallWindowEventHandler(mWindow, RecordCommand, 1, &kCommand, this, NULL);
        static const EventTypeSpec kControls[] = { { kEventClassControl, kEventControlClick },
                                                   { kEventClassControl, kEventControlHit } };
        // The handler is installed before any panel exists, so ForwardToPanel has to cope with an
        // empty mPanel.
        InstallWindowEventHandler(mWindow, ForwardToPanel, 2, kControls, this, NULL);
    }
    void TearDown() override
    {
        // A scripted action still queued here means that a dialog or alert the test expected did
        // not open.
        EXPECT_EQ(0u, HarnessScriptedModalActionsLeft());
        // The panel is destroyed before the environment is torn down, so its destructor runs while
        // the harness is still up.
        mPanel.reset();
        DialogTestEnvironment::TearDown();
        // One test sets the bundle to NULL; without this line the tests after it would start with
        // no bundle.
        PDEBundle::InitBundle(DialogTestBundle());
    }

    // The pane's handler: the panel sees control events first.
    static OSStatus ForwardToPanel(EventHandlerCallRef callRef, EventRef event, void* data)
    {
        AddressPanelTest* self = static_cast<AddressPanelTest*>(data);
        // Control events arriving before Build or after mPanel.reset() go on to the default
        // handling.
        if (!self->mPanel)
            return eventNotHandledErr;
        return self->mPanel->HandleIPAddressPanelEvent(callRef, event);
    }
    static OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* data)
    {
        HICommand command;
        // Commands other than 'IPcm' and 'IPcb' are ignored, so unrelated traffic in the window
        // cannot upset the exact vectors the tests compare.
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) == noErr &&
            (command.commandID == 'IPcm' || command.commandID == 'IPcb'))
            static_cast<AddressPanelTest*>(data)->mPosted.push_back(command.commandID);
        // Recording does not consume the command: any other handler still gets its turn.
        return eventNotHandledErr;
    }

    // Rect's order is top, left, bottom, right, so the default is 400 wide and 70 tall. The panel
    // insets it by 2 on each side, which leaves 396 by 66, above the 250 by 50 minimum.
    void Build(const char* address, bool bidi, bool checkBox, Rect bounds = { 100, 20, 170, 420 })
    {
        // The new panel is constructed before reset deletes the old one, so for a moment both
        // exist in the same window. A test that doesn't want this empties mPanel first.
        mPanel.reset(new UI_IPAddressPanel(mWindow, mParent, bounds, address, "Studio Printer", bidi, true, checkBox));
    }
    // The commands posted so far (pumped), then forgotten.
    std::vector<UInt32> TakePosted()
    {
        // Posted commands wait in the event queue; RecordCommand sees them when they are pumped,
        // so reading mPosted without this loop could miss some.
        while (HarnessPumpOnce() != 0) {
        }
        std::vector<UInt32> posted;
        // Swapping empties mPosted, so the next call reports just what was posted in between.
        posted.swap(mPosted);
        return posted;
    }
    // Gives null when the window has no such control, which the layout test uses to show that the
    // check box is absent.
    ControlRef C(OSType signature, SInt32 id) { return HarnessFindControl(mWindow, signature, id); }

    WindowRef mWindow = NULL;
    ControlRef mParent = NULL;
    // Empty until Build is called; the fixture owns the panel.
    std::unique_ptr<UI_IPAddressPanel> mPanel;
    std::vector<UInt32> mPosted;
};

// What happened in the two-way dialog, and what to type there.
struct DialogPlay {
    // The one input; the other members are filled in by PlayDialog. NULL leaves the field as it
    // is, while "" still goes through HarnessTypeText.
    const char* type = NULL;
    WindowClass windowClass = 0;
    WindowRef sheetParent = NULL;
    std::string printer, field, title, alertMessage;
    bool focused = false;
};

// Runs inside the dialog's modal loop. Everything is copied into the DialogPlay because the window
// is gone by the time the test can check it.
void PlayDialog(WindowRef w, void* context)
{
    DialogPlay* play = static_cast<DialogPlay*>(context);
    GetWindowClass(w, &play->windowClass);
    GetSheetWindowParent(w, &play->sheetParent);
    ControlRef field = HarnessFindControl(w, 'paed', 0);
    play->printer = TextOf(HarnessFindControl(w, 'pnam', 0));
    // Read before typing, so it holds the text the dialog opened with, not what the test enters.
    play->field = TextOf(field);
    CFStringRef title = NULL;
    CopyWindowTitleAsCFString(w, &title);
    play->title = TakeUtf8(title);
    ControlRef focus = NULL;
    GetKeyboardFocus(w, &focus);
    play->focused = focus == field;
    if (play->type != NULL)
        HarnessTypeText(field, play->type);
}

void ReadAlert(WindowRef w, void* context)
{
    *static_cast<std::string*>(context) = TextOf(HarnessFindControl(w, 'alrt', 1));
}

// Each refused size misses the minimum in one direction: the first is 56 tall but 249 wide, the
// second 250 wide but 49 tall. The third meets both limits exactly, so the limits are inclusive.
TEST_F(AddressPanelTest, BuiltOnlyWithinWideAndTallEnoughBounds)
{
    Build("10.0.0.1", true, true, Rect{ 100, 20, 160, 273 });  // inset: 249 wide
    EXPECT_FALSE(mPanel->isValid());
    EXPECT_FALSE(mPanel->isVisible());
    Build("10.0.0.1", true, true, Rect{ 100, 20, 153, 274 });  // inset: 250 x 49
    EXPECT_FALSE(mPanel->isValid());
    Build("10.0.0.1", true, true, Rect{ 100, 20, 154, 274 });  // inset: 250 x 50
    EXPECT_TRUE(mPanel->isValid());
    EXPECT_TRUE(mPanel->isVisible());
    ControlRef pane = mPanel->getControlRef();
    Rect r = BoundsOf(pane);
    // 100 + 2 for the top and 20 + 2 for the left: the pane sits at the inset bounds, not at the
    // ones passed in.
    EXPECT_EQ(102, r.top);
    EXPECT_EQ(22, r.left);
    ControlRef super = NULL;
    GetSuperControl(pane, &super);
    EXPECT_EQ(mParent, super);

    // A panel that outlives its window leaves the controls the window took
    // down alone.
    DisposeWindow(mWindow);
    mPanel.reset();
    mWindow = MakeDocumentWindow(600, 400);

    PDEBundle::InitBundle(NULL);
    // These default bounds are large enough, so the missing bundle is what makes the panel
    // invalid.
    Build("10.0.0.1", true, true);
    EXPECT_FALSE(mPanel->isValid());
    mPanel.reset();
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(AddressPanelTest, LayoutWithTheCheckBoxAndWithoutIt)
{
    Build("print.example.com", true, true);
    ASSERT_TRUE(mPanel->isValid());
    EXPECT_TRUE(mPanel->isBidiMode());
    EXPECT_STREQ("print.example.com", mPanel->getIPAddress());
    ControlRef box = C('bidi', 10);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1, GetControl32BitValue(box));
    EXPECT_EQ("Use two-way communication", TitleOf(box));
    // Inset bounds {102, 22, 168, 418}: the box sized to its title.
    EXPECT_EQ(22 + MeasuredWidth("Use two-way communication") + 20, BoundsOf(box).right);
    ControlRef button = C('conf', 10);
    ASSERT_NE(nullptr, button);
    UInt32 command = 0;
    GetControlCommandID(button, &command);
    EXPECT_EQ((UInt32)'conf', command);
    // The right edge of the inset bounds, 420 - 2: the button is aligned to the right.
    EXPECT_EQ(418, BoundsOf(button).right);
    EXPECT_EQ("Configure...", TitleOf(button));
    // 25 below the inset top of 102.
    EXPECT_EQ(127, BoundsOf(button).top);
    EXPECT_TRUE(TakePosted().empty()) << "building posts nothing";

    // Without a box: a caption in its place; with no address the mode is off.
    mPanel.reset();
    // The mode is asked for with true, yet isBidiMode() is false below, since two-way mode needs
    // an address.
    Build(NULL, true, false);
    ASSERT_TRUE(mPanel->isValid());
    EXPECT_EQ(nullptr, C('bidi', 10));
    EXPECT_FALSE(mPanel->isBidiMode());
    EXPECT_EQ(nullptr, mPanel->getIPAddress());
    // With no check box to set, the call reports false and posts nothing.
    EXPECT_FALSE(mPanel->setCheckBoxState(true));
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(AddressPanelTest, CheckingTheBoxWithoutAnAddressAsksForOne)
{
    Build(NULL, false, true);
    ASSERT_TRUE(mPanel->isValid());
    ControlRef box = C('bidi', 10);
    // Clears the flags so that ChangedState() below reflects the clicks alone.
    mPanel->ResetState();

    // Cancel: the box is cleared again, the mode stays off, 'IPcb' tells the pane.
    DialogPlay cancelled;
    // Scripts must be queued before the click: the click runs the modal loop and returns only when
    // the dialog has ended. The action inspects the dialog, then the queued command closes it.
    HarnessScriptModalAction(PlayDialog, &cancelled);
    HarnessScriptModalCommand('not!');
    ASSERT_EQ(noErr, HarnessClickControl(box));
    EXPECT_EQ((WindowClass)kSheetWindowClass, cancelled.windowClass);
    EXPECT_EQ(mWindow, cancelled.sheetParent);
    EXPECT_EQ("Studio Printer", cancelled.printer);
    EXPECT_EQ("Two-Way Setup", cancelled.title);
    EXPECT_TRUE(cancelled.focused);
    EXPECT_EQ(0, GetControl32BitValue(box));
    EXPECT_FALSE(mPanel->isBidiMode());
    EXPECT_EQ((std::vector<UInt32>{ 'IPcb' }), TakePosted());
    // The box went on and off again, so there is no net change to report even though a command was
    // posted.
    EXPECT_EQ(0u, mPanel->ChangedState());

    // OK with an address: stored, shown, mode on, both bits, only 'IPcm'.
    DialogPlay entered;
    entered.type = "192.168.10.20";
    HarnessScriptModalAction(PlayDialog, &entered);
    HarnessScriptModalCommand('ok  ');
    ASSERT_EQ(noErr, HarnessClickControl(box));
    EXPECT_EQ(1, GetControl32BitValue(box));
    EXPECT_TRUE(mPanel->isBidiMode());
    EXPECT_STREQ("192.168.10.20", mPanel->getIPAddress());
    // One click changed two things: the address was entered and the mode went on. Both bits are
    // set together.
    EXPECT_EQ((unsigned long)(kIPChangedAddress | kIPChangedBidiOn), mPanel->ChangedState());
    EXPECT_EQ((std::vector<UInt32>{ 'IPcm' }), TakePosted());
    // The one window left is the fixture's document window.
    EXPECT_EQ(1u, HarnessGetOpenWindows(NULL, 0, false)) << "the dialog is gone once it has run";

    char out[kTwoWayTextSize];
    // A true result also copies the address into the buffer and clears the flags, so the second
    // call, with nothing new entered, returns false.
    EXPECT_TRUE(mPanel->IPAddressHasChanged(out));
    EXPECT_STREQ("192.168.10.20", out);
    EXPECT_FALSE(mPanel->IPAddressHasChanged(out));
}

// No dialog is scripted here: with an address already stored, a click on the box just switches the
// mode.
TEST_F(AddressPanelTest, CheckingAndUncheckingWithAnAddressOnlyPosts)
{
    Build("10.1.2.3", false, true);
    ASSERT_TRUE(mPanel->isValid());
    ControlRef box = C('bidi', 10);
    mPanel->ResetState();
    ASSERT_EQ(noErr, HarnessClickControl(box));
    EXPECT_TRUE(mPanel->isBidiMode());
    EXPECT_EQ((unsigned long)kIPChangedBidiOn, mPanel->ChangedState());
    EXPECT_EQ((std::vector<UInt32>{ 'IPcb' }), TakePosted()) << "one command for one click";
    // Asking also clears the flags when the answer is false, the mode bit included, as the next
    // check shows. NULL is accepted when the caller doesn't want the text.
    EXPECT_FALSE(mPanel->IPAddressHasChanged(NULL)) << "no address was entered";
    EXPECT_EQ(0u, mPanel->ChangedState());

    ASSERT_EQ(noErr, HarnessClickControl(box));
    EXPECT_FALSE(mPanel->isBidiMode());
    // Switching the mode off sets no bit; the pane learns of it from the 'IPcb' command.
    EXPECT_EQ(0u, mPanel->ChangedState());
    EXPECT_EQ((std::vector<UInt32>{ 'IPcb' }), TakePosted());

    // The pane's own switch, as when it restores the printer list's flag.
    EXPECT_TRUE(mPanel->setCheckBoxState(true));
    EXPECT_EQ(1, GetControl32BitValue(box));
    // Setting the box from code posts the same command as a click does.
    EXPECT_EQ((std::vector<UInt32>{ 'IPcb' }), TakePosted());

    // A hidden panel leaves its controls' events alone: no dialog opens.
    mPanel->hide();
    EXPECT_FALSE(mPanel->isVisible());
    EventRef hit = NULL;
    // The event is made by hand and given straight to the panel, so the handler's own return value
    // can be checked. The same event is sent twice, and only the panel's visibility differs.
    ASSERT_EQ(noErr, CreateEvent(NULL, kEventClassControl, kEventControlHit, 0, 0, &hit));
    ControlRef button = C('conf', 10);
    SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof(button), &button);
    EXPECT_EQ(eventNotHandledErr, mPanel->HandleIPAddressPanelEvent(NULL, hit));
    mPanel->show();
    EXPECT_TRUE(mPanel->isVisible());
    EXPECT_EQ(noErr, mPanel->HandleIPAddressPanelEvent(NULL, hit)) << "visible: the button opens the dialog";
    ReleaseEvent(hit);
    // No script was queued for this dialog, so its loop is counted as unscripted. It leaves the
    // address alone and posts nothing.
    EXPECT_EQ(1u, HarnessUnscriptedModalLoopCount());
    EXPECT_STREQ("10.1.2.3", mPanel->getIPAddress());
    EXPECT_TRUE(TakePosted().empty());
}

// Contrast with the check box: entering an address through this button leaves the mode off, so
// only the address bit is set.
TEST_F(AddressPanelTest, TheConfigureButtonEntersAnAddressWithoutChangingTheMode)
{
    Build("10.1.2.3", false, true);
    ASSERT_TRUE(mPanel->isValid());
    mPanel->ResetState();
    DialogPlay play;
    play.type = "printserver-2.local";
    HarnessScriptModalAction(PlayDialog, &play);
    HarnessScriptModalCommand('ok  ');
    EXPECT_EQ(noErr, HarnessClickControl(C('conf', 10)));
    EXPECT_EQ("10.1.2.3", play.field) << "the dialog starts from the current address";
    EXPECT_STREQ("printserver-2.local", mPanel->getIPAddress());
    EXPECT_FALSE(mPanel->isBidiMode());
    EXPECT_EQ((unsigned long)kIPChangedAddress, mPanel->ChangedState());
    EXPECT_EQ((std::vector<UInt32>{ 'IPcm' }), TakePosted());

    // An empty address neither replaces the stored one nor the text shown.
    mPanel->setIPAddress("");
    // After "" is set the getter gives a null pointer, as it does for a panel built with no
    // address.
    EXPECT_EQ(nullptr, mPanel->getIPAddress());
}

// What the user types, and whether the dialog takes it.
struct AddressCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;  // the test's name: what kind of address it is
    const char* typed;
    bool accepted;
    const char* alertKeyText;  // the alert's message when refused
};

// Adds a parameter to the fixture, so each case gets a fresh window and panel.
class AddressValidationTest : public AddressPanelTest, public ::testing::WithParamInterface<AddressCase> {
};

std::string LongName()
{
    std::string name;
    // Ten characters a round, so 30 rounds give exactly 300. Letters and dots are accepted
    // elsewhere in the table, which leaves the length as the reason for refusal.
    while (name.size() < 300)
        name += "abcdefghi.";
    return name;
}
// The table keeps a bare pointer into this string, so it must live as long as the tests and never
// change.
const std::string kLongName = LongName();

TEST_P(AddressValidationTest, TypedAddressesAreCheckedBeforeTheyAreTaken)
{
    const AddressCase& c = GetParam();
    // The starting address differs from every typed one, so a refused text that was stored anyway
    // would show up.
    Build("10.0.0.1", false, true);
    ASSERT_TRUE(mPanel->isValid());
    DialogPlay play;
    play.type = c.typed;
    std::string alert;
    HarnessScriptModalAction(PlayDialog, &play);
    HarnessScriptModalCommand('ok  ');
    if (!c.accepted) {
        // The alert over the dialog: Cancel there cancels the dialog too.
        HarnessScriptModalAction(ReadAlert, &alert);
        HarnessScriptModalCommand('not!');
    }
    // Called directly instead of through a control, since the return value tells which command
    // ended the dialog.
    unsigned long result = mPanel->ShowTwoWayCommuncationsDialog();
    if (c.accepted) {
        EXPECT_EQ((unsigned long)'ok  ', result);
        EXPECT_STREQ(c.typed, mPanel->getIPAddress());
        EXPECT_EQ((std::vector<UInt32>{ 'IPcm' }), TakePosted());
    } else {
        EXPECT_EQ((unsigned long)'not!', result);
        EXPECT_EQ(c.alertKeyText, alert);
        EXPECT_STREQ("10.0.0.1", mPanel->getIPAddress()) << "the refused text is never stored";
        EXPECT_TRUE(TakePosted().empty());
    }
}

// Among the refused rows, "print_server" fails on its underscore alone, and "../../etc/hosts" on
// its slashes, since dots and letters are allowed.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressValidationTest,
    ::testing::Values(AddressCase{ "DottedQuad", "192.168.1.20", true, "" },
                      AddressCase{ "Localhost", "localhost", true, "" },
                      AddressCase{ "DomainName", "print-server.example.com", true, "" },
                      AddressCase{ "QuadBeyond255", "300.1.1.1", true, "" },  // only the characters are checked
                      AddressCase{ "Underscore", "print_server", false, "The address is not valid." },
                      AddressCase{ "ShellCommand", "10.0.0.1; rm -rf /", false, "The address is not valid." },
                      AddressCase{ "CommandSubstitution", "$(reboot)", false, "The address is not valid." },
                      AddressCase{ "RelativePath", "../../etc/hosts", false, "The address is not valid." },
                      AddressCase{ "NonASCII", "h\xC3\xA9te", false, "The address is not valid." },
                      AddressCase{ "TooLong", kLongName.c_str(), false, "The address is not valid." }),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST_F(AddressPanelTest, AnEmptyAddressBeepsAndOKInTheAlertReturnsToTheDialog)
{
    Build(NULL, false, true);
    ASSERT_TRUE(mPanel->isValid());
    // Drops beeps counted earlier, so the later count covers this dialog alone.
    HarnessTakeBeepCount();
    DialogPlay empty;
    empty.type = "";
    std::string alert;
    DialogPlay second;
    second.type = "10.9.8.7";
    // The scripts are used in the order they are queued: the dialog with an empty field, the
    // alert, then the dialog again with a usable address. Swapping any two would play a step in
    // the wrong window.
    HarnessScriptModalAction(PlayDialog, &empty);
    HarnessScriptModalCommand('ok  ');
    HarnessScriptModalAction(ReadAlert, &alert);
    HarnessScriptModalCommand('ok  ');  // OK in the alert: back to the dialog
    HarnessScriptModalAction(PlayDialog, &second);
    HarnessScriptModalCommand('ok  ');
    EXPECT_EQ((unsigned long)'ok  ', mPanel->ShowTwoWayCommuncationsDialog());
    // One beep for the one refused OK; the second OK, with a valid address, adds none.
    EXPECT_EQ(1u, HarnessTakeBeepCount());
    EXPECT_EQ("No address was entered.", alert);
    EXPECT_STREQ("10.9.8.7", mPanel->getIPAddress());
}

// A plain TEST has no fixture, so the environment is set up and torn down by hand.
TEST(TwoWayCommDialog, StaticFormWithoutParentAndWithEmptyAllowed)
{
    DialogTestEnvironment::SetUp();
    ASSERT_NE(nullptr, DialogTestBundle());
    // The filler text shows whether the dialog really writes its result: it must become an empty
    // string below.
    char out[kTwoWayTextSize] = "unchanged";
    // With no output buffer the call returns false; no script is queued for it.
    EXPECT_FALSE(UI_TwoWayCommDialog::ShowTwoWayCommDialog("a", "b", NULL, NULL, true));

    // Without a parent the sheet is shown as a window of its own, so the
    // user can see what the loop waits for.
    DialogPlay play;
    play.type = "\b";  // the field starts selected: backspace empties it
    HarnessScriptModalAction(PlayDialog, &play);
    HarnessScriptModalCommand('ok  ');
    HarnessTakeBeepCount();
    // The final true allows an empty address, so OK is accepted here without the alert and beep
    // that the panel's dialog gives.
    EXPECT_TRUE(UI_TwoWayCommDialog::ShowTwoWayCommDialog("10.0.0.5", "Lab", out, NULL, true));
    EXPECT_STREQ("", out) << "an empty address is taken when allowed";
    EXPECT_EQ("Lab", play.printer);
    EXPECT_EQ(0u, HarnessTakeBeepCount());

    // A null address is reported as invalid instead of being read.
    EXPECT_FALSE(UI_TwoWayCommDialog::validateAddress(NULL));
    char dotted[] = "1.2.3.4";
    EXPECT_TRUE(UI_TwoWayCommDialog::validateAddress(dotted));
    DialogTestEnvironment::TearDown();
}

}  // namespace
