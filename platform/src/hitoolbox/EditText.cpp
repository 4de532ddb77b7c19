// Edit texts and the keyboard focus of the headless toolbox: the text and
// selection data tags, key filters, typing, and the paste command.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

#include <vector>

namespace {

// Keeps the text, selection and keyboard focus of controls, and turns key presses and the paste
// command into edits. Typing and paste both end in ReplaceSelection, which builds a new string and
// hands it to ReplaceText, while SetSelection holds the offsets inside the text. The two tag
// functions return true when they handle the tag for that kind of control, with the result in
// outStatus, and false when they do not. Focus is stored per window; SetKeyboardFocus stamps the
// window from the counter here, so that NUVKeyWindow can find the one focused last.
UInt64 gFocusStamp = 0;

// Both kinds keep their text in mText, so the text tags treat them alike; the selection and key
// filter tags take the edit kind only.
bool IsText(ControlRef c)
{
    return c->mKind == kControlKindEditUnicodeText || c->mKind == kControlKindStaticText;
}

std::vector<UniChar> Characters(CFStringRef s)
{
    // Lengths and offsets count UTF-16 units, so a character outside the basic plane takes two of
    // them.
    CFIndex length = CFStringGetLength(s);
    std::vector<UniChar> chars((size_t)length);
    if (length > 0)
        CFStringGetCharacters(s, CFRangeMake(0, length), chars.data());
    return chars;
}

// Brings an offset into 0..length and then under the SInt16 limit, since the selection fields are
// 16 bits wide. With length 5, -1 gives 0 and 9 gives 5; with length 40000, 39000 gives 32767.
SInt16 Pin(CFIndex v, CFIndex length)
{
    if (v < 0)
        v = 0;
    if (v > length)
        v = length;
    // This has to come before the cast, which would otherwise turn a large offset into a negative
    // one.
    if (v > 32767)
        v = 32767;
    return (SInt16)v;
}

// Replaces the text; the caret goes to its end.
void ReplaceText(ControlRef c, CFStringRef text)
{
    // The control owns its string: the old one is released here and the reference passed in is
    // taken over, so callers must not release it afterwards.
    CFRelease(c->mText);
    c->mText = text;
    c->mSelStart = c->mSelEnd = Pin(CFStringGetLength(text), CFStringGetLength(text));
}

// Keeps 0 <= mSelStart <= mSelEnd <= length whatever the caller passes. On a text of 5 units, a
// start of 9 and an end of 2 are pinned to 5 and 2, then swapped to 2 and 5.
void SetSelection(ControlRef c, CFIndex start, CFIndex end)
{
    CFIndex length = CFStringGetLength(c->mText);
    SInt16 s = Pin(start, length);
    SInt16 e = Pin(end, length);
    if (s > e) {
        SInt16 t = s;
        s = e;
        e = t;
    }
    c->mSelStart = s;
    c->mSelEnd = e;
}

// Replaces the selection with the characters; the caret follows them.
void ReplaceSelection(ControlRef c, const UniChar* chars, CFIndex count)
{
    std::vector<UniChar> text = Characters(c->mText);
    // Pins the stored offsets against the present text before they are used as iterator positions
    // below; an offset past the end would be out of range there.
    SetSelection(c, c->mSelStart, c->mSelEnd);
    // The new text is the part before the selection, the given characters and the part after it.
    // With "abcd", a selection of 1 to 3 and "X", this gives "aXd" and a caret at 2.
    std::vector<UniChar> result(text.begin(), text.begin() + c->mSelStart);
    result.insert(result.end(), chars, chars + count);
    result.insert(result.end(), text.begin() + c->mSelEnd, text.end());
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault, result.data(), (CFIndex)result.size());
    if (s == NULL)
        return;
    // Worked out before ReplaceText, which overwrites mSelStart with the end of the new text.
    CFIndex caret = c->mSelStart + count;
    ReplaceText(c, s);
    SetSelection(c, caret, caret);
}

