/*
 * Builds a throwaway plug-in bundle below /tmp on first demand and gives dialog tests the means to
 * reach it and to inspect controls. A test's SetUp asks for the bundle, which makes Make write the
 * folder tree, strings tables, picture and resource map, then open the result. The folder path and
 * the bundle reference live in two file-level variables, so later calls reuse them, and a static
 * object deletes the folder at program exit. The remaining functions turn control titles, texts
 * and bounds into plain values that tests can compare.
 */
#include "DialogTestBundle.h"

#include "PDEBundle.h"

#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Set as soon as the temporary folder exists, even if filling it fails later. Non-empty therefore
// means both "already tried" and "there is something to delete".
std::string gRoot;
CFBundleRef gBundle = NULL;

bool Write(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == NULL)
        return false;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return true;
}

// Both paths go into a shell command inside single quotes, so neither may contain a single quote.
// When the target is an existing folder, cp keeps the source's file name.
bool Copy(const std::string& from, const std::string& to)
{
    return system(("cp '" + from + "' '" + to + "'").c_str()) == 0;
}

// A small picture for DrawPNG: the toolbox's own rendering of a window.
bool WritePNG(const std::string& path)
{
    WindowRef w = MakeDocumentWindow(8, 6);
    bool ok = w != NULL && HarnessRenderWindow(w, path.c_str()) == noErr;
    if (w != NULL)
        DisposeWindow(w);
    return ok;
}

