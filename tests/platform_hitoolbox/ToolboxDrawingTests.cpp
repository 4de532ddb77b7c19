// Drawing on the headless toolbox: ports recording QuickDraw operations,
// the text metric (measured in the face that draws), static texts that
// wrap, user-pane draw procedures, the graphics importer for TIFF pictures,
// and rendering a window to PNG with what it painted.
#include <Harness/Harness.h>
#include <Harness/HarnessLayout.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>
#include <sys/wait.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The caller owns the string and gives it back with CFRelease. The tests here release it straight
// after the call that takes it, so a window, control or record that shows the text later can't
// lean on this reference.
CFStringRef Str(const char* utf8)
{
    return CFStringCreateWithCString(NULL, utf8, kCFStringEncodingUTF8);
}

std::string TempPath(const char* name)
{
    // The process id keeps two test processes running at once from sharing a file. This builds a
    // name and nothing more: no file is made and none is marked for removal, which is what
    // DrawingTest::Temp adds.
    return "/tmp/nuv-toolbox-" + std::to_string(getpid()) + "-" + name;
}

HarnessDrawOp Op(WindowRef w, UInt32 index)
{
    HarnessDrawOp op;
    // Zeroed first, so a failed lookup hands back a record of zeros and the field checks that
    // follow fail plainly instead of reading stack garbage. The lookup is checked with EXPECT
    // because gtest's ASSERT macros can't be used in a function that returns a value.
    memset(&op, 0, sizeof(op));
    EXPECT_TRUE(HarnessGetDrawOp(w, index, &op)) << index;
    return op;
}

// The arguments follow the field order of Rect, top, left, bottom, right, so they can be compared
// at sight with an initialiser. { 20, 30, 98, 45 } is thus 78 high and 15 wide.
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
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on
    // and fails again when it opens the picture.
    ASSERT_NE(nullptr, tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint16_t extra[] = { EXTRASAMPLE_ASSOCALPHA };
    // libtiff takes this tag as a count and an array. It declares the fourth sample as alpha
    // already multiplied into the colours; with every alpha at 255 the stored colours are the same
    // either way.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    // The whole picture is one strip, so the rows go in from top to bottom without any strip
    // arithmetic.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<uint8_t> row(width * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The halves split by integer division: at width 20 columns 0 to 9 are red and 10 to
            // 19 blue, and an odd width gives the extra column to blue.
            bool right = x >= width / 2;
            row[x * 4 + 0] = right ? 0 : 255;
            row[x * 4 + 1] = 0;
            row[x * 4 + 2] = right ? 255 : 0;
            row[x * 4 + 3] = 255;
        }
        ASSERT_EQ(1, TIFFWriteScanline(tif, row.data(), y, 0));
    }
    // Closing writes the directory that makes the file a readable TIFF, so no test may open the
    // path before this helper returns.
    TIFFClose(tif);
}

Handle URLHandle(const std::string& path)
{
    std::string url = "file://" + path;
    Handle h = NewHandle((Size)url.size() + 1);
    memcpy(*h, url.c_str(), url.size() + 1);
    return h;
}

// Gives each test a fresh window whose port is current, and cleans up windows and files
// afterwards. The window is created but not shown, which the test on showing a hidden window
// depends on.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 200 high and 300 wide on screen. The tests draw in the window's own coordinates, so they
        // see 0, 0, 200, 300, and the rendered PNG has that size.
        Rect bounds = { 40, 40, 240, 340 };
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow));
        SetPort(GetWindowPort(mWindow));
    }
    // Runs also when an ASSERT ended the test body early. A test may have disposed of mWindow
    // itself, so it isn't disposed of by name here.
    void TearDown() override
    {
        HarnessDisposeAllWindows();
        for (const std::string& p : mFiles)
            unlink(p.c_str());
    }
    // The path is noted before any file exists, so the file goes away even if the test stops
    // halfway. Removing a path that was never written fails quietly. The string comes back as a
    // copy and stays good when mFiles grows.
    std::string Temp(const char* name)
    {
        mFiles.push_back(TempPath(name));
        return mFiles.back();
    }
    WindowRef mWindow = NULL;
    std::vector<std::string> mFiles;
};

TEST_F(DrawingTest, PortsRecordOperationsWithTheirGeometryColourPenAndText)
{
    const RGBColor grey = { 0xC000, 0xC000, 0xC000 };
    Rect bar = { 20, 30, 98, 45 };
    // Pen, colour, size and face are changed between the operations on purpose: each record must
    // hold the port's state at the time of its call, not the state at the end.
    PenSize(2, 3);
    ForeColor(blackColor);
    FrameRect(&bar);
    RGBForeColor(&grey);
    // Back to a 1 x 1 pen, which the record of the paint shows while that of the frame keeps 2 x
    // 3.
    PenNormal();
    Rect inside = bar;
    // One pixel in on every side turns { 20, 30, 98, 45 } into { 21, 31, 97, 44 }.
    InsetRect(&inside, 1, 1);
    PaintRect(&inside);
    BackColor(whiteColor);
    EraseRect(&bar);
    // Moving the pen records nothing. The calls so far and below make five operations: frame,
    // paint, erase, line and text.
    MoveTo(10, 150);
    LineTo(60, 150);
    TextSize(11);
    TextFace(bold);
    MoveTo(5, 180);
    // A Pascal string: the first byte is the length, 6, and the letters start at tray + 1. That is
    // why TextWidth below gets tray + 1 as its text and tray[0] as its count.
    const unsigned char tray[] = "\x06Tray 1";
    DrawString(tray);
    Point pen;
    GetPen(&pen);
    // The pen moves on by the text's width in the port's size and face.
    const short width = TextWidth(tray + 1, 0, tray[0]);
    EXPECT_EQ(width, StringWidth(tray));
    EXPECT_EQ(5 + width, pen.h);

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
    // Baseline 180, line 14 high with 2 below the baseline, as wide as measured.
    ExpectRect(text.rect, 168, 5, 182, (short)(5 + width));

    // Without a port nothing is recorded.
    SetPort(NULL);
    PaintRect(&bar);
    EXPECT_EQ(5u, HarnessDrawOpCount(mWindow));
    HarnessClearDrawOps(mWindow);
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
    // With the record cleared, index 0 is already past the end, so the lookup answers false.
    EXPECT_FALSE(HarnessGetDrawOp(mWindow, 0, NULL));

    // A disposed window's port is no longer current.
    SetPort(GetWindowPort(mWindow));
    DisposeWindow(mWindow);
    // Set to a value that is no port, so a NULL afterwards can only have been written by GetPort.
    GrafPtr port = (GrafPtr)1;
    GetPort(&port);
    EXPECT_EQ(nullptr, port);
    // No window is left to count operations in; the point is that drawing without a port returns.
    PaintRect(&bar);
}

