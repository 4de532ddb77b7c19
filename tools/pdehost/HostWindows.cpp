/*
 * Reads windows and their controls through the toolbox and turns what it finds into UTF-8 text.
 * PrintControls writes a heading from Describe, then walks the control tree from the window's root
 * control, building each line from ControlName, FourChars, ControlText and Quoted. The alert
 * functions look up controls by id and read them through the same ControlText. No state is kept
 * between calls, so each answer reflects the windows as they are at that moment. A text that
 * cannot be read comes back as an empty string rather than as an error.
 */
#include "HostWindows.h"

#include <Harness/Harness.h>

#include <string.h>

namespace {

// Decides how ControlText reads a control: by its data for the two text kinds, by its title
// otherwise. A control that does not tell its kind counts as not text, so its title is used.
bool IsTextKind(ControlRef control)
{
    ControlKind kind = { 0, 0 };
    if (GetControlKind(control, &kind) != noErr)
        return false;
    return kind.kind == kControlKindStaticText || kind.kind == kControlKindEditUnicodeText;
}

// The chosen item of a popup, or "" when it has none.
std::string PopupItem(ControlRef control)
{
    MenuRef menu = GetControlPopupMenuHandle(control);
    SInt32 value = GetControl32BitValue(control);
    // A popup's value is the 1-based index of its chosen item: with three items 1 to 3 are valid,
    // and 0 or 4 gives no item.
    if (menu == NULL || value < 1 || value > (SInt32)CountMenuItems(menu))
        return "";
    CFStringRef text = NULL;
    if (CopyMenuItemTextAsCFString(menu, (MenuItemIndex)value, &text) != noErr || text == NULL)
        return "";
    std::string item = HostWindows::UTF8(text);
    CFRelease(text);
    return item;
}

// Recurses once per embedding level. A child that cannot be fetched is skipped along with whatever
// is embedded in it, and the walk goes on with the next one.
void PrintTree(ControlRef parent, int depth, FILE* out)
{
    UInt16 count = 0;
    if (CountSubControls(parent, &count) != noErr)
        return;
    for (UInt16 i = 1; i <= count; i++) {
        ControlRef control = NULL;
        if (GetIndexedSubControl(parent, i, &control) != noErr || control == NULL)
            continue;
        ControlKind kind = { 0, 0 };
        GetControlKind(control, &kind);
        std::string line(2 * (size_t)depth, ' ');
        line += HostWindows::ControlName(control) + " " + HostWindows::FourChars(kind.kind);
        line += IsTextKind(control) ? " text " : " title ";
        line += HostWindows::Quoted(HostWindows::ControlText(control));
        line += " value " + std::to_string((long)GetControl32BitValue(control));
        if (kind.kind == kControlKindPopupButton) {
            std::string item = PopupItem(control);
            if (!item.empty())
                line += " " + HostWindows::Quoted(item);
            // Printed even when no item is chosen, so the highest value is still shown.
            line += " of " + std::to_string((long)GetControl32BitMaximum(control));
        }
        line += IsControlEnabled(control) ? " enabled" : " disabled";
        line += IsControlVisible(control) ? " visible" : " hidden";
        fprintf(out, "%s\n", line.c_str());
        PrintTree(control, depth + 1, out);
    }
}

// A missing control and one with empty text both give "", so the caller cannot tell them apart.
std::string TextOf(WindowRef window, SInt32 id)
{
    ControlRef control = HarnessFindControl(window, 'alrt', id);
    return control != NULL ? HostWindows::ControlText(control) : "";
}

}  // namespace

std::vector<WindowRef> HostWindows::Visible()
{
    // The first call, without a buffer, only asks for the count; the second fills the handles in.
    UInt32 count = HarnessGetOpenWindows(NULL, 0, true);
    std::vector<WindowRef> windows(count);
    if (count > 0) {
        UInt32 got = HarnessGetOpenWindows(windows.data(), count, true);
        // Cut to the smaller number: fewer windows than counted must leave no NULL handles at the
        // end, and a larger answer must not grow the list past what was filled.
        windows.resize(got < count ? got : count);
    }
    return windows;
}

// Only compares the handle with the open ones and never passes it to the toolbox, so it can be
// asked about a window that may already be closed.
bool HostWindows::IsOpen(WindowRef window)
{
    // Needed before the search: slots the second call leaves unfilled are NULL and would match a
    // NULL window.
    if (window == NULL)
        return false;
    UInt32 count = HarnessGetOpenWindows(NULL, 0, false);
    std::vector<WindowRef> windows(count);
    if (count > 0)
        HarnessGetOpenWindows(windows.data(), count, false);
    for (WindowRef open : windows)
        if (open == window)
            return true;
    return false;
}

