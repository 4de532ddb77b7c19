/*
 * Reads one device's trays, colorants and messages from the server and keeps the trays and
 * colorants as owned objects. Single values go through an Attributes session that the constructor
 * opens and the destructor closes, while tray records and messages come from direct calls on the
 * owner's server handle. The first fetch builds each list in a local vector and stores it only
 * when no read met a connection failure; UpdateDeviceInfo then refreshes just the levels.
 * Attribute names count from 1, the lists from 0.
 */
#include "ServerDevice.h"
#include "Attributes.h"
#include "Corvanta.h"
#include "DeviceColorInfo.h"
#include "TrayInfo.h"

#include <stdio.h>
#include <string.h>

namespace {

// More than any device has; a server answering more is cut here.
const int kMaxRecords = 256;

// Builds a numbered attribute name, such as "vidInput3Name" for k = 3. A temporary Name lives to
// the end of the full expression, so its text is valid during the call it is passed to but must
// not be kept.
struct Name {
    char text[64];
    Name(char const* format, int k) { snprintf(text, sizeof text, format, k); }
};

bool IsEmpty(CFStringRef s)
{
    return !s || CFStringGetLength(s) == 0;
}

void Release(CFStringRef s)
{
    if (s)
        CFRelease(s);
}

} // namespace

ServerDevice::ServerDevice(Corvanta* owner, int index)
    : mIndex(index), mAttributes(new Attributes(owner)), mOwner(owner), mLoaded(false), mTraysFetched(false),
      mColorsFetched(false), mLastError(0)
{
    mAttributes->OpenSession();
}

ServerDevice::~ServerDevice()
{
    mAttributes->CloseSession();
    delete mAttributes;
    for (TrayInfo* t : mTrays)
        delete t;
    for (DeviceColorInfo* c : mDeviceColors)
        delete c;
}

// Looks at the status of the latest attribute read, so call it before the next read replaces that
// status. A missing value is no connection failure: the result is false and the fetch goes on with
// whatever the read returned.
bool ServerDevice::Failed()
{
    SInt16 s = mAttributes->GetLastResult();
    if (!SessionBasedClass::IsConnectionError(s))
        return false;
    mLastError = s;
    return true;
}

bool ServerDevice::IsLoaded()
{
    return mLoaded;
}

// Reads the colorants once; after a success later calls return at once. A count of 0 or less
// leaves the list empty but still counts as fetched.
bool ServerDevice::FetchColorInfo()
{
    if (mColorsFetched)
        return true;
    mLastError = 0;
    int n = int(mAttributes->GetAttributeSingleAsInt("vidMarkerColorantNumOfColorants", mIndex));
    if (Failed())
        return false;
    if (n > kMaxRecords)
        n = kMaxRecords;
    std::vector<DeviceColorInfo*> colors;
    for (int k = 1; k <= n; ++k) {
        CFStringRef name = mAttributes->GetAttributeSingleAsCFString(Name("vidMarkerColorant%dValue", k).text, mIndex,
                                                                     false);
        bool failed = Failed();
        // After a failure the remaining reads are skipped, so they cannot replace the recorded
        // status, and one exit below releases the name.
        int maximum = failed ? 0 : int(mAttributes->GetAttributeSingleAsInt(Name("vidMarkerSupply%dMaxCapacity", k).text, mIndex));
        failed = failed || Failed();
        int level = failed ? 0 : int(mAttributes->GetAttributeSingleAsInt(Name("vidMarkerSupply%dLevel", k).text, mIndex));
        failed = failed || Failed();
        if (failed) {
            Release(name);
            for (DeviceColorInfo* c : colors)
                delete c;
            return false;
        }
        colors.push_back(new DeviceColorInfo(name, maximum, level));
    }
    mDeviceColors.insert(mDeviceColors.end(), colors.begin(), colors.end());
    mColorsFetched = true;
    return true;
}

