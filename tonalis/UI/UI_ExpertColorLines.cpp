// The expert colour sheet's connector lines: one user-pane draw routine for
// every 'Line' control, the shapes (bars, arrows, L-shaped connectors and
// two texts), the pen that tells a path in use from one that is not, and the
// operations that show, hide, reset and join lines.
#include "UI_ExpertColor.h"

#include "ExpertColorKeywords.h"
#include "PDEBundle.h"
#include "TonalisItem.h"

// Draws each connector from its control's bounds, its number and the sheet's flags. The Control
// Manager calls one shared routine, which finds the sheet, selects the window's port and hands the
// line to the routine for its group; that routine picks the pen and splits the bounds into bars
// and arrows. Layout works separately by moving the controls, while mLineRects keeps the first
// positions so that moves can be undone. InitializeLineHandlers must therefore run before a line
// is reset or joined.
enum {
    kBarThickness = 5,
    kArrowWidth = 15,
    kArrowHead = 7
};

ControlRef UI_ExpertColor::getLine(short line)
{
    return getControlByID(kExpertLineSignature, line);
}

const Rect* UI_ExpertColor::getLineRect(short line) const
{
    // Slot 0 exists only so that line numbers can index the array directly; it is refused here
    // like any other number out of range.
    if (mLineRects == NULL || line < 1 || line >= kExpertLineCount)
        return NULL;
    return &mLineRects[line];
}

void UI_ExpertColor::RedrawLine(short line)
{
    ControlRef control = getLine(line);
    if (control != NULL)
        Draw1Control(control);
}

void UI_ExpertColor::InitializeLineHandlers()
{
    // A second run would record places that layout has since changed, and the original positions
    // would be lost.
    if (mLineRects != NULL)
        return;
    mLineRects = new Rect[kExpertLineCount];
    // A line absent from the window keeps an empty rectangle instead of uninitialised values.
    for (int i = 0; i < kExpertLineCount; ++i)
        SetRect(&mLineRects[i], 0, 0, 0, 0);
    if (mLineDrawUPP == NULL)
        mLineDrawUPP = NewControlUserPaneDrawUPP(TonalisDrawArrorProc);
    for (short id = 1; id < kExpertLineCount; ++id) {
        ControlRef line = getLine(id);
        if (line == NULL)
            continue;
        GetControlBounds(line, &mLineRects[id]);
        // The tag takes the routine pointer as its data, so both the size and the address passed
        // are those of the pointer variable.
        SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(mLineDrawUPP), &mLineDrawUPP);
        SetControlReference(line, (SRefCon)this);
    }
    // The two text captions share the draw routine but get no recorded rectangle, as they lie
    // beyond the array. They can be drawn but not reset or joined.
    for (short id = 101; id <= 102; ++id) {
        ControlRef line = getLine(id);
        if (line != NULL)
            SetControlData(line, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(mLineDrawUPP), &mLineDrawUPP);
    }
}

void UI_ExpertColor::TonalisDrawArrorProc(ControlRef control, SInt16)
{
    if (gTZUI != NULL)
        gTZUI->DrawLineProc(control);
}

void UI_ExpertColor::setDrawingPen(bool active)
{
    // Acts on the current port and stays in force until the next change, so the port must be
    // selected first and the pen set before each shape. The 16 and true describe a 16-bit colour
    // device.
    SetThemePen(active ? 19 : -4, 16, true);
}

void UI_ExpertColor::DrawHorizontalLine(Rect r)
{
    // Centres the bar in a taller rectangle and leaves a thinner one alone. With top 100 and
    // bottom 115, the bar runs from 100 + (15 - 5) / 2 = 105 to 110.
    if (r.bottom - r.top > kBarThickness) {
        r.top = (short)(r.top + (r.bottom - r.top - kBarThickness) / 2);
        r.bottom = (short)(r.top + kBarThickness);
    }
    PaintRect(&r);
}

void UI_ExpertColor::DrawVerticalLine(Rect r)
{
    // Integer division puts an odd spare pixel on the right: a width of 20 starting at 0 gives a
    // bar from 7 to 12.
    if (r.right - r.left > kBarThickness) {
        r.left = (short)(r.left + (r.right - r.left - kBarThickness) / 2);
        r.right = (short)(r.left + kBarThickness);
    }
    PaintRect(&r);
}

