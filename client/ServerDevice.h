// One print device of the server: its trays, colorant supplies and messages.
#ifndef CORVANTA_SERVERDEVICE_H
#define CORVANTA_SERVERDEVICE_H

#include <MacTypes.h>

#include <vector>

class Corvanta;
class Attributes;
class TrayInfo;
class DeviceColorInfo;

class ServerDevice {
public:
    typedef std::vector<TrayInfo*>::iterator TrayIterator;
    typedef std::vector<DeviceColorInfo*>::iterator ColorIterator;

    ServerDevice(Corvanta* owner, int index);
    virtual ~ServerDevice();

    // Each returns false when the connection failed during the read; the
    // status is then GetLastError() and what was read stays unread, so a
    // later call reads it again.
    bool GetAllDeviceInfo();
    bool UpdateDeviceInfo();
    bool FetchTrayInfo();
    bool FetchColorInfo();
    bool IsLoaded();
    OSErr GetLastError() const { return mLastError; }

    OSErr GetMessages(char* first, char* second);

    TrayIterator TrayInfoBegin() { return mTrays.begin(); }
    TrayIterator TrayInfoEnd() { return mTrays.end(); }
    ColorIterator ColorInfoBegin() { return mDeviceColors.begin(); }
    ColorIterator ColorInfoEnd() { return mDeviceColors.end(); }
    int GetTrayCount() const { return int(mTrays.size()); }
    int GetColorCount() const { return int(mDeviceColors.size()); }
    TrayInfo* GetTrayInfo(int index);
    DeviceColorInfo* GetColorInfo(int index);

    void CheckAllScopes();

private:
    ServerDevice(const ServerDevice&);
    ServerDevice& operator=(const ServerDevice&);

    bool Failed();

    int mIndex;
    std::vector<TrayInfo*> mTrays;
    std::vector<DeviceColorInfo*> mDeviceColors;
    Attributes* mAttributes;
    Corvanta* mOwner;
    bool mLoaded;
    bool mTraysFetched;
    bool mColorsFetched;
    OSErr mLastError;
};

#endif
