// A device-attribute session: reads single attribute values by name.
#ifndef CORVANTA_ATTRIBUTES_H
#define CORVANTA_ATTRIBUTES_H

#include "SessionBasedClass.h"

#include <CoreFoundation/CoreFoundation.h>

class Attributes : public SessionBasedClass {
public:
    explicit Attributes(Corvanta* owner);
    virtual ~Attributes();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    virtual void AsyncCompletion(AsyncTicket* ticket);

    // After each read, GetLastResult() holds the framework's status: a
    // missing attribute reads as 0 or NULL; a connection error is kept so
    // that the caller can stop and report it.
    long GetAttributeSingleAsInt(char const* name, int scope);
    CFStringRef GetAttributeSingleAsCFString(char const* name, int scope, bool localize);
    int GetTrayCount(int scope);
    void CheckScopes(int scope);
};

#endif
