/*
 * Helpers that find the plug-in's bundle, read facts about a session's current printer, and place
 * controls and an event handler in a window. Two references are shared by the whole process:
 * gBundleCache, filled by MyGetBundle and dropped by MyFreeBundle, and gCustomTitle, filled and
 * dropped through MyGetCustomTitle. The connection tests go from session to printer to device URI
 * and compare its scheme.
 */
#include "PDEUtilities.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

CFBundleRef gBundleCache = NULL;
CFStringRef gCustomTitle = NULL;

const char kPPDDescriptionType[] = "PMPPDDescriptionType";

OSStatus HelpEventHandler(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command;
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
    // Lets the event travel on, so installing this handler takes no command away from others.
    return eventNotHandledErr;
}

bool PrinterSchemeIs(PMPrintSession session, const char* scheme)
{
    CFStringRef type = GetPrinterConnectionType(session);
    if (type == NULL)
        return false;
    CFStringRef wanted = CFStringCreateWithCString(kCFAllocatorDefault, scheme, kCFStringEncodingASCII);
    // Option 0 makes the comparison exact: for "ipp", neither "IPP" nor "ipps" matches. A printer
    // without a readable scheme matches nothing.
    bool same = wanted != NULL && CFStringCompare(type, wanted, 0) == kCFCompareEqualTo;
    if (wanted != NULL)
        CFRelease(wanted);
    CFRelease(type);
    return same;
}

}

CFBundleRef MyGetBundle(CFStringRef bundleID)
{
    // Once filled, the cache answers every call, whatever ID is passed, until MyFreeBundle empties
    // it. A failed lookup is not remembered, so the next call tries again.
    if (gBundleCache == NULL && bundleID != NULL) {
        CFBundleRef bundle = CFBundleGetBundleWithIdentifier(bundleID);
        if (bundle != NULL) {
            // The lookup returns a bundle the caller does not own; this retain is the one
            // MyFreeBundle releases.
            CFRetain(bundle);
            gBundleCache = bundle;
        }
    }
    return gBundleCache;
}

void MyFreeBundle(CFStringRef)
{
    if (gBundleCache != NULL) {
        CFRelease(gBundleCache);
        gBundleCache = NULL;
    }
}

CFURLRef CreatePDEContentsURL(CFStringRef bundleID)
{
    CFBundleRef bundle = MyGetBundle(bundleID);
    if (bundle == NULL)
        return NULL;
    CFURLRef bundleURL = CFBundleCopyBundleURL(bundle);
    if (bundleURL == NULL)
        return NULL;
    // The last argument marks Contents as a directory, which gives the URL its trailing slash. The
    // caller releases the result.
    CFURLRef contents = CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, bundleURL, CFSTR("Contents"), true);
    CFRelease(bundleURL);
    return contents;
}

OSStatus GetPPDFile(PMPrintSession session, CFURLRef& url, FSRef& fileRef)
{
    // Cleared first so that the caller can test it after a failure. It can be set even with
    // fnfErr, when the URL names a file that does not exist, so whether to release it depends on
    // url and not on the status.
    url = NULL;
    PMPrinter printer = NULL;
    OSStatus status = PMSessionGetCurrentPrinter(session, &printer);
    if (status != noErr)
        return status;
    CFStringRef type = CFStringCreateWithCString(kCFAllocatorDefault, kPPDDescriptionType, kCFStringEncodingASCII);
    status = PMPrinterCopyDescriptionURL(printer, type, &url);
    if (type != NULL)
        CFRelease(type);
    if (status != noErr)
        return status;
    if (url == NULL || !CFURLGetFSRef(url, &fileRef))
        return fnfErr;
    return noErr;
}

CFStringRef GetCurrentPrinterName(PMPrintSession session)
{
    PMPrinter printer = NULL;
    if (PMSessionGetCurrentPrinter(session, &printer) != noErr || printer == NULL)
        return NULL;
    // The name belongs to the printer object and must not be released, unlike the result of
    // GetPrinterConnectionType.
    return PMPrinterGetName(printer);
}

CFStringRef MyGetTitle()
{
    return NULL;
}

// With get true, loads the title on first use and returns the cached string, which the caller must
// not release. With get false, drops the cache, and strings handed out earlier lose the reference
// that kept them.
CFStringRef MyGetCustomTitle(Boolean get, CFStringRef bundleID)
{
    if (!get) {
        if (gCustomTitle != NULL) {
            CFRelease(gCustomTitle);
            gCustomTitle = NULL;
        }
        return NULL;
    }
    if (gCustomTitle == NULL) {
        CFBundleRef bundle = MyGetBundle(bundleID);
        // The key is also the default value, so a table without it yields the key's own text. The
        // space at its end is part of the key.
        if (bundle != NULL)
            gCustomTitle = CFBundleCopyLocalizedString(bundle, CFSTR("String Desired "), CFSTR("String Desired "),
                                                       CFSTR("Localized File Resource Name"));
    }
    return gCustomTitle;
}

void MyFreeTitle(CFStringRef bundleID)
{
    MyGetCustomTitle(false, bundleID);
}

OSStatus MyGetTicket(PMPrintSession session, CFStringRef key, PMTicketRef* ticket)
{
    if (ticket == NULL)
        return paramErr;
    *ticket = NULL;
    CFTypeRef data = NULL;
    OSStatus status = PMSessionGetDataFromSession(session, key, &data);
    if (status != noErr)
        return status;
    // The session holds the ticket wrapped in a CFNumber; data of another type is refused before
    // the conversion.
    if (data == NULL || CFGetTypeID(data) != CFNumberGetTypeID())
        return kPMInvalidValue;
    return PMTicketFromSessionData((CFNumberRef)data, ticket);
}

