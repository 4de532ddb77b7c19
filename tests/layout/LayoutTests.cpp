// What the panes look like: each deliverable is loaded through CFPlugIn and
// its pane shown in a dialog whose user pane has the size the pane declares,
// on the demo's PPD, the colour and printer-information panes fed by the
// real print server on loopback. Every control must lie inside the declared
// pane, every title must fit its control at the platform's text metric, a
// label must stand on its value's baseline, and the progress arrows show
// only while a fetch runs. The expert colour sheet is checked the same way
// inside its window; there every connector line of the colour path joins
// the rows and lines it belongs to, and each caption shows once, in the
// size of its kind. Every pane, sheet, dialog and alert is painted, and each
// text it paints must be exactly as wide as the platform measured it.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>
#include <Harness/HarnessLayout.h>

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TestServer.h"

namespace {

const char* const kPrinter = "Ardex Demo";
const Rect kDialogBounds = { 0, 0, 480, 600 };
const SInt16 kPaneTop = 60;
const SInt16 kPaneLeft = 30;

std::string DemoPPD()
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexDemo.ppd";
}

std::string RectText(const Rect& r)
{
    std::ostringstream out;
    out << "{" << r.top << " " << r.left << " " << r.bottom << " " << r.right << "}";
    return out.str();
}

bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

std::string Describe(ControlRef control)
{
    ControlID id = { 0, 0 };
    GetControlID(control, &id);
    ControlKind kind = { 0, 0 };
    GetControlKind(control, &kind);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += (char)((kind.kind >> shift) & 0xFF);
    text += " '";
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = (char)((id.signature >> shift) & 0xFF);
        text += c >= 32 && c < 127 ? c : '?';
    }
    text += "' " + std::to_string(id.id);
    HarnessTextLayout layout;
    if (HarnessGetControlTextLayout(control, &layout))
        text += std::string(" \"") + layout.text + "\"";
    Rect bounds;
    GetControlBounds(control, &bounds);
    return text + " " + RectText(bounds);
}

// Every control below `root`, depth first.
void Collect(ControlRef root, std::vector<ControlRef>& out)
{
    UInt16 count = 0;
    if (CountSubControls(root, &count) != noErr)
        return;
    for (UInt16 i = 1; i <= count; i++) {
        ControlRef child = NULL;
        if (GetIndexedSubControl(root, i, &child) == noErr && child != NULL) {
            out.push_back(child);
            Collect(child, out);
        }
    }
}

bool IsKind(ControlRef control, OSType kind)
{
    ControlKind k = { 0, 0 };
    return GetControlKind(control, &k) == noErr && k.kind == kind;
}

// Every control lies inside `area`; every visible control that shows a
// title or a label shows all of it (all the lines of a static text), and
// its text lies inside `area` too.
// An edit text holds what the user typed and scrolls: it is not a title.
void ExpectLaidOut(ControlRef root, const Rect& area, const std::string& where)
{
    std::vector<ControlRef> controls;
    Collect(root, controls);
    EXPECT_FALSE(controls.empty()) << where;
    for (ControlRef control : controls) {
        Rect bounds;
        GetControlBounds(control, &bounds);
        EXPECT_TRUE(Inside(bounds, area)) << where << ": " << Describe(control) << " lies outside " << RectText(area);
        if (!IsControlVisible(control) || IsKind(control, kControlKindEditUnicodeText))
            continue;
        HarnessTextLayout layout;
        if (!HarnessGetControlTextLayout(control, &layout))
            continue;
        EXPECT_LE(layout.textWidth, layout.textBox.right - layout.textBox.left)
            << where << ": the text of " << Describe(control) << " is cut (" << layout.textWidth << " pixels in "
            << layout.textBox.right - layout.textBox.left << ")";
        EXPECT_TRUE(Inside(layout.textBox, area)) << where << ": the text of " << Describe(control) << " at "
                                                  << RectText(layout.textBox) << " lies outside " << RectText(area);
        // A static text wraps: the lines it wraps into must all fit its box.
        if (IsKind(control, kControlKindStaticText) && layout.lineCount > 1) {
            EXPECT_LE(layout.textHeight, layout.textBox.bottom - layout.textBox.top)
                << where << ": the text of " << Describe(control) << " takes " << layout.lineCount << " lines, "
                << layout.textHeight << " pixels in " << layout.textBox.bottom - layout.textBox.top;
        }
    }
}

ControlRef FindByText(ControlRef root, const std::string& text)
{
    std::vector<ControlRef> controls;
    Collect(root, controls);
    for (ControlRef control : controls) {
        HarnessTextLayout layout;
        if (IsControlVisible(control) && HarnessGetControlTextLayout(control, &layout) && text == layout.text)
            return control;
    }
    return NULL;
}

bool AnyVisibleArrows(ControlRef root)
{
    std::vector<ControlRef> controls;
    Collect(root, controls);
    for (ControlRef control : controls)
        if (IsControlVisible(control) && IsKind(control, kControlKindChasingArrows))
            return true;
    return false;
}

// A picture of the window, kept under NUV_LAYOUT_PICTURES when that is set
// and in `dir` otherwise; false when it could not be painted.
bool Paint(WindowRef window, const std::string& dir, const std::string& name)
{
    const char* pictures = getenv("NUV_LAYOUT_PICTURES");
    std::string path = (pictures != NULL ? std::string(pictures) : dir) + "/" + name + ".png";
    return HarnessRenderWindow(window, path.c_str()) == noErr;
}