// Copies a fixed-size value out of tag data. The size must match exactly, and on a mismatch the
// target keeps its old value. The return value is true either way, meaning that the tag was
// handled; the outcome is in outStatus.
template <class T>
bool ReadProc(Size size, const void* data, T* out, OSErr* outStatus)
{
    if (size != (Size)sizeof(T)) {
        *outStatus = (OSErr)errDataSizeMismatch;
        return true;
    }
    memcpy(out, data, sizeof(T));
    *outStatus = noErr;
    return true;
}

// The counterpart of ReadProc for reading a tag. The actual size is reported even when the buffer
// is too small, and a NULL buffer just asks for that size. A larger buffer is accepted, and only
// sizeof(T) bytes of it are written.
template <class T>
bool WriteValue(const T& value, Size bufferSize, void* buffer, Size* outActualSize, OSErr* outStatus)
{
    if (outActualSize != NULL)
        *outActualSize = (Size)sizeof(T);
    *outStatus = noErr;
    if (buffer == NULL)
        return true;
    if (bufferSize < (Size)sizeof(T)) {
        *outStatus = (OSErr)errDataSizeMismatch;
        return true;
    }
    memcpy(buffer, &value, sizeof(T));
    return true;
}

// Unlike ReadProc, returns true only when it has produced a string. The string is a copy that the
// caller owns, so later changes to a mutable string given by the client do not reach the control.
bool ReadCFString(Size size, const void* data, CFStringRef* out, OSErr* outStatus)
{
    CFStringRef given = NULL;
    ReadProc(size, data, &given, outStatus);
    if (*outStatus != noErr)
        return false;
    if (given == NULL) {
        *outStatus = paramErr;
        return false;
    }
    *out = CFStringCreateCopy(kCFAllocatorDefault, given);
    if (*out == NULL) {
        *outStatus = memFullErr;
        return false;
    }
    return true;
}

}  // namespace

// ---- data tags ---------------------------------------------------------------

bool NUVSetSpecialData(ControlRef c, ControlPartCode, ResType tag, Size size, const void* data, OSErr* outStatus)
{
    if (c->mKind == kControlKindStaticText && tag == kControlStaticTextTextHeightTag) {
        *outStatus = (OSErr)errDataNotSupported;  // the height follows the text; it is not set
        return true;
    }
    if (IsText(c) && tag == kControlEditTextTextTag) {
        // A size of zero gives an empty text without looking at data. Otherwise the bytes are read
        // in the application encoding, and bytes that cannot be converted leave the old text in
        // place.
        CFStringRef s = size > 0 ? CFStringCreateWithBytes(kCFAllocatorDefault, (const UInt8*)data, (CFIndex)size,
                                                           NUVGetApplicationEncoding(), false)
                                 : NUVCFStringFromUTF8("");
        if (s == NULL) {
            *outStatus = paramErr;
            return true;
        }
        ReplaceText(c, s);
        *outStatus = noErr;
        return true;
    }
    if (IsText(c) && tag == kControlEditTextCFStringTag) {
        CFStringRef s = NULL;
        // The tag counts as handled even when the read fails; the old text then stays and
        // outStatus says why.
        if (ReadCFString(size, data, &s, outStatus))
            ReplaceText(c, s);
        return true;
    }
    if (c->mKind == kControlKindRadioGroup && tag == kControlEditTextCFStringTag) {
        // A group's text is its title.
        CFStringRef s = NULL;
        if (ReadCFString(size, data, &s, outStatus)) {
            // The old title is released only after the new one has been obtained, so a failed read
            // leaves the group with a valid title.
            CFRelease(c->mTitle);
            c->mTitle = s;
        }
        return true;
    }
    if (c->mKind == kControlKindEditUnicodeText && tag == kControlEditTextSelectionTag) {
        ControlEditTextSelectionRec sel;
        // ReadProc returns true on a size mismatch as well, so the status must be tested before
        // sel is used; it would be uninitialized.
        if (ReadProc(size, data, &sel, outStatus) && *outStatus == noErr)
            SetSelection(c, sel.selStart, sel.selEnd);
        return true;
    }
    // Written straight into the control's field. A NULL procedure is accepted and removes the
    // filter, as NUVPressKey tests for NULL before calling it.
    if (c->mKind == kControlKindEditUnicodeText && tag == kControlEditTextKeyFilterTag)
        return ReadProc(size, data, &c->mKeyFilter, outStatus);
    if (c->mKind == kControlKindUserPane && tag == kControlUserPaneDrawProcTag)
        return ReadProc(size, data, &c->mDrawProc, outStatus);
    return false;
}

