/*
 * Sets the font, title, visibility and size of Carbon controls and draws images in their bounds.
 * Titles are set according to the control's kind, because some kinds keep their text as control
 * data; a C string is first turned into a CFString and then takes the same path. Radio buttons are
 * reached by their position in the group. Sizing measures the text in a theme font and moves one
 * edge of the control to suit. Apart from the font call, which returns a status, failures are
 * silent.
 */
#include "ControlUtils.h"

#include "PDEBundle.h"

#include <limits.h>
#include <string.h>

namespace {

const short kTitleFontSizeSmall = 11;
const short kMaxButtonWidth = 200;
const short kMaxPopupWidth = 190;
const short kButtonPadding = 28;
const short kCheckBoxPadding = 20;
const short kPopupPadding = 24;

// A kind of 0 matches none of the kinds tested here, so a control that cannot be identified gets
// the plain title call in SetControlTitle and is left alone by SizeControl.
OSType KindOf(ControlRef control)
{
    ControlKind kind = { 0, 0 };
    if (GetControlKind(control, &kind) != noErr)
        return 0;
    return kind.kind;
}

// The title's width by the theme's measurement, in the small system font
// when the control's style asks for 11 points.
short TitleWidth(CFStringRef title, const ControlFontStyleRec& style, WindowRef window)
{
    if (title == NULL)
        return 0;
    // The measurement depends on the current port, so the window's port is set for it and the
    // former one put back afterwards.
    GrafPtr saved = NULL;
    GetPort(&saved);
    if (window != NULL)
        SetPort(GetWindowPort(window));
    Point size = { 0, 0 };
    SInt16 baseline = 0;
    ThemeFontID font = style.size == kTitleFontSizeSmall ? kThemeSmallSystemFont : kThemeSystemFont;
    GetThemeTextDimensions(title, font, kThemeStateActive, false, &size, &baseline);
    SetPort(saved);
    return size.h;
}

bool ReadFontStyle(ControlRef control, ControlFontStyleRec* style)
{
    // Cleared first so that a caller that ignores the result, as PopupTitleRoom does, starts from
    // a size of 0, which TitleWidth takes for the system font.
    memset(style, 0, sizeof(*style));
    return GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(*style), style, NULL) == noErr;
}

// The width a popup's own title takes, with the blank after it; 0 without.
short PopupTitleRoom(ControlRef popup, WindowRef window)
{
    CFStringRef title = NULL;
    if (CopyControlTitleAsCFString(popup, &title) != noErr || title == NULL)
        return 0;
    CFIndex length = CFStringGetLength(title);
    short room = 0;
    if (length > 0) {
        ControlFontStyleRec style;
        ReadFontStyle(popup, &style);
        CFMutableStringRef spaced = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, title);
        if (spaced != NULL) {
            // Measures "Paper" as "Paper ", while a title that already ends in a blank gets no
            // second one.
            if (CFStringGetCharacterAtIndex(title, length - 1) != ' ')
                CFStringAppend(spaced, CFSTR(" "));
            room = TitleWidth(spaced, style, window);
            CFRelease(spaced);
        }
    }
    CFRelease(title);
    return room;
}

ControlRef SubControl(ControlRef group, int index)
{
    // Positions count from 1. The upper bound stops the cast from wrapping: 65537 would otherwise
    // name button 1.
    if (group == NULL || index < 1 || index > 0xFFFF)
        return NULL;
    ControlRef sub = NULL;
    if (GetIndexedSubControl(group, (UInt16)index, &sub) != noErr)
        return NULL;
    return sub;
}

}  // namespace

// A negative argument means not given, and its mask bit stays clear. Zero counts as a value, so
// style 0 asks for plain text. With size 11 and the rest -1, only kControlUseSizeMask is set.
OSStatus ControlUtils::setControlFontInfo(ControlRef control, short font, short size, short style, short just)
{
    if (control == NULL)
        return paramErr;
    ControlFontStyleRec rec;
    memset(&rec, 0, sizeof(rec));
    OSStatus status = GetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(rec), &rec, NULL);
    if (status != noErr)
        return status;
    rec.flags = 0;
    if (font >= 0) {
        rec.font = font;
        rec.flags |= kControlUseFontMask;
    }
    if (size >= 0) {
        rec.size = size;
        rec.flags |= kControlUseSizeMask;
    }
    if (style >= 0) {
        rec.style = style;
        rec.flags |= kControlUseFaceMask;
    }
    if (just >= 0) {
        rec.just = just;
        rec.flags |= kControlUseJustMask;
    }
    return SetControlFontStyle(control, &rec);
}

