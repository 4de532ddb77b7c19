// Drawing on the headless toolbox: ports recording QuickDraw operations,
// the theme text metric, user-pane draw procedures, the graphics importer
// for TIFF pictures, and rendering a window to PNG.
#include <Harness/Harness.h>

#include <cairo.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <string.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The caller owns the returned reference and has to CFRelease it; the tests do so as soon as the
// toolbox call that needed the string has returned.
CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(NULL, utf8, kCFStringEncodingUTF8);
}

// The process id keeps test programs that run at the same time from writing over each other's
// files. Only a name is built here, no file, so it also serves for a path that has to lead
// nowhere.
std::string TempPath(const char* name)
{
    return "/tmp/nuv-toolbox-" + std::to_string(getpid()) + "-" + name;
}

// Fetches one recorded operation by value, so a test can keep several and compare them after more
// drawing. The record starts as zeroes, which makes a failed lookup compare against known values
// instead of stack contents.
HarnessDrawOp Op(WindowRef w, UInt32 index)
{
    HarnessDrawOp op;
    memset(&op, 0, sizeof(op));
    // An ASSERT needs a void function, so a bad index is reported here with its number and the
    // test goes on with the zeroed record.
    EXPECT_TRUE(HarnessGetDrawOp(w, index, &op)) << index;
    return op;
}

// The order top, left, bottom, right is that of the Rect initialisers in the tests, so expected
// values can be compared with them directly. It is not x, y order.
void ExpectRect(const Rect& r, short top, short left, short bottom, short right)
{
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(bottom, r.bottom);
    EXPECT_EQ(right, r.right);
}

// A width x height RGBA TIFF: red with a blue right half.
void WriteTiff(const std::string& path, uint32_t width, uint32_t height)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(nullptr, tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // RGB accounts for three of the four samples; this tag tells a reader that the fourth is
    // premultiplied alpha. Since alpha is 255 for every pixel, premultiplied and straight colours
    // are the same here.
    uint16_t extra[] = { EXTRASAMPLE_ASSOCALPHA };
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    // With as many rows per strip as the picture has, all the pixels form a single strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint8_t> row(width * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Integer division puts the spare column of an odd width on the blue side: width 5
            // would give 2 red and 3 blue columns. For width 20, columns 0 to 9 are red and 10 to
            // 19 blue.
            bool right = x >= width / 2;
            row[x * 4 + 0] = right ? 0 : 255;
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = right ? 255 : 0;
            row[x * 4 + 3] = 255;
        }
        // A failed ASSERT leaves this helper only; the calling test continues and meets the
        // incomplete file later.
        ASSERT_EQ(1, TIFFWriteScanline(tif, row.data(), y, 0));
    }
    // Closing flushes the pixels and writes the TIFF directory, so the file can't be imported
    // before this.
    TIFFClose(tif);
}

Handle URLHandle(const std::string& path)
{
    std::string url = "file://" + path;
    Handle h = NewHandle((Size)url.size() + 1);
    memcpy(*h, url.c_str(), url.size() + 1);
    return h;
}

// Gives each test a new window with its port current, and clears up windows and files even when
// the test stopped early at an ASSERT. The window is created but not shown, so these tests draw
// into a hidden window unless they call ShowWindow themselves.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rect order is top, left, bottom, right: 240 - 40 makes the window 200 high and 340 - 40
        // makes it 300 wide. Drawing uses coordinates local to the window, starting at 0, 0.
        Rect bounds = { 40, 40, 240, 340 };
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow));
        SetPort(GetWindowPort(mWindow));
    }
    void TearDown() override
    {
        HarnessDisposeAllWindows();
        // The result of unlink is ignored, because a test may have stopped before it wrote the
        // file.
        for (const std::string& p : mFiles)
            unlink(p.c_str());
    }
    // Notes the path for deletion before anything is written there, so a test that fails halfway
    // still leaves no file behind. Use TempPath directly for a file that is not meant to exist.
    std::string Temp(const char* name)
    {
        mFiles.push_back(TempPath(name));
        return mFiles.back();
    }
    WindowRef mWindow = NULL;
    std::vector<std::string> mFiles;
};

