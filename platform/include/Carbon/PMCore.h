// PMCore of the substitute Carbon platform: the print session, its session
// data and its current printer.
#ifndef NUV_CARBON_PMCORE_H
#define NUV_CARBON_PMCORE_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>
#include <Carbon/PMTicket.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;

typedef struct OpaquePMPrintSettings* PMPrintSettings;
typedef struct OpaquePMPageFormat* PMPageFormat;

typedef const void* PMObject;

// Session-data keys under which a session keeps its tickets, each as a
// CFNumber holding the ticket's 32-bit handle.
#define kPDE_PMPrintSettingsRefStr "PMPrintSettingsTicket"
#define kPDE_PMPrinterInfoRefStr "PMPrinterInfoTicket"
#define kPDE_PMPageFormatRefStr "PMPageFormatTicket"
#define kPDE_PMPrintSettingsRef CFSTR(kPDE_PMPrintSettingsRefStr)
#define kPDE_PMPrinterInfoRef CFSTR(kPDE_PMPrinterInfoRefStr)
#define kPDE_PMPageFormatRef CFSTR(kPDE_PMPageFormatRefStr)

// The description type of a printer's PPD file.
#define kPMPPDDescriptionTypeStr "PMPPDDescriptionType"
#define kPMPPDDescriptionType CFSTR(kPMPPDDescriptionTypeStr)

// Values of the page format's orientation item.
enum {
    kPMPortrait = 1,
    kPMLandscape = 2,
    kPMReversePortrait = 3,
    kPMReverseLandscape = 4
};
typedef UInt16 PMOrientation;

// A new session with empty session data and no printer; the caller releases
// it with PMRelease.
NUV_EXPORT OSStatus PMCreateSession(PMPrintSession* printSession);
// Reference counting of sessions, printers and tickets; NULL gives paramErr,
// an object that is none of them (or already released) kPMInvalidPrintSession.
NUV_EXPORT OSStatus PMRetain(PMObject object);
NUV_EXPORT OSStatus PMRelease(PMObject object);

// The session's last error (noErr at creation), or kPMInvalidPrintSession
// for a session that is not alive.
NUV_EXPORT OSStatus PMSessionError(PMPrintSession printSession);
NUV_EXPORT OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError);

// Session data: the value under the key, without an added reference;
// kPMInvalidPrintSettings (and NULL) when the key has no value.
NUV_EXPORT OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data);
// Keeps the value (retained) under the key; a NULL value removes the key.
NUV_EXPORT OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data);

// The session's current printer, without an added reference;
// kPMInvalidPrinter when the session has none.
NUV_EXPORT OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter);

// The printer's name, without an added reference; NULL for no printer.
NUV_EXPORT CFStringRef PMPrinterGetName(PMPrinter printer);
// The printer's device URI (a new reference); kPMInvalidPrinter when unknown.
NUV_EXPORT OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI);
// The printer's description file of the type (only "PMPPDDescriptionType"
// exists) as a file URL (a new reference); paramErr for another type, fnfErr
// when the printer has no PPD.
NUV_EXPORT OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL);

NUV_EXTERN_C_END

#endif