static void PaintPolygon(const Point* points, int count)
{
    // Between OpenPoly and ClosePoly the moves are recorded, not drawn. PaintPoly then fills the
    // outline with the current pen, and KillPoly frees it. Callers repeat the first point at the
    // end to close the shape.
    PolyHandle poly = OpenPoly();
    if (poly == NULL)
        return;
    MoveTo(points[0].h, points[0].v);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].h, points[i].v);
    ClosePoly();
    PaintPoly(poly);
    KillPoly(poly);
}

// Lets corner sums be worked out as int before narrowing to QuickDraw's 16-bit fields. Assigning
// by name matters because Point stores v before h.
static Point P(int h, int v)
{
    Point p;
    p.h = (short)h;
    p.v = (short)v;
    return p;
}

void UI_ExpertColor::DrawHorizontalArrow(Rect r, bool right)
{
    if (!right)
        return;
    // Only shrinks. A rectangle less than 15 high stays as it is, and the shaft, which is the
    // height minus 10, gets thinner with it.
    if (r.bottom - r.top > kArrowWidth) {
        r.top = (short)(r.top + (r.bottom - r.top - kArrowWidth) / 2);
        r.bottom = (short)(r.top + kArrowWidth);
    }
    const int T = r.top, L = r.left, B = r.bottom, R = r.right;
    // For a rectangle 40 wide and 15 high at the origin, the shaft runs from (0,5) to (33,10) and
    // the head from x 33 to its tip at (40,7). The offsets are literal, so changing the constants
    // above does not reshape the arrow.
    Point points[8] = {P(L, T + 5), P(R - 7, T + 5), P(R - 7, T), P(R, T + 7),
                       P(R - 7, B), P(R - 7, B - 5), P(L, B - 5), P(L, T + 5)};
    PaintPolygon(points, 8);
}

void UI_ExpertColor::DrawVerticalArrow(Rect r, bool up)
{
    if (r.right - r.left > kArrowWidth) {
        r.left = (short)(r.left + (r.right - r.left - kArrowWidth) / 2);
        r.right = (short)(r.left + kArrowWidth);
    }
    const int T = r.top, L = r.left, B = r.bottom, R = r.right;
    if (!up) {
        // With a 15 by 40 rectangle at the origin, the shaft spans x 5 to 10 down to y 33 and the
        // tip is at (7,40). The point at T + 5 lies on the shaft's left edge and does not alter
        // the shape.
        Point points[9] = {P(L + 5, T), P(R - 5, T), P(R - 5, B - 7), P(R, B - 7), P(L + 7, B),
                           P(L, B - 7), P(L + 5, B - 7), P(L + 5, T + 5), P(L + 5, T)};
        PaintPolygon(points, 9);
    } else {
        Point points[9] = {P(L + 5, B), P(R - 5, B), P(R - 5, T + 7), P(R, T + 7), P(L + 7, T),
                           P(L, T + 7), P(L + 5, T + 7), P(L + 5, B - 5), P(L + 5, B)};
        PaintPolygon(points, 9);
    }
}

void UI_ExpertColor::DrawText(Rect r, CFStringRef key)
{
    CFStringRef text = PDEBundle::GetLocalizedCFString(key);
    if (text == NULL)
        return;
    CGContextRef context = NULL;
    CGrafPtr port = mWindow != NULL ? GetWindowPort(mWindow) : NULL;
    // The context may be used only if QDBeginCGContext succeeded, and each success needs its
    // matching QDEndCGContext. If there is no port or the call fails, the text is skipped but the
    // string is still released below.
    if (port != NULL && QDBeginCGContext(port, &context) == noErr) {
        DrawThemeTextBox(text, kThemeSmallSystemFont, kThemeStateActive, false, &r, teCenter, context);
        QDEndCGContext(port, &context);
    }
    CFRelease(text);
}

void UI_ExpertColor::DrawEPSText(Rect r)
{
    DrawText(r, CFSTR("EPS"));
}

void UI_ExpertColor::DrawOtherFormatsText(Rect r)
{
    DrawText(r, CFSTR("Other formats"));
}

// Takes top, left, bottom, right, the order of Rect's own fields, whereas SetRect wants left, top,
// right, bottom.
static Rect Sub(int top, int left, int bottom, int right)
{
    Rect r;
    SetRect(&r, (short)left, (short)top, (short)right, (short)bottom);
    return r;
}

// Returns -1 when the control has no readable ID, which DrawLineProc takes as a reason to draw
// nothing.
static SInt32 LineID(ControlRef line)
{
    ControlID id;
    if (GetControlID(line, &id) != noErr)
        return -1;
    return id.id;
}

