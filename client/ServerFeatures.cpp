/*
 * Fetches the server's feature names and values once and answers lookups from the stored arrays.
 * GetFeaturesList or GetFeatureCount has to succeed first, since the lookups do not fetch and
 * until then find nothing. The blocking open and the close contact no server, and the arrays stay
 * until the destructor frees them.
 */
#include "ServerFeatures.h"
#include "AsyncTicket.h"

#include <string.h>

ServerFeatures::ServerFeatures(Corvanta* owner) : SessionBasedClass(owner), mNames(NULL), mValues(NULL), mCount(-1)
{
}

ServerFeatures::~ServerFeatures()
{
    tessary_free(mNames);
    tessary_free(mValues);
    mNames = NULL;
    mValues = NULL;
    mCount = -1;
}

OSErr ServerFeatures::OpenSession()
{
    return 0;
}

AsyncTicket* ServerFeatures::OpenSessionAsync()
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    return ticket;
}

OSErr ServerFeatures::CloseSession()
{
    return 0;
}

void ServerFeatures::AsyncCompletion(AsyncTicket*)
{
    if (mPending == 2)
        mOpen = true;
    mPending = -1;
}

// Only a success is kept: after a failure mCount stays -1, so the next call asks again. A negative
// count from the server is stored as 0, which reserves -1 for a list not fetched.
bool ServerFeatures::GetFeaturesList()
{
    if (mCount != -1)
        return true;
    char** names = NULL;
    char** values = NULL;
    int count = 0;
    TX10Status s = FEAT_getFeatureList(ServerHandle(), &names, &values, &count, 0);
    mLastResult = s;
    if (s != 0) {
        tessary_free(names);
        tessary_free(values);
        return false;
    }
    mNames = names;
    mValues = values;
    mCount = count < 0 ? 0 : count;
    return true;
}

int ServerFeatures::GetFeatureCount()
{
    if (mCount == -1)
        GetFeaturesList();
    return mCount;
}

bool ServerFeatures::SupportsNamedFeature(char const* name)
{
    if (mCount < 1 || !name || !mNames || !mValues)
        return false;
    for (int i = 0; i < mCount; ++i) {
        // The first entry with exactly this name decides. Only the value "1" counts as support, so
        // "0", "01" or a null value gives false.
        if (mNames[i] && strcmp(mNames[i], name) == 0)
            return mValues[i] && strcmp(mValues[i], "1") == 0;
    }
    return false;
}

bool ServerFeatures::SupportsTonalis()
{
    return SupportsNamedFeature("Tonalis");
}

void ServerFeatures::GetFeatureNameAndValue(int index, char*& name, char*& value)
{
    if (mCount < 0 || index < 0 || index >= mCount || !mNames || !mValues) {
        name = NULL;
        value = NULL;
        return;
    }
    name = mNames[index];
    value = mValues[index];
}
