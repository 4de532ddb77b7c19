/*
 * Keeps tagged byte items in a Collection Manager collection and moves them to and from streams,
 * handles and CF strings. Item calls narrow the caller's long values to the 32-bit types the
 * collection takes, and record their outcome in mLastError. Saving flattens the collection into a
 * transfer block and hands its bytes to the stream; reading goes the other way, using bytes lent
 * by the stream when it can. First and Next share mIndex, a 1-based position that 0 places before
 * the first item. The string helpers at the end store text as UTF-16 behind a byte-order mark and
 * look it up again with Peek.
 */
#include "Settings.h"

#include <Carbon/MacMemory.h>

#include <cstring>
#include <new>

namespace {

// Negative as an SInt32, so widening it to a 64-bit long gives 0xFFFFFFFF80000000; SetAttribute
// narrows it back to the single bit 0x80000000.
const SInt32 kLockMask = static_cast<SInt32>(0x80000000u);

// Translations up to this many UTF-16 units are copied through the stack;
// the names of a PPD's options and choices are a few dozen at most.
const size_t kLocalUnits = 128;

CollectionTag TagOf(unsigned long const& tag)
{
    return static_cast<CollectionTag>(tag);
}

SInt32 IdOf(long const& id)
{
    return static_cast<SInt32>(id);
}

// Guards the casts to SInt32: 0 and 2147483647 pass, while -1 and 2147483648 are refused instead
// of changing value in the cast.
bool SizeFits(long size)
{
    return size >= 0 && size <= 0x7FFFFFFFL;
}

// An empty block for the flattened bytes: the application heap first, then
// temporary memory. Null with `status` -108 when neither has room.
Handle NewTransferBlock(Size size, bool& temporary, OSStatus& status)
{
    temporary = false;
    Handle block = NewHandle(size);
    if (block != NULL)
        return block;
    OSErr tempStatus = noErr;
    block = TempNewHandle(size, &tempStatus);
    if (block == NULL) {
        status = memFullErr;
        return NULL;
    }
    temporary = true;
    status = tempStatus;
    return block;
}

// Releases the block; the release status is kept only when nothing failed
// before it.
void ReleaseTransferBlock(Handle block, bool temporary, OSStatus& status)
{
    if (temporary) {
        OSErr released = noErr;
        TempDisposeHandle(block, &released);
        if (status == noErr)
            status = released;
    } else {
        DisposeHandle(block);
    }
}

}  // namespace

// A failed NewCollection shows in Valid() and not in LastError(); item calls then return
// kSettingsNoCollection.
Settings::Settings()
    : mLastError(noErr), mValid(false), mCollection(NewCollection()), mIndex(0)
{
    mValid = mCollection != NULL;
}

// The caller's variable keeps its value, but the destructor here disposes of the collection, so
// the caller must not dispose of it as well.
Settings::Settings(OpaqueCollection*& collection)
    : mLastError(noErr), mValid(collection != NULL), mCollection(collection), mIndex(0)
{
}

// The copy has a collection of its own, and its walk starts afresh instead of continuing at the
// other store's position.
Settings::Settings(Settings const& other)
    : mLastError(other.mLastError), mValid(false), mCollection(NULL), mIndex(0)
{
    if (other.mCollection != NULL)
        mCollection = CopyCollection(other.mCollection, NULL);
    mValid = other.mValid && mCollection != NULL;
}

// The handle is only read from and stays the caller's. When unflattening fails, the new collection
// is disposed of and the pointer cleared, so the destructor does not dispose of it twice and later
// item calls report kSettingsNoCollection.
Settings::Settings(char** flattened)
    : mLastError(noErr), mValid(false), mCollection(NULL), mIndex(0)
{
    if (flattened == NULL) {
        mLastError = paramErr;
        return;
    }
    mCollection = NewCollection();
    if (mCollection == NULL) {
        mLastError = memFullErr;
        return;
    }
    mLastError = UnflattenCollectionFromHdl(mCollection, flattened);
    if (mLastError != noErr) {
        DisposeCollection(mCollection);
        mCollection = NULL;
        return;
    }
    mValid = true;
}

Settings& Settings::operator=(Settings const& other)
{
    if (this == &other)
        return *this;
    mLastError = other.mLastError;
    if (other.mCollection != NULL) {
        // Passing the present collection as the destination reuses it; when it is NULL,
        // CopyCollection makes a new one. The result goes through `copy` so that a NULL return
        // does not overwrite the only pointer to the present collection.
        Collection copy = CopyCollection(other.mCollection, mCollection);
        if (copy == NULL)
            mLastError = memFullErr;
        else
            mCollection = copy;
    }
    mValid = other.mValid && mCollection != NULL;
    mIndex = 0;
    return *this;
}

Settings::~Settings()
{
    if (mCollection != NULL)
        DisposeCollection(mCollection);
}