bool NUVGetSpecialData(ControlRef c, ControlPartCode, ResType tag, Size bufferSize, void* buffer, Size* outActualSize,
                       OSErr* outStatus)
{
    if (IsText(c) && tag == kControlEditTextTextTag) {
        // The bytes in the application encoding. A smaller buffer gets the
        // first bytes and the count copied; NULL asks for the whole size.
        CFIndex length = CFStringGetLength(c->mText);
        CFIndex needed = 0;
        // With no buffer this call only counts the bytes. Characters that the encoding lacks count
        // as a '?', as they do in the real conversion below, so the two counts agree.
        CFStringGetBytes(c->mText, CFRangeMake(0, length), NUVGetApplicationEncoding(), '?', false, NULL, 0, &needed);
        *outStatus = noErr;
        if (buffer == NULL) {
            if (outActualSize != NULL)
                *outActualSize = (Size)needed;
            return true;
        }
        // The extra byte keeps the array non-empty for an empty text, so that data() is a real
        // pointer and the second call converts instead of counting.
        std::vector<UInt8> bytes((size_t)needed + 1);
        CFIndex used = 0;
        CFStringGetBytes(c->mText, CFRangeMake(0, length), NUVGetApplicationEncoding(), '?', false, bytes.data(), needed,
                         &used);
        // A text of 10 bytes read into a buffer of 4 copies 4 and reports 4. A negative buffer
        // size counts as zero.
        Size copied = bufferSize < (Size)used ? (bufferSize < 0 ? 0 : bufferSize) : (Size)used;
        if (copied > 0)
            memcpy(buffer, bytes.data(), (size_t)copied);
        if (outActualSize != NULL)
            *outActualSize = copied;
        return true;
    }
    if ((IsText(c) || c->mKind == kControlKindRadioGroup) && tag == kControlEditTextCFStringTag) {
        CFStringRef source = IsText(c) ? c->mText : c->mTitle;
        if (outActualSize != NULL)
            *outActualSize = (Size)sizeof(CFStringRef);
        *outStatus = noErr;
        if (buffer == NULL)
            return true;
        if (bufferSize < (Size)sizeof(CFStringRef)) {
            *outStatus = (OSErr)errDataSizeMismatch;
            return true;
        }
        // The caller receives a reference of its own and has to release it. The size checks come
        // first, so no copy is made that could not be handed over.
        CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, source);
        memcpy(buffer, &copy, sizeof(copy));
        return true;
    }
    if (c->mKind == kControlKindStaticText && tag == kControlStaticTextTextHeightTag) {
        NUVTextLayout layout;
        // A layout that cannot be made reports a height of zero rather than an error.
        SInt16 height = NUVControlTextLayout(c, layout) ? layout.mHeight : 0;
        return WriteValue(height, bufferSize, buffer, outActualSize, outStatus);
    }
    if (c->mKind == kControlKindEditUnicodeText && tag == kControlEditTextSelectionTag) {
        ControlEditTextSelectionRec sel = { c->mSelStart, c->mSelEnd };
        return WriteValue(sel, bufferSize, buffer, outActualSize, outStatus);
    }
    if (c->mKind == kControlKindEditUnicodeText && tag == kControlEditTextKeyFilterTag) {
        // An unset procedure is reported as unsupported data, not as a NULL value; the same holds
        // for the draw procedure below.
        if (c->mKeyFilter == NULL) {
            *outStatus = (OSErr)errDataNotSupported;
            return true;
        }
        return WriteValue(c->mKeyFilter, bufferSize, buffer, outActualSize, outStatus);
    }
    if (c->mKind == kControlKindUserPane && tag == kControlUserPaneDrawProcTag) {
        if (c->mDrawProc == NULL) {
            *outStatus = (OSErr)errDataNotSupported;
            return true;
        }
        return WriteValue(c->mDrawProc, bufferSize, buffer, outActualSize, outStatus);
    }
    return false;
}

