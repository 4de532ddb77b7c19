// HarnessLayout: where the headless toolbox shows a control's text, by the
// platform's text metric (the face the text is drawn in), so that layout
// tests can check that a title fits its control and that labels and values
// share a baseline. The window painter (HarnessRenderWindow) draws every
// text exactly there.
#ifndef NUV_HARNESS_HARNESSLAYOUT_H
#define NUV_HARNESS_HARNESSLAYOUT_H

#include <Carbon/Carbon.h>

NUV_EXTERN_C_BEGIN

struct HarnessTextLayout {
    Rect textBox;      // the room the control's own drawing leaves its text (window coordinates);
                       // for a static text, the part its lines take, never beyond the control
    SInt16 textWidth;  // the text's width by the metric (its widest line)
    SInt16 baseline;   // the baseline the (first line of the) text is drawn on
    SInt16 textSize;   // the text's size in points
    SInt16 textJust;   // teFlushLeft, teCenter or teFlushRight
    SInt16 lineCount;  // the lines it takes: a static text wraps to its width, others take one
    SInt16 textHeight; // the height of those lines by the metric
    char text[256];    // UTF-8, cut to fit
};
typedef struct HarnessTextLayout HarnessTextLayout;

// The text the control shows and where: the title of a push button, bevel
// button, check box, radio button or group box (on the box's first line),
// a popup's title followed by its chosen item, the text of a static or edit
// text (static text starts at the top of its box and wraps at word
// boundaries to its width, the others are one line centred in their box). False for a control that shows no text (an empty one, or a
// kind without text) and for a control that does not exist.
NUV_EXPORT Boolean HarnessGetControlTextLayout(ControlRef control, HarnessTextLayout* outLayout);

NUV_EXTERN_C_END

#endif
