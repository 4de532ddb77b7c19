// Painting a window with cairo so that a person can look at it: what its
// port recorded, then its controls, drawn simply but recognisably.
#include "hitoolbox/ToolboxInternal.h"

#include <cairo.h>
#include <math.h>
#include <string.h>

namespace {

// The window's background, behind everything the port recorded.
const double kWindowGrey = 0.93;

// Maps 16-bit channels to cairo's range of 0 to 1: 0xFFFF becomes 1.0 and 0x8000 about 0.5.
void SetColor(cairo_t* cr, const RGBColor& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, alpha);
}

void SetGrey(cairo_t* cr, double level, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, level, level, level, alpha);
}

// Only adds to the current path; the caller decides whether to fill it or clip to it.
void RectPath(cairo_t* cr, const Rect& r)
{
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void OvalPath(cairo_t* cr, const Rect& r)
{
    double w = r.right - r.left, h = r.bottom - r.top;
    // A scale of zero would put the cairo context into an error state, which lasts and would stop
    // all painting after it.
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    // Stretches a unit circle to the rectangle: one 10 by 20 gives radii of 5 and 10.
    cairo_scale(cr, w / 2, h / 2);
    // Text drawn before leaves a current point; without a sub-path of its
    // own the arc would be joined to it by a stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, since cairo does not keep it in the saved state, while the
    // scale goes. A stroke that follows therefore has an even line width.
    cairo_restore(cr);
}

// A QuickDraw frame lies inside the rectangle, pen-wide.
void Frame(cairo_t* cr, const Rect& r, double penWidth, double penHeight)
{
    if (penWidth <= 0 || penHeight <= 0)
        return;
    // Four bars filled as one path, so where they overlap in the corners a translucent colour is
    // not laid on twice.
    double pw = penWidth, ph = penHeight;
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, ph);
    cairo_rectangle(cr, r.left, r.bottom - ph, r.right - r.left, ph);
    cairo_rectangle(cr, r.left, r.top, pw, r.bottom - r.top);
    cairo_rectangle(cr, r.right - pw, r.top, pw, r.bottom - r.top);
    cairo_fill(cr);
}

// Where the painted texts are recorded, and whose they are.
struct TextSink {
    // May be NULL: the text is then painted but not recorded.
    std::vector<NUVRenderedText>* mOut;
    // NULL for text that came from the port and not from a control.
    ControlRef mControl;
};

// One line of text with its pen at a baseline point, in the metric's face
// at its size, exactly as wide as the metric measured it (`measured`). The
// text is recorded with the box it was given and the advance it was
// painted with, as the picture's pixels have it.
void Text(cairo_t* cr, const TextSink& sink, double x, double y, const std::string& text, SInt16 size, bool bold,
          SInt32 measured, const Rect& box)
{
    NUVSetText set;
    cairo_scaled_font_t* font = NUVTextFont(size, bold);
    // Empty text, a missing font or text that cannot be set in the face paints nothing and adds no
    // record.
    if (text.empty() || font == NULL || !NUVSetTextInFace(text, size, bold, set))
        return;
    cairo_save(cr);
    // Moves the origin to the baseline point, so the glyphs are placed relative to it.
    cairo_translate(cr, x, y);
    cairo_set_scaled_font(cr, font);
    cairo_text_extents_t ext;
    cairo_glyph_extents(cr, set.mGlyphs.data(), (int)set.mGlyphs.size(), &ext);
    double advance = ext.x_advance, ignored = 0;
    // Turns the advance from user units into device pixels, so that the record holds what the
    // picture shows.
    cairo_user_to_device_distance(cr, &advance, &ignored);
    cairo_show_glyphs(cr, set.mGlyphs.data(), (int)set.mGlyphs.size());
    cairo_restore(cr);
    if (sink.mOut == NULL)
        return;
    NUVRenderedText t;
    t.mControl = sink.mControl;
    t.mBox = box;
    // The extent runs from the pen along the painted advance, and is one line height tall with its
    // bottom a descent below the baseline. It can reach outside mBox, since clipping does not
    // shorten it.
    t.mExtent.left = (short)lround(x);
    t.mExtent.right = (short)lround(x + advance);
    t.mExtent.bottom = (short)(lround(y) + NUVDescent(size));
    t.mExtent.top = (short)(t.mExtent.bottom - NUVLineHeight(size));
    // The width from the metric and the width really painted are kept side by side so that they
    // can be compared.
    t.mMeasured = (SInt16)(measured > 32767 ? 32767 : measured);
    t.mDrawn = (SInt16)lround(advance);
    t.mSize = size;
    t.mText = text;
    sink.mOut->push_back(t);
}

