// QuickDraw of the headless toolbox: ports that record what is drawn into
// them, the pen, colours and text state, rectangles, text measured by the
// platform's one metric (TextMetric.h), and control drawing.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

// The vertices in the order they were added, and whether the starting one has been stored yet.
// OpenPoly allocates it, MoveTo and LineTo fill it while gOpenPoly points to it, and KillPoly
// frees it.
struct NUVPolygon {
    std::vector<Point> mPoints;
    bool mStarted;
};

namespace {

// SetPort stores this without a check, so it can outlive its window. Read it through Current(),
// which gives NULL for a port that is gone, and do not dereference it directly.
GrafPtr gCurrentPort = NULL;
// The polygon being defined between OpenPoly and ClosePoly.
NUVPolygon* gOpenPoly = NULL;
// Vertices past this count are dropped without an error, though the pen still moves.
const size_t kMaxPolyPoints = 1024;

// Needs an open polygon: gOpenPoly is dereferenced unchecked, so callers test it first.
void AddPolyPoint(short h, short v)
{
    if (gOpenPoly->mPoints.size() < kMaxPolyPoints) {
        Point p;
        p.h = h;
        p.v = v;
        gOpenPoly->mPoints.push_back(p);
    }
}

const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

// The current port, when it still belongs to an open window.
GrafPtr Current()
{
    return NUVPortIsLive(gCurrentPort) ? gCurrentPort : NULL;
}

// The common path of the rectangle and oval calls. The rectangle is stored as given, even when
// empty, together with the port's state of this moment; the pen stays where it was. Without a live
// port nothing is recorded.
void RecordShape(UInt32 op, const Rect* r)
{
    GrafPtr port = Current();
    if (port == NULL || r == NULL)
        return;
    NUVDrawOp d = NUVMakeOp(port, op);
    d.mRect = *r;
    NUVRecordOp(port, d);
}

// Starts from black and raises whole channels, so yellowColor becomes red 0xFFFF, green 0xFFFF,
// blue 0. A value not listed comes out black.
RGBColor ClassicColor(long color)
{
    RGBColor c = kBlack;
    switch (color) {
    case whiteColor: c = kWhite; break;
    case redColor: c.red = 0xFFFF; break;
    case greenColor: c.green = 0xFFFF; break;
    case blueColor: c.blue = 0xFFFF; break;
    case cyanColor: c.green = c.blue = 0xFFFF; break;
    case magentaColor: c.red = c.blue = 0xFFFF; break;
    case yellowColor: c.red = c.green = 0xFFFF; break;
    default: break;
    }
    return c;
}

// A port size of zero means that none was chosen, and stands for 12 points. It also serves callers
// that have no port.
SInt16 PortTextSize(GrafPtr port)
{
    return (port != NULL && port->mSize > 0) ? port->mSize : 12;
}

// Draws for both DrawString and DrawText: decodes the bytes in the application's encoding, records
// the text at the pen and moves the pen to its end. Bytes that cannot be decoded draw nothing and
// leave the pen alone.
void DrawBytes(const UInt8* bytes, CFIndex count)
{
    GrafPtr port = Current();
    if (port == NULL || bytes == NULL || count < 0)
        return;
    CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, count, NUVGetApplicationEncoding(), false);
    if (s == NULL)
        return;
    SInt16 size = PortTextSize(port);
    NUVDrawOp d = NUVMakeOp(port, kHarnessDrawText);
    d.mText = NUVUTF8(s);
    CFRelease(s);
    SInt32 width = NUVTextWidth(d.mText, size, (port->mFace & bold) != 0);
    // Keeps the pen's new position within a short. With the pen at 32000 and a text 1000 wide, the
    // width is cut to 767 and the pen ends at 32767 instead of wrapping to a negative coordinate.
    if (width > 32767 - port->mPen.h)
        width = 32767 - port->mPen.h;
    d.mFrom = port->mPen;
    d.mTo.v = port->mPen.v;
    d.mTo.h = (short)(port->mPen.h + width);
    d.mRect.left = port->mPen.h;
    d.mRect.right = d.mTo.h;
    // The pen's v is the baseline, so the box goes down by the descent and up from there by one
    // line height. With a baseline of 100, a descent of 3 and a line height of 15 it runs from 88
    // to 103.
    d.mRect.bottom = (short)(port->mPen.v + NUVDescent(size));
    d.mRect.top = (short)(d.mRect.bottom - NUVLineHeight(size));
    // NUVMakeOp copied the port's raw size, which may be zero. The renderer uses the op's size as
    // it is, so the size that was measured with has to replace it.
    d.mSize = size;
    port->mPen = d.mTo;
    NUVRecordOp(port, d);
}