// Paints the window; every text it paints is drawn exactly as wide as the
// platform's metric measured it: nothing condensed, nothing drawn in
// another face or size than it was measured in.
void ExpectDrawnAsMeasured(WindowRef window, const std::string& dir, const std::string& name)
{
    ASSERT_TRUE(Paint(window, dir, name)) << name;
    UInt32 count = HarnessRenderedTextCount(window);
    EXPECT_GT(count, 0u) << name << ": no text was painted";
    for (UInt32 i = 0; i < count; i++) {
        HarnessRenderedText text;
        ASSERT_TRUE(HarnessGetRenderedText(window, i, &text));
        EXPECT_EQ(text.measuredWidth, text.drawnWidth)
            << name << ": \"" << text.text << "\" is measured " << text.measuredWidth << " pixels wide and drawn "
            << text.drawnWidth;
    }
}

// What the window painted lies whole inside it: every line of every text
// inside the box it was given, every box inside the window.
void ExpectTextsWhole(WindowRef window, const std::string& name)
{
    Rect content;
    ASSERT_EQ(noErr, GetWindowBounds(window, kWindowContentRgn, &content));
    Rect area = { 0, 0, (SInt16)(content.bottom - content.top), (SInt16)(content.right - content.left) };
    for (UInt32 i = 0; i < HarnessRenderedTextCount(window); i++) {
        HarnessRenderedText text;
        ASSERT_TRUE(HarnessGetRenderedText(window, i, &text));
        EXPECT_TRUE(Inside(text.extent, text.box))
            << name << ": \"" << text.text << "\" at " << RectText(text.extent) << " is cut by its box " << RectText(text.box);
        EXPECT_TRUE(Inside(text.box, area)) << name << ": the box of \"" << text.text << "\" leaves the window";
    }
}

// A modal dialog or alert checked as it comes up, from the modal script:
// drawn as measured, every text whole.
struct ModalCheck {
    std::string dir;
    std::string name;
    int seen = 0;
};

void CheckModalWindow(WindowRef window, void* context)
{
    ModalCheck* check = static_cast<ModalCheck*>(context);
    check->seen++;
    ExpectDrawnAsMeasured(window, check->dir, check->name);
    ExpectTextsWhole(window, check->name);
}

Boolean ModalScriptUsed(void*)
{
    return HarnessScriptedModalActionsLeft() == 0;
}

// Commands the dialog saw, for waiting on the end of a fetch.
std::vector<UInt32> gCommands;

OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) ==
        noErr)
        gCommands.push_back(command.commandID);
    return eventNotHandledErr;
}

Boolean FetchEnded(void*)
{
    for (UInt32 command : gCommands)
        if (command == 'NVFe')
            return true;
    return false;
}

Boolean ControlEnabled(void* context)
{
    return IsControlEnabled(static_cast<ControlRef>(context));
}

Boolean SheetShown(void* context)
{
    WindowRef dialog = static_cast<WindowRef>(context);
    WindowRef windows[16];
    UInt32 count = HarnessGetOpenWindows(windows, 16, true);
    for (UInt32 i = 0; i < count && i < 16; i++)
        if (windows[i] != dialog)
            return true;
    return false;
}

// The bundles stay loaded for the whole process, as the print dialog keeps
// a plug-in loaded while it uses it.
CFPlugInRef LoadPlugIn(const std::string& name)
{
    static std::vector<std::pair<std::string, CFPlugInRef>> loaded;
    for (auto& entry : loaded)
        if (entry.first == name)
            return entry.second;
    std::string path = std::string(NUV_BUILD_DIR) + "/bundles/" + name + ".plugin";
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFPlugInRef plugIn = CFPlugInCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(text);
    loaded.push_back(std::make_pair(name, plugIn));
    return plugIn;
}

PDEInterface* CreatePDE(CFPlugInRef plugIn)
{
    CFBundleRef bundle = CFPlugInGetBundle(plugIn);
    CFDictionaryRef types = (CFDictionaryRef)CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFPlugInTypes"));
    if (types == NULL)
        return NULL;
    CFArrayRef factories = (CFArrayRef)CFDictionaryGetValue(types, CFSTR(kPDEPlugInTypeIDStr));
    if (factories == NULL || CFArrayGetCount(factories) == 0)
        return NULL;
    CFUUIDRef factory =
        CFUUIDCreateFromString(kCFAllocatorDefault, (CFStringRef)CFArrayGetValueAtIndex(factories, 0));
    IUnknownVTbl** instance =
        static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, kPDEPlugInTypeID));
    CFRelease(factory);
    if (instance == NULL)
        return NULL;
    PDEInterface* pde = NULL;
    (*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kPDEPlugInInterfaceID), reinterpret_cast<LPVOID*>(&pde));
    (*instance)->Release(instance);
    return pde;
}

struct PaneCase {
    const char* deliverable;
    const char* serverData;  // a fixture of tests/fixtures/server, "" for none
    bool fetches;            // the pane fetches from the server when shown
};

