// The view's drawing, read back from the operations the window's port
// recorded: toner bars and tray bars against their levels, labels and their
// styles, the status icon and text, hidden toner, bin paper level; and the
// summary lines the model composes from the view.
#include <gtest/gtest.h>

#include <vector>

#include "PDEData.h"
#include "PDE_TonerInfo.h"
#include "PDE_TrayInfo.h"
#include "PrinterInfoProgressHandler.h"
#include "PrinterInfoTestSupport.h"
#include "PrinterInfoThread.h"
#include "UI_PrinterInfo.h"

using namespace pinfo;

namespace {

// The NIB layout: the toner area's bars stand on B = 198 - 5 from L = 12,
// the tray area's first tray ends at 98 + 17 from L = 246.
const short kTonerBottom = 193;
const short kTonerLeft = 12;
const short kTrayBottom0 = 115;
const short kTrayLeft = 246;

const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kRed = { 0xFFFF, 0, 0 };
const RGBColor kGrey = { 0xC000, 0xC000, 0xC000 };
const RGBColor kPaper = { 0xFF00, 0xFF00, 0xFF00 };

// Compares only the top four bits of each component: 0xFFFF and 0xFF00 both give 15, while the
// 0xC000 of kGrey gives 12. Closer shades can count as equal, so kPaper also matches full white.
bool SameColour(const RGBColor& a, const RGBColor& b)
{
    // Classic colours may come with full or 0xFF00 components.
    return (a.red >> 12) == (b.red >> 12) && (a.green >> 12) == (b.green >> 12) && (a.blue >> 12) == (b.blue >> 12);
}

// Sets up a real window from the NIB. FetchAndDraw then builds the view and handler, fetches and
// draws, and the tests read the recorded operations and the control states.
class PrinterInfoDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
        ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(TheBundle(), CFSTR("PDEProject"), &mNib));
        ASSERT_EQ(noErr, CreateWindowFromNib(mNib, CFSTR("PDEMain"), &mWindow));
        ShowWindow(mWindow);
        mSession = Session("Consumables.ppd");
    }

    void TearDown() override
    {
        // The view goes before the handler it was given, and both before the window passed to
        // them. Deleting null does no harm, so tests that never made a handler need no special
        // case.
        delete mView;
        delete mHandler;
        if (mNib != NULL)
            DisposeNibReference(mNib);
        if (mSession != NULL)
            PMRelease(mSession);
        HarnessDisposeAllWindows();
        // The counter belongs to the PDEData class and not to one model, so a summary left
        // half-way would otherwise shift the lines of the next test.
        PDEData::ResetSummaryCounter();
    }

    // A view cleared as the pane clears it, filled by a real fetch, drawn as
    // on the completion command.
    void FetchAndDraw(std::string const& data, bool hideToner = false, bool binPaper = false, bool reachable = true)
    {
        // Overwrites mView and mHandler without deleting them, so a test that calls this twice has
        // to delete the old pair first, as TextStylesOfHeadersAndTrayLevels does.
        mView = new UI_PrinterInfo(mWindow, hideToner, binPaper);
        mHandler = new PrinterInfoProgressHandler(mWindow, NULL);
        mView->SetProgressHandler(mHandler);
        mView->Initialize();
        // Ends with this method. A test that calls Refetch later must start another server or
        // point the port at an unused one.
        TestServer server;
        if (reachable)
            ASSERT_TRUE(server.StartWithText(data));
        else
            setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
        Refetch();
    }

    void Refetch()
    {
        mView->SetAddress("127.0.0.1");
        // Must exist before run is called, or a completion posted early could be missed.
        EventRecorder recorder(mWindow);
        PrinterInfoThread* thread = new PrinterInfoThread(mView, mHandler);
        mView->SetFetching(true);
        thread->run();
        ASSERT_TRUE(recorder.WaitForCompletion());
        delete thread;
        // UpdateUI draws nothing while the fetching flag is set, so the flag has to be cleared
        // first. The recorded operations are dropped in between, so that the list holds just the
        // result of this one draw.
        mView->SetFetching(false);
        HarnessClearDrawOps(mWindow);
        mView->UpdateUI();
    }

    std::vector<HarnessDrawOp> Ops(UInt32 kind)
    {
        std::vector<HarnessDrawOp> ops;
        UInt32 n = HarnessDrawOpCount(mWindow);
        for (UInt32 i = 0; i < n; ++i) {
            HarnessDrawOp op;
            if (HarnessGetDrawOp(mWindow, i, &op) && op.operation == kind)
                ops.push_back(op);
        }
        return ops;
    }

    // The first operation of the kind on exactly that rectangle.
    bool Find(UInt32 kind, short top, short left, short bottom, short right, HarnessDrawOp* out = NULL)
    {
        for (const HarnessDrawOp& op : Ops(kind)) {
            if (op.rect.top == top && op.rect.left == left && op.rect.bottom == bottom && op.rect.right == right) {
                if (out != NULL)
                    *out = op;
                return true;
            }
        }
        return false;
    }

    // Operations of the kind inside the rectangle.
    int CountWithin(UInt32 kind, short top, short left, short bottom, short right)
    {
        // The edges count as inside, which the callers use to leave out what surrounds a fill: a
        // background starting at x + 1 fails a limit of x + 2, and the fill at x + 2 passes.
        int n = 0;
        for (const HarnessDrawOp& op : Ops(kind)) {
            Rect r = op.rect;
            // Lines are judged by their end points, from which a flat rectangle is built. Only
            // from.v gives the height, which suits horizontal lines drawn from left to right.
            if (kind == kHarnessDrawLine) {
                r.top = r.bottom = op.from.v;
                r.left = op.from.h;
                r.right = op.to.h;
            }
            if (r.top >= top && r.left >= left && r.bottom <= bottom && r.right <= right)
                ++n;
        }
        return n;
    }

    ControlRef C(OSType sig, SInt32 id) { return HarnessFindControl(mWindow, sig, id); }

    // Finds labels with signature 0 only; the tests read the 'StaT' texts by hand. The control
    // hands out a reference that the caller must release, so the text is copied into a std::string
    // first.
    std::string LabelText(SInt32 id)
    {
        CFStringRef text = NULL;
        if (GetControlData(C(0, id), 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL) != noErr)
            return "<none>";
        std::string result = Text(text);
        CFRelease(text);
        return result;
    }

    ControlFontStyleRec Style(ControlRef control)
    {
        ControlFontStyleRec rec = {};
        GetControlData(control, 0, kControlFontStyleTag, sizeof(rec), &rec, NULL);
        return rec;
    }

    // Returns -1 if no icon shows, its index if just one does, and 99 for several: with 1 and 3
    // visible, shown goes from -1 to 1 and then to 99, which no test accepts.
    int VisibleIcon()
    {
        int shown = -1;
        for (int i = 0; i < 4; ++i)
            if (IsControlVisible(C('Stat', i)))
                shown = shown == -1 ? i : 99;
        return shown;
    }

    IBNibRef mNib = NULL;
    WindowRef mWindow = NULL;
    PMPrintSession mSession = NULL;
    UI_PrinterInfo* mView = NULL;
    PrinterInfoProgressHandler* mHandler = NULL;
};

}

