/*
 * Wraps Control Manager and Menu Manager calls that set titles, fonts, menu texts and button
 * widths on single controls. The functions share no state and check the control they are given
 * before using it. The C string title is converted and handed to the CFString version, so the
 * choice between text data and title is made in one place.
 */
#include "PaneControlUtils.h"

#include "PPDXPopupControl.h"

void PaneControlUtils::SetTitle(ControlRef control, CFStringRef title)
{
    if (control == NULL || title == NULL)
        return;
    // The kind starts as zero, so if it cannot be read the text goes to the control's title.
    ControlKind kind = { 0, 0 };
    GetControlKind(control, &kind);
    if (kind.kind == kControlKindRadioGroup || kind.kind == kControlKindStaticText)
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(title), &title);
    else
        SetControlTitleWithCFString(control, title);
}

void PaneControlUtils::SetTitle(ControlRef control, char const* title)
{
    if (control == NULL || title == NULL)
        return;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, title, GetApplicationTextEncoding());
    if (text == NULL)
        return;
    SetTitle(control, text);
    CFRelease(text);
}

OSStatus PaneControlUtils::SetFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 style, SInt16 just)
{
    if (control == NULL)
        return paramErr;
    ControlFontStyleRec record;
    Size actual = 0;
    OSStatus status = GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(record), &record,
                                     &actual);
    if (status != noErr)
        return status;
    // The flags say which fields of the record count, so those read from the control are dropped
    // and a bit is set again only for a value the caller passed.
    record.flags = 0;
    if (font >= 0) {
        record.font = font;
        record.flags |= kControlUseFontMask;
    }
    if (size >= 0) {
        record.size = size;
        record.flags |= kControlUseSizeMask;
    }
    if (style >= 0) {
        record.style = style;
        record.flags |= kControlUseFaceMask;
    }
    if (just >= 0) {
        record.just = just;
        record.flags |= kControlUseJustMask;
    }
    return SetControlFontStyle(control, &record);
}

long PaneControlUtils::SetupMenu(PPDXPopupControl& popup, ControlRef control)
{
    MenuRef menu = control != NULL ? GetControlPopupMenuHandle(control) : NULL;
    if (menu == NULL)
        return 0;
    // Existing items are renamed and further ones appended: three entries on a menu of two items
    // rename items 1 and 2, append item 3 and return 4. A popup without entries returns 1. A
    // return of 0 from inside the loop leaves the items already written in the menu.
    long index = 1;
    for (_PopupItem* entry = popup.FirstItem(); entry != NULL; entry = popup.NextItem(), ++index) {
        char const* name = entry->displayName();
        if (name == NULL || name[0] == 0)
            return 0;
        CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, GetApplicationTextEncoding());
        if (text == NULL)
            return 0;
        OSStatus status = noErr;
        if (index <= (long)CountMenuItems(menu))
            status = SetMenuItemTextWithCFString(menu, (MenuItemIndex)index, text);
        else
            status = AppendMenuItemTextWithCFString(menu, text, 0, 0, NULL);
        CFRelease(text);
        if (status != noErr)
            return 0;
    }
    return index;
}

void PaneControlUtils::SizeButton(ControlRef control, bool growRight)
{
    if (control == NULL)
        return;
    CFStringRef title = NULL;
    if (CopyControlTitleAsCFString(control, &title) != noErr || title == NULL)
        return;
    ControlFontStyleRec record;
    Size actual = 0;
    // The text is measured in the small system font when the control's own size is 11, otherwise
    // in the system font, so that the width fits what is drawn.
    ThemeFontID font = kThemeSystemFont;
    if (GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(record), &record, &actual) ==
            noErr &&
        record.size == 11)
        font = kThemeSmallSystemFont;
    Point dimensions = { 0, 0 };
    SInt16 baseline = 0;
    GetThemeTextDimensions(title, font, kThemeStateActive, false, &dimensions, &baseline);
    CFRelease(title);
    Rect bounds;
    GetControlBounds(control, &bounds);
    SInt16 needed = (SInt16)(dimensions.h + 28);
    // A button that is wide enough keeps its bounds: a title of 72 pixels needs 100, so a button
    // 100 pixels wide is left alone.
    if (needed <= bounds.right - bounds.left)
        return;
    if (growRight)
        bounds.right = (SInt16)(bounds.left + (needed < 200 ? needed : 200) + 28);
    else
        bounds.left = (SInt16)(bounds.right - needed - 28);
    SetControlBounds(control, &bounds);
}
