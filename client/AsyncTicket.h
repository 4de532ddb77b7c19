// One asynchronous framework operation: owns its NB ticket block.
#ifndef CORVANTA_ASYNCTICKET_H
#define CORVANTA_ASYNCTICKET_H

#include <MacTypes.h>
#include <tx10/tx10.h>

class SessionBasedClass;

class AsyncTicket {
public:
    explicit AsyncTicket(SessionBasedClass* owner);
    virtual ~AsyncTicket();
    virtual NBTicket* GetTicket();
    virtual SInt16 GetLastResult();

    // Reports the progress; true once the operation has finished.
    bool IsDone(float* progress);
    void BlockUntilDone();

    // The status of the call that should have started the operation: a
    // non-zero one means nothing runs, and the ticket finishes with it.
    void SetStartStatus(SInt16 status);

private:
    NBTicket* mTicket;
    SInt16 mLastResult;
    SessionBasedClass* mOwner;
    SInt16 mStartStatus;
};

#endif
