// The one- or two-line alert of the NIB "AlertUI", shown as a sheet over a
// parent window that is not itself a sheet, else as a dialog. Its message
// and explanation wrap in their boxes, and the alert grows until all their
// lines fit.
#ifndef NUV_UI_NUVALERT_H
#define NUV_UI_NUVALERT_H

#include "UI_DialogWait.h"

enum {
    kAlertFlagHideCancel = 0x1,
    kAlertFlagSmallMessage = 0x100,
    kAlertFlagSmallExplanation = 0x200
};

class UI_NUVAlert : public UI_DialogWait {
public:
    // Takes over the message and the explanation (released with the alert);
    // builds the window only when a message is given.
    UI_NUVAlert(CFStringRef message, CFStringRef explanation, unsigned long flags, WindowRef parent, CFStringRef okTitle,
                CFStringRef cancelTitle);
    // Texts in the application encoding; nothing is built without a message.
    UI_NUVAlert(const char* message, const char* explanation, unsigned long flags, WindowRef parent);
    virtual ~UI_NUVAlert();

    bool isInitialized() const { return mInitialized; }

    // Each shows the alert and answers 'ok  ' or 'not!', or 'canc' when it
    // could not be built. The CFString forms take over their texts.
    static unsigned long TellUser(CFStringRef message, unsigned long flags, WindowRef parent, CFStringRef okTitle);
    static unsigned long TellUser(CFStringRef message, CFStringRef explanation, unsigned long flags, WindowRef parent,
                                  CFStringRef okTitle, CFStringRef cancelTitle);
    static unsigned long TellUser(const char* message, unsigned long flags, WindowRef parent);
    static unsigned long TellUser(const char* message, const char* explanation, unsigned long flags, WindowRef parent);

private:
    void setCFStrings(const char* message, const char* explanation);
    void initRefs(CFStringRef okTitle, CFStringRef cancelTitle);
    static unsigned long Run(UI_NUVAlert& alert);

    IBNibRef mNib;
    bool mInitialized;
    CFStringRef mExplanation;
    CFStringRef mMessage;
    UInt32 mFlags;
};

#endif