TEST_F(DrawingTest, PolygonsThemePensAndTextBoxesInAContext)
{
    // A right arrow 40 x 15: the polygon's points, not lines, are recorded.
    SetThemePen(kThemeBrushFocusHighlight, 16, true);
    // From here to ClosePoly the pen's moves collect points instead of drawing, so the count is
    // still 0 once the polygon is closed.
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
    PaintPoly(poly);
    // The polygon is gone before its record is read, so the record must hold the points itself.
    KillPoly(poly);
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawPaintPoly, op.operation);
    // One point from MoveTo and seven from LineTo, the last repeating the first. Index 3 is the
    // arrow's tip at h 40, v 7.
    ASSERT_EQ(8u, op.pointCount);
    EXPECT_EQ(40, op.points[3].h);
    EXPECT_EQ(7, op.points[3].v);
    // The record's rectangle is the box around all points: v runs from 0 to 15 and h from 0 to 40.
    ExpectRect(op.rect, 0, 0, 15, 40);
    EXPECT_EQ(0x6666, op.foreColor.green);
    // A theme pen sets the port's fore colour, so it can be read back without drawing anything.
    SetThemePen(kThemeBrushSecondaryHighlightColor, 16, true);
    RGBColor pen;
    GetForeColor(&pen);
    EXPECT_EQ(0xAAAA, pen.red);

    // A text box given a context goes to the context's port.
    SetPort(NULL);
    CGContextRef context = NULL;
    ASSERT_EQ(noErr, QDBeginCGContext(GetWindowPort(mWindow), &context));
    Rect box = { 100, 10, 120, 90 };
    CFStringRef eps = Str("EPS");
    EXPECT_EQ(noErr, DrawThemeTextBox(eps, kThemeSmallSystemFont, kThemeStateActive, false, &box, teCenter, context));
    CFRelease(eps);
    QDEndCGContext(GetWindowPort(mWindow), &context);
    // One for the polygon and one for the text box, which reached the window although no port was
    // current.
    ASSERT_EQ(2u, HarnessDrawOpCount(mWindow));
    op = Op(mWindow, 1);
    EXPECT_EQ((UInt32)kHarnessDrawTextBox, op.operation);
    EXPECT_STREQ("EPS", op.text);
    EXPECT_EQ(teCenter, op.textJust);
    // The size comes from the small system font named in the call; the port's own text size was
    // never set in this test.
    EXPECT_EQ(11, op.textSize);
    ExpectRect(op.rect, 100, 10, 120, 90);
}

// A draw procedure gets only the control and a part code, so it reports to the test through
// globals. They outlive a test, and each test that counts draws must set gPaneDraws to 0 first.
int gPaneDraws = 0;
GrafPtr gPortWhileDrawing = NULL;

// Counts the call, notes which port is current and fills the control's bounds. Each run therefore
// leaves one paint operation in the current port, right behind the record of the control itself.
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
    ASSERT_EQ(noErr, SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    // With no current port, the pane can only land in the window if Draw1Control sets the port
    // itself.
    SetPort(NULL);
    Draw1Control(pane);
    EXPECT_EQ(1, gPaneDraws);
    EXPECT_EQ(GetWindowPort(mWindow), gPortWhileDrawing);
    GrafPtr after = (GrafPtr)1;
    GetPort(&after);
    EXPECT_EQ(nullptr, after);  // the caller's port again
    // The control is recorded before its procedure runs, so index 0 is the control and index 1 the
    // paint made by PaneDraw.
    ASSERT_EQ(2u, HarnessDrawOpCount(mWindow));
    EXPECT_EQ((UInt32)kHarnessDrawControl, Op(mWindow, 0).operation);
    EXPECT_EQ(pane, Op(mWindow, 0).control);
    ExpectRect(Op(mWindow, 1).rect, 10, 10, 30, 50);
    HideControl(pane);
    // A hidden control is passed over, so the count stays at 1.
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
    // Both panes share the same bounds and the same procedure. They are told apart by the control
    // in the record and by how often PaneDraw ran.
    ControlRef pane = NULL, hidden = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &pane));
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &hidden));
    ControlUserPaneDrawUPP draw = NewControlUserPaneDrawUPP(PaneDraw);
    ASSERT_EQ(noErr, SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    ASSERT_EQ(noErr, SetControlData(hidden, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw));
    Draw1Control(hidden);  // drawn, then hidden, while the window is off screen
    HideControl(hidden);
    EXPECT_EQ(1, gPaneDraws);
    // The number of operations so far is also the index of the first one that ShowWindow will add.
    UInt32 before = HarnessDrawOpCount(mWindow);

    ShowWindow(mWindow);
    EXPECT_EQ(2, gPaneDraws);  // only the visible pane
    ASSERT_GT(HarnessDrawOpCount(mWindow), before);
    // The order matters: the erase comes first, or it would wipe out the controls drawn for this
    // showing. After it come the control at before + 1 and its own paint at before + 2.
    HarnessDrawOp erase = Op(mWindow, before);
    EXPECT_EQ((UInt32)kHarnessDrawErase, erase.operation);
    ExpectRect(erase.rect, 0, 0, 200, 300);
    EXPECT_EQ(pane, Op(mWindow, before + 1).control);
    EXPECT_EQ((UInt32)kHarnessDrawPaint, Op(mWindow, before + 2).operation);

    UInt32 shown = HarnessDrawOpCount(mWindow);
    ShowWindow(mWindow);
    EXPECT_EQ(shown, HarnessDrawOpCount(mWindow));
    // Hiding and showing again counts as coming on screen anew, so the visible pane is drawn a
    // third time.
    HideWindow(mWindow);
    ShowWindow(mWindow);
    EXPECT_EQ(3, gPaneDraws);
}