// The four cases are an empty toner, an unknown level, one just above the warning limit, and one
// over its capacity. The bars stand in the order of the data and not of the attribute numbers, so
// K from ATTR_VPMCV9 comes first.
TEST_F(PrinterInfoDraw, TonerBarsFollowTheirLevels)
{
    FetchAndDraw(DeviceData({}, { { "ATTR_VPMCV9", { 100, 0 } },
                                  { "ATTR_VPMCV6", { 100, -2 } },
                                  { "ATTR_VPMCV7", { 100, 11 } },
                                  { "ATTR_VPMCV8", { 100, 250 } } }));
    ASSERT_EQ(4, mView->GetTonerCount());
    const short b = kTonerBottom;
    struct Bar {
        int level;
        bool red;
        short fillTop;  // 0: no fill
        const char* label;
    };
    // 11: (B-1) + 0.11 x -75 = B - 9.25, truncated; 250 of 100 is full, so
    // the fill stops inside the box's top, not above it.
    const Bar bars[] = { { 0, true, 0, "0" },
                         { -2, true, 0, "???" },
                         { 11, false, (short)(b - 10), "11" },
                         { 100, false, (short)(b - 76), "100" } };
    for (int i = 0; i < 4; ++i) {
        short x = (short)(kTonerLeft + 25 * i);
        HarnessDrawOp op;
        ASSERT_TRUE(Find(kHarnessDrawFrame, b - 78, x, b, x + 15, &op)) << i;
        EXPECT_TRUE(SameColour(op.foreColor, kBlack)) << i;
        EXPECT_EQ(1, op.penWidth);
        ASSERT_TRUE(Find(kHarnessDrawPaint, b - 77, x + 1, b - 1, x + 14, &op)) << i;
        EXPECT_TRUE(SameColour(op.foreColor, bars[i].red ? kRed : kGrey)) << i;
        // With B = 193, level 11 gives 192 - 8.25 = 183.75, cut to 183, and a full bar gives 192 -
        // 75 = 117, one below the background's top at 116. The limit of x + 2 keeps the background
        // out of the count, so only fills remain.
        int fills = CountWithin(kHarnessDrawPaint, b - 77, x + 2, b - 2, x + 13);
        if (bars[i].fillTop == 0) {
            EXPECT_EQ(0, fills) << i;
        } else {
            EXPECT_EQ(1, fills) << i;
            EXPECT_TRUE(Find(kHarnessDrawPaint, bars[i].fillTop, x + 2, b - 2, x + 13)) << i;
        }
        EXPECT_EQ(bars[i].label, LabelText(200 + i)) << i;
        EXPECT_TRUE(IsControlVisible(C(0, 200 + i))) << i;
        ControlFontStyleRec style = Style(C(0, 200 + i));
        // The colour in the record counts only if its mask bit is set, so both are tested. The
        // limit for a red label is 10, which takes in the unknown -2 but not 11.
        bool warning = (style.flags & kControlUseForeColorMask) != 0 && SameColour(style.foreColor, kRed);
        EXPECT_EQ(bars[i].level <= 10, warning) << i;
        EXPECT_TRUE(IsControlVisible(C(0, 500 + i))) << i;
    }
    EXPECT_EQ("K", LabelText(500));
    EXPECT_EQ("Y", LabelText(503));
    // The coloured fill of M is magenta, of Y yellow.
    HarnessDrawOp fill;
    ASSERT_TRUE(Find(kHarnessDrawPaint, b - 10, kTonerLeft + 52, b - 2, kTonerLeft + 63, &fill));
    EXPECT_TRUE(fill.foreColor.red > 0xC000 && fill.foreColor.green < 0x4000 && fill.foreColor.blue > 0xC000);
    // Labels beyond the count stay hidden.
    EXPECT_FALSE(IsControlVisible(C(0, 204)));
    EXPECT_FALSE(IsControlVisible(C(0, 504)));
}