// One pane shown in the dialog, as the print dialog shows it: Prologue gives
// the size, the dialog makes a user pane of that size, Initialize and Open.
class ShownPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        char home[] = "/tmp/nuv-layout-XXXXXX";
        ASSERT_NE(mkdtemp(home), (char*)NULL);
        mHome = home;
        const char* old = getenv("HOME");
        mOldHome = old != NULL ? old : "";
        setenv("HOME", home, 1);
        std::filesystem::create_directories(mHome + "/Library/Preferences");
        std::ofstream list(mHome + "/Library/Preferences/NUV.TessaryPrinter.plist");
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n"
             << "\t<string>" << kPrinter << "</string>\n\t<string>127.0.0.1</string>\n\t<true/>\n"
             << "</array>\n</plist>\n";
        gCommands.clear();
    }

    void TearDown() override
    {
        Close();
        HarnessDisposeAllWindows();
        HarnessRemoveAllTimers();
        std::error_code ignored;
        std::filesystem::remove_all(mHome, ignored);
        setenv("HOME", mOldHome.c_str(), 1);
    }

    // Shows the deliverable's pane; with server data the server runs first.
    // `more` goes into the server's data after the fixture (a delay).
    void Show(const PaneCase& c, const char* more = NULL)
    {
        if (more != NULL) {
            std::ifstream in(TestServer::Fixture(c.serverData));
            std::stringstream data;
            data << in.rdbuf() << "\n" << more << "\n";
            ASSERT_TRUE(mServer.StartWithText(data.str()));
        } else if (c.serverData[0] != 0) {
            ASSERT_TRUE(mServer.Start(TestServer::Fixture(c.serverData)));
        } else {
            setenv("TX10_PORT", "1", 1);  // nothing listens there
        }
        ShowWithServer(c, more == NULL);
    }

    // Shows the pane with the server as it is (started or not); waits for
    // the end of the first fetch when asked and the pane fetches.
    void ShowWithServer(const PaneCase& c, bool waitForFetch = true)
    {
        CFPlugInRef plugIn = LoadPlugIn(c.deliverable);
        ASSERT_NE(plugIn, (CFPlugInRef)NULL) << c.deliverable;
        mPDE = CreatePDE(plugIn);
        ASSERT_NE(mPDE, (PDEInterface*)NULL) << c.deliverable;
        ASSERT_EQ(mPDE->vtable->Retain(mPDE), noErr);

        OSType creator = 0;
        CFStringRef kind = NULL, title = NULL;
        ASSERT_EQ(mPDE->vtable->Prologue(&mContext, &creator, &kind, &title, &mWidth, &mHeight), noErr);
        if (kind != NULL)
            CFRelease(kind);
        ASSERT_NE(mContext, (PMPDEContext)NULL);

        std::string ppd = mPPD.empty() ? DemoPPD() : mPPD;
        ASSERT_EQ(HarnessCreatePrintSession(kPrinter, ppd.c_str(), "", kPMPortrait, &mSession), noErr);
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &kDialogBounds, &mDialog), noErr);
        mPaneArea = { kPaneTop, kPaneLeft, (SInt16)(kPaneTop + mHeight), (SInt16)(kPaneLeft + mWidth) };
        ASSERT_EQ(CreateUserPaneControl(mDialog, &mPaneArea, kControlSupportsEmbedding, &mUserPane), noErr);
        EventTypeSpec command = { kEventClassCommand, kEventCommandProcess };
        InstallApplicationEventHandler(NewEventHandlerUPP(RecordCommand), 1, &command, NULL, &mRecorder);
        ShowWindow(mDialog);

        PMPDEFlags flags = 0;
        ASSERT_EQ(mPDE->vtable->Initialize(mContext, &flags, 1, mUserPane, mSession), noErr);
        ASSERT_EQ(mPDE->vtable->Open(mContext), noErr);
        mOpen = true;
        if (c.fetches && waitForFetch) {
            ASSERT_TRUE(HarnessPumpUntil(FetchEnded, NULL, 30.0)) << c.deliverable << ": no fetch ended";
        }
        HarnessPumpOnce();
        if (getenv("NUV_LAYOUT_PICTURES") != NULL)
            HarnessRenderWindow(mDialog, (std::string(getenv("NUV_LAYOUT_PICTURES")) + "/" + c.deliverable +
                                          (c.serverData[0] != 0 ? "" : "-noserver") + ".png")
                                             .c_str());
    }

    void Close()
    {
        if (mPDE == NULL)
            return;
        if (mOpen)
            mPDE->vtable->Close(mContext);
        if (mContext != NULL)
            mPDE->vtable->Terminate(mContext);
        PDEInterface* released = mPDE;
        mPDE->vtable->Release(&released);
        released = mPDE;
        mPDE->vtable->Release(&released);
        mPDE = NULL;
        if (mRecorder != NULL)
            RemoveEventHandler(mRecorder);
        mRecorder = NULL;
        if (mSession != NULL)
            PMRelease(mSession);
        mSession = NULL;
        mServer.Stop();
    }

    std::string mHome, mOldHome;
    std::string mPPD;  // the demo's PPD when empty
    TestServer mServer;
    PDEInterface* mPDE = NULL;
    PMPDEContext mContext = NULL;
    UInt32 mWidth = 0, mHeight = 0;
    PMPrintSession mSession = NULL;
    WindowRef mDialog = NULL;
    ControlRef mUserPane = NULL;
    Rect mPaneArea = { 0, 0, 0, 0 };
    EventHandlerRef mRecorder = NULL;
    bool mOpen = false;
};

class PaneLayout : public ShownPane, public ::testing::WithParamInterface<PaneCase> {};

const PaneCase kPanes[] = {
    { "ImageShiftPlugin", "", false },
    { "TonalisPlugin", "colour.txt", true },
    { "PrinterInfoPlugin", "printer.txt", true },
};

TEST_P(PaneLayout, EveryControlLiesInsideTheDeclaredPaneAndShowsAllOfItsTitle)
{
    const PaneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c));
    ExpectLaidOut(mUserPane, mPaneArea, c.deliverable);
}

INSTANTIATE_TEST_SUITE_P(Demo, PaneLayout, ::testing::ValuesIn(kPanes),
                         [](const ::testing::TestParamInfo<PaneCase>& info) {
                             return std::string(info.param.deliverable);
                         });

// A pane that asks a server which is not there.
bool WithoutServer(const PaneCase& c)
{
    return c.fetches && c.serverData[0] == 0;
}

