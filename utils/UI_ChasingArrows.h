// Chasing arrows with an optional caption, shown while a worker runs.
#ifndef NUV_UI_CHASINGARROWS_H
#define NUV_UI_CHASINGARROWS_H

#include <Carbon/Carbon.h>

class UI_ChasingArrows {
public:
    // Builds nothing when the bounds are less than 16 pixels high. The
    // caption text is not owned (NULL: the empty string).
    UI_ChasingArrows(WindowRef window, Rect bounds, bool visible, ControlRef parent, bool withCaption, CFStringRef caption);
    virtual ~UI_ChasingArrows();

    void show();
    void hide();
    void setCaption(CFStringRef text, bool redraw);

    ControlRef getArrows() const { return mArrows; }
    ControlRef getCaptionControl() const { return mCaption; }

private:
    UI_ChasingArrows(const UI_ChasingArrows&) = delete;
    UI_ChasingArrows& operator=(const UI_ChasingArrows&) = delete;

    void setVisible(bool visible);

    CFStringRef mCaptionText;
    ControlRef mArrows;
    ControlRef mCaption;
    WindowRef mWindow;
};

#endif
