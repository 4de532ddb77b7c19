// Menus of the headless toolbox: reference-counted lists of items that
// popup buttons show. Main thread only, like the controls that use them.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

#include <algorithm>
#include <unordered_set>

namespace {

const SInt16 kMenuTextSize = 13;  // items are in the system font
const SInt16 kMenuMargins = 32;   // the mark column and the margins

// The set is allocated once and never destroyed, so it stays usable while static objects are torn
// down at exit. CreateNewMenu adds to it, Free removes from it, and the calls here that take a
// menu handle consult it before touching the menu.
std::unordered_set<MenuRef>& LiveMenus()
{
    static std::unordered_set<MenuRef>* live = new std::unordered_set<MenuRef>;
    return *live;
}

// The lookup compares the pointer and never follows it, so it has to come before any read of the
// menu's fields.
bool Live(MenuRef m)
{
    return m != NULL && LiveMenus().count(m) != 0;
}

// Items are numbered from 1, so item n sits at mItems[n - 1]. Item 0 fails here; callers that let
// 0 mean the whole menu test for it first.
bool ValidItem(MenuRef m, MenuItemIndex item)
{
    return Live(m) && item >= 1 && item <= m->mItems.size();
}

// The popups showing the menu follow its number of items: the maximum is the
// count, the minimum 1 (0 for an empty menu), the value clamped.
void ItemsChanged(MenuRef m)
{
    SInt32 count = (SInt32)m->mItems.size();
    for (ControlRef popup : m->mPopups) {
        popup->mMinimum = count > 0 ? 1 : 0;
        popup->mMaximum = count;
        // A popup at value 3 whose menu shrinks to one item drops to 1. A popup at 0 on an empty
        // menu rises to 1 when the first item arrives, through the minimum below.
        if (popup->mValue > popup->mMaximum)
            popup->mValue = popup->mMaximum;
        if (popup->mValue < popup->mMinimum)
            popup->mValue = popup->mMinimum;
    }
}

// Runs when the last reference goes. Items hold their text as plain references with no destructor
// to release them, so each is released by hand before the delete.
void Free(MenuRef m)
{
    LiveMenus().erase(m);
    for (OpaqueMenuRef::Item& item : m->mItems)
        CFRelease(item.mText);
    CFRelease(m->mTitle);
    delete m;
}

// The result is owned by the caller in both cases; NULL text becomes an empty string, so an item
// always has a string to release.
CFStringRef CopyText(CFStringRef text)
{
    CFStringRef copy = text != NULL ? CFStringCreateCopy(kCFAllocatorDefault, text) : NUVCFStringFromUTF8("");
    return copy;
}

// The position is the number of items that stay in front of the new one: 0 puts it first, 2 makes
// it item 3, and a position past the end appends.
OSStatus InsertItem(MenuRef menu, CFStringRef text, size_t position, MenuItemAttributes attributes, MenuCommand commandID)
{
    if (!Live(menu))
        return menuInvalidErr;
    // Keeps the count, and with it each item number, inside the 16-bit types that CountMenuItems
    // and outNewItem report.
    if (menu->mItems.size() >= 32767)
        return paramErr;
    // The copy is made before the menu is changed, so a failure leaves items and popups as they
    // were.
    CFStringRef copy = CopyText(text);
    if (copy == NULL)
        return memFullErr;
    OpaqueMenuRef::Item item;
    item.mText = copy;
    item.mEnabled = (attributes & kMenuItemAttrDisabled) == 0;
    item.mChecked = false;
    item.mCommand = commandID;
    if (position > menu->mItems.size())
        position = menu->mItems.size();
    menu->mItems.insert(menu->mItems.begin() + (long)position, item);
    ItemsChanged(menu);
    return noErr;
}

}  // namespace

bool NUVMenuIsLive(MenuRef m)
{
    return Live(m);
}

// A popup holds one reference to its menu and is listed once in that menu's mPopups; both are
// changed together here.
void NUVSetPopupMenu(ControlRef popup, MenuRef menu)
{
    // Setting the same menu again must stop here: releasing it first could free the very menu
    // about to be attached.
    if (popup == NULL || popup->mMenu == menu)
        return;
    MenuRef old = popup->mMenu;
    popup->mMenu = NULL;
    if (old != NULL) {
        // The popup leaves the list before the release, because ReleaseMenu may free the old menu
        // and its list with it.
        old->mPopups.erase(std::remove(old->mPopups.begin(), old->mPopups.end(), popup), old->mPopups.end());
        ReleaseMenu(old);
    }
    if (menu != NULL && Live(menu)) {
        ++menu->mRefs;
        popup->mMenu = menu;
        menu->mPopups.push_back(popup);
        ItemsChanged(menu);
    }
}

