/*
 * Loads what the pane knows about the current printer and serves it as an address, flags and
 * summary lines. The constructor takes the printer's name from the session, reads the printer
 * list, then looks the address up in it; later lookups and changes work on that same list. The
 * summary is pulled one line per call, and its position lives outside the object, so two
 * enumerations cannot be interleaved.
 */
#include "PDEData.h"

#include <new>

#include "NUVPPD.h"
#include "NUVTessaryPrinterPList.h"
#include "PDEBundle.h"
#include "PDEUtilities.h"
#include "PPDXControls.h"
#include "UI_PrinterInfo.h"

namespace {

// The summary's line counter, shared by every model of the process.
int gSummaryLine = 0;

bool HasSpecialOption(NUVPPD* document, const char* keyword)
{
    if (document == NULL || document->GetControls() == NULL)
        return false;
    bool exact = true;
    return document->GetControls()->FindSpecialOption(keyword, exact) != NULL;
}

}

PDEData::PDEData(PMPrintSession session, NUVPPD* document)
    : mView(NULL), mHideToner(false), mBinPaperLevel(false), mPrinterName(NULL), mStoredAddress(NULL),
      mPrinterList(NULL), mValid(false)
{
    CFStringRef name = session != NULL ? GetCurrentPrinterName(session) : NULL;
    if (name == NULL)
        return;
    // Kept with a reference of its own: the pane uses it for as long as the
    // model lives, whatever becomes of the session's printer.
    mPrinterName = (CFStringRef)CFRetain(name);
    // The list has to be loaded before the address is looked up in it. A missing list or entry
    // does not make the model invalid; only the name is required.
    ResetTessaryPrinterList();
    GetTessaryPrinterAddress(mPrinterName);
    mHideToner = HasSpecialOption(document, "*NVConsumableHideToner");
    mBinPaperLevel = HasSpecialOption(document, "*NVConsumableBinPaperLevel");
    mValid = true;
}

PDEData::~PDEData()
{
    delete mPrinterList;
    if (mStoredAddress != NULL)
        CFRelease(mStoredAddress);
    if (mPrinterName != NULL)
        CFRelease(mPrinterName);
}

// The returned string belongs to the model and lasts until the next lookup, which releases it even
// when it finds nothing.
CFStringRef PDEData::GetTessaryPrinterAddress(CFStringRef printerName)
{
    // The list's own string goes when the list is read again: the model
    // keeps a copy.
    if (mStoredAddress != NULL) {
        CFRelease(mStoredAddress);
        mStoredAddress = NULL;
    }
    if (printerName == NULL || mPrinterList == NULL)
        return NULL;
    CFStringRef found = mPrinterList->Find(printerName);
    if (found != NULL)
        mStoredAddress = CFStringCreateCopy(kCFAllocatorDefault, found);
    return mStoredAddress;
}

bool PDEData::SetTessaryPrinterAddress(CString* printerName, CString* address)
{
    if (mPrinterList == NULL || address == NULL)
        return false;
    // Declared outside the block because printerName may point to it until Add returns.
    CString current;
    if (printerName == NULL) {
        if (mPrinterName == NULL)
            return false;
        current = mPrinterName;
        printerName = &current;
    }
    if (!mPrinterList->Add(printerName, address, false))
        return false;
    return mPrinterList->Save();
}

bool PDEData::ResetTessaryPrinterList()
{
    // If the allocation fails the pointer is NULL, which the lookup and the setter check for.
    delete mPrinterList;
    mPrinterList = new (std::nothrow) NUVTessaryPrinterPList;
    return mPrinterList != NULL && mPrinterList->Valid();
}

OSStatus PDEData::OutPostscriptData(NUVJobTicket&)
{
    return noErr;
}

void PDEData::ResetSummaryCounter()
{
    gSummaryLine = 0;
}

// With a view of 3 trays, indexes 0 to 3 each give a line; index 4 returns false and sets the
// counter back to 0. When not even index 0 can be made, one N/A line is given and the counter
// becomes 1, so that the next failure ends the enumeration with more set to false instead of
// repeating N/A.
bool PDEData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& more)
{
    more = true;
    bool made = mView != NULL && mView->PrepareSummary(title, value, gSummaryLine);
    if (made && (mView == NULL || gSummaryLine <= mView->GetTrayCount())) {
        ++gSummaryLine;
        return true;
    }
    if (!made && gSummaryLine == 0) {
        CFStringRef na = PDEBundle::GetLocalizedCFString(CFSTR("N/A"));
        CFStringReplaceAll(title, na != NULL ? na : CFSTR("N/A"));
        CFStringReplaceAll(value, na != NULL ? na : CFSTR("N/A"));
        if (na != NULL)
            CFRelease(na);
        gSummaryLine = 1;
        return true;
    }
    if (!made)
        more = false;
    gSummaryLine = 0;
    return false;
}

bool PDEData::ReportDummySummaryData(CFMutableStringRef title, CFMutableStringRef value)
{
    if (title == NULL || value == NULL)
        return false;
    CFStringReplaceAll(title, CFSTR("Place your C String TITLE here"));
    CFStringReplaceAll(value, CFSTR("Place your C String data here"));
    return true;
}