// Five calls draw: the frame, the paint, the erase, the line and the text, giving indexes 0 to 4.
// The calls between them change the port's state or move the pen and add no record, so a new
// drawing call in this sequence shifts the indexes checked below.
TEST_F(DrawingTest, PortsRecordOperationsWithTheirGeometryColourPenAndText)
{
    const RGBColor grey = { 0xC000, 0xC000, 0xC000 };
    Rect bar = { 20, 30, 98, 45 };
    PenSize(2, 3);
    ForeColor(blackColor);
    FrameRect(&bar);
    // The colour and pen change after the frame was drawn. Operation 0 must still show black and a
    // 2 x 3 pen, which proves that a record holds the state at the time of its call.
    RGBForeColor(&grey);
    PenNormal();
    Rect inside = bar;
    // One pixel comes off each side: 20, 30, 98, 45 becomes 21, 31, 97, 44.
    InsetRect(&inside, 1, 1);
    PaintRect(&inside);
    BackColor(whiteColor);
    EraseRect(&bar);
    MoveTo(10, 150);
    LineTo(60, 150);
    TextSize(11);
    TextFace(bold);
    MoveTo(5, 180);
    // A Pascal string, with its length 6 in the first byte. The hex escape ends after 06 because T
    // is no hex digit; a text starting with A to F or a digit would be swallowed into the escape.
    const unsigned char tray[] = "\x06Tray 1";
    DrawString(tray);
    Point pen;
    GetPen(&pen);
    // Drawing text moves the pen: six characters of 6 px from h 5 end at 41, which is also the
    // right edge of the recorded text rectangle.
    EXPECT_EQ(5 + 6 * 6, pen.h);

    ASSERT_EQ(5u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp frame = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawFrame, frame.operation);
    ExpectRect(frame.rect, 20, 30, 98, 45);
    EXPECT_EQ(0, frame.foreColor.red);
    EXPECT_EQ(2, frame.penWidth);
    EXPECT_EQ(3, frame.penHeight);
    HarnessDrawOp paint = Op(mWindow, 1);
    EXPECT_EQ((UInt32)kHarnessDrawPaint, paint.operation);
    ExpectRect(paint.rect, 21, 31, 97, 44);
    EXPECT_EQ(0xC000, paint.foreColor.green);
    EXPECT_EQ(1, paint.penWidth);
    HarnessDrawOp erase = Op(mWindow, 2);
    EXPECT_EQ((UInt32)kHarnessDrawErase, erase.operation);
    EXPECT_EQ(0xFFFF, erase.backColor.blue);
    HarnessDrawOp line = Op(mWindow, 3);
    EXPECT_EQ((UInt32)kHarnessDrawLine, line.operation);
    EXPECT_EQ(10, line.from.h);
    EXPECT_EQ(60, line.to.h);
    EXPECT_EQ(150, line.to.v);
    HarnessDrawOp text = Op(mWindow, 4);
    EXPECT_EQ((UInt32)kHarnessDrawText, text.operation);
    EXPECT_STREQ("Tray 1", text.text);
    EXPECT_EQ(11, text.textSize);
    EXPECT_EQ(bold, text.textFace);
    // Baseline 180, line 14 high with 2 below the baseline, 6 px a character.
    ExpectRect(text.rect, 168, 5, 182, 41);

    // Without a port nothing is recorded.
    SetPort(NULL);
    // The frame, paint, erase, line and text are still the five records afterwards, so this paint
    // was dropped rather than sent to the last port used.
    PaintRect(&bar);
    EXPECT_EQ(5u, HarnessDrawOpCount(mWindow));
    HarnessClearDrawOps(mWindow);
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
    // The record was just cleared, so index 0 is out of range; the call answers false and accepts
    // NULL for the output.
    EXPECT_FALSE(HarnessGetDrawOp(mWindow, 0, NULL));

    // A disposed window's port is no longer current.
    SetPort(GetWindowPort(mWindow));
    DisposeWindow(mWindow);
    // The made-up non-null value shows that GetPort really stores NULL. Starting from NULL, a call
    // that wrote nothing would pass as well.
    GrafPtr port = (GrafPtr)1;
    GetPort(&port);
    EXPECT_EQ(nullptr, port);
    // No port is current and the window is gone, so nothing is left to compare. The step passes if
    // the call returns.
    PaintRect(&bar);
}

