// The editing layer of the headless toolbox: keyboard focus, key filters,
// typing, the text and selection tags, tracking with action procedures,
// event-loop timers on the virtual clock, and the scrap.
#include <Harness/Harness.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Gives an empty string for NULL, so a test can pass an optional text straight in. The reference
// stays with the caller, and the text has to fit in 512 bytes with its terminating zero.
std::string Utf8(CFStringRef s)
{
    char buffer[512] = "";
    if (s != NULL)
        CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

// The caller owns the result and must CFRelease it.
CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(NULL, utf8, kCFStringEncodingUTF8);
}

// Reads a control's text through the CFString tag, which hands out a reference that has to be
// released here. When the read fails, the marker text is returned; it equals no expected text, so
// the comparison fails and shows why.
std::string Text(ControlRef c)
{
    CFStringRef s = NULL;
    if (GetControlData(c, 0, kControlEditTextCFStringTag, sizeof(s), &s, NULL) != noErr)
        return "<unreadable>";
    std::string text = Utf8(s);
    CFRelease(s);
    return text;
}

// Replaces the text directly, without passing through the key filter. It also moves the caret to
// the end of the new text, so a test that wants a selection must call Select afterwards.
void SetText(ControlRef c, const char* utf8)
{
    CFStringRef s = Str(utf8);
    ASSERT_EQ(noErr, SetControlData(c, 0, kControlEditTextCFStringTag, sizeof(s), &s));
    CFRelease(s);
}

ControlEditTextSelectionRec Selection(ControlRef c)
{
    // No real selection has negative ends, so a read that fails cannot be taken for one.
    ControlEditTextSelectionRec sel = { -1, -1 };
    EXPECT_EQ(noErr, GetControlData(c, 0, kControlEditTextSelectionTag, sizeof(sel), &sel, NULL));
    return sel;
}

// The ends may lie outside the text; the control clamps them when they are set.
void Select(ControlRef c, SInt16 start, SInt16 end)
{
    ControlEditTextSelectionRec sel = { start, end };
    ASSERT_EQ(noErr, SetControlData(c, 0, kControlEditTextSelectionTag, sizeof(sel), &sel));
}

// Records every {'cntl',7} and 'past' command that reaches a handler.
struct Recorder {
    // In order of arrival. A control losing the focus is listed with kControlFocusNoPart.
    std::vector<std::pair<ControlRef, ControlPartCode>> focus;
    std::vector<ControlRef> pastes;  // the focus of the window when the paste came
    // Has to be set before a paste is sent, because the handler asks this window for its focus.
    WindowRef window = NULL;
    // What the handler answers to a paste. With eventNotHandledErr the command goes on to the
    // focused field; noErr stops it there.
    OSStatus pasteAnswer = eventNotHandledErr;
};

// Window handler for the two event kinds registered in SetUp. It notes focus changes and passes
// them on, and for a paste it notes the focused control and answers as the test has chosen. Since
// the recorder is passed as the user data, it has to live as long as the window.
OSStatus RecordingHandler(EventHandlerCallRef, EventRef event, void* data)
{
    Recorder* r = (Recorder*)data;
    if (GetEventClass(event) == kEventClassControl) {
        ControlRef c = NULL;
        // A value that no test expects, so that a part parameter that can't be read shows up in
        // the comparison.
        ControlPartCode part = 99;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(c), NULL, &c);
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, NULL, sizeof(part), NULL, &part);
        r->focus.push_back(std::make_pair(c, part));
        // Not taking the event lets the control's own handling go ahead, so recording does not
        // change what is being tested.
        return eventNotHandledErr;
    }
    HICommand command;
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
    if (command.commandID != kHICommandPaste)
        return eventNotHandledErr;
    // Stays NULL when no control in the window has the focus, and the tests count on finding that
    // NULL in the list.
    ControlRef focus = NULL;
    GetKeyboardFocus(r->window, &focus);
    r->pastes.push_back(focus);
    return r->pasteAnswer;
}

// Gives each test a window on screen with two empty edit fields and a push button, and a handler
// writing to mRecorder. The handler keeps a pointer to that member, so TearDown disposes of the
// windows while the fixture still exists.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rect bounds = { 100, 100, 400, 500 };
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &mWindow));
        ShowWindow(mWindow);
        mRecorder.window = mWindow;
        Rect r1 = { 10, 10, 32, 110 }, r2 = { 40, 10, 62, 110 }, r3 = { 70, 10, 92, 110 };
        ASSERT_EQ(noErr, CreateEditUnicodeTextControl(mWindow, &r1, NULL, false, NULL, &mFieldA));
        ASSERT_EQ(noErr, CreateEditUnicodeTextControl(mWindow, &r2, NULL, false, NULL, &mFieldB));
        ASSERT_EQ(noErr, CreatePushButtonControl(mWindow, &r3, NULL, &mButton));
        EventTypeSpec types[] = { { kEventClassControl, kEventControlSetFocusPart },
                                  { kEventClassCommand, kEventCommandProcess } };
        InstallWindowEventHandler(mWindow, RecordingHandler, 2, types, &mRecorder, NULL);
    }
    void TearDown() override
    {
        HarnessDisposeAllWindows();
        // The scrap is shared by the whole process; clearing it keeps one test's pasted text out
        // of the next.
        ClearCurrentScrap();
    }
    WindowRef mWindow = NULL;
    ControlRef mFieldA = NULL;
    ControlRef mFieldB = NULL;
    ControlRef mButton = NULL;
    Recorder mRecorder;
};

// ---- focus ---------------------------------------------------------------------

