// The few control chores of the colour pane: titles from PPD texts, the
// font record, a popup's menu from a PPD popup, and sizing a push button to
// its title.
#ifndef TONALIS_UI_PANECONTROLUTILS_H
#define TONALIS_UI_PANECONTROLUTILS_H

#include <Carbon/Carbon.h>

class PPDXPopupControl;

class PaneControlUtils {
public:
    // A static text or radio group gets the text as its CFString data, any
    // other control as its title. A NULL text does nothing.
    static void SetTitle(ControlRef control, CFStringRef title);
    // The text in the application text encoding.
    static void SetTitle(ControlRef control, char const* title);
    // Only the values that are not negative count (font, size, face,
    // justification); -50 for a NULL control.
    static OSStatus SetFontInfo(ControlRef control, SInt16 font, SInt16 size, SInt16 style, SInt16 just);
    // The popup's entry names into the control's menu, items 1 to n; the
    // index after the last item written, 0 when a name was missing.
    static long SetupMenu(PPDXPopupControl& popup, ControlRef control);
    // A push button grows to its title (right or left), at most 200 pixels
    // plus its margin.
    static void SizeButton(ControlRef control, bool growRight);

private:
    PaneControlUtils();
};

#endif
