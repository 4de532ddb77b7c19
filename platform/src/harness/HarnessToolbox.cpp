// The harness side of the headless toolbox: finding windows and controls,
// playing clicks and commands, pumping the main loop, the virtual clock and
// the beep count.
#include <Harness/HarnessToolbox.h>

#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

#include <chrono>

ControlRef HarnessFindControl(WindowRef window, OSType signature, SInt32 id)
{
    ControlID cid = { signature, id };
    ControlRef control = NULL;
    // Any lookup error reads as "not found".
    if (GetControlByID(window, &cid, &control) != noErr)
        return NULL;
    return control;
}

ControlRef HarnessFindControlAnywhere(OSType signature, SInt32 id, WindowRef* outWindow)
{
    // Cleared first, so a failed search does not leave an old window behind.
    if (outWindow != NULL)
        *outWindow = NULL;
    const std::vector<OpaqueWindowPtr*>& windows = NUVOpenWindows();
    // Searches from the end of the list, so if two windows hold the same ID, the one later in the
    // list wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        ControlRef control = HarnessFindControl(*it, signature, id);
        if (control != NULL) {
            if (outWindow != NULL)
                *outWindow = *it;
            return control;
        }
    }
    return NULL;
}

UInt32 HarnessGetOpenWindows(WindowRef* windows, UInt32 capacity, Boolean visibleOnly)
{
    UInt32 count = 0;
    for (OpaqueWindowPtr* w : NUVOpenWindows()) {
        if (visibleOnly && !w->mVisible)
            continue;
        // Counting goes on past the capacity: with 5 windows and room for 3, three are stored and
        // 5 is returned. A call with NULL therefore gives the size to allocate.
        if (windows != NULL && count < capacity)
            windows[count] = w;
        ++count;
    }
    return count;
}

WindowRef HarnessFindWindowByTitle(CFStringRef title)
{
    if (title == NULL)
        return NULL;
    for (OpaqueWindowPtr* w : NUVOpenWindows()) {
        // With no compare options the match is exact, case included, and the first window in list
        // order wins.
        if (CFStringCompare(w->mTitle, title, 0) == kCFCompareEqualTo)
            return w;
    }
    return NULL;
}

OSStatus HarnessCreateNibReferenceFromFile(const char* path, IBNibRef* outNibRef)
{
    if (path == NULL)
        return paramErr;
    return NUVCreateNibReferenceFromPath(path, outNibRef);
}

OSStatus HarnessClickControlPart(ControlRef control, ControlPartCode part)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    // A user could not click such a control, so no event is sent and its handlers do not run.
    if (!IsControlVisible(control) || !IsControlEnabled(control))
        return errControlHiddenOrDisabled;
    return NUVSendControlEvent(control, kEventControlClick, part);
}

// Picks the part that a plain click would hit on this kind of control and leaves the visibility
// and enabled checks to HarnessClickControlPart. Little arrows get their up button; use
// HarnessClickControlPart for the down one.
OSStatus HarnessClickControl(ControlRef control)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    ControlPartCode part;
    switch (control->mKind) {
    case kControlKindCheckBox:
        part = kControlCheckBoxPart;
        break;
    case kControlKindRadioButton:
        part = kControlRadioButtonPart;
        break;
    case kControlKindPopupButton:
        part = kControlMenuPart;
        break;
    case kControlKindEditUnicodeText:
        part = kControlEditTextPart;
        break;
    case kControlKindLittleArrows:
        part = kControlUpButtonPart;
        break;
    case kControlKindPushButton:
    case kControlKindBevelButton:
        part = kControlButtonPart;
        break;
    default:
        // Other kinds are still clicked, with no part named.
        part = kControlNoPart;
        break;
    }
    return HarnessClickControlPart(control, part);
}