TEST_F(EditingTest, FocusEventsGoToTheLosingAndTheGainingControl)
{
    typedef std::pair<ControlRef, ControlPartCode> E;
    ASSERT_EQ(noErr, SetKeyboardFocus(mWindow, mFieldA, kControlFocusNextPart));
    // The request was for the next part, but the event names the part that was actually focused,
    // the text part.
    EXPECT_EQ((std::vector<E>{ E(mFieldA, kControlEditTextPart) }), mRecorder.focus);
    ControlRef focus = NULL;
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(mFieldA, focus);

    // Focusing the same field again sends nothing.
    mRecorder.focus.clear();
    EXPECT_EQ(noErr, SetKeyboardFocus(mWindow, mFieldA, kControlEditTextPart));
    EXPECT_TRUE(mRecorder.focus.empty());

    ASSERT_EQ(noErr, SetKeyboardFocus(mWindow, mFieldB, kControlEditTextPart));
    // The order matters: the field losing the focus hears of it before the new one gains it.
    EXPECT_EQ((std::vector<E>{ E(mFieldA, kControlFocusNoPart), E(mFieldB, kControlEditTextPart) }), mRecorder.focus);

    mRecorder.focus.clear();
    ASSERT_EQ(noErr, ClearKeyboardFocus(mWindow));
    EXPECT_EQ((std::vector<E>{ E(mFieldB, kControlFocusNoPart) }), mRecorder.focus);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(nullptr, focus);

    // A push button takes no focus and nothing is sent.
    mRecorder.focus.clear();
    // The focus was cleared above, so a button that did take it would show up both in the status
    // and in the recorder.
    EXPECT_EQ(errControlDoesntSupportFocus, SetKeyboardFocus(mWindow, mButton, kControlFocusNextPart));
    EXPECT_TRUE(mRecorder.focus.empty());
}

TEST_F(EditingTest, TabSkipsDisabledFieldsAndDisposalForgetsTheFocus)
{
    Rect r = { 100, 10, 122, 110 };
    ControlRef fieldC = NULL;
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(mWindow, &r, NULL, false, NULL, &fieldC));
    // With the second field disabled, the tab cycle is fieldA, fieldC and back to fieldA; the push
    // button takes no focus and is passed over as well.
    DisableControl(mFieldB);
    ControlRef focus = NULL;
    ASSERT_EQ(noErr, HarnessPressKey(mWindow, HarnessKeyCharCode("tab")));
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(mFieldA, focus);
    // NULL in place of the window still reaches this one, as the focus that moves on shows.
    HarnessPressKey(NULL, HarnessKeyCharCode("tab"));
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(fieldC, focus);
    HarnessPressKey(NULL, HarnessKeyCharCode("tab"));
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(mFieldA, focus);  // wrapped around

    // A disposed focus is forgotten without events to a dead control.
    mRecorder.focus.clear();
    // The field being disposed of holds the focus at this moment, left there by the last tab.
    DisposeControl(mFieldA);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(nullptr, focus);
    EXPECT_TRUE(mRecorder.focus.empty());
    // This field was disabled at the start of the test; typing into it is refused with a status
    // instead of being ignored silently.
    EXPECT_EQ(errControlHiddenOrDisabled, HarnessTypeText(mFieldB, "1"));
}

TEST_F(EditingTest, ClickingAFieldFocusesIt)
{
    // The click is simulated on the control itself, with no coordinates to work out from its
    // position.
    ASSERT_EQ(noErr, HarnessClickControl(mFieldB));
    ControlRef focus = NULL;
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(mFieldB, focus);
}

// ---- key filters and typing ------------------------------------------------

std::vector<SInt16> gFilteredChars;

// Runs for a typed character before it reaches the text. The character is noted before the
// decision, so blocked digits are in the list too.
ControlKeyFilterResult BlockDigits(ControlRef, SInt16*, SInt16* charCode, EventModifiers*)
{
    gFilteredChars.push_back(*charCode);
    return (*charCode >= '0' && *charCode <= '9') ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey;
}

TEST_F(EditingTest, KeyFilterBlocksDigitsKeyByKey)
{
    gFilteredChars.clear();
    ControlKeyFilterUPP filter = NewControlKeyFilterUPP(BlockDigits);
    ASSERT_EQ(noErr, SetControlData(mFieldA, 0, kControlEditTextKeyFilterTag, sizeof(filter), &filter));
    // This text does not pass through the filter: its letters are not among the filtered
    // characters checked below.
    SetText(mFieldA, "old");
    // Focusing selects all, so typing replaces the text.
    ASSERT_EQ(noErr, HarnessTypeText(mFieldA, "a1b2c"));
    // The a replaces the selected "old", 1 and 2 are blocked, and b and c follow the caret.
    EXPECT_EQ("abc", Text(mFieldA));
    EXPECT_EQ((std::vector<SInt16>{ 'a', '1', 'b', '2', 'c' }), gFilteredChars);
    // The field is focused now: more typing goes to the caret.
    HarnessTypeText(mFieldA, "9d");
    // The 9 is blocked and the d is appended. Had the field selected everything again, the text
    // would now be just "d".
    EXPECT_EQ("abcd", Text(mFieldA));

    ControlKeyFilterUPP readBack = NULL;
    EXPECT_EQ(noErr, GetControlData(mFieldA, 0, kControlEditTextKeyFilterTag, sizeof(readBack), &readBack, NULL));
    // The tag gives back the very pointer that was set, so a program can save an old filter and
    // restore it later.
    EXPECT_EQ(filter, readBack);
    DisposeControlKeyFilterUPP(filter);
}

