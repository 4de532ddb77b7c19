// Helpers that fill and tidy the menus of popup buttons.
#ifndef NUV_MENUUTILS_H
#define NUV_MENUUTILS_H

#include <Carbon/Carbon.h>

class PPDXPopupControl;

// Writes the popup option's display names, in option order, into items 1
// to n of the menu (retitling the items that exist, appending the others;
// items beyond n stay). Returns n + 1, or 0 when a name is null or empty or
// an item could not be written (the items written before keep their titles).
long SetupMenuFromPPDControl(PPDXPopupControl& popup, MenuRef menu);

// The index of the first item whose non-empty text is identical to the
// length-prefixed string; -1 when none (or for a null menu or text).
short findMenuItemString(MenuRef menu, unsigned char* text);

// Gives the popup the menu's width plus 24 pixels, at most 200, keeping its
// left edge, when the widths differ.
void adjustPopupItemSize(ControlRef control, MenuRef menu);

// Deletes every item, the last first.
void resetMenu(MenuRef menu);

// Disables every item, then enables that one.
void EnableOnly1MenuItem(MenuRef menu, unsigned short item);

#endif