OSStatus Settings::Add(unsigned long const& tag, long const& id, void* data, long size)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    if (!SizeFits(size))
        return mLastError = paramErr;
    return mLastError = AddCollectionItem(mCollection, TagOf(tag), IdOf(id), static_cast<SInt32>(size), data);
}

OSStatus Settings::Get(unsigned long const& tag, long const& id, void* data, long& size)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    // The Collection Manager writes an SInt32 here. Pointing it at the caller's long would fill
    // only half of it where long has 64 bits.
    SInt32 itemSize = 0;
    mLastError = GetCollectionItem(mCollection, TagOf(tag), IdOf(id), &itemSize, data);
    if (mLastError == noErr)
        size = itemSize;
    return mLastError;
}

OSStatus Settings::Set(unsigned long const& tag, long const& id, void* data, long size)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    if (!SizeFits(size))
        return mLastError = paramErr;
    // The key is first turned into an index, and that index is used at once, before another change
    // can shift it. A missing item stops here with its error, whereas Add would create it.
    SInt32 index = 0;
    mLastError = GetCollectionItemInfo(mCollection, TagOf(tag), IdOf(id), &index, NULL, NULL);
    if (mLastError == noErr)
        mLastError = ReplaceIndexedCollectionItem(mCollection, index, static_cast<SInt32>(size), data);
    return mLastError;
}

OSStatus Settings::Remove(unsigned long const& tag, long const& id)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    return mLastError = RemoveCollectionItem(mCollection, TagOf(tag), IdOf(id));
}

OSStatus Settings::SetAttribute(unsigned long const& tag, long const& id, long const& mask, bool const& set)
{
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    // This look-up only establishes that the item exists, so a missing one returns its error
    // before any change is tried.
    SInt32 attributes = 0;
    mLastError = GetCollectionItemInfo(mCollection, TagOf(tag), IdOf(id), NULL, NULL, &attributes);
    if (mLastError != noErr)
        return mLastError;
    SInt32 bits = static_cast<SInt32>(mask);
    // The first argument selects the bits to change and the second gives their new values:
    // unlocking passes 0x80000000 and 0, which clears that bit and leaves the others as they were.
    return mLastError = SetCollectionItemInfo(mCollection, TagOf(tag), IdOf(id), bits, set ? bits : 0);
}

OSStatus Settings::Lock(unsigned long const& tag, long const& id)
{
    return SetAttribute(tag, id, static_cast<long>(kLockMask), true);
}

OSStatus Settings::Unlock(unsigned long const& tag, long const& id)
{
    return SetAttribute(tag, id, static_cast<long>(kLockMask), false);
}

// Callers must have checked mCollection and cleared the outputs, which are written only on
// success. A locked item's attributes come out as 2147483648 in a 64-bit long, not as a negative
// number.
OSStatus Settings::ItemAt(SInt32 index, unsigned long& tag, long& id, long& size, long& attributes)
{
    CollectionTag itemTag = 0;
    SInt32 itemId = 0;
    SInt32 itemSize = 0;
    SInt32 itemAttributes = 0;
    mLastError = GetIndexedCollectionItemInfo(mCollection, index, &itemTag, &itemId, &itemSize, &itemAttributes);
    if (mLastError == noErr) {
        tag = itemTag;
        id = itemId;
        size = itemSize;
        // The attribute bits as an unsigned 32-bit pattern.
        attributes = static_cast<long>(static_cast<UInt32>(itemAttributes));
    }
    return mLastError;
}

OSStatus Settings::First(unsigned long& tag, long& id, long& size, long& attributes)
{
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    if (CountCollectionItems(mCollection) == 0)
        return mLastError = kSettingsNoItems;
    mIndex = 1;
    return ItemAt(mIndex, tag, id, size, attributes);
}

// Without a preceding First, mIndex is 0 and this returns item 1. Remove does not adjust mIndex:
// if item 1 of three is removed just after First, the next call reads index 2, which was item 3.
OSStatus Settings::Next(unsigned long& tag, long& id, long& size, long& attributes)
{
    tag = 0;
    id = 0;
    size = 0;
    attributes = 0;
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    SInt32 count = CountCollectionItems(mCollection);
    if (count == 0)
        return mLastError = kSettingsNoItems;
    // The position is pulled back when the store has shrunk: at position 5 with 3 items left it
    // becomes 3, so an item added later at index 4 is still reached.
    if (mIndex >= count) {
        mIndex = count;
        return mLastError = kSettingsNoMoreItems;
    }
    ++mIndex;
    return ItemAt(mIndex, tag, id, size, attributes);
}

long Settings::Count()
{
    return mCollection != NULL ? CountCollectionItems(mCollection) : 0;
}

bool Settings::Empty()
{
    return Count() == 0;
}