OSStatus MyEmbedControl(WindowRef window, ControlRef parent, ControlRef control, ControlRef* outControl)
{
    Rect content;
    OSStatus status = GetWindowBounds(window, kWindowContentRgn, &content);
    if (status != noErr)
        return status;
    Rect parentBounds;
    GetControlBounds(parent, &parentBounds);

    int width = content.right - content.left;
    int height = content.bottom - content.top;
    // Centres a box of the window's content size in the parent. A parent 400 wide starting at 10
    // and a window 300 wide give an offset of 50, so the control moves to 60. A parent only 200
    // wide gives -50, which becomes 0 and lines the control up with the parent's left edge.
    int horizontal = ((parentBounds.right - parentBounds.left) - width) / 2;
    int vertical = ((parentBounds.bottom - parentBounds.top) - height) / 2;
    if (horizontal < 0)
        horizontal = 0;
    if (vertical < 0)
        vertical = 0;
    MoveControl(control, (SInt16)(parentBounds.left + horizontal), (SInt16)(parentBounds.top + vertical));

    // The final false sets visibility without drawing, since the control is not yet in its new
    // parent.
    status = SetControlVisibility(control, true, false);
    if (status != noErr)
        return status;
    status = EmbedControl(control, parent);
    if (status != noErr)
        return status;
    if (outControl != NULL)
        *outControl = control;
    return noErr;
}

OSStatus MyEmbedControl(WindowRef window, ControlRef parent, const ControlID* controlID, ControlRef* outControl)
{
    // The window searched for the control also supplies the size used to centre it.
    ControlRef control = NULL;
    OSStatus status = GetControlByID(window, controlID, &control);
    if (status != noErr)
        return status;
    return MyEmbedControl(window, parent, control, outControl);
}

void MyReleaseContext(MyContextBlock* context)
{
    // DisposePtr takes only blocks made by NewPtr, so the context must come from there.
    if (context != NULL)
        DisposePtr((Ptr)context);
}

OSStatus MyInstallHelpEventHandler(WindowRef window, EventHandlerRef* handlerRef, EventHandlerUPP* handlerUPP)
{
    static const EventTypeSpec kEvents[] = { { kEventClassCommand, kEventCommandProcess } };
    EventHandlerUPP upp = NewEventHandlerUPP(HelpEventHandler);
    EventHandlerRef ref = NULL;
    OSStatus status = InstallEventHandler(GetWindowEventTarget(window), upp, 1, kEvents, NULL, &ref);
    // On failure both results become NULL, which MyRemoveHelpEventHandler skips, so a caller can
    // run the same clean-up either way.
    if (status != noErr) {
        DisposeEventHandlerUPP(upp);
        upp = NULL;
        ref = NULL;
    }
    if (handlerRef != NULL)
        *handlerRef = ref;
    if (handlerUPP != NULL)
        *handlerUPP = upp;
    return status;
}

OSStatus MyRemoveHelpEventHandler(EventHandlerRef* handlerRef, EventHandlerUPP* handlerUPP)
{
    OSStatus status = noErr;
    // The handler goes before its UPP, because an installed handler is still called through it.
    // Both are set to NULL, so a second call does nothing.
    if (handlerRef != NULL && *handlerRef != NULL) {
        status = RemoveEventHandler(*handlerRef);
        *handlerRef = NULL;
    }
    if (handlerUPP != NULL && *handlerUPP != NULL) {
        DisposeEventHandlerUPP(*handlerUPP);
        *handlerUPP = NULL;
    }
    return status;
}

void MyDebugMessage(char* text, long number)
{
    // Only the variable's presence counts; even an empty value turns messages on.
    if (getenv("PDEDebug") == NULL)
        return;
    fprintf(stderr, "%s (%ld)\n", text != NULL ? text : "", number);
    fflush(stderr);
}

unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size)
{
    if (buffer == NULL || size == 0)
        return 0;
    buffer[0] = 0;
    // The main bundle is the running application's, not the plug-in bundle that MyGetBundle
    // caches.
    CFBundleRef mainBundle = CFBundleGetMainBundle();
    if (mainBundle == NULL || key == NULL)
        return 0;
    CFStringRef string = CFBundleCopyLocalizedString(mainBundle, key, key, NULL);
    if (string == NULL)
        return 0;
    // A text that does not fit leaves the buffer empty, so the length returned is 0.
    if (!CFStringGetCString(string, buffer, (CFIndex)size, CFStringGetSystemEncoding()))
        buffer[0] = 0;
    CFRelease(string);
    return strlen(buffer);
}

CFStringRef GetPrinterConnectionType(PMPrintSession session)
{
    PMPrinter printer = NULL;
    if (PMSessionGetCurrentPrinter(session, &printer) != noErr || printer == NULL)
        return NULL;
    CFURLRef uri = NULL;
    if (PMPrinterCopyDeviceURI(printer, &uri) != noErr || uri == NULL)
        return NULL;
    // A URI that begins with "usb:" gives "usb". The scheme is a separate copy, so the URI can go
    // first; the caller releases the scheme.
    CFStringRef scheme = CFURLCopyScheme(uri);
    CFRelease(uri);
    return scheme;
}

bool isUSBPrinterConnection(PMPrintSession session)
{
    return PrinterSchemeIs(session, "usb");
}

bool isAppleTalkPrinterConnection(PMPrintSession session)
{
    return PrinterSchemeIs(session, "pap");
}

// Only the scheme "ipp" counts; a queue reached through "lpd" or "socket" gives false.
bool isIPPrinterConnection(PMPrintSession session)
{
    return PrinterSchemeIs(session, "ipp");
}