// The window that DisposingDraw takes away. It is a global for the same reason as the counters
// above: the procedure has no other way to learn of it.
WindowRef gDoomed = NULL;

// Disposes of a window in the middle of Draw1Control, which by then has put aside that window's
// port to restore it later.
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
    // The importer must have taken what it needs from the reference, since the handle goes before
    // the first draw.
    DisposeHandle(url);
    Rect bounds = { 0, 0, 50, 50 };
    WindowRef other = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &other));
    GraphicsImportSetGWorld(importer, GetWindowPort(other), NULL);
    CGContextRef context = NULL;
    ASSERT_EQ(noErr, QDBeginCGContext(GetWindowPort(other), &context));
    // From here both the importer and the context point at a port that no longer exists. Neither
    // may touch it, and neither may fall back to the fixture's window, which the count at the end
    // would show.
    DisposeWindow(other);
    EXPECT_EQ(paramErr, GraphicsImportDraw(importer));
    CloseComponent(importer);
    CFStringRef t = Str("x");
    Rect box = { 0, 0, 10, 10 };
    // The two answer differently: the importer gives paramErr, while text drawn into the dead
    // context gives noErr and leaves no trace.
    EXPECT_EQ(noErr, DrawThemeTextBox(t, kThemeSystemFont, kThemeStateActive, false, &box, teFlushLeft, context));
    CFRelease(t);
    QDEndCGContext(NULL, &context);

    // A draw procedure that disposes of the window whose port was current.
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &gDoomed));
    // The current port belongs to gDoomed while the pane lives in mWindow, so drawing the pane has
    // to switch ports and then finds the earlier one gone.
    SetPort(GetWindowPort(gDoomed));
    Rect r = { 10, 10, 30, 50 };
    ControlRef pane = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(mWindow, &r, 0, &pane));
    // The function is assigned without NewControlUserPaneDrawUPP, so on this toolbox the UPP is an
    // ordinary function pointer.
    ControlUserPaneDrawUPP draw = DisposingDraw;
    SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof(draw), &draw);
    Draw1Control(pane);
    GrafPtr port = (GrafPtr)1;
    GetPort(&port);
    // There is nothing to go back to, so no port is current; a stale pointer here would let the
    // next PaintRect write into freed memory.
    EXPECT_EQ(nullptr, port);
    PaintRect(&r);
    EXPECT_EQ(1u, HarnessDrawOpCount(mWindow));  // the control redraw only
}

