// Helpers of the support library that need the PPD library: the set-up of a
// freshly parsed document for the current printer, two look-ups the colour
// model uses, and a process-wide registry of shared documents.
#ifndef NUV_PPDUTILS_H
#define NUV_PPDUTILS_H

#include <Carbon/Carbon.h>

class NUVPPD;
class PPDXPopupControl;
class PPDXScrollPane;

// Parses the session's current PPD with the bundle's accepted "*PCFileName"
// values (parse options 3). NULL when the PPD file, the bundle or its printer
// list cannot be had; otherwise the document, valid or not, which the caller
// deletes. Its validity tests are the caller's. (Inside a PDE class, whose
// own SetupPPD member hides this one, call it as ::SetupPPD.)
NUVPPD* SetupPPD(OpaquePMPrintSession* session, __CFString const* bundleID);

// Whether the bundle takes part for the session's current printer: its PPD
// file is found and its "*PCFileName" names one of the printers in the
// bundle's PrinterList.plist. A pane that is not accepted also removes its
// PostScript-data item from the ticket.
enum PrinterAcceptance {
    kPrinterPPDMissing,    // no printer, no PPD file, or no accepted-names list
    kPrinterNotAccepted,   // a PPD, but not of a printer this bundle serves
    kPrinterAccepted
};
PrinterAcceptance CheckPrinterAccepted(OpaquePMPrintSession* session, __CFString const* bundleID);

// The scroll pane of the property page of exactly that name; false (and
// NULL) when the page or its pane is missing.
bool GetScrollPane(NUVPPD& document, char const* propertyName, PPDXScrollPane*& pane);

// Replaces the string's contents with the display name of the popup's item
// at the 1-based index; an index outside the items (or a NULL popup) empties
// the string and gives false.
bool GetPPDPopupItemDisplayNameAsCFString(PPDXPopupControl* popup, long index, __CFString* name);

// The registry of shared documents. Installing adds one reference to the
// document, held by the registry; getting hands out the last document
// installed by this build with one more reference, which the caller gives
// back with PPDX::Release; releasing the manager gives back every reference
// the registry holds and empties it.
bool InstallSharedPPDManager(NUVPPD* document);
NUVPPD* GetSharedPPDManager();
void ReleasePPDManager();

#endif
