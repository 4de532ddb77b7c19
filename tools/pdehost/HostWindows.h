// What the host shows of the windows a run opens: the dialog with the pane
// and whatever sheet, dialog or alert is shown over it. It lists their
// controls, so that a user learns the ids the actions take, reads the texts
// of a plug-in's own alert windows and paints each window to a picture.
#ifndef NUV_PDEHOST_HOSTWINDOWS_H
#define NUV_PDEHOST_HOSTWINDOWS_H

#include <Carbon/Carbon.h>

#include <stdio.h>

#include <string>
#include <vector>

class HostWindows {
public:
    // The shown windows, oldest first.
    static std::vector<WindowRef> Visible();
    static bool IsOpen(WindowRef window);

    // The window's title and the word for its class ("document", "sheet", ...).
    static std::string Title(WindowRef window);
    static const char* ClassName(WindowRef window);
    // `window "TITLE" (CLASS)`.
    static std::string Describe(WindowRef window);

    // Writes a line for the window and one for each of its controls, depth
    // first, embedded controls indented below their embedder: id, kind,
    // title or text, value, enabled and visible.
    static void PrintControls(WindowRef window, FILE* out);

    // A plug-in's alert window: one with the message text 'alrt'/1 (and the
    // explanation 'alrt'/2 under it).
    static bool IsAlert(WindowRef window);
    static std::string AlertMessage(WindowRef window);
    static std::string AlertExplanation(WindowRef window);

    // The text of a static or edit text, or the title of any other control.
    static std::string ControlText(ControlRef control);
    // "SIG:ID" as the actions write it, "-" for a control without id; a
    // signature that is not four printable characters as 0x and eight hex
    // digits.
    static std::string ControlName(ControlRef control);

    static std::string UTF8(CFStringRef string);
    // A four-character code as text, '?' for a byte that is not printable.
    static std::string FourChars(OSType code);
    // The text in double quotes, with quotes, backslashes and line breaks
    // escaped so that each control stays on one line.
    static std::string Quoted(const std::string& text);
};

#endif