OSStatus Settings::Save(DataStream* stream)
{
    return SaveTo(stream, false);
}

OSStatus Settings::SaveLast(DataStream* stream)
{
    return SaveTo(stream, true);
}

OSStatus Settings::SaveTo(DataStream* stream, bool last)
{
    mLastError = noErr;
    if (stream == NULL || !stream->valid())
        return mLastError = kSettingsBadStream;
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;

    // The room kept for growth is not wanted by a store that is done with.
    if (last)
        NUVTrimCollection(mCollection);
    // The block starts at 0 bytes because FlattenCollectionToHdl grows it to fit; its final size
    // is asked for afterwards.
    bool temporary = false;
    Handle block = NewTransferBlock(0, temporary, mLastError);
    if (block == NULL)
        return mLastError;

    mLastError = FlattenCollectionToHdl(mCollection, block);
    if (mLastError == noErr) {
        if (last) {
            // The block holds everything now: the items go before the
            // stream makes its copy.
            DisposeCollection(mCollection);
            // A fresh collection keeps the emptied store usable. Should it fail, mCollection is
            // NULL, so the destructor has nothing to dispose of.
            mCollection = NewCollection();
            mValid = mCollection != NULL;
            mIndex = 0;
        }
        Size size = GetHandleSize(block);
        // The stream gets the dereferenced handle, a plain pointer that would go stale if the
        // block moved during the call.
        HLock(block);
        // A stream that does not take the bytes has lost the store.
        if (!stream->out(*block, static_cast<unsigned long>(size)))
            mLastError = ioErr;
        HUnlock(block);
    }
    // Runs after a failed flatten or write too, so the block is not leaked; mLastError goes in by
    // reference and keeps the earlier error.
    ReleaseTransferBlock(block, temporary, mLastError);
    return mLastError;
}

OSStatus Settings::Read(DataStream* stream, unsigned long size)
{
    mLastError = noErr;
    if (stream == NULL || !stream->valid())
        return mLastError = kSettingsBadStream;
    if (mCollection == NULL)
        return mLastError = kSettingsNoCollection;
    // Zero asks for everything the stream has. If that is also zero, the call succeeds and the
    // store stays as it was.
    if (size == 0)
        size = stream->dataSize();
    if (size == 0)
        return mLastError;
    if (size > 0x7FFFFFFFul)
        return mLastError = memFullErr;

    // A stream that holds the bytes lends them: they are read where they
    // stand, not copied into a block first.
    if (void const* lent = stream->lend(size))
        return mLastError = NUVUnflattenCollectionFromBytes(mCollection, lent, static_cast<Size>(size));

    bool temporary = false;
    Handle block = NewTransferBlock(static_cast<Size>(size), temporary, mLastError);
    if (block == NULL)
        return mLastError;

    // Starts at the requested size, and the stream may lower it: with 100 bytes asked for and 60
    // received, the result is eofErr and the collection is not touched.
    unsigned long received = size;
    short status = noErr;
    HLock(block);
    bool delivered = stream->in(*block, size, &received, &status);
    HUnlock(block);
    // The stream's own error code wins; eofErr stands in when it refuses without giving one.
    if (!delivered || status != noErr)
        mLastError = status != noErr ? static_cast<OSStatus>(status) : static_cast<OSStatus>(eofErr);
    else if (received != size)
        // Half a flattened store is no store: unflatten only complete blocks.
        mLastError = eofErr;
    else
        mLastError = UnflattenCollectionFromHdl(mCollection, block);
    ReleaseTransferBlock(block, temporary, mLastError);
    return mLastError;
}

// The outcome is only returned, and mLastError is not changed. The block comes from NewHandle
// alone, never temporary memory, so the caller can release it with DisposeHandle.
OSStatus Settings::GetSettingsHandle(char*** handle)
{
    if (mCollection == NULL)
        return kSettingsNoCollection;
    if (handle == NULL)
        return paramErr;
    Handle block = NewHandle(0);
    if (block == NULL) {
        *handle = NULL;
        return memFullErr;
    }
    OSStatus status = FlattenCollectionToHdl(mCollection, block);
    if (status != noErr) {
        DisposeHandle(block);
        *handle = NULL;
        return status;
    }
    *handle = block;
    return noErr;
}

