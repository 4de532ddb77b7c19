// Print-system tickets of the substitute platform.
//
// A ticket is a typed bag of top-level items: key -> (client identifier,
// value, locked). Values are property-list objects. A ticket is reference
// counted (PMTicketRetain/PMTicketRelease, or CFRetain/CFRelease) and has a
// process-wide 32-bit handle, which is what a print session keeps in its
// session data; PMTicketFromHandle maps a handle back to its ticket.
//
// Every call checks that the ticket it is given is alive: a NULL, released or
// foreign reference gives kPMInvalidTicket, never a crash.
#ifndef NUV_CARBON_PMTICKET_H
#define NUV_CARBON_PMTICKET_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaquePMTicketRef* PMTicketRef;

// Status codes of the print system (see platform/docs/print.md for which call
// answers which).
enum {
    kPMGeneralError = -30870,
    kPMInvalidPrintSettings = -30875,  // session-data item missing
    kPMInvalidPrintSession = -30879,
    kPMInvalidPrinter = -30880,
    kPMInvalidValue = -30889,          // wrong type, malformed data, number out of range
    kPMInvalidTicket = -30891,
    kPMItemIsLocked = -30893,          // a locked item cannot be changed or removed
    kPMKeyNotFound = -30895            // no item under that key
};

// Node indices: only the top level exists.
enum {
    kPMTopLevel = 0xFFFF
};

enum {
    kPMUnlocked = 0,
    kPMLocked = 1
};

// Ticket types.
#define kPMPrintSettingsTicketTypeStr "com.apple.print.PrintSettingsTicket"
#define kPMPrinterInfoTicketTypeStr "com.apple.print.PrinterInfoTicket"
#define kPMPageFormatTicketTypeStr "com.apple.print.PageFormatTicket"
#define kPMPrintSettingsTicketType CFSTR(kPMPrintSettingsTicketTypeStr)
#define kPMPrinterInfoTicketType CFSTR(kPMPrinterInfoTicketTypeStr)
#define kPMPageFormatTicketType CFSTR(kPMPageFormatTicketTypeStr)

// The client identifier of the items the print system writes itself.
#define kPMPrintingManagerClientIDStr "com.apple.printingmanager"

// Item keys the print system itself writes.
#define kPMCompiledPPDKeyStr "com.apple.print.PrinterInfo.PMCompiledPPD"
#define kPMDescriptionFileKeyStr "com.apple.print.PrinterInfo.PMDescriptionFile"
#define kPMPrinterLongNameKeyStr "com.apple.print.PrinterInfo.PMPrinterLongName"
#define kPMOrientationKeyStr "com.apple.print.PageFormat.PMOrientation"

// A new, empty ticket of the type (copied); the caller releases it.
NUV_EXPORT OSStatus PMTicketCreate(CFAllocatorRef allocator, CFStringRef ticketType, PMTicketRef* newTicket);
NUV_EXPORT OSStatus PMTicketRetain(PMTicketRef ticket);
NUV_EXPORT OSStatus PMTicketRelease(PMTicketRef ticket);
// The ticket's type, without an added reference.
NUV_EXPORT OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType);

// The ticket's process-wide handle (never 0), and the way back. A handle of a
// released ticket, or 0, gives kPMInvalidTicket.
NUV_EXPORT OSStatus PMTicketGetHandle(PMTicketRef ticket, SInt32* handle);
NUV_EXPORT OSStatus PMTicketFromHandle(SInt32 handle, PMTicketRef* ticket);
// The ticket that a session-data CFNumber refers to (its value read as a
// signed 32-bit handle); kPMInvalidValue when it is not such a number.
NUV_EXPORT OSStatus PMTicketFromSessionData(CFNumberRef number, PMTicketRef* ticket);

// Generic item access. Values come back without an added reference; setting
// retains the value. Setting or removing a locked item gives kPMItemIsLocked
// and changes nothing.
NUV_EXPORT OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFTypeRef* item);
NUV_EXPORT OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFTypeRef item, Boolean locked);
NUV_EXPORT OSStatus PMTicketRemoveItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key);
NUV_EXPORT OSStatus PMTicketContainsItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, Boolean* contains);
NUV_EXPORT OSStatus PMTicketGetLockedState(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, Boolean* locked);
// The client identifier that wrote the item, without an added reference.
NUV_EXPORT OSStatus PMTicketGetItemClient(PMTicketRef ticket, CFStringRef key, CFStringRef* clientID);
// A new array of all item keys in byte order of their UTF-8 text; the caller
// releases it.
NUV_EXPORT OSStatus PMTicketCopyItemKeys(PMTicketRef ticket, CFArrayRef* keys);

// Typed access. A get clears its output first; an item of another type gives
// kPMInvalidValue, a missing one kPMKeyNotFound.
NUV_EXPORT OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFStringRef* value);
NUV_EXPORT OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFStringRef value, Boolean locked);
NUV_EXPORT OSStatus PMTicketGetCFData(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFDataRef* value);
NUV_EXPORT OSStatus PMTicketSetCFData(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDataRef value, Boolean locked);
NUV_EXPORT OSStatus PMTicketGetCFDictionary(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFDictionaryRef* value);
NUV_EXPORT OSStatus PMTicketSetCFDictionary(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFDictionaryRef value, Boolean locked);
NUV_EXPORT OSStatus PMTicketGetCFArray(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, CFArrayRef* value);
NUV_EXPORT OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, CFArrayRef value, Boolean locked);
// Any number whose value fits a signed 32-bit integer exactly reads; others
// give kPMInvalidValue.
NUV_EXPORT OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2, CFStringRef key, SInt32* value);
NUV_EXPORT OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key, SInt32 value, Boolean locked);

// The ticket as an XML property list (format in platform/docs/print.md); the
// caller releases the data.
NUV_EXPORT OSStatus PMTicketCreateXMLData(PMTicketRef ticket, CFDataRef* xmlData);
// Replaces all items of the ticket with those of an XML property list made by
// PMTicketCreateXMLData. The whole document is checked first: malformed data
// or a ticket of another type gives kPMInvalidValue and leaves the ticket as
// it was.
NUV_EXPORT OSStatus PMTicketLoadXMLData(PMTicketRef ticket, CFDataRef xmlData);

NUV_EXTERN_C_END

#endif
