/*
 * Fetches translated strings and the lists of locales and encodings from the server. The
 * constructor chooses a starting locale, OpenSessionAsync(option) opens a session with it, and the
 * string lookups go through that session. Locale and encoding are given to the session when it
 * opens, so SetLocaleAndEncoding() has to reopen to change them. The lists are read over the
 * server handle instead and kept as arrays owned by this object.
 */
#include "Localization.h"
#include "AsyncTicket.h"
#include "Corvanta.h"

#include "PDEBundle.h"

#include <string.h>

namespace {

const CFIndex kMaxListEntries = 256;

void CopyBounded(char* dst, char const* src, size_t size)
{
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

Localization::Localization(Corvanta* owner)
    : SessionBasedClass(owner), mLocaleList(NULL), mEncodingList(NULL), mCache(true), mOption(0)
{
    mCallbacks.version = 0;
    // No retain, because FetchList() hands over the references it created; Releaser drops them
    // when the array goes.
    mCallbacks.retain = NULL;
    mCallbacks.release = Localization::Releaser;
    mCallbacks.copyDescription = NULL;
    mCallbacks.equal = NULL;
    mLocale[0] = 0;
    mEncoding[0] = 0;

    CFStringRef key = CFSTR("ServerLanguage");
    CFStringRef language = PDEBundle::GetLocalizedCFString(key);
    // A result equal to the key counts as no entry, and en_US is used instead.
    if (language && CFStringCompare(language, key, 0) != kCFCompareEqualTo) {
        // Text that is not ASCII or does not fit leaves the locale empty, and FetchList() can
        // later fill in the server's default.
        if (!CFStringGetCString(language, mLocale, sizeof mLocale, kCFStringEncodingASCII))
            mLocale[0] = 0;
    } else {
        strcpy(mLocale, "en_US");
    }
    if (language)
        CFRelease(language);
}

Localization::~Localization()
{
    if (mOpen)
        CloseSession();
    if (mLocaleList)
        CFRelease(mLocaleList);
    if (mEncodingList)
        CFRelease(mEncodingList);
}

OSErr Localization::OpenSession()
{
    return -1;
}

AsyncTicket* Localization::OpenSessionAsync()
{
    return NULL;
}

AsyncTicket* Localization::OpenSessionAsync(int option)
{
    AsyncTicket* ticket = new AsyncTicket(this);
    if (!ticket->GetTicket()) {
        delete ticket;
        return NULL;
    }
    if (mOpen)
        return ticket;
    // Kept for SetLocaleAndEncoding(), which reopens with the same option.
    mOption = option;
    // The pending state stays -1: the completion never marks this object
    // open, and the framework session stays in use for every later lookup
    // (the colour pane reads device-link names after its close call).
    TX10Status s = LOCL_openSession(ServerHandle(), option, mLocale, mEncoding, &mSession, ticket->GetTicket());
    ticket->SetStartStatus(s);
    return ticket;
}

OSErr Localization::OpenSession(int option)
{
    return BlockOn(OpenSessionAsync(option));
}

void Localization::CacheStrings()
{
    if (!mOpen)
        return;
    mCache = LOCL_cacheStrings(&mSession, 0) == 0;
}

OSErr Localization::CloseSession()
{
    if (!mOpen)
        return 0;
    OSErr s = LOCL_closeSession(&mSession, 0);
    mOpen = false;
    return s;
}

// NULL leaves a value as it is. With en_US stored, passing en_US and a NULL encoding returns 0
// without a reopen; a non-NULL encoding counts as a change even if it equals the stored one.
OSErr Localization::SetLocaleAndEncoding(char const* locale, char const* encoding)
{
    bool changed = false;
    if (locale && strncmp(locale, mLocale, sizeof mLocale) != 0) {
        CopyBounded(mLocale, locale, sizeof mLocale);
        changed = true;
    }
    if (encoding) {
        CopyBounded(mEncoding, encoding, sizeof mEncoding);
        changed = true;
    }
    if (!changed)
        return 0;
    CloseSession();
    OSErr s = OpenSession(mOption);
    if (s == 0 && mCache) {
        // Cleared first, because CacheStrings() returns early on a session not marked open and
        // would leave the old true standing.
        mCache = false;
        CacheStrings();
    }
    return s;
}

// Looks in the given context first and then without one. NULL means that neither lookup gave a
// string; otherwise the caller releases the result.
CFStringRef Localization::GetKeywordString(char const* key, char const* context)
{
    if (!key)
        return NULL;
    char* text = NULL;
    TX10Status s = LOCL_getStringWithContext(&mSession, context, key, &text, 0);
    if ((s != 0 || !text) && context) {
        text = NULL;
        s = LOCL_getStringWithContext(&mSession, NULL, key, &text, 0);
    }
    if (s != 0 || !text)
        return NULL;
    return CFStringCreateWithCString(NULL, text, NUVGetApplicationEncoding());
}

CFStringRef Localization::GetKeywordString(char* key, char const* context)
{
    // The cast selects the const overload; without it this function would call itself without end.
    return GetKeywordString(static_cast<char const*>(key), context);
}

// Does not retry without the context as GetKeywordString() does; the caller releases the result.
CFStringRef Localization::GetOptionString(char const* keyword, char const* option)
{
    if (!option)
        return NULL;
    char* text = NULL;
    TX10Status s = LOCL_getStringWithContext(&mSession, keyword, option, &text, 0);
    if (s != 0 || !text)
        return NULL;
    return CFStringCreateWithCString(NULL, text, NUVGetApplicationEncoding());
}

CFArrayRef Localization::FetchList(bool locales)
{
    TX10ServerRecord* handle = ServerHandle();
    char* stored = locales ? mLocale : mEncoding;
    char* def = NULL;
    TX10Status s = locales ? LOCL_getDefaultLocale(handle, &def, 0) : LOCL_getDefaultEncoding(handle, &def, 0);
    if (s != 0)
        def = NULL;
    // The server's default fills an empty setting and is used by the next open.
    if (def && stored[0] == 0)
        CopyBounded(stored, def, 64);

    // The default comes first and counts towards the 256 entries. It appears again if the server
    // lists it: default en_US with en_US and de_DE listed gives three entries.
    void const* values[kMaxListEntries];
    CFIndex n = 0;
    if (def) {
        CFStringRef str = CFStringCreateWithCString(NULL, def, kCFStringEncodingMacRoman);
        if (str)
            values[n++] = str;
    }
    char** list = NULL;
    int count = 0;
    s = locales ? LOCL_getLocales(handle, &list, &count, 0) : LOCL_getEncodings(handle, &list, &count, 0);
    if (s == 0 && count > 0 && list) {
        for (int i = 0; i < count && n < kMaxListEntries; ++i) {
            if (!list[i])
                continue;
            CFStringRef str = CFStringCreateWithCString(NULL, list[i], kCFStringEncodingMacRoman);
            if (str)
                values[n++] = str;
        }
    }
    // The array takes over the references (no retain, release only).
    CFArrayRef array = CFArrayCreate(NULL, values, n, &mCallbacks);
    // Without an array the references still belong to this function.
    if (!array) {
        for (CFIndex i = 0; i < n; ++i)
            CFRelease(values[i]);
    }
    // The previous array is released here, so a pointer from an earlier call must not be used
    // afterwards unless it was retained.
    CFArrayRef& kept = locales ? mLocaleList : mEncodingList;
    if (kept)
        CFRelease(kept);
    kept = array;
    return kept;
}

CFArrayRef Localization::FetchValidLocaleList()
{
    return FetchList(true);
}

CFArrayRef Localization::FetchEncodingList()
{
    return FetchList(false);
}

// Returns the kept array and fetches if there is none; a fetch that gave NULL is tried again on
// the next call.
CFArrayRef Localization::GetLocaleList()
{
    if (!mLocaleList)
        FetchValidLocaleList();
    return mLocaleList;
}

CFArrayRef Localization::GetEncodingList()
{
    if (!mEncodingList)
        FetchEncodingList();
    return mEncodingList;
}

void Localization::Releaser(CFAllocatorRef, void const* value)
{
    if (value)
        CFRelease(value);
}
