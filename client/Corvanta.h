// The client of one print server, named by host name or dotted address.
//
// Settings read from the environment:
//   TX10_FALLBACK_USER      account of the last non-standard connect attempt ("admin")
//   TX10_FALLBACK_PASSWORD  its password; without it that attempt is not made.
//                           Never logged, shown or stored by the client.
#ifndef CORVANTA_CORVANTA_H
#define CORVANTA_CORVANTA_H

#include <CoreFoundation/CoreFoundation.h>
#include <tx10/tx10.h>

class ServerFeatures;
class ServerInfo;
class TonalisSession;
class ColrSession;
class Localization;

class Corvanta {
public:
    Corvanta();
    Corvanta(char const* name, int timeout);
    ~Corvanta();

    char* SetTargetServer(char const* name);
    OSErr SetServerTimeout(int seconds);
    bool ConnectToServer(bool async, bool tryNonStandard);
    void ConnectToServerCompletion();
    bool IsDone(float* progress);
    TX10ServerRecord* GetServerHandle();
    bool IsConnected() const { return mConnected; }

    ServerFeatures* GetFeaturesObject();
    TonalisSession* GetTonalisObject(char const* name);
    ColrSession* GetColrObject(char const* name);
    ServerInfo* GetServerInfoObject();
    Localization* GetLocalizationObject();

    CFArrayRef GetLanguages();
    CFArrayRef GetEncodings();
    bool SetLanguage(char const* locale);
    bool SetEncoding(char const* encoding);

private:
    Corvanta(const Corvanta&);
    Corvanta& operator=(const Corvanta&);

    void DeleteServerObjects();
    void Disconnect();

    char* mName;
    TX10ServerRecord mServer;
    bool mConnected;
    int mTimeout;
    ServerFeatures* mFeatures;
    ServerInfo* mServerInfo;
    TonalisSession* mTonalis;
    ColrSession* mColr;
    Localization* mLocalization;
    NBTicket mConnectTicket;
    int mConnectState;
};

#endif
