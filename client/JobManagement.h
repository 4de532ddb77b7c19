// The server's job count.
#ifndef CORVANTA_JOBMANAGEMENT_H
#define CORVANTA_JOBMANAGEMENT_H

#include "SessionBasedClass.h"

// Closes its session on destruction if it is still open.
class JobManagement : public SessionBasedClass {
public:
    explicit JobManagement(Corvanta* owner);
    virtual ~JobManagement();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    virtual void AsyncCompletion(AsyncTicket* ticket);

    // Needs an open session; 0 means no jobs or a failed query.
    int GetJobCount();
};

#endif