void UI_ExpertColor::DrawRGBOutput(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    setDrawingPen(mRGBOutputOn);
    switch (LineID(line)) {
    case 3:
        DrawHorizontalLine(r);
        break;
    case 4:
        // An L-shaped path, along the top and then down. In a 60 by 40 rectangle the bar ends at x
        // 55, exactly the right edge of the arrow's shaft (50 to 55), so the corner is flush. The
        // tip stops at y 35.
        DrawHorizontalLine(Sub(r.top, r.left, r.top + 5, r.right - 5));
        DrawVerticalArrow(Sub(r.top, r.right - 15, r.bottom - 5, r.right), false);
        break;
    default:
        DrawVerticalArrow(r, false);
        break;
    }
}

void UI_ExpertColor::DrawRGBSourceNone(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    // This path disappears when unused instead of being drawn with the inactive pen.
    if (!mRGBSourceNone) {
        EraseRect(&r);
        return;
    }
    setDrawingPen(true);
    switch (LineID(line)) {
    case 5: DrawVerticalLine(r); break;
    case 6: DrawHorizontalLine(r); break;
    case 7: DrawVerticalArrow(r, false); break;
    case 101: DrawEPSText(r); break;
    case 102: DrawOtherFormatsText(r); break;
    default: break;
    }
}

void UI_ExpertColor::DrawRGBSimulation(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    setDrawingPen(mRGBSimulationOn);
    switch (LineID(line)) {
    case 8:
        if (mServerFed)
            DrawVerticalArrow(r, false);
        else
            DrawVerticalLine(r);
        break;
    case 9:
        DrawHorizontalLine(r);
        break;
    case 10:
        // Down the left edge, then right. In a rectangle 40 high the bar stops at y 35, level with
        // the lower edge of the arrow's shaft (30 to 35).
        DrawVerticalLine(Sub(r.top, r.left, r.bottom - 5, r.left + 5));
        DrawHorizontalArrow(Sub(r.bottom - 15, r.left, r.bottom, r.right), true);
        break;
    default:
        DrawVerticalLine(r);
        break;
    }
}

void UI_ExpertColor::DrawCMYKSimulation(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    setDrawingPen(true);
    switch (LineID(line)) {
    case 25:
        EraseRect(&r);
        DrawHorizontalLine(r);
        break;
    case 14: {
        DrawVerticalLine(Sub(r.top, r.left, r.bottom, r.left + 5));
        // The branch leaves the bar at mid-height and starts 5 pixels in, where the bar ends. With
        // a height of 40 it occupies y 12 to 27.
        int top = r.top + (r.bottom - r.top - 15) / 2;
        DrawHorizontalArrow(Sub(top, r.left + 5, top + 15, r.right), true);
        break;
    }
    default:
        EraseRect(&r);
        DrawHorizontalArrow(r, true);
        break;
    }
}

void UI_ExpertColor::DrawSpotColorArrow(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    if (LineID(line) == 15) {
        setDrawingPen(true);
        if (mSpotColorsOn) {
            EraseRect(&r);
            DrawHorizontalArrow(r, true);
        } else {
            // A step from lower left to upper right. At 40 high, the bar lies at y 30 to 35, the
            // riser at x 10 to 15 climbs to y 5, and the arrow's shaft continues from x 15 at y 5
            // to 10.
            DrawHorizontalLine(Sub(r.bottom - 10, r.left, r.bottom - 5, r.left + 15));
            DrawVerticalLine(Sub(r.top + 5, r.left + 10, r.bottom - 5, r.left + 15));
            DrawHorizontalArrow(Sub(r.top, r.left + 15, r.top + 15, r.right), true);
        }
        return;
    }
    if (mSpotColorsOn) {
        EraseRect(&r);
        setDrawingPen(true);
    } else {
        setDrawingPen(false);
    }
    DrawHorizontalArrow(r, true);
}

void UI_ExpertColor::DrawPureBlacksArrow(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    setDrawingPen(mPureBlackHandled);
    EraseRect(&r);
    switch (LineID(line)) {
    case 19:
        DrawHorizontalLine(r);
        break;
    case 21:
        // Along the bottom, then up. The bar stops 5 pixels short of the right side, flush with
        // the shaft of an arrow whose tip is 5 pixels below the top.
        DrawHorizontalLine(Sub(r.bottom - 5, r.left, r.bottom, r.right - 5));
        DrawVerticalArrow(Sub(r.top + 5, r.right - 15, r.bottom, r.right), true);
        break;
    default:
        DrawHorizontalArrow(r, true);
        break;
    }
}