TEST_F(DrawingTest, PolygonsThemePensAndTextBoxesInAContext)
{
    // A right arrow 40 x 15: the polygon's points, not lines, are recorded.
    SetThemePen(kThemeBrushFocusHighlight, 16, true);
    // Until ClosePoly, pen movements are collected as points of the polygon. MoveTo gives the
    // first and the seven LineTo calls the rest, eight in all, with the last repeating the start.
    PolyHandle poly = OpenPoly();
    MoveTo(0, 5);
    LineTo(33, 5);
    LineTo(33, 0);
    LineTo(40, 7);
    LineTo(33, 15);
    LineTo(33, 10);
    LineTo(0, 10);
    LineTo(0, 5);
    ClosePoly();
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
    // This is the call that leaves a record. The brush chosen before OpenPoly still supplies its
    // colour.
    PaintPoly(poly);
    // The polygon is gone before the operation is read, so the points in the record cannot be
    // borrowed from it.
    KillPoly(poly);
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawPaintPoly, op.operation);
    ASSERT_EQ(8u, op.pointCount);
    // Index 3 is the arrow's tip: point 0 comes from MoveTo and the third LineTo goes to 40, 7.
    EXPECT_EQ(40, op.points[3].h);
    EXPECT_EQ(7, op.points[3].v);
    // The rectangle is the bounding box of the points: v runs from 0 to 15 and h from 0 to 40.
    ExpectRect(op.rect, 0, 0, 15, 40);
    EXPECT_EQ(0x6666, op.foreColor.green);
    SetThemePen(kThemeBrushSecondaryHighlightColor, 16, true);
    RGBColor pen;
    GetForeColor(&pen);
    EXPECT_EQ(0xAAAA, pen.red);

    // A text box given a context goes to the context's port.
    SetPort(NULL);
    // No port is current at this point, so the text box can reach the window only through the
    // context begun on the window's port.
    CGContextRef context = NULL;
    ASSERT_EQ(noErr, QDBeginCGContext(GetWindowPort(mWindow), &context));
    Rect box = { 100, 10, 120, 90 };
    CFStringRef eps = Str("EPS");
    EXPECT_EQ(noErr, DrawThemeTextBox(eps, kThemeSmallSystemFont, kThemeStateActive, false, &box, teCenter, context));
    CFRelease(eps);
    QDEndCGContext(GetWindowPort(mWindow), &context);
    ASSERT_EQ(2u, HarnessDrawOpCount(mWindow));
    op = Op(mWindow, 1);
    EXPECT_EQ((UInt32)kHarnessDrawTextBox, op.operation);
    EXPECT_STREQ("EPS", op.text);
    EXPECT_EQ(teCenter, op.textJust);
    // The size comes from the theme font passed in the call; TextSize was not used in this test.
    EXPECT_EQ(11, op.textSize);
    ExpectRect(op.rect, 100, 10, 120, 90);
}

// These globals outlive a test, so a test that counts draws sets the count to 0 before it starts.
int gPaneDraws = 0;
GrafPtr gPortWhileDrawing = NULL;

// Paints the control's bounds into whatever port is current and notes that port. A paint record in
// the window's list therefore shows that the caller had switched to the right port first.
void PaneDraw(ControlRef control, SInt16)
{
    ++gPaneDraws;
    GetPort(&gPortWhileDrawing);
    Rect r;
    GetControlBounds(control, &r);
    PaintRect(&r);
}

TEST_F(DrawingTest, UserPaneDrawProcedureRunsWithTheWindowPort)
{
    gPaneDraws = 0;
    Rect r = { 10, 10, 30, 50 };
    ControlRef pane = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &pane));
    ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP(PaneDraw);
    // The tag's data is the procedure pointer itself, so its address and the size of a pointer are
    // passed.
    ASSERT_EQ(noErr, SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    // Without a current port, the port seen inside the procedure can only have been set by
    // Draw1Control.
    SetPort(NULL);
    Draw1Control(pane);
    EXPECT_EQ(1, gPaneDraws);
    EXPECT_EQ(GetWindowPort(mWindow), gPortWhileDrawing);
    GrafPtr after = (GrafPtr)1;
    GetPort(&after);
    EXPECT_EQ(nullptr, after);  // the caller's port again
    // Record 0 is the control's redraw, entered before the procedure runs; record 1 is the
    // PaintRect made by the procedure.
    ASSERT_EQ(2u, HarnessDrawOpCount(mWindow));
    EXPECT_EQ((UInt32)kHarnessDrawControl, Op(mWindow, 0).operation);
    EXPECT_EQ(pane, Op(mWindow, 0).control);
    ExpectRect(Op(mWindow, 1).rect, 10, 10, 30, 50);
    // DrawControls passes over a hidden control, so the count stays at 1.
    HideControl(pane);
    DrawControls(mWindow);
    EXPECT_EQ(1, gPaneDraws);
}

