// The colour pane's model: checks that the printer's PPD carries the colour
// roll-down and its colour-mode popup, holds the print mode the user chose
// and stores it in the print-settings ticket, adds the PostScript-data
// entries of the chosen options, makes the summary lines and keeps the
// printer's server address in the per-user printer list. It owns the
// expert features, whose worker builds the expert list.
#ifndef TONALIS_TONALISDATA_H
#define TONALIS_TONALISDATA_H

#include <Carbon/Carbon.h>

#include "CString.h"

class ExpertColorFeatures;
class NUVJobTicket;
class NUVPPD;
class NUVTessaryPrinterPList;
class PPDXPopupControl;
class PPDXRollDown;
class PrintSettingsTicket;
class PrinterInfoTicket;
class TonalisItemList;
class TonalisPaneItemList;
class TonalisProgressHandler;

// The print modes as the ticket, the pane's radio group and the model keep them.
enum {
    kTonalisPrintModeNone = -1,
    kTonalisPrintModeStandard = 1,
    kTonalisPrintModeExpert = 2,
    kTonalisPrintModeGrayscale = 3
};

class TonalisData {
public:
    enum ColorModeValues {
        kColorModeStandard = 0,
        kColorModeGrayscale = 1,
        kColorModeExpert = 2
    };

    // (print session, document (not owned), ticket (not used), use server, server name)
    TonalisData(OpaquePMPrintSession* session, NUVPPD* document, NUVJobTicket& ticket, bool useServer,
                char const* serverName);
    ~TonalisData();

    bool Valid() const { return mValid; }

    bool VerifyPPD(NUVPPD& document);
    bool VerifyPPDControls(PPDXRollDown* rollDown);
    bool VerifyColorModeControl(PPDXPopupControl* popup);

    void SetColorMode(ColorModeValues mode);
    // Records the chosen mode's title (copied; NULL changes nothing) and value.
    void SetColorModeValue(CFStringRef text, int value);
    void GetColorModeValue(int& value) const { value = mColorModeValue; }
    // The keyword of the selected colour-mode entry into a 256-byte buffer;
    // the popup's value, 0 without one.
    int GetColorModeValueKeyword(char* buffer);
    void SetPrintModeTitle(CFStringRef title);
    CFStringRef GetPrintModeTitle() const { return mPrintModeTitle; }

    OSStatus SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef client);
    OSStatus RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket);
    // The keyword entries: colour mode, pane items, expert items.
    OSStatus SupressApplePostscript(NUVJobTicket& ticket);
    // The keyword entries, then the PostScript entries in the same order.
    OSStatus OutPostscriptData(NUVJobTicket& ticket);

    // The next summary line; false (and back to the first line) at the end.
    bool GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& enabled);
    bool ReportColorMode(CFMutableStringRef title, CFMutableStringRef value);
    bool ReportColorSeparation(CFMutableStringRef title, CFMutableStringRef value);
    bool ReportColorBrightness(CFMutableStringRef title, CFMutableStringRef value);
    bool ReportImageSmoothing(CFMutableStringRef title, CFMutableStringRef value);
    bool ReportColorSubst(CFMutableStringRef title, CFMutableStringRef value);

    // (document or NULL, use server, server name, fetch): the expert list
    // when the features work synchronously, else NULL.
    TonalisItemList* UpdateSettings(NUVPPD* document, bool useServer, char const* serverName, bool fetch);
    void AddProgressHandler(TonalisProgressHandler* handler, bool async);

    bool ResetTessaryPrinterList();
    // The address stored for the printer (owned by the list) or NULL.
    CFStringRef GetTessaryPrinterAddress(CFStringRef printerName, bool* enabled);
    bool SetTessaryPrinterAddress(CString* printerName, CString* address, bool enabled);
    void SetIPAddressEnabled(bool enabled);

    ExpertColorFeatures* GetExpertColorFeatures() const { return mFeatures; }
    TonalisItemList* GetExpertColorFeaturesList();
    TonalisPaneItemList* GetTonalisPaneItemList();
    unsigned long GetTonalisErr();

    long GetSeparation();
    long GetBrightNess();
    long GetImageSmoothing();
    long GetSubstColor();
    PPDXPopupControl* GetColorSeparationPPDControl() const { return mSeparationPopup; }
    PPDXPopupControl* GetBrightnessPPDControl() const { return mBrightnessPopup; }
    PPDXPopupControl* GetImageSmoothingPPDControl() const { return mImageSmoothingPopup; }
    PPDXPopupControl* GetColorSubstPPDControl() const { return mColorSubstPopup; }
    PPDXPopupControl* GetColorModePPDControl() const { return mColorModePopup; }
    PPDXRollDown* GetColorRollDown() const { return mColorRollDown; }
    char const* GetStandardColorKeyword() const;
    char const* GetGrayscaleColorKeyword() const;
    char const* GetExpertColorKeyword() const;
    char const* GetDefaultColorKeyword() const;
    bool ExpertColorDefinedInPPD() const { return !mExpertKeyword.Empty(); }
    CFStringRef GetCurrentPrinterName() const { return mPrinterName; }
    CFStringRef GetColorModeValueText() const { return mColorModeValueText; }
    NUVPPD* GetDocument() const { return mDocument; }

    // Back to the first line of the next summary.
    static void ResetSummary();

private:
    TonalisData(TonalisData const&);
    TonalisData& operator=(TonalisData const&);

    bool ReportPopup(PPDXPopupControl* popup, CFMutableStringRef title, CFMutableStringRef value);
    void ForgetColorModeEntries();

    PrinterInfoTicket* mPrinterInfo;
    NUVPPD* mDocument;
    PPDXRollDown* mColorRollDown;
    PPDXPopupControl* mColorModePopup;
    CString mStandardKeyword;
    CString mStandardName;
    CString mGrayKeyword;
    CString mGrayName;
    CString mExpertKeyword;
    CString mExpertName;
    CString mDefaultKeyword;
    CString mDefaultName;
    PPDXPopupControl* mSeparationPopup;
    PPDXPopupControl* mBrightnessPopup;
    PPDXPopupControl* mImageSmoothingPopup;
    PPDXPopupControl* mColorSubstPopup;
    ExpertColorFeatures* mFeatures;
    CFStringRef mPrinterName;
    CFStringRef mPrinterAddress;
    NUVTessaryPrinterPList* mPrinterList;
    bool mValid;
    CFStringRef mColorModeValueText;
    CFStringRef mPrintModeTitle;
    SInt32 mColorModeValue;
};

#endif