TEST_F(EditingTest, EditingKeysActOnTheSelection)
{
    // One key press: the text and selection before it, the name of the key, and the text and caret
    // expected afterwards.
    struct Case {
        const char* text;
        SInt16 selStart, selEnd;
        const char* key;
        const char* expected;
        SInt16 caret;
    };
    // With a selection, backspace removes just that: characters 1 to 3 of "1.25" are ".2", which
    // leaves "15" and the caret at 1. The right arrow drops a selection and goes to its end. Up
    // and down go to the start and the end of the text. Deleting at either end of the text changes
    // nothing.
    const Case cases[] = {
        { "1.25", 4, 4, "backspace", "1.2", 3 },   { "1.25", 0, 0, "backspace", "1.25", 0 },
        { "1.25", 1, 3, "backspace", "15", 1 },    { "1.25", 0, 0, "forwarddelete", ".25", 0 },
        { "1.25", 4, 4, "forwarddelete", "1.25", 4 }, { "1.25", 2, 2, "x", "1.x25", 3 },
        { "1.25", 0, 4, "7", "7", 1 },             { "1.25", 2, 2, "left", "1.25", 1 },
        { "1.25", 1, 3, "right", "1.25", 3 },      { "1.25", 2, 2, "down", "1.25", 4 },
        { "1.25", 2, 2, "up", "1.25", 0 },
    };
    // Focusing selects the whole text, so it is done once before the loop. Inside the loop it
    // would undo the selection each case sets up.
    ASSERT_EQ(noErr, HarnessFocusControl(mFieldA));
    for (const Case& c : cases) {
        SetText(mFieldA, c.text);
        Select(mFieldA, c.selStart, c.selEnd);
        SInt16 code = HarnessKeyCharCode(c.key);
        // -1 is the answer to an unknown key name, so a misspelt name in the table stops the test
        // here rather than sending a wrong character.
        ASSERT_NE(-1, code) << c.key;
        EXPECT_EQ(noErr, HarnessPressKey(mWindow, code)) << c.key;
        EXPECT_EQ(c.expected, Text(mFieldA)) << c.text << " " << c.key;
        ControlEditTextSelectionRec sel = Selection(mFieldA);
        // Both ends have to equal the caret, so after each of these keys no selection is left.
        EXPECT_EQ(c.caret, sel.selStart) << c.text << " " << c.key;
        EXPECT_EQ(c.caret, sel.selEnd) << c.text << " " << c.key;
    }
    EXPECT_EQ(-1, HarnessKeyCharCode("nosuchkey"));
}

int gDefaultHits = 0;

// Counts hits and answers that it did not handle them, so the count does not take the event away
// from other handlers.
OSStatus CountHits(EventHandlerCallRef, EventRef, void*)
{
    ++gDefaultHits;
    return eventNotHandledErr;
}

TEST_F(EditingTest, ReturnClicksTheDefaultButton)
{
    gDefaultHits = 0;
    EventTypeSpec hit = { kEventClassControl, kEventControlHit };
    // The handler sits on the button while the key goes to a window with a focused field, so a hit
    // proves that Return was turned into a click.
    InstallControlEventHandler(mButton, CountHits, 1, &hit, NULL, NULL);
    SetWindowDefaultButton(mWindow, mButton);
    HarnessFocusControl(mFieldA);
    SetText(mFieldA, "12");
    EXPECT_EQ(noErr, HarnessPressKey(NULL, HarnessKeyCharCode("return")));
    EXPECT_EQ(1, gDefaultHits);
    // Return must not end up in the text as a character.
    EXPECT_EQ("12", Text(mFieldA));
}

// ---- text and selection tags -------------------------------------------------------

TEST_F(EditingTest, TextAndSelectionRoundTrip)
{
    // Has to come first: the bytes of the 'text' tag are read and written in this encoding. It is
    // a setting of the whole process, so a test that depends on it makes the call itself.
    NUVSetApplicationEncoding(kCFStringEncodingMacRoman);
    // 'text' is bytes in the application encoding (0x8E is e acute).
    const char macRoman[] = "caf\x8e";
    // The length 4 leaves out the terminating zero of the array.
    ASSERT_EQ(noErr, SetControlData(mFieldA, 0, kControlEditTextTextTag, 4, macRoman));
    EXPECT_EQ("caf\xc3\xa9", Text(mFieldA));
    Size size = 0;
    EXPECT_EQ(noErr, GetControlDataSize(mFieldA, 0, kControlEditTextTextTag, &size));
    // The size is counted in the application encoding, where the accented letter is one byte; the
    // same text in UTF-8 takes five.
    EXPECT_EQ(4, size);
    char bytes[8] = "";
    Size actual = 0;
    EXPECT_EQ(noErr, GetControlData(mFieldA, 0, kControlEditTextTextTag, sizeof(bytes), bytes, &actual));
    EXPECT_EQ(std::string(macRoman), std::string(bytes, (size_t)actual));
    // A smaller buffer gets the first bytes and says how many.
    EXPECT_EQ(noErr, GetControlData(mFieldA, 0, kControlEditTextTextTag, 2, bytes, &actual));
    // A short buffer is not an error: the status is noErr and the count tells how much was stored.
    EXPECT_EQ(2, actual);

    // Setting the text puts the caret at its end; selections are clamped.
    ControlEditTextSelectionRec sel = Selection(mFieldA);
    // Selection offsets count characters, so the end of the text is 4.
    EXPECT_EQ(4, sel.selStart);
    EXPECT_EQ(4, sel.selEnd);
    Select(mFieldA, 1, 3);
    sel = Selection(mFieldA);
    EXPECT_EQ(1, sel.selStart);
    EXPECT_EQ(3, sel.selEnd);
    // A start before the text becomes 0 and an end beyond it becomes its length, 4.
    Select(mFieldA, -5, 999);
    sel = Selection(mFieldA);
    EXPECT_EQ(0, sel.selStart);
    EXPECT_EQ(4, sel.selEnd);
    // Two bytes hold only one end of the selection, so the data is refused.
    EXPECT_EQ(errDataSizeMismatch, SetControlData(mFieldA, 0, kControlEditTextSelectionTag, 2, &sel));

    // 'cfst' reads a reference of the caller's own.
    CFStringRef s = NULL;
    ASSERT_EQ(noErr, GetControlData(mFieldA, 0, kControlEditTextCFStringTag, sizeof(s), &s, NULL));
    // The count is compared between two reads with a release in between. If it is the same both
    // times, the read added one reference and the release took that one away. Comparing with a
    // fixed number would tie the test to how many references the control itself holds.
    CFIndex held = CFGetRetainCount(s);
    CFRelease(s);
    ASSERT_EQ(noErr, GetControlData(mFieldA, 0, kControlEditTextCFStringTag, sizeof(s), &s, NULL));
    EXPECT_EQ(held, CFGetRetainCount(s));
    CFRelease(s);
    // The field still has its text after both releases, so they did not take away its own
    // reference.
    EXPECT_EQ("caf\xc3\xa9", Text(mFieldA));
    CFStringRef none = NULL;
    // NULL is refused; clearing a field takes an empty string.
    EXPECT_EQ(paramErr, SetControlData(mFieldA, 0, kControlEditTextCFStringTag, sizeof(none), &none));

    // Static texts keep their text under the same tags.
    Rect r = { 200, 10, 220, 200 };
    ControlRef label = NULL;
    CFStringRef units = Str("Units");
    ASSERT_EQ(noErr, CreateStaticTextControl(mWindow, &r, units, NULL, &label));
    CFRelease(units);
    EXPECT_EQ("Units", Text(label));
    SetText(label, "MM");
    // The text was set as a CFString and is now read as bytes through the static text tag, so both
    // tags lead to the same text.
    EXPECT_EQ(noErr, GetControlData(label, 0, kControlStaticTextTextTag, sizeof(bytes), bytes, &actual));
    EXPECT_EQ("MM", std::string(bytes, (size_t)actual));
}

