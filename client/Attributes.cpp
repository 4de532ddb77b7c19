/*
 * Reads device attributes over a framework session, one name at a time. A caller opens the
 * session, directly or through a ticket, before it reads. Each reader asks for the values under a
 * name and scope, uses the first and frees the arrays. The int and string readers also leave the
 * framework status in mLastResult, which tells a failed read from a real zero.
 */
#include "Attributes.h"
#include "AsyncTicket.h"
#include "Corvanta.h"
#include "Localization.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

Attributes::Attributes(Corvanta* owner) : SessionBasedClass(owner)
{
}

Attributes::~Attributes()
{
}

OSErr Attributes::OpenSession()
{
    return BlockOn(OpenSessionAsync());
}

// NULL means that no ticket block could be had. A failed start still returns a ticket, which
// finishes with the start status.
AsyncTicket* Attributes::OpenSessionAsync()
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    ticket->SetStartStatus(ATTR_openSession(ServerHandle(), &mSession, ticket->GetTicket()));
    mPending = 2;
    return ticket;
}

OSErr Attributes::CloseSession()
{
    return ATTR_closeSession(&mSession, 0);
}

void Attributes::AsyncCompletion(AsyncTicket* ticket)
{
    SessionBasedClass::AsyncCompletion(ticket);
}

// Reads the leading number of the first value: "12 pages" gives 12, "none" gives 0, and 5000000000
// is cut to 2147483647.
long Attributes::GetAttributeSingleAsInt(char const* name, int scope)
{
    char** values = NULL;
    void* aux = NULL;
    int count = 0;
    TX10Status s = ATTR_getAttributeValues(&mSession, scope, name, &values, &aux, &count, 0);
    mLastResult = s;
    long result = 0;
    if (s == 0 && values && count > 0 && values[0]) {
        result = strtol(values[0], NULL, 10); // its leading digits, with their sign
        // Every caller keeps the value in 32 bits.
        if (result > INT32_MAX)
            result = INT32_MAX;
        if (result < INT32_MIN)
            result = INT32_MIN;
    }
    tessary_free(values);
    tessary_free(aux);
    return result;
}

// The caller releases the returned string. With localize set, the attribute name is the context of
// the lookup; if that finds nothing, the raw value is used. mLastResult keeps the status of the
// read, so a failed translation does not show there.
CFStringRef Attributes::GetAttributeSingleAsCFString(char const* name, int scope, bool localize)
{
    char** values = NULL;
    void* aux = NULL;
    int count = 0;
    TX10Status s = ATTR_getAttributeValues(&mSession, scope, name, &values, &aux, &count, 0);
    mLastResult = s;
    CFStringRef result = NULL;
    if (s == 0 && values && count > 0 && values[0]) {
        if (localize && mOwner) {
            Localization* l = mOwner->GetLocalizationObject();
            if (l)
                result = l->GetKeywordString(values[0], name);
        }
        if (!result)
            result = CFStringCreateWithCString(NULL, values[0], NUVGetApplicationEncoding());
    }
    tessary_free(values);
    tessary_free(aux);
    return result;
}

int Attributes::GetTrayCount(int scope)
{
    return int(GetAttributeSingleAsInt("vidInputNumOfTrays", scope));
}

// Prints the first value of each key in the scope to standard output; a key whose read fails or
// gives no value is passed over.
void Attributes::CheckScopes(int scope)
{
    int32_t* scopes = NULL;
    int scopeCount = 0;
    if (ATTR_getScopes(&mSession, &scopes, &scopeCount, 0) != 0)
        scopeCount = 0;
    tessary_free(scopes);
    char** keys = NULL;
    int keyCount = 0;
    if (ATTR_getAttributeKeys(&mSession, scope, &keys, &keyCount, 0) != 0 || !keys)
        return;
    for (int i = 0; i < keyCount; ++i) {
        if (!keys[i])
            continue;
        char** values = NULL;
        void* aux = NULL;
        int count = 0;
        if (ATTR_getAttributeValues(&mSession, scope, keys[i], &values, &aux, &count, 0) == 0 && values &&
            count > 0 && values[0])
            printf("%s\t\t%s\n", keys[i], values[0]);
        tessary_free(values);
        tessary_free(aux);
    }
    tessary_free(keys);
}