std::string HostWindows::Title(WindowRef window)
{
    CFStringRef title = NULL;
    if (CopyWindowTitleAsCFString(window, &title) != noErr || title == NULL)
        return "";
    std::string text = UTF8(title);
    CFRelease(title);
    return text;
}

const char* HostWindows::ClassName(WindowRef window)
{
    // Starts at 0, which none of the cases matches, so a class that is not filled in reads as
    // "window".
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    switch (windowClass) {
    case kAlertWindowClass:
        return "alert";
    case kMovableAlertWindowClass:
        return "movable alert";
    case kModalWindowClass:
        return "modal";
    case kMovableModalWindowClass:
        return "movable modal";
    case kFloatingWindowClass:
        return "floating";
    case kDocumentWindowClass:
        return "document";
    case kSheetWindowClass:
        return "sheet";
    case kSheetAlertWindowClass:
        return "sheet alert";
    case kPlainWindowClass:
        return "plain";
    default:
        return "window";
    }
}

std::string HostWindows::Describe(WindowRef window)
{
    return "window " + Quoted(Title(window)) + " (" + ClassName(window) + ")";
}

void HostWindows::PrintControls(WindowRef window, FILE* out)
{
    fprintf(out, "%s:\n", Describe(window).c_str());
    ControlRef root = NULL;
    // A window without a root control still gets its heading line, with nothing below it.
    if (GetRootControl(window, &root) == noErr && root != NULL)
        PrintTree(root, 1, out);
}

bool HostWindows::IsAlert(WindowRef window)
{
    // Goes by the message control, not the window class, so a window of any class that has
    // 'alrt'/1 counts as an alert.
    return window != NULL && HarnessFindControl(window, 'alrt', 1) != NULL;
}

std::string HostWindows::AlertMessage(WindowRef window)
{
    return TextOf(window, 1);
}

std::string HostWindows::AlertExplanation(WindowRef window)
{
    return TextOf(window, 2);
}

std::string HostWindows::ControlText(ControlRef control)
{
    CFStringRef text = NULL;
    if (IsTextKind(control)) {
        Size size = 0;
        // The same tag fetches the string from both static and edit text.
        if (GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text, &size)
                != noErr
            || text == NULL)
            return "";
    } else if (CopyControlTitleAsCFString(control, &text) != noErr || text == NULL) {
        return "";
    }
    std::string utf8 = UTF8(text);
    // Both branches above hand over a reference that this function owns, so one release serves
    // either.
    CFRelease(text);
    return utf8;
}

std::string HostWindows::ControlName(ControlRef control)
{
    ControlID id = { 0, 0 };
    // Both halves must be zero to count as no id: signature 0 with id 5 is still named, as
    // "0x00000000:5".
    if (GetControlID(control, &id) != noErr || (id.signature == 0 && id.id == 0))
        return "-";
    // A signature that is not four printable characters (0 for many a
    // control made in code) as its number, which the actions read back.
    bool printable = true;
    // Takes the signature's bytes from the highest down. One unprintable byte is enough for the
    // hex form: 'alrt' with id 1 gives "alrt:1", while 0x41420001 with id 1 gives "0x41420001:1".
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = (unsigned char)((id.signature >> shift) & 0xFF);
        printable = printable && c >= 32 && c < 127;
    }
    char hex[16];
    snprintf(hex, sizeof(hex), "0x%08X", (unsigned)id.signature);
    return (printable ? FourChars(id.signature) : std::string(hex)) + ":" + std::to_string((long)id.id);
}

std::string HostWindows::FourChars(OSType code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = (char)((code >> shift) & 0xFF);
        // Replacing a byte loses its value, so different codes can give the same text; ControlName
        // therefore uses hex for such signatures.
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::string HostWindows::UTF8(CFStringRef string)
{
    if (string == NULL)
        return "";
    // The maximum size leaves out the terminating zero, hence the extra byte, which also keeps the
    // buffer from being empty for an empty string.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::string buffer((size_t)size, '\0');
    if (!CFStringGetCString(string, &buffer[0], size, kCFStringEncodingUTF8))
        return "";
    // The buffer is sized for the worst case, so it is cut at the first zero byte; a string with a
    // zero character inside ends there too.
    buffer.resize(strlen(buffer.c_str()));
    return buffer;
}

std::string HostWindows::Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        // Adds just the backslash; the character itself follows through the last branch below, so
        // a"b comes out as "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\r')
            quoted += "\\r";
        else
            quoted += c;
    }
    return quoted + "\"";
}
