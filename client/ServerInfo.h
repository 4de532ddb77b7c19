// The server's devices, their display names and the job count.
#ifndef CORVANTA_SERVERINFO_H
#define CORVANTA_SERVERINFO_H

#include "SessionBasedClass.h"

#include <vector>

class ServerDevice;
class JobManagement;

class ServerInfo : public SessionBasedClass {
public:
    explicit ServerInfo(Corvanta* owner);
    virtual ~ServerInfo();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    virtual void AsyncCompletion(AsyncTicket* ticket);

    int GetNumberOfDevices();
    ServerDevice* FetchDeviceInfo(int index);
    bool GetPrettyNames();
    AsyncTicket* GetPrettyNamesAsync();
    int CountPrettyNames();
    char const* GetPrettyNameIndex(int index);
    int GetNumberOfJobs();
    void CheckDeviceScopes();

private:
    int mDeviceCount;
    // Owned here, with the device of index i at position i; pointers from FetchDeviceInfo last
    // only as long as this object.
    std::vector<ServerDevice*> mDevices;
    // Created and opened by the first GetNumberOfJobs call, NULL until then.
    JobManagement* mJobs;
    char** mPrettyNames;
    // Starts at -1 and is filled by a name request; below 1, GetPrettyNameIndex returns NULL.
    int mPrettyNameCount;
};

#endif