// ---- tracking and timers -----------------------------------------------------------

struct HoldLog {
    // The part and the virtual time of each call of the action procedure.
    std::vector<std::pair<ControlPartCode, EventTime>> actions;
    std::vector<EventTime> fires;
    // NULL means there is no timer to remove. RepeatTimer clears it when the timer removes itself,
    // and ArrowClick tests it before removing.
    EventLoopTimerRef timer = NULL;
    UInt32 stopAfter = 0;  // the timer removes itself after so many firings
};
// A global, because the action procedure gets only a control and a part, and the timer is
// installed with no user data.
HoldLog gHold;

void ArrowAction(ControlRef, ControlPartCode part)
{
    gHold.actions.push_back(std::make_pair(part, GetCurrentEventTime()));
}

// Notes each firing and, when the limit is reached, removes its own timer from inside the
// callback. The limit counts the entries in fires, so a test has to clear that list before it sets
// stopAfter.
void RepeatTimer(EventLoopTimerRef timer, void*)
{
    gHold.fires.push_back(GetCurrentEventTime());
    if (gHold.stopAfter != 0 && gHold.fires.size() == gHold.stopAfter) {
        EXPECT_EQ(noErr, RemoveEventLoopTimer(timer));
        // Without this, ArrowClick would remove the same timer a second time and get an error
        // status.
        gHold.timer = NULL;
    }
}

// Like a pane's arrows: the click installs an auto-repeat timer, lets the
// toolbox track, then removes the timer if it is still there.
OSStatus ArrowClick(EventHandlerCallRef call, EventRef event, void*)
{
    // The timer starts after 0.5 s and repeats each 0.1 s, like a key that is held down.
    EventLoopTimerUPP upp = NewEventLoopTimerUPP(RepeatTimer);
    EXPECT_EQ(noErr, InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0.1, upp, NULL, &gHold.timer));
    // The toolbox's own click handler tracks the mouse and returns when the button is released.
    // The timer fires during this call, so it has to be installed before it and removed after it.
    CallNextEventHandler(call, event);
    if (gHold.timer != NULL) {
        EXPECT_EQ(noErr, RemoveEventLoopTimer(gHold.timer));
    }
    gHold.timer = NULL;
    DisposeEventLoopTimerUPP(upp);
    // Tracking has already been done by the call above; answering that the click was handled keeps
    // it from being done again.
    return noErr;
}

TEST_F(EditingTest, HoldingAnArrowPartCallsTheActionPerTickAndFiresTheRepeatTimer)
{
    gHold = HoldLog();
    Rect r = { 150, 10, 172, 26 };
    ControlRef arrows = NULL;
    ASSERT_EQ(noErr, CreateLittleArrowsControl(mWindow, &r, 0, -100, 100, 1, &arrows));
    SetControlAction(arrows, NewControlActionUPP(ArrowAction));
    EventTypeSpec click = { kEventClassControl, kEventControlClick };
    InstallControlEventHandler(arrows, ArrowClick, 1, &click, NULL, NULL);

    // Times are compared with this start, because the virtual clock need not be at zero when the
    // test begins.
    EventTime start = HarnessGetClock();
    ASSERT_EQ(noErr, HarnessHoldControlPart(arrows, kControlDownButtonPart, 2.0));
    EXPECT_NEAR(start + 2.0, HarnessGetClock(), 1e-9);
    // At once, then every 0.1 s while held: 0.0 ... 1.9.
    ASSERT_EQ(20u, gHold.actions.size());
    for (size_t i = 0; i < gHold.actions.size(); ++i) {
        EXPECT_EQ(kControlDownButtonPart, gHold.actions[i].first);
        // Adding up steps of 0.1 is not exact in floating point, so times are compared with a
        // tolerance.
        EXPECT_NEAR(start + 0.1 * (double)i, gHold.actions[i].second, 1e-6);
    }
    // The timer: 0.5 s, then every 0.1 s up to the release at 2.0.
    ASSERT_EQ(16u, gHold.fires.size());
    EXPECT_NEAR(start + 0.5, gHold.fires.front(), 1e-6);
    EXPECT_NEAR(start + 2.0, gHold.fires.back(), 1e-6);

    // A plain click tracks once, with the up part by default.
    gHold.actions.clear();
    gHold.fires.clear();
    ASSERT_EQ(noErr, HarnessClickControl(arrows));
    ASSERT_EQ(1u, gHold.actions.size());
    EXPECT_EQ(kControlUpButtonPart, gHold.actions[0].first);
    // A click is over before the timer's first 0.5 s, so the timer is installed and removed
    // without firing.
    EXPECT_TRUE(gHold.fires.empty());

    // A timer that removes itself at a bound stops firing; removing it
    // again answers a status.
    gHold.actions.clear();
    // Reaching the limit takes firings at 0.5, 0.6 and 0.7 s. The action goes on to the end of the
    // hold, 15 calls in 1.5 s, so stopping the timer does not stop the tracking.
    gHold.stopAfter = 3;
    ASSERT_EQ(noErr, HarnessHoldControlPart(arrows, kControlUpButtonPart, 1.5));
    EXPECT_EQ(3u, gHold.fires.size());
    EXPECT_EQ(15u, gHold.actions.size());
}

