// A plug-in bundle of the tests' own, made once per test program: the
// shared NIBs "AlertUI" and "BidiUI", the strings tables the dialogs read, a
// PNG image and a resource map of pictures, recorded as the plug-in bundle
// (PDEBundle) for every test.
#ifndef NUV_TESTS_DIALOGTESTBUNDLE_H
#define NUV_TESTS_DIALOGTESTBUNDLE_H

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <string>

// The 'PICT' resources of the bundle's resource map: a picture of 40 x 20
// pixels, its left half red and its right half blue; the same cut in half;
// and a PNG header claiming 20000 x 20000 pixels.
enum {
    kDialogTestPicture = 128,
    kDialogTestDamagedPicture = 130,
    kDialogTestOversizedPicture = 131
};

// The bundle (made on first use; NULL when it could not be made).
CFBundleRef DialogTestBundle();
std::string DialogTestBundlePath();

// Records the bundle and clears what a test may leave behind.
class DialogTestEnvironment {
public:
    static void SetUp();
    static void TearDown();
};

std::string Utf8(CFStringRef s);
// Takes over the string.
std::string TakeUtf8(CFStringRef s);
std::string TitleOf(ControlRef control);
// A static or edit text's text.
std::string TextOf(ControlRef control);
Rect BoundsOf(ControlRef control);
short WidthOf(ControlRef control);
// The width of the UTF-8 text in the theme font, by the platform's text
// measurement.
short MeasuredWidth(const char* text, ThemeFontID font = kThemeSystemFont);

// A plain document window for controls made in code.
WindowRef MakeDocumentWindow(short width = 500, short height = 300);

// Visible windows with that title (the alerts and dialogs have titles of
// their own only when the NIB gives them; tests find them by their
// controls instead).
WindowRef FindWindowWithControl(OSType signature, SInt32 id);

#endif