void ControlUtils::SetControlTitle(ControlRef control, CFStringRef title)
{
    if (control == NULL || title == NULL)
        return;
    OSType kind = KindOf(control);
    // These kinds take their text through a data tag, which is handed the address and size of the
    // reference, not of the characters.
    if (kind == kControlKindRadioGroup || kind == kControlKindStaticText)
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(title), &title);
    else
        SetControlTitleWithCFString(control, title);
}

void ControlUtils::SetControlTitle(ControlRef control, const char* title)
{
    if (title == NULL)
        return;
    // Gives NULL when the bytes are not valid in the application's encoding; the control then
    // keeps its title.
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, title, NUVGetApplicationEncoding());
    if (s == NULL)
        return;
    SetControlTitle(control, s);
    CFRelease(s);
}

void ControlUtils::SetRadioButtonText(ControlRef group, int index, char* text)
{
    ControlRef radio = SubControl(group, index);
    if (radio != NULL)
        SetControlTitle(radio, (const char*)text);
}

void ControlUtils::ShowRadioButton(ControlRef group, int index)
{
    ControlRef radio = SubControl(group, index);
    if (radio != NULL)
        SetControlVisibility(radio, true, true);
}

void ControlUtils::HideRadioButton(ControlRef group, int index)
{
    ControlRef radio = SubControl(group, index);
    if (radio != NULL)
        SetControlVisibility(radio, false, true);
}

// Fits a popup, static text, push button or check box to its text; other kinds are left alone. For
// buttons and check boxes growRight keeps the left edge in place when true and the right edge when
// false. Popups and static text move the right edge whatever it says.
void ControlUtils::SizeControl(ControlRef control, WindowRef window, bool growRight)
{
    if (control == NULL)
        return;
    OSType kind = KindOf(control);
    Rect bounds;
    GetControlBounds(control, &bounds);
    short width = (short)(bounds.right - bounds.left);

    if (kind == kControlKindPopupButton) {
        MenuRef menu = GetControlPopupMenuHandle(control);
        if (menu == NULL)
            return;
        // A popup that carries its own title shows it before the chosen
        // item: the menu's part gets the room after the title (and a blank).
        short titleRoom = PopupTitleRoom(control, window);
        short menuWidth = GetMenuWidth(menu);
        if (menuWidth == width - titleRoom)
            return;
        // Only the menu's part is capped; the title's room comes on top. With left 10, title room
        // 40 and menu width 120 the right edge is 10 + 40 + 144 = 194, while a menu width of 180
        // wants 204 and is held to 190.
        short wanted = (short)(menuWidth + kPopupPadding);
        bounds.right = (short)(bounds.left + titleRoom + (wanted < kMaxPopupWidth ? wanted : kMaxPopupWidth));
        SetControlBounds(control, &bounds);
        return;
    }
    if (kind != kControlKindStaticText && kind != kControlKindPushButton && kind != kControlKindCheckBox)
        return;
    // Without the font the text might be measured in the wrong size, so the control keeps its
    // bounds.
    ControlFontStyleRec style;
    if (!ReadFontStyle(control, &style))
        return;

    CFStringRef title = NULL;
    if (kind == kControlKindStaticText) {
        if (GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(title), &title, NULL) != noErr)
            title = NULL;
    } else if (CopyControlTitleAsCFString(control, &title) != noErr) {
        title = NULL;
    }
    if (title == NULL)
        return;
    short textWidth = TitleWidth(title, style, window);
    CFRelease(title);

    if (kind == kControlKindStaticText) {
        bounds.right = (short)(bounds.left + textWidth + kButtonPadding);
    } else if (kind == kControlKindPushButton) {
        // A button already wide enough is not narrowed: text of 100 needs 128, so a button of 130
        // stays as it is.
        short needed = (short)(textWidth + kButtonPadding);
        if (needed <= width)
            return;
        if (growRight)
            bounds.right = (short)(bounds.left + (needed < kMaxButtonWidth ? needed : kMaxButtonWidth) + kButtonPadding);
        else
            bounds.left = (short)(bounds.right - needed - kButtonPadding);
    } else {
        // Fitted exactly, so it can shrink as well as grow. Text of 80 needs 100: a left edge at
        // 20 puts the right at 120, or a right edge at 200 puts the left at 100.
        short needed = (short)(textWidth + kCheckBoxPadding);
        if (growRight)
            bounds.right = (short)(bounds.left + needed);
        else
            bounds.left = (short)(bounds.right - needed);
    }
    SetControlBounds(control, &bounds);
}

