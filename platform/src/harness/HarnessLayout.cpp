/*
 * Reports how a live control's text is laid out, copying the toolbox's box, metrics and text into
 * a caller's plain record.
 */
#include <Harness/HarnessLayout.h>

#include <string.h>

#include "hitoolbox/ToolboxInternal.h"

Boolean HarnessGetControlTextLayout(ControlRef control, HarnessTextLayout* outLayout)
{
    if (outLayout == NULL || !NUVControlIsLive(control))
        return false;
    NUVTextLayout layout;
    if (!NUVControlTextLayout(control, layout))
        return false;
    memset(outLayout, 0, sizeof(*outLayout));
    outLayout->textBox = layout.mBox;
    // The reported box shrinks to top-aligned text that is shorter: top 10, height 16 and bottom
    // 50 give bottom 26.
    if (layout.mTopAligned && layout.mBox.top + layout.mHeight < layout.mBox.bottom)
        outLayout->textBox.bottom = (SInt16)(layout.mBox.top + layout.mHeight);
    // Clamped, since more lines would overflow the 16-bit field.
    outLayout->lineCount = (SInt16)(layout.mLines.size() > 32767 ? 32767 : layout.mLines.size());
    outLayout->textHeight = layout.mHeight;
    outLayout->textWidth = layout.mWidth;
    outLayout->baseline = layout.mBaseline;
    outLayout->textSize = layout.mSize;
    outLayout->textJust = layout.mJust;
    NUVCopyUTF8(layout.mText, outLayout->text, sizeof(outLayout->text));
    return true;
}