// What a text measures in DejaVu Sans (the bold file for bold) at a size,
// read here straight from the file: unhinted, advances in whole pixels.
class FaceFile {
public:
    // A library or file that fails to open leaves its pointers NULL and is not reported here, so a
    // test must check Loaded() before it calls Width. Index 0 is the regular face and index 1 the
    // bold one.
    FaceFile()
    {
        if (FT_Init_FreeType(&mLibrary) != 0)
            return;
        for (int bold = 0; bold < 2; ++bold) {
            FT_Face face = NULL;
            std::string path = std::string("/usr/share/fonts/truetype/dejavu/") +
                               (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
            if (FT_New_Face(mLibrary, path.c_str(), 0, &face) == 0) {
                mFaces[bold] = face;
                mCairo[bold] = cairo_ft_font_face_create_for_ft_face(face, 0);
            }
        }
    }
    // The order is needed: cairo's face uses the FT_Face without owning it, and the FT_Face
    // belongs to the library. So cairo's goes first and the library last.
    ~FaceFile()
    {
        for (int bold = 0; bold < 2; ++bold) {
            if (mCairo[bold] != NULL)
                cairo_font_face_destroy(mCairo[bold]);
            if (mFaces[bold] != NULL)
                FT_Done_Face(mFaces[bold]);
        }
        if (mLibrary != NULL)
            FT_Done_FreeType(mLibrary);
    }
    bool Loaded() const { return mCairo[0] != NULL && mCairo[1] != NULL; }
    // Gives the advance of a UTF-8 text, the distance the pen moves, rather than the extent of its
    // ink. Spaces at the ends therefore count.
    short Width(const char* text, int size, bool bold = false) const
    {
        cairo_matrix_t font, ctm;
        // With the scale in the font matrix and an identity transformation after it, size is the
        // em in pixels.
        cairo_matrix_init_scale(&font, size, size);
        cairo_matrix_init_identity(&ctm);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // Hinted metrics round each glyph's advance to a whole pixel, while hint style none leaves
        // the outlines alone. Without this the sum would carry fractions and could differ from the
        // toolbox by a pixel or more on long texts.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(mCairo[bold ? 1 : 0], &font, &ctm, options);
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(scaled, text, &extents);
        cairo_scaled_font_destroy(scaled);
        cairo_font_options_destroy(options);
        // The advances are whole already; lround guards the conversion against a sum a hair below
        // the integer.
        return (short)lround(extents.x_advance);
    }

private:
    // All start as NULL, so the destructor can tell what was really opened after a partial
    // failure.
    FT_Library mLibrary = NULL;
    FT_Face mFaces[2] = { NULL, NULL };
    cairo_font_face_t* mCairo[2] = { NULL, NULL };
};

// Wraps GetThemeTextDimensions, whose Point works both ways: h goes in as the width to wrap to,
// and comes out as the width of the widest line, with v as the height of all lines. baseline may
// be left NULL.
Point Dimensions(const char* text, ThemeFontID font, bool wrap = false, short width = 0, SInt16* baseline = NULL)
{
    CFStringRef s = Str(text);
    // Point lists v before h, so this is height 0 and the given width.
    Point size = { 0, width };
    EXPECT_EQ(noErr, GetThemeTextDimensions(s, font, kThemeStateActive, wrap, &size, baseline)) << text;
    CFRelease(s);
    return size;
}

TEST(ThemeTextTest, TextIsMeasuredInTheFaceThatDrawsIt)
{
    FaceFile file;
    ASSERT_TRUE(file.Loaded());
    // Checked first, so that a face the toolbox couldn't load shows up as one failure here and not
    // as wrong figures in every case.
    ASSERT_EQ(noErr, HarnessTextFaceStatus());
    // size and bold say which face and size each theme font must amount to; FaceFile measures with
    // them independently of the toolbox. One text is written as two literals because an e directly
    // after \x9f would be read as another hex digit.
    struct Case {
        const char* text;
        ThemeFontID font;
        int size;
        bool bold;
    } const cases[] = {
        { "Defaults", kThemeSystemFont, 13, false },
        { "MM", kThemeSystemFont, 13, false },
        { "CMYK Simulation: SWOP", kThemeSystemFont, 13, false },
        { "Tray 1 (A4 210 x 297 mm)", kThemeSmallSystemFont, 11, false },
        { "Other formats", kThemeSmallEmphasizedSystemFont, 11, true },
        { "OK", kThemeEmphasizedSystemFont, 13, true },
        { "Stra\xc3\x9f" "e \xe2\x80\xa6", kThemeMiniSystemFont, 9, false },
        { "Views", kThemeViewsFont, 12, false },
    };
    for (const Case& c : cases) {
        SInt16 baseline = 0;
        Point size = Dimensions(c.text, c.font, false, 0, &baseline);
        EXPECT_EQ(file.Width(c.text, c.size, c.bold), size.h) << c.text;
        // A line is 3 higher than the size: 13 gives 16, 11 gives 14, 9 gives 12.
        EXPECT_EQ(c.size + 3, size.v) << c.text;
        // The baseline is counted from the bottom of the text and so is negative. Integer division
        // gives -3 for sizes 13 and 12, and -2 for 11 and 9.
        EXPECT_EQ(-(c.size / 4), baseline) << c.text;
    }
    // Capitals take the room they need and narrow letters no more: no
    // width per character.
    EXPECT_GT(Dimensions("MM", kThemeSystemFont).h, Dimensions("ll", kThemeSystemFont).h);
    EXPECT_GT(Dimensions("OK", kThemeEmphasizedSystemFont).h, Dimensions("OK", kThemeSystemFont).h);
    // Widths add up: no kerning between the letters of a text.
    EXPECT_EQ(Dimensions("AVATAR", kThemeSystemFont).h,
              Dimensions("AV", kThemeSystemFont).h + Dimensions("ATAR", kThemeSystemFont).h);
    // An empty text is valid input: noErr, which Dimensions checks, and width 0.
    EXPECT_EQ(0, Dimensions("", kThemeSystemFont).h);
}

TEST(ThemeTextTest, WrappingBreaksAfterTheLastWordThatFits)
{
    const short line = 16;  // the system font's line
    // Measured rather than written down, so the limits sit exactly on the edge: at this width both
    // words fit, and one pixel less pushes the second word down.
    const short twoWords = Dimensions("Colour settings", kThemeSystemFont).h;
    // One pixel under twoWords the long text breaks as Colour, settings could, not be read: still
    // three lines, but now the second is the widest. Width 0 sets no limit, so only line breaks in
    // the text count. CR LF is one break, and the empty line between two of them takes its full
    // height. The space at a break isn't counted in the width.
    struct Case {
        const char* text;
        short width;
        short lines;
        short widest;
    } const cases[] = {
        { "Colour settings", twoWords, 1, twoWords },
        { "Colour settings could not be read", twoWords, 3, twoWords },
        { "Colour settings could not be read", (short)(twoWords - 1), 3,
          Dimensions("settings could", kThemeSystemFont).h },
        { "Colour\nsettings", 0, 2, Dimensions("settings", kThemeSystemFont).h },
        { "Colour\r\n\r\nsettings", 500, 3, Dimensions("settings", kThemeSystemFont).h },
        // A word wider than the line is broken after its last letter that
        // fits, never below one letter a line.
        { "Wwwwww", Dimensions("Www", kThemeSystemFont).h, 2, Dimensions("Www", kThemeSystemFont).h },
        { "Www", 1, 3, Dimensions("W", kThemeSystemFont).h },
    };
    for (const Case& c : cases) {
        Point size = Dimensions(c.text, kThemeSystemFont, true, c.width);
        EXPECT_EQ(c.lines * line, size.v) << c.text << " in " << c.width;
        EXPECT_EQ(c.widest, size.h) << c.text << " in " << c.width;
    }
    // Without wrapping the limit is no limit.
    EXPECT_EQ(line, Dimensions("Colour settings could not be read", kThemeSystemFont, false, 10).v);
}

TEST(ThemeTextTest, TruncationKeepsWhatFitsBesideTheEllipsis)
{
    const char* const text = "Defaults";
    // At exactly its own width the text stays whole and no ellipsis is added.
    const short whole = Dimensions(text, kThemeSystemFont).h;
    // Each width is that of a wanted result, or one pixel less than the next longer one. One pixel
    // short of Defau plus the ellipsis must fall back to Defa. In the middle the odd letter goes
    // to the front: Def and ts would be next after De and ts. At width 3 no letter fits and the
    // ellipsis alone remains, not an empty text.
    struct Case {
        TruncCode where;
        short width;
        const char* expected;
        bool truncated;
    } const cases[] = {
        { truncEnd, whole, "Defaults", false },
        { truncEnd, Dimensions("Defa\xe2\x80\xa6", kThemeSystemFont).h, "Defa\xe2\x80\xa6", true },
        { truncEnd, (short)(Dimensions("Defau\xe2\x80\xa6", kThemeSystemFont).h - 1), "Defa\xe2\x80\xa6", true },
        { truncMiddle, Dimensions("De\xe2\x80\xa6ts", kThemeSystemFont).h, "De\xe2\x80\xa6ts", true },
        { truncMiddle, (short)(Dimensions("Def\xe2\x80\xa6ts", kThemeSystemFont).h - 1), "De\xe2\x80\xa6ts", true },
        { truncEnd, 3, "\xe2\x80\xa6", true },
    };
    for (const Case& c : cases) {
        // The text is shortened in place, so each case needs a fresh copy. Capacity 0 means no
        // limit on its length.
        CFMutableStringRef m = CFStringCreateMutableCopy(NULL, 0, CFSTR("Defaults"));
        // Starts as the opposite of the expected answer, so the check fails if the call doesn't
        // write it.
        Boolean truncated = !c.truncated;
        ASSERT_EQ(noErr, TruncateThemeText(m, kThemeSystemFont, kThemeStateActive, c.width, c.where, &truncated));
        char buffer[64];
        CFStringGetCString(m, buffer, sizeof(buffer), kCFStringEncodingUTF8);
        EXPECT_STREQ(c.expected, buffer) << c.width;
        EXPECT_EQ(c.truncated, truncated != 0) << c.width;
        CFRelease(m);
    }
}

// Every text a rendering painted for the control (NULL: the port's own).
std::vector<HarnessRenderedText> Painted(WindowRef w, ControlRef control)
{
    std::vector<HarnessRenderedText> out;
    // The order of the rendering is kept, and the tests use it: index i of a control's texts is
    // taken as its line i.
    for (UInt32 i = 0; i < HarnessRenderedTextCount(w); ++i) {
        HarnessRenderedText t;
        EXPECT_TRUE(HarnessGetRenderedText(w, i, &t));
        if (t.control == control)
            out.push_back(t);
    }
    return out;
}

// Edges that touch count as inside, so a line that fills its box exactly is not taken as cut.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// A static text wraps at word boundaries to its width (its box is 2 pixels
// in on each side), from the top of its box down, each line placed by the
// justification; its height says how much room the lines need, and a box
// too low for them shows the cut.
TEST_F(DrawingTest, StaticTextWrapsAtWordsAndIsPaintedLineByLine)
{
    const char* const text = "Colour settings could not be read";
    // 102 wide and 60 high. Less 2 pixels on each side, 98 remain for the text, which needs 48 of
    // the 60 in height.
    Rect bounds = { 10, 10, 70, 112 };
    ControlRef label = NULL;
    CFStringRef s = Str(text);
    ASSERT_EQ(noErr, CreateStaticTextControl(mWindow, &bounds, s, NULL, &label));
    CFRelease(s);
    Point wrapped = Dimensions(text, kThemeSystemFont, true, 98);
    ASSERT_EQ(48, wrapped.v) << "three lines in 98 pixels";

    HarnessTextLayout layout;
    ASSERT_TRUE(HarnessGetControlTextLayout(label, &layout));
    EXPECT_EQ(3, layout.lineCount);
    EXPECT_EQ(48, layout.textHeight);
    EXPECT_EQ(wrapped.h, layout.textWidth);
    // Top 10, plus the first line's 16, less the 3 below the baseline: 23.
    EXPECT_EQ(10 + 16 - 3, layout.baseline);
    // In the layout the box is as high as the lines, 10 + 48 = 58. The rendered texts below report
    // the control's full box, down to 70.
    ExpectRect(layout.textBox, 10, 12, 58, 110);
    SInt16 height = 0;
    EXPECT_EQ(noErr, GetControlData(label, 0, kControlStaticTextTextHeightTag, sizeof(height), &height, NULL));
    EXPECT_EQ(48, height);
    // The height follows from the text and the width, so it can be read but not set.
    EXPECT_EQ((OSErr)errDataNotSupported, SetControlData(label, 0, kControlStaticTextTextHeightTag, sizeof(height), &height));

    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, Temp("wrapped.png").c_str()));
    std::vector<HarnessRenderedText> lines = Painted(mWindow, label);
    ASSERT_EQ(3u, lines.size());
    // The space at a break belongs to neither line. Joining the lines with one space each must
    // therefore give back the original text.
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        const HarnessRenderedText& line = lines[i];
        joined += (i > 0 ? " " : "") + std::string(line.text);
        ExpectRect(line.box, 10, 12, 70, 110);
        EXPECT_TRUE(Inside(line.extent, line.box)) << line.text;
        EXPECT_EQ(12, line.extent.left) << line.text;
        // The lines start at 10, 26 and 42.
        EXPECT_EQ(10 + 16 * (short)i, line.extent.top) << line.text;
        EXPECT_EQ(line.measuredWidth, line.drawnWidth) << line.text;
        EXPECT_EQ(line.extent.right - line.extent.left, line.drawnWidth) << line.text;
    }
    EXPECT_EQ(text, joined) << "every word is shown, none twice";

    // Centred lines: each line in the middle of the box.
    ControlFontStyleRec style;
    memset(&style, 0, sizeof(style));
    // Only the justification is marked as set; the zeroed rest of the record then counts as not
    // given, so font and size stay.
    style.flags = kControlUseJustMask;
    style.just = teCenter;
    ASSERT_EQ(noErr, SetControlFontStyle(label, &style));
    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, Temp("centred.png").c_str()));
    for (const HarnessRenderedText& line : Painted(mWindow, label))
        EXPECT_EQ(12 + (98 - line.drawnWidth) / 2, line.extent.left) << line.text;

    // Two lines high: the third line falls outside the box.
    bounds.bottom = 42;
    SetControlBounds(label, &bounds);
    ASSERT_TRUE(HarnessGetControlTextLayout(label, &layout));
    // The height asked for is still that of all three lines, while the box below ends at the
    // control's bottom, 42.
    EXPECT_EQ(48, layout.textHeight);
    ExpectRect(layout.textBox, 10, 12, 42, 110);
    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, Temp("cut.png").c_str()));
    lines = Painted(mWindow, label);
    ASSERT_EQ(3u, lines.size());
    // The third line is still reported, starting at 42, where the box ends. Text that doesn't fit
    // shows up as an extent outside its box, not as a missing line.
    EXPECT_FALSE(Inside(lines[2].extent, lines[2].box));
}

