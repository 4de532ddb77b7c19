/*
 * Connects the print session's PPD file with the bundle's list of accepted printers. SetupPPD
 * parses the PPD into a document, while CheckPrinterAccepted only compares the printer name and
 * builds no document. Both own the PPD URL and the Contents URL they obtain and release them
 * before returning. The other two functions look things up in objects that already exist and hand
 * out nothing the caller must release.
 */
#include "PPDUtils.h"

#include <new>

#include "NUVPPD.h"
#include "PDEUtilities.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PrinterListFile.h"

NUVPPD* SetupPPD(OpaquePMPrintSession* session, __CFString const* bundleID)
{
    CFURLRef ppdURL = NULL;
    FSRef fileRef;
    OSStatus status = GetPPDFile(session, ppdURL, fileRef);
    if (status != noErr) {
        // A URL that names no file still comes back, and is ours to release.
        if (ppdURL != NULL)
            CFRelease(ppdURL);
        return NULL;
    }
    CFURLRef contents = CreatePDEContentsURL(bundleID);
    if (contents == NULL) {
        CFRelease(ppdURL);
        return NULL;
    }

    NUVPPD* document = NULL;
    {
        PrinterListFile printers(contents, kCFPropertyListImmutable);
        if (printers.Valid()) {
            _PARSE_OPTIONS_ options = kParseAll;
            document = new (std::nothrow) NUVPPD(ppdURL, options, printers.Get());
            // The full test runs only once the printer name has passed. Neither result changes
            // what is returned, so an unaccepted document still reaches the caller.
            if (document != NULL && document->IsValidPrinterName())
                document->IsValidPPD();
        }
    }
    CFRelease(contents);
    CFRelease(ppdURL);
    return document;
}

PrinterAcceptance CheckPrinterAccepted(OpaquePMPrintSession* session, __CFString const* bundleID)
{
    CFURLRef ppdURL = NULL;
    FSRef fileRef;
    OSStatus status = GetPPDFile(session, ppdURL, fileRef);
    if (status != noErr || ppdURL == NULL) {
        if (ppdURL != NULL)
            CFRelease(ppdURL);
        return kPrinterPPDMissing;
    }
    // This start value stands when the Contents folder or a valid printer list cannot be had; only
    // the name comparison can change it.
    PrinterAcceptance acceptance = kPrinterPPDMissing;
    CFURLRef contents = CreatePDEContentsURL(bundleID);
    if (contents != NULL) {
        PrinterListFile printers(contents, kCFPropertyListImmutable);
        if (printers.Valid())
            acceptance = PPDX::ValidateFileName(ppdURL, printers.Get(), NULL) ? kPrinterAccepted : kPrinterNotAccepted;
        CFRelease(contents);
    }
    CFRelease(ppdURL);
    return acceptance;
}

bool GetScrollPane(NUVPPD& document, char const* propertyName, PPDXScrollPane*& pane)
{
    pane = NULL;
    PPDXProperties* properties = document.GetProperties();
    if (properties == NULL || propertyName == NULL)
        return false;
    PPDXProperty* property = properties->Find(propertyName, true);
    if (property == NULL)
        return false;
    pane = property->GetScrollDown();
    return pane != NULL;
}

bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, long index, __CFString* name)
{
    if (name == NULL)
        return false;
    CFStringReplaceAll(name, CFSTR(""));
    // Indexes are 1-based: with 3 items, 1 to 3 pass while 0 and 4 fail.
    if (popup == NULL || index < 1 || index > popup->ItemCount())
        return false;
    _PopupItem* item = popup->FirstItem();
    // Index 3 takes the first item and then two NextItem steps.
    for (long position = 1; item != NULL && position < index; ++position)
        item = popup->NextItem();
    if (item == NULL)
        return false;
    // An item without a local name still counts as found: the string stays empty and the result is
    // true.
    if (item->mLocalName != NULL)
        CFStringReplaceAll(name, item->mLocalName);
    return true;
}