// Coming on screen is the window's update: what was drawn while it was
// hidden is erased to the background and its visible controls are drawn as
// they now are; showing it again while it is on screen draws nothing.
TEST_F(DrawingTest, ShowingAHiddenWindowErasesItAndDrawsItsControls)
{
    gPaneDraws = 0;
    Rect r = { 10, 10, 30, 50 };
    ControlRef pane = NULL, hidden = NULL;
    // Both panes get the same bounds and the same procedure. The draw count and the control in the
    // record are what tell them apart.
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &pane));
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &hidden));
    ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP(PaneDraw);
    ASSERT_EQ(noErr, SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    ASSERT_EQ(noErr, SetControlData(hidden, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    Draw1Control(hidden);  // drawn, then hidden, while the window is off screen
    HideControl(hidden);
    EXPECT_EQ(1, gPaneDraws);
    // The earlier records are kept when the window appears, so this count is also the index of the
    // first operation that ShowWindow adds.
    UInt32 before = HarnessDrawOpCount(mWindow);

    ShowWindow(mWindow);
    EXPECT_EQ(2, gPaneDraws);  // only the visible pane
    ASSERT_GT(HarnessDrawOpCount(mWindow), before);
    HarnessDrawOp erase = Op(mWindow, before);
    EXPECT_EQ((UInt32)kHarnessDrawErase, erase.operation);
    // The erase covers the whole content, 200 high and 300 wide, in local coordinates rather than
    // at the window's place on screen.
    ExpectRect(erase.rect, 0, 0, 200, 300);
    // After the erase at before come the pane's redraw and then the paint by its procedure, at
    // before + 1 and before + 2.
    EXPECT_EQ(pane, Op(mWindow, before + 1).control);
    EXPECT_EQ((UInt32)kHarnessDrawPaint, Op(mWindow, before + 2).operation);

    UInt32 shown = HarnessDrawOpCount(mWindow);
    ShowWindow(mWindow);
    EXPECT_EQ(shown, HarnessDrawOpCount(mWindow));
    // Hiding the window makes the next ShowWindow a fresh appearance, so the visible pane is drawn
    // a third time.
    HideWindow(mWindow);
    ShowWindow(mWindow);
    EXPECT_EQ(3, gPaneDraws);
}

// A global, because the draw procedure is handed just a control and a part and has no parameter
// for data of the caller's own.
WindowRef gDoomed = NULL;

void DisposingDraw(ControlRef, SInt16)
{
    DisposeWindow(gDoomed);
}

TEST_F(DrawingTest, PortsOfDisposedWindowsAreNeverDrawnInto)
{
    // An importer aimed at a window that went away answers a status.
    std::string path = Temp("gone.tif");
    WriteTiff(path, 4, 4);
    Handle url = URLHandle(path);
    ComponentInstance importer = NULL;
    ASSERT_EQ(noErr, GetGraphicsImporterForDataRef(url, URLDataHandlerSubType, &importer));
    // The importer is used after its data reference is disposed of, so it may not depend on the
    // handle.
    DisposeHandle(url);
    Rect bounds = { 0, 0, 50, 50 };
    WindowRef other = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &other));
    // The importer now holds the port of a second window, while the current port is still that of
    // mWindow. The context begun below refers to the second window too, so disposing of it leaves
    // both pointing at a port that is gone.
    GraphicsImportSetGWorld(importer, GetWindowPort(other), NULL);
    CGContextRef context = NULL;
    ASSERT_EQ(noErr, QDBeginCGContext(GetWindowPort(other), &context));
    DisposeWindow(other);
    EXPECT_EQ(paramErr, GraphicsImportDraw(importer));
    CloseComponent(importer);
    CFStringRef t = Str("x");
    Rect box = { 0, 0, 10, 10 };
    // Unlike the importer, the text box answers noErr for a port that is gone and draws nothing.
    // Had it fallen back on the current port, the count of mWindow's records at the end of the
    // test would be higher than 1.
    EXPECT_EQ(noErr, DrawThemeTextBox(t, kThemeSystemFont, kThemeStateActive, false, &box, teFlushLeft, context));
    CFRelease(t);
    // The port no longer exists, so NULL is passed in its place; the context still has to be
    // ended.
    QDEndCGContext(NULL, &context);

    // A draw procedure that disposes of the window whose port was current.
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &gDoomed));
    // The pane belongs to mWindow but the current port is that of the doomed window. Draw1Control
    // switches ports for the pane, and the port it would go back to disappears during the draw, so
    // it has to end with no port.
    SetPort(GetWindowPort(gDoomed));
    Rect r = { 10, 10, 30, 50 };
    ControlRef pane = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &pane));
    ControlUserPaneDrawUPP draw = DisposingDraw;
    SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw);
    Draw1Control(pane);
    GrafPtr port = (GrafPtr)1;
    GetPort(&port);
    EXPECT_EQ(nullptr, port);
    PaintRect(&r);
    EXPECT_EQ(1u, HarnessDrawOpCount(mWindow));  // the control redraw only
}