TEST_F(PrinterInfoDraw, TrayBarsStripsAndPaperLines)
{
    FetchAndDraw(DeviceData({ { 100, 100 }, { 100, 0 }, { 100, 9 }, { 100, 10 } }, {}));
    ASSERT_EQ(4, mView->GetTrayCount());
    const short l = kTrayLeft;
    const int levels[] = { 100, 0, 9, 10 };
    for (int i = 0; i < 4; ++i) {
        short b = (short)(kTrayBottom0 + 27 * i);
        HarnessDrawOp op;
        ASSERT_TRUE(Find(kHarnessDrawPaint, b - 12, l, b + 3, l + 105, &op)) << i;
        EXPECT_TRUE(SameColour(op.foreColor, levels[i] > 9 ? kBlack : kRed)) << i;
        ASSERT_TRUE(Find(kHarnessDrawFrame, b - 20, l, b, l + 70)) << i;
        ASSERT_TRUE(Find(kHarnessDrawPaint, b - 19, l + 1, b - 1, l + 69, &op)) << i;
        EXPECT_TRUE(SameColour(op.foreColor, kGrey)) << i;
        int lines = CountWithin(kHarnessDrawLine, b - 19, l + 2, b - 1, l + 68);
        if (levels[i] == 100) {
            ASSERT_TRUE(Find(kHarnessDrawPaint, b - 18, l + 2, b - 2, l + 68, &op));
            EXPECT_TRUE(SameColour(op.foreColor, kPaper));
            // Lines at B-17, B-15 ... B-3.
            EXPECT_EQ(8, lines);
            // The operations keep the order in which they were recorded, and tray 0, the full one,
            // comes first, so the front line is its topmost at 115 - 17 = 98. Steps of 2 from B -
            // 17 to B - 3 give the 8 lines.
            std::vector<HarnessDrawOp> all = Ops(kHarnessDrawLine);
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(b - 17, all.front().from.v);
            EXPECT_EQ(l + 2, all.front().from.h);
            EXPECT_EQ(l + 68, all.front().to.h);
        } else if (levels[i] == 0) {
            EXPECT_EQ(0, lines);
            EXPECT_EQ(0, CountWithin(kHarnessDrawPaint, b - 18, l + 2, b - 2, l + 68));
        }
        EXPECT_EQ("T" + std::to_string(i + 1) + " (Plain)", LabelText(130 + i));
        EXPECT_TRUE(IsControlVisible(C(0, 150 + i)));
    }
    EXPECT_EQ("100%", LabelText(150));
    EXPECT_EQ("0%", LabelText(151));
    EXPECT_EQ(" 9%", LabelText(152));
    EXPECT_EQ("10%", LabelText(153));
    // The tray numbers, white and bold, at (L+95, B).
    int numbers = 0;
    for (const HarnessDrawOp& op : Ops(kHarnessDrawText)) {
        // Position and length pick out the numbers from the other text. numbers is both the count
        // and the next expected index, so the digits must come in the order 1 to 4, at heights
        // 115, 142, 169 and 196.
        if (op.from.h == l + 95 && std::string(op.text).size() == 1) {
            EXPECT_EQ(std::string(1, (char)('1' + numbers)), op.text);
            EXPECT_EQ(kTrayBottom0 + 27 * numbers, op.from.v);
            EXPECT_EQ(bold, op.textFace);
            EXPECT_EQ(10, op.textSize);
            EXPECT_TRUE(op.foreColor.red > 0xF000 && op.foreColor.green > 0xF000);
            ++numbers;
        }
    }
    // Without this count the loop would pass if no number had been drawn at all.
    EXPECT_EQ(4, numbers);
    EXPECT_FALSE(IsControlVisible(C(0, 134)));
}

