// The server-address panel both server panes embed: the two-way check box
// (or a caption in its place), the printer's server address with its
// caption, and the configure button that opens the two-way dialog. It
// reports to its pane through the commands 'IPcm' (an address was entered)
// and 'IPcb' (the two-way mode changed), posted to the window.
#ifndef NUV_UI_IPADDRESSPANEL_H
#define NUV_UI_IPADDRESSPANEL_H

#include <Carbon/Carbon.h>

class UI_TwoWayCommDialog;

enum {
    kIPAddressEnteredCommand = 'IPcm',
    kBidiModeChangedCommand = 'IPcb',
    kIPChangedAddress = 0x1,
    kIPChangedBidiOn = 0x2
};

class UI_IPAddressPanel {
public:
    UI_IPAddressPanel(WindowRef window, ControlRef parent, Rect bounds, const char* address, const char* printerName,
                      bool bidiMode, bool visible, bool showCheckBox);
    ~UI_IPAddressPanel();

    bool isValid() const { return mValid; }
    bool isBidiMode() const { return mBidiMode; }
    bool isVisible() const;
    const char* getIPAddress() const { return mAddress; }
    ControlRef getControlRef() const { return mPane; }

    void show();
    void hide();
    void setIPAddress(const char* address);
    void setPrinterName(const char* printerName);
    void enableBidiUI(bool enable);
    bool handleBiDi();
    bool switchBidiMode(bool on);
    bool setCheckBoxState(bool on);
    unsigned long ShowTwoWayCommuncationsDialog();

    unsigned long ChangedState() const { return mChanged; }
    void ResetState() { mChanged = 0; }
    bool IPAddressHasChanged(char* out);

    OSStatus HandleIPAddressPanelEvent(EventHandlerCallRef callRef, EventRef event);
    static OSStatus IPAddressPanelEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

private:
    UI_IPAddressPanel(const UI_IPAddressPanel&) = delete;
    UI_IPAddressPanel& operator=(const UI_IPAddressPanel&) = delete;

    bool BuildContents();
    void Post(UInt32 commandID);

    char* mAddress;
    char* mPrinterName;
    bool mBidiMode;
    bool mValid;
    ControlRef mAddressText;
    ControlRef mCheckBox;
    ControlRef mAddressCaption;
    ControlRef mSeparator;
    ControlRef mConfigButton;
    ControlRef mPane;
    Rect mBounds;
    WindowRef mWindow;
    UI_TwoWayCommDialog* mDialog;
    UInt32 mChanged;
    bool mShowCheckBox;
};

#endif
