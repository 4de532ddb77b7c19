// The expert-colour list built from the print server: connects, checks the
// colour feature, reads the device name and the colour defaults, turns them
// into server-fed popups of the document (keywords ending in "Bidi"), then
// makes one TonalisBIDIItem per server popup of an expert row and one
// TonalisPPDItem per PPD custom-RGB row. Optionally also the device links
// between the source or simulation values and the output profiles. Built on
// the expert-feature worker; its client stays connected for its life, and
// connects again when the sheet's Update finds the connection gone.
#ifndef TONALIS_TONALISBIDIITEMLIST_H
#define TONALIS_TONALISBIDIITEMLIST_H

#include <CoreFoundation/CoreFoundation.h>

#include "ExpertColorKeywords.h"
#include "TonalisPPDItemList.h"

class ColrSession;
class Corvanta;
class DeviceLinkList;
class PPDXControl;
class TonalisPPDItem;

class TonalisBIDIItemList : public TonalisPPDItemList {
public:
    // (document, server host name or address, progress handler, device links)
    TonalisBIDIItemList(NUVPPD* document, char const* serverName, ProgressHandler* handler, bool deviceLinks);
    // Without a server name: initialization records kTonalisServerNameErr.
    explicit TonalisBIDIItemList(NUVPPD* document);
    virtual ~TonalisBIDIItemList();

    virtual TonalisItem* findByKeyword(char const* keyword);
    // The keyword without a trailing "Bidi", in a buffer that the next call
    // on the same thread overwrites; empty for a text of 4 characters or less.
    virtual char const* Keyword(char const* keyword);
    virtual bool initialize();
    // Records a non-zero code and reports it to the progress handler.
    virtual void setTonalisErr(unsigned long code);

    // Each answers a colour error code, 0 for none.
    unsigned long setServerName(char const* name);
    unsigned long setCorvantaServerName();
    unsigned long getCorvantaData();
    // Re-reads the colour defaults into the server popups. When the server
    // closed the connection since the last read (an idle time-out, a
    // restart), connects once more and reads again. Any failure leaves the
    // popups as they were and answers its code: kTonalisConnErr when the
    // server cannot be reached or the read broke off.
    unsigned long refreshCorvantaData();
    unsigned long getTonalisData();
    unsigned long initTonalisFeatures();
    unsigned long setDeviceName();
    unsigned long setTonalisEncoding();
    unsigned long setTonalisLang();

    bool compareBidiWithPPD();
    // Over the colour roll-down's popups: server popups set both flags,
    // other popups of an expert row the expert flag only.
    void verifyTonalisKeywords(NUVPPD* document, bool& expert, bool& server);
    bool itemIsAvailable(char const* keyword);
    // The PPD's own (not server-fed) popup of an expert row, or NULL.
    PPDXControl* getIndexPPDControl(int row);

    bool isDeviceLinkEnabled() const { return mDeviceLinksEnabled; }
    unsigned long InitializeDeviceLinks();
    unsigned long GetRGBProfileDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output, ColrSession* session);
    unsigned long GetCMYKSimulationDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output, ColrSession* session);
    // The device link for the two items' current values, not retained for
    // the caller, or NULL.
    CFStringRef RGBDeviceLinkExists(TonalisPPDItem* source, TonalisPPDItem* output);
    CFStringRef CMYKDeviceLinkExists(TonalisPPDItem* simulation, TonalisPPDItem* output);

    char const* getServerName() const { return mServerName; }
    char const* getDeviceName() const { return mDeviceName; }
    Corvanta* getCorvanta() const { return mClient; }
    DeviceLinkList* getDeviceLinks() const { return mDeviceLinks; }

private:
    // getTonalisData, and in `transport` the first status of the reads that
    // says the connection failed (noErr for none).
    unsigned long ReadTonalisData(OSErr& transport);
    // A new connection to the server, with the device name, encodings and
    // languages read again.
    unsigned long Reconnect();
    unsigned long GetDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output, ColrSession* session, int type);
    // Creates the server popups, or rebuilds them when the roll-down already has them.
    void UpdateServerPopups();
    bool MakeRowControls();

    char* mServerName;
    Corvanta* mClient;
    char mDeviceName[256];
    PPDXControl** mRowControls;
    bool mDeviceLinksEnabled;
    DeviceLinkList* mDeviceLinks;
};

#endif