std::string ServerCaseName(const ::testing::TestParamInfo<PaneCase>& info)
{
    return std::string(info.param.deliverable) + (WithoutServer(info.param) ? "WithoutServer" : "");
}

// Every pane, with the server and without it, is drawn as it was measured.
class PaneDrawing : public ShownPane, public ::testing::WithParamInterface<PaneCase> {};

const PaneCase kDrawnPanes[] = {
    { "ImageShiftPlugin", "", false },
    { "TonalisPlugin", "colour.txt", true },
    { "PrinterInfoPlugin", "printer.txt", true },
    { "TonalisPlugin", "", true },
    { "PrinterInfoPlugin", "", true },
};

TEST_P(PaneDrawing, EveryTextIsDrawnAsWideAsItIsMeasured)
{
    const PaneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c));
    ExpectDrawnAsMeasured(mDialog, mHome, std::string("drawn-") + c.deliverable + (WithoutServer(c) ? "-noserver" : ""));
}

INSTANTIATE_TEST_SUITE_P(Demo, PaneDrawing, ::testing::ValuesIn(kDrawnPanes),
                         ServerCaseName);

// The panes that talk to the server: the server address stands on its
// caption's baseline, and the arrows are gone once the fetch has ended,
// also when the server could not be reached.
class ServerPaneLayout : public ShownPane, public ::testing::WithParamInterface<PaneCase> {};

const PaneCase kServerPanes[] = {
    { "TonalisPlugin", "colour.txt", true },
    { "PrinterInfoPlugin", "printer.txt", true },
    { "TonalisPlugin", "", true },
    { "PrinterInfoPlugin", "", true },
};

TEST_P(ServerPaneLayout, AddressStandsOnItsCaptionsBaseline)
{
    const PaneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c));
    ControlRef caption = FindByText(mUserPane, "Server address:");
    ControlRef address = FindByText(mUserPane, "127.0.0.1");
    ASSERT_NE(caption, (ControlRef)NULL);
    ASSERT_NE(address, (ControlRef)NULL);
    HarnessTextLayout captionLayout, addressLayout;
    ASSERT_TRUE(HarnessGetControlTextLayout(caption, &captionLayout));
    ASSERT_TRUE(HarnessGetControlTextLayout(address, &addressLayout));
    EXPECT_EQ(captionLayout.baseline, addressLayout.baseline);
}

TEST_P(ServerPaneLayout, ArrowsAreHiddenWhenNoFetchRuns)
{
    const PaneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c));
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(mDialog, &root), noErr);
    EXPECT_FALSE(AnyVisibleArrows(root)) << c.deliverable;
}

INSTANTIATE_TEST_SUITE_P(Demo, ServerPaneLayout, ::testing::ValuesIn(kServerPanes),
                         ServerCaseName);

class FetchArrows : public ShownPane, public ::testing::WithParamInterface<PaneCase> {};

// While a slow server keeps the fetch running the arrows turn inside the
// pane with their caption whole; at the fetch's end they are gone. The delay
// keeps them turning long enough for a busy machine to see them.
TEST_P(FetchArrows, ShowInsideThePaneWhileAFetchRunsAndGoAtItsEnd)
{
    const PaneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Show(c, "delay INIT_connectToServer 4000"));
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(mDialog, &root), noErr);
    ASSERT_TRUE(HarnessPumpUntil([](void* r) -> Boolean { return AnyVisibleArrows(static_cast<ControlRef>(r)); },
                                 root, 10.0))
        << c.deliverable;
    ExpectLaidOut(mUserPane, mPaneArea, c.deliverable);
    ASSERT_TRUE(HarnessPumpUntil(FetchEnded, NULL, 30.0)) << c.deliverable;
    HarnessPumpOnce();
    EXPECT_FALSE(AnyVisibleArrows(root)) << c.deliverable;
}

INSTANTIATE_TEST_SUITE_P(Demo, FetchArrows, ::testing::Values(kPanes[1], kPanes[2]),
                         [](const ::testing::TestParamInfo<PaneCase>& info) {
                             return std::string(info.param.deliverable);
                         });

// The expert colour sheet, opened with the Settings button once the
// pane's list is there: from the server, or from the PPD alone when no
// server answers (the demo's PPD, and the sheet's own test printer, whose
// every expert row shows, renamed so that the colour plug-in takes part).
struct SheetCase {
    const char* name;
    const char* serverData;  // "" for none: the list comes from the PPD
    const char* ppd;         // a PPD under the source tree, "" for the demo's
};

const SheetCase kSheets[] = {
    { "ServerFed", "colour.txt", "" },
    { "DemoPPD", "", "" },
    { "SheetTestPPD", "", "tests/tonalis_sheet/SheetTest.ppd" },
};