// Where a line of the layout starts, by its justification.
SInt16 LineStart(const NUVTextLayout& layout, const NUVTextLine& line)
{
    const Rect& box = layout.mBox;
    if (layout.mJust == teCenter)
        return (SInt16)(box.left + (box.right - box.left - line.mWidth) / 2);
    if (layout.mJust == teFlushRight)
        return (SInt16)(box.right - line.mWidth);
    return box.left;
}

// Every line of the layout on its baseline, each placed by the
// justification, clipped to the layout's box.
void TextInLayout(cairo_t* cr, const TextSink& sink, const NUVTextLayout& layout)
{
    const Rect& box = layout.mBox;
    cairo_save(cr);
    // The clip stays in force until the restore below, so text too wide or too tall for the box
    // does not spill over its neighbours.
    RectPath(cr, box);
    cairo_clip(cr);
    SInt16 baseline = layout.mBaseline;
    for (const NUVTextLine& line : layout.mLines) {
        Text(cr, sink, LineStart(layout, line), baseline, line.mText, layout.mSize, layout.mBold, line.mWidth, box);
        // Lines are spaced by one line height: a first baseline of 20 and a height of 15 give 20,
        // 35, 50.
        baseline = (SInt16)(baseline + NUVLineHeight(layout.mSize));
    }
    cairo_restore(cr);
}