// Texts the program draws are painted as wide as they were measured: a
// string at the pen in the port's size and face, a theme text box centred,
// wrapped to its box when asked.
TEST_F(DrawingTest, DrawnTextsArePaintedAsWideAsTheyWereMeasured)
{
    TextSize(10);
    TextFace(bold);
    MoveTo(20, 30);
    // Split into two literals because the digits would otherwise be read as part of the hex
    // escape. The length byte is 2.
    const unsigned char number[] = "\x02" "12";
    DrawString(number);
    TextFace(normal);
    // 48 high and 100 wide, the width the text is wrapped to further down.
    Rect box = { 50, 10, 98, 110 };
    const char* const text = "Other formats than EPS";
    CFStringRef s = Str(text);
    EXPECT_EQ(noErr, DrawThemeTextBox(s, kThemeSmallSystemFont, kThemeStateActive, true, &box, teCenter, NULL));
    Rect single = { 100, 10, 120, 290 };
    EXPECT_EQ(noErr, DrawThemeTextBox(s, kThemeSmallEmphasizedSystemFont, kThemeStateActive, false, &single, teFlushLeft,
                                      NULL));
    CFRelease(s);
    ASSERT_EQ(noErr, HarnessRenderWindow(mWindow, Temp("drawn.png").c_str()));
    std::vector<HarnessRenderedText> texts = Painted(mWindow, NULL);
    Point wrapped = Dimensions(text, kThemeSmallSystemFont, true, 100);
    // One for DrawString, one for each wrapped line of 14 pixels, and one for the unwrapped box.
    // They come in the order they were drawn, so the first and last entries are known.
    ASSERT_EQ(1u + wrapped.v / 14 + 1u, texts.size());
    // TextWidth measures in the port's present style, and the face was set back to normal after
    // the drawing. Without these two lines the number would be measured in the wrong face.
    TextSize(10);
    TextFace(bold);
    EXPECT_EQ(TextWidth(number + 1, 0, number[0]), texts[0].measuredWidth);
    EXPECT_EQ(20, texts[0].extent.left);
    for (const HarnessRenderedText& t : texts)
        EXPECT_EQ(t.measuredWidth, t.drawnWidth) << t.text;
    // The wrapped lines fill the box's middle, each line centred.
    short top = (short)(50 + (48 - wrapped.v) / 2);
    // Skips the first and last entries, which aren't wrapped lines. If the text took two lines, 28
    // high, they would start at 60 and 74 in the box from 50 to 98.
    for (size_t i = 1; i + 1 < texts.size(); ++i) {
        EXPECT_EQ(top + 14 * (short)(i - 1), texts[i].extent.top) << texts[i].text;
        EXPECT_EQ(10 + (100 - texts[i].drawnWidth) / 2, texts[i].extent.left) << texts[i].text;
        EXPECT_TRUE(Inside(texts[i].extent, box)) << texts[i].text;
    }
    EXPECT_EQ(Dimensions(text, kThemeSmallEmphasizedSystemFont).h, texts.back().measuredWidth);
    EXPECT_STREQ(text, texts.back().text);
}