TEST(ThemeTextTest, MetricIsFixedPerCharacter)
{
    CFStringRef s = Str("Defaults");
    Point size = { 0, 0 };
    SInt16 baseline = 0;
    ASSERT_EQ(noErr, GetThemeTextDimensions(s, kThemeSystemFont, kThemeStateActive, false, &size, &baseline));
    // Each character counts 7 px in the system font and 6 px in the small one, whatever the
    // letter, so the eight letters give 56 and 48.
    EXPECT_EQ(8 * 7, size.h);
    EXPECT_EQ(16, size.v);
    // The baseline is negative because it is measured upwards from the bottom of the text.
    EXPECT_EQ(-3, baseline);
    ASSERT_EQ(noErr, GetThemeTextDimensions(s, kThemeSmallSystemFont, kThemeStateActive, false, &size, &baseline));
    EXPECT_EQ(8 * 6, size.h);
    EXPECT_EQ(14, size.v);
    // Wrapping 8 characters of 7 px into 30 px: 4 per line, 2 lines.
    size.h = 30;
    size.v = 0;
    // With wrapping on, size.h is also an input, the width to wrap to. 30 / 7 leaves room for 4
    // characters, so the result shrinks to 4 x 7 = 28 wide and two lines of 16 make 32. NULL is
    // accepted for a baseline nobody wants.
    ASSERT_EQ(noErr, GetThemeTextDimensions(s, kThemeSystemFont, kThemeStateActive, true, &size, NULL));
    EXPECT_EQ(28, size.h);
    EXPECT_EQ(32, size.v);
    CFRelease(s);

    // The ellipsis takes one character's width. 35 px hold five characters, so four letters remain
    // beside it, split two and two for truncMiddle. Exactly 56 px fit all eight letters and
    // nothing is cut. At 3 px not even one character fits, yet the ellipsis stays.
    struct Case {
        TruncCode where;
        SInt16 width;
        const char* expected;
        bool truncated;
    };
    const Case cases[] = {
        { truncEnd, 56, "Defaults", false },
        { truncEnd, 35, "Defa\xe2\x80\xa6", true },
        { truncMiddle, 35, "De\xe2\x80\xa6ts", true },
        { truncEnd, 3, "\xe2\x80\xa6", true },
    };
    for (const Case& c : cases) {
        // Truncation edits the string in place, so each case needs a mutable copy of its own.
        CFMutableStringRef m = CFStringCreateMutableCopy(NULL, 0, CFSTR("Defaults"));
        // Starting from the opposite of the expected answer makes a call that never sets the flag
        // fail.
        Boolean truncated = !c.truncated;
        ASSERT_EQ(noErr, TruncateThemeText(m, kThemeSystemFont, kThemeStateActive, c.width, c.where, &truncated));
        char buffer[64];
        CFStringGetCString(m, buffer, sizeof(buffer), kCFStringEncodingUTF8);
        EXPECT_STREQ(c.expected, buffer) << c.width;
        EXPECT_EQ(c.truncated, truncated != 0) << c.width;
        CFRelease(m);
    }
}

