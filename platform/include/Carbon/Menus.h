// Menus of the substitute Carbon platform: the menus behind popup buttons.
// A menu is a reference-counted list of items (text, enabled, checked,
// command id); nothing is ever shown. A popup button keeps a reference to its
// menu, and its maximum follows the menu: it is the number of items whenever
// the items change or a menu is attached, and setting a larger maximum on a
// popup with a menu is capped at the number of items. Widths use the
// platform's text metric (Appearance.h): the widest item in the system font,
// plus 32 for the mark column and the margins.
#ifndef NUV_CARBON_MENUS_H
#define NUV_CARBON_MENUS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN

typedef MenuRef MenuHandle;
typedef SInt16 MenuID;
typedef UInt16 MenuItemIndex;
typedef UInt32 MenuCommand;
typedef UInt32 MenuAttributes;
typedef UInt32 MenuItemAttributes;

enum {
    kMenuItemAttrDisabled = (1u << 2)
};

enum {
    // No such menu item, or a menu that is not one.
    menuItemNotFoundErr = -5620,
    menuInvalidErr = -5623
};

// Popup button data tags: the menu (MenuRef, pointer-sized). Setting either
// replaces the popup's menu; the popup keeps its own reference to it, so the
// caller still releases the one it holds.
enum {
    kControlPopupButtonMenuHandleTag = 'mhan',
    kControlPopupButtonMenuRefTag = 'mhan',
    kControlPopupButtonOwnedMenuRefTag = 'omrf'
};

// --- menus ------------------------------------------------------------------------

// A new, empty menu with one reference.
NUV_EXPORT OSStatus CreateNewMenu(MenuID menuID, MenuAttributes attributes, MenuRef* outMenu);
NUV_EXPORT MenuRef NewMenu(MenuID menuID, ConstStr255Param title);
// Releases one reference; the menu goes when the last one does.
NUV_EXPORT void DisposeMenu(MenuRef menu);
NUV_EXPORT OSStatus RetainMenu(MenuRef menu);
NUV_EXPORT OSStatus ReleaseMenu(MenuRef menu);
NUV_EXPORT ItemCount GetMenuRetainCount(MenuRef menu);
NUV_EXPORT MenuID GetMenuID(MenuRef menu);

// --- items (indexes from 1) -------------------------------------------------------

NUV_EXPORT UInt16 CountMenuItems(MenuRef menu);
NUV_EXPORT OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemAttributes attributes,
                                                   MenuCommand commandID, MenuItemIndex* outNewItem);
// Inserts after the item (0: at the start; beyond the last: at the end).
NUV_EXPORT OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef text, MenuItemIndex afterItem,
                                                   MenuItemAttributes attributes, MenuCommand commandID);
NUV_EXPORT void DeleteMenuItem(MenuRef menu, MenuItemIndex item);
NUV_EXPORT OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems);

// Texts: length-prefixed strings in the application text encoding, or CF
// strings (Copy gives a new reference).
NUV_EXPORT void GetMenuItemText(MenuRef menu, MenuItemIndex item, Str255 itemString);
NUV_EXPORT void SetMenuItemText(MenuRef menu, MenuItemIndex item, ConstStr255Param itemString);
NUV_EXPORT OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef string);
NUV_EXPORT OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);

// Item 0 stands for the whole menu.
NUV_EXPORT void EnableMenuItem(MenuRef menu, MenuItemIndex item);
NUV_EXPORT void DisableMenuItem(MenuRef menu, MenuItemIndex item);
// An item is enabled only while the whole menu is too.
NUV_EXPORT Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
NUV_EXPORT void CheckMenuItem(MenuRef menu, MenuItemIndex item, Boolean checked);
NUV_EXPORT Boolean NUVIsMenuItemChecked(MenuRef menu, MenuItemIndex item);
NUV_EXPORT OSStatus SetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand commandID);
NUV_EXPORT OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);

// --- size ---------------------------------------------------------------------------

// The width by the text metric (0 for an invalid menu); always current, so
// CalcMenuSize has nothing left to do.
NUV_EXPORT SInt16 GetMenuWidth(MenuRef menu);
NUV_EXPORT void CalcMenuSize(MenuRef menu);

// --- popup buttons ------------------------------------------------------------------

// The popup's menu (NULL for another control).
NUV_EXPORT MenuRef GetControlPopupMenuHandle(ControlRef control);
NUV_EXPORT MenuRef GetControlPopupMenuRef(ControlRef control);
// Gives the popup the menu (it keeps a reference of its own; NULL: none);
// its maximum becomes the number of items.
NUV_EXPORT void SetControlPopupMenuHandle(ControlRef control, MenuRef menu);
NUV_EXPORT void SetControlPopupMenuRef(ControlRef control, MenuRef menu);

// --- text comparison ----------------------------------------------------------------

// 0 when the two length-prefixed strings are identical byte for byte (case
// and marks count), 1 otherwise; a NULL string equals only another NULL.
// The international resource is not used.
NUV_EXPORT SInt16 IdenticalString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle);

NUV_EXTERN_C_END

#endif
