// The locale and encoding the client asks texts in, the server's locale and
// encoding lists, and localised strings for keywords, options and attributes.
#ifndef CORVANTA_LOCALIZATION_H
#define CORVANTA_LOCALIZATION_H

#include "SessionBasedClass.h"

#include <CoreFoundation/CoreFoundation.h>

// A session object whose two open calls also come in a form that takes an option number; the
// current locale and encoding live in fixed buffers inside the object.
class Localization : public SessionBasedClass {
public:
    explicit Localization(Corvanta* owner);
    virtual ~Localization();

    virtual OSErr OpenSession();
    virtual AsyncTicket* OpenSessionAsync();
    virtual OSErr CloseSession();
    OSErr OpenSession(int option);
    AsyncTicket* OpenSessionAsync(int option);
    void CacheStrings();

    OSErr SetLocaleAndEncoding(char const* locale, char const* encoding);
    CFStringRef GetKeywordString(char* key, char const* context);
    // A string literal or other const text picks this overload, a writable char array the one
    // above.
    CFStringRef GetKeywordString(char const* key, char const* context);
    CFStringRef GetOptionString(char const* keyword, char const* option);
    // Points into the object's own buffer, so the text must not be freed or used after the object
    // is gone.
    char const* GetCurrentLocale() const { return mLocale; }
    char const* GetCurrentEncoding() const { return mEncoding; }

    CFArrayRef FetchValidLocaleList();
    CFArrayRef GetLocaleList();
    CFArrayRef FetchEncodingList();
    CFArrayRef GetEncodingList();

    // Static because a Core Foundation callback is a plain function pointer and carries no object.
    static void Releaser(CFAllocatorRef allocator, void const* value);

private:
    CFArrayRef FetchList(bool locales);

    CFArrayCallBacks mCallbacks;
    CFArrayRef mLocaleList;
    CFArrayRef mEncodingList;
    bool mCache;
    int mOption;
    // Room for 63 characters and the terminator.
    char mLocale[64];
    char mEncoding[64];
};

#endif
