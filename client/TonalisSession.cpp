/*
 * Reads a device's colour keywords from the server into a map of KeywordContainer objects that the
 * session owns. OpenSession or OpenSessionAsync stores the name and opens mSession on the server;
 * GetColorSettings then walks its keys and fills the map, which GetKeywordObject searches. The
 * synchronous open sets mOpen, and CloseSession and the destructor go by it to decide whether
 * there is anything to close.
 */
#include "TonalisSession.h"
#include "AsyncTicket.h"
#include "Corvanta.h"
#include "KeywordContainer.h"
#include "Localization.h"

#include <stdlib.h>
#include <string.h>

namespace {
// A walk never runs further than this, whatever the server answers.
const int kMaxKeys = 4096;
const int kMaxValues = 4096;
} // namespace

TonalisSession::TonalisSession(Corvanta* owner, char const* name) : SessionBasedClass(owner), mName(NULL)
{
    // mName must already be NULL here, because ReplaceName frees the old value.
    ReplaceName(mName, name);
}

TonalisSession::~TonalisSession()
{
    if (mOpen)
        TonalisSession::CloseSession();
    for (auto& k : mKeywords)
        delete k.second;
    free(mName);
}

void TonalisSession::ReplaceName(char*& stored, char const* name)
{
    if (!name)
        return;
    // Copying before freeing keeps the old name when memory runs out and lets name be the stored
    // string itself. A NULL name also keeps the old one, which the overloads without a name rely
    // on.
    char* copy = strdup(name);
    if (!copy)
        return;
    free(stored);
    stored = copy;
}

OSErr TonalisSession::OpenSession(char const* name)
{
    ReplaceName(mName, name);
    // A session still open is closed first, since the open below writes mSession anew.
    if (mOpen)
        TonalisSession::CloseSession();
    TNUVStatus s = CLDF_openSession(ServerHandle(), mName, "", "", "", "", 2, &mSession, NULL);
    if (s == 0)
        mOpen = true;
    return s;
}

AsyncTicket* TonalisSession::OpenSessionAsync(char const* name)
{
    ReplaceName(mName, name);
    return TicketForOpen(CLDF_openSession(ServerHandle(), mName, "", "", "", "", 2, &mSession, &mTicket));
}

AsyncTicket* TonalisSession::TicketForOpen(TNUVStatus status)
{
    // An open that started is pending until its completion marks the session
    // open.
    if (status == 0)
        mPending = 2;
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    return ticket;
}

OSErr TonalisSession::OpenSession()
{
    return OpenSession(static_cast<char const*>(NULL));
}

AsyncTicket* TonalisSession::OpenSessionAsync()
{
    return OpenSessionAsync(static_cast<char const*>(NULL));
}

OSErr TonalisSession::CloseSession()
{
    if (!mOpen)
        return 0;
    TNUVStatus s = CLDF_closeSession(&mSession, 0);
    // Marked closed whatever the status, so the destructor does not try a failed close again.
    mOpen = false;
    return s;
}

UInt8 TonalisSession::GetColorSettings()
{
    Localization* localization = mOwner ? mOwner->GetLocalizationObject() : NULL;
    TNUVStatus s = CLDF_setNextKey(&mSession, 0);
    // Each round needs a successful next-key call before it. The walk ends at a failing status, an
    // empty key or after kMaxKeys keys.
    for (int keys = 0; s == 0 && keys < kMaxKeys; ++keys) {
        char key[256];
        key[0] = 0;
        s = CLDF_getCurrentKey(&mSession, key, 0);
        if (s != 0 || key[0] == 0)
            return s;
        KeywordContainer* container = new KeywordContainer(key);
        container->SetLocalizedName(localization ? localization->GetKeywordString(key, NULL) : NULL);

        char* text = NULL;
        if (CLDF_getDefaultValue(&mSession, &text, 0) == 0 && text)
            container->SetDefaultItem(text);
        tessary_free(text);

        char* value = NULL;
        for (int n = 0; n < kMaxValues && CLDF_getNextValue(&mSession, &value, 0) == 0 && value; ++n) {
            CFStringRef name = localization ? localization->GetOptionString(key, value) : NULL;
            container->AddSettingString(value, name, value);
            tessary_free(value);
            // Cleared so that the free after the loop cannot release the same value twice.
            value = NULL;
        }
        tessary_free(value);

        std::string k(container->GetKeyword());
        KeywordMap::iterator it = mKeywords.find(k);
        if (it != mKeywords.end()) {
            // A repeated walk replaces the container of a known key, so a pointer got earlier from
            // GetKeywordObject for that key dies here.
            delete it->second;
            it->second = container;
        } else {
            mKeywords[k] = container;
        }
        s = CLDF_setNextKey(&mSession, 0);
    }
    return s;
}

KeywordContainer* TonalisSession::GetKeywordObject(char* keyword)
{
    if (!keyword)
        return NULL;
    // Unlike operator[], find() adds no NULL entry for an unknown keyword.
    KeywordMap::iterator it = mKeywords.find(keyword);
    return it == mKeywords.end() ? NULL : it->second;
}
