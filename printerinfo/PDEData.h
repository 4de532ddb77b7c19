// The printer-information pane's model: the current printer's name, its
// server address from the per-user printer list, the two display flags the
// PPD sets, and the view that draws the server data.
#ifndef NUV_PDEDATA_H
#define NUV_PDEDATA_H

#include <Carbon/Carbon.h>

#include "CString.h"

class NUVJobTicket;
class NUVPPD;
class NUVTessaryPrinterPList;
class UI_PrinterInfo;

class PDEData {
public:
    PDEData(PMPrintSession session, NUVPPD* document);
    ~PDEData();

    CFStringRef GetTessaryPrinterAddress(CFStringRef printerName);
    bool SetTessaryPrinterAddress(CString* printerName, CString* address);
    bool ResetTessaryPrinterList();
    OSStatus OutPostscriptData(NUVJobTicket& ticket);
    bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more);
    bool ReportDummySummaryData(CFMutableStringRef title, CFMutableStringRef value);

    bool Valid() const { return mValid; }
    bool HideToner() const { return mHideToner; }
    bool BinPaperLevel() const { return mBinPaperLevel; }
    CFStringRef GetPrinterName() const { return mPrinterName; }
    CFStringRef GetStoredAddress() const { return mStoredAddress; }
    UI_PrinterInfo* GetView() const { return mView; }
    void SetView(UI_PrinterInfo* view) { mView = view; }

    // The line counter of the summary enumeration, kept for the process.
    static void ResetSummaryCounter();

private:
    PDEData(const PDEData&);
    PDEData& operator=(const PDEData&);

    UI_PrinterInfo* mView;
    bool mHideToner;
    bool mBinPaperLevel;
    CFStringRef mPrinterName;
    CFStringRef mStoredAddress;
    NUVTessaryPrinterPList* mPrinterList;
    bool mValid;
};

#endif