// Only kThemeCurrentPortFont depends on state: its size follows whichever port is current at the
// call. The others are fixed, and an ID not listed gets 13.
SInt16 ThemeFontSize(ThemeFontID font)
{
    switch (font) {
    case kThemeSmallSystemFont:
    case kThemeSmallEmphasizedSystemFont:
    case kThemeLabelFont:
        return 11;
    case kThemeMiniSystemFont:
        return 9;
    case kThemeViewsFont:
    case kThemeApplicationFont:
        return 12;
    case kThemeCurrentPortFont:
        return PortTextSize(Current());
    default:
        return 13;
    }
}

}  // namespace

// ---- ports and records ------------------------------------------------------------

void NUVInitPort(OpaqueGrafPtr* port, OpaqueWindowPtr* window)
{
    port->mWindow = window;
    port->mPen.h = port->mPen.v = 0;
    port->mPenWidth = port->mPenHeight = 1;
    port->mFore = kBlack;
    port->mBack = kWhite;
    // While this is false an erase shows the window's background, although mBack already holds
    // white.
    port->mBackSet = false;
    port->mFont = systemFont;
    // Zero is read as 12 by PortTextSize.
    port->mSize = 0;
    port->mFace = normal;
    port->mOps.clear();
    port->mDropped = 0;
}

// Ports are found by address among the open windows', so that a port whose
// window is gone is never read.
bool NUVPortIsLive(GrafPtr port)
{
    if (port == NULL)
        return false;
    // Each port is a member of its window, so comparing addresses is enough and the pointer passed
    // in is not followed.
    for (OpaqueWindowPtr* w : NUVOpenWindows()) {
        if (&w->mPort == port)
            return true;
    }
    return false;
}

// Clears the current port if it is this one. Otherwise a new window allocated at the same address
// would pass the address check and become current without any SetPort.
void NUVForgetPort(GrafPtr port)
{
    if (gCurrentPort == port)
        gCurrentPort = NULL;
}

GrafPtr NUVCurrentPort()
{
    return Current();
}

// Takes a snapshot of the port's pen, colours and text state, so later changes to the port do not
// alter what was recorded. The port must not be NULL. The rectangle starts empty and both end
// points start at the pen; callers fill in the geometry their op needs.
NUVDrawOp NUVMakeOp(GrafPtr port, UInt32 op)
{
    NUVDrawOp d;
    d.mOp = op;
    memset(&d.mRect, 0, sizeof(d.mRect));
    d.mFrom = d.mTo = port->mPen;
    d.mFore = port->mFore;
    d.mBack = port->mBack;
    d.mWindowBack = !port->mBackSet;
    d.mPenWidth = port->mPenWidth;
    d.mPenHeight = port->mPenHeight;
    d.mFont = port->mFont;
    d.mSize = port->mSize;
    d.mFace = port->mFace;
    d.mJust = 0;
    d.mMode = 0;
    d.mControl = NULL;
    return d;
}