// The two callbacks below write to this one list with different numbers, so it shows both the
// order and the time of the firings.
std::vector<std::pair<int, EventTime>> gOrder;

void TimerA(EventLoopTimerRef, void*) { gOrder.push_back(std::make_pair(1, GetCurrentEventTime())); }
void TimerB(EventLoopTimerRef, void*) { gOrder.push_back(std::make_pair(2, GetCurrentEventTime())); }

TEST_F(EditingTest, TimersFireInOrderAsTheClockAdvances)
{
    gOrder.clear();
    EventTime start = HarnessGetClock();
    EventLoopTimerRef a = NULL, b = NULL, once = NULL, never = NULL;
    // Four kinds of timer: one that repeats every 0.3 s, one that fires once at 0.5 s because its
    // interval is 0, one that is due at once, and one that is never due.
    ASSERT_EQ(noErr, InstallEventLoopTimer(GetMainEventLoop(), 0.3, 0.3, TimerA, NULL, &a));
    ASSERT_EQ(noErr, InstallEventLoopTimer(GetMainEventLoop(), 0.5, 0, TimerB, NULL, &b));
    ASSERT_EQ(noErr, InstallEventLoopTimer(GetMainEventLoop(), 0, 0, TimerB, NULL, &once));
    ASSERT_EQ(noErr, InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0, TimerA, NULL, &never));
    EXPECT_EQ(paramErr, InstallEventLoopTimer(NULL, 0, 0, TimerA, NULL, NULL));

    // Due now: fired by a pump.
    EXPECT_GE(HarnessPumpOnce(), 1u);
    ASSERT_EQ(1u, gOrder.size());
    gOrder.clear();
    HarnessAdvanceClock(1.0);
    typedef std::pair<int, EventTime> F;
    // Advancing by 1.0 s fires the timers in the order they fall due, not in the order they were
    // installed: A at 0.3, B at 0.5, A again at 0.6 and 0.9. The next firing of A at 1.2 lies
    // beyond the advance.
    std::vector<F> expected = { F(1, start + 0.3), F(2, start + 0.5), F(1, start + 0.6), F(1, start + 0.9) };
    ASSERT_EQ(expected.size(), gOrder.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, gOrder[i].first);
        // A callback sees the time at which its timer was due, not the end of the advance.
        EXPECT_NEAR(expected[i].second, gOrder[i].second, 1e-6);
    }
    // Rearming a one-shot timer.
    gOrder.clear();
    // A one-shot timer that has fired still exists until it is removed, so it can be armed again.
    // The new time counts from now.
    ASSERT_EQ(noErr, SetEventLoopTimerNextFireTime(b, 0.05));
    ASSERT_EQ(noErr, RemoveEventLoopTimer(a));
    HarnessAdvanceClock(0.1);
    ASSERT_EQ(1u, gOrder.size());
    EXPECT_EQ(2, gOrder[0].first);

    // Removing twice answers a status and touches nothing.
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(a));
    EXPECT_EQ(paramErr, SetEventLoopTimerNextFireTime(a, 1));
    EXPECT_EQ(noErr, RemoveEventLoopTimer(b));
    // This timer fired long ago and still has to be removed; firing alone does not end a one-shot
    // timer.
    EXPECT_EQ(noErr, RemoveEventLoopTimer(once));
    EXPECT_EQ(noErr, RemoveEventLoopTimer(never));
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(never));

    // Between tests everything left goes at once.
    EXPECT_EQ(0u, HarnessTimerCount());
    InstallEventLoopTimer(GetMainEventLoop(), 0.1, 0.1, TimerA, NULL, &a);
    EXPECT_EQ(1u, HarnessTimerCount());
    HarnessRemoveAllTimers();
    // The reference is stale after the general removal too, and answers just like one removed by
    // hand.
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(a));
    gOrder.clear();
    HarnessAdvanceClock(1.0);
    EXPECT_TRUE(gOrder.empty());
}

// ---- scrap and paste ---------------------------------------------------------------

