/*
 * Wraps a print ticket behind typed reads and writes that each pass on the print manager's status
 * and, with a ticket present, keep it in mLastError. The ticket is either created here and owned,
 * or found through a session: the session data yields a number, and that number is turned into a
 * ticket reference. The flag mOwnsTicket decides whether copying retains and destruction releases.
 * Reads and writes need a ticket, except the Get for a long, which asks the session instead.
 */
#include "JobTicket.h"

JobTicket::JobTicket(__CFString const* ticketType)
    : mSession(NULL), mTicket(NULL), mOwnsTicket(false), mLastError(noErr), mValid(false)
{
    mLastError = PMTicketCreate(kCFAllocatorDefault, ticketType, &mTicket);
    if (mLastError == noErr && mTicket != NULL) {
        mOwnsTicket = true;
        mValid = true;
    } else {
        mTicket = NULL;
    }
}

JobTicket::JobTicket(OpaquePMPrintSession* session)
    : mSession(session), mTicket(NULL), mOwnsTicket(false), mLastError(noErr), mValid(false)
{
    if (mSession != NULL) {
        LookUpSessionTicket(kPDE_PMPrintSettingsRef);
        // Valid here means that a session was given. The lookup may still have failed, which shows
        // as a null GetTicket() and in GetLastError().
        mValid = true;
    }
}

JobTicket::JobTicket(JobTicket const& other)
    : mSession(other.mSession), mTicket(other.mTicket), mOwnsTicket(other.mOwnsTicket),
      mLastError(other.mLastError), mValid(other.mValid)
{
    // A borrowed ticket is shared without a new reference. If the retain fails, the copy drops the
    // ticket, so that its destructor cannot release a reference it never gained.
    if (mOwnsTicket && mTicket != NULL && PMTicketRetain(mTicket) != noErr) {
        mTicket = NULL;
        mOwnsTicket = false;
    }
}

JobTicket& JobTicket::operator=(JobTicket const& other)
{
    if (this == &other)
        return *this;
    // The other object's ticket gains this object's reference before the old ticket is given up,
    // so each owner has one reference to release.
    if (other.mOwnsTicket && other.mTicket != NULL)
        PMTicketRetain(other.mTicket);
    if (mOwnsTicket && mTicket != NULL)
        PMTicketRelease(mTicket);
    mSession = other.mSession;
    mTicket = other.mTicket;
    mOwnsTicket = other.mOwnsTicket;
    mLastError = other.mLastError;
    mValid = other.mValid;
    return *this;
}

JobTicket::~JobTicket()
{
    if (mOwnsTicket && mTicket != NULL)
        PMTicketRelease(mTicket);
    mTicket = NULL;
}

OSStatus JobTicket::LookUpSessionTicket(__CFString const* sessionKey)
{
    // Forgets the reference without releasing it, which suits a borrowed ticket; an owned one
    // would leak here.
    mTicket = NULL;
    long handle = 0;
    // Picks the overload for long, which reads the session and has already recorded its own
    // failure in mLastError.
    OSStatus status = Get(sessionKey, handle);
    if (status == noErr) {
        PMTicketRef ticket = NULL;
        status = PMTicketFromHandle((SInt32)handle, &ticket);
        if (status == noErr)
            mTicket = ticket;
        mLastError = status;
    }
    return status;
}

OSStatus JobTicket::Get(__CFString const* key, long& value)
{
    CFTypeRef data = NULL;
    OSStatus status = PMSessionGetDataFromSession(mSession, key, &data);
    if (status == noErr) {
        // The caller's value stays untouched when the item is missing or is no fitting number. A
        // stored 3000000000 exceeds 32 bits and gives kPMInvalidValue; a stored 0 is written to
        // value but still reported as kPMInvalidPrintSettings.
        SInt32 number = 0;
        if (data == NULL) {
            status = kPMInvalidPrintSettings;
        } else if (CFGetTypeID(data) != CFNumberGetTypeID()
                   || !CFNumberGetValue((CFNumberRef)data, kCFNumberSInt32Type, &number)) {
            status = kPMInvalidValue;
        } else {
            value = number;
            if (number == 0)
                status = kPMInvalidPrintSettings;
        }
    }
    mLastError = status;
    return status;
}