OSStatus HarnessSelectItem(ControlRef control, SInt32 index)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    // For a radio group the index is the 1-based place among its children, so index 1 clicks
    // mChildren[0]. The button itself gets the click and must be visible and enabled.
    if (control->mKind == kControlKindRadioGroup) {
        if (index < 1 || index > (SInt32)control->mChildren.size())
            return paramErr;
        return HarnessClickControl(control->mChildren[index - 1]);
    }
    // For a popup the index is a control value and has to lie within the control's own range.
    if (control->mKind != kControlKindPopupButton || index < control->mMinimum || index > control->mMaximum)
        return paramErr;
    if (!IsControlVisible(control) || !IsControlEnabled(control))
        return errControlHiddenOrDisabled;
    MenuRef menu = control->mMenu;
    // A popup without a menu has no items to ask about, so this check is skipped for it.
    if (menu != NULL && !IsMenuItemEnabled(menu, (MenuItemIndex)index))
        return errControlHiddenOrDisabled;  // a user cannot choose a disabled item
    // The whole choice a person makes: the click on the popup, whose
    // tracking (unless a handler consumes the click) is the menu, from which
    // the item is picked: the value changes, then the hit, then the menu's
    // command.
    NUVSetMenuChoice(control, index);
    OSStatus status = NUVSendControlEvent(control, kEventControlClick, kControlMenuPart);
    // Cleared whatever the click returned: if a handler consumed it, the choice would otherwise be
    // left for a later popup click.
    NUVSetMenuChoice(NULL, 0);
    return status;
}

OSStatus HarnessSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes)
{
    if (!NUVTargetIsLive(target))
        return paramErr;
    return NUVSendCommand(target, commandID, attributes);
}

UInt32 HarnessPumpOnce(void)
{
    // Handlers run where the user interface lives; a worker never pumps.
    if (!NUVIsMainThread())
        return 0;
    // Timers and sources run before the queue is dispatched, so an event they post can be handled
    // in the same pass. The sum is 0 when nothing was ready.
    UInt32 handled = NUVFireDueTimers();
    handled += NUVPerformSignalledSources();
    handled += NUVDispatchQueuedEvents();
    return handled;
}

// Pumps until the condition holds or the time is up. A NULL condition never holds, so the loop
// then runs the full time and returns false.
Boolean HarnessPumpUntil(HarnessConditionProc condition, void* context, double seconds)
{
    typedef std::chrono::steady_clock Clock;
    // The limit is real time from the steady clock, not the event time that HarnessGetClock
    // reports.
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Tested before the thread check, so a worker thread still gets true for a condition already
    // met.
    if (condition != NULL && condition(context))
        return true;
    if (!NUVIsMainThread())
        return false;
    for (;;) {
        HarnessPumpOnce();
        // Tested after the pump and before the deadline, so even with zero seconds one pass is
        // made and its effect counts.
        if (condition != NULL && condition(context))
            return true;
        double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Wakes on a post or CFRunLoopWakeUp; the cap also picks up a source
        // signalled without a wake-up, as the next activity of a real loop would.
        NUVWaitForActivity(left < 0.05 ? left : 0.05);
    }
}

OSStatus HarnessFocusControl(ControlRef field)
{
    if (!NUVControlIsLive(field))
        return controlHandleInvalidErr;
    if (!IsControlVisible(field) || !IsControlEnabled(field))
        return errControlHiddenOrDisabled;
    return SetKeyboardFocus(field->mWindow, field, kControlEditTextPart);
}