TEST_F(EditingTest, ScrapTextFlavoursStandInForEachOther)
{
    NUVSetApplicationEncoding(kCFStringEncodingMacRoman);
    ScrapRef scrap = NULL;
    ASSERT_EQ(noErr, GetCurrentScrap(&scrap));
    ASSERT_EQ(noErr, ClearCurrentScrap());
    // Starting from -1 shows that the failing call stores 0 as the size.
    Size size = -1;
    EXPECT_EQ(noTypeErr, GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size));
    EXPECT_EQ(0, size);
    // Two UTF-16 units, four bytes in all: the digit 1 and e acute. Only the Unicode flavour is
    // put on the scrap.
    const UniChar utxt[] = { '1', 0xE9 };
    ASSERT_EQ(noErr, PutScrapFlavor(scrap, kScrapFlavorTypeUnicode, kScrapFlavorMaskNone, sizeof(utxt), utxt));
    EXPECT_EQ(noErr, GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size));
    // The text flavour is made from the Unicode one in the application encoding, where each of the
    // two characters is one byte.
    EXPECT_EQ(2, size);
    char bytes[8] = "";
    // The count works both ways: the room in the buffer on the way in, the bytes stored on the way
    // out.
    Size count = sizeof(bytes);
    EXPECT_EQ(noErr, GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, bytes));
    EXPECT_EQ("1\x8e", std::string(bytes, (size_t)count));
    // With room for one byte of the four, the call still answers noErr and reports the 1 byte it
    // stored.
    count = 1;
    EXPECT_EQ(noErr, GetScrapFlavorData(scrap, kScrapFlavorTypeUnicode, &count, bytes));
    EXPECT_EQ(1, count);
}

TEST_F(EditingTest, PasteGoesToTheFocusedFieldAndItsWindow)
{
    // Without a handler taking it, the focused field pastes at its selection.
    HarnessFocusControl(mFieldA);
    // The order counts: focusing selects everything, setting the text moves the caret to its end,
    // and the selection comes last so that it holds when the paste arrives.
    SetText(mFieldA, "1.5");
    Select(mFieldA, 1, 1);
    EXPECT_EQ(noErr, HarnessPaste("2"));
    // The caret stood after the 1, so the 2 lands between it and the point.
    EXPECT_EQ("12.5", Text(mFieldA));
    ASSERT_EQ(1u, mRecorder.pastes.size());
    // The window's handler saw the command as well, although the field did the pasting.
    EXPECT_EQ(mFieldA, mRecorder.pastes[0]);
    ScrapRef scrap = NULL;
    GetCurrentScrap(&scrap);
    Size size = 0;
    EXPECT_EQ(noErr, GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size));
    // HarnessPaste leaves its text on the scrap, and the one byte is the "2".
    EXPECT_EQ(1, size);

    // A window handler that takes the command keeps the field as it is.
    mRecorder.pasteAnswer = noErr;
    EXPECT_EQ(noErr, HarnessPaste("9"));
    EXPECT_EQ("12.5", Text(mFieldA));

    // Without a focused field the window still gets the command.
    ClearKeyboardFocus(mWindow);
    mRecorder.pastes.clear();
    mRecorder.pasteAnswer = eventNotHandledErr;
    // With no field focused and a handler that declines, nobody takes the command, and that status
    // comes back to the caller.
    EXPECT_EQ(eventNotHandledErr, HarnessPaste("3"));
    ASSERT_EQ(1u, mRecorder.pastes.size());
    EXPECT_EQ(nullptr, mRecorder.pastes[0]);
    EXPECT_EQ("12.5", Text(mFieldA));
}

// ---- alerts, sheets, window moves, Gestalt ------------------------------------

DialogItemIndex RunAlert(const char* message, const char* explanation)
{
    // Builds a caution alert with default parameters, runs it and returns the item that was hit.
    // An explanation of NULL creates the alert without one.
    AlertStdCFStringAlertParamRec param;
    EXPECT_EQ(noErr, GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne));
    // The default button is OK, the same item that an alert without a scripted answer returns.
    EXPECT_EQ(kAlertStdAlertOKButton, param.defaultButton);
    CFStringRef m = Str(message);
    CFStringRef e = explanation != NULL ? Str(explanation) : NULL;
    DialogRef alert = NULL;
    EXPECT_EQ(noErr, CreateStandardAlert(kAlertCautionAlert, m, e, &param, &alert));
    // The strings are released before the alert runs, so it has to hold on to its texts itself.
    CFRelease(m);
    if (e != NULL)
        CFRelease(e);
    DialogItemIndex hit = 0;
    EXPECT_EQ(noErr, RunStandardAlert(alert, NULL, &hit));
    // The run disposed of the alert; disposing again is harmless.
    DisposeDialog(alert);
    return hit;
}

TEST(AlertTest, ScriptedAnswersAndAnAlertWithoutOne)
{
    // The queue of answers and the log of alerts belong to the process and not to a fixture, so
    // these tests reset them at the start and at the end.
    HarnessResetAlerts();
    HarnessScriptAlertAnswer(kAlertStdAlertCancelButton);
    EXPECT_EQ(1u, HarnessScriptedAnswersLeft());
    // Running an alert takes the oldest answer from the queue. With one answer queued, the next
    // alert finds none.
    EXPECT_EQ(kAlertStdAlertCancelButton, RunAlert("Pane:Value is out of range.", NULL));
    // No answer left: recorded as an error, answered OK, no hang.
    EXPECT_EQ(kAlertStdAlertOKButton, RunAlert("Caf\xc3\xa9", "explained"));

    ASSERT_EQ(2u, HarnessAlertCount());
    EXPECT_EQ(1u, HarnessUnscriptedAlertCount());
    // A starting value other than the expected type shows that the call below fills it in.
    AlertType type = -1;
    DialogItemIndex answer = 0;
    Boolean scripted = false;
    ASSERT_TRUE(HarnessGetAlert(0, &type, &answer, &scripted));
    EXPECT_EQ(kAlertCautionAlert, type);
    EXPECT_EQ(kAlertStdAlertCancelButton, answer);
    EXPECT_TRUE(scripted);
    ASSERT_TRUE(HarnessGetAlert(1, &type, &answer, &scripted));
    EXPECT_FALSE(scripted);
    // Two alerts were logged, so index 2 is out of range; outputs nobody needs may be NULL.
    EXPECT_FALSE(HarnessGetAlert(2, NULL, NULL, NULL));

    // The Copy calls hand over a reference that has to be released, also when it is read from the
    // log. For an alert without an explanation the result is NULL and there is nothing to release.
    CFStringRef message = HarnessCopyAlertMessage(0);
    EXPECT_EQ("Pane:Value is out of range.", Utf8(message));
    CFRelease(message);
    EXPECT_EQ(nullptr, HarnessCopyAlertExplanation(0));
    CFStringRef explanation = HarnessCopyAlertExplanation(1);
    EXPECT_EQ("explained", Utf8(explanation));
    CFRelease(explanation);
    // Five bytes leave room for four and the terminating zero. "Caf" takes three and the accented
    // letter two more, so the text is cut before that letter instead of in the middle of it.
    char buffer[5];
    ASSERT_TRUE(HarnessGetAlertMessageUTF8(1, buffer, sizeof(buffer)));
    EXPECT_EQ("Caf", std::string(buffer));  // the two-byte character does not fit

    DialogRef alert = NULL;
    EXPECT_EQ(paramErr, CreateStandardAlert(kAlertNoteAlert, NULL, NULL, NULL, &alert));
    EXPECT_EQ(paramErr, RunStandardAlert(NULL, NULL, NULL));
    HarnessResetAlerts();
    EXPECT_EQ(0u, HarnessAlertCount());
}

