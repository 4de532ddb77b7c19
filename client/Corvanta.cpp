/*
 * Keeps one connection to a print server and the objects that work over it. ConnectToServer()
 * either finishes the connection itself or, when async, starts it and leaves the caller to poll
 * IsDone(), which completes it. Once mConnected is set, the getters make their objects on first
 * request and hand out the same ones until Disconnect() or the destructor deletes them. Some of
 * these objects close sessions when deleted, so they go before the connection does.
 */
#include "Corvanta.h"
#include "ColrSession.h"
#include "Localization.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "TonalisSession.h"

#include <stdlib.h>
#include <string.h>

namespace {

const int kNonStandardSeconds = 5;

// The caller frees the copy with free(); NULL comes back for NULL text or when memory runs out.
char* CopyText(char const* text)
{
    if (!text)
        return NULL;
    size_t n = strlen(text);
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy)
        memcpy(copy, text, n + 1);
    return copy;
}

char const* FallbackUser()
{
    char const* user = getenv("TX10_FALLBACK_USER");
    return user && *user ? user : "admin";
}

// NULL when no password is configured: then the account is not tried.
char const* FallbackPassword()
{
    char const* password = getenv("TX10_FALLBACK_PASSWORD");
    return password && *password ? password : NULL;
}

} // namespace

// mConnectState is -1 when no asynchronous connect is pending and 1 while one runs. The server
// record starts zeroed because a connection field of 0 is read as nothing to disconnect.
Corvanta::Corvanta()
    : mName(NULL), mConnected(false), mTimeout(0), mFeatures(NULL), mServerInfo(NULL), mTonalis(NULL),
      mColr(NULL), mLocalization(NULL), mConnectState(-1)
{
    memset(&mServer, 0, sizeof mServer);
    memset(&mConnectTicket, 0, sizeof mConnectTicket);
}

Corvanta::Corvanta(char const* name, int timeout)
    : mName(CopyText(name)), mConnected(false), mTimeout(timeout), mFeatures(NULL), mServerInfo(NULL),
      mTonalis(NULL), mColr(NULL), mLocalization(NULL), mConnectState(-1)
{
    memset(&mServer, 0, sizeof mServer);
    memset(&mConnectTicket, 0, sizeof mConnectTicket);
}

Corvanta::~Corvanta()
{
    // A running connect was given pointers to mServer and mConnectTicket, so it is cancelled
    // before these members go.
    if (mConnectState != -1) {
        NB_cancel(&mConnectTicket, 0);
        mConnectState = -1;
    }
    DeleteServerObjects();
    if (mName) {
        if (mServer.connection != 0)
            INIT_disconnectFromServer(&mServer, 0);
        free(mName);
        mName = NULL;
    }
    tessary_unload();
}

void Corvanta::DeleteServerObjects()
{
    delete mTonalis;
    mTonalis = NULL;
    delete mColr;
    mColr = NULL;
    delete mLocalization;
    mLocalization = NULL;
    delete mServerInfo;
    mServerInfo = NULL;
    delete mFeatures;
    mFeatures = NULL;
}

// Ends the current connection and the objects made over it, so that a
// reconnect starts from nothing instead of overwriting a live record.
void Corvanta::Disconnect()
{
    if (mConnectState != -1) {
        NB_cancel(&mConnectTicket, 0);
        mConnectState = -1;
    }
    DeleteServerObjects();
    if (mServer.connection != 0)
        INIT_disconnectFromServer(&mServer, 0);
    memset(&mServer, 0, sizeof mServer);
    mConnected = false;
}

// Copying before the free lets the caller pass the pointer returned by an earlier call. The new
// name counts from the next ConnectToServer(); the returned text still belongs to this object.
char* Corvanta::SetTargetServer(char const* name)
{
    char* copy = CopyText(name);
    free(mName);
    mName = copy;
    return mName;
}

// Before the connection stands, the value is just stored; if above 0, it is applied on connecting.
OSErr Corvanta::SetServerTimeout(int seconds)
{
    mTimeout = seconds;
    if (mConnected)
        return INIT_setTimeout(&mServer, seconds, 0);
    return 0;
}

