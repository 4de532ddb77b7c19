// JobTicket: typed access to the top-level items of one print ticket, either
// a new ticket of a given type (owned) or the print-settings ticket of a
// print session (borrowed for the length of one call).
#ifndef NUV_JOBTICKET_H
#define NUV_JOBTICKET_H

#include <Carbon/Carbon.h>

class JobTicket {
public:
    // A new, empty ticket of the type, owned by this object.
    JobTicket(__CFString const* ticketType);
    // The session's print-settings ticket, not owned.
    JobTicket(OpaquePMPrintSession* session);
    // A copy shares the ticket; an owned ticket gains a reference.
    JobTicket(JobTicket const& other);
    JobTicket& operator=(JobTicket const& other);
    virtual ~JobTicket();

    bool Valid() { return mValid; }

    // The number kept in the session data under the key (a ticket handle);
    // kPMInvalidPrintSettings when the item is missing or 0, kPMInvalidValue
    // when it is not a signed 32-bit number.
    OSStatus Get(__CFString const* key, long& value);

    // Typed reads of a top-level item; the values are not retained for the
    // caller. Without a ticket: kPMInvalidTicket.
    OSStatus Get(__CFString const* key, __CFData const*& value);
    OSStatus Get(__CFString const* key, __CFString const*& value);
    OSStatus Get(__CFString const* key, __CFDictionary const*& value);
    OSStatus GetInt(__CFString const* key, long& value);

    // Typed writes of a top-level item; unlocked unless asked otherwise.
    OSStatus Set(__CFString const* client, __CFString const* key, __CFArray const* value, unsigned char locked = false);
    OSStatus Set(__CFString const* client, __CFString const* key, __CFString const* value, unsigned char locked = false);
    OSStatus Set(__CFString const* client, __CFString const* key, __CFData const* value, unsigned char locked = false);
    OSStatus Set(__CFString const* client, __CFString const* key, __CFDictionary const* value, unsigned char locked = false);
    // Written as a signed 32-bit number; a value outside that range is
    // refused with kPMInvalidValue rather than cut down.
    OSStatus Set(__CFString const* client, __CFString const* key, long value, unsigned char locked = false);

    // Removes the item with the key.
    OSStatus Release(__CFString const* key);

    OpaquePMTicketRef* GetTicket() const { return mTicket; }
    OSStatus GetLastError() const { return mLastError; }

protected:
    // Looks the session-data item up and makes its ticket the one this object
    // uses; the reference is cleared first, so a failed lookup leaves none.
    OSStatus LookUpSessionTicket(__CFString const* sessionKey);

    OpaquePMPrintSession* mSession;
    OpaquePMTicketRef* mTicket;
    bool mOwnsTicket;
    SInt32 mLastError;
    bool mValid;
};

#endif
