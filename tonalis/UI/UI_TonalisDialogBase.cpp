/*
 * Shared ground for dialogs that edit TonalisItem options: it shows a window as a sheet or an
 * ordinary window, runs it modally and carries values between items and controls. Filling and
 * setting go from item to control, the setPPD methods go from control to item, and both choose
 * their path by the control's kind. Options are addressed by their position counted from 1, and
 * keywords are turned into positions by walking the item's option list. The window starts as NULL,
 * and the methods that show, hide, run or search it check for that first.
 */
#include "UI_TonalisDialogBase.h"

#include <string.h>
#include <strings.h>

#include "ControlUtils.h"
#include "MenuUtils.h"
#include "PDEBundle.h"
#include "TonalisItem.h"

static const OSType kOKButtonSignature = 'ok  ';
static const OSType kCancelButtonSignature = 'canc';

// The caller owns a returned string and must release it, as TitleButton does. NULL means there is
// no translation to use.
CFStringRef UI_TonalisDialogBase::GetDialogsString(CFStringRef key)
{
    if (key == NULL)
        return NULL;
    CFStringRef s = PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("Dialogs"));
    if (s == NULL)
        return NULL;
    // The lookup answers the key itself for a missing entry: treat that as
    // no entry, so the NIB's own title stays.
    if (CFStringCompare(s, key, 0) == kCFCompareEqualTo) {
        CFRelease(s);
        return NULL;
    }
    return s;
}

UI_TonalisDialogBase::UI_TonalisDialogBase(WindowRef parent)
    : mEventHandler(NULL), mEventHandlerUPP(NULL), mWindow(NULL), mParentWindow(parent), mModal(false)
{
}

UI_TonalisDialogBase::~UI_TonalisDialogBase()
{
    if (mWindow != NULL) {
        DisposeWindow(mWindow);
        mWindow = NULL;
    }
}