// True means connected or, for an async call, started. A plain connect comes first, then with
// tryNonStandard a non-standard one, and last the same with the fallback account if a password is
// configured.
bool Corvanta::ConnectToServer(bool async, bool tryNonStandard)
{
    if (mConnected || mServer.connection != 0 || mConnectState != -1)
        Disconnect();
    if (!mName)
        return mConnected;
    NBTicket* ticket = async ? &mConnectTicket : NULL;
    // Time for the non-standard attempts. With mTimeout 20 an async call uses 20 and a blocking
    // one 5; with mTimeout 0 both use 5.
    int seconds = async ? (mTimeout > 0 ? mTimeout : kNonStandardSeconds) : kNonStandardSeconds;

    TX10Status s = INIT_connectToServer(mName, NULL, NULL, &mServer, ticket);
    if (s != 0 && tryNonStandard) {
        s = INIT_connectToNonStandardServer(mName, NULL, NULL, "trpc", -1, -1, seconds, &mServer, ticket);
        char const* password = FallbackPassword();
        if (s != 0 && password)
            s = INIT_connectToNonStandardServer(mName, FallbackUser(), password, "trpc", -1, -1, seconds, &mServer,
                                                ticket);
    }
    if (s != 0)
        return mConnected;
    if (async) {
        mConnectState = 1;
        return true;
    }
    mConnected = true;
    if (mTimeout > 0)
        SetServerTimeout(mTimeout);
    return mConnected;
}

void Corvanta::ConnectToServerCompletion()
{
    mConnected = true;
    if (mTimeout > 0)
        SetServerTimeout(mTimeout);
}

// True means that no connect is pending any more, not that it worked; IsConnected() tells that. A
// failed ticket check ends the attempt with progress 100 and leaves mConnected false.
bool Corvanta::IsDone(float* progress)
{
    if (mConnectState == -1) {
        if (progress)
            *progress = 100.0f;
        return true;
    }
    if (mConnectState != 1)
        return false;
    float p = 0.0f;
    int state = 0;
    short result = 0;
    TX10Status s = NB_checkTicket(&mConnectTicket, &p, &state, &result, 0);
    if (s != 0) {
        p = 100.0f;
        result = s;
    }
    if (progress)
        *progress = p;
    if (p < 100.0f)
        return false;
    mConnectState = -1;
    if (result == 0)
        ConnectToServerCompletion();
    return true;
}

TX10ServerRecord* Corvanta::GetServerHandle()
{
    return &mServer;
}

// NULL until the connection stands. The object stays owned here, so its pointer must not be held
// across a reconnect; the same goes for the getters below.
ServerFeatures* Corvanta::GetFeaturesObject()
{
    if (mConnected && !mFeatures)
        mFeatures = new ServerFeatures(this);
    return mFeatures;
}

// The name counts for the call that makes the session; later calls return the existing one
// whatever they pass.
TonalisSession* Corvanta::GetTonalisObject(char const* name)
{
    if (mConnected && !mTonalis)
        mTonalis = new TonalisSession(this, name);
    return mTonalis;
}

ColrSession* Corvanta::GetColrObject(char const* name)
{
    if (mConnected && !mColr)
        mColr = new ColrSession(this, name);
    return mColr;
}

ServerInfo* Corvanta::GetServerInfoObject()
{
    if (mConnected && !mServerInfo)
        mServerInfo = new ServerInfo(this);
    return mServerInfo;
}

Localization* Corvanta::GetLocalizationObject()
{
    if (mConnected && !mLocalization)
        mLocalization = new Localization(this);
    return mLocalization;
}

// The array belongs to the Localization object and is released by the next fetch, so a caller who
// keeps it must retain it.
CFArrayRef Corvanta::GetLanguages()
{
    Localization* l = GetLocalizationObject();
    return l ? l->FetchValidLocaleList() : NULL;
}

CFArrayRef Corvanta::GetEncodings()
{
    Localization* l = GetLocalizationObject();
    return l ? l->FetchEncodingList() : NULL;
}

bool Corvanta::SetLanguage(char const* locale)
{
    Localization* l = GetLocalizationObject();
    return l && l->SetLocaleAndEncoding(locale, NULL) == 0;
}

bool Corvanta::SetEncoding(char const* encoding)
{
    Localization* l = GetLocalizationObject();
    return l && l->SetLocaleAndEncoding(NULL, encoding) == 0;
}
