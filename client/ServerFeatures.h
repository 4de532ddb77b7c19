// The server's feature list: which services the server offers.
#ifndef CORVANTA_SERVERFEATURES_H
#define CORVANTA_SERVERFEATURES_H

#include "SessionBasedClass.h"

class ServerFeatures : public SessionBasedClass {
public:
    explicit ServerFeatures(Corvanta* owner);
    virtual ~ServerFeatures();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    virtual void AsyncCompletion(AsyncTicket* ticket);

    bool GetFeaturesList();
    int GetFeatureCount();
    bool SupportsNamedFeature(char const* name);
    bool SupportsTonalis();
    void GetFeatureNameAndValue(int index, char*& name, char*& value);

private:
    // Parallel arrays: entry i of mValues belongs to entry i of mNames. GetFeatureNameAndValue
    // hands out the stored pointers, so use them only while this object lives.
    char** mNames;
    char** mValues;
    // -1 until a fetch succeeds; 0 means an empty list was fetched.
    int mCount;
};

#endif