bool UI_TonalisDialogBase::IsSheetWindow(WindowRef window)
{
    if (window == NULL)
        return false;
    // A window whose class cannot be read counts as an ordinary window.
    WindowClass windowClass = 0;
    if (GetWindowClass(window, &windowClass) != noErr)
        return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

// Gives 0 for a NULL control or a failed query, which sends the switches on the control kind to
// their default branch.
OSType UI_TonalisDialogBase::ControlKindOf(ControlRef control)
{
    ControlKind kind = {0, 0};
    if (control == NULL || GetControlKind(control, &kind) != noErr)
        return 0;
    return kind.kind;
}

void UI_TonalisDialogBase::show()
{
    if (mWindow == NULL)
        return;
    // A sheet needs a window to hang from, so without a parent it is not shown at all. An ordinary
    // window is also brought to the front.
    if (IsSheetWindow(mWindow)) {
        if (mParentWindow != NULL)
            ShowSheetWindow(mWindow, mParentWindow);
    } else {
        ShowWindow(mWindow);
        SelectWindow(mWindow);
    }
}

void UI_TonalisDialogBase::hide()
{
    if (mWindow == NULL)
        return;
    if (IsSheetWindow(mWindow)) {
        HideSheetWindow(mWindow);
    } else {
        // The parent is selected only after this window is gone, so that it becomes the active
        // one.
        HideWindow(mWindow);
        if (mParentWindow != NULL)
            SelectWindow(mParentWindow);
    }
}

// Blocks until onOK or onCancel ends the loop. The returned status is that of the loop itself and
// does not tell which of the two ended it.
OSStatus UI_TonalisDialogBase::waitForResponse()
{
    if (mWindow == NULL)
        return paramErr;
    // The flag is set only while the loop runs, so that onOK and onCancel do not try to quit a
    // loop that was not started here.
    mModal = true;
    OSStatus status = RunAppModalLoopForWindow(mWindow);
    mModal = false;
    return status;
}

void UI_TonalisDialogBase::onOK()
{
    if (mModal && mWindow != NULL)
        QuitAppModalLoopForWindow(mWindow);
}

void UI_TonalisDialogBase::onCancel()
{
    if (mModal && mWindow != NULL)
        QuitAppModalLoopForWindow(mWindow);
}

void UI_TonalisDialogBase::removeEventHandler()
{
    // The handler comes off before its UPP is disposed of; in the other order an event could still
    // be sent through a freed pointer. Both fields are cleared, so a second call does nothing.
    if (mEventHandler != NULL) {
        RemoveEventHandler(mEventHandler);
        mEventHandler = NULL;
    }
    if (mEventHandlerUPP != NULL) {
        DisposeEventHandlerUPP(mEventHandlerUPP);
        mEventHandlerUPP = NULL;
    }
}

static void TitleButton(UI_TonalisDialogBase* dialog, OSType signature, CFStringRef key, bool growRight)
{
    ControlRef button = dialog->getControlByID(signature, 0);
    if (button == NULL)
        return;
    // With no translated title the button keeps both its NIB text and its NIB size.
    CFStringRef title = UI_TonalisDialogBase::GetDialogsString(key);
    if (title == NULL)
        return;
    ControlUtils::SetControlTitle(button, title);
    CFRelease(title);
    ControlUtils::SizeControl(button, dialog->getWindow(), growRight);
}

void UI_TonalisDialogBase::setStandardButtonTitles()
{
    TitleButton(this, kOKButtonSignature, CFSTR("OK"), true);
    TitleButton(this, kCancelButtonSignature, CFSTR("Cancel"), false);
}

ControlRef UI_TonalisDialogBase::getControlByID(unsigned long signature, int id)
{
    if (mWindow == NULL)
        return NULL;
    ControlID controlID;
    controlID.signature = (OSType)signature;
    controlID.id = (SInt32)id;
    ControlRef control = NULL;
    if (GetControlByID(mWindow, &controlID, &control) != noErr)
        return NULL;
    return control;
}

void UI_TonalisDialogBase::DrawControlByID(unsigned long signature, int id)
{
    ControlRef control = getControlByID(signature, id);
    if (control != NULL)
        Draw1Control(control);
}

void UI_TonalisDialogBase::setTonalisControlTitle(ControlRef control, TonalisItem* item, bool appendColon)
{
    if (control == NULL || item == NULL)
        return;
    const char* name = item->getFeatureDisplayName();
    size_t length = name != NULL ? strlen(name) : 0;
    if (length > 0) {
        // Two extra bytes hold a colon and the terminator. "Quality" has 7 characters and gets 9
        // bytes, with the colon at index 7 and the terminator at 8; "Quality:" is left as it is.
        char* title = new char[length + 2];
        memcpy(title, name, length + 1);
        if (appendColon && title[length - 1] != ':') {
            title[length] = ':';
            title[length + 1] = '\0';
        }
        ControlUtils::SetControlTitle(control, (const char*)title);
        delete[] title;
    }
    // These steps run even when the name is empty, so the control is still shown and tied to its
    // item. The control stores only the pointer, so the item must live as long as the control may
    // be asked for it.
    SetControlVisibility(control, true, false);
    SetControlReference(control, (SRefCon)item);
    ControlUtils::SizeControl(control, mWindow, true);
}

// A negative argument leaves that attribute alone, while 0 is a real value. Font -1, size 12 and
// style 0 set the size and face flags only, giving 12 point plain text in the current font.
OSStatus UI_TonalisDialogBase::setTonalisControlFontInfo(ControlRef control, short font, short size, short style)
{
    if (control == NULL)
        return paramErr;
    ControlFontStyleRec record;
    memset(&record, 0, sizeof(record));
    if (font >= 0) {
        record.flags |= kControlUseFontMask;
        record.font = font;
    }
    if (size >= 0) {
        record.flags |= kControlUseSizeMask;
        record.size = size;
    }
    if (style >= 0) {
        record.flags |= kControlUseFaceMask;
        record.style = style;
    }
    return SetControlFontStyle(control, &record);
}

void UI_TonalisDialogBase::setTonalisControlData(ControlRef control, TonalisItem* item)
{
    if (control == NULL || item == NULL)
        return;
    SetControlReference(control, (SRefCon)item);
    SetControlVisibility(control, true, false);
    // Popups and radio groups get their options here and a check box gets its title; selecting the
    // current value is left to setTonalisControl.
    switch (ControlKindOf(control)) {
    case kTonalisPopupKind:
        fillPopup(item, control);
        break;
    case kTonalisRadioGroupKind:
        fillRadioGroup(item, control);
        break;
    case kTonalisCheckBoxKind:
        setTonalisControlTitle(control, item, false);
        break;
    default:
        break;
    }
}

void UI_TonalisDialogBase::fillPopup(TonalisItem* item, ControlRef popup)
{
    if (item == NULL || popup == NULL)
        return;
    // The popup is hidden while its rows are replaced and shown again once the menu and the
    // maximum agree.
    SetControlVisibility(popup, false, false);
    MenuRef menu = GetControlPopupMenuHandle(popup);
    SInt32 count = 0;
    if (menu != NULL) {
        resetMenu(menu);
        for (const char* name = item->getFirstItem(); name != NULL && name[0] != '\0'; name = item->getNextItem()) {
            CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, NUVGetApplicationEncoding());
            if (text == NULL)
                continue;
            // This call takes the text literally, so characters such as "/" or "(" in an option
            // name are not read as menu commands. Only rows that were really added are counted, as
            // the count becomes the popup's maximum.
            if (AppendMenuItemTextWithCFString(menu, text, 0, 0, NULL) == noErr)
                ++count;
            CFRelease(text);
        }
        CalcMenuSize(menu);
    }
    SetControl32BitMaximum(popup, count);
    SetControlVisibility(popup, true, false);
}

