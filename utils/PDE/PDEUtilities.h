// Free helpers every pane uses: the cached plug-in bundle, the bundle's
// Contents folder, the current printer's PPD file and name, tickets from the
// session data, embedding a pane, the help handler and debug messages.
#ifndef NUV_PDEUTILITIES_H
#define NUV_PDEUTILITIES_H

#include <Carbon/Carbon.h>

// A context block allocated with the Memory Manager.
struct MyContextBlock {
    void* data;
};

// The process-wide bundle cache, filled on first use with one added reference.
CFBundleRef MyGetBundle(CFStringRef bundleID);
void MyFreeBundle(CFStringRef bundleID);

// The bundle's URL with "Contents" appended; the caller releases it.
CFURLRef CreatePDEContentsURL(CFStringRef bundleID);

// The current printer's PPD file: its URL (cleared first; the caller
// releases it) and file reference.
OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& fileRef);

// The current printer's name, without an added reference; NULL when unknown.
CFStringRef GetCurrentPrinterName(PMPrintSession session);

CFStringRef MyGetTitle();
CFStringRef MyGetCustomTitle(Boolean get, CFStringRef bundleID);
void MyFreeTitle(CFStringRef bundleID);

// The ticket held in the session data under the key.
OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket);

OSStatus MyEmbedControl(WindowRef window, ControlRef parent, ControlRef control, ControlRef* outControl);
OSStatus MyEmbedControl(WindowRef window, ControlRef parent, const ControlID* controlID, ControlRef* outControl);

void MyReleaseContext(MyContextBlock* context);

OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handlerRef, EventHandlerUPP* handlerUPP);
OSStatus MyRemoveHelpEventHandler(EventHandlerRef* handlerRef, EventHandlerUPP* handlerUPP);

// Writes the text and the number to the standard error stream when the
// environment variable "PDEDebug" is set.
void MyDebugMessage(char* text, long number);

// The key's string from the host application's main bundle, in the system
// encoding; returns its length (0 and an empty buffer when it does not fit).
unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size);

// The scheme of the current printer's device URI; the caller releases it.
CFStringRef GetPrinterConnectionType(PMPrintSession session);
bool isUSBPrinterConnection(PMPrintSession session);
bool isAppleTalkPrinterConnection(PMPrintSession session);
bool isIPPrinterConnection(PMPrintSession session);

#endif
