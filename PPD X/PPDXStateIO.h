// Small readers and writers shared by the classes that save themselves into
// the PPD state record: fixed-size items are accepted only at their exact
// size, texts are stored without their NUL.
#ifndef PPDX_STATE_IO_H
#define PPDX_STATE_IO_H

#include <MacTypes.h>

struct __CFString;

class Settings;
class CString;

// Adds an item; the store's status as a 16-bit status.
short PPDStateAdd(Settings& settings, UInt32 tag, SInt32 id, void const* data, SInt32 size);
short PPDStateAddByte(Settings& settings, UInt32 tag, SInt32 id, bool value);
short PPDStateAddSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32 value);
// A text's bytes; nothing is written (and 0 returned) for a NULL text.
short PPDStateAddText(Settings& settings, UInt32 tag, SInt32 id, char const* text);
// A CF string in its external form (see CFStringToExternal); nothing is
// written (and 0 returned) for a NULL string. memFullErr when there is no
// memory for its external form: a name is never left out of a state that
// is saved.
short PPDStateAddCFString(Settings& settings, UInt32 tag, SInt32 id, __CFString const* string);

// Size probe: the store's status, the size in `size` on success.
short PPDStateProbe(Settings& settings, UInt32 tag, SInt32 id, SInt32& size);
// Reads an item of exactly `size` bytes into `out`. Returns 0 on success, the
// store's status when the item is missing or unreadable, and kPPDStateBadItem
// when it has another size (out is then untouched).
short PPDStateGetExact(Settings& settings, UInt32 tag, SInt32 id, void* out, SInt32 size);
// Convenience forms that leave the value alone unless the item is exact.
bool PPDStateReadBool(Settings& settings, UInt32 tag, SInt32 id, bool& value);
bool PPDStateReadSInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32& value);
// An item of 1 byte or more seen in place: true with its bytes and length;
// false, with the length 0 and the bytes NULL, when it is missing, empty or
// unreadable. The bytes stay the store's and last until it changes.
bool PPDStatePeekBytes(Settings& settings, UInt32 tag, SInt32 id, void const*& bytes, long& length);
// A new buffer (malloc) holding an item of 1 byte or more, its length in
// `length`; NULL when the item is missing, empty or unreadable.
unsigned char* PPDStateReadBytes(Settings& settings, UInt32 tag, SInt32 id, SInt32& length);
// An item's text read in place into `text`: its bytes up to the first NUL
// among them. False, with `text` untouched, when the item is missing, empty
// or unreadable.
bool PPDStateReadText(Settings& settings, UInt32 tag, SInt32 id, CString& text);
// A section count: true with the count when the item is exactly 4 bytes.
bool PPDStateReadCount(Settings& settings, UInt32 tag, SInt32 id, SInt32& count);

#endif