// ---- procedures ----------------------------------------------------------------

ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr proc) { return proc; }
// The creating functions return the procedure pointer itself, so there is nothing to free, and a
// pointer already stored in a control still works after this call.
void DisposeControlKeyFilterUPP(ControlKeyFilterUPP) {}
ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc) { return proc; }
void DisposeControlActionUPP(ControlActionUPP) {}
ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc) { return proc; }
void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP) {}

void SetControlAction(ControlRef control, ControlActionUPP action)
{
    if (NUVControlIsLive(control))
        control->mAction = action;
}

ControlActionUPP GetControlAction(ControlRef control)
{
    return NUVControlIsLive(control) ? control->mAction : NULL;
}

void HiliteControl(ControlRef control, ControlPartCode part)
{
    // Keeps just the low byte of the signed part code, so -1 is stored as 255.
    if (NUVControlIsLive(control))
        control->mHilite = (UInt16)(UInt8)part;
}

UInt16 GetControlHilite(ControlRef control)
{
    return NUVControlIsLive(control) ? control->mHilite : 0;
}

// ---- focus ---------------------------------------------------------------------

bool NUVTakesFocus(ControlRef c)
{
    return c->mKind == kControlKindEditUnicodeText ||
           (c->mKind == kControlKindUserPane && (c->mFeatures & kControlSupportsFocus) != 0);
}

// Drops the focus if it lies in the given subtree, by walking from the focused control up through
// its parents. No event is sent, unlike in ClearKeyboardFocus.
void NUVForgetFocus(WindowRef w, ControlRef subtree)
{
    if (w == NULL || w->mFocus == NULL)
        return;
    for (ControlRef c = w->mFocus; c != NULL; c = c->mParent) {
        if (c == subtree) {
            w->mFocus = NULL;
            return;
        }
    }
}

// Moves the focus in a fixed order: check the request, clear the old focus, tell the loser, check
// again, set the new focus, tell the gainer. A control that already has the focus gets no event,
// no new stamp and no change of selection.
OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part)
{
    if (!NUVWindowIsLive(window))
        return (OSErr)errInvalidWindowRef;
    if (part == kControlFocusNoPart || control == NULL)
        return ClearKeyboardFocus(window);
    if (!NUVControlIsLive(control))
        return (OSErr)controlHandleInvalidErr;
    if (control->mWindow != window)
        return paramErr;
    if (!NUVTakesFocus(control))
        return (OSErr)errControlDoesntSupportFocus;
    if (window->mFocus == control)
        return noErr;
    ControlRef losing = window->mFocus;
    // Cleared before the event goes out, so a handler that asks for the focus sees none instead of
    // the control that is losing it.
    window->mFocus = NULL;
    if (losing != NULL && NUVControlIsLive(losing))
        NUVSendControlEvent(losing, kEventControlSetFocusPart, kControlFocusNoPart);
    // The handlers of the losing control may have disposed of things.
    if (!NUVWindowIsLive(window) || !NUVControlIsLive(control) || control->mWindow != window)
        return noErr;
    // An edit text is always told its text part. Other controls get the part asked for, except
    // that the negative codes for next and previous are replaced by a real part.
    ControlPartCode gained = part;
    if (control->mKind == kControlKindEditUnicodeText)
        gained = kControlEditTextPart;
    else if (gained < 0)
        gained = kControlEditTextPart;
    window->mFocus = control;
    window->mFocusStamp = ++gFocusStamp;
    // Gaining the focus selects the whole text, so the next typed character replaces it.
    if (control->mKind == kControlKindEditUnicodeText)
        SetSelection(control, 0, CFStringGetLength(control->mText));
    NUVSendControlEvent(control, kEventControlSetFocusPart, gained);
    return noErr;
}

OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl)
{
    // Cleared first, so that the caller has NULL and not an old value when the window turns out to
    // be invalid.
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return (OSErr)errInvalidWindowRef;
    if (outControl == NULL)
        return paramErr;
    *outControl = window->mFocus;
    return noErr;
}