class SheetLayout : public ShownPane, public ::testing::WithParamInterface<SheetCase> {
protected:
    // Opens the sheet; its window, or NULL. The pane fetches from the
    // server unless the printer list names no server for the printer.
    WindowRef OpenSheet(const SheetCase& c, bool fetches = true)
    {
        if (c.ppd[0] != 0) {
            std::ifstream in(std::string(NUV_SOURCE_DIR) + "/" + c.ppd);
            std::stringstream text;
            text << in.rdbuf();
            std::string ppd = text.str();
            const std::string from = "*PCFileName: \"SHEET.PPD\"";
            size_t at = ppd.find(from);
            if (at != std::string::npos)
                ppd.replace(at, from.size(), "*PCFileName: \"ARDEX.PPD\"");
            mPPD = mHome + "/sheet.ppd";
            std::ofstream(mPPD) << ppd;
        }
        PaneCase pane = { "TonalisPlugin", c.serverData, fetches };
        Show(pane);
        if (::testing::Test::HasFatalFailure())
            return NULL;
        if (c.serverData[0] == 0) {
            // Expert colour: the settings button opens the sheet.
            ControlRef expert = HarnessFindControl(mDialog, 'sRd1', 302);
            EXPECT_NE(expert, (ControlRef)NULL);
            if (expert == NULL)
                return NULL;
            HarnessClickControl(expert);
            HarnessPumpOnce();
        }
        ControlRef settings = HarnessFindControl(mDialog, 'Cntl', 108);
        EXPECT_NE(settings, (ControlRef)NULL);
        if (settings == NULL)
            return NULL;
        // Choosing expert colour fetches its features again on the worker
        // thread; the button is enabled when that fetch has ended, which on a
        // busy machine is after more than one pass of the loop.
        bool enabled = HarnessPumpUntil(ControlEnabled, settings, 30.0);
        EXPECT_TRUE(enabled) << c.name << ": the settings button was never enabled";
        if (!enabled)
            return NULL;
        HarnessClickControl(settings);
        if (!HarnessPumpUntil(SheetShown, mDialog, 10.0))
            return NULL;
        WindowRef windows[16];
        UInt32 count = HarnessGetOpenWindows(windows, 16, true);
        WindowRef sheet = NULL;
        for (UInt32 i = 0; i < count && i < 16; i++)
            if (windows[i] != mDialog)
                sheet = windows[i];
        if (sheet != NULL && getenv("NUV_LAYOUT_PICTURES") != NULL)
            HarnessRenderWindow(sheet, (std::string(getenv("NUV_LAYOUT_PICTURES")) + "/ExpertSheet-" + c.name + ".png")
                                           .c_str());
        return sheet;
    }

    void CloseSheet(WindowRef sheet)
    {
        HarnessSendCommand(GetWindowEventTarget(sheet), kHICommandCancel, 0);
        HarnessPumpOnce();
    }
};

// Where a control's text is drawn: its measured width in its text box.
Rect TextExtent(const HarnessTextLayout& layout)
{
    Rect r = layout.textBox;
    SInt16 width = layout.textWidth;
    if (width < r.right - r.left) {
        if (layout.textJust == teCenter)
            r.left = (SInt16)((r.left + r.right - width) / 2);
        else if (layout.textJust == teFlushRight)
            r.left = (SInt16)(r.right - width);
        r.right = (SInt16)(r.left + width);
    }
    return r;
}

bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(ControlRef outer, ControlRef inner)
{
    for (ControlRef c = inner; c != NULL;) {
        if (c == outer)
            return true;
        ControlRef parent = NULL;
        if (GetSuperControl(c, &parent) != noErr)
            return false;
        c = parent;
    }
    return false;
}

TEST_P(SheetLayout, EveryControlLiesInsideTheSheetAndShowsAllOfItsTitle)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    Rect content;
    ASSERT_EQ(GetWindowBounds(sheet, kWindowContentRgn, &content), noErr);
    Rect area = { 0, 0, (SInt16)(content.bottom - content.top), (SInt16)(content.right - content.left) };
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(sheet, &root), noErr);
    ExpectLaidOut(root, area, std::string("expert sheet ") + c.name);
    CloseSheet(sheet);
}

// No visible control, connector lines included, covers the text of
// another.
TEST_P(SheetLayout, NoControlCoversAnothersTitle)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(sheet, &root), noErr);
    std::vector<ControlRef> controls;
    Collect(root, controls);
    for (ControlRef titled : controls) {
        HarnessTextLayout layout;
        if (!IsControlVisible(titled) || !HarnessGetControlTextLayout(titled, &layout))
            continue;
        Rect text = TextExtent(layout);
        for (ControlRef other : controls) {
            if (other == titled || !IsControlVisible(other) || Contains(other, titled) || Contains(titled, other))
                continue;
            Rect bounds;
            GetControlBounds(other, &bounds);
            EXPECT_FALSE(Overlap(bounds, text))
                << c.name << ": " << Describe(other) << " covers the text of " << Describe(titled) << " at "
                << RectText(text);
        }
    }
    CloseSheet(sheet);
}

// A row's caption stands on its control's baseline.
TEST_P(SheetLayout, CaptionsStandOnTheirControlsBaseline)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    int rows = 0;
    for (SInt32 row = 1; row <= 18; row++) {
        ControlRef caption = HarnessFindControl(sheet, 'TNLS', 100 + row);
        ControlRef control = HarnessFindControl(sheet, 'TNLS', 200 + row);
        HarnessTextLayout captionLayout, controlLayout;
        if (caption == NULL || control == NULL || !IsControlVisible(caption) || !IsControlVisible(control) ||
            !HarnessGetControlTextLayout(caption, &captionLayout))
            continue;
        rows++;
        Rect bounds;
        GetControlBounds(control, &bounds);
        if (HarnessGetControlTextLayout(control, &controlLayout)) {
            EXPECT_EQ(captionLayout.baseline, controlLayout.baseline)
                << c.name << " row " << row << ": " << Describe(caption) << " beside " << Describe(control);
        } else {
            // A popup that shows nothing yet: its text would be centred.
            SInt16 size = 13;
            SInt16 line = (SInt16)(size + 3);
            SInt16 baseline = (SInt16)(bounds.top + (bounds.bottom - bounds.top - line) / 2 + line - size / 4);
            EXPECT_EQ(captionLayout.baseline, baseline) << c.name << " row " << row;
        }
        Rect captionBounds;
        GetControlBounds(caption, &captionBounds);
        EXPECT_LE(captionBounds.right, bounds.left) << c.name << " row " << row << ": the caption runs into its control";
    }
    if (c.serverData[0] == 0) {
        EXPECT_GT(rows, 3) << c.name;
    }
    CloseSheet(sheet);
}