// Appends to the port's log in drawing order, which the renderer relies on when it replays the
// ops.
void NUVRecordOp(GrafPtr port, NUVDrawOp op)
{
    // A full log gives up its older half in one go, so the costly shift at the front happens
    // rarely. A log of 1000 ops would drop 500, add 500 to mDropped and then hold 501 with the new
    // one.
    if (port->mOps.size() >= (size_t)kHarnessMaxDrawOps) {
        size_t half = port->mOps.size() / 2;
        port->mOps.erase(port->mOps.begin(), port->mOps.begin() + (long)half);
        port->mDropped += (UInt32)half;
    }
    port->mOps.push_back(std::move(op));
}

std::string NUVUTF8(CFStringRef s)
{
    if (s == NULL)
        return std::string();
    CFIndex length = CFStringGetLength(s), needed = 0;
    // The first call has no buffer and only counts the bytes needed; the second fills a string of
    // that size. Units that have no UTF-8 form become '?'.
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, NULL, 0, &needed);
    std::string out((size_t)needed, '\0');
    if (needed > 0)
        CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, '?', false, (UInt8*)&out[0], needed, &needed);
    // The second call wrote the number of bytes it really used into needed, so the string is cut
    // to that.
    out.resize((size_t)needed);
    return out;
}

// Copies as much as fits and always ends it with a zero, so size counts the terminator too.
void NUVCopyUTF8(const std::string& text, char* out, size_t size)
{
    if (out == NULL || size == 0)
        return;
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // If the first byte left out is a continuation byte, the cut falls inside a character, so it
    // moves back to that character's start. For the bytes 61 C3 A9 and a size of 3, n goes from 2
    // to 1 and only the 61 is copied.
    while (n > 0 && n < text.size() && ((unsigned char)text[n] & 0xC0) == 0x80)
        --n;
    memcpy(out, text.data(), n);
    out[n] = 0;
}

// Accepts NULL or a port whose window is gone; drawing calls then record nothing until a live port
// is set.
void SetPort(GrafPtr port)
{
    gCurrentPort = port;
}

void GetPort(GrafPtr* outPort)
{
    if (outPort != NULL)
        *outPort = Current();
}

Boolean QDSwapPort(CGrafPtr newPort, CGrafPtr* outOldPort)
{
    // Read before SetPort replaces it. A previous port whose window has closed is reported as
    // NULL.
    GrafPtr old = Current();
    if (outOldPort != NULL)
        *outOldPort = old;
    SetPort(newPort);
    // True when the current port really changed, so a caller can tell whether there is anything to
    // put back.
    return old != newPort;
}

Rect* GetPortBounds(CGrafPtr port, Rect* outRect)
{
    if (outRect == NULL)
        return NULL;
    // Cleared first, so a port that is not live yields an empty rectangle. A live one has its
    // origin at 0, 0: a window spanning 100 to 500 across gives a right edge of 400.
    memset(outRect, 0, sizeof(*outRect));
    if (NUVPortIsLive(port)) {
        outRect->bottom = (short)(port->mWindow->mBounds.bottom - port->mWindow->mBounds.top);
        outRect->right = (short)(port->mWindow->mBounds.right - port->mWindow->mBounds.left);
    }
    return outRect;
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    return NUVPortIsLive(port) ? port->mWindow : NULL;
}

// ---- pen and colours ---------------------------------------------------------------

void RGBForeColor(const RGBColor* color)
{
    GrafPtr port = Current();
    if (port != NULL && color != NULL)
        port->mFore = *color;
}

void RGBBackColor(const RGBColor* color)
{
    GrafPtr port = Current();
    if (port != NULL && color != NULL) {
        port->mBack = *color;
        // Set even when the colour is white: a white chosen by the program erases to white, while
        // the untouched default erases to the window's background.
        port->mBackSet = true;
    }
}

// Without a live port the answer is black, the same as a fresh port gives.
void GetForeColor(RGBColor* color)
{
    GrafPtr port = Current();
    if (color != NULL)
        *color = port != NULL ? port->mFore : kBlack;
}

