// The view of the printer-information pane: the data a fetch brings from the
// print server (connected flag, the device's status and alert texts, tray and
// toner records) and its drawing into the pane's controls on the main
// thread, plus the lines of the print dialog's summary.
//
// The worker of a fetch writes the data without a lock; the pane stops a
// running worker before it clears the view or changes its address, and the
// view draws the data only while no fetch runs.
#ifndef NUV_UI_PRINTERINFO_H
#define NUV_UI_PRINTERINFO_H

#include <Carbon/Carbon.h>

class DeviceColorInfo;
class PDE_TonerInfo;
class PDE_TrayInfo;
class PrinterInfoProgressHandler;
class ServerDevice;
class TrayInfo;

enum {
    kPrinterInfoMaxTrays = 8,
    kPrinterInfoMaxToners = 7,
    kPrinterInfoTextSize = 256
};

class UI_PrinterInfo {
public:
    UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel);
    ~UI_PrinterInfo();

    void Initialize();
    void UpdateUI();

    void DrawToner();
    void AddTonerLabels(int index);
    void DrawTrays();
    void AddTrayLabels(int index);
    void DumpStatus(char* status, char* alert);
    void DisplayIcon(int icon);

    void EraseToner();
    void EraseTrays();
    void EraseControlArea(ControlID* id);
    void HideTrayControls();
    void HideCMYKControls();
    void HideIconControls();
    void AdjustFontForHeaders();
    void EnableRefreshButton(bool enable);
    void InitializeIconHandlers();

    static void PrinterInfoDrawIconProc(ControlRef control, short part);
    void DrawIconProc(ControlRef control);
    ControlRef getControlByID(unsigned long signature, int id);

    bool PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int line);

    // The fetch side, on the worker.
    static void QueryCorvanta(char* address, UI_PrinterInfo* view);
    void DumpTrayInfo(TrayInfo* tray, int index);
    void DumpColorInfo(DeviceColorInfo* colorant, int index);
    // The device's messages, trays and colorants into the view; false when
    // the connection broke on the way.
    bool ReadDevice(ServerDevice* device);

    // The address the next fetch uses; false (address emptied) for one that
    // does not fit the buffer. Main thread, while no fetch runs.
    bool SetAddress(const char* address);
    bool SetAddress(CFStringRef address);
    const char* GetAddress() const { return mAddress; }

    void SetProgressHandler(PrinterInfoProgressHandler* handler) { mProgressHandler = handler; }
    PrinterInfoProgressHandler* GetProgressHandler() const { return mProgressHandler; }

    // Main thread: a fetch was started and its completion not seen yet.
    // Nothing is drawn meanwhile, since the worker is writing the data.
    void SetFetching(bool fetching) { mFetching = fetching; }
    bool IsFetching() const { return mFetching; }

    bool IsInitialized() const { return mInitialised; }
    bool IsConnected() const { return mConnected; }
    int GetTrayCount() const { return mTrayCount; }
    int GetTonerCount() const { return mTonerCount; }
    PDE_TrayInfo* GetTray(int index) const;
    PDE_TonerInfo* GetToner(int index) const;
    const char* GetStatusText() const { return mStatus; }
    const char* GetAlertText() const { return mAlert; }
    WindowRef GetWindow() const { return mWindow; }

private:
    UI_PrinterInfo(const UI_PrinterInfo&);
    UI_PrinterInfo& operator=(const UI_PrinterInfo&);

    void ClearData();
    void SetLabelText(ControlRef control, CFStringRef text);

    PDE_TrayInfo* mTrays[kPrinterInfoMaxTrays];
    PDE_TonerInfo* mToners[kPrinterInfoMaxToners];
    bool mConnected;
    bool mInitialised;
    bool mHideToner;
    bool mBinPaperLevel;
    char mAddress[kPrinterInfoTextSize];
    ControlUserPaneDrawUPP mIconDrawUPP;
    Rect mIconRects[4];
    SInt32 mTonerCount;
    SInt32 mTrayCount;
    char mAlert[kPrinterInfoTextSize];
    char mStatus[kPrinterInfoTextSize];
    WindowRef mWindow;
    PrinterInfoProgressHandler* mProgressHandler;
    bool mFetching;
};

// The view whose icons the icon draw routine draws.
extern UI_PrinterInfo* gPICP;

// Sets the text of 'AcJo'/160 to the count and draws it.
void DumpActiveJobsInfo(int count, WindowRef window);
// Moves every edge of the rectangle one pixel inward.
void ShrinkRect(Rect* rect);

#endif