// Theme text may be measured on any thread, also while the face is first
// loaded, with the same figures as on the main thread.
TEST(ThemeTextTest, MeasuringFromSeveralThreadsGivesTheSameFigures)
{
    const char* const texts[] = { "Connecting to server\xe2\x80\xa6", "Tray 2 (A4 210 x 297 mm)", "MM", "OK" };
    const ThemeFontID fonts[] = { kThemeSystemFont, kThemeSmallSystemFont, kThemeSmallEmphasizedSystemFont,
                                  kThemeMiniSystemFont };
    // One list per thread, all in place before the first thread starts. Each thread writes to its
    // own list only, so no lock is needed here and the outer vector never moves.
    std::vector<std::vector<short>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        // t is copied because the loop changes it while threads run. The rest is taken by
        // reference and outlives the threads, which are joined in this function.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (const char* text : texts)
                    for (ThemeFontID font : fonts) {
                        CFStringRef s = CFStringCreateWithCString(NULL, text, kCFStringEncodingUTF8);
                        Point size = { 0, 0 };
                        // The status isn't checked here; a failed call that left the width at 0
                        // would show up in the comparison on the main thread.
                        GetThemeTextDimensions(s, font, kThemeStateActive, false, &size, NULL);
                        CFRelease(s);
                        seen[t].push_back(size.h);
                    }
        });
    }
    // All threads must be done before their lists are read.
    for (std::thread& thread : threads)
        thread.join();
    // Built with the same nesting as in the threads, 20 rounds x 4 texts x 4 fonts, since the 320
    // widths are compared by position. Measuring here comes after the threads, so it doesn't load
    // the face ahead of them.
    std::vector<short> expected;
    for (int round = 0; round < 20; ++round)
        for (const char* text : texts)
            for (ThemeFontID font : fonts)
                expected.push_back(Dimensions(text, font).h);
    for (const std::vector<short>& widths : seen)
        EXPECT_EQ(expected, widths);
}

