// Base of the client's server session objects.
#ifndef CORVANTA_SESSIONBASEDCLASS_H
#define CORVANTA_SESSIONBASEDCLASS_H

#include <MacTypes.h>
#include <tx10/tx10.h>

class Corvanta;
class AsyncTicket;

class SessionBasedClass {
public:
    explicit SessionBasedClass(Corvanta* owner);
    virtual ~SessionBasedClass();

    virtual OSErr OpenSession() = 0;
    virtual AsyncTicket* OpenSessionAsync() = 0;
    virtual OSErr CloseSession() = 0;
    virtual bool IsDone(float* progress, long* result);
    virtual void AsyncCompletion(AsyncTicket* ticket);

    void GetTransactionError();

    bool IsOpen() const { return mOpen; }
    SInt16 GetLastResult() const { return mLastResult; }
    TX10SessionRecord* GetSessionRecord() { return &mSession; }

    // True for the statuses that mean the connection itself failed (rather
    // than a missing value), which a fetch passes on to its caller.
    static bool IsConnectionError(long status);

protected:
    // The open of a blocking call over the asynchronous form; -1 without a ticket.
    OSErr BlockOn(AsyncTicket* ticket);
    TX10ServerRecord* ServerHandle();

    Corvanta* mOwner;
    NBTicket mTicket;
    TX10SessionRecord mSession;
    SInt16 mLastResult;
    bool mOpen;
    int mPending;
};

#endif
