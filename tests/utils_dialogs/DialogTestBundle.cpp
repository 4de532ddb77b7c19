#include "DialogTestBundle.h"

#include "PDEBundle.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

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

void Make()
{
    char dir[] = "/tmp/dlgbundleXXXXXX";
    if (mkdtemp(dir) == NULL)
        return;
    gRoot = dir;
    std::string contents = gRoot + "/Dialogs.plugin/Contents";
    std::string resources = contents + "/Resources";
    std::string english = resources + "/English.lproj";
    if (system(("mkdir -p '" + english + "' '" + contents + "/MacOS'").c_str()) != 0)
        return;
    std::string shared = std::string(NUV_SOURCE_DIR) + "/bundles/Shared/";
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
              WritePNG(resources + "/icon.png");
    if (!ok)
        return;
    std::string path = gRoot + "/Dialogs.plugin";
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path.data(), (CFIndex)path.size(), true);
    gBundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
}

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
    if (gBundle == NULL && gRoot.empty())
        Make();
    return gBundle;
}

std::string DialogTestBundlePath()
{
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

WindowRef MakeDocumentWindow(short width, short height)
{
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