TEST_F(PrinterInfoDraw, TextStylesOfHeadersAndTrayLevels)
{
    struct Case {
        SInt32 version;
        SInt16 size;
    };
    // The small tray-level style needs both bits 0x1000 and 0x0020.
    const Case cases[] = { { 0x1039, 8 }, { 0x1020, 8 }, { 0x1010, 11 }, { 0x0F39, 11 } };
    // 0x1039 and 0x1020 have both bits and give size 8. 0x1010 lacks 0x0020 and 0x0F39 lacks
    // 0x1000, so both give 11.
    for (const Case& c : cases) {
        HarnessSetSystemVersion(c.version);
        delete mView;
        delete mHandler;
        mView = NULL;
        mHandler = NULL;
        FetchAndDraw(DeviceData({ { 100, 50 } }, {}));
        ControlFontStyleRec level = Style(C(0, 150));
        EXPECT_EQ(c.size, level.size) << std::hex << c.version;
        EXPECT_EQ(teFlushRight, level.just);
    }
    HarnessSetSystemVersion(kNUVGestaltSystemVersion);
    for (SInt32 id : { 1000, 1001 }) {
        ControlFontStyleRec header = Style(C('StaT', id));
        EXPECT_EQ(13, header.size);
        EXPECT_EQ(teCenter, header.just);
    }
    ControlFontStyleRec plain = Style(C('StaT', 1003));
    EXPECT_EQ(13, plain.size);
    EXPECT_EQ(0, plain.flags & kControlUseJustMask);
}

