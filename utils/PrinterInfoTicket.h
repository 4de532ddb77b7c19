// PrinterInfoTicket: the print session's printer-information ticket, with
// accessors for the items the print system puts there.
#ifndef NUV_PRINTERINFOTICKET_H
#define NUV_PRINTERINFOTICKET_H

#include "JobTicket.h"
#include "CString.h"

class PrinterInfoTicket : public JobTicket {
public:
    // Valid when the session holds a printer-information ticket; an invalid
    // object holds no ticket.
    PrinterInfoTicket(OpaquePMPrintSession* session);
    virtual ~PrinterInfoTicket();

    // Values come back without an added reference; NULL (or false, 0) when
    // the item is missing or not of the expected type.
    __CFString const* GetFullPrinterTypeName();
    bool GetFullPrinterTypeName(CString& name);
    __CFString const* GetPrinterMakeAndModel();
    bool GetPrinterMakeAndModel(CString& name);
    __CFString const* GetPrinterAddress();

    bool SupportColor();
    bool SupportCopies();
    bool SupportCopiesAndCollate();
    bool SupportReversePrintingOrder();

    __CFArray const* InputFileList();
    __CFArray const* OutputTypeList();

    // Each requested (non-NULL) output receives its item, or NULL.
    void PostscriptVersion(__CFNumber const** level, __CFString const** version, __CFNumber const** revision);
    // Each requested output is filled from its own item (numbers -1 when the
    // item is there but not a signed 32-bit number); true when at least one
    // output was filled.
    bool PostscriptVersion(long* level, CString* version, long* revision);

    long TrueTypeFontRasterizer();
    long MemoryInstalled();

    __CFString const* PPDFile();
    bool PPDFile(CString& path);
    __CFString const* GetColorDeviceUUID();
    bool GetColorDeviceUUID(CString& uuid);

    // True when there is a ticket and it holds the compiled-PPD item.
    bool PPDKeyExists();

    OSStatus GetError() const { return mError; }

private:
    // Reads the item; mError takes the status (kPMInvalidValue for an item of
    // another type than `type`, 0 for any type).
    CFTypeRef ReadItem(char const* key, CFTypeID type);
    __CFString const* ReadString(char const* key);
    bool ReadString(char const* key, CString& text);
    bool ReadTrue(char const* key);
    long ReadSInt32(char const* key);

    SInt32 mError;
};

#endif