// Without a live port the answer is white, as on a fresh port, even though an erase there would
// paint the window's background.
void GetBackColor(RGBColor* color)
{
    GrafPtr port = Current();
    if (color != NULL)
        *color = port != NULL ? port->mBack : kWhite;
}

void ForeColor(long color)
{
    RGBColor c = ClassicColor(color);
    RGBForeColor(&c);
}

void BackColor(long color)
{
    RGBColor c = ClassicColor(color);
    RGBBackColor(&c);
}

// Negative sizes become zero. A zero side makes the renderer leave out lines and rectangle frames,
// while ovals and polygon frames fall back to a width of one when the pen's width is zero.
void PenSize(short width, short height)
{
    GrafPtr port = Current();
    if (port != NULL) {
        port->mPenWidth = width < 0 ? 0 : width;
        port->mPenHeight = height < 0 ? 0 : height;
    }
}

void PenNormal(void)
{
    PenSize(1, 1);
}

void MoveTo(short h, short v)
{
    GrafPtr port = Current();
    // The first move inside an open polygon fixes its starting vertex. Later moves only shift the
    // pen and add no vertex.
    if (port != NULL && gOpenPoly != NULL && !gOpenPoly->mStarted) {
        gOpenPoly->mStarted = true;
        AddPolyPoint(h, v);
    }
    if (port != NULL) {
        port->mPen.h = h;
        port->mPen.v = v;
    }
}

// Goes through MoveTo, so inside an open polygon a relative move can set the starting vertex as
// well.
void Move(short dh, short dv)
{
    GrafPtr port = Current();
    if (port != NULL)
        MoveTo((short)(port->mPen.h + dh), (short)(port->mPen.v + dv));
}

void LineTo(short h, short v)
{
    GrafPtr port = Current();
    if (port == NULL)
        return;
    // While a polygon is open, lines turn into vertices and nothing reaches the port's log; only
    // the pen still moves.
    if (gOpenPoly != NULL) {
        // With no MoveTo before it, the polygon starts at the pen. A pen at 10, 10 followed by
        // LineTo(50, 10) stores both 10, 10 and 50, 10.
        if (!gOpenPoly->mStarted) {
            gOpenPoly->mStarted = true;
            AddPolyPoint(port->mPen.h, port->mPen.v);
        }
        AddPolyPoint(h, v);
        port->mPen.h = h;
        port->mPen.v = v;
        return;
    }
    NUVDrawOp d = NUVMakeOp(port, kHarnessDrawLine);
    d.mTo.h = h;
    d.mTo.v = v;
    // The box covers both ends plus the pen, which hangs below and to the right. From h 10, v 20
    // to h 5, v 40 with a 1 by 1 pen it is left 5, top 20, right 11, bottom 41.
    d.mRect.top = d.mFrom.v < v ? d.mFrom.v : v;
    d.mRect.bottom = (short)((d.mFrom.v > v ? d.mFrom.v : v) + port->mPenHeight);
    d.mRect.left = d.mFrom.h < h ? d.mFrom.h : h;
    d.mRect.right = (short)((d.mFrom.h > h ? d.mFrom.h : h) + port->mPenWidth);
    port->mPen = d.mTo;
    NUVRecordOp(port, d);
}

void Line(short dh, short dv)
{
    GrafPtr port = Current();
    if (port != NULL)
        LineTo((short)(port->mPen.h + dh), (short)(port->mPen.v + dv));
}

void GetPen(Point* outPoint)
{
    GrafPtr port = Current();
    if (outPoint == NULL)
        return;
    if (port != NULL) {
        *outPoint = port->mPen;
    } else {
        outPoint->h = outPoint->v = 0;
    }
}

// ---- shapes ------------------------------------------------------------------------