// One painted piece of a connector line: a bar or an arrow, and the way it
// runs (an arrow by its outline, a bar by its shape).
struct LinePiece {
    Rect r;
    bool horizontal;
};

// What the line paints when it is drawn now, after the rules have set it:
// its bars and arrows, without a piece that lies inside another (the short
// bar an L-shaped connector keeps when it has been narrowed to an arrow).
std::vector<LinePiece> PaintedPieces(WindowRef window, ControlRef line)
{
    HarnessClearDrawOps(window);
    Draw1Control(line);
    std::vector<LinePiece> painted;
    for (UInt32 i = 0; i < HarnessDrawOpCount(window); i++) {
        HarnessDrawOp op;
        if (!HarnessGetDrawOp(window, i, &op))
            continue;
        if (op.operation == kHarnessDrawPaintPoly)
            painted.push_back({ op.rect, op.pointCount == 8 });  // a right arrow has 8 corners, a vertical one 9
        else if (op.operation == kHarnessDrawPaint)
            painted.push_back({ op.rect, op.rect.right - op.rect.left > op.rect.bottom - op.rect.top });
    }
    HarnessClearDrawOps(window);
    std::vector<LinePiece> pieces;
    for (size_t i = 0; i < painted.size(); i++) {
        bool inside = false;
        for (size_t j = 0; j < painted.size() && !inside; j++)
            inside = j != i && Inside(painted[i].r, painted[j].r) &&
                     (!EqualRect(&painted[i].r, &painted[j].r) || j < i);
        if (!inside)
            pieces.push_back(painted[i]);
    }
    return pieces;
}

// How far apart two rectangles are: 0 when they touch or overlap.
int Gap(const Rect& a, const Rect& b)
{
    int dx = std::max({ 0, a.left - b.right, b.left - a.right });
    int dy = std::max({ 0, a.top - b.bottom, b.top - a.bottom });
    return std::max(dx, dy);
}

// The open ends of a line: each piece's two ends (left and right of a
// horizontal one, top and bottom of a vertical one), less those where
// another piece of the same line goes on.
std::vector<Rect> OpenEnds(const std::vector<LinePiece>& pieces)
{
    std::vector<Rect> ends;
    for (size_t i = 0; i < pieces.size(); i++) {
        const Rect& r = pieces[i].r;
        Rect both[2] = { r, r };
        if (pieces[i].horizontal) {
            both[0].right = r.left;
            both[1].left = r.right;
        } else {
            both[0].bottom = r.top;
            both[1].top = r.bottom;
        }
        for (const Rect& end : both) {
            bool joined = false;
            for (size_t j = 0; j < pieces.size() && !joined; j++)
                joined = j != i && Gap(end, pieces[j].r) == 0;
            if (!joined)
                ends.push_back(end);
        }
    }
    return ends;
}

const int kLineReach = 5;

bool IsLine(ControlRef control)
{
    ControlID id = { 0, 0 };
    return GetControlID(control, &id) == noErr && id.signature == 'Line';
}

SInt32 LineNumber(ControlRef line)
{
    ControlID id = { 0, 0 };
    GetControlID(line, &id);
    return id.id;
}

// The colour path is joined: every end of every visible connector line
// reaches a visible control or another visible line, and every group of
// lines that touch one another reaches at least one control.
TEST_P(SheetLayout, ConnectorLinesJoinTheirRows)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(sheet, &root), noErr);
    std::vector<ControlRef> controls;
    Collect(root, controls);
    std::vector<Rect> shown;  // the visible controls other than lines
    std::vector<ControlRef> lines;
    std::vector<std::vector<LinePiece>> pieces;
    for (ControlRef control : controls) {
        if (!IsControlVisible(control))
            continue;
        if (!IsLine(control)) {
            Rect bounds;
            GetControlBounds(control, &bounds);
            shown.push_back(bounds);
            continue;
        }
        std::vector<LinePiece> painted = PaintedPieces(sheet, control);
        if (painted.empty())
            continue;  // a line that shows nothing now (the RGB bypass, the texts)
        lines.push_back(control);
        pieces.push_back(painted);
    }
    EXPECT_GT(lines.size(), 5u) << c.name;
    auto reachesControl = [&](const Rect& r) {
        for (const Rect& bounds : shown)
            if (Gap(r, bounds) <= kLineReach)
                return true;
        return false;
    };
    auto touches = [&](size_t a, size_t b) {
        for (const LinePiece& p : pieces[a])
            for (const LinePiece& q : pieces[b])
                if (Gap(p.r, q.r) <= kLineReach)
                    return true;
        return false;
    };
    for (size_t i = 0; i < lines.size(); i++) {
        for (const Rect& end : OpenEnds(pieces[i])) {
            bool reached = reachesControl(end);
            for (size_t j = 0; j < lines.size() && !reached; j++)
                for (const LinePiece& q : pieces[j])
                    reached = reached || (j != i && Gap(end, q.r) <= kLineReach);
            EXPECT_TRUE(reached) << c.name << ": line " << LineNumber(lines[i]) << " ends at " << RectText(end)
                                 << ", far from any control or line";
        }
    }
    // Groups of touching lines.
    std::vector<size_t> group(lines.size());
    for (size_t i = 0; i < lines.size(); i++)
        group[i] = i;
    std::function<size_t(size_t)> find = [&](size_t i) { return group[i] == i ? i : group[i] = find(group[i]); };
    for (size_t i = 0; i < lines.size(); i++)
        for (size_t j = i + 1; j < lines.size(); j++)
            if (touches(i, j))
                group[find(i)] = find(j);
    std::vector<bool> anchored(lines.size(), false);
    for (size_t i = 0; i < lines.size(); i++)
        for (const LinePiece& p : pieces[i])
            if (reachesControl(p.r))
                anchored[find(i)] = true;
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_TRUE(anchored[find(i)]) << c.name << ": line " << LineNumber(lines[i])
                                       << " joins no control, alone or with the lines it touches";
    CloseSheet(sheet);
}