void ControlUtils::DrawResourcePicture(ControlRef control, long id)
{
    // Resource ids are 16-bit: an id outside that range names no picture
    // (rather than another picture whose id it would wrap to).
    if (control == NULL || id < SHRT_MIN || id > SHRT_MAX)
        return;
    WindowRef window = GetControlOwner(control);
    if (window == NULL)
        return;
    Handle picture = GetResource('PICT', (ResID)id);
    if (picture == NULL)
        return;
    // The graphics importer judges the bytes: a damaged picture, or one
    // beyond its size limits, opens no importer and draws nothing.
    GraphicsImportComponent importer = NULL;
    if (GetGraphicsImporterForDataRef(picture, HandleDataHandlerSubType, &importer) == noErr) {
        Rect bounds;
        GetControlBounds(control, &bounds);
        GraphicsImportSetGWorld(importer, GetWindowPort(window), NULL);
        GraphicsImportSetBoundsRect(importer, &bounds);
        GraphicsImportDraw(importer);
        CloseComponent(importer);
    }
    ReleaseResource(picture);
}

void ControlUtils::DrawPNG(GrafPtr port, ControlRef control, char* name)
{
    if (port == NULL || control == NULL || name == NULL || name[0] == '\0')
        return;
    CFBundleRef bundle = PDEBundle::GetBundle();
    if (bundle == NULL)
        return;
    CFURLRef executable = CFBundleCopyExecutableURL(bundle);
    if (executable == NULL)
        return;
    CFStringRef executablePath = CFURLCopyFileSystemPath(executable, kCFURLPOSIXPathStyle);
    CFRelease(executable);
    if (executablePath == NULL)
        return;
    char path[1024];
    Boolean converted = CFStringGetCString(executablePath, path, sizeof(path), kCFStringEncodingMacRoman);
    CFRelease(executablePath);
    if (!converted)
        return;
    // The resources lie beside the executable's folder; a path without it,
    // or one too long for the buffer, draws nothing rather than a wrong file.
    char* macos = strstr(path, "/MacOS");
    if (macos == NULL)
        return;
    *macos = '\0';
    static const char kResources[] = "/Resources/";
    // Counting equality as too long leaves a byte for the terminating zero that the strcat calls
    // write.
    if (strlen(path) + strlen(kResources) + strlen(name) >= sizeof(path))
        return;
    strcat(path, kResources);
    strcat(path, name);

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)path, (CFIndex)strlen(path), false);
    if (url == NULL)
        return;
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CFRelease(url);
    if (provider == NULL)
        return;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, NULL, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (image == NULL)
        return;

    // Erasing waits until the image is loaded, so a failure up to here leaves the control's old
    // look. It is needed because transparent parts of a PNG would let earlier drawing show
    // through.
    Rect bounds;
    GetControlBounds(control, &bounds);
    GrafPtr saved = NULL;
    GetPort(&saved);
    SetPort(port);
    EraseRect(&bounds);
    SetPort(saved);

    CGContextRef context = NULL;
    if (QDBeginCGContext(port, &context) == noErr) {
        Rect portBounds;
        GetPortBounds(port, &portBounds);
        short portHeight = (short)(portBounds.bottom - portBounds.top);
        // QuickDraw counts down from the top and Quartz up from the bottom. In a port 300 high,
        // bounds from top 20 to bottom 60 give y = 300 - 60 = 240 and a height of 40. The image is
        // scaled to fill this box.
        CGRect box = CGRectMake(bounds.left, portHeight - bounds.bottom, bounds.right - bounds.left, bounds.bottom - bounds.top);
        SyncCGContextOriginWithPort(context, port);
        CGContextDrawImage(context, box, image);
        QDEndCGContext(port, &context);
    }
    CGImageRelease(image);
}
