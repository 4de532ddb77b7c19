// Print sessions and printers: session data, the current printer, the
// session's error.
#include "print/PrintSession.h"
#include "cf/CFRuntime.h"

#include <unordered_set>

namespace {

// The type is registered on the first call and the ID is kept, so all sessions share one ID.
CFTypeID SessionTypeID()
{
    static CFTypeID sID = NUVCFRegisterType("PMPrintSession");
    return sID;
}

CFTypeID PrinterTypeID()
{
    static CFTypeID sID = NUVCFRegisterType("PMPrinter");
    return sID;
}

// Live sessions and printers; guarded by NUVPrintLock().
std::unordered_set<const void*>& LiveSessions()
{
    // Holds bare addresses without references. Constructors add and destructors remove them, which
    // lets a pointer from a caller be tested without being dereferenced.
    static std::unordered_set<const void*> sLive;
    return sLive;
}

std::unordered_set<const void*>& LivePrinters()
{
    static std::unordered_set<const void*> sLive;
    return sLive;
}

// The caller must hold NUVPrintLock(), and keep it for as long as it relies on the answer.
bool IsLiveSession(PMPrintSession session)
{
    return session != NULL && LiveSessions().count(session) != 0;
}

bool IsLivePrinter(PMPrinter printer)
{
    return printer != NULL && LivePrinters().count(printer) != 0;
}

// CFRelease must not be given NULL, and the fields passed here may be unset.
void ReleaseIfSet(CFTypeRef cf)
{
    if (cf != NULL)
        CFRelease(cf);
}

} // namespace

OpaquePMPrinter::OpaquePMPrinter()
    : CFObject(PrinterTypeID()), mName(NULL), mDeviceURI(NULL), mPPDURL(NULL)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    LivePrinters().insert(this);
}

OpaquePMPrinter::~OpaquePMPrinter()
{
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        // The printer leaves the live set before its fields are released, so a lookup under the
        // lock cannot reach a half-destroyed printer.
        LivePrinters().erase(this);
    }
    ReleaseIfSet(mName);
    ReleaseIfSet(mDeviceURI);
    ReleaseIfSet(mPPDURL);
}

std::string OpaquePMPrinter::Describe() const
{
    return "<PMPrinter " + NUVCFStringToUTF8(mName) + ">";
}

OpaquePMPrintSession::OpaquePMPrintSession()
    : CFObject(SessionTypeID()), mData(NULL), mPrinter(NULL), mError(noErr)
{
    // May come back NULL when memory runs out. A constructor has no status to return, so
    // PMCreateSession checks the field.
    mData = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    LiveSessions().insert(this);
}

OpaquePMPrintSession::~OpaquePMPrintSession()
{
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        LiveSessions().erase(this);
    }
    ReleaseIfSet(mData);
    ReleaseIfSet(mPrinter);
    // The dictionary holds only the numbers of the tickets, so releasing it frees none of them;
    // the references taken over on adoption are dropped here.
    for (PMTicketRef ticket : mTickets)
        PMTicketRelease(ticket);
}

std::string OpaquePMPrintSession::Describe() const
{
    return "<PMPrintSession>";
}

OSStatus NUVPrintSessionSetPrinter(PMPrintSession session, PMPrinter printer)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(session))
        return kPMInvalidPrintSession;
    if (printer != NULL && !IsLivePrinter(printer))
        return kPMInvalidPrinter;
    // Retained before the old printer is released: if the same printer is set again and the
    // session holds its only reference, the other order would destroy it. NULL clears the current
    // printer.
    if (printer != NULL)
        CFRetain(printer);
    ReleaseIfSet(session->mPrinter);
    session->mPrinter = printer;
    return noErr;
}

// Takes over the caller's reference on success; on any error the caller still owns the ticket.
OSStatus NUVPrintSessionAdoptTicket(PMPrintSession session, CFStringRef key, PMTicketRef ticket)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(session))
        return kPMInvalidPrintSession;
    SInt32 handle = 0;
    OSStatus status = PMTicketGetHandle(ticket, &handle);
    if (status != noErr)
        return status;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &handle);
    if (number == NULL)
        return memFullErr;
    // A second ticket under the same key replaces the number, but the earlier ticket stays in
    // mTickets until the session ends.
    CFDictionarySetValue(session->mData, key, number);
    // The dictionary's callbacks retained the number, so the local reference can go.
    CFRelease(number);
    session->mTickets.push_back(ticket);
    return noErr;
}

