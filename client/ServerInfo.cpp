/*
 * Keeps one ServerDevice per server device, the display names and a job object for the job count.
 * The constructor asks for the device count and builds the devices; FetchDeviceInfo later reads or
 * refreshes one on request. Display names come through an asynchronous call, which GetPrettyNames
 * turns into a blocking one, and have to be fetched before they can be read by index.
 */
#include "ServerInfo.h"
#include "AsyncTicket.h"
#include "Corvanta.h"
#include "JobManagement.h"
#include "ServerDevice.h"

namespace {
const int kMaxDevices = 256;
}

ServerInfo::ServerInfo(Corvanta* owner)
    : SessionBasedClass(owner), mDeviceCount(-1), mJobs(NULL), mPrettyNames(NULL), mPrettyNameCount(-1)
{
    mOpen = true;
    GetNumberOfDevices();
}

ServerInfo::~ServerInfo()
{
    for (ServerDevice* d : mDevices)
        delete d;
    delete mJobs;
    // The display names stay the framework's.
}

OSErr ServerInfo::OpenSession()
{
    mOpen = true;
    return 0;
}

AsyncTicket* ServerInfo::OpenSessionAsync()
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    return ticket;
}

OSErr ServerInfo::CloseSession()
{
    return 0;
}

void ServerInfo::AsyncCompletion(AsyncTicket*)
{
    // A finished open (2) also marks the session open, while a finished name request (3) only
    // clears the pending state.
    if (mPending == 2)
        mOpen = true;
    if (mPending == 2 || mPending == 3)
        mPending = -1;
}

int ServerInfo::GetNumberOfDevices()
{
    // A success is remembered and a failure leaves -1, so a later call retries without building
    // devices twice. A count of 3 creates indexes 0 to 2, each opening its own attribute session.
    if (mDeviceCount == -1) {
        int n = 0;
        TX10Status s = DEV_getNumDevices(mOwner->GetServerHandle(), &n, 0);
        if (s == 0 && n >= 0) {
            if (n > kMaxDevices)
                n = kMaxDevices;
            mDevices.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                mDevices.push_back(new ServerDevice(mOwner, i));
            mDeviceCount = n;
        } else {
            mDeviceCount = -1;
        }
    }
    return mDeviceCount;
}

ServerDevice* ServerInfo::FetchDeviceInfo(int index)
{
    if (index < 0 || index >= int(mDevices.size()))
        return NULL;
    ServerDevice* device = mDevices[size_t(index)];
    if (device->IsLoaded())
        device->UpdateDeviceInfo();
    else
        device->GetAllDeviceInfo();
    // The device is returned even when the read failed; NULL means only that the index is outside
    // the list.
    return device;
}

AsyncTicket* ServerInfo::GetPrettyNamesAsync()
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    if (mOpen) {
        // The results go straight into members, so this object must outlive the request.
        mLastResult = DEV_getPrettyDeviceNameList(mOwner->GetServerHandle(), &mPrettyNames, &mPrettyNameCount,
                                                  ticket->GetTicket());
        ticket->SetStartStatus(mLastResult);
        mPending = 3;
    } else {
        // The caller still gets a ticket and learns from its status that the session is not open.
        ticket->SetStartStatus(kTX10SessionErr);
    }
    return ticket;
}

bool ServerInfo::GetPrettyNames()
{
    AsyncTicket* ticket = GetPrettyNamesAsync();
    if (!ticket)
        return false;
    ticket->BlockUntilDone();
    SInt16 result = ticket->GetLastResult();
    delete ticket;
    return result == 0;
}

int ServerInfo::CountPrettyNames()
{
    return mPrettyNameCount;
}

char const* ServerInfo::GetPrettyNameIndex(int index)
{
    if (mPrettyNameCount < 1 || index < 0 || index >= mPrettyNameCount || !mPrettyNames)
        return NULL;
    return mPrettyNames[index];
}

int ServerInfo::GetNumberOfJobs()
{
    if (!mJobs) {
        mJobs = new JobManagement(mOwner);
        mJobs->OpenSession();
    }
    return mJobs->GetJobCount();
}

void ServerInfo::CheckDeviceScopes()
{
    // A temporary device for index 0 keeps the stored devices as they are. The reads come first
    // and go through the same Attributes object that the check then runs on.
    ServerDevice* device = new ServerDevice(mOwner, 0);
    device->GetAllDeviceInfo();
    device->CheckAllScopes();
    delete device;
}