OSErr ClearKeyboardFocus(WindowRef window)
{
    if (!NUVWindowIsLive(window))
        return (OSErr)errInvalidWindowRef;
    ControlRef losing = window->mFocus;
    // The field is emptied before the event, so a handler that clears the focus again finds
    // nothing to lose and the calls do not recurse.
    window->mFocus = NULL;
    if (losing != NULL && NUVControlIsLive(losing))
        NUVSendControlEvent(losing, kEventControlSetFocusPart, kControlFocusNoPart);
    return noErr;
}

namespace {

// Lists the focus order depth first, a parent before its children. The children of a control that
// is itself left out are still visited, and the starting control is not added.
void CollectFocusable(ControlRef c, std::vector<ControlRef>& out)
{
    for (ControlRef child : c->mChildren) {
        if (NUVTakesFocus(child) && IsControlVisible(child) && IsControlEnabled(child))
            out.push_back(child);
        CollectFocusable(child, out);
    }
}

OSErr MoveFocus(WindowRef window, int step)
{
    if (!NUVWindowIsLive(window))
        return (OSErr)errInvalidWindowRef;
    std::vector<ControlRef> order;
    if (window->mRoot != NULL)
        CollectFocusable(window->mRoot, order);
    if (order.empty())
        return noErr;
    // Stays -1 when nothing has the focus or when the focused control is hidden or disabled and so
    // not in the list.
    long index = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == window->mFocus)
            index = (long)i;
    }
    long n = (long)order.size();
    // Without a starting point, forward takes the first control and backward the last. Otherwise
    // the index wraps: of 3 controls, going back from 0 gives (-1 % 3 + 3) % 3 = 2. The added n is
    // needed because % keeps the sign in C++.
    long next = index < 0 ? (step > 0 ? 0 : n - 1) : ((index + step) % n + n) % n;
    return SetKeyboardFocus(window, order[(size_t)next], step > 0 ? kControlFocusNextPart : kControlFocusPrevPart);
}

}  // namespace

OSErr AdvanceKeyboardFocus(WindowRef window)
{
    return MoveFocus(window, 1);
}

OSErr ReverseKeyboardFocus(WindowRef window)
{
    return MoveFocus(window, -1);
}

// A window with a focused control wins, the latest stamp first. Only if there is none does the
// visible window selected last count, and with no such window the result is NULL.
WindowRef NUVKeyWindow()
{
    WindowRef best = NULL;
    for (WindowRef w : NUVOpenWindows()) {
        if (w->mFocus != NULL && (best == NULL || w->mFocusStamp > best->mFocusStamp))
            best = w;
    }
    if (best != NULL)
        return best;
    for (WindowRef w : NUVOpenWindows()) {
        if (w->mVisible && (best == NULL || w->mSelectStamp > best->mSelectStamp))
            best = w;
    }
    return best;
}

// ---- typing --------------------------------------------------------------------