void UI_TonalisDialogBase::fillRadioGroup(TonalisItem* item, ControlRef group)
{
    if (item == NULL || group == NULL)
        return;
    SetControlReference(group, (SRefCon)item);
    InitializeRadioGroups(item, group);
}

static bool IsOnKeyword(const char* keyword)
{
    return strcasecmp(keyword, "ON") == 0 || strcasecmp(keyword, "True") == 0;
}

static bool IsOffKeyword(const char* keyword)
{
    return strcasecmp(keyword, "OFF") == 0 || strcasecmp(keyword, "False") == 0;
}

// Tests for one state at a time: a keyword such as "Auto" gives false for both on and off, so
// false does not mean the opposite state.
bool UI_TonalisDialogBase::checkForBooleanValue(const char* keyword, bool on)
{
    if (keyword == NULL)
        return false;
    return on ? IsOnKeyword(keyword) : IsOffKeyword(keyword);
}

void UI_TonalisDialogBase::setCheckbox(TonalisItem* item, ControlRef checkBox, int value)
{
    if (item == NULL || checkBox == NULL)
        return;
    SetControlReference(checkBox, (SRefCon)item);
    char keyword[kTonalisOptionBufferSize];
    char name[kTonalisOptionBufferSize];
    char last[kTonalisOptionBufferSize];
    last[0] = '\0';
    int position = 0;
    // Stops at the option in position value and keeps its keyword. With the options OFF and ON,
    // value 2 ends on "ON" and checks the box, value 1 ends on "OFF" and clears it. A value below
    // 1 uses the first option, one past the end uses the last, and an item without options clears
    // the box.
    for (const char* k = item->getFirstKeyword(keyword, name); k != NULL; k = item->getNextKeyword(keyword, name)) {
        ++position;
        size_t length = strnlen(keyword, sizeof(last) - 1);
        memcpy(last, keyword, length);
        last[length] = '\0';
        if (position >= value)
            break;
    }
    SetControl32BitValue(checkBox, position > 0 && IsOnKeyword(last) ? 1 : 0);
}

void UI_TonalisDialogBase::setTonalisControl(ControlRef control, TonalisItem* item, short value, bool onlyOne)
{
    if (item == NULL)
        return;
    switch (ControlKindOf(control)) {
    case kTonalisPopupKind: {
        SetControl32BitValue(control, value);
        MenuRef menu = GetControlPopupMenuHandle(control);
        if (menu != NULL) {
            if (onlyOne) {
                EnableOnly1MenuItem(menu, (unsigned short)value);
            } else {
                // Rows may be disabled from an earlier call with onlyOne set, so each is enabled
                // again. Counting starts at 1 because item 0 stands for the whole menu.
                UInt16 count = CountMenuItems(menu);
                for (UInt16 i = 1; i <= count; ++i)
                    EnableMenuItem(menu, i);
            }
        }
        break;
    }
    case kTonalisCheckBoxKind:
        setCheckbox(item, control, value);
        break;
    default:
        break;
    }
    // Runs for every control kind, and after the value is in place, so updateUIControl works with
    // the new state.
    updateUIControl(item, control, value);
}

void UI_TonalisDialogBase::setPPDFromControl(ControlRef control, TonalisItem* item, int value)
{
    if (item == NULL)
        return;
    // Only the popup branch uses the value passed in; check boxes and radio groups are read from
    // the control itself.
    switch (ControlKindOf(control)) {
    case kTonalisPopupKind:
        setPPDFromPopup(item, value);
        break;
    case kTonalisCheckBoxKind:
        setPPDFromCheckBox(control, item);
        break;
    case kTonalisRadioGroupKind:
        setPPDFromRadioGroup(control, item);
        break;
    default:
        break;
    }
    updateUIControl(item, control, value);
}