TEST_F(PrinterInfoDraw, StatusIconAndText)
{
    // Connected with an alert: red icon, the alert in red.
    FetchAndDraw(DeviceData({ { 100, 50 } }, {}, "messages 0 \"Ready\" \"Tray 1 low\"\n"));
    EXPECT_EQ(0, VisibleIcon());
    CFStringRef text = NULL;
    ASSERT_EQ(noErr, GetControlData(C('StaT', 1002), 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL));
    EXPECT_EQ("Tray 1 low", Text(text));
    CFRelease(text);
    EXPECT_TRUE(SameColour(Style(C('StaT', 1002)).foreColor, kRed));
    // The icon draws its picture into its own rectangle.
    HarnessClearDrawOps(mWindow);
    Draw1Control(C('Stat', 0));
    Rect icon;
    GetControlBounds(C('Stat', 0), &icon);
    EXPECT_TRUE(Find(kHarnessDrawImage, icon.top, icon.left, icon.bottom, icon.right));
}

TEST_F(PrinterInfoDraw, ConnectedWithoutAlertAndThenUnreachable)
{
    FetchAndDraw(DeviceData({ { 100, 50 } }, { { "ATTR_VPMCV9", { 100, 50 } } }));
    EXPECT_EQ(3, VisibleIcon());
    EXPECT_EQ(1, mView->GetTrayCount());

    // Not connected after the next fetch: grey-clear icon, the status text
    // as it was, no bars.
    setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
    // The same view is cleared and used again, so bars and visible labels from the first fetch
    // have to be gone after this round.
    mView->Initialize();
    Refetch();
    EXPECT_FALSE(mView->IsConnected());
    EXPECT_EQ(1, VisibleIcon());
    CFStringRef text = NULL;
    ASSERT_EQ(noErr, GetControlData(C('StaT', 1002), 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL));
    EXPECT_EQ("Ready", Text(text));
    CFRelease(text);
    // Both bar kinds draw a frame, so an empty list rules out toner and tray bars at once.
    EXPECT_EQ(0u, Ops(kHarnessDrawFrame).size());
    EXPECT_FALSE(IsControlVisible(C(0, 130)));
    EXPECT_FALSE(IsControlVisible(C(0, 200)));
}

TEST_F(PrinterInfoDraw, HiddenTonerShowsOnlyItsText)
{
    FetchAndDraw(DeviceData({ { 100, 50 } }, { { "ATTR_VPMCV9", { 100, 50 } } }), true);
    ControlRef hidden = C('StaT', 1004);
    Rect r;
    GetControlBounds(hidden, &r);
    Rect area;
    GetControlBounds(C('TonR', 1000), &area);
    EXPECT_EQ(area.top, r.top);
    // The text is centred between l and the area's right edge. For an area from 10 to 210 and a
    // text 100 wide, l is 12 and the left edge 12 + (198 - 100) / 2 = 61.
    int l = area.left + 2;
    EXPECT_EQ(l + ((area.right - l) - (r.right - r.left)) / 2, r.left);
    EXPECT_TRUE(IsControlVisible(hidden));
    EXPECT_EQ(0, CountWithin(kHarnessDrawFrame, area.top, area.left, area.bottom, area.right));
    EXPECT_FALSE(IsControlVisible(C(0, 200)));
    EXPECT_FALSE(IsControlVisible(C(0, 500)));
}

TEST_F(PrinterInfoDraw, BinPaperLevelMovesTheTraysAndNamesTheLevels)
{
    Rect before;
    GetControlBounds(C('TraY', 1000), &before);
    Rect name0;
    GetControlBounds(C(0, 130), &name0);
    FetchAndDraw(DeviceData({ { 100, 0 }, { 100, 70 } }, {}), false, true);
    Rect after;
    GetControlBounds(C('TraY', 1000), &after);
    EXPECT_EQ(before.left + 53, after.left);
    EXPECT_EQ(before.top, after.top);
    // Same offsets as without the option, counted from the moved area: the bottom lies 17 below
    // its top, and the bar starts 2 from its left and is 20 high and 70 wide.
    EXPECT_TRUE(Find(kHarnessDrawFrame, after.top + 17 - 20, after.left + 2, after.top + 17, after.left + 72));
    EXPECT_EQ("Tray Empty", LabelText(150));
    EXPECT_EQ("Paper Loaded", LabelText(151));
    Rect moved;
    GetControlBounds(C(0, 130), &moved);
    EXPECT_EQ(name0.left + 53, moved.left);
    // The left edge moves by 53 and the width shrinks by 53, so the right edge stays where it was.
    EXPECT_EQ(name0.right - name0.left - 53, moved.right - moved.left);
}