// A text as a reader compares it: without letter case and a closing colon.
std::string Words(const char* text)
{
    std::string words;
    for (const char* p = text; *p != 0; p++)
        words += (char)tolower((unsigned char)*p);
    while (!words.empty() && (words.back() == ':' || words.back() == ' '))
        words.pop_back();
    return words;
}

// No two visible texts of the window say the same words on rows that
// overlap, and the texts of each kind share one size.
void ExpectCaptionsOnceInOneSizePerKind(WindowRef window, const std::vector<std::vector<ControlRef>>& kinds,
                                        const std::string& where)
{
    ControlRef root = NULL;
    ASSERT_EQ(GetRootControl(window, &root), noErr);
    std::vector<ControlRef> controls;
    Collect(root, controls);
    std::vector<std::pair<ControlRef, HarnessTextLayout>> texts;
    for (ControlRef control : controls) {
        HarnessTextLayout layout;
        if (IsControlVisible(control) && HarnessGetControlTextLayout(control, &layout))
            texts.push_back(std::make_pair(control, layout));
    }
    for (size_t i = 0; i < texts.size(); i++)
        for (size_t j = i + 1; j < texts.size(); j++) {
            const Rect& a = texts[i].second.textBox;
            const Rect& b = texts[j].second.textBox;
            bool sameRows = a.top < b.bottom && b.top < a.bottom;
            EXPECT_FALSE(sameRows && Words(texts[i].second.text) == Words(texts[j].second.text))
                << where << ": " << Describe(texts[i].first) << " and " << Describe(texts[j].first)
                << " say the same";
        }
    for (const std::vector<ControlRef>& kind : kinds) {
        SInt16 size = 0;
        ControlRef first = NULL;
        for (ControlRef control : kind) {
            HarnessTextLayout layout;
            if (control == NULL || !IsControlVisible(control) || !HarnessGetControlTextLayout(control, &layout))
                continue;
            if (first == NULL) {
                first = control;
                size = layout.textSize;
            }
            EXPECT_EQ(layout.textSize, size)
                << where << ": " << Describe(control) << " is not in the size of " << Describe(first);
        }
    }
}

struct DialogCheck {
    bool seen;
};

void CheckCustomRGBDialog(WindowRef dialog, void* context)
{
    static_cast<DialogCheck*>(context)->seen = true;
    std::vector<ControlRef> labels;
    for (SInt32 id = 101; id <= 103; id++)
        labels.push_back(HarnessFindControl(dialog, 'RGBs', id));
    ExpectCaptionsOnceInOneSizePerKind(dialog, { labels }, "custom RGB dialog");
}

// Each caption shows once: the sheet's section captions share a size, so
// do its row labels (a check box is its own row's label), and so do the
// labels of the custom RGB dialog, opened where the RGB source offers
// "Other".
TEST_P(SheetLayout, EachCaptionShowsOnceInTheSizeOfItsKind)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    std::vector<ControlRef> sections, rows;
    for (SInt32 id = 501; id <= 504; id++)
        sections.push_back(HarnessFindControl(sheet, 'TNLS', id));
    for (SInt32 row = 1; row <= 18; row++) {
        rows.push_back(HarnessFindControl(sheet, 'TNLS', 100 + row));
        for (OSType signature : { (OSType)'TNLS', (OSType)'BIDI' }) {
            ControlRef control = HarnessFindControl(sheet, signature, 200 + row);
            CFStringRef title = NULL;
            if (control != NULL && CopyControlTitleAsCFString(control, &title) == noErr && title != NULL) {
                if (CFStringGetLength(title) > 0 || IsKind(control, kControlKindCheckBox))
                    rows.push_back(control);
                CFRelease(title);
            }
        }
    }
    ExpectCaptionsOnceInOneSizePerKind(sheet, { sections, rows }, std::string("expert sheet ") + c.name);

    ControlRef source = HarnessFindControl(sheet, 'TNLS', 201);
    MenuRef menu = source != NULL ? GetControlPopupMenuHandle(source) : NULL;
    SInt32 other = 0;
    for (MenuItemIndex i = 1; menu != NULL && i <= CountMenuItems(menu) && other == 0; i++) {
        CFStringRef text = NULL;
        if (CopyMenuItemTextAsCFString(menu, i, &text) == noErr && text != NULL) {
            if (CFStringCompare(text, CFSTR("Other"), 0) == kCFCompareEqualTo)
                other = i;
            CFRelease(text);
        }
    }
    if (other != 0) {
        HarnessClickControl(source);
        ASSERT_EQ(HarnessSelectItem(source, other), noErr);
        ControlRef custom = HarnessFindControl(sheet, 'cust', 0);
        ASSERT_NE(custom, (ControlRef)NULL);
        DialogCheck check = { false };
        HarnessScriptModalAction(CheckCustomRGBDialog, &check);
        HarnessScriptModalCommand('not!');
        EXPECT_EQ(HarnessClickControl(custom), noErr);
        EXPECT_TRUE(check.seen) << c.name << ": the custom RGB dialog did not open";
        HarnessResetModalScript();
    }
    CloseSheet(sheet);
}