// Cairo may deliver the PNG in several pieces, so each call appends; the closure must point to a
// std::string.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    ((std::string*)closure)->append((const char*)data, length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of 40 x 20 pixels: the left half red, the right half blue.
std::string HalvesPNG()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 20);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 20, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 0, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    // An empty string is the failure signal that WriteResourceMap checks, so a partly written
    // image is dropped.
    if (cairo_surface_write_to_png_stream(surface, AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
        png.clear();
    cairo_surface_destroy(surface);
    return png;
}

// The start of a PNG whose header claims 20000 x 20000 pixels.
std::string OversizedPNG()
{
    static const unsigned char kHeader[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                             'I', 'H', 'D', 'R', 0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20,
                                             8, 6, 0, 0, 0, 0, 0, 0, 0 };
    // The length is passed explicitly because the header contains zero bytes, at which a plain C
    // string would end.
    return std::string((const char*)kHeader, sizeof(kHeader));
}

// Files the bytes under the id as a decimal string, so 128 becomes the key "128". The dictionary
// needs the CFType callbacks: they retain key and data, which lets both be released here.
void AddPicture(CFMutableDictionaryRef pictures, SInt16 id, const std::string& bytes)
{
    CFStringRef key = CFStringCreateWithFormat(NULL, NULL, CFSTR("%d"), (int)id);
    CFDataRef data = CFDataCreate(NULL, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
    CFDictionarySetValue(pictures, key, data);
    CFRelease(data);
    CFRelease(key);
}

// The bundle's resource map: its pictures.
bool WriteResourceMap(const std::string& path)
{
    std::string halves = HalvesPNG();
    if (halves.empty())
        return false;
    CFMutableDictionaryRef pictures =
        CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    AddPicture(pictures, kDialogTestPicture, halves);
    AddPicture(pictures, kDialogTestDamagedPicture, halves.substr(0, halves.size() / 2));
    AddPicture(pictures, kDialogTestOversizedPicture, OversizedPNG());
    // The property list nests two levels: the resource type "PICT", then the id, then the
    // picture's data.
    CFMutableDictionaryRef root =
        CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(root, CFSTR("PICT"), pictures);
    CFRelease(pictures);
    CFDataRef xml = CFPropertyListCreateXMLData(NULL, root);
    CFRelease(root);
    if (xml == NULL)
        return false;
    bool ok = Write(path, std::string((const char*)CFDataGetBytePtr(xml), (size_t)CFDataGetLength(xml)));
    CFRelease(xml);
    return ok;
}

void Make()
{
    char dir[] = "/tmp/dlgbundleXXXXXX";
    if (mkdtemp(dir) == NULL)
        return;
    gRoot = dir;
    std::string contents = gRoot + "/Dialogs.plugin/Contents";
    std::string resources = contents + "/Resources";
    std::string english = resources + "/English.lproj";
    // Creating English.lproj also creates its parent Resources, which must exist before the copies
    // and writes below.
    if (system(("mkdir -p '" + english + "' '" + contents + "/MacOS'").c_str()) != 0)
        return;
    std::string shared = std::string(NUV_SOURCE_DIR) + "/bundles/Shared/";
    // The chain stops at the first step that fails, and the bundle is then not opened.
    bool ok = Write(contents + "/Info.plist",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIdentifier</key><string>org.nuv.test.dialogs</string>"
                    "<key>CFBundleExecutable</key><string>Dialogs</string>"
                    "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>") &&
              Write(contents + "/MacOS/Dialogs", "not a program\n") && Copy(shared + "AlertUI.nib", resources) &&
              Copy(shared + "BidiUI.nib", resources) &&
              Write(english + "/BidiStrings.strings",
                    "\"USE_BIDI\" = \"Use two-way communication\";\n"
                    "\"PRINTER_ADDR\" = \"Server address:\";\n"
                    "\"CONFIG_BTN\" = \"Configure...\";\n"
                    "\"PRINTER_NAME\" = \"Printer:\";\n"
                    "\"IP_OR_DNS_NAME\" = \"IP address or DNS name\";\n"
                    "\"ENTER_TWO_WAY\" = \"Enter the address of the print server.\";\n"
                    "\"NO_IP_ADDRESS\" = \"Without an address the printer cannot be asked.\";\n"
                    "\"INVALID_IP_ADDRESS\" = \"The address is not valid.\";\n"
                    "\"IP_NOT_CONFIG\" = \"No address was entered.\";\n"
                    "\"PRESS_OKAY\" = \"Press OK to correct it.\";\n") &&
              Write(english + "/Dialogs.strings", "\"OK\" = \"Okay\";\n\"Cancel\" = \"Cancel\";\n") &&
              Write(english + "/Localizable.strings", "\"TWO_WAY_TITLE\" = \"Two-Way Setup\";\n") &&
              WritePNG(resources + "/icon.png") && WriteResourceMap(resources + "/Dialogs.rsrc");
    if (!ok)
        return;
    std::string path = gRoot + "/Dialogs.plugin";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path.data(), (CFIndex)path.size(), true);
    gBundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
}

// Declared after gRoot, so it is destroyed first and its destructor can still read the path.
class Cleanup {
public:
    ~Cleanup()
    {
        if (!gRoot.empty() && system(("rm -rf '" + gRoot + "'").c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", gRoot.c_str());
    }
} gCleanup;

}  // namespace

CFBundleRef DialogTestBundle()
{
    // Testing gRoot as well prevents a second build after one that failed halfway; only a failure
    // to create the temporary folder is tried again.
    if (gBundle == NULL && gRoot.empty())
        Make();
    return gBundle;
}

std::string DialogTestBundlePath()
{
    // Called for its side effect: it fills gRoot before the path is put together.
    DialogTestBundle();
    return gRoot + "/Dialogs.plugin";
}

void DialogTestEnvironment::SetUp()
{
    PDEBundle::InitBundle(DialogTestBundle());
    HarnessResetModalScript();
    HarnessResetAlerts();
    HarnessTakeBeepCount();
}

void DialogTestEnvironment::TearDown()
{
    // Windows go first, so the loop that follows pumps until nothing is reported with them already
    // disposed.
    HarnessDisposeAllWindows();
    while (HarnessPumpOnce() != 0) {
    }
    HarnessResetModalScript();
    HarnessResetAlerts();
}

std::string Utf8(CFStringRef s)
{
    char buffer[1024] = "";
    if (s != NULL)
        CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

// A null string gives "<null>" here but "" from Utf8, so a test can tell it from an empty one.
std::string TakeUtf8(CFStringRef s)
{
    std::string text = s != NULL ? Utf8(s) : "<null>";
    if (s != NULL)
        CFRelease(s);
    return text;
}

std::string TitleOf(ControlRef control)
{
    CFStringRef s = NULL;
    if (CopyControlTitleAsCFString(control, &s) != noErr)
        return "<none>";
    return TakeUtf8(s);
}

std::string TextOf(ControlRef control)
{
    CFStringRef s = NULL;
    if (GetControlData(control, 0, kControlStaticTextCFStringTag, sizeof(s), &s, NULL) != noErr)
        return "<none>";
    return TakeUtf8(s);
}

Rect BoundsOf(ControlRef control)
{
    Rect r;
    GetControlBounds(control, &r);
    return r;
}

short WidthOf(ControlRef control)
{
    Rect r = BoundsOf(control);
    return (short)(r.right - r.left);
}

// Measures without wrapping, so the result is the width of the text on one line, or -1 if
// measuring fails.
short MeasuredWidth(const char* text, ThemeFontID font)
{
    CFStringRef s = CFStringCreateWithCString(NULL, text, kCFStringEncodingUTF8);
    Point size = { 0, 0 };
    OSStatus status = GetThemeTextDimensions(s, font, kThemeStateActive, false, &size, NULL);
    CFRelease(s);
    return status == noErr ? size.h : -1;
}

WindowRef MakeDocumentWindow(short width, short height)
{
    // A Rect runs top, left, bottom, right, so height comes before width: 500 by 300 gives 50, 50,
    // 350, 550.
    Rect bounds = { 50, 50, (short)(50 + height), (short)(50 + width) };
    WindowRef w = NULL;
    if (CreateNewWindow(kDocumentWindowClass, 0, &bounds, &w) != noErr)
        return NULL;
    return w;
}

WindowRef FindWindowWithControl(OSType signature, SInt32 id)
{
    WindowRef window = NULL;
    HarnessFindControlAnywhere(signature, id, &window);
    return window;
}