TEST_F(PrinterInfoDraw, NothingIsDrawnBeforeClearingOrWhileFetching)
{
    // Drawing needs two conditions: the view has been cleared by Initialize, and no fetch is
    // running. Each half of the test breaks one of them.
    mView = new UI_PrinterInfo(mWindow, false, false);
    HarnessClearDrawOps(mWindow);
    mView->UpdateUI();
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
    mView->Initialize();
    mView->SetFetching(true);
    HarnessClearDrawOps(mWindow);
    mView->UpdateUI();
    EXPECT_EQ(0u, HarnessDrawOpCount(mWindow));
}

TEST_F(PrinterInfoDraw, AddressThatDoesNotFitIsNotCut)
{
    mView = new UI_PrinterInfo(mWindow, false, false);
    EXPECT_TRUE(mView->SetAddress("printhost.example"));
    EXPECT_STREQ("printhost.example", mView->GetAddress());
    // 300 characters are refused and 255 are accepted, which take 256 bytes with the terminating
    // zero. A refusal also drops the address set before, so the view does not go on with the old
    // server.
    std::string longName(300, 'a');
    // Cut to the buffer it would name another server: none is kept.
    EXPECT_FALSE(mView->SetAddress(longName.c_str()));
    EXPECT_STREQ("", mView->GetAddress());
    std::string fits(255, 'b');
    EXPECT_TRUE(mView->SetAddress(fits.c_str()));
    EXPECT_EQ(fits, mView->GetAddress());
}

// --- summary ----------------------------------------------------------------------------

namespace {

// Runs one whole enumeration. A line counts only if the call made one and more is still true; the
// call that makes none ends it, and the limit of 20 rounds stops a model that never finishes.
std::vector<std::string> Summary(PDEData& model)
{
    std::vector<std::string> lines;
    for (int guard = 0; guard < 20; ++guard) {
        CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
        CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
        bool more = true;
        bool made = model.GetSummaryLine(title, value, more);
        if (made && more)
            lines.push_back(Text(title) + " = " + Text(value));
        CFRelease(title);
        CFRelease(value);
        if (!made)
            break;
    }
    return lines;
}

}

TEST_F(PrinterInfoDraw, SummaryLines)
{
    FetchAndDraw(DeviceData({ { 100, 50 }, { 200, 20 } }, { { "ATTR_VPMCV6", { 100, 80 } }, { "ATTR_VPMCV9", { 100, -2 } } }));
    PDEData model(mSession, NULL);
    EXPECT_EQ(std::vector<std::string>({ "N/A = N/A" }), Summary(model));
    model.SetView(mView);
    std::vector<std::string> expected = { "Toner Levels = C 80%, K -2%", "T1 (Plain) =  50%", "T2 (Plain) =  10%" };
    EXPECT_EQ(expected, Summary(model));
    // The counter starts over for the next enumeration.
    EXPECT_EQ(expected, Summary(model));
    model.SetView(NULL);
}

TEST_F(PrinterInfoDraw, SummaryWithoutTonerAndWithStaleTrays)
{
    FetchAndDraw(DeviceData({ { 100, 50 }, { 100, 25 }, { 100, 75 } }, {}));
    PDEData model(mSession, NULL);
    model.SetView(mView);
    EXPECT_EQ(std::vector<std::string>({ "N/A = N/A", "T1 (Plain) =  50%", "T2 (Plain) =  25%", "T3 (Plain) =  75%" }),
              Summary(model));
    // The next fetch finds no trays: the three records stay in their slots
    // but are not listed.
    TestServer server;
    ASSERT_TRUE(server.StartWithText(DeviceData({}, {})));
    mView->Initialize();
    Refetch();
    // The record is still there, so the list must go by the tray count; a test for null slots
    // would list three old trays.
    EXPECT_NE((PDE_TrayInfo*)NULL, mView->GetTray(0));
    EXPECT_EQ(std::vector<std::string>({ "N/A = N/A" }), Summary(model));
    model.SetView(NULL);
}
