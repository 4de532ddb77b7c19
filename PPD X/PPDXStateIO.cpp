/*
 * Moves single items between the model and a Settings store, each addressed by a tag and an id.
 * The fixed-size readers go through PPDStateGetExact, which refuses any other size, while the text
 * and buffer readers go through PPDStatePeekBytes, which refuses empty items. Both look at the
 * store's own bytes and copy them out only after the check, so a failed read leaves the caller's
 * value as it was.
 */
#include "PPDXStateIO.h"

#include <stdlib.h>
#include <string.h>

#include "CString.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

short PPDStateAdd(Settings& settings, UInt32 tag, SInt32 id, void const* data, SInt32 size)
{
    unsigned long const key = tag;
    long const itemId = id;
    return (short)settings.Add(key, itemId, const_cast<void*>(data), size);
}

short PPDStateAddByte(Settings& settings, UInt32 tag, SInt32 id, bool value)
{
    UInt8 byte = value ? 1 : 0;
    return PPDStateAdd(settings, tag, id, &byte, 1);
}

short PPDStateAddSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32 value)
{
    return PPDStateAdd(settings, tag, id, &value, (SInt32)sizeof(value));
}

short PPDStateAddText(Settings& settings, UInt32 tag, SInt32 id, char const* text)
{
    if (text == NULL)
        return 0;
    // An empty text is still added, with size 0, but PPDStateReadText later reports it like a
    // missing one.
    return PPDStateAdd(settings, tag, id, text, (SInt32)strlen(text));
}

short PPDStateAddCFString(Settings& settings, UInt32 tag, SInt32 id, __CFString const* string)
{
    unsigned long const key = tag;
    long const itemId = id;
    return (short)AddSettingsCFString(settings, key, itemId, string);
}

short PPDStateProbe(Settings& settings, UInt32 tag, SInt32 id, SInt32& size)
{
    unsigned long const key = tag;
    long const itemId = id;
    long probed = 0;
    // The NULL buffer asks for the size alone.
    short status = (short)settings.Get(key, itemId, NULL, probed);
    if (status == 0)
        size = (SInt32)probed;
    return status;
}

short PPDStateGetExact(Settings& settings, UInt32 tag, SInt32 id, void* out, SInt32 size)
{
    unsigned long const key = tag;
    long const itemId = id;
    void const* value = NULL;
    long stored = 0;
    short status = (short)settings.Peek(key, itemId, value, stored);
    if (status != 0)
        return status;
    // A 1-byte item read as an SInt32 has stored 1 against size 4, so it ends here before anything
    // is copied.
    if (stored != size)
        return kPPDStateBadItem;
    if (size > 0)
        memcpy(out, value, (size_t)size);
    return 0;
}

bool PPDStateReadBool(Settings& settings, UInt32 tag, SInt32 id, bool& value)
{
    UInt8 byte = 0;
    if (PPDStateGetExact(settings, tag, id, &byte, 1) != 0)
        return false;
    // Any nonzero byte reads as true, not just the 1 that PPDStateAddByte writes.
    value = byte != 0;
    return true;
}

bool PPDStateReadSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32& value)
{
    SInt32 read = 0;
    if (PPDStateGetExact(settings, tag, id, &read, (SInt32)sizeof(read)) != 0)
        return false;
    value = read;
    return true;
}

bool PPDStatePeekBytes(Settings& settings, UInt32 tag, SInt32 id, void const*& bytes, long& length)
{
    unsigned long const key = tag;
    long const itemId = id;
    if (settings.Peek(key, itemId, bytes, length) != 0 || length <= 0) {
        bytes = NULL;
        length = 0;
        return false;
    }
    return true;
}

unsigned char* PPDStateReadBytes(Settings& settings, UInt32 tag, SInt32 id, SInt32& length)
{
    void const* value = NULL;
    long size = 0;
    if (!PPDStatePeekBytes(settings, tag, id, value, size))
        return NULL;
    // The caller owns this copy and must release it with free(); unlike the peeked bytes, it
    // outlasts changes to the store.
    unsigned char* bytes = (unsigned char*)malloc((size_t)size);
    if (bytes == NULL)
        return NULL;
    memcpy(bytes, value, (size_t)size);
    length = (SInt32)size;
    return bytes;
}

bool PPDStateReadText(Settings& settings, UInt32 tag, SInt32 id, CString& text)
{
    void const* value = NULL;
    long size = 0;
    if (!PPDStatePeekBytes(settings, tag, id, value, size))
        return false;
    // The size must be passed along because the stored bytes carry no terminating NUL.
    text.AssignBytes((char const*)value, (unsigned long)size);
    return true;
}

bool PPDStateReadCount(Settings& settings, UInt32 tag, SInt32 id, SInt32& count)
{
    // Only the item's size is checked, so the caller must hold the count against its own limits.
    return PPDStateReadSInt32(settings, tag, id, count);
}