TEST_F(DrawingTest, TiffThroughTheImporterReportsBoundsAndDrawsIntoThePort)
{
    std::string path = Temp("page.tif");
    WriteTiff(path, 30, 40);
    Handle url = URLHandle(path);
    ComponentInstance importer = NULL;
    ASSERT_EQ(noErr, GetGraphicsImporterForDataRef(url, URLDataHandlerSubType, &importer));
    DisposeHandle(url);
    Rect natural;
    ASSERT_EQ(noErr, GraphicsImportGetNaturalBounds(importer, &natural));
    // Natural bounds start at 0, 0 and give the height before the width: the 30 x 40 picture is 40
    // down and 30 across.
    ExpectRect(natural, 0, 0, 40, 30);
    // The same 40 x 30 size moved to 50, 100. No port is given to the importer in this test, so
    // the picture goes into the current one, set in SetUp.
    Rect where = { 50, 100, 90, 130 };
    EXPECT_EQ(noErr, GraphicsImportSetBoundsRect(importer, &where));
    EXPECT_EQ(noErr, GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlpha, NULL));
    EXPECT_EQ(noErr, GraphicsImportDraw(importer));
    EXPECT_EQ(noErr, CloseComponent(importer));
    // After the first close the instance is stale; closing it again or drawing with it answers an
    // error and adds no record, as the count of 1 below confirms.
    EXPECT_EQ((OSErr)badComponentInstance, CloseComponent(importer));
    EXPECT_EQ(badComponentInstance, GraphicsImportDraw(importer));
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawImage, op.operation);
    ExpectRect(op.rect, 50, 100, 90, 130);
    EXPECT_EQ(graphicsModeStraightAlpha, op.graphicsMode);

    // Missing, damaged and foreign data give a status and no importer.
    std::string damaged = Temp("damaged.tif");
    {
        // The inner block ends the stream's life, so the file is flushed and closed before the
        // importer opens it.
        std::ofstream out(damaged, std::ios::binary);
        out << "II*\0garbage that is no directory";
    }
    struct Case {
        std::string path;
        OSErr status;
    };
    const Case cases[] = { { TempPath("missing.tif"), fnfErr }, { damaged, (OSErr)noCodecErr } };
    for (const Case& c : cases) {
        Handle h = URLHandle(c.path);
        // The made-up value proves that a failing call stores NULL instead of leaving the variable
        // as it was.
        importer = (ComponentInstance)1;
        EXPECT_EQ(c.status, GetGraphicsImporterForDataRef(h, URLDataHandlerSubType, &importer)) << c.path;
        EXPECT_EQ(nullptr, importer);
        DisposeHandle(h);
    }
    Handle h = URLHandle(path);
    // The handle still names the good TIFF from the start of the test, so the data reference type
    // alone causes the refusal.
    EXPECT_EQ((OSErr)badDataRefType, GetGraphicsImporterForDataRef(h, 'alis', &importer));
    DisposeHandle(h);

    // Headers claiming more pixels than we decode are refused before any
    // pixel memory is taken.
    const unsigned char hugeTiff[] = {
        'I', 'I', 42, 0, 8, 0, 0, 0, 6, 0,
        0x00, 0x01, 4, 0, 1, 0, 0, 0, 0x10, 0x27, 0, 0,  // width 10000
        0x01, 0x01, 4, 0, 1, 0, 0, 0, 0x10, 0x27, 0, 0,  // height 10000
        0x02, 0x01, 3, 0, 1, 0, 0, 0, 8, 0, 0, 0,        // 8 bits
        0x06, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,        // grey
        0x11, 0x01, 4, 0, 1, 0, 0, 0, 90, 0, 0, 0,       // strip at 90
        0x17, 0x01, 4, 0, 1, 0, 0, 0, 0x00, 0xE1, 0xF5, 0x05,
        0, 0, 0, 0,
    };
    const unsigned char hugePng[] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 6, 0, 0, 0 };
    struct Bytes {
        const unsigned char* data;
        size_t size;
    };
    // These pictures are passed as bytes in a handle, not as a URL. The handle's size is the
    // length of the data, so no terminating zero is added as URLHandle does.
    const Bytes pictures[] = { { hugeTiff, sizeof(hugeTiff) }, { hugePng, sizeof(hugePng) } };
    for (const Bytes& b : pictures) {
        Handle bytes = NewHandle((Size)b.size);
        memcpy(*bytes, b.data, b.size);
        importer = (ComponentInstance)1;
        EXPECT_EQ((OSErr)noCodecErr, GetGraphicsImporterForDataRef(bytes, HandleDataHandlerSubType, &importer));
        EXPECT_EQ(nullptr, importer);
        DisposeHandle(bytes);
    }
}