void FrameRect(const Rect* r) { RecordShape(kHarnessDrawFrame, r); }
void PaintRect(const Rect* r) { RecordShape(kHarnessDrawPaint, r); }
void EraseRect(const Rect* r) { RecordShape(kHarnessDrawErase, r); }
void InvertRect(const Rect* r) { RecordShape(kHarnessDrawInvert, r); }
void FrameOval(const Rect* r) { RecordShape(kHarnessDrawFrameOval, r); }
void PaintOval(const Rect* r) { RecordShape(kHarnessDrawPaintOval, r); }
void EraseOval(const Rect* r) { RecordShape(kHarnessDrawEraseOval, r); }

// ---- polygons ------------------------------------------------------------------------

PolyHandle OpenPoly(void)
{
    // A polygon already open is closed first.
    ClosePoly();
    // A handle is a pointer to a pointer, so there are two allocations. The caller owns both until
    // KillPoly.
    NUVPolygon** handle = new NUVPolygon*;
    *handle = new NUVPolygon;
    (*handle)->mStarted = false;
    gOpenPoly = *handle;
    return handle;
}

// Only ends the collecting. The polygon stays with whoever holds its handle, and no closing vertex
// is added.
void ClosePoly(void)
{
    gOpenPoly = NULL;
}

void KillPoly(PolyHandle poly)
{
    if (poly == NULL)
        return;
    // A polygon may be killed while still open; without this the next LineTo would write into
    // freed memory.
    if (gOpenPoly == *poly)
        gOpenPoly = NULL;
    delete *poly;
    delete poly;
}

namespace {

void RecordPoly(UInt32 op, PolyHandle poly)
{
    GrafPtr port = Current();
    if (port == NULL || poly == NULL || *poly == NULL || (*poly)->mPoints.empty())
        return;
    NUVDrawOp d = NUVMakeOp(port, op);
    // The op gets its own copy of the vertices, so the caller may kill the polygon right after
    // drawing it.
    d.mPoints = (*poly)->mPoints;
    // The bounds start from the first vertex and grow to hold the rest; starting from zero would
    // wrongly stretch them to the origin. The pen's width is not counted.
    d.mRect.top = d.mRect.bottom = d.mPoints[0].v;
    d.mRect.left = d.mRect.right = d.mPoints[0].h;
    for (const Point& p : d.mPoints) {
        if (p.v < d.mRect.top) d.mRect.top = p.v;
        if (p.v > d.mRect.bottom) d.mRect.bottom = p.v;
        if (p.h < d.mRect.left) d.mRect.left = p.h;
        if (p.h > d.mRect.right) d.mRect.right = p.h;
    }
    NUVRecordOp(port, d);
}

}  // namespace

void PaintPoly(PolyHandle poly) { RecordPoly(kHarnessDrawPaintPoly, poly); }
void FramePoly(PolyHandle poly) { RecordPoly(kHarnessDrawFramePoly, poly); }
void ErasePoly(PolyHandle poly) { RecordPoly(kHarnessDrawErasePoly, poly); }

// ---- text ----------------------------------------------------------------------------

void TextFont(short font)
{
    GrafPtr port = Current();
    if (port != NULL)
        port->mFont = font;
}

// Negative sizes become zero, which means the default of 12.
void TextSize(short size)
{
    GrafPtr port = Current();
    if (port != NULL)
        port->mSize = size < 0 ? 0 : size;
}

void TextFace(StyleParameter face)
{
    GrafPtr port = Current();
    if (port != NULL)
        port->mFace = face;
}

// A Pascal string: the first byte is the length and the characters follow it.
void DrawString(ConstStr255Param s)
{
    if (s != NULL)
        DrawBytes(s + 1, s[0]);
}

void DrawText(const void* textBuf, short firstByte, short byteCount)
{
    if (textBuf != NULL && firstByte >= 0 && byteCount > 0)
        DrawBytes((const UInt8*)textBuf + firstByte, byteCount);
}

