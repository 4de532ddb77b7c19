// The session and printer objects, for the print-system sources and the
// harness that builds sessions.
#ifndef NUV_PRINT_PRINTSESSION_H
#define NUV_PRINT_PRINTSESSION_H

#include "print/PrintInternal.h"
#include "cf/CFRuntime.h"

#include <vector>

struct OpaquePMPrinter : public CFObject {
    OpaquePMPrinter();
    ~OpaquePMPrinter() override;
    std::string Describe() const override;

    // Set once by whoever builds the printer, before it is shared.
    CFStringRef mName;     // retained, may be NULL
    CFURLRef mDeviceURI;   // retained, may be NULL
    CFURLRef mPPDURL;      // retained, may be NULL
};

struct OpaquePMPrintSession : public CFObject {
    OpaquePMPrintSession();
    ~OpaquePMPrintSession() override;
    std::string Describe() const override;

    CFMutableDictionaryRef mData;
    PMPrinter mPrinter;                 // retained, may be NULL
    OSStatus mError;
    std::vector<PMTicketRef> mTickets;  // one reference each, released with the session
};

// Makes the printer the session's current one (retained; NULL for none).
OSStatus NUVPrintSessionSetPrinter(PMPrintSession session, PMPrinter printer);
// Puts the ticket's handle into the session data under the key and hands the
// caller's reference to the ticket over to the session.
OSStatus NUVPrintSessionAdoptTicket(PMPrintSession session, CFStringRef key, PMTicketRef ticket);

#endif