TEST_P(SheetLayout, EveryTextIsDrawnAsWideAsItIsMeasured)
{
    const SheetCase& c = GetParam();
    WindowRef sheet = OpenSheet(c);
    ASSERT_NE(sheet, (WindowRef)NULL) << c.name;
    ExpectDrawnAsMeasured(sheet, mHome, std::string("drawn-sheet-") + c.name);
    CloseSheet(sheet);
}

INSTANTIATE_TEST_SUITE_P(Demo, SheetLayout, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetCase>& info) {
                             return std::string(info.param.name);
                         });

// The dialogs and alerts the panes open, each checked from the modal script
// when it comes up.
class DialogDrawing : public SheetLayout {
protected:
    void TearDown() override
    {
        HarnessResetModalScript();
        SheetLayout::TearDown();
    }
};

// The expert sheet's custom RGB dialog (the sheet's test printer has an RGB
// source that brings it in).
TEST_F(DialogDrawing, TheCustomRGBDialogIsDrawnAsMeasured)
{
    // A printer the pane does not ask a server about.
    std::ofstream(mHome + "/Library/Preferences/NUV.TessaryPrinter.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array/>\n</plist>\n";
    WindowRef sheet = OpenSheet(kSheets[2], false);
    ASSERT_NE(sheet, (WindowRef)NULL);
    ControlRef source = HarnessFindControl(sheet, 'TNLS', 201);
    ASSERT_NE(source, (ControlRef)NULL);
    // Choosing that source in the popup (a click, then the item) brings in
    // the button that opens the dialog.
    HarnessClickControl(source);
    ASSERT_EQ(noErr, HarnessSelectItem(source, 3));
    HarnessPumpOnce();
    ControlRef custom = HarnessFindControl(sheet, 'cust', 0);
    ASSERT_NE(custom, (ControlRef)NULL);
    ModalCheck check{ mHome, "drawn-rgb-dialog" };
    HarnessScriptModalAction(CheckModalWindow, &check);
    HarnessScriptModalCommand(kHICommandCancel);
    EXPECT_EQ(noErr, HarnessClickControl(custom));
    EXPECT_EQ(1, check.seen);
    CloseSheet(sheet);
}

// The address dialog of a server-fed pane and the alert it shows for an
// address it refuses.
void RefuseAnAddress(WindowRef window, void* context)
{
    CheckModalWindow(window, context);
    ControlRef field = HarnessFindControl(window, 'paed', 0);
    ControlRef ok = HarnessFindControl(window, 'ok  ', 0);
    ASSERT_NE(field, (ControlRef)NULL);
    ASSERT_NE(ok, (ControlRef)NULL);
    HarnessTypeText(field, "bad_address!");
    // The alert's own loop takes the next actions of the script.
    HarnessClickControl(ok);
}

TEST_F(DialogDrawing, TheAddressDialogAndItsAlertAreDrawnAsMeasured)
{
    for (const PaneCase& c : { kPanes[1], kPanes[2] }) {
        SCOPED_TRACE(c.deliverable);
        ASSERT_NO_FATAL_FAILURE(Show(c));
        ControlRef configure = HarnessFindControl(mDialog, 'conf', 10);
        ASSERT_NE(configure, (ControlRef)NULL);
        ModalCheck dialog{ mHome, std::string("drawn-address-dialog-") + c.deliverable };
        ModalCheck alert{ mHome, std::string("drawn-address-alert-") + c.deliverable };
        HarnessScriptModalAction(RefuseAnAddress, &dialog);
        HarnessScriptModalAction(CheckModalWindow, &alert);
        HarnessScriptModalCommand(kHICommandOK);
        HarnessScriptModalCommand(kHICommandCancel);
        EXPECT_EQ(noErr, HarnessClickControl(configure));
        EXPECT_EQ(1, dialog.seen);
        EXPECT_EQ(1, alert.seen);
        EXPECT_EQ(0u, HarnessScriptedModalActionsLeft());
        HarnessResetModalScript();
        Close();
        HarnessDisposeAllWindows();
    }
}

// The colour pane's alerts: the print server cannot be reached, and the
// server has no colour defaults for the printer.
TEST_F(DialogDrawing, TheColourPanesAlertIsDrawnAsMeasuredWhenNoServerAnswers)
{
    ModalCheck alert{ mHome, "drawn-alert-unreachable" };
    HarnessScriptModalAction(CheckModalWindow, &alert);
    HarnessScriptModalCommand(kHICommandOK);
    ASSERT_NO_FATAL_FAILURE(Show({ "TonalisPlugin", "", true }));
    EXPECT_TRUE(HarnessPumpUntil(ModalScriptUsed, NULL, 30.0)) << "no alert came up";
    EXPECT_EQ(1, alert.seen);
}

TEST_F(DialogDrawing, TheColourPanesAlertIsDrawnAsMeasuredWhenTheServerHasNoColourDefaults)
{
    std::ifstream in(TestServer::Fixture("colour.txt"));
    std::string line, data;
    while (std::getline(in, line))
        if (line.compare(0, 12, "colordefault") != 0)
            data += line + "\n";
    ASSERT_TRUE(mServer.StartWithText(data));
    ModalCheck alert{ mHome, "drawn-alert-nodefaults" };
    HarnessScriptModalAction(CheckModalWindow, &alert);
    HarnessScriptModalCommand(kHICommandOK);
    ASSERT_NO_FATAL_FAILURE(ShowWithServer({ "TonalisPlugin", "", true }, false));
    EXPECT_TRUE(HarnessPumpUntil(ModalScriptUsed, NULL, 30.0)) << "no alert came up";
    EXPECT_EQ(1, alert.seen);
}

}  // namespace