short TextWidth(const void* textBuf, short firstByte, short byteCount)
{
    if (textBuf == NULL || firstByte < 0 || byteCount <= 0)
        return 0;
    // Decodes with the encoding, size and weight that DrawBytes uses, so the width agrees with how
    // far the pen moves when the same bytes are drawn. Without a live port the text is measured
    // plain at 12.
    CFStringRef s = CFStringCreateWithBytes(kCFAllocatorDefault, (const UInt8*)textBuf + firstByte, byteCount,
                                            NUVGetApplicationEncoding(), false);
    if (s == NULL)
        return 0;
    GrafPtr port = Current();
    SInt32 width = NUVTextWidth(s, PortTextSize(port), port != NULL && (port->mFace & bold) != 0);
    CFRelease(s);
    return (short)(width > 32767 ? 32767 : width);
}

short StringWidth(ConstStr255Param s)
{
    return s != NULL ? TextWidth(s + 1, 0, s[0]) : 0;
}

// ---- rectangles ------------------------------------------------------------------

void SetRect(Rect* r, short left, short top, short right, short bottom)
{
    if (r == NULL)
        return;
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

void OffsetRect(Rect* r, short dh, short dv)
{
    if (r == NULL)
        return;
    r->left = (short)(r->left + dh);
    r->right = (short)(r->right + dh);
    r->top = (short)(r->top + dv);
    r->bottom = (short)(r->bottom + dv);
}

void InsetRect(Rect* r, short dh, short dv)
{
    if (r == NULL)
        return;
    r->left = (short)(r->left + dh);
    r->right = (short)(r->right - dh);
    r->top = (short)(r->top + dv);
    r->bottom = (short)(r->bottom - dv);
    // Sides that meet or cross give the all-zero rectangle, not an inverted one: a width of 10
    // inset by 5 on each side already ends up so. Negative amounts enlarge the rectangle.
    if (r->left >= r->right || r->top >= r->bottom)
        memset(r, 0, sizeof(*r));
}

void UnionRect(const Rect* a, const Rect* b, Rect* out)
{
    if (a == NULL || b == NULL || out == NULL)
        return;
    // Built in a local so that out may be the same rectangle as a or b.
    Rect u;
    u.top = a->top < b->top ? a->top : b->top;
    u.left = a->left < b->left ? a->left : b->left;
    u.bottom = a->bottom > b->bottom ? a->bottom : b->bottom;
    u.right = a->right > b->right ? a->right : b->right;
    *out = u;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* out)
{
    if (a == NULL || b == NULL || out == NULL)
        return false;
    Rect s;
    s.top = a->top > b->top ? a->top : b->top;
    s.left = a->left > b->left ? a->left : b->left;
    s.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    s.right = a->right < b->right ? a->right : b->right;
    // Rectangles that merely touch do not overlap: a right edge of 10 against a left edge of 10
    // clears out and returns false.
    if (s.top >= s.bottom || s.left >= s.right) {
        memset(out, 0, sizeof(*out));
        return false;
    }
    *out = s;
    return true;
}

Boolean EmptyRect(const Rect* r)
{
    return r == NULL || r->top >= r->bottom || r->left >= r->right;
}

Boolean EqualRect(const Rect* a, const Rect* b)
{
    return a != NULL && b != NULL && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
           a->right == b->right;
}

// The top and left edges belong to the rectangle, the bottom and right do not, so neighbours that
// share an edge do not both claim a point.
Boolean PtInRect(Point pt, const Rect* r)
{
    return r != NULL && pt.v >= r->top && pt.v < r->bottom && pt.h >= r->left && pt.h < r->right;
}

// ---- theme text ----------------------------------------------------------------

OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID fontID, ThemeDrawState, Boolean wrapToWidth,
                                Point* ioBounds, SInt16* outBaseline)
{
    if (string == NULL || ioBounds == NULL)
        return paramErr;
    if (NUVTextFaceStatus() != noErr)
        return NUVTextFaceStatus();
    SInt16 size = ThemeFontSize(fontID);
    // ioBounds->h is read here as the width to wrap to, then overwritten below with the widest
    // line. A width of zero turns wrapping off.
    std::vector<NUVTextLine> lines =
        NUVBreakLines(NUVUTF8(string), size, NUVThemeFontIsBold(fontID), wrapToWidth ? ioBounds->h : 0);
    SInt32 width = 0;
    for (const NUVTextLine& line : lines)
        width = line.mWidth > width ? line.mWidth : width;
    SInt32 height = (SInt32)lines.size() * NUVLineHeight(size);
    ioBounds->h = (short)(width > 32767 ? 32767 : width);
    ioBounds->v = (short)(height > 32767 ? 32767 : height);
    // The baseline is given relative to the bottom of the text, hence the negative descent.
    if (outBaseline != NULL)
        *outBaseline = (SInt16)-NUVDescent(size);
    return noErr;
}