void Image(cairo_t* cr, const NUVDrawOp& op)
{
    const NUVImage* image = op.mImage.get();
    double w = op.mRect.right - op.mRect.left, h = op.mRect.bottom - op.mRect.top;
    if (image == NULL || image->mWidth <= 0 || image->mHeight <= 0 || w <= 0 || h <= 0)
        return;
    // The pixels are handed to cairo as rows with no padding, so an image is only drawn when cairo
    // wants exactly four bytes per pixel in a row.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image->mWidth);
    if (stride != image->mWidth * 4)
        return;
    // The surface uses the image's own pixels without copying them, so the image has to outlive
    // it; the op holds on to it until the surface is destroyed below. The cast drops const only
    // because cairo asks for it; the surface serves purely as a source.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        (unsigned char*)image->mPixels.data(), CAIRO_FORMAT_ARGB32, image->mWidth, image->mHeight, stride);
    cairo_save(cr);
    cairo_translate(cr, op.mRect.left, op.mRect.top);
    // Stretches the image to the op's rectangle: 32 pixels across a width of 64 are scaled by 2.
    cairo_scale(cr, w / image->mWidth, h / image->mHeight);
    cairo_set_source_surface(cr, surface, 0, 0);
    // Copy modes ignore the alpha; the alpha modes composite.
    if (op.mMode < graphicsModeStraightAlpha) {
        // The source operator replaces whatever it covers. Painting with it would also put
        // transparent pixels over everything outside the image, so the fill is kept to the image's
        // own rectangle.
        cairo_rectangle(cr, 0, 0, image->mWidth, image->mHeight);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_fill(cr);
    } else {
        cairo_paint(cr);
    }
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// What an erase paints: the window's background until the program chose a
// back colour of its own (a white record is the port's default, not paint).
void SetEraseColor(cairo_t* cr, const NUVDrawOp& op)
{
    if (op.mWindowBack)
        SetGrey(cr, kWindowGrey);
    else
        SetColor(cr, op.mBack);
}

// Paints one op from the state stored in it, not from the port as it is now. The caller saves and
// restores the context around each op, so a colour or line width set here does not reach the next
// one.
void Replay(cairo_t* cr, const TextSink& sink, const NUVDrawOp& op)
{
    switch (op.mOp) {
    case kHarnessDrawErase:
        SetEraseColor(cr, op);
        RectPath(cr, op.mRect);
        cairo_fill(cr);
        break;
    case kHarnessDrawPaint:
        SetColor(cr, op.mFore);
        RectPath(cr, op.mRect);
        cairo_fill(cr);
        break;
    case kHarnessDrawFrame:
        SetColor(cr, op.mFore);
        Frame(cr, op.mRect, op.mPenWidth, op.mPenHeight);
        break;
    case kHarnessDrawInvert:
        cairo_save(cr);
        // The difference from white is the inverse of what is there: a grey of 0.93 becomes 0.07,
        // and inverting again brings it back.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        RectPath(cr, op.mRect);
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    case kHarnessDrawEraseOval:
    case kHarnessDrawPaintOval:
        if (op.mOp == kHarnessDrawEraseOval)
            SetEraseColor(cr, op);
        else
            SetColor(cr, op.mFore);
        OvalPath(cr, op.mRect);
        cairo_fill(cr);
        break;
    case kHarnessDrawFrameOval:
        SetColor(cr, op.mFore);
        // A zero pen width still strokes one unit here, unlike rectangle frames and lines, which
        // vanish.
        cairo_set_line_width(cr, op.mPenWidth > 0 ? op.mPenWidth : 1);
        OvalPath(cr, op.mRect);
        cairo_stroke(cr);
        break;
    case kHarnessDrawLine: {
        // The pen hangs below and to the right of the path.
        SetColor(cr, op.mFore);
        double pw = op.mPenWidth, ph = op.mPenHeight;
        if (pw <= 0 || ph <= 0)
            break;
        // The outline runs along the path and back, offset by the pen. A horizontal line from 10
        // to 50 at v 20 with a 1 by 1 pen fills 41 by 1 pixels, from 10 to 51.
        cairo_move_to(cr, op.mFrom.h, op.mFrom.v);
        cairo_line_to(cr, op.mTo.h, op.mTo.v);
        cairo_line_to(cr, op.mTo.h + pw, op.mTo.v);
        cairo_line_to(cr, op.mTo.h + pw, op.mTo.v + ph);
        cairo_line_to(cr, op.mFrom.h + pw, op.mFrom.v + ph);
        cairo_line_to(cr, op.mFrom.h, op.mFrom.v + ph);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case kHarnessDrawPaintPoly:
    case kHarnessDrawErasePoly:
    case kHarnessDrawFramePoly:
        if (op.mPoints.empty())
            break;
        if (op.mOp == kHarnessDrawErasePoly)
            SetEraseColor(cr, op);
        else
            SetColor(cr, op.mFore);
        cairo_move_to(cr, op.mPoints[0].h, op.mPoints[0].v);
        for (const Point& p : op.mPoints)
            cairo_line_to(cr, p.h, p.v);
        // The recorded vertices do not repeat the first one, so the outline has to be closed here
        // for the last edge to be stroked.
        cairo_close_path(cr);
        if (op.mOp == kHarnessDrawFramePoly) {
            cairo_set_line_width(cr, op.mPenWidth > 0 ? op.mPenWidth : 1);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        break;
    case kHarnessDrawText:
        SetColor(cr, op.mFore);
        // The width measured when the text was drawn is recovered from the op's rectangle: left
        // 100 and right 148 give 48.
        Text(cr, sink, op.mFrom.h, op.mFrom.v, op.mText, op.mSize, (op.mFace & bold) != 0, op.mRect.right - op.mRect.left,
             op.mRect);
        break;
    case kHarnessDrawTextBox: {
        // A text drawn into a box by the program (a theme text box), its
        // lines vertically centred in the box.
        SetColor(cr, op.mFore);
        NUVTextLayout layout;
        // For this op mFont holds a theme font ID, from which the weight is taken. A justification
        // other than centred or right is treated as left.
        NUVLayOutText(op.mText, op.mRect, op.mSize, NUVThemeFontIsBold((ThemeFontID)op.mFont),
                      op.mJust == teCenter ? (SInt16)teCenter : op.mJust == teFlushRight ? (SInt16)teFlushRight
                                                                                         : (SInt16)teFlushLeft,
                      false, op.mWrap, layout);
        TextInLayout(cr, sink, layout);
        break;
    }
    case kHarnessDrawImage:
        Image(cr, op);
        break;
    default:
        break;  // invalidations and control redraws leave no paint
    }
}

// ---- controls --------------------------------------------------------------------

void LayoutText(cairo_t* cr, const TextSink& sink, ControlRef c)
{
    // A control whose kind has no text, or whose text is empty, has no layout and paints nothing
    // here.
    NUVTextLayout layout;
    if (NUVControlTextLayout(c, layout))
        TextInLayout(cr, sink, layout);
}

// The width of the first `units` UTF-16 units of the text.
SInt32 PrefixWidth(CFStringRef text, CFIndex units, SInt16 size, bool bold)
{
    // The count is held to between zero and the text's length, so a selection reaching past the
    // end measures the whole text.
    CFIndex length = CFStringGetLength(text);
    if (units > length)
        units = length;
    if (units <= 0)
        return 0;
    CFStringRef prefix = CFStringCreateWithSubstring(kCFAllocatorDefault, text, CFRangeMake(0, units));
    SInt32 width = NUVTextWidth(prefix, size, bold);
    if (prefix != NULL)
        CFRelease(prefix);
    return width;
}

void Triangle(cairo_t* cr, double cx, double cy, double half, bool up)
{
    // The sign flips base and tip. Around 100, 50 with half 4, pointing down, the base lies at y
    // 48 from x 96 to 104 and the tip at y 52.
    double dir = up ? -1 : 1;
    cairo_move_to(cr, cx - half, cy - dir * half / 2);
    cairo_line_to(cr, cx + half, cy - dir * half / 2);
    cairo_line_to(cr, cx, cy + dir * half / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Paints one control without its children. Where the text goes comes from NUVControlTextLayout, so
// the marks, arrows and frames drawn here must stay within the room that function leaves beside
// the text.
void PaintControl(cairo_t* cr, std::vector<NUVRenderedText>* texts, ControlRef c, WindowRef w)
{
    // Texts painted from here are recorded under this control.
    TextSink sink = { texts, c };
    const Rect& r = c->mBounds;
    // A control that is disabled or inactive is painted faded.
    double alpha = (IsControlEnabled(c) && IsControlActive(c)) ? 1.0 : 0.4;
    double midY = (r.top + r.bottom) / 2.0;
    switch (c->mKind) {
    case kControlKindPushButton:
    case kControlKindBevelButton: {
        // Both 0 and 255 count as not pressed; any other part darkens the button.
        bool pressed = c->mHilite != 0 && c->mHilite != 255;
        SetGrey(cr, pressed ? 0.7 : 0.97, alpha);
        RectPath(cr, r);
        cairo_fill(cr);
        SetGrey(cr, 0.3, alpha);
        // The window's default button is marked by a frame twice as thick.
        Frame(cr, r, w->mDefaultButton == c ? 2 : 1, w->mDefaultButton == c ? 2 : 1);
        // Text is painted in whatever colour is current, so black has to be set again after the
        // frame.
        SetGrey(cr, 0, alpha);
        LayoutText(cr, sink, c);
        break;
    }
    case kControlKindCheckBox:
    case kControlKindRadioButton: {
        // Rect lists top, left, bottom, right. The mark is 12 by 12 and ends 13 from the left
        // edge; the text starts at 18, which leaves a gap of 5.
        Rect box = { (short)(midY - 6), (short)(r.left + 1), (short)(midY + 6), (short)(r.left + 13) };
        SetGrey(cr, 1, alpha);
        if (c->mKind == kControlKindCheckBox)
            RectPath(cr, box);
        else
            OvalPath(cr, box);
        cairo_fill(cr);
        SetGrey(cr, 0.2, alpha);
        cairo_set_line_width(cr, 1);
        if (c->mKind == kControlKindCheckBox) {
            Frame(cr, box, 1, 1);
            if (c->mValue == kControlCheckBoxCheckedValue) {
                cairo_move_to(cr, box.left + 3, midY);
                cairo_line_to(cr, box.left + 5.5, box.bottom - 3);
                cairo_line_to(cr, box.right - 2.5, box.top + 2.5);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            } else if (c->mValue == kControlCheckBoxMixedValue) {
                cairo_rectangle(cr, box.left + 3, midY - 1, 6, 2);
                cairo_fill(cr);
            }
        } else {
            // The fill above used up the path, so the circle is laid out again for its outline.
            OvalPath(cr, box);
            cairo_stroke(cr);
            if (c->mValue == kControlRadioButtonCheckedValue) {
                Rect dot = box;
                // Leaves a dot of 6 by 6 in the middle of the 12 by 12 circle.
                InsetRect(&dot, 3, 3);
                OvalPath(cr, dot);
                cairo_fill(cr);
            }
        }
        SetGrey(cr, 0, alpha);
        LayoutText(cr, sink, c);
        break;
    }
    case kControlKindPopupButton: {
        SetGrey(cr, 0.97, alpha);
        RectPath(cr, r);
        cairo_fill(cr);
        SetGrey(cr, 0.3, alpha);
        Frame(cr, r, 1, 1);
        SetGrey(cr, 0, alpha);
        LayoutText(cr, sink, c);
        // The arrow spans from 12 to 4 left of the edge, inside the 18 that kPopupArrowWidth keeps
        // free of text.
        Triangle(cr, r.right - 8, midY, 4, false);
        break;
    }
    case kControlKindEditUnicodeText: {
        // The field's white is opaque even when the control is faded.
        SetGrey(cr, 1, 1);
        RectPath(cr, r);
        cairo_fill(cr);
        bool focused = w->mFocus == c;
        NUVTextLayout layout;
        // Painted before the text so that the characters stay on top of it. Empty text has no
        // layout and so no selection.
        if (focused && c->mSelStart != c->mSelEnd && NUVControlTextLayout(c, layout)) {
            // The selection, where the metric puts its characters.
            double from = layout.mBox.left + PrefixWidth(c->mText, c->mSelStart, layout.mSize, layout.mBold);
            // Both edges are measured from the start of the text. With the box's left at 12 and
            // prefixes 20 and 50 wide, the highlight runs from 32 to 62.
            double to = layout.mBox.left + PrefixWidth(c->mText, c->mSelEnd, layout.mSize, layout.mBold);
            cairo_set_source_rgba(cr, 0.7, 0.8, 1.0, 1);
            // Starts and ends 2 inside the field, clear of the focus frame of that thickness drawn
            // next.
            cairo_rectangle(cr, from, r.top + 2, to - from, r.bottom - r.top - 4);
            cairo_fill(cr);
        }
        if (focused)
            cairo_set_source_rgba(cr, 0.3, 0.5, 0.9, 1);
        else
            SetGrey(cr, 0.4, alpha);
        Frame(cr, r, focused ? 2 : 1, focused ? 2 : 1);
        SetGrey(cr, 0, alpha);
        LayoutText(cr, sink, c);
        break;
    }
    case kControlKindStaticText: {
        RGBColor fore = { 0, 0, 0 };
        auto it = c->mData.find(std::make_pair((ControlPartCode)kControlEntireControl, (ResType)kControlFontStyleTag));
        // The style is kept as raw bytes, so its size is checked before they are copied into a
        // record.
        if (it != c->mData.end() && it->second.size() == sizeof(ControlFontStyleRec)) {
            ControlFontStyleRec style;
            memcpy(&style, it->second.data(), sizeof(style));
            if (style.flags & kControlUseForeColorMask)
                fore = style.foreColor;
        }
        SetColor(cr, fore, alpha);
        LayoutText(cr, sink, c);
        break;
    }
    case kControlKindLittleArrows: {
        Rect up = r, down = r;
        // Both halves share this edge: bounds from 0 to 23 give a middle of 11.5, cut to 11, so
        // the upper half is 11 tall and the lower 12.
        up.bottom = down.top = (short)midY;
        for (int i = 0; i < 2; ++i) {
            const Rect& half = i == 0 ? up : down;
            bool pressed = c->mHilite == (i == 0 ? kControlUpButtonPart : kControlDownButtonPart);
            SetGrey(cr, pressed ? 0.6 : 0.95, alpha);
            RectPath(cr, half);
            cairo_fill(cr);
            SetGrey(cr, 0.3, alpha);
            Frame(cr, half, 1, 1);
            SetGrey(cr, 0.1, alpha);
            Triangle(cr, (r.left + r.right) / 2.0, (half.top + half.bottom) / 2.0, 3, i == 0);
        }
        break;
    }
    case kControlKindGroupBox: {
        // The title takes the first line of the box; the frame starts
        // half-way down it.
        NUVTextLayout layout;
        bool titled = NUVControlTextLayout(c, layout);
        Rect frame = r;
        // Puts the top edge beside the middle of the title: with a line height of 16 it moves down
        // by 8.
        if (titled)
            frame.top = (short)(r.top + NUVLineHeight(layout.mSize) / 2);
        SetGrey(cr, 0.6, alpha);
        if (!titled) {
            Frame(cr, frame, 1, 1);
            break;
        }
        // The top edge leaves a gap for the title.
        double gapLeft = layout.mBox.left - 3;
        double gapRight = layout.mBox.left + layout.mWidth + 3;
        // A title wider than the box would otherwise give the right-hand piece of the top edge a
        // negative width.
        if (gapRight > r.right)
            gapRight = r.right;
        cairo_rectangle(cr, frame.left, frame.top, gapLeft - frame.left, 1);
        cairo_rectangle(cr, gapRight, frame.top, frame.right - gapRight, 1);
        cairo_rectangle(cr, frame.left, frame.bottom - 1, frame.right - frame.left, 1);
        cairo_rectangle(cr, frame.left, frame.top, 1, frame.bottom - frame.top);
        cairo_rectangle(cr, frame.right - 1, frame.top, 1, frame.bottom - frame.top);
        cairo_fill(cr);
        SetGrey(cr, 0, alpha);
        TextInLayout(cr, sink, layout);
        break;
    }
    case kControlKindSeparator:
        SetGrey(cr, 0.6, alpha);
        // The longer side sets the direction; a square is drawn as a horizontal line.
        if (r.right - r.left >= r.bottom - r.top)
            cairo_rectangle(cr, r.left, midY, r.right - r.left, 1);
        else
            cairo_rectangle(cr, (r.left + r.right) / 2.0, r.top, 1, r.bottom - r.top);
        cairo_fill(cr);
        break;
    case kControlKindChasingArrows: {
        SetGrey(cr, 0.4, alpha);
        cairo_set_line_width(cr, 2);
        Rect ring = r;
        // The stroke is 2 wide and centred on its path, so this inset keeps it within the bounds.
        // A control 4 or less across shrinks to nothing and paints no ring.
        InsetRect(&ring, 2, 2);
        OvalPath(cr, ring);
        cairo_stroke(cr);
        break;
    }
    default:
        break;  // user panes, radio groups and the root show what is drawn in them
    }
}

// A parent is painted before its children, and later children over earlier ones. Hiding a control
// hides everything below it.
void PaintTree(cairo_t* cr, std::vector<NUVRenderedText>* texts, ControlRef c, WindowRef w)
{
    if (!c->mVisible)
        return;
    PaintControl(cr, texts, c, w);
    for (ControlRef child : c->mChildren)
        PaintTree(cr, texts, child, w);
}

}  // namespace

// ---- where controls show their texts ----------------------------------------------
// The painter above and the harness's layout query both use this, so that
// what a test measures is what a person sees.

namespace {

// The room a kind's own drawing takes beside its text.
const SInt16 kMarkWidth = 18;        // check box and radio mark, with its gap
const SInt16 kPushButtonMargin = 8;  // each side of a push button's title
const SInt16 kBevelButtonMargin = 2;
const SInt16 kPopupArrowWidth = 18;  // the popup's arrow, with its gap
const SInt16 kTextMargin = 2;        // static and edit texts, popups on the left
// Taken off both sides of the group box.
const SInt16 kGroupTitleInset = 8;

// The string must not be NULL. The popup case asks only after the title has proved not to be
// empty.
bool EndsWithSpace(CFStringRef s)
{
    CFIndex length = CFStringGetLength(s);
    return length > 0 && CFStringGetCharacterAtIndex(s, length - 1) == ' ';
}

}  // namespace

namespace {

// The control's font style record, or false when it has none.
bool FontStyle(ControlRef c, ControlFontStyleRec& style)
{
    auto it = c->mData.find(std::make_pair((ControlPartCode)kControlEntireControl, (ResType)kControlFontStyleTag));
    // A record of the wrong size is treated like a missing one. On false the caller's style is
    // left unfilled and must not be read.
    if (it == c->mData.end() || it->second.size() != sizeof(ControlFontStyleRec))
        return false;
    memcpy(&style, it->second.data(), sizeof(style));
    return true;
}

}  // namespace

SInt16 NUVControlTextSize(ControlRef c)
{
    ControlFontStyleRec style;
    if (FontStyle(c, style)) {
        // An explicit size comes first, then the meta font, then 13. A style asking for size 10
        // and font -5 is therefore drawn at 10, not 9.
        if ((style.flags & kControlUseSizeMask) && style.size > 0)
            return style.size;
        // The toolbox's meta fonts: big system -1, small system -2, small
        // bold -3, views -4, mini -5.
        if (style.flags & kControlUseFontMask) {
            switch (style.font) {
            case -2:
            case -3:
                return 11;
            case -4:
                return 12;
            case -5:
                return 9;
            default:
                break;
            }
        }
    }
    return 13;
}

bool NUVControlTextIsBold(ControlRef c)
{
    ControlFontStyleRec style;
    if (!FontStyle(c, style))
        return false;
    if ((style.flags & kControlUseFaceMask) && (style.style & bold))
        return true;
    // Meta font -3 is bold even when no face was asked for.
    return (style.flags & kControlUseFontMask) && style.font == -3;
}

bool NUVThemeFontIsBold(ThemeFontID font)
{
    return font == kThemeEmphasizedSystemFont || font == kThemeSmallEmphasizedSystemFont;
}

void NUVLayOutText(const std::string& text, const Rect& box, SInt16 size, bool bold, SInt16 just, bool topAligned,
                   bool wrap, NUVTextLayout& out)
{
    out.mText = text;
    out.mBox = box;
    out.mSize = size;
    out.mBold = bold;
    out.mJust = just;
    out.mTopAligned = topAligned;
    // A width of zero asks for no wrapping.
    out.mLines = NUVBreakLines(text, size, bold, wrap ? (SInt32)(box.right - box.left) : 0);
    SInt32 widest = 0;
    for (const NUVTextLine& line : out.mLines)
        widest = line.mWidth > widest ? line.mWidth : widest;
    out.mWidth = (SInt16)(widest > 32767 ? 32767 : widest);
    SInt16 line = NUVLineHeight(size);
    // Worked out in 32 bits, and the unclamped value is used for the centring below; only the
    // stored height is limited to 32767.
    SInt32 height = (SInt32)out.mLines.size() * line;
    out.mHeight = (SInt16)(height > 32767 ? 32767 : height);
    SInt32 top = topAligned ? box.top : box.top + (box.bottom - box.top - height) / 2;
    out.mBaseline = (SInt16)(top + line - NUVDescent(size));
}

// Chooses text, box, justification and wrapping by the control's kind, then leaves the measuring
// to NUVLayOutText. When it returns false, out has not been touched.
bool NUVControlTextLayout(ControlRef c, NUVTextLayout& out)
{
    const Rect& r = c->mBounds;
    SInt16 size = NUVControlTextSize(c);
    Rect box = r;
    SInt16 just = teFlushLeft;
    bool topAligned = false;
    bool wrap = false;
    std::string text;
    switch (c->mKind) {
    case kControlKindPushButton:
    case kControlKindBevelButton: {
        SInt16 margin = c->mKind == kControlKindPushButton ? kPushButtonMargin : kBevelButtonMargin;
        box.left = (short)(r.left + margin);
        box.right = (short)(r.right - margin);
        just = teCenter;
        text = NUVUTF8(c->mTitle);
        break;
    }
    case kControlKindCheckBox:
    case kControlKindRadioButton:
        // Only the left side gives way to the mark; the text may run to the control's right edge.
        box.left = (short)(r.left + kMarkWidth);
        text = NUVUTF8(c->mTitle);
        break;
    case kControlKindPopupButton: {
        // The title, then the chosen item (a title that ends in a blank
        // needs no other between them).
        box.left = (short)(r.left + kTextMargin);
        box.right = (short)(r.right - kPopupArrowWidth);
        text = NUVUTF8(c->mTitle);
        CFStringRef chosen = NUVPopupItemText(c, c->mValue);
        if (chosen != NULL && CFStringGetLength(chosen) > 0) {
            // A title "Size:" with the item "Large" gives "Size: Large", and so does a title that
            // already ends in a space. With an empty title the item stands alone.
            if (!text.empty() && !EndsWithSpace(c->mTitle))
                text += " ";
            text += NUVUTF8(chosen);
        }
        break;
    }
    case kControlKindEditUnicodeText:
        box.left = (short)(r.left + kTextMargin);
        box.right = (short)(r.right - kTextMargin);
        text = NUVUTF8(c->mText);
        break;
    case kControlKindStaticText: {
        // Static text starts at the top of its box and wraps inside it, as
        // the toolbox draws it.
        box.left = (short)(r.left + kTextMargin);
        box.right = (short)(r.right - kTextMargin);
        topAligned = true;
        wrap = true;
        ControlFontStyleRec style;
        // Without the justification flag the record's value is ignored and the text stays flush
        // left.
        if (FontStyle(c, style) && (style.flags & kControlUseJustMask))
            just = style.just == teCenter ? (SInt16)teCenter : style.just == teFlushRight ? (SInt16)teFlushRight
                                                                                       : (SInt16)teFlushLeft;
        text = NUVUTF8(c->mText);
        break;
    }
    case kControlKindGroupBox:
        // The title on the box's first line.
        box.left = (short)(r.left + kGroupTitleInset);
        box.right = (short)(r.right - kGroupTitleInset);
        // One line tall but no taller than the control: a line height of 16 and a top of 10 give a
        // bottom of 26, or the control's own bottom if that comes sooner.
        box.bottom = (short)(r.top + NUVLineHeight(size) < r.bottom ? r.top + NUVLineHeight(size) : r.bottom);
        topAligned = true;
        text = NUVUTF8(c->mTitle);
        break;
    default:
        return false;
    }
    if (text.empty())
        return false;
    NUVLayOutText(text, box, size, NUVControlTextIsBold(c), just, topAligned, wrap, out);
    return true;
}

OSStatus NUVRenderWindow(WindowRef w, const char* path)
{
    int width = w->mBounds.right - w->mBounds.left;
    int height = w->mBounds.bottom - w->mBounds.top;
    if (width <= 0 || height <= 0)
        return paramErr;
    // Without the face no text can be drawn as it was measured.
    if (NUVTextFaceStatus() != noErr)
        return NUVTextFaceStatus();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports a failed creation through the status and not by a NULL pointer, and such a
    // surface may still be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return memFullErr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    SetGrey(cr, kWindowGrey);
    cairo_paint(cr);
    std::vector<NUVRenderedText> texts;
    TextSink portSink = { &texts, NULL };
    // Ops are replayed oldest first, since later ones paint over earlier ones. The controls come
    // afterwards and lie on top of everything the port recorded.
    for (const NUVDrawOp& op : w->mPort.mOps) {
        // Keeps one op's colour, clip and line width from reaching the next.
        cairo_save(cr);
        Replay(cr, portSink, op);
        cairo_restore(cr);
    }
    if (w->mRoot != NULL)
        PaintTree(cr, &texts, w->mRoot, w);
    // Replaces the texts of the previous rendering as a whole. This happens before the file is
    // written, so they are up to date even when writing fails.
    w->mRendered.swap(texts);
    cairo_destroy(cr);
    // Any failure to write, whatever its cause, is returned as ioErr.
    cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS ? (OSStatus)noErr : (OSStatus)ioErr;
}