// Types into the field, or into the key window when the field is NULL, one key press per UTF-16
// unit. A character outside the basic plane therefore arrives as two presses.
OSStatus HarnessTypeText(ControlRef field, const char* utf8)
{
    if (utf8 == NULL)
        return paramErr;
    WindowRef window = NULL;
    if (field != NULL) {
        if (!NUVControlIsLive(field))
            return controlHandleInvalidErr;
        window = field->mWindow;
        // A field that already has the focus is left alone, so typing in several calls does not
        // set the focus again each time.
        if (!NUVWindowIsLive(window) || window->mFocus != field) {
            OSStatus status = HarnessFocusControl(field);
            if (status != noErr)
                return status;
        }
    } else {
        window = NUVKeyWindow();
    }
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
    if (text == NULL)
        return paramErr;
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> chars((size_t)length);
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
    CFRelease(text);
    // Stays noErr for an empty text, which presses no key.
    OSStatus status = noErr;
    for (UniChar ch : chars) {
        // A key can make a handler close the window, so it is checked again before each press.
        if (!NUVWindowIsLive(window))
            return errInvalidWindowRef;
        SInt16 charCode = (SInt16)ch;
        if (ch >= 128) {
            // The character code a key filter sees is the application
            // encoding's byte; characters it lacks come as '?'.
            UInt8 byte = '?';
            CFStringRef one = CFStringCreateWithCharacters(kCFAllocatorDefault, &ch, 1);
            if (one != NULL) {
                CFIndex used = 0;
                // The buffer holds one byte, so a character that needs more in this encoding
                // leaves the '?' in place.
                CFStringGetBytes(one, CFRangeMake(0, 1), NUVGetApplicationEncoding(), '?', false, &byte, 1, &used);
                CFRelease(one);
            }
            charCode = byte;
        }
        status = NUVPressKey(window, charCode, 0, ch);
    }
    return status;
}

namespace {

// Ties a name used in tests to the character code and the key code that a press carries.
struct KeyName {
    const char* name;
    SInt16 charCode;
    SInt16 keyCode;
};

// Names are matched exactly, in lower case. "backspace" and "delete" share both codes, so it does
// not matter which of them KeyCodeOf finds first.
const KeyName kKeys[] = {
    { "tab", 9, 48 },        { "return", 13, 36 },       { "enter", 3, 76 },      { "escape", 27, 53 },
    { "backspace", 8, 51 },  { "delete", 8, 51 },        { "forwarddelete", 127, 117 },
    { "left", 28, 123 },     { "right", 29, 124 },       { "up", 30, 126 },       { "down", 31, 125 },
    { "home", 1, 115 },      { "end", 4, 119 },          { "space", 32, 49 },
};

// Characters outside the table get key code 0, so handlers must tell ordinary letters apart by
// their character code.
SInt16 KeyCodeOf(SInt16 charCode)
{
    for (const KeyName& k : kKeys) {
        if (k.charCode == charCode)
            return k.keyCode;
    }
    return 0;
}

}  // namespace

SInt16 HarnessKeyCharCode(const char* name)
{
    if (name == NULL)
        return -1;
    // Names go first, then single characters: "tab" gives 9 and "a" gives 97. An unknown name
    // gives -1, which no entry uses.
    for (const KeyName& k : kKeys) {
        if (strcmp(k.name, name) == 0)
            return k.charCode;
    }
    if (name[0] != 0 && name[1] == 0 && (unsigned char)name[0] < 128)
        return (SInt16)name[0];
    return -1;
}

OSStatus HarnessPressKey(WindowRef window, SInt16 charCode)
{
    if (window == NULL)
        window = NUVKeyWindow();
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    // The step through UInt8 stops sign extension: a charCode of -1 gives the unit 0x00FF, not
    // 0xFFFF.
    return NUVPressKey(window, charCode, KeyCodeOf(charCode), (UniChar)(UInt8)charCode);
}

OSStatus HarnessPaste(const char* utf8)
{
    if (utf8 == NULL)
        return paramErr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
    if (text == NULL)
        return paramErr;
    // The scrap has to be filled before the command is sent, since a paste handler reads it from
    // there. The text is put there even if nothing handles the command.
    NUVPutScrapText(text);
    CFRelease(text);
    WindowRef window = NUVKeyWindow();
    EventTargetRef target = GetApplicationEventTarget();
    // The command starts at the most specific target: the focused control, else the key window,
    // else the application.
    if (window != NULL)
        target = window->mFocus != NULL ? window->mFocus->mTarget : window->mTarget;
    return NUVSendCommand(target, kHICommandPaste, kHICommandFromMenu);
}

