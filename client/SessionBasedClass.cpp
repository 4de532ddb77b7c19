/*
 * Holds the state that session objects share: the owner, the last status, the open flag and one
 * pending request, with -1 in mPending when nothing is running. IsDone polls that request through
 * mTicket and passes a finished one to AsyncCompletion, while BlockOn waits on a separate ticket
 * object.
 */
#include "SessionBasedClass.h"
#include "AsyncTicket.h"
#include "Corvanta.h"

#include <string.h>

SessionBasedClass::SessionBasedClass(Corvanta* owner)
    : mOwner(owner), mLastResult(0), mOpen(false), mPending(-1)
{
    // The destructor passes mTicket to NB_cancel even if nothing was started, so it must not hold
    // stray bytes.
    memset(&mTicket, 0, sizeof mTicket);
    memset(&mSession, 0, sizeof mSession);
}

SessionBasedClass::~SessionBasedClass()
{
    // An asynchronous open that still runs must not write into this object.
    NB_cancel(&mTicket, 0);
    mOpen = false;
}

bool SessionBasedClass::IsDone(float* progress, long* result)
{
    if (mPending == -1) {
        if (progress)
            *progress = 100.0f;
        if (result)
            *result = mLastResult;
        return true;
    }
    float p = 0.0f;
    int state = 0;
    short r = 0;
    TX10Status s = NB_checkTicket(&mTicket, &p, &state, &r, 0);
    // A failed check returns false just as an unfinished request does; the status in result tells
    // them apart.
    if (s != 0) {
        if (progress)
            *progress = 0.0f;
        if (result)
            *result = s;
        return false;
    }
    if (progress)
        *progress = p;
    if (result)
        *result = r;
    if (p < 100.0f)
        return false;
    // Stored first because AsyncCompletion, called without a ticket, takes the result from
    // mLastResult. The reset after it covers overrides that leave some pending codes set.
    mLastResult = r;
    AsyncCompletion(NULL);
    mPending = -1;
    return true;
}

void SessionBasedClass::AsyncCompletion(AsyncTicket* ticket)
{
    // A finished open marks the session open only when it succeeded.
    SInt16 result = ticket ? ticket->GetLastResult() : mLastResult;
    if (mPending == 2 && result == 0)
        mOpen = true;
    mPending = -1;
}

void SessionBasedClass::GetTransactionError()
{
}

bool SessionBasedClass::IsConnectionError(long status)
{
    return status == kTX10ConnectErr || status == kTX10TimeoutErr || status == kTX10ConnectionLostErr ||
           status == kTX10ProtocolErr || status == kTX10NotConnectedErr || status == kTX10CancelledErr;
}

// Takes over the ticket and deletes it after reading the result, so the caller must not use it
// afterwards.
OSErr SessionBasedClass::BlockOn(AsyncTicket* ticket)
{
    if (!ticket)
        return -1;
    ticket->BlockUntilDone();
    OSErr result = ticket->GetLastResult();
    delete ticket;
    return result;
}

TX10ServerRecord* SessionBasedClass::ServerHandle()
{
    return mOwner ? mOwner->GetServerHandle() : NULL;
}