namespace {

// The external representation of kCFStringEncodingUnicode, as
// CFStringCreateExternalRepresentation makes it: the byte-order mark, then
// every unit as it is (lone surrogates too), both little-endian, which is
// this host's order. `bytes` holds 2 + 2 * units bytes.
void WriteExternal(__CFString const* string, CFIndex units, unsigned char* bytes)
{
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    UniChar local[kLocalUnits];
    // Works in pieces of at most 128 units: a string of 300 is written as 128, 128 and 44 units,
    // at byte offsets 2, 258 and 514.
    for (CFIndex at = 0; at < units;) {
        CFIndex n = units - at < (CFIndex)kLocalUnits ? units - at : (CFIndex)kLocalUnits;
        CFStringGetCharacters(string, CFRangeMake(at, n), local);
        unsigned char* out = bytes + 2 + 2 * at;
        for (CFIndex i = 0; i < n; ++i) {
            // Low byte first, whatever the alignment of `bytes`: the unit 0x20AC is stored as AC
            // 20.
            out[2 * i] = static_cast<unsigned char>(local[i] & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>(local[i] >> 8);
        }
        at += n;
    }
}

}  // namespace

// An empty string still gives an array, the 2 bytes of the mark; "AB" gives 6 bytes, FF FE 41 00
// 42 00. On a NULL return the length is 0.
unsigned char* CFStringToExternal(__CFString const* string, long* length)
{
    if (length != NULL)
        *length = 0;
    if (string == NULL)
        return NULL;
    CFIndex const units = CFStringGetLength(string);
    size_t const size = 2 + 2 * static_cast<size_t>(units);
    unsigned char* bytes = new (std::nothrow) unsigned char[size];
    if (bytes == NULL)
        return NULL;
    WriteExternal(string, units, bytes);
    if (length != NULL)
        *length = static_cast<long>(size);
    return bytes;
}

OSStatus AddSettingsCFString(Settings& settings, unsigned long const& tag, long const& id, __CFString const* string)
{
    if (string == NULL)
        return noErr;
    CFIndex const units = CFStringGetLength(string);
    size_t const size = 2 + 2 * static_cast<size_t>(units);
    // Names of options and choices fit on the stack.
    unsigned char local[2 + 2 * kLocalUnits];
    // Up to 128 units, or 258 bytes, use the local array. The comparison with `local` below
    // decides whether there is anything to delete.
    unsigned char* bytes = units <= (CFIndex)kLocalUnits ? local : new (std::nothrow) unsigned char[size];
    if (bytes == NULL)
        return memFullErr;
    WriteExternal(string, units, bytes);
    // AddCollectionItem stores its own copy of the bytes, so the buffer can go as soon as this
    // returns.
    OSStatus status = settings.Add(tag, id, bytes, static_cast<long>(size));
    if (bytes != local)
        delete[] bytes;
    return status;
}

__CFString const* ExtenalToCFString(unsigned char* bytes, long length)
{
    if (bytes == NULL || length < 0)
        return NULL;
    // The final true marks the bytes as an external representation, so a leading byte-order mark
    // sets the byte order and does not become a character.
    return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, length, kCFStringEncodingUnicode, true);
}

// The caller owns the CString. Peek's pointer leads into the store, so the text is taken before
// anything can change the collection.
CString* GetSettingsString(Settings& settings, unsigned long const& tag, long const& id)
{
    void const* value = NULL;
    long size = 0;
    if (settings.Peek(tag, id, value, size) != noErr || size <= 0)
        return NULL;
    // The value is no C string of its own: the text is taken from its bytes
    // up to the first NUL among them.
    CString* text = new (std::nothrow) CString();
    if (text != NULL)
        text->AssignBytes(static_cast<char const*>(value), static_cast<unsigned long>(size));
    return text;
}

__CFString const* GetSettingsCFString(Settings& settings, unsigned long const& tag, long const& id)
{
    void const* value = NULL;
    long size = 0;
    if (settings.Peek(tag, id, value, size) != noErr || size <= 0)
        return NULL;
    unsigned char const* bytes = static_cast<unsigned char const*>(value);
    // CFStringToExternal writes the host's byte order behind its mark: those
    // units are the string's own, taken as they are. Any other form (the
    // other order, no mark, an odd length) goes through the decoder.
    UniChar mark = 0;
    // For an odd length or fewer than 4 bytes the mark stays 0, which sends the value to the
    // decoder below.
    if (size >= 4 && size % 2 == 0)
        std::memcpy(&mark, bytes, sizeof mark);
    // The mark is not counted: 6 bytes hold 2 units. For a size of 1 the subtraction wraps to a
    // huge number, but the mark is 0 then and the decoder is chosen anyway.
    size_t const units = static_cast<size_t>(size) / 2 - 1;
    // Bytes FF FE read as 0xFEFF on this little-endian host; FE FF reads as 0xFFFE and is decoded
    // instead. The limit on units keeps the copy below within `chars`.
    if (mark != 0xFEFF || units > kLocalUnits)
        return ExtenalToCFString(const_cast<unsigned char*>(bytes), size);
    // The value need not be aligned for UniChar: copied first.
    UniChar chars[kLocalUnits];
    std::memcpy(chars, bytes + sizeof mark, units * sizeof(UniChar));
    return CFStringCreateWithCharacters(kCFAllocatorDefault, chars, static_cast<CFIndex>(units));
}
