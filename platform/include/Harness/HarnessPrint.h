// HarnessPrint: the print dialog's side of a print session, for the tests and
// the print-dialog host. Builds a session for a printer with its three
// tickets, hands the tickets out, keeps the print settings in a file between
// runs and lists a ticket's items for printing.
#ifndef NUV_HARNESS_HARNESSPRINT_H
#define NUV_HARNESS_HARNESSPRINT_H

#include <Carbon/Carbon.h>
#include <stdio.h>

NUV_EXTERN_C_BEGIN

// A new session (release it with PMRelease) whose current printer has the
// name, the PPD file (its description URL of the type "PMPPDDescriptionType")
// and the device URI, and whose session data holds the handles of three new
// tickets:
// - "PMPrintSettingsTicket": an empty print-settings ticket;
// - "PMPrinterInfoTicket": a printer-information ticket with
//   "com.apple.print.PrinterInfo.PMCompiledPPD" and
//   "com.apple.print.PrinterInfo.PMDescriptionFile" (the PPD path) and
//   "com.apple.print.PrinterInfo.PMPrinterLongName" (the printer name);
// - "PMPageFormatTicket": a page-format ticket with
//   "com.apple.print.PageFormat.PMOrientation" (kPMPortrait, kPMLandscape,
//   kPMReversePortrait or kPMReverseLandscape).
// Any of the texts may be NULL: no name, no PPD (and then no PMCompiledPPD
// item, so that no plug-in takes part), no device URI; an empty PPD path or
// device URI counts as none. Texts are UTF-8; the
// PPD path is a POSIX path, made absolute. paramErr for a NULL output or an
// orientation that is none of these.
NUV_EXPORT OSStatus HarnessCreatePrintSession(const char* printerName, const char* ppdPath, const char* deviceURI,
                                              PMOrientation orientation, PMPrintSession* outSession);

// The session's tickets as its session data names them (no added reference);
// the status of the lookup (kPMInvalidPrintSettings when the item is missing,
// kPMInvalidValue when it is not a ticket number, kPMInvalidTicket when the
// ticket is gone).
NUV_EXPORT OSStatus HarnessGetPrintSettingsTicket(PMPrintSession session, PMTicketRef* ticket);
NUV_EXPORT OSStatus HarnessGetPrinterInfoTicket(PMPrintSession session, PMTicketRef* ticket);
NUV_EXPORT OSStatus HarnessGetPageFormatTicket(PMPrintSession session, PMTicketRef* ticket);

// The print-settings ticket to and from an XML property-list file. Saving
// writes a temporary file beside the target and renames it over the target,
// so the old file survives a failed write; it only ever replaces a regular
// file or makes a new one: a target that is anything else (a directory, a
// symbolic link, a FIFO, a device) gives wrPermErr and is left as it was,
// as is a target in a missing folder (dirNFErr). Loading replaces the ticket's
// items; a missing file gives fnfErr, a malformed one kPMInvalidValue, and in
// both cases the ticket is left as it was.
NUV_EXPORT OSStatus HarnessSavePrintSettings(PMPrintSession session, const char* path);
NUV_EXPORT OSStatus HarnessLoadPrintSettings(PMPrintSession session, const char* path);

// One item of a ticket as text: the key, the client identifier, the value's
// type ("string", "integer", "real", "boolean", "data", "date", "array",
// "dictionary") and the value (strings as they are, numbers in decimal,
// booleans as true/false, data as "<N bytes>", arrays as "(a, b)",
// dictionaries as "{k = v; }"). The texts live until the call returns.
typedef void (*HarnessTicketItemProc)(const char* key, const char* client, const char* type, const char* value,
                                      Boolean locked, void* context);
// Calls the procedure for each item in key order.
NUV_EXPORT OSStatus HarnessListTicketItems(PMTicketRef ticket, HarnessTicketItemProc proc, void* context);
// Writes one line per item, "key [client] type: value" (with " (locked)" for
// locked items), in key order.
NUV_EXPORT OSStatus HarnessPrintTicketItems(PMTicketRef ticket, FILE* out);

NUV_EXTERN_C_END

#endif