OSStatus HarnessHoldControlPart(ControlRef control, ControlPartCode part, EventTime seconds)
{
    if (!NUVControlIsLive(control))
        return controlHandleInvalidErr;
    if (!IsControlVisible(control) || !IsControlEnabled(control))
        return errControlHiddenOrDisabled;
    // Read before the click, because tracking inside the click can move the clock.
    EventTime start = GetCurrentEventTime();
    NUVSetHoldDuration(seconds);
    OSStatus status = NUVSendControlEvent(control, kEventControlClick, part);
    // A click no tracking took still kept the mouse down that long.
    EventTime left = NUVTakeHoldDuration();
    // The clock runs to a fixed time, not by an amount: a hold of 2 begun at 10 ends at 12, and
    // time that handlers used up meanwhile counts towards it.
    if (left > 0)
        NUVRunClockTo(start + left);
    return status;
}

UInt32 HarnessDroppedEventCount(void)
{
    return NUVDroppedEventCount();
}

EventTime HarnessGetClock(void)
{
    return GetCurrentEventTime();
}

void HarnessAdvanceClock(EventTime seconds)
{
    NUVAdvanceClock(seconds);
}

UInt32 HarnessTimerCount(void)
{
    return NUVTimerCount();
}

void HarnessRemoveAllTimers(void)
{
    NUVRemoveAllTimers();
}

UInt32 HarnessBeepCount(void)
{
    return NUVBeepCount(false);
}

UInt32 HarnessTakeBeepCount(void)
{
    return NUVBeepCount(true);
}

void HarnessDisposeAllWindows(void)
{
    // The list is fetched anew on each turn, since disposing of a window changes it and a handler
    // may close others as well; an iterator kept across the call could be left dangling.
    while (!NUVOpenWindows().empty())
        DisposeWindow(NUVOpenWindows().back());
}

// ---- alerts -------------------------------------------------------------------

void HarnessScriptAlertAnswer(DialogItemIndex answer)
{
    NUVScriptAlertAnswer(answer);
}

UInt32 HarnessScriptedAnswersLeft(void)
{
    return NUVScriptedAnswersLeft();
}

UInt32 HarnessAlertCount(void)
{
    return (UInt32)NUVAlertRecords().size();
}

Boolean HarnessGetAlert(UInt32 index, AlertType* outType, DialogItemIndex* outAnswer, Boolean* outScripted)
{
    // Indexes start at 0 and end below HarnessAlertCount.
    if (index >= NUVAlertRecords().size())
        return false;
    const NUVAlertRecord& r = NUVAlertRecords()[index];
    // Each output is optional; a NULL pointer skips that value.
    if (outType != NULL)
        *outType = r.type;
    if (outAnswer != NULL)
        *outAnswer = r.answer;
    if (outScripted != NULL)
        *outScripted = r.scripted;
    return true;
}

CFStringRef HarnessCopyAlertMessage(UInt32 index)
{
    if (index >= NUVAlertRecords().size())
        return NULL;
    // The added reference belongs to the caller, who must release it; the string then outlives a
    // reset of the records.
    return (CFStringRef)CFRetain(NUVAlertRecords()[index].message);
}

CFStringRef HarnessCopyAlertExplanation(UInt32 index)
{
    // An alert may have no explanation, so NULL means either that or an index out of range.
    if (index >= NUVAlertRecords().size() || NUVAlertRecords()[index].explanation == NULL)
        return NULL;
    return (CFStringRef)CFRetain(NUVAlertRecords()[index].explanation);
}

Boolean HarnessGetAlertMessageUTF8(UInt32 index, char* buffer, UInt32 size)
{
    if (index >= NUVAlertRecords().size() || buffer == NULL || size == 0)
        return false;
    CFStringRef message = NUVAlertRecords()[index].message;
    CFIndex length = CFStringGetLength(message), used = 0;
    // Whole characters only, so that the UTF-8 stays valid when cut.
    CFIndex converted = CFStringGetBytes(message, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, (UInt8*)buffer,
                                         (CFIndex)size - 1, &used);
    (void)converted;
    // At most size - 1 bytes were written, so the terminator fits. With a size of 8, a two-byte
    // character after 6 bytes is left out whole.
    buffer[used] = 0;
    return true;
}