OSStatus PMCreateSession(PMPrintSession* printSession)
{
    if (printSession == NULL)
        return paramErr;
    *printSession = NULL;
    OpaquePMPrintSession* session = new OpaquePMPrintSession();
    if (session->mData == NULL) {
        // The destructor accepts the NULL dictionary, so an ordinary release cleans up.
        CFRelease(session);
        return memFullErr;
    }
    *printSession = session;
    return noErr;
}

// Takes a session, a printer or a ticket. Anything else, whatever it was meant to be, is answered
// with kPMInvalidPrintSession.
OSStatus PMRetain(PMObject object)
{
    if (object == NULL)
        return paramErr;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (LiveSessions().count(object) == 0 && LivePrinters().count(object) == 0 && !NUVPrintIsLiveTicket(object))
        return kPMInvalidPrintSession;
    CFRetain(object);
    return noErr;
}

OSStatus PMRelease(PMObject object)
{
    if (object == NULL)
        return paramErr;
    {
        std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
        if (LiveSessions().count(object) == 0 && LivePrinters().count(object) == 0 && !NUVPrintIsLiveTicket(object))
            return kPMInvalidPrintSession;
    }
    // The block above has ended, so if this is the last reference the destructor does not run
    // under the lock taken here.
    CFRelease(object);
    return noErr;
}

// The return value carries either the stored error or kPMInvalidPrintSession. Reading does not
// clear the error.
OSStatus PMSessionError(PMPrintSession printSession)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(printSession))
        return kPMInvalidPrintSession;
    return printSession->mError;
}

OSStatus PMSessionSetError(PMPrintSession printSession, OSStatus printError)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(printSession))
        return kPMInvalidPrintSession;
    printSession->mError = printError;
    return noErr;
}

// The value is borrowed: it lasts while the session keeps it under that key, so a caller that
// needs it longer retains it. A key with no value gives kPMInvalidPrintSettings.
OSStatus PMSessionGetDataFromSession(PMPrintSession printSession, CFStringRef key, CFTypeRef* data)
{
    if (data == NULL)
        return paramErr;
    *data = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(printSession))
        return kPMInvalidPrintSession;
    if (!NUVPrintIsString(key))
        return paramErr;
    CFTypeRef value = CFDictionaryGetValue(printSession->mData, key);
    if (value == NULL)
        return kPMInvalidPrintSettings;
    *data = value;
    return noErr;
}

OSStatus PMSessionSetDataInSession(PMPrintSession printSession, CFStringRef key, CFTypeRef data)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(printSession))
        return kPMInvalidPrintSession;
    if (!NUVPrintIsString(key))
        return paramErr;
    // NULL removes the entry, since the dictionary's callbacks cannot retain a NULL value.
    // Removing an absent key does nothing and still gives noErr.
    if (data == NULL)
        CFDictionaryRemoveValue(printSession->mData, key);
    else
        CFDictionarySetValue(printSession->mData, key, data);
    return noErr;
}

// The printer is not retained for the caller, so it may vanish once the session takes another one
// or ends.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession printSession, PMPrinter* currentPrinter)
{
    if (currentPrinter == NULL)
        return paramErr;
    *currentPrinter = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLiveSession(printSession))
        return kPMInvalidPrintSession;
    if (printSession->mPrinter == NULL)
        return kPMInvalidPrinter;
    *currentPrinter = printSession->mPrinter;
    return noErr;
}

// The name is borrowed from the printer. NULL means either an unknown printer or one without a
// name.
CFStringRef PMPrinterGetName(PMPrinter printer)
{
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLivePrinter(printer))
        return NULL;
    return printer->mName;
}

OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI)
{
    if (deviceURI == NULL)
        return paramErr;
    *deviceURI = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    // A live printer without a URI gets the same error as an unknown one.
    if (!IsLivePrinter(printer) || printer->mDeviceURI == NULL)
        return kPMInvalidPrinter;
    // Retained for the caller, who must release it.
    CFRetain(printer->mDeviceURI);
    *deviceURI = printer->mDeviceURI;
    return noErr;
}

OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType, CFURLRef* fileURL)
{
    if (fileURL == NULL)
        return paramErr;
    *fileURL = NULL;
    std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
    if (!IsLivePrinter(printer))
        return kPMInvalidPrinter;
    // Only the PPD description type is supported. The string test comes first because CFEqual must
    // not be given NULL.
    if (!NUVPrintIsString(descriptionType) || !CFEqual(descriptionType, kPMPPDDescriptionType))
        return paramErr;
    // A printer built without a PPD is valid, so this has its own error, distinct from that for an
    // unknown printer.
    if (printer->mPPDURL == NULL)
        return fnfErr;
    CFRetain(printer->mPPDURL);
    *fileURL = printer->mPPDURL;
    return noErr;
}