struct SeenAlerts {
    std::vector<UInt32> indexes;
    std::vector<DialogItemIndex> answers;
};

// Reads the alert's answer from the log while the observer is being called, which shows that the
// entry is complete by then. The context is the SeenAlerts given when the observer was set.
void SeeAlert(UInt32 index, void* context)
{
    SeenAlerts* seen = static_cast<SeenAlerts*>(context);
    DialogItemIndex answer = 0;
    EXPECT_TRUE(HarnessGetAlert(index, NULL, &answer, NULL));
    seen->indexes.push_back(index);
    seen->answers.push_back(answer);
}

TEST(AlertTest, TheObserverHearsOfEachAlertWithItsAnswerAndQueuedAnswersCanBeTaken)
{
    HarnessResetAlerts();
    SeenAlerts seen;
    HarnessSetAlertObserver(SeeAlert, &seen);
    HarnessScriptAlertAnswer(kAlertStdAlertCancelButton);
    RunAlert("first", NULL);
    RunAlert("second", NULL);  // unscripted: OK
    EXPECT_EQ((std::vector<UInt32>{ 0, 1 }), seen.indexes);
    EXPECT_EQ((std::vector<DialogItemIndex>{ kAlertStdAlertCancelButton, kAlertStdAlertOKButton }), seen.answers);
    // The observer points to a local variable, so it has to be taken off before the test ends.
    HarnessSetAlertObserver(NULL, NULL);
    RunAlert("unheard", NULL);
    EXPECT_EQ(2u, seen.indexes.size());

    // An answer queued for an alert of the caller's own is taken in order.
    HarnessScriptAlertAnswer(kAlertStdAlertOtherButton);
    HarnessScriptAlertAnswer(kAlertStdAlertOKButton);
    DialogItemIndex answer = 0;
    EXPECT_TRUE(HarnessTakeScriptedAlertAnswer(&answer));
    EXPECT_EQ(kAlertStdAlertOtherButton, answer);
    EXPECT_EQ(1u, HarnessScriptedAnswersLeft());
    // NULL drops the answer but still takes it from the queue, which is why the next call finds
    // nothing.
    EXPECT_TRUE(HarnessTakeScriptedAlertAnswer(NULL));
    EXPECT_FALSE(HarnessTakeScriptedAlertAnswer(&answer));
    HarnessResetAlerts();
}

// ---- application-modal loops -------------------------------------------------------

struct WaitDialog {
    // The result stays 0 until a command closes the dialog, so 0 after a loop means it ended some
    // other way.
    WindowRef window = NULL;
    int refusals = 0;  // OK presses refused before one is taken
    UInt32 result = 0;
};

// Plays the part of a dialog's command handler. A refused OK counts as handled and leaves the loop
// running; an accepted OK or Cancel hides the window, saves the command and ends the loop. Other
// commands are passed on.
OSStatus WaitHandler(EventHandlerCallRef, EventRef event, void* data)
{
    WaitDialog* d = (WaitDialog*)data;
    HICommand command;
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
    if (command.commandID == kHICommandOK && d->refusals > 0) {
        --d->refusals;
        return noErr;  // the dialog stays open
    }
    if (command.commandID != kHICommandOK && command.commandID != kHICommandCancel)
        return eventNotHandledErr;
    HideWindow(d->window);
    d->result = command.commandID;
    // Hiding the window does not end the loop. Without this call it would go on to the next
    // scripted step.
    EXPECT_EQ(noErr, QuitAppModalLoopForWindow(d->window));
    return noErr;
}

// Creates and shows the dialog's window and installs the handler with d as its data, so d has to
// stay in place as long as the window can get commands.
WaitDialog* MakeWaitDialog(WaitDialog* d)
{
    Rect bounds = { 100, 100, 200, 300 };
    EXPECT_EQ(noErr, CreateNewWindow(kMovableModalWindowClass, 0, &bounds, &d->window));
    EventTypeSpec command = { kEventClassCommand, kEventCommandProcess };
    InstallWindowEventHandler(d->window, WaitHandler, 1, &command, d, NULL);
    ShowWindow(d->window);
    return d;
}

// A global, because the scripted action is queued with a NULL context. The status starts as 1 so
// that an inner loop that never ran isn't taken for noErr.
WaitDialog gInner;
OSStatus gInnerStatus = 1;