bool ServerDevice::FetchTrayInfo()
{
    if (mTraysFetched)
        return true;
    mLastError = 0;
    int n = mAttributes->GetTrayCount(mIndex);
    if (Failed())
        return false;
    if (n > kMaxRecords)
        n = kMaxRecords;

    TX10TrayRecord* records = NULL;
    int recordCount = 0;
    TX10Status s = DEV_getTrayInfo(mOwner->GetServerHandle(), mIndex, &records, &recordCount, 0);
    if (s != 0) {
        // Any error drops the records, but only a connection failure ends the fetch: the records
        // merely supply a fallback media name, and the trays themselves are read through
        // attributes.
        tessary_free(records);
        records = NULL;
        recordCount = 0;
        if (SessionBasedClass::IsConnectionError(s)) {
            mLastError = s;
            return false;
        }
    }
    if (!records)
        recordCount = 0;

    std::vector<TrayInfo*> trays;
    bool failed = false;
    for (int k = 1; k <= n && !failed; ++k) {
        CFStringRef trayName = mAttributes->GetAttributeSingleAsCFString(Name("vidInput%dName", k).text, mIndex, true);
        if ((failed = Failed())) {
            Release(trayName);
            break;
        }
        if (IsEmpty(trayName)) {
            Release(trayName);
            trayName = CFStringCreateWithCString(NULL, "unknown", NUVGetApplicationEncoding());
        }
        int maximum = int(mAttributes->GetAttributeSingleAsInt(Name("vidInput%dMaxCapacity", k).text, mIndex));
        failed = Failed();
        int level = failed ? 0 : int(mAttributes->GetAttributeSingleAsInt(Name("vidInput%dCurrentLevel", k).text, mIndex));
        failed = failed || Failed();

        CFStringRef media = NULL;
        if (!failed) {
            media = mAttributes->GetAttributeSingleAsCFString(Name("vidInput%dMediaName", k).text, mIndex, true);
            failed = Failed();
        }
        // The media name is sought in turn in two attributes and the tray record, and is empty if
        // all fail to give one. For tray 3 these are vidInput3MediaName, vidMedia3Name and
        // records[2].texts[0].
        if (!failed && IsEmpty(media)) {
            Release(media);
            media = mAttributes->GetAttributeSingleAsCFString(Name("vidMedia%dName", k).text, mIndex, true);
            failed = Failed();
        }
        if (!failed && IsEmpty(media)) {
            Release(media);
            media = NULL;
            char const* recordMedia = NULL;
            if (k - 1 < recordCount && records[k - 1].texts && records[k - 1].textCount > 0)
                recordMedia = records[k - 1].texts[0];
            media = CFStringCreateWithCString(NULL, recordMedia ? recordMedia : "", kCFStringEncodingMacRoman);
        }
        CFStringRef type = NULL;
        if (!failed) {
            type = mAttributes->GetAttributeSingleAsCFString(Name("vidInput%dMediaType", k).text, mIndex, true);
            failed = Failed();
        }
        if (failed) {
            // Strings not read yet are NULL here, and a replaced string was released before its
            // successor was stored, so nothing is released twice.
            Release(trayName);
            Release(media);
            Release(type);
            break;
        }
        TrayInfo* tray = new TrayInfo(trayName, media, type, maximum);
        tray->SetTrayLevel(level);
        trays.push_back(tray);
    }
    // Freed only after the loop, because recordMedia points into the records until its text is
    // copied into a CFString.
    tessary_free(records);
    if (failed) {
        for (TrayInfo* t : trays)
            delete t;
        return false;
    }
    mTrays.insert(mTrays.end(), trays.begin(), trays.end());
    mLoaded = false;
    mTraysFetched = true;
    return true;
}

// Refreshes the levels in place, fetching a list first if it is still missing. A connection
// failure partway keeps the levels already updated. Read GetLastError only after a false result,
// since a refresh of fetched lists does not clear an earlier status.
bool ServerDevice::UpdateDeviceInfo()
{
    if (!mTraysFetched && !FetchTrayInfo())
        return false;
    for (size_t i = 0; i < mTrays.size(); ++i) {
        int level = int(mAttributes->GetAttributeSingleAsInt(Name("vidInput%dCurrentLevel", int(i + 1)).text, mIndex));
        if (Failed())
            return false;
        mTrays[i]->SetTrayLevel(level);
    }
    if (!mColorsFetched && !FetchColorInfo())
        return false;
    for (size_t i = 0; i < mDeviceColors.size(); ++i) {
        int level = int(mAttributes->GetAttributeSingleAsInt(Name("vidMarkerSupply%dLevel", int(i + 1)).text, mIndex));
        if (Failed())
            return false;
        mDeviceColors[i]->SetCurrentLevel(level);
    }
    return true;
}

bool ServerDevice::GetAllDeviceInfo()
{
    if (!FetchColorInfo())
        return false;
    return UpdateDeviceInfo();
}

// Each non-null buffer must hold at least 256 bytes: a text of 300 bytes is cut to 255, and the
// terminator is set by hand because strncpy adds none then. On an error the buffers stay
// untouched, and GetLastError does not change.
OSErr ServerDevice::GetMessages(char* first, char* second)
{
    char* a = NULL;
    char* b = NULL;
    TX10Status s = DEV_getMessages(mOwner->GetServerHandle(), mIndex, &a, &b, 0);
    if (s != 0) {
        tessary_free(a);
        tessary_free(b);
        return s;
    }
    if (first) {
        strncpy(first, a ? a : "", 255);
        first[255] = 0;
    }
    if (second) {
        strncpy(second, b ? b : "", 255);
        second[255] = 0;
    }
    tessary_free(a);
    tessary_free(b);
    return 0;
}

TrayInfo* ServerDevice::GetTrayInfo(int index)
{
    return index >= 0 && index < int(mTrays.size()) ? mTrays[size_t(index)] : NULL;
}

DeviceColorInfo* ServerDevice::GetColorInfo(int index)
{
    return index >= 0 && index < int(mDeviceColors.size()) ? mDeviceColors[size_t(index)] : NULL;
}

void ServerDevice::CheckAllScopes()
{
    mAttributes->CheckScopes(0);
}