TEST_F(DrawingTest, RenderedPngHasTheWindowSizeAndShowsWhatWasDrawn)
{
    std::string tiff = Temp("pic.tif");
    WriteTiff(tiff, 20, 10);
    Handle url = URLHandle(tiff);
    ComponentInstance importer = NULL;
    ASSERT_EQ(noErr, GetGraphicsImporterForDataRef(url, URLDataHandlerSubType, &importer));
    DisposeHandle(url);
    // 10 high and 20 wide, the picture's own size, so nothing is scaled: x 200 to 209 is the red
    // half and 210 to 219 the blue one.
    Rect where = { 100, 200, 110, 220 };
    GraphicsImportSetBoundsRect(importer, &where);
    // The importer has a port of its own and the current port is cleared next, so the draw must
    // use the importer's.
    GraphicsImportSetGWorld(importer, GetWindowPort(mWindow), NULL);
    SetPort(NULL);
    ASSERT_EQ(noErr, GraphicsImportDraw(importer));
    CloseComponent(importer);
    SetPort(GetWindowPort(mWindow));
    const RGBColor green = { 0, 0xFFFF, 0 };
    RGBForeColor(&green);
    Rect box = { 10, 10, 30, 30 };
    PaintRect(&box);

    // Controls are painted too.
    Rect r = { 150, 10, 172, 110 };
    ControlRef field = NULL;
    CFStringRef text = Str("1.25");
    ASSERT_EQ(noErr, CreateEditUnicodeTextControl(mWindow, &r, text, false, NULL, &field));
    CFRelease(text);
    Rect c = { 150, 150, 170, 250 };
    ControlRef check = NULL;
    CFStringRef title = Str("Align");
    ASSERT_EQ(noErr, CreateCheckBoxControl(mWindow, &c, title, 1, true, &check));
    CFRelease(title);

    std::string png = Temp("window.png");
    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, png.c_str()));
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
    EXPECT_EQ(300, cairo_image_surface_get_width(surface));
    EXPECT_EQ(200, cairo_image_surface_get_height(surface));
    // Cairo wants a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels. The
    // mask drops the top byte, leaving red, green and blue in that order.
    auto pixel = [&](int x, int y) { return ((const uint32_t*)(data + y * stride))[x] & 0xFFFFFF; };
    EXPECT_EQ(0x00FF00u, pixel(20, 20));    // the painted rectangle
    EXPECT_EQ(0xFF0000u, pixel(203, 105));  // the picture's red half
    EXPECT_EQ(0x0000FFu, pixel(217, 105));  // and its blue half
    EXPECT_EQ(0xFFFFFFu, pixel(100, 160));  // the field's white inside
    cairo_surface_destroy(surface);

    // The two failures differ: a path that can't be written gives ioErr, no path at all paramErr.
    EXPECT_EQ(ioErr, HarnessRenderWindow(mWindow, "/nonexistent-dir/x.png"));
    EXPECT_EQ(paramErr, HarnessRenderWindow(mWindow, NULL));
}