// Runs a second modal loop inside a step of the first. Both take their steps from the same script,
// so the commands queued after this action go to the inner dialog until it closes.
void RunInnerDialog(WindowRef, void*)
{
    MakeWaitDialog(&gInner);
    gInnerStatus = RunAppModalLoopForWindow(gInner.window);
}

TEST(ModalLoopTest, ScriptedPressesEndTheLoopAndAnEmptyScriptDoesNotHang)
{
    HarnessResetModalScript();
    WaitDialog outer;
    MakeWaitDialog(&outer);
    outer.refusals = 1;
    // The first OK is refused, then an inner dialog is cancelled, then OK.
    HarnessScriptModalCommand(kHICommandOK);
    HarnessScriptModalAction(RunInnerDialog, NULL);
    HarnessScriptModalCommand(kHICommandCancel);
    // Step by step: the first OK lowers refusals from 1 to 0, the action opens the inner dialog,
    // Cancel closes that one, and this OK closes the outer one. The command after it is still
    // queued when the loop ends.
    HarnessScriptModalCommand(kHICommandOK);
    HarnessScriptModalCommand('xtra');
    EXPECT_EQ(noErr, RunAppModalLoopForWindow(outer.window));
    EXPECT_EQ((UInt32)kHICommandOK, outer.result);
    EXPECT_EQ(noErr, gInnerStatus);
    EXPECT_EQ((UInt32)kHICommandCancel, gInner.result);
    EXPECT_FALSE(IsWindowVisible(outer.window));
    EXPECT_EQ(1u, HarnessScriptedModalActionsLeft());
    // The loop is over, so there is none left to quit for this window.
    EXPECT_EQ(paramErr, QuitAppModalLoopForWindow(outer.window));

    // 'xtra' is not handled; then nothing is left: the loop ends, with an error.
    outer.result = 0;
    // The window is hidden but still exists, so a loop can be started for it again.
    EXPECT_EQ(eventLoopTimedOutErr, RunAppModalLoopForWindow(outer.window));
    EXPECT_EQ(0u, outer.result);
    EXPECT_EQ(1u, HarnessUnscriptedModalLoopCount());
    HarnessResetModalScript();
    EXPECT_EQ(0u, HarnessUnscriptedModalLoopCount());
    // These tests have no fixture to clear up, so the windows go here. The last line then uses the
    // stale window on purpose and expects a status.
    HarnessDisposeAllWindows();
    EXPECT_EQ(paramErr, RunAppModalLoopForWindow(outer.window));
}

TEST(WindowTest, SheetsMovesAndTheSystemVersion)
{
    Rect bounds = { 50, 60, 250, 460 };
    WindowRef parent = NULL, sheet = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &parent));
    ASSERT_EQ(noErr, CreateNewWindow(kSheetWindowClass, 0, &bounds, &sheet));
    // Starting from a real window shows that the call stores NULL for a sheet that is not attached
    // to one.
    WindowRef found = parent;
    EXPECT_EQ(noErr, GetSheetWindowParent(sheet, &found));
    EXPECT_EQ(nullptr, found);
    ASSERT_EQ(noErr, ShowSheetWindow(sheet, parent));
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_EQ(noErr, GetSheetWindowParent(sheet, &found));
    EXPECT_EQ(parent, found);
    // The parent is an ordinary document window, so asking for its parent, or showing it as a
    // sheet, is refused.
    EXPECT_EQ(errInvalidWindowRef, GetSheetWindowParent(parent, &found));
    EXPECT_EQ(errInvalidWindowRef, ShowSheetWindow(parent, sheet));
    DisposeWindow(parent);
    // Disposing of the parent leaves the sheet alive and detached, and it can still be moved.
    EXPECT_EQ(noErr, GetSheetWindowParent(sheet, &found));
    EXPECT_EQ(nullptr, found);

    // The horizontal place comes first here, unlike in a Rect: left becomes 10 and top 20. The
    // size of 200 x 400 is kept, so bottom is 220 and right 410.
    MoveWindow(sheet, 10, 20, true);
    Rect structure, content;
    ASSERT_EQ(noErr, GetWindowBounds(sheet, kWindowStructureRgn, &structure));
    ASSERT_EQ(noErr, GetWindowBounds(sheet, kWindowContentRgn, &content));
    EXPECT_EQ(20, structure.top);
    EXPECT_EQ(10, structure.left);
    EXPECT_EQ(220, structure.bottom);
    EXPECT_EQ(410, structure.right);
    // Structure and content are the same rectangle, so a window here has no title bar or frame to
    // allow for. A Rect is four shorts without padding, so its bytes can be compared.
    EXPECT_EQ(0, memcmp(&structure, &content, sizeof(Rect)));
    EXPECT_EQ(noErr, MoveWindowStructure(sheet, 0, 0));
    GetWindowBounds(sheet, kWindowStructureRgn, &structure);
    EXPECT_EQ(200, structure.bottom);
    EXPECT_EQ(errInvalidWindowRef, MoveWindowStructure(parent, 0, 0));
    DisposeWindow(sheet);

    SInt32 version = 0;
    ASSERT_EQ(noErr, Gestalt(gestaltSystemVersion, &version));
    EXPECT_EQ(kNUVGestaltSystemVersion, version);
    // The version is a setting of the whole process and is put back below, so that later tests see
    // the usual one.
    HarnessSetSystemVersion(0x1049);
    Gestalt(gestaltSystemVersion, &version);
    EXPECT_EQ(0x1049, version);
    HarnessSetSystemVersion(kNUVGestaltSystemVersion);
    // An unknown selector must leave the caller's value alone, and 7 is there to show it.
    version = 7;
    EXPECT_EQ(gestaltUndefSelectorErr, Gestalt('none', &version));
    EXPECT_EQ(7, version);
}

}  // namespace
