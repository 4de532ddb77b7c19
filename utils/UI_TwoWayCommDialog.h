// The modal dialog in which the user types the print server's IP address or
// DNS name (window "Two Way Communcations" of the NIB "BidiUI").
#ifndef NUV_UI_TWOWAYCOMMDIALOG_H
#define NUV_UI_TWOWAYCOMMDIALOG_H

#include "UI_DialogWait.h"

enum { kTwoWayTextSize = 256 };

class UI_TwoWayCommDialog : public UI_DialogWait {
public:
    UI_TwoWayCommDialog(WindowRef parent, const char* address, const char* printerName, bool allowEmpty);
    virtual ~UI_TwoWayCommDialog();

    bool isValid() const { return mValid; }
    void setServerName(const char* address);
    void setPrinterName(const char* printerName);

    // Shows the dialog and waits; on 'ok  ' the entered address goes to
    // `out` (kTwoWayTextSize bytes). Returns 'ok  ' or 'not!'.
    unsigned long waitforResults(char* out);

    virtual void show();
    virtual int validateInput();
    virtual void onOK();
    virtual void onCancel();

    // Letters and digits (ASCII), '-' and '.' only; false for NULL or an
    // empty text.
    static bool validateAddress(char* address);

    // The length of the address field's text; with an empty field and
    // allow-empty false, 0 and `out` untouched. Otherwise the text (at most
    // kTwoWayTextSize - 1 bytes) goes to `out`, terminated.
    long getServerNameField(char* out);
    void setServerNameField(const char* address);
    void setPrinterField(const char* printerName);
    ControlRef getControlByID(unsigned long signature, int id);

    void initializeStrings();
    bool InitializeUI();

    static bool ShowTwoWayCommDialog(const char* address, const char* printerName, char* out, WindowRef parent,
                                     bool allowEmpty);

private:
    long fieldLength();

    ControlRef mAddressField;
    ControlRef mPrinterField;
    IBNibRef mNib;
    UInt32 mWaitResult;
    char mServerAddress[kTwoWayTextSize];
    char mPrinterName[kTwoWayTextSize];
    bool mValid;
    bool mAllowEmpty;
};

#endif