// An erase clears to the window's background, not to the port's white,
// until the program chooses a back colour: then it paints that colour.
TEST_F(DrawingTest, RenderedEraseShowsTheWindowBackgroundUntilABackColourIsChosen)
{
    SetPort(GetWindowPort(mWindow));
    const RGBColor red = { 0xFFFF, 0, 0 };
    RGBForeColor(&red);
    Rect painted = { 10, 10, 50, 110 };
    PaintRect(&painted);
    // Both erased shapes lie inside the painted rectangle, so a red margin is left around them to
    // show that the erase kept to its bounds.
    Rect erased = { 20, 20, 40, 60 };
    EraseRect(&erased);
    Rect oval = { 20, 70, 40, 100 };
    EraseOval(&oval);
    Rect second = { 60, 10, 100, 110 };
    PaintRect(&second);
    const RGBColor blue = { 0, 0, 0xFFFF };
    // This affects the erases that follow, not those already recorded. The window is rendered at
    // the end, yet the first rectangle and the oval must still come out in the window background.
    RGBBackColor(&blue);
    Rect chosen = { 70, 20, 90, 60 };
    EraseRect(&chosen);

    std::string png = Temp("erase.png");
    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, png.c_str()));
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(surface));
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](int x, int y) { return ((const uint32_t*)(data + y * stride))[x] & 0xFFFFFF; };
    const uint32_t background = pixel(250, 150);  // never drawn on
    // If the window background were white, the checks below could not tell it from the port's
    // white back colour.
    EXPECT_NE(0xFFFFFFu, background);
    EXPECT_EQ(0xFF0000u, pixel(15, 15));       // the paint around the erase
    EXPECT_EQ(background, pixel(30, 30));      // erased to the background
    // The oval spans h 70 to 100 and v 20 to 40, so 85, 30 is its centre; near the corners of that
    // rectangle the red would remain.
    EXPECT_EQ(background, pixel(85, 30));      // the oval too
    EXPECT_EQ(0x0000FFu, pixel(30, 80));       // the chosen back colour
    // Row 95 lies below the blue rectangle, which ends at 90, and above the end of the red one at
    // 100.
    EXPECT_EQ(0xFF0000u, pixel(100, 95));
    cairo_surface_destroy(surface);
    // The record keeps the port's colours as they were.
    HarnessDrawOp op = Op(mWindow, 1);
    EXPECT_EQ((UInt32)kHarnessDrawErase, op.operation);
    // Operation 1 is the first erase. Its record says white although the rendering shows the
    // window background, so the choice between them is not visible in the recorded colour.
    EXPECT_EQ(0xFFFF, op.backColor.green);
}

TEST_F(DrawingTest, PngDrawnThroughACoreGraphicsContextLandsFlippedBackInThePort)
{
    std::string png = Temp("icon.png");
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    cairo_t* cr = cairo_create(icon);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(icon, png.c_str()));
    cairo_surface_destroy(icon);

    // The length passed is that of the path without its terminating zero.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)png.c_str(), (CFIndex)png.size(), false);
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CFRelease(url);
    ASSERT_NE(nullptr, provider);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, NULL, true, kCGRenderingIntentDefault);
    // The provider is released while the image is still needed, so the image has to keep what it
    // uses itself.
    CGDataProviderRelease(provider);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(8u, CGImageGetWidth(image));
    EXPECT_EQ(6u, CGImageGetHeight(image));

    CGContextRef context = NULL;
    ASSERT_EQ(noErr, QDBeginCGContext(GetWindowPort(mWindow), &context));
    EXPECT_EQ(noErr, SyncCGContextOriginWithPort(context, GetWindowPort(mWindow)));
    // The window is 200 high: y 150 from the bottom is 50 from the top.
    CGContextDrawImage(context, CGRectMake(10, 150, 16, 12), image);
    EXPECT_EQ(noErr, QDEndCGContext(GetWindowPort(mWindow), &context));
    // Ending the context also clears the caller's variable, so it can't be used by mistake
    // afterwards.
    EXPECT_EQ(nullptr, context);
    CGImageRelease(image);
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawImage, op.operation);
    // The rectangle covers y 150 to 162 from the bottom. Turned over in a window 200 high, the top
    // is 200 - 162 = 38 and the bottom 200 - 150 = 50. Width and height are those asked for, 16 x
    // 12, not the 8 x 6 of the image.
    ExpectRect(op.rect, 38, 10, 50, 26);

    // Not a PNG, or no file: no image.
    url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)"/nonexistent.png", 16, false);
    // The 16 in the call above is the byte length of the path. The file does not exist, so no
    // provider is made and there is nothing to release but the URL.
    EXPECT_EQ(nullptr, CGDataProviderCreateWithURL(url));
    CFRelease(url);
}

}  // namespace
