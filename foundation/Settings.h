// Settings: a keyed store of byte items over a Collection Manager collection,
// saved to and read from a DataStream.
//
// Items are keyed by an unsigned 32-bit tag and a signed 32-bit id. Every
// quantity a caller stores or reads as a 4-byte number must be a 32-bit type
// (SInt32/UInt32), never `long`.
#ifndef NUV_FOUNDATION_SETTINGS_H
#define NUV_FOUNDATION_SETTINGS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Collections.h>

#include "CString.h"
#include "DataStream.h"

enum {
    kSettingsNoCollection = 1000,
    kSettingsNoItems = 1001,
    kSettingsNoMoreItems = 1002,
    kSettingsBadStream = 201
};

class Settings {
public:
    Settings();
    // Adopts the collection (disposed with the store).
    Settings(OpaqueCollection*& collection);
    Settings(Settings const& other);
    // From a handle holding a flattened store.
    Settings(char** flattened);
    Settings& operator=(Settings const& other);
    virtual ~Settings();

    OSStatus Add(unsigned long const& tag, long const& id, void* data, long size);
    // data NULL: size probe. With a buffer, the whole value is copied (the
    // buffer must hold it). -5751 for a missing item, size untouched.
    OSStatus Get(unsigned long const& tag, long const& id, void* data, long& size);
    // The stored value in place and its size in one look-up; valid until the
    // store next changes. -5751 for a missing item, outputs untouched.
    // Inline: a restore makes hundreds of these look-ups.
    OSStatus Peek(unsigned long const& tag, long const& id, void const*& data, long& size);
    // Which of `count` tags, tried in their order, has an item under the
    // id: its 0-based place in `which`, in one call. -5751 (which untouched)
    // when none has. Inline, as Peek.
    OSStatus FindFirstTag(UInt32 const* tags, int count, long const& id, int& which);
    // Replaces the value of an existing item in place; -5751 when missing.
    OSStatus Set(unsigned long const& tag, long const& id, void* data, long size);
    OSStatus Remove(unsigned long const& tag, long const& id);
    OSStatus SetAttribute(unsigned long const& tag, long const& id, long const& mask, bool const& set);
    OSStatus Lock(unsigned long const& tag, long const& id);
    OSStatus Unlock(unsigned long const& tag, long const& id);

    // 1001 on an empty store, 1002 after the last item (outputs 0).
    OSStatus First(unsigned long& tag, long& id, long& size, long& attributes);
    OSStatus Next(unsigned long& tag, long& id, long& size, long& attributes);
    long Count();
    bool Empty();
    bool Valid() const { return mValid; }
    OSStatus LastError() const { return mLastError; }

    OSStatus Save(DataStream* stream);
    // Save for a store's last use: once flattened, its items go (the store
    // is left empty) before the stream takes the bytes, so that the store,
    // its flattened block and the stream's copy are never held at once. A
    // save that fails before the flattening leaves the items.
    OSStatus SaveLast(DataStream* stream);
    // size 0: the stream's whole dataSize().
    OSStatus Read(DataStream* stream, unsigned long size);
    // A new handle with the flattened store; the caller disposes of it.
    OSStatus GetSettingsHandle(char*** handle);

private:
    OSStatus SaveTo(DataStream* stream, bool last);
    OSStatus ItemAt(SInt32 index, unsigned long& tag, long& id, long& size, long& attributes);

    OSStatus mLastError;
    bool mValid;
    Collection mCollection;
    SInt32 mIndex;
};

inline OSStatus Settings::Peek(unsigned long const& tag, long const& id, void const*& data, long& size)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    // A miss leaves data untouched, as it leaves size.
    SInt32 itemSize;
    OSStatus status = NUVGetCollectionItemBytes(mCollection, static_cast<CollectionTag>(tag), static_cast<SInt32>(id),
                                                &data, &itemSize);
    mLastError = status;
    if (status == noErr)
        size = itemSize;
    return status;
}

inline OSStatus Settings::FindFirstTag(UInt32 const* tags, int count, long const& id, int& which)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    if (count < 0 || (tags == NULL && count > 0))
        return mLastError = paramErr;
    SInt32 found = 0;
    OSStatus status = NUVFindFirstCollectionTag(mCollection, static_cast<SInt32>(id), tags, static_cast<SInt32>(count),
                                                &found);
    mLastError = status;
    if (status == noErr)
        which = static_cast<int>(found);
    return status;
}

// The string's external representation in UTF-16 with a byte-order mark, host
// byte order; a new array (delete[]) and its length in bytes.
unsigned char* CFStringToExternal(__CFString const* string, long* length);
// Adds that representation of the string as the item's value, in one step;
// noErr with nothing added for a NULL string.
OSStatus AddSettingsCFString(Settings& settings, unsigned long const& tag, long const& id, __CFString const* string);
// A new string (the caller releases it) from such a representation.
__CFString const* ExtenalToCFString(unsigned char* bytes, long length);
// A new CString of the item's bytes (text up to a NUL); NULL when missing,
// empty or unreadable.
CString* GetSettingsString(Settings& settings, unsigned long const& tag, long const& id);
// A new CF string from an item written with CFStringToExternal; NULL when
// missing, empty or unreadable.
__CFString const* GetSettingsCFString(Settings& settings, unsigned long const& tag, long const& id);

#endif