OSStatus JobTicket::Get(__CFString const* key, __CFData const*& value)
{
    value = NULL;
    if (mTicket == NULL) {
        // With no ticket the last error reads noErr, so only the returned status tells the caller.
        // The other typed reads do the same.
        mLastError = noErr;
        return kPMInvalidTicket;
    }
    mLastError = PMTicketGetCFData(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
    return mLastError;
}

OSStatus JobTicket::Get(__CFString const* key, __CFString const*& value)
{
    value = NULL;
    if (mTicket == NULL) {
        mLastError = noErr;
        return kPMInvalidTicket;
    }
    mLastError = PMTicketGetCFString(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
    return mLastError;
}

OSStatus JobTicket::Get(__CFString const* key, __CFDictionary const*& value)
{
    value = NULL;
    if (mTicket == NULL) {
        mLastError = noErr;
        return kPMInvalidTicket;
    }
    mLastError = PMTicketGetCFDictionary(mTicket, kPMTopLevel, kPMTopLevel, key, &value);
    return mLastError;
}

OSStatus JobTicket::GetInt(__CFString const* key, long& value)
{
    value = 0;
    if (mTicket == NULL) {
        mLastError = noErr;
        return kPMInvalidTicket;
    }
    // The print manager fills a 32-bit number, while long may be 64 bits wide; the detour widens
    // it with its sign and leaves value at 0 on failure.
    SInt32 number = 0;
    mLastError = PMTicketGetSInt32(mTicket, kPMTopLevel, kPMTopLevel, key, &number);
    if (mLastError == noErr)
        value = number;
    return mLastError;
}

OSStatus JobTicket::Set(__CFString const* client, __CFString const* key, __CFArray const* value, unsigned char locked)
{
    // Unlike the reads, the writes leave mLastError as it was when there is no ticket.
    if (mTicket == NULL)
        return kPMInvalidTicket;
    mLastError = PMTicketSetCFArray(mTicket, client, key, value, locked);
    return mLastError;
}

OSStatus JobTicket::Set(__CFString const* client, __CFString const* key, __CFString const* value, unsigned char locked)
{
    if (mTicket == NULL)
        return kPMInvalidTicket;
    mLastError = PMTicketSetCFString(mTicket, client, key, value, locked);
    return mLastError;
}

OSStatus JobTicket::Set(__CFString const* client, __CFString const* key, __CFData const* value, unsigned char locked)
{
    if (mTicket == NULL)
        return kPMInvalidTicket;
    mLastError = PMTicketSetCFData(mTicket, client, key, value, locked);
    return mLastError;
}

OSStatus JobTicket::Set(__CFString const* client, __CFString const* key, __CFDictionary const* value, unsigned char locked)
{
    if (mTicket == NULL)
        return kPMInvalidTicket;
    mLastError = PMTicketSetCFDictionary(mTicket, client, key, value, locked);
    return mLastError;
}

OSStatus JobTicket::Set(__CFString const* client, __CFString const* key, long value, unsigned char locked)
{
    if (mTicket == NULL)
        return kPMInvalidTicket;
    // Where long has 64 bits, 2147483648 is one too large and stops here with the ticket
    // unchanged; 2147483647 is still written.
    if (value < INT32_MIN || value > INT32_MAX)
        mLastError = kPMInvalidValue;
    else
        mLastError = PMTicketSetSInt32(mTicket, client, key, (SInt32)value, locked);
    return mLastError;
}

// Drops an item of the ticket, not this object's reference to the ticket itself.
OSStatus JobTicket::Release(__CFString const* key)
{
    if (mTicket == NULL)
        return kPMInvalidTicket;
    mLastError = PMTicketRemoveItem(mTicket, kPMTopLevel, kPMTopLevel, key);
    return mLastError;
}