void UI_ExpertColor::DrawBlackOverprintArrow(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    setDrawingPen(mPureBlackHandled && mBlackOverprintOn);
    EraseRect(&r);
    if (LineID(line) == 18) {
        DrawVerticalLine(Sub(r.top, r.left, r.bottom - 5, r.left + 5));
        DrawHorizontalArrow(Sub(r.bottom - 15, r.left, r.bottom, r.right), true);
    } else {
        DrawHorizontalLine(Sub(r.bottom - 10, r.left, r.bottom - 5, r.right - 5));
        DrawVerticalArrow(Sub(r.top, r.right - 15, r.bottom - 5, r.right), true);
    }
}

void UI_ExpertColor::DrawRGBSourceArrow(ControlRef line)
{
    Rect r;
    GetControlBounds(line, &r);
    EraseRect(&r);
    setDrawingPen(mPureBlackHandled && mBlackOverprintOn);
    DrawHorizontalArrow(r, true);
}

void UI_ExpertColor::DrawLineProc(ControlRef control)
{
    SInt32 id = LineID(control);
    if (id < 0 || mWindow == NULL)
        return;
    GrafPtr saved = NULL;
    GetPort(&saved);
    // The shapes paint into the current port, which need not be this window's when the callback
    // arrives. The caller's port is put back at the end, so a return added in between must restore
    // it too.
    SetPort((GrafPtr)GetWindowPort(mWindow));
    Rect r;
    GetControlBounds(control, &r);
    switch (id) {
    case 1:
    case 2:
        setDrawingPen(true);
        DrawHorizontalArrow(r, true);
        break;
    case 3:
    case 4:
    case 23:
        DrawRGBOutput(control);
        break;
    case 5:
    case 6:
    case 7:
    case 101:
    case 102:
        DrawRGBSourceNone(control);
        break;
    case 8:
    case 9:
    case 10:
    case 22:
        DrawRGBSimulation(control);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 25:
        DrawCMYKSimulation(control);
        break;
    case 15:
    case 16:
        DrawSpotColorArrow(control);
        break;
    case 17:
    case 19:
    case 21:
        DrawPureBlacksArrow(control);
        break;
    case 18:
    case 20:
        DrawBlackOverprintArrow(control);
        break;
    // A number without its own case, such as 24, is filled as a solid block with no arrowhead. A
    // new line needs a case above to get a shape.
    default:
        setDrawingPen(true);
        EraseRect(&r);
        PaintRect(&r);
        break;
    }
    SetPort(saved);
}

void UI_ExpertColor::ShowUIArrow(short line)
{
    ControlRef control = getLine(line);
    if (control == NULL)
        return;
    // The last argument stops SetControlVisibility from drawing, leaving that to the explicit call
    // after it.
    SetControlVisibility(control, true, false);
    Draw1Control(control);
}

void UI_ExpertColor::HideUIArrow(short line)
{
    ControlRef control = getLine(line);
    if (control == NULL)
        return;
    SetControlVisibility(control, false, false);
    Draw1Control(control);
}

void UI_ExpertColor::EraseLine(short line)
{
    ControlRef control = getLine(line);
    if (control == NULL || mWindow == NULL)
        return;
    GrafPtr saved = NULL;
    GetPort(&saved);
    SetPort((GrafPtr)GetWindowPort(mWindow));
    Rect r;
    GetControlBounds(control, &r);
    EraseRect(&r);
    SetPort(saved);
}

void UI_ExpertColor::setControlRect(short line, bool erase)
{
    const Rect* recorded = getLineRect(line);
    ControlRef control = getLine(line);
    if (recorded == NULL || control == NULL)
        return;
    // Erasing has to come before the move because EraseLine reads the current bounds. Afterwards
    // it would clear the new place and leave the old pixels behind.
    if (erase)
        EraseLine(line);
    SetControlBounds(control, recorded);
}

bool UI_ExpertColor::adjustArrowWidth(short controlID, short line)
{
    ControlRef control = NULL;
    // The server-fed layout prefers its own control but falls back to the ordinary one with the
    // same number.
    if (mServerFed)
        control = getControlByID(kExpertBidiSignature, controlID);
    if (control == NULL)
        control = getControlByID(kExpertSignature, controlID);
    ControlRef arrow = getLine(line);
    if (control == NULL || arrow == NULL)
        return false;
    Rect c, l;
    GetControlBounds(control, &c);
    GetControlBounds(arrow, &l);
    // Only a control that starts at or left of the line can push it. A control ending at x 200
    // sets the line's left edge to 204 while the right edge stays, so the line changes length.
    if (c.left <= l.left && l.left != c.right + 4) {
        l.left = (short)(c.right + 4);
        SetControlBounds(arrow, &l);
        return true;
    }
    return false;
}

