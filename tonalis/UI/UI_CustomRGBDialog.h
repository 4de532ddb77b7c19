// The custom RGB dialog: a small modal dialog, opened by the expert colour
// sheet's Custom Setup button, where the user picks the custom RGB gamma and
// white point. Its popups edit the sheet's colour items directly; Cancel
// puts back the values they had when the dialog was shown. Main thread only.
#ifndef TONALIS_UI_CUSTOMRGBDIALOG_H
#define TONALIS_UI_CUSTOMRGBDIALOG_H

#include <Carbon/Carbon.h>

#include "UI_TonalisDialogBase.h"

class TonalisItem;
class UI_ExpertColor;

enum {
    kCustomRGBSignature = 'RGBs'
};

class UI_CustomRGBDialog : public UI_TonalisDialogBase {
public:
    UI_CustomRGBDialog(IBNibRef nib, UI_ExpertColor* sheet, WindowRef parent);
    virtual ~UI_CustomRGBDialog();

    virtual void show();
    virtual void updateUIControl(TonalisItem* item, ControlRef control, int value);
    virtual void InitializeRadioGroups(TonalisItem* item, ControlRef group);
    virtual void onCancel();
    virtual void onOK();

    void Initialize();
    void verifyRGBControl();
    void hideControls();
    void installEventHandler();
    int revertUserSettings();
    int restoreDefaults();
    unsigned short getResult() const { return mResult; }
    bool isInitialized() const { return mInitialized; }
    TonalisItem* getGammaItem() const { return mGammaItem; }
    TonalisItem* getWhitePointItem() const { return mWhitePointItem; }

    static OSStatus CustomRGBDialogEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void ShowSaved(TonalisItem* item, int controlID, short value);

    IBNibRef mNib;
    UI_ExpertColor* mSheet;
    TonalisItem* mGammaItem;
    TonalisItem* mWhitePointItem;
    bool mInitialized;
    short mSavedGamma;
    short mSavedWhitePoint;
    unsigned short mResult;
};

extern TonalisItem* gRGBClickedItem;
extern ControlRef gRGBClickedControl;

#endif
