// QuickDraw of the substitute Carbon platform. Every window has a port; a
// port records each drawing operation (operation, rectangle or points,
// colours, pen, text; see HarnessDrawOp) in port coordinates (the window's
// content, top-left 0,0), and the harness paints the record with cairo.
// Drawing goes to the current port (SetPort); with no current port it is
// dropped.
#ifndef NUV_CARBON_QUICKDRAW_H
#define NUV_CARBON_QUICKDRAW_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDrawRandom.h>

NUV_EXTERN_C_BEGIN

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
typedef struct RGBColor RGBColor;

typedef SInt16 Style;
typedef SInt16 StyleParameter;
enum {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 16,
    condense = 32,
    extend = 64
};

// Font numbers.
enum {
    systemFont = 0,
    applFont = 1
};

// The classic colours of ForeColor and BackColor.
enum {
    whiteColor = 30,
    blackColor = 33,
    yellowColor = 69,
    magentaColor = 137,
    redColor = 205,
    cyanColor = 273,
    greenColor = 341,
    blueColor = 409
};

#ifndef NUV_GRAFPTR_DEFINED
#define NUV_GRAFPTR_DEFINED
typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
#endif

// --- ports -----------------------------------------------------------------------

NUV_EXPORT void SetPort(GrafPtr port);
NUV_EXPORT void GetPort(GrafPtr* outPort);
// Sets the port and gives the former one; true when they differ.
NUV_EXPORT Boolean QDSwapPort(CGrafPtr newPort, CGrafPtr* outOldPort);
// {0, 0, height, width} of the window's content.
NUV_EXPORT Rect* GetPortBounds(CGrafPtr port, Rect* outRect);

// --- pen and colours (state of the current port) ------------------------------

NUV_EXPORT void RGBForeColor(const RGBColor* color);
NUV_EXPORT void RGBBackColor(const RGBColor* color);
NUV_EXPORT void GetForeColor(RGBColor* color);
NUV_EXPORT void GetBackColor(RGBColor* color);
// A classic colour (blackColor ...); other values give black.
NUV_EXPORT void ForeColor(long color);
NUV_EXPORT void BackColor(long color);
NUV_EXPORT void PenSize(short width, short height);
// Pen 1 x 1; the location stays.
NUV_EXPORT void PenNormal(void);
NUV_EXPORT void MoveTo(short h, short v);
NUV_EXPORT void Move(short dh, short dv);
NUV_EXPORT void LineTo(short h, short v);
NUV_EXPORT void Line(short dh, short dv);
NUV_EXPORT void GetPen(Point* outPoint);

// --- shapes -------------------------------------------------------------------------

NUV_EXPORT void FrameRect(const Rect* r);
NUV_EXPORT void PaintRect(const Rect* r);
// Fills with the background colour.
NUV_EXPORT void EraseRect(const Rect* r);
NUV_EXPORT void InvertRect(const Rect* r);
NUV_EXPORT void FrameOval(const Rect* r);
NUV_EXPORT void PaintOval(const Rect* r);
NUV_EXPORT void EraseOval(const Rect* r);

// --- text ---------------------------------------------------------------------------

NUV_EXPORT void TextFont(short font);
NUV_EXPORT void TextSize(short size);
NUV_EXPORT void TextFace(StyleParameter face);
// Draws at the pen (the baseline's left end) and moves the pen past the
// text. Texts are in the application encoding.
NUV_EXPORT void DrawString(ConstStr255Param s);
NUV_EXPORT void DrawText(const void* textBuf, short firstByte, short byteCount);
// Widths by the text metric (see Appearance.h) of the port's text size and
// face (bold or not).
NUV_EXPORT short StringWidth(ConstStr255Param s);
NUV_EXPORT short TextWidth(const void* textBuf, short firstByte, short byteCount);

// --- polygons -----------------------------------------------------------------------

// Between OpenPoly and ClosePoly, MoveTo and LineTo/Line add points to the
// polygon instead of drawing (the first point starts it; a MoveTo after
// that moves the pen only). At most 1024 points are kept.
typedef struct NUVPolygon** PolyHandle;
NUV_EXPORT PolyHandle OpenPoly(void);
NUV_EXPORT void ClosePoly(void);
NUV_EXPORT void KillPoly(PolyHandle poly);
NUV_EXPORT void PaintPoly(PolyHandle poly);
NUV_EXPORT void FramePoly(PolyHandle poly);
NUV_EXPORT void ErasePoly(PolyHandle poly);

// --- rectangles -------------------------------------------------------------------

NUV_EXPORT void SetRect(Rect* r, short left, short top, short right, short bottom);
NUV_EXPORT void OffsetRect(Rect* r, short dh, short dv);
NUV_EXPORT void InsetRect(Rect* r, short dh, short dv);
// The smallest rectangle holding both (the destination may be a source).
NUV_EXPORT void UnionRect(const Rect* src1, const Rect* src2, Rect* dstRect);
// The intersection; false (and an empty rectangle) when there is none.
NUV_EXPORT Boolean SectRect(const Rect* src1, const Rect* src2, Rect* dstRect);
NUV_EXPORT Boolean EmptyRect(const Rect* r);
NUV_EXPORT Boolean EqualRect(const Rect* rect1, const Rect* rect2);
NUV_EXPORT Boolean PtInRect(Point pt, const Rect* r);

NUV_EXTERN_C_END

#endif