void UI_TonalisDialogBase::setPPDFromPopup(TonalisItem* item, long value)
{
    if (item != NULL)
        item->setValue((unsigned long)value);
}

void UI_TonalisDialogBase::setPPDFromCheckBox(ControlRef checkBox, TonalisItem* item)
{
    if (checkBox == NULL || item == NULL)
        return;
    SInt32 value = GetControl32BitValue(checkBox);
    // The mixed state of a check box, value 2, matches neither branch and leaves the item as it
    // was.
    if (value == 0)
        setPPDControlOnOff(item, false);
    else if (value == 1)
        setPPDControlOnOff(item, true);
}

void UI_TonalisDialogBase::setPPDFromRadioGroup(ControlRef group, TonalisItem* item)
{
    if (group == NULL || item == NULL)
        return;
    // A group's value is the index of its selected button counted from 1; 0 means none is
    // selected, and the item is left alone.
    SInt32 selected = GetControl32BitValue(group);
    if (selected < 1)
        return;
    ControlRef button = NULL;
    if (GetIndexedSubControl(group, (UInt16)selected, &button) != noErr || button == NULL)
        return;
    // The button's reference is read as an option position, unlike the reference of the group,
    // which holds the item pointer. Positions below 1 are ignored.
    long position = (long)(intptr_t)GetControlReference(button);
    if (position >= 1)
        item->setValue((unsigned long)position);
}

bool UI_TonalisDialogBase::setPPDControlOnOff(TonalisItem* item, bool on)
{
    if (item == NULL)
        return false;
    // PPD options spell a switch either as ON and OFF or as True and False, so the second pair is
    // tried when the first is not found. For the options False and True with on set, "ON" gives 0,
    // then "True" gives 2 and the item is set to 2. If neither exists the item is unchanged and
    // the result is false.
    const char* first = on ? "ON" : "OFF";
    const char* second = on ? "True" : "False";
    if (setByValueKeyword(item, first) > 0)
        return true;
    return setByValueKeyword(item, second) > 0;
}

// The 1-based position of the first option whose keyword matches (case
// ignored), its keyword and display name copied out; 0 when none matches.
static int FindOption(TonalisItem* item, const char* wanted, char* keywordOut, char* nameOut)
{
    if (item == NULL || wanted == NULL)
        return 0;
    char keyword[kTonalisOptionBufferSize];
    char name[kTonalisOptionBufferSize];
    int position = 0;
    for (const char* k = item->getFirstKeyword(keyword, name); k != NULL; k = item->getNextKeyword(keyword, name)) {
        ++position;
        if (strcasecmp(keyword, wanted) == 0) {
            // The copies have no length limit, so each output buffer must hold
            // kTonalisOptionBufferSize bytes.
            if (keywordOut != NULL)
                strcpy(keywordOut, keyword);
            if (nameOut != NULL)
                strcpy(nameOut, name);
            return position;
        }
    }
    return 0;
}

// The position found is also the value stored in the item. A result of 0 means no match and no
// change.
int UI_TonalisDialogBase::setByValueKeyword(TonalisItem* item, const char* keyword)
{
    int position = FindOption(item, keyword, NULL, NULL);
    if (position > 0)
        item->setValue((unsigned long)position);
    return position;
}

// Returns the length of the copied keyword, not a position. When the item has fewer options than
// asked for, the result is 0 and the destination is not written.
int UI_TonalisDialogBase::getIndKeyword(TonalisItem* item, char* destination, int position)
{
    if (item == NULL || destination == NULL || position < 1)
        return 0;
    char keyword[kTonalisOptionBufferSize];
    char name[kTonalisOptionBufferSize];
    int index = 0;
    for (const char* k = item->getFirstKeyword(keyword, name); k != NULL; k = item->getNextKeyword(keyword, name)) {
        if (++index == position) {
            strcpy(destination, keyword);
            return (int)strlen(destination);
        }
    }
    return 0;
}

// Returns the option's position, or 0 with the destination untouched when the keyword is unknown.
int UI_TonalisDialogBase::getDisplayNameFromKeyword(TonalisItem* item, char* keyword, char* destination)
{
    return FindOption(item, keyword, NULL, destination);
}

// Because the match ignores case, this gives back the item's own spelling: a search for "true" can
// copy out "True".
int UI_TonalisDialogBase::findItemKeyword(TonalisItem* item, char* keyword, char* destination)
{
    return FindOption(item, keyword, destination, NULL);
}
