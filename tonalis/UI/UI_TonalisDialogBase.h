// Common base of the colour plug-in's dialogs (the expert colour sheet and
// the custom RGB dialog): the window and its parent, showing as a sheet or a
// plain window, the application-modal wait, the standard button titles and
// the binding of controls to colour items. A bound control carries its item
// as its control reference so that event handlers find the item from the
// control alone. Main thread only.
#ifndef TONALIS_UI_TONALISDIALOGBASE_H
#define TONALIS_UI_TONALISDIALOGBASE_H

#include <Carbon/Carbon.h>

class TonalisItem;

enum {
    kTonalisPopupKind = 'popb',
    kTonalisCheckBoxKind = 'cbox',
    kTonalisRadioGroupKind = 'rgrp',
    kTonalisOptionBufferSize = 256
};

class UI_TonalisDialogBase {
public:
    explicit UI_TonalisDialogBase(WindowRef parent);
    virtual ~UI_TonalisDialogBase();

    virtual void fillPopup(TonalisItem* item, ControlRef popup);
    virtual void setCheckbox(TonalisItem* item, ControlRef checkBox, int value);
    virtual void fillRadioGroup(TonalisItem* item, ControlRef group);
    virtual void setPPDFromCheckBox(ControlRef checkBox, TonalisItem* item);
    virtual void setPPDFromPopup(TonalisItem* item, long value);
    virtual void setPPDFromRadioGroup(ControlRef group, TonalisItem* item);
    virtual int setByValueKeyword(TonalisItem* item, const char* keyword);
    virtual void show();
    virtual void hide();
    virtual void removeEventHandler();
    virtual void updateUIControl(TonalisItem* item, ControlRef control, int value) = 0;
    virtual void InitializeRadioGroups(TonalisItem* item, ControlRef group) = 0;
    virtual void onCancel();
    virtual void onOK();
    virtual void setStandardButtonTitles();

    OSStatus waitForResponse();

    ControlRef getControlByID(unsigned long signature, int id);
    void DrawControlByID(unsigned long signature, int id);

    void setTonalisControlTitle(ControlRef control, TonalisItem* item, bool appendColon);
    OSStatus setTonalisControlFontInfo(ControlRef control, short font, short size, short style);
    void setTonalisControlData(ControlRef control, TonalisItem* item);
    void setTonalisControl(ControlRef control, TonalisItem* item, short value, bool onlyOne);
    void setPPDFromControl(ControlRef control, TonalisItem* item, int value);
    bool setPPDControlOnOff(TonalisItem* item, bool on);

    static bool checkForBooleanValue(const char* keyword, bool on);
    static int getIndKeyword(TonalisItem* item, char* destination, int position);
    static int getDisplayNameFromKeyword(TonalisItem* item, char* keyword, char* destination);
    static int findItemKeyword(TonalisItem* item, char* keyword, char* destination);
    static bool IsSheetWindow(WindowRef window);
    static OSType ControlKindOf(ControlRef control);
    // A new string from the plug-in's "Dialogs" table, or NULL.
    static CFStringRef GetDialogsString(CFStringRef key);

    WindowRef getWindow() const { return mWindow; }
    WindowRef getParentWindow() const { return mParentWindow; }
    bool isModal() const { return mModal; }

protected:
    EventHandlerRef mEventHandler;
    EventHandlerUPP mEventHandlerUPP;
    WindowRef mWindow;
    WindowRef mParentWindow;
    bool mModal;

private:
    UI_TonalisDialogBase(UI_TonalisDialogBase const&);
    UI_TonalisDialogBase& operator=(UI_TonalisDialogBase const&);
};

#endif
