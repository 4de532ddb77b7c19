/*
 * Opens a colour session on the server and uses it to turn profile descriptions into ids and to
 * look up the device link between two ids. The lookups need an open session and write their text
 * through CopyBounded(), so the caller's buffers must hold 256 bytes. Link names can also be
 * translated through the owner's Localization object.
 */
#include "ColrSession.h"
#include "AsyncTicket.h"
#include "Corvanta.h"
#include "Localization.h"

#include <stdlib.h>
#include <string.h>

namespace {

// An empty variable counts as unset and gives GUEST.
char const* AccountName()
{
    char const* account = getenv("TNUV_COLOR_ACCOUNT");
    return account && *account ? account : "GUEST";
}

// Copies at most 255 bytes and adds a NUL; src must not be NULL, so the callers test it first.
void CopyBounded(char* dst, char const* src)
{
    size_t n = strnlen(src, 255);
    memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

ColrSession::ColrSession(Corvanta* owner, char const* name) : TonalisSession(owner, name), mColrName(NULL)
{
}

ColrSession::~ColrSession()
{
    if (mOpen)
        ColrSession::CloseSession();
    free(mColrName);
}

OSErr ColrSession::OpenSession(char const* name)
{
    ReplaceName(mColrName, name);
    // An earlier session is closed first, since the open call below is given the same mSession
    // record.
    if (mOpen)
        ColrSession::CloseSession();
    Localization* l = mOwner ? mOwner->GetLocalizationObject() : NULL;
    TNUVStatus s = COLR_openSession(ServerHandle(), mColrName, "CSET", AccountName(), l ? l->GetCurrentLocale() : "",
                                    "MacCorvanta", "", &mSession, NULL);
    if (s == 0)
        mOpen = true;
    return s;
}

AsyncTicket* ColrSession::OpenSessionAsync(char const* name)
{
    ReplaceName(mColrName, name);
    Localization* l = mOwner ? mOwner->GetLocalizationObject() : NULL;
    TNUVStatus s = COLR_openSession(ServerHandle(), mColrName, "CSET", AccountName(), l ? l->GetCurrentLocale() : "",
                                    "MacCorvanta", "", &mSession, &mTicket);
    return TicketForOpen(s);
}

OSErr ColrSession::CloseSession()
{
    if (!mOpen)
        return 0;
    TNUVStatus s = COLR_closeSession(&mSession, 0);
    mOpen = false;
    return s;
}

// True with an empty id means that the call succeeded but gave no profile, so a caller who needs
// one must test id[0]. On false the id is empty as well.
bool ColrSession::DescriptionToProfileID(char const* description, char* id)
{
    char* text = NULL;
    TNUVStatus s = ICCM_mapDescriptionToProfile(&mSession, description, &text, 0);
    if (s == 0 && text) {
        CopyBounded(id, text);
        tessary_free(text);
        return true;
    }
    tessary_free(text);
    id[0] = 0;
    return s == 0;
}

bool ColrSession::GetDeviceLinkNameByProfileID(char const* source, char const* destination, char* name,
                                               CFStringRef* localizedName)
{
    char* text = NULL;
    TNUVStatus s = ICCM_doesDeviceLinkProfileExist(&mSession, source, destination, 0x7fffffff, &text, 0);
    if (s != 0 || !text) {
        tessary_free(text);
        return false;
    }
    CopyBounded(name, text);
    tessary_free(text);
    Localization* l = mOwner ? mOwner->GetLocalizationObject() : NULL;
    // The caller releases this string. NULL means that there was no translation; name still holds
    // the link.
    if (localizedName)
        *localizedName = l ? l->GetKeywordString(name, NULL) : NULL;
    return true;
}

bool ColrSession::GetDeviceLinkNameByKeywords(char const* source, char const* destination, char* name,
                                              CFStringRef* localizedName)
{
    char sourceId[256];
    char destinationId[256];
    if (!DescriptionToProfileID(source, sourceId) || !DescriptionToProfileID(destination, destinationId))
        return false;
    return GetDeviceLinkNameByProfileID(sourceId, destinationId, name, localizedName);
}
