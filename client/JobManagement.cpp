/*
 * Opens a job session on the server and asks it for the number of jobs. The blocking open hands
 * the asynchronous one's ticket to BlockOn(); when a ticket finishes it calls AsyncCompletion(),
 * which sets mOpen on a result of 0.
 */
#include "JobManagement.h"
#include "AsyncTicket.h"

JobManagement::JobManagement(Corvanta* owner) : SessionBasedClass(owner)
{
}

JobManagement::~JobManagement()
{
    if (mOpen)
        CloseSession();
}

OSErr JobManagement::OpenSession()
{
    return BlockOn(OpenSessionAsync());
}

// NULL means that no ticket block could be had; a failed start is reported through the ticket.
AsyncTicket* JobManagement::OpenSessionAsync()
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    ticket->SetStartStatus(JOBM_openSession(ServerHandle(), &mSession, ticket->GetTicket()));
    mPending = 2;
    return ticket;
}

OSErr JobManagement::CloseSession()
{
    OSErr s = JOBM_closeSession(&mSession, 0);
    mOpen = false;
    return s;
}

void JobManagement::AsyncCompletion(AsyncTicket* ticket)
{
    SInt16 result = ticket ? ticket->GetLastResult() : mLastResult;
    if (result == 0)
        mOpen = true;
    mPending = -1;
}

int JobManagement::GetJobCount()
{
    int n = 0;
    if (JOBM_getNumJobs(&mSession, &n, 0) != 0)
        return 0;
    return n;
}
