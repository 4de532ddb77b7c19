// A progress window with a caption, from the NIB "BidiUI".
#ifndef NUV_UI_PROGRESSDIALOG_H
#define NUV_UI_PROGRESSDIALOG_H

#include "UI_DialogWait.h"

class UI_ProgressDialog : public UI_DialogWait {
public:
    UI_ProgressDialog(CFStringRef title, CFStringRef caption);
    virtual ~UI_ProgressDialog();

    bool isValid() const { return mValid; }
    // A given title becomes the window's, a given caption the caption text's.
    OSStatus update(CFStringRef title, CFStringRef caption);

private:
    bool mValid;
    IBNibRef mNib;
};

#endif
