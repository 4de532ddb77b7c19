// Small control helpers shared by the panes and dialogs: font style, titles,
// radio sub-buttons, sizing a control to its title and drawing a picture
// resource or a PNG of the bundle's resources into a control's rectangle.
#ifndef NUV_CONTROLUTILS_H
#define NUV_CONTROLUTILS_H

#include <Carbon/Carbon.h>

class ControlUtils {
public:
    // Sets the font style record to exactly the values that are not
    // negative (each with its flag); every value negative returns the
    // control to the default font. -50 for a null control.
    static OSStatus setControlFontInfo(ControlRef control, short font, short size, short style, short just);

    // Radio groups and static texts take the text as their CFString data,
    // other controls as their title. A null text does nothing.
    static void SetControlTitle(ControlRef control, CFStringRef title);
    // The same from text in the application encoding.
    static void SetControlTitle(ControlRef control, const char* title);

    // The sub-control at that index (from 1) of a radio group.
    static void SetRadioButtonText(ControlRef group, int index, char* text);
    static void ShowRadioButton(ControlRef group, int index);
    static void HideRadioButton(ControlRef group, int index);

    // Sizes static texts, push buttons, check boxes and popups to their
    // titles (menus); other kinds are left alone.
    static void SizeControl(ControlRef control, WindowRef window, bool growRight);

    // Draws the 'PICT' resource of that id, found along the resource chain,
    // into the control's rectangle in its window; nothing when there is no
    // such resource or it is no picture the graphics importer can read.
    static void DrawResourcePicture(ControlRef control, long id);
    // Draws the bundle's PNG resource of that name into the control's
    // rectangle; nothing (not even an erase) when there is no such image.
    static void DrawPNG(GrafPtr port, ControlRef control, char* name);

private:
    ControlUtils();
};

#endif