namespace {

// The string with the units [head, tail) replaced by the ellipsis.
CFStringRef Shortened(CFStringRef string, CFIndex head, CFIndex tail, CFStringRef dots)
{
    // For "abcdef" with head 2 and tail 4 the result is "ab", the ellipsis and "ef". The caller
    // releases the copy.
    CFMutableStringRef copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, string);
    if (copy != NULL)
        CFStringReplace(copy, CFRangeMake(head, tail - head), dots);
    return copy;
}

// A cut between the two halves of a surrogate pair would leave half a
// character.
bool SplitsAPair(CFStringRef string, CFIndex at)
{
    // Only the unit just before the cut is examined: a high surrogate there has its other half
    // after the cut. Cuts at either end of the string split nothing.
    return at > 0 && at < CFStringGetLength(string) && CFStringGetCharacterAtIndex(string, at - 1) >= 0xD800 &&
           CFStringGetCharacterAtIndex(string, at - 1) <= 0xDBFF;
}

}  // namespace

OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID fontID, ThemeDrawState, SInt16 pixelWidthLimit,
                           TruncCode truncWhere, Boolean* outTruncated)
{
    // Cleared first, so the early returns below report that nothing was cut.
    if (outTruncated != NULL)
        *outTruncated = false;
    if (string == NULL)
        return paramErr;
    if (NUVTextFaceStatus() != noErr)
        return NUVTextFaceStatus();
    SInt16 size = ThemeFontSize(fontID);
    bool heavy = NUVThemeFontIsBold(fontID);
    if (NUVTextWidth(string, size, heavy) <= pixelWidthLimit)
        return noErr;
    UniChar ellipsis = 0x2026;
    CFStringRef dots = CFStringCreateWithCharacters(kCFAllocatorDefault, &ellipsis, 1);
    if (dots == NULL)
        return memFullErr;
    // Keep as many characters as fit beside the ellipsis: at the start, or
    // split around it (the longer half first); none when even the
    // ellipsis alone does not fit.
    CFIndex count = CFStringGetLength(string);
    CFStringRef best = NULL;
    // Tries the largest number of kept units first and stops at the first that fits, measuring the
    // whole candidate with its ellipsis each time.
    for (CFIndex keep = count - 1; keep >= 0 && best == NULL; keep--) {
        // For 10 units with 5 kept, truncMiddle gives head 3 and tail 8, keeping units 0 to 2 and
        // 8 to 9. Any other code gives head 5 and tail 10, which cuts at the end.
        CFIndex head = truncWhere == truncMiddle ? (keep + 1) / 2 : keep;
        CFIndex tail = count - (keep - head);
        if (SplitsAPair(string, head) || SplitsAPair(string, tail))
            continue;
        CFStringRef candidate = Shortened(string, head, tail, dots);
        if (candidate == NULL) {
            CFRelease(dots);
            return memFullErr;
        }
        // With nothing kept, the lone ellipsis is taken whatever its width, so the search ends
        // with a result.
        if (keep == 0 || NUVTextWidth(candidate, size, heavy) <= pixelWidthLimit)
            best = candidate;
        else
            CFRelease(candidate);
    }
    CFRelease(dots);
    if (best == NULL)
        return memFullErr;
    CFStringReplaceAll(string, best);
    CFRelease(best);
    if (outTruncated != NULL)
        *outTruncated = true;
    return noErr;
}

OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean)
{
    // A brush not listed gets this mid grey. The colour goes into the current port's foreground
    // and stays there for later drawing too.
    RGBColor c = { 0x8000, 0x8000, 0x8000 };
    switch (brush) {
    case kThemeBrushBlack: c = kBlack; break;
    case kThemeBrushWhite: c = kWhite; break;
    case kThemeBrushPrimaryHighlightColor: c.red = 0x6666; c.green = 0x9999; c.blue = 0xFFFF; break;
    case kThemeBrushSecondaryHighlightColor: c.red = c.green = c.blue = 0xAAAA; break;
    case kThemeBrushFocusHighlight: c.red = 0x3333; c.green = 0x6666; c.blue = 0xCCCC; break;
    default: break;
    }
    RGBForeColor(&c);
    return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID fontID, ThemeDrawState, Boolean wrapToWidth, const Rect* bounds,
                          SInt16 just,
                          void* context)
{
    if (string == NULL || bounds == NULL)
        return paramErr;
    // A context names the port itself; without one the text goes to the current port. If there is
    // no live port, the call succeeds and records nothing.
    GrafPtr port = context != NULL ? NUVContextPort((CGContextRef)context) : Current();
    if (!NUVPortIsLive(port))
        port = NULL;
    if (port == NULL)
        return noErr;
    NUVDrawOp d = NUVMakeOp(port, kHarnessDrawTextBox);
    d.mRect = *bounds;
    d.mText = NUVUTF8(string);
    // The theme font ID travels in mFont because the renderer reads the weight from it. Lines are
    // broken only when the op is replayed.
    d.mFont = (SInt16)fontID;
    d.mSize = ThemeFontSize(fontID);
    d.mJust = just;
    d.mWrap = wrapToWidth != 0;
    NUVRecordOp(port, d);
    return noErr;
}

// ---- windows and controls ----------------------------------------------------------

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (bounds == NULL)
        return paramErr;
    // Goes into the window's own port whichever port is current.
    NUVDrawOp d = NUVMakeOp(&window->mPort, kHarnessDrawInvalidate);
    d.mRect = *bounds;
    NUVRecordOp(&window->mPort, d);
    return noErr;
}

namespace {

// Walks the controls depth first, each parent before its children. A hidden control returns before
// its children are reached, so its whole subtree stays out.
void DrawTree(ControlRef c)
{
    if (!NUVControlIsLive(c) || !IsControlVisible(c))
        return;
    WindowRef w = c->mWindow;
    if (w == NULL)
        return;
    GrafPtr saved = Current();
    // A user pane's draw procedure draws into the current port, so that has to be this window's
    // port while it runs.
    SetPort(&w->mPort);
    if (c->mKind != kControlKindRoot) {
        NUVDrawOp d = NUVMakeOp(&w->mPort, kHarnessDrawControl);
        d.mRect = c->mBounds;
        d.mControl = c;
        NUVRecordOp(&w->mPort, d);
    }
    if (c->mKind == kControlKindUserPane && c->mDrawProc != NULL)
        c->mDrawProc(c, kControlNoPart);
    // The caller's port again, unless the draw procedure disposed of its window.
    gCurrentPort = NUVPortIsLive(saved) ? saved : NULL;
    // The draw procedure may have disposed of things.
    if (!NUVControlIsLive(c))
        return;
    // A copy, because a draw procedure further down may change the list while it is being walked.
    // A child disposed of meanwhile is caught by the check at the top of DrawTree.
    std::vector<ControlRef> children = c->mChildren;
    for (ControlRef child : children)
        DrawTree(child);
}

}  // namespace

void Draw1Control(ControlRef control)
{
    DrawTree(control);
}

void DrawControls(WindowRef window)
{
    if (NUVWindowIsLive(window) && window->mRoot != NULL)
        DrawTree(window->mRoot);
}
