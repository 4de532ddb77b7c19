// The platform's one text metric: DejaVu Sans and DejaVu Sans Bold, loaded
// by path through FreeType (never found through fontconfig), measured and
// painted through cairo. Every call that measures text (TextWidth,
// StringWidth, GetThemeTextDimensions, TruncateThemeText, GetMenuWidth, the
// control text layout) and the painter that draws it go through here, so
// that what is laid out is what is drawn.
//
// Glyph advances are rounded to whole pixels and no kerning is applied: a
// text's width is the sum of its characters' widths, the same for the same
// file whatever fonts the machine has. Lines are S + 3 pixels high for size
// S, with S/4 below the baseline (room for the face's ascent and descent).
//
// Measuring may be called from any thread: the face is loaded once, and
// the sized faces are kept for the life of the process under a lock.
#ifndef NUV_HITOOLBOX_TEXTMETRIC_H
#define NUV_HITOOLBOX_TEXTMETRIC_H

#include <CoreFoundation/CoreFoundation.h>

#include <cairo.h>

#include <string>
#include <vector>

// noErr once both files of the face are loaded; fnfErr when one is missing
// or cannot be read, said once on stderr with its path. Nothing is measured
// or painted then (widths are 0): no other face stands in for it.
OSStatus NUVTextFaceStatus();

// The sized face for painting (owned by the metric; NULL when the face is
// not loaded). Sizes are taken within 1..512.
cairo_scaled_font_t* NUVTextFont(SInt16 size, bool bold);

// A text set in the face: its glyphs placed from (0, 0) on the baseline,
// and its advance in whole pixels. Malformed UTF-8 is set as '?'.
struct NUVSetText {
    std::vector<cairo_glyph_t> mGlyphs;
    SInt32 mWidth;
};
// False (and nothing set) when the face is not loaded.
bool NUVSetTextInFace(const std::string& utf8, SInt16 size, bool bold, NUVSetText& out);

// Widths in whole pixels (0 when the face is not loaded).
SInt32 NUVTextWidth(const std::string& utf8, SInt16 size, bool bold);
SInt32 NUVTextWidth(CFStringRef text, SInt16 size, bool bold);

SInt16 NUVLineHeight(SInt16 size);
SInt16 NUVDescent(SInt16 size);

// One line of a broken text.
struct NUVTextLine {
    std::string mText;
    SInt32 mWidth;
};
// The text in lines no wider than `width` (no limit when it is 0 or less):
// a line ends at a line break (CR, LF or CR LF) and otherwise after the
// last word that fits; the blanks where it breaks belong to neither line.
// A word wider than a line is broken after its last character that fits
// (at least one a line). Always at least one line.
std::vector<NUVTextLine> NUVBreakLines(const std::string& utf8, SInt16 size, bool bold, SInt32 width);

#endif