void UI_ExpertColor::joinDialogArrows(short first, short second, bool arrow, bool horizontal)
{
    ControlRef a = getLine(first);
    ControlRef b = getLine(second);
    if (a == NULL || b == NULL || getLineRect(first) == NULL || getLineRect(second) == NULL)
        return;
    setControlRect(first, false);
    setControlRect(second, false);
    Rect r;
    // Works from the recorded rectangles, not the current ones, so joining the same pair again
    // gives the same result instead of growing.
    UnionRect(getLineRect(first), getLineRect(second), &r);
    short thickness = arrow ? kArrowWidth : kBarThickness;
    if (horizontal) {
        short height = (short)(r.bottom - r.top);
        // Adjusts in both directions, unlike the drawing routines: a union 25 high is trimmed by 5
        // at each side to reach 15, and one 5 high grows by 5 at each side.
        if (height != thickness) {
            r.top = (short)(r.top + (height - thickness) / 2);
            r.bottom = (short)(r.top + thickness);
        }
    } else {
        short width = (short)(r.right - r.left);
        if (width != thickness) {
            r.left = (short)(r.left + (width - thickness) / 2);
            r.right = (short)(r.left + thickness);
        }
    }
    SetControlBounds(b, &r);
}

void UI_ExpertColor::initializeUIControl(TonalisItem* item, ControlRef control)
{
    if (item == NULL || control == NULL)
        return;
    int row = item->getIndex();
    switch (row) {
    case 1: adjustArrowWidth(201, 2); break;
    case 2: adjustArrowWidth(202, 3); break;
    case 3:
        if (!mServerFed) {
            // The reset comes first because adjustArrowWidth starts from the current bounds, which
            // may remain from an earlier layout.
            setControlRect(12, true);
            adjustArrowWidth(203, 12);
        }
        break;
    case 6:
        setControlRect(13, true);
        adjustArrowWidth(206, 13);
        ShowUIArrow(13);
        break;
    case 7: adjustArrowWidth(207, 16); break;
    case 8: adjustArrowWidth(208, 19); break;
    case 10:
    case 12:
        ShowUIArrow(18);
        ShowUIArrow(20);
        adjustArrowWidth((short)(200 + row), 20);
        break;
    default:
        break;
    }
}

void UI_ExpertColor::adjustHiddenControls()
{
    // Only rows 5, 6 and 10 change lines here. Rows without a control are skipped, so their lines
    // stay as they are.
    for (int row = 1; row <= 11; ++row) {
        ControlRef control = getTonalisUIControl(row);
        if (control == NULL)
            continue;
        bool visible = IsControlVisible(control);
        if (mServerFed) {
            if (row == 10) {
                if (mOverprintHandled) {
                    ShowUIArrow(18);
                    ShowUIArrow(20);
                } else {
                    HideUIArrow(18);
                    HideUIArrow(20);
                }
            } else if (row == 5) {
                if (visible) {
                    ShowUIArrow(23);
                    ShowUIArrow(22);
                    // Undoes the join made while row 5 was hidden. The resets erase what was just
                    // drawn, so the lines are shown again afterwards at their recorded places.
                    setControlRect(23, true);
                    setControlRect(4, true);
                    setControlRect(8, true);
                    ShowUIArrow(4);
                    ShowUIArrow(8);
                    ShowUIArrow(23);
                } else {
                    static const short kLines[] = {22, 8, 9, 10, 23};
                    for (short line : kLines)
                        HideUIArrow(line);
                    joinDialogArrows(23, 4, true, false);
                }
            }
        } else {
            if (row == 5 && visible) {
                joinDialogArrows(23, 4, true, false);
                joinDialogArrows(22, 8, false, false);
                HideUIArrow(23);
                HideUIArrow(22);
            } else if (row == 6) {
                if (visible) {
                    ShowUIArrow(12);
                } else {
                    adjustArrowWidth(203, 13);
                    joinDialogArrows(12, 13, true, true);
                }
            } else if (row == 10 && !visible && !mOverprintHandled) {
                HideUIArrow(18);
                HideUIArrow(20);
            }
        }
    }
}
