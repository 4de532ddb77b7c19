/*
 * Fills, searches, sizes and clears Carbon menus, whose items count from 1. The functions keep no
 * state of their own, and a null menu makes them return early.
 */
#include "MenuUtils.h"

#include "PPDXPopupControl.h"

namespace {

const short kPopupPadding = 24;
const short kMaxPopupWidth = 200;

}  // namespace

long SetupMenuFromPPDControl(PPDXPopupControl& popup, MenuRef menu)
{
    if (menu == NULL)
        return 0;
    // Always the number of the next item to write, hence the result: three names return 4, and a
    // popup without items returns 1, distinct from the 0 of a failure.
    long index = 1;
    for (_PopupItem* item = popup.FirstItem(); item != NULL; item = popup.NextItem(), ++index) {
        const char* name = item->displayName();
        if (name == NULL || name[0] == '\0')
            return 0;
        CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, name, CFStringGetSystemEncoding());
        if (text == NULL)
            return 0;
        OSStatus status;
        // With two items in the menu and three names, 1 and 2 are retitled and 3 is appended.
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

short findMenuItemString(MenuRef menu, unsigned char* text)
{
    if (menu == NULL || text == NULL)
        return -1;
    UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i) {
        Str255 itemText;
        GetMenuItemText(menu, i, itemText);
        // Byte 0 is the text's length, and IdenticalString answers 0 for a match.
        if (itemText[0] != 0 && IdenticalString(itemText, text, NULL) == 0)
            return (short)i;
    }
    return -1;
}

void adjustPopupItemSize(ControlRef control, MenuRef menu)
{
    if (control == NULL || menu == NULL)
        return;
    Rect bounds;
    GetControlBounds(control, &bounds);
    short menuWidth = GetMenuWidth(menu);
    if (menuWidth == bounds.right - bounds.left)
        return;
    // A menu 100 wide gives a control of 124; one 190 wide would need 214 and is held at 200.
    short wanted = (short)(menuWidth + kPopupPadding);
    bounds.right = (short)(bounds.left + (wanted < kMaxPopupWidth ? wanted : kMaxPopupWidth));
    SetControlBounds(control, &bounds);
}

void resetMenu(MenuRef menu)
{
    if (menu == NULL)
        return;
    // Deleting an item renumbers those after it, so going from the last down keeps the remaining
    // indexes right.
    for (UInt16 i = CountMenuItems(menu); i > 0; --i)
        DeleteMenuItem(menu, i);
}

void EnableOnly1MenuItem(MenuRef menu, unsigned short item)
{
    if (menu == NULL)
        return;
    UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i)
        DisableMenuItem(menu, i);
    // Has to follow the loop, which disables the chosen item as well.
    EnableMenuItem(menu, item);
}