// Run in a process of its own (the face is loaded once a process) with the
// face's folder moved to one that does not exist.
TEST(TextFaceTest, AMissingFaceIsAClearErrorNotAnotherMetric)
{
    // This test runs twice: the parent starts its own program again with this variable set, and
    // the child takes this branch. The return at its end keeps the child from starting another
    // child.
    if (getenv("NUV_TEXT_FACE_CHILD") != NULL) {
        EXPECT_EQ(fnfErr, HarnessTextFaceStatus());
        Point size = { 0, 0 };
        EXPECT_EQ(fnfErr, GetThemeTextDimensions(CFSTR("Defaults"), kThemeSystemFont, kThemeStateActive, false, &size,
                                                 NULL));
        CFMutableStringRef m = CFStringCreateMutableCopy(NULL, 0, CFSTR("Defaults"));
        EXPECT_EQ(fnfErr, TruncateThemeText(m, kThemeSystemFont, kThemeStateActive, 10, truncEnd, NULL));
        CFRelease(m);
        Rect bounds = { 40, 40, 100, 200 };
        WindowRef w = NULL;
        // A window can be made without the face; the error appears once something has to be
        // rendered.
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &w));
        EXPECT_EQ(fnfErr, HarnessRenderWindow(w, "/dev/null"));
        DisposeWindow(w);
        return;
    }
    // This test has no fixture to clean up after it, so it removes the file itself.
    std::string err = TempPath("face.err");
    // The path names the parent by its process id because /proc/self would mean the shell that
    // system() starts. The parent waits in system(), so the entry exists throughout. The filter
    // keeps the child to this test case.
    std::string command = "NUV_TEXT_FACE_CHILD=1 NUV_TEXT_FONT_DIR=/nonexistent/fonts /proc/" +
                          std::to_string(getpid()) + "/exe --gtest_filter=TextFaceTest.* >/dev/null 2>" + err;
    int status = system(command.c_str());
    std::ifstream in(err);
    // The extra parentheses around the first argument keep the compiler from reading this line as
    // the declaration of a function.
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(err.c_str());
    // Both parts are needed: a child killed by a signal has no exit status to look at. On failure
    // the child's own error output is shown.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(std::string::npos, said.find("/nonexistent/fonts/DejaVuSans.ttf")) << said;
    // First and last occurrence being the same means the path is named once, although the child
    // asks for the face several times.
    EXPECT_EQ(said.find("/nonexistent/fonts/DejaVuSans.ttf"), said.rfind("/nonexistent/fonts/DejaVuSans.ttf"))
        << "said once: " << said;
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
    // Width 30 and height 40 become right 30 and bottom 40.
    ExpectRect(natural, 0, 0, 40, 30);
    // The same size, moved to 100 across and 50 down.
    Rect where = { 50, 100, 90, 130 };
    EXPECT_EQ(noErr, GraphicsImportSetBoundsRect(importer, &where));
    EXPECT_EQ(noErr, GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlpha, NULL));
    // No port was given to this importer, so the picture goes to the fixture's current port.
    EXPECT_EQ(noErr, GraphicsImportDraw(importer));
    EXPECT_EQ(noErr, CloseComponent(importer));
    // A closed importer is recognised as such by both calls, and the failed draw adds no operation
    // to the one counted below.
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
        std::ofstream out(damaged, std::ios::binary);
        out << "II*\0garbage that is no directory";
    }
    struct Case {
        std::string path;
        OSErr status;
    };
    // The missing file uses TempPath, as there will be nothing to remove.
    const Case cases[] = { { TempPath("missing.tif"), fnfErr }, { damaged, (OSErr)noCodecErr } };
    for (const Case& c : cases) {
        Handle h = URLHandle(c.path);
        // Starts as a value that isn't NULL, so the check below proves that a refusal clears the
        // result.
        importer = (ComponentInstance)1;
        EXPECT_EQ(c.status, GetGraphicsImporterForDataRef(h, URLDataHandlerSubType, &importer)) << c.path;
        EXPECT_EQ(nullptr, importer);
        DisposeHandle(h);
    }
    Handle h = URLHandle(path);
    // The file is a good one; it is refused for the type of the reference alone.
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
    // The size travels with the data because the bytes contain zeros, so no string length could be
    // taken.
    const Bytes pictures[] = { { hugeTiff, sizeof(hugeTiff) }, { hugePng, sizeof(hugePng) } };
    for (const Bytes& b : pictures) {
        Handle bytes = NewHandle((Size)b.size);
        memcpy(*bytes, b.data, b.size);
        importer = (ComponentInstance)1;
        // Here the handle holds the picture itself rather than a URL, as the other handler type
        // says.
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
    // 20 wide from 200, so the red half covers 200 to 209 and the blue half 210 to 219. The two
    // pixels checked later lie well inside, away from the seam.
    Rect where = { 100, 200, 110, 220 };
    GraphicsImportSetBoundsRect(importer, &where);
    // The importer has its own port now, so it must draw although the current port is taken away
    // on the next line.
    GraphicsImportSetGWorld(importer, GetWindowPort(mWindow), NULL);
    SetPort(NULL);
    ASSERT_EQ(noErr, GraphicsImportDraw(importer));
    CloseComponent(importer);
    // Needed again: the colour and the rectangle below go to the current port.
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
    // cairo asks for a flush before the pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Rows are found by stride, in bytes, which may be more than 4 x width. The mask drops the top
    // byte, leaving red, green and blue as 0xRRGGBB.
    auto pixel = [&](int x, int y) { return ((const uint32_t*)(data + y * stride))[x] & 0xFFFFFF; };
    EXPECT_EQ(0x00FF00u, pixel(20, 20));    // the painted rectangle
    EXPECT_EQ(0xFF0000u, pixel(203, 105));  // the picture's red half
    EXPECT_EQ(0x0000FFu, pixel(217, 105));  // and its blue half
    EXPECT_EQ(0xFFFFFFu, pixel(100, 160));  // the field's white inside
    cairo_surface_destroy(surface);

    // A path that can't be written and a missing path are told apart by their status.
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
    // Lies inside the painted rectangle, so red must remain around it, as at 15, 15.
    Rect erased = { 20, 20, 40, 60 };
    EraseRect(&erased);
    Rect oval = { 20, 70, 40, 100 };
    EraseOval(&oval);
    // A second red area for the erase after the back colour was chosen, so both kinds of erase are
    // seen in one picture.
    Rect second = { 60, 10, 100, 110 };
    PaintRect(&second);
    const RGBColor blue = { 0, 0, 0xFFFF };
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
    // If the background were white, the checks below couldn't tell it from an erase to the port's
    // white.
    EXPECT_NE(0xFFFFFFu, background);
    EXPECT_EQ(0xFF0000u, pixel(15, 15));       // the paint around the erase
    EXPECT_EQ(background, pixel(30, 30));      // erased to the background
    EXPECT_EQ(background, pixel(85, 30));      // the oval too
    EXPECT_EQ(0x0000FFu, pixel(30, 80));       // the chosen back colour
    EXPECT_EQ(0xFF0000u, pixel(100, 95));
    cairo_surface_destroy(surface);
    // The record keeps the port's colours as they were.
    HarnessDrawOp op = Op(mWindow, 1);
    // Operation 1 is the first EraseRect. Its back colour is still white, though the picture shows
    // the window's background there: the difference is made in rendering, not in the record.
    EXPECT_EQ((UInt32)kHarnessDrawErase, op.operation);
    EXPECT_EQ(0xFFFF, op.backColor.green);
}