// The string still belongs to the menu. A caller that keeps it past a change to the item must
// retain it.
CFStringRef NUVPopupItemText(ControlRef popup, SInt32 index)
{
    if (popup == NULL || popup->mMenu == NULL || index < 1 || (size_t)index > popup->mMenu->mItems.size())
        return NULL;
    return popup->mMenu->mItems[(size_t)index - 1].mText;
}

// ---- menus -------------------------------------------------------------------

OSStatus CreateNewMenu(MenuID menuID, MenuAttributes, MenuRef* outMenu)
{
    if (outMenu == NULL)
        return paramErr;
    OpaqueMenuRef* m = new OpaqueMenuRef;
    m->mID = menuID;
    m->mTitle = NUVCFStringFromUTF8("");
    m->mEnabled = true;
    // This first reference is the caller's, to be given up with ReleaseMenu or DisposeMenu.
    m->mRefs = 1;
    LiveMenus().insert(m);
    *outMenu = m;
    return noErr;
}

MenuRef NewMenu(MenuID menuID, ConstStr255Param title)
{
    MenuRef menu = NULL;
    if (CreateNewMenu(menuID, 0, &menu) != noErr)
        return NULL;
    if (title != NULL) {
        CFStringRef s = CFStringCreateWithPascalString(kCFAllocatorDefault, title, NUVGetApplicationEncoding());
        // If the title cannot be converted, the menu keeps the empty title it was created with.
        if (s != NULL) {
            CFRelease(menu->mTitle);
            menu->mTitle = s;
        }
    }
    return menu;
}

// Gives up one reference only, so a menu still shown by a popup lives on until that popup lets go.
void DisposeMenu(MenuRef menu)
{
    ReleaseMenu(menu);
}

OSStatus RetainMenu(MenuRef menu)
{
    if (!Live(menu))
        return menuInvalidErr;
    ++menu->mRefs;
    return noErr;
}

OSStatus ReleaseMenu(MenuRef menu)
{
    if (!Live(menu))
        return menuInvalidErr;
    if (--menu->mRefs == 0)
        Free(menu);
    return noErr;
}

ItemCount GetMenuRetainCount(MenuRef menu)
{
    return Live(menu) ? (ItemCount)menu->mRefs : 0;
}

MenuID GetMenuID(MenuRef menu)
{
    return Live(menu) ? menu->mID : 0;
}

// ---- items -------------------------------------------------------------------

UInt16 CountMenuItems(MenuRef menu)
{
    return Live(menu) ? (UInt16)menu->mItems.size() : 0;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes, MenuCommand commandID,
                                        MenuItemIndex* outNewItem)
{
    if (outNewItem != NULL)
        *outNewItem = 0;
    // Live is tested before the size is read; for a dead menu the 0 is a placeholder, as
    // InsertItem then returns menuInvalidErr.
    OSStatus status = InsertItem(menu, text, Live(menu) ? menu->mItems.size() : 0, attributes, commandID);
    if (status == noErr && outNewItem != NULL)
        *outNewItem = (MenuItemIndex)menu->mItems.size();
    return status;
}

OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem, MenuItemAttributes attributes,
                                        MenuCommand commandID)
{
    // An item number serves directly as the position: after item 2 means two items stay in front.
    return InsertItem(menu, text, afterItem, attributes, commandID);
}

void DeleteMenuItem(MenuRef menu, MenuItemIndex item)
{
    DeleteMenuItems(menu, item, 1);
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems)
{
    if (!Live(menu))
        return menuInvalidErr;
    // Deleting nothing succeeds whatever firstItem is, because this comes before the item check.
    if (numItems == 0)
        return noErr;
    if (!ValidItem(menu, firstItem))
        return menuItemNotFoundErr;
    size_t first = (size_t)firstItem - 1;
    // A count that runs past the end is cut short: with 5 items, firstItem 4 and numItems 10,
    // first is 3 and last is 5, so items 4 and 5 go.
    size_t last = std::min(menu->mItems.size(), first + (size_t)numItems);
    for (size_t i = first; i < last; ++i)
        CFRelease(menu->mItems[i].mText);
    menu->mItems.erase(menu->mItems.begin() + (long)first, menu->mItems.begin() + (long)last);
    ItemsChanged(menu);
    return noErr;
}

void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString)
{
    if (itemString == NULL)
        return;
    itemString[0] = 0;
    // The 256 bytes are the length byte plus up to 255 characters. Text that does not convert or
    // fit gives an empty string.
    if (ValidItem(menu, item) &&
        !CFStringGetPascalString(menu->mItems[item - 1].mText, itemString, 256, NUVGetApplicationEncoding()))
        itemString[0] = 0;
}