namespace {

OSStatus ClickButton(ControlRef button)
{
    // A hidden or disabled button leaves the key unhandled, and NUVPressKey does not offer it to
    // the focused field instead.
    if (button == NULL || !NUVControlIsLive(button) || !IsControlVisible(button) || !IsControlEnabled(button))
        return eventNotHandledErr;
    return NUVSendControlEvent(button, kEventControlClick, kControlButtonPart);
}

// What an edit text does with a key its filter passed.
void EditKey(ControlRef c, SInt16 charCode, UniChar character)
{
    CFIndex length = CFStringGetLength(c->mText);
    // Pins the stored selection first, so the cases below can rely on start <= end <= length.
    SetSelection(c, c->mSelStart, c->mSelEnd);
    bool hasSelection = c->mSelStart != c->mSelEnd;
    switch (charCode) {
    case 8:  // backspace
        // With just a caret, the unit before it is selected and then removed: a caret at 3 becomes
        // the selection 2 to 3. At the start of the text nothing is selected, and the text stays
        // as it is.
        if (!hasSelection && c->mSelStart > 0)
            SetSelection(c, c->mSelStart - 1, c->mSelEnd);
        ReplaceSelection(c, NULL, 0);
        return;
    case 127:  // forward delete
        if (!hasSelection && c->mSelEnd < length)
            SetSelection(c, c->mSelStart, c->mSelEnd + 1);
        ReplaceSelection(c, NULL, 0);
        return;
    case 28:  // left
        // An arrow first collapses a selection to its near edge without moving further. With a
        // bare caret, a step past either end is pinned by SetSelection.
        if (hasSelection)
            SetSelection(c, c->mSelStart, c->mSelStart);
        else
            SetSelection(c, c->mSelStart - 1, c->mSelStart - 1);
        return;
    case 29:  // right
        if (hasSelection)
            SetSelection(c, c->mSelEnd, c->mSelEnd);
        else
            SetSelection(c, c->mSelEnd + 1, c->mSelEnd + 1);
        return;
    case 30:  // up, home
    case 1:
        SetSelection(c, 0, 0);
        return;
    case 31:  // down, end
    case 4:
        SetSelection(c, length, length);
        return;
    case 9:
    case 13:
    case 3:
    case 27:
        return;  // a one-line field takes no tab, return or escape
    default:
        break;
    }
    // Both codes must be below 32 for the key to be dropped, so a printable character is still
    // typed when its char code is small.
    if (character < 32 && charCode < 32)
        return;
    ReplaceSelection(c, &character, 1);
}

}  // namespace

OSStatus NUVPressKey(WindowRef w, SInt16 charCode, SInt16 keyCode, UniChar character)
{
    if (!NUVWindowIsLive(w))
        return (OSStatus)errInvalidWindowRef;
    // Tab, and the keys for the default and cancel buttons, are taken before the field's filter is
    // asked. Return or escape without such a button goes on to the focused field, where the filter
    // sees it and EditKey ignores it.
    if (charCode == 9)
        return AdvanceKeyboardFocus(w);
    if (charCode == 13 || charCode == 3) {
        if (w->mDefaultButton != NULL)
            return ClickButton(w->mDefaultButton);
    } else if (charCode == 27) {
        if (w->mCancelButton != NULL)
            return ClickButton(w->mCancelButton);
    }
    ControlRef c = w->mFocus;
    if (c == NULL || c->mKind != kControlKindEditUnicodeText)
        return eventNotHandledErr;
    // The filter works on copies. Just the changed character is used afterwards; changes to the
    // key code and modifiers have no effect.
    SInt16 key = keyCode;
    SInt16 ch = charCode;
    EventModifiers modifiers = 0;
    if (c->mKeyFilter != NULL) {
        if (c->mKeyFilter(c, &key, &ch, &modifiers) == kControlKeyFilterBlockKey)
            return noErr;
        // The filter may dispose of the control or move the focus, so both are checked before the
        // edit. The key is then dropped but counts as handled.
        if (!NUVControlIsLive(c) || w->mFocus != c)
            return noErr;
        // A filter that changed the character has the new one typed.
        if (ch != charCode)
            character = (UniChar)(UInt8)ch;
    }
    EditKey(c, ch, character);
    return noErr;
}

// Inserts at the selection without passing the characters through the key filter, and leaves the
// caret behind them.
void NUVInsertText(ControlRef c, CFStringRef text)
{
    std::vector<UniChar> chars = Characters(text);
    ReplaceSelection(c, chars.data(), (CFIndex)chars.size());
}

// ---- paste ---------------------------------------------------------------------

OSStatus NUVStandardCommand(ControlRef c, EventRef event)
{
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr)
        return eventNotHandledErr;
    // Only the edit text that has the focus in its own window takes the paste; any other command
    // or control is left for another handler.
    if (command.commandID != kHICommandPaste || c->mKind != kControlKindEditUnicodeText || c->mWindow == NULL ||
        c->mWindow->mFocus != c)
        return eventNotHandledErr;
    CFStringRef text = NUVCopyScrapText();
    // With no text to paste the command still counts as handled, and the selection is not touched.
    if (text == NULL)
        return noErr;
    NUVInsertText(c, text);
    CFRelease(text);
    return noErr;
}
