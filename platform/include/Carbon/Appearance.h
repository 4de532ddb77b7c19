// Appearance of the substitute Carbon platform: theme text measured in the
// face it is drawn in, DejaVu Sans (bold for the emphasized fonts), loaded by
// path, so that layouts are the same on every machine with that file.
// Advances are whole pixels and add up (no kerning); a line of a font of
// size S is S + 3 high, and the baseline lies S/4 pixels above the line's
// bottom (outBaseline = -(S/4)). Sizes: the system font 13, the small
// system fonts 11, the mini system font 9, views and application 12,
// kThemeCurrentPortFont the current port's text size (12 when it is 0).
// Without the face's files the measuring calls answer fnfErr.
#ifndef NUV_CARBON_APPEARANCE_H
#define NUV_CARBON_APPEARANCE_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN

typedef UInt16 ThemeFontID;
enum {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMiniSystemFont = 109,
    kThemeCurrentPortFont = 200
};

typedef UInt32 ThemeDrawState;
enum {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2
};

// Theme brushes of SetThemePen: the pen takes the brush's colour as the
// current port's fore colour (focus highlight {0x3333, 0x6666, 0xCCCC},
// secondary highlight {0xAAAA, 0xAAAA, 0xAAAA}, primary highlight
// {0x6666, 0x9999, 0xFFFF}, black, white; others a mid grey).
typedef SInt16 ThemeBrush;
enum {
    kThemeBrushBlack = -1,
    kThemeBrushWhite = -2,
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushFocusHighlight = 19
};
NUV_EXPORT OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);

typedef SInt16 TruncCode;
enum {
    truncEnd = 0,
    truncMiddle = 0x4000
};

// Justification of DrawThemeTextBox.
enum {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2
};

// ioBounds: in, v ignored and h the width limit when wrapping; out, the
// text's width (h, its widest line) and height (v, its lines). Wrapping
// breaks a line after the last word that fits (a word wider than the line
// after its last character that fits) and at line breaks (CR, LF).
NUV_EXPORT OSStatus GetThemeTextDimensions(CFStringRef string, ThemeFontID fontID, ThemeDrawState state, Boolean wrapToWidth,
                                           Point* ioBounds, SInt16* outBaseline);
// Shortens the string to the width with an ellipsis (one character) at the
// end or in the middle, keeping as many characters as fit beside it.
NUV_EXPORT OSStatus TruncateThemeText(CFMutableStringRef string, ThemeFontID fontID, ThemeDrawState state,
                                      SInt16 pixelWidthLimit, TruncCode truncWhere, Boolean* outTruncated);
// Records the text in the box (port coordinates) in the current port, or,
// with a Core Graphics context from QDBeginCGContext, in the context's port;
// it is drawn centred in the box, wrapped to its width when asked.
NUV_EXPORT OSStatus DrawThemeTextBox(CFStringRef string, ThemeFontID fontID, ThemeDrawState state, Boolean wrapToWidth,
                                     const Rect* bounds, SInt16 just, void* context);

NUV_EXTERN_C_END

#endif
