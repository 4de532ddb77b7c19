// HarnessLayout: where the headless toolbox shows a control's text, by the
// platform's fixed text metric, so that layout tests can check that a title
// fits its control and that labels and values share a baseline. The window
// painter (HarnessRenderWindow) draws every text exactly there.
#ifndef NUV_HARNESS_HARNESSLAYOUT_H
#define NUV_HARNESS_HARNESSLAYOUT_H

#include <Carbon/Carbon.h>

NUV_EXTERN_C_BEGIN

struct HarnessTextLayout {
    Rect textBox;     // the room the control's own drawing leaves its text (window coordinates)
    SInt16 textWidth; // the text's width by the metric
    SInt16 baseline;  // the baseline the text is drawn on
    SInt16 textSize;  // the text's size in points
    SInt16 textJust;  // teFlushLeft, teCenter or teFlushRight
    char text[256];   // UTF-8, cut to fit
};
typedef struct HarnessTextLayout HarnessTextLayout;

// The text the control shows and where: the title of a push button, bevel
// button, check box, radio button or group box (on the box's first line),
// a popup's title followed by its chosen item, the text of a static or edit
// text (static text starts at the top of its box, the others are centred
// in theirs). False for a control that shows no text (an empty one, or a
// kind without text) and for a control that does not exist.
NUV_EXPORT Boolean HarnessGetControlTextLayout(ControlRef control, HarnessTextLayout* outLayout);

NUV_EXTERN_C_END

#endif
