// The modal OK/Cancel base of the shared dialogs: owns the window's command
// handler, shows the window as a sheet or as a dialog, runs an
// application-modal loop until OK or Cancel ends it and keeps the result.
#ifndef NUV_UI_DIALOGWAIT_H
#define NUV_UI_DIALOGWAIT_H

#include <Carbon/Carbon.h>

// Results and the commands of the two buttons.
enum {
    kDialogResultOK = 'ok  ',
    kDialogResultCancel = 'not!',
    kDialogResultNotBuilt = 'canc'
};

class UI_DialogWait {
public:
    explicit UI_DialogWait(WindowRef parent);
    virtual ~UI_DialogWait();

    // 1 accepts OK, 0 keeps the dialog open, -1 cancels it.
    virtual int validateInput();
    virtual OSStatus enableOK(bool enable);
    virtual OSStatus enableCancel(bool enable);
    virtual void onCancel();
    virtual void onOK();
    virtual void show();
    virtual void hide();

    OSStatus installEventHandler(WindowRef window);
    void removeEventHandler();
    OSStatus waitForUser();
    static OSStatus waitDialogHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

    OSStatus setFontInfo(ControlRef control, short font, short size, short style);
    ControlRef getControlByID(unsigned long signature, int id);
    void setStandardButtonTitles();

    unsigned long getResult() const { return mResult; }
    void setResult(unsigned long result) { mResult = (UInt32)result; }
    void setWaitOver(unsigned long result) { mResult = (UInt32)result; }

    WindowRef getWindow() const { return mWindow; }

    static bool isSheet(WindowRef window);

protected:
    WindowRef mWindow;
    UInt32 mResult;
    WindowRef mParent;
    EventHandlerRef mHandlerRef;
    EventHandlerUPP mHandlerUPP;

private:
    UI_DialogWait(const UI_DialogWait&) = delete;
    UI_DialogWait& operator=(const UI_DialogWait&) = delete;
};

#endif
