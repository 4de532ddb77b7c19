/*
 * Lays out chasing arrows and an optional caption in a single row and shows or hides them together
 * through setVisible. The constructor can stop early with one or both controls still NULL, so the
 * other methods test a control before they use it.
 */
#include "UI_ChasingArrows.h"

#include "ControlUtils.h"

namespace {

const short kRowHeight = 16;
const short kArrowsWidth = 15;
const short kCaptionFontSize = 10;

}  // namespace

UI_ChasingArrows::UI_ChasingArrows(WindowRef window, Rect bounds, bool visible, ControlRef parent, bool withCaption,
                                   CFStringRef caption)
    : mCaptionText(caption != NULL ? caption : CFSTR(""))
    , mArrows(NULL)
    , mCaption(NULL)
    , mWindow(window)
{
    if (bounds.bottom - bounds.top < kRowHeight)
        return;
    Rect row = { bounds.top, bounds.left, (short)(bounds.top + kRowHeight), bounds.right };
    Rect arrowsBounds = row;
    // The caption gives up 16 pixels on the right and the arrows take the last 15: in a row from 0
    // to 200 the caption ends at 184 and the arrows start at 185. Without a caption the arrows get
    // the whole row.
    if (withCaption) {
        Rect captionBounds = { row.top, row.left, row.bottom, (short)(row.right - kRowHeight) };
        if (CreateStaticTextControl(window, &captionBounds, mCaptionText, NULL, &mCaption) != noErr) {
            mCaption = NULL;
            return;
        }
        ControlUtils::setControlFontInfo(mCaption, -1, kCaptionFontSize, -1, -1);
        arrowsBounds.left = (short)(row.right - kArrowsWidth);
    }
    if (CreateChasingArrowsControl(window, &arrowsBounds, &mArrows) != noErr) {
        mArrows = NULL;
        return;
    }
    OSStatus status = noErr;
    if (parent != NULL) {
        status = EmbedControl(mArrows, parent);
        if (status == noErr && mCaption != NULL)
            status = EmbedControl(mCaption, parent);
    }
    if (status == noErr)
        setVisible(visible);
}

UI_ChasingArrows::~UI_ChasingArrows()
{
    // Controls the window already took down with it are left alone.
    if (mArrows != NULL && GetControlOwner(mArrows) != mWindow)
        mArrows = NULL;
    if (mCaption != NULL && GetControlOwner(mCaption) != mWindow)
        mCaption = NULL;
    // A control found gone is NULL by now, so hide and the disposals below skip it.
    hide();
    if (mArrows != NULL)
        DisposeControl(mArrows);
    if (mCaption != NULL)
        DisposeControl(mCaption);
}

void UI_ChasingArrows::setVisible(bool visible)
{
    if (mCaption != NULL)
        SetControlVisibility(mCaption, visible, true);
    if (mArrows != NULL)
        SetControlVisibility(mArrows, visible, true);
}

void UI_ChasingArrows::show()
{
    setVisible(true);
}

void UI_ChasingArrows::hide()
{
    setVisible(false);
}

void UI_ChasingArrows::setCaption(CFStringRef text, bool redraw)
{
    mCaptionText = text != NULL ? text : CFSTR("");
    if (mCaption == NULL)
        return;
    // The data of this tag is the string reference itself, hence the address of the member and the
    // size of a pointer.
    SetControlData(mCaption, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(mCaptionText), &mCaptionText);
    if (redraw)
        Draw1Control(mCaption);
}