UInt32 HarnessUnscriptedAlertCount(void)
{
    return NUVUnscriptedAlertCount();
}

void HarnessResetAlerts(void)
{
    NUVResetAlerts();
}

void HarnessSetAlertObserver(HarnessAlertObserverProc observer, void* context)
{
    NUVSetAlertObserver(observer, context);
}

Boolean HarnessTakeScriptedAlertAnswer(DialogItemIndex* outAnswer)
{
    return NUVTakeScriptedAlertAnswer(outAnswer);
}

void HarnessSetSystemVersion(SInt32 version)
{
    NUVSetSystemVersion(version);
}

// ---- drawing -------------------------------------------------------------------

UInt32 HarnessDrawOpCount(WindowRef window)
{
    // A dead window counts 0, so a loop over its operations simply does not run.
    return NUVWindowIsLive(window) ? (UInt32)window->mPort.mOps.size() : 0;
}

Boolean HarnessGetDrawOp(WindowRef window, UInt32 index, HarnessDrawOp* outOp)
{
    if (!NUVWindowIsLive(window) || outOp == NULL || index >= window->mPort.mOps.size())
        return false;
    const NUVDrawOp& op = window->mPort.mOps[index];
    // Zeroed first, so that points beyond those copied read as zero.
    memset(outOp, 0, sizeof(*outOp));
    outOp->operation = op.mOp;
    outOp->rect = op.mRect;
    outOp->from = op.mFrom;
    outOp->to = op.mTo;
    outOp->foreColor = op.mFore;
    outOp->backColor = op.mBack;
    outOp->penWidth = op.mPenWidth;
    outOp->penHeight = op.mPenHeight;
    outOp->textFont = op.mFont;
    outOp->textSize = op.mSize;
    outOp->textFace = op.mFace;
    outOp->textJust = op.mJust;
    outOp->graphicsMode = op.mMode;
    outOp->control = op.mControl;
    NUVCopyUTF8(op.mText, outOp->text, sizeof(outOp->text));
    // This is the full number of points, while at most kHarnessMaxDrawOpPoints are copied; a
    // reader of `points` must stop at the smaller of the two.
    outOp->pointCount = (UInt32)op.mPoints.size();
    for (size_t i = 0; i < op.mPoints.size() && i < (size_t)kHarnessMaxDrawOpPoints; ++i)
        outOp->points[i] = op.mPoints[i];
    return true;
}

void HarnessClearDrawOps(WindowRef window)
{
    // Indexes start again at 0 afterwards, so a test can look at just the drawing that follows.
    // The rendered texts are a separate list and stay.
    if (NUVWindowIsLive(window))
        window->mPort.mOps.clear();
}

OSStatus HarnessTextFaceStatus(void)
{
    return NUVTextFaceStatus();
}

UInt32 HarnessRenderedTextCount(WindowRef window)
{
    return NUVWindowIsLive(window) ? (UInt32)window->mRendered.size() : 0;
}

Boolean HarnessGetRenderedText(WindowRef window, UInt32 index, HarnessRenderedText* outText)
{
    // A dead window, a missing output or an index past the end gives false and leaves outText
    // untouched.
    if (!NUVWindowIsLive(window) || outText == NULL || index >= window->mRendered.size())
        return false;
    const NUVRenderedText& t = window->mRendered[index];
    memset(outText, 0, sizeof(*outText));
    outText->control = t.mControl;
    outText->box = t.mBox;
    outText->extent = t.mExtent;
    // Measured and drawn widths are passed on separately, so a caller can compare them.
    outText->measuredWidth = t.mMeasured;
    outText->drawnWidth = t.mDrawn;
    outText->textSize = t.mSize;
    NUVCopyUTF8(t.mText, outText->text, sizeof(outText->text));
    return true;
}

OSStatus HarnessRenderWindow(WindowRef window, const char* pngPath)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (pngPath == NULL)
        return paramErr;
    return NUVRenderWindow(window, pngPath);
}
