// The printer-information pane in the print dialog: moves its controls from
// the NIB window "PDEMain" into the dialog's embedding pane, creates the view
// that draws toner, tray and status, and fetches fresh data from the print
// server when it is shown for a printer whose address is known, when an
// address is entered and when the user asks for it.
#ifndef NUV_PRINTERINFO_UI_PANEL_H
#define NUV_PRINTERINFO_UI_PANEL_H

#include <Carbon/Carbon.h>

#include "CString.h"

class PDEData;
class PrinterInfoProgressHandler;
class PrinterInfoThread;
class UI_IPAddressPanel;
class UI_PrinterInfo;

class UI_Panel {
public:
    UI_Panel(IBNibRef nib, ControlRef parentPane, PDEData* model);
    virtual ~UI_Panel();

    void Show();
    void Hide();

    static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
    OSStatus ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event);
    static OSStatus ProcessCommandEvent(HICommand command, UI_Panel* pane);
    static OSStatus ProcessControlHit(EventRef event, ControlRef control, UI_Panel* pane);

    void UpdatePrinterInfoUI();
    void BuildUI(IBNibRef nib);
    bool MergeEmbedUI(WindowRef nibWindow, ControlRef parentPane, Rect& bounds);

    void CommitUserChanges();
    OSStatus SyncUI();
    OSStatus ValidateUISettings(char* message);
    OSStatus ResetUI(PDEData* model);

    static void PrinterInfoPaneDrawProc(ControlRef control, SInt16 part);

    // For the tests: what the pane holds now.
    bool Built() const { return mBuilt; }
    UI_PrinterInfo* View() const;
    PrinterInfoThread* Worker() const { return mWorker; }
    PrinterInfoProgressHandler* Handler() const { return mProgressHandler; }
    ControlRef ViewPane() const { return mViewPane; }
    WindowRef Window() const { return mWindow; }
    OSStatus Status() const { return mStatus; }
    UI_IPAddressPanel* AddressPanel() const { return mIPPanel; }

private:
    UI_Panel(const UI_Panel&);
    UI_Panel& operator=(const UI_Panel&);

    // Cancels a running fetch and waits for it to end.
    void StopWorker();
    void RemoveHandlers();

    UI_IPAddressPanel* mIPPanel;
    PDEData* mModel;
    ControlRef mViewPane;
    ControlUserPaneDrawUPP mDrawUPP;
    WindowRef mWindow;
    EventHandlerUPP mHandlerUPP;
    EventHandlerRef mWindowHandler;
    EventHandlerRef mButtonHandler;
    ControlRef mParentPane;
    ControlRef mArrowsPlaceholder;
    Rect mAddressPlaceholder;
    CString mAddress;
    CString* mPrinterNameString;
    CFStringRef mPrinterName;
    bool mBuilt;
    PrinterInfoProgressHandler* mProgressHandler;
    PrinterInfoThread* mWorker;
    OSStatus mStatus;
};

// The view the pane's draw routine draws.
extern UI_PrinterInfo* gPrinterInfo;

#endif