TEST_F(DrawingTest, PngDrawnThroughACoreGraphicsContextLandsFlippedBackInThePort)
{
    std::string png = Temp("icon.png");
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    cairo_t* cr = cairo_create(icon);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_paint(cr);
    // The context is finished before the surface is written out.
    cairo_destroy(cr);
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(icon, png.c_str()));
    cairo_surface_destroy(icon);

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)png.c_str(), (CFIndex)png.size(), false);
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    // The provider is already made, so the URL can go; the same holds for the provider once the
    // image exists.
    CFRelease(url);
    ASSERT_NE(nullptr, provider);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, NULL, true, kCGRenderingIntentDefault);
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
    // Ending clears the caller's pointer, so the context can't be used again by mistake.
    EXPECT_EQ(nullptr, context);
    CGImageRelease(image);
    ASSERT_EQ(1u, HarnessDrawOpCount(mWindow));
    HarnessDrawOp op = Op(mWindow, 0);
    EXPECT_EQ((UInt32)kHarnessDrawImage, op.operation);
    // Drawn at twice its size, 16 x 12. Its lower edge is 200 - 150 = 50 from the top and its
    // upper edge 12 above that, at 38; across it runs from 10 to 26.
    ExpectRect(op.rect, 38, 10, 50, 26);

    // Not a PNG, or no file: no image.
    url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)"/nonexistent.png", 16, false);
    // The URL itself is valid, so it is made and must be released; the missing file shows when the
    // provider is created, before any image is asked for. The 16 above is the length of the path
    // in bytes.
    EXPECT_EQ(nullptr, CGDataProviderCreateWithURL(url));
    CFRelease(url);
}

}  // namespace