void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString)
{
    if (!ValidItem(menu, item) || itemString == NULL)
        return;
    CFStringRef s = CFStringCreateWithPascalString(kCFAllocatorDefault, itemString, NUVGetApplicationEncoding());
    if (s == NULL)
        return;
    SetMenuItemTextWithCFString(menu, item, s);
    CFRelease(s);
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef string)
{
    if (!Live(menu))
        return menuInvalidErr;
    if (!ValidItem(menu, item))
        return menuItemNotFoundErr;
    // Copying before the release matters when the string passed in is the item's own current text,
    // and keeps the old text if the copy fails.
    CFStringRef copy = CopyText(string);
    if (copy == NULL)
        return memFullErr;
    CFRelease(menu->mItems[item - 1].mText);
    menu->mItems[item - 1].mText = copy;
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString)
{
    if (outString != NULL)
        *outString = NULL;
    // A dead menu is reported ahead of a NULL outString. On success the string is retained for the
    // caller, who must release it.
    if (!Live(menu))
        return menuInvalidErr;
    if (outString == NULL)
        return paramErr;
    if (!ValidItem(menu, item))
        return menuItemNotFoundErr;
    *outString = (CFStringRef)CFRetain(menu->mItems[item - 1].mText);
    return noErr;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item)
{
    // Item 0 stands for the menu as a whole. The items' own flags are not touched, so they apply
    // again once the menu is enabled.
    if (Live(menu) && item == 0)
        menu->mEnabled = true;
    else if (ValidItem(menu, item))
        menu->mItems[item - 1].mEnabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item)
{
    if (Live(menu) && item == 0)
        menu->mEnabled = false;
    else if (ValidItem(menu, item))
        menu->mItems[item - 1].mEnabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item)
{
    // A disabled menu makes each of its items read as disabled, whatever the item's own flag says.
    if (!Live(menu) || !menu->mEnabled)
        return false;
    if (item == 0)
        return true;
    return ValidItem(menu, item) && menu->mItems[item - 1].mEnabled;
}

void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked)
{
    if (ValidItem(menu, item))
        menu->mItems[item - 1].mChecked = checked != 0;
}

Boolean NUVIsMenuItemChecked(MenuRef menu, MenuItemIndex item)
{
    return ValidItem(menu, item) && menu->mItems[item - 1].mChecked;
}

OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID)
{
    if (!Live(menu))
        return menuInvalidErr;
    if (!ValidItem(menu, item))
        return menuItemNotFoundErr;
    menu->mItems[item - 1].mCommand = commandID;
    return noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID)
{
    if (outCommandID != NULL)
        *outCommandID = 0;
    if (!Live(menu))
        return menuInvalidErr;
    if (outCommandID == NULL)
        return paramErr;
    if (!ValidItem(menu, item))
        return menuItemNotFoundErr;
    *outCommandID = menu->mItems[item - 1].mCommand;
    return noErr;
}

// ---- size --------------------------------------------------------------------

SInt16 GetMenuWidth(MenuRef menu)
{
    if (!Live(menu))
        return 0;
    long widest = 0;
    for (const OpaqueMenuRef::Item& item : menu->mItems)
        widest = std::max(widest, (long)NUVTextWidth(item.mText, kMenuTextSize, false));
    // The limit is applied while the sum is still a long, so a very wide item gives 32767 instead
    // of wrapping negative. A widest text of 100 gives 132, an empty menu 32.
    return (SInt16)std::min(widest + kMenuMargins, 32767L);
}

void CalcMenuSize(MenuRef)
{
}

// ---- popup buttons -----------------------------------------------------------

MenuRef GetControlPopupMenuHandle(ControlRef control)
{
    if (!NUVControlIsLive(control) || control->mKind != kControlKindPopupButton)
        return NULL;
    // No reference is added for the caller.
    return control->mMenu;
}

MenuRef GetControlPopupMenuRef(ControlRef control)
{
    return GetControlPopupMenuHandle(control);
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef menu)
{
    if (!NUVControlIsLive(control) || control->mKind != kControlKindPopupButton)
        return;
    // A dead handle leaves the current menu in place, whereas NULL goes on to detach it.
    if (menu != NULL && !Live(menu))
        return;
    NUVSetPopupMenu(control, menu);
}

void SetControlPopupMenuRef(ControlRef control, MenuRef menu)
{
    SetControlPopupMenuHandle(control, menu);
}

// ---- text comparison -----------------------------------------------------------

SInt16 IdenticalString(ConstStr255Param aStr, ConstStr255Param bStr, Handle)
{
    // Two NULL strings count as identical; one NULL does not match anything else.
    if (aStr == NULL || bStr == NULL)
        return (aStr == bStr) ? 0 : 1;
    if (aStr[0] != bStr[0])
        return 1;
    // Byte 0 holds the length, already known to be equal, so only the characters after it are
    // compared, byte for byte and with case.
    return memcmp(aStr + 1, bStr + 1, aStr[0]) == 0 ? 0 : 1;
}
