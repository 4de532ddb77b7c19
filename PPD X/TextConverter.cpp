// PPD translation strings to CFStrings and back.
//
// A translation is bytes in the PPD's "*LanguageEncoding" with hexadecimal
// substrings between '<' and '>' standing for single bytes. Encodings the
// platform's string type reads directly (Mac Roman, ISO Latin 1, Windows
// Latin 1, UTF-8) are made into strings at once; the others go through a
// to-Unicode converter made on first need.
#include "TextConverter.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "HexLanguageExceptions.h"
#include "PPDX.h"

namespace {

// Marks the absence of an encoding. LanguageStringToEncoding and GetCurrentEncoding return it on
// failure, and the constructors test for it before they make a converter.
const UInt32 kNoEncoding = 65535;
// Shares its number with kEmptyText. The two never mix, because DehexBufferFill only compares this
// one with noErr, while kEmptyText travels up through ppdStringConvert into mStatus.
const OSStatus kHexStepFailed = 5000;
const OSStatus kEmptyText = 5000;
// Also the least growth step in convertText, so enlarging the output always adds room.
const unsigned long kMinimumOutputHandle = 32;

// The check in nextHexChar and the decoding loop in DehexBufferFill must skip the same characters,
// so both use this test. A NUL is not skipped, which stops the check at the end of the text.
bool IsHexSkip(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The TEC encoding of a source value: UTF-8 bytes for the two Unicode values.
TextEncoding SourceTextEncoding(UInt32 source)
{
    if (source == kTextEncodingUnicodeDefault || source == kTextEncodingUnicodeDefault + 1)
        return CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant, kUnicodeUTF8Format);
    return source;
}

} // namespace

// One list shared by all converters; Convert looks up mLanguage in it.
HexLanguageExceptions TextConverter::mExceptionsList;

// Must run first in every constructor: the early returns there leave an object whose destructor
// still reads mConverter and mToUnicode. After such a return mStatus is noErr, so mValid, not the
// status, tells whether there is a converter.
void TextConverter::Initialize()
{
    mSourceEncoding = kNoEncoding;
    mDestinationEncoding = kNoEncoding;
    mConverter = NULL;
    mStatus = noErr;
    mValid = false;
    mToUnicode = NULL;
    mToUnicodeSource = 0;
}

// Converts from the PPD's encoding to that of the system script. If either is unknown no TEC
// converter is made, yet ConvertToCFString still works, as it needs only mSourceEncoding.
TextConverter::TextConverter(PPDX* ppd)
{
    Initialize();
    mSourceEncoding = (UInt32)GetPPDEncoding(ppd);
    if (mSourceEncoding == kNoEncoding)
        return;
    if (ppd != NULL && ppd->LanguageVersion() != NULL)
        mLanguage = ppd->LanguageVersion();
    mDestinationEncoding = (UInt32)GetCurrentEncoding();
    if (mDestinationEncoding == kNoEncoding)
        return;
    Create();
}

// As above, but the caller picks the destination.
TextConverter::TextConverter(PPDX* ppd, unsigned long const& destination)
{
    Initialize();
    mSourceEncoding = (UInt32)GetPPDEncoding(ppd);
    if (mSourceEncoding == kNoEncoding)
        return;
    if (ppd != NULL && ppd->LanguageVersion() != NULL)
        mLanguage = ppd->LanguageVersion();
    mDestinationEncoding = (UInt32)destination;
    if (mDestinationEncoding == kNoEncoding)
        return;
    Create();
}

// No PPD is involved, so mLanguage stays as constructed. If either encoding is kNoEncoding, both
// members keep that value.
TextConverter::TextConverter(unsigned long& source, unsigned long const& destination)
{
    Initialize();
    if (source == kNoEncoding || destination == kNoEncoding)
        return;
    mSourceEncoding = (UInt32)source;
    mDestinationEncoding = (UInt32)destination;
    Create();
}

TextConverter::~TextConverter()
{
    // Create resets mConverter to NULL when it fails, so a non-NULL value here is a converter this
    // object owns.
    if (mConverter != NULL)
        TECDisposeConverter(mConverter);
    if (mToUnicode != NULL)
        DisposeTextToUnicodeInfo(&mToUnicode);
}

// Overwrites mConverter without disposing of it, so a caller replacing a converter must dispose of
// the old one first, as Convert does. The result is kept in mStatus and mValid as well as
// returned.
OSStatus TextConverter::Create()
{
    mStatus = TECCreateConverter(&mConverter, SourceTextEncoding(mSourceEncoding), mDestinationEncoding);
    mValid = mStatus == noErr;
    if (!mValid)
        mConverter = NULL;
    return mStatus;
}

// The match is exact and case-sensitive: "ISOLatin1" is found, "isolatin1" gives kNoEncoding,
// which ConvertToCFString then reads as Mac Roman.
unsigned long TextConverter::LanguageStringToEncoding(char const* name)
{
    if (name == NULL)
        return kNoEncoding;
    struct Row {
        char const* name;
        unsigned long encoding;
    } const table[] = {
        {"ISOLatin1", kTextEncodingISOLatin1}, {"ISOLatin2", kTextEncodingISOLatin2},
        {"ISOLatin5", kTextEncodingISOLatin5}, {"JIS83-RKSJ", kTextEncodingShiftJIS},
        {"MacStandard", kTextEncodingMacRoman}, {"WindowsANSI", kTextEncodingWindowsLatin1},
    };
    for (Row const& row : table)
        if (strcmp(name, row.name) == 0)
            return row.encoding;
    if (strcmp(name, "UTF-8") == 0) {
        CFStringEncoding theEncoding = CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8);
        printf("CFStringGetMostCompatibleMacStringEncoding theEncoding = %x (%d)\n", (unsigned)theEncoding,
               (int)theEncoding);
        return theEncoding;
    }
    return kNoEncoding;
}

unsigned long TextConverter::GetPPDEncoding(PPDX* ppd)
{
    if (ppd == NULL)
        return kNoEncoding;
    return LanguageStringToEncoding(ppd->LanguageEncoding());
}

// A failed lookup becomes kNoEncoding, which makes the first constructor stop before Create.
unsigned long TextConverter::GetCurrentEncoding()
{
    TextEncoding encoding = kNoEncoding;
    if (UpgradeScriptInfoToTextEncoding(smSystemScript, kTextLanguageDontCare, kTextRegionDontCare, NULL,
                                        &encoding) != noErr)
        return kNoEncoding;
    return encoding;
}

unsigned long TextConverter::GetOutputEncoding()
{
    return mDestinationEncoding;
}

// Can turn from true to false during the object's life, when Convert switches the source to Mac
// Roman and Create fails.
bool TextConverter::ValidConverter()
{
    return mValid;
}

// A character that is no hexadecimal digit gives 0, the same as '0', so the caller has to check
// the digits beforehand.
short TextConverter::toShort(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Always moves at least one character, so it must not be called with the position on the closing
// NUL. Landing on '>' counts as success; landing on the NUL or another character fails.
OSStatus TextConverter::nextHexChar(char** position)
{
    ++*position;
    while (IsHexSkip(**position))
        ++*position;
    char c = **position;
    return (isxdigit((unsigned char)c) || c == '>') ? noErr : kHexStepFailed;
}

// Returns the bytes written including the NUL. "A<42 43>D" gives "ABCD" and 5: one byte before the
// '<', two decoded, then "D" with its NUL. The result is never longer than the input, so
// strlen(input) + 1 bytes suffice, and output may be input itself.
long TextConverter::DehexBufferFill(char* input, char* output)
{
    if (input == NULL || output == NULL)
        return 0;
    char* current = input;
    char* out = output;
    for (;;) {
        char* open = strchr(current, '<');
        // The usual way out: no '<' remains, so the tail is copied together with its NUL.
        if (open == NULL) {
            size_t rest = strlen(current) + 1;
            memmove(out, current, rest);
            out += rest;
            break;
        }
        char* close = strchr(current, '>');
        bool bad = close == NULL;
        if (!bad) {
            // Step from the '<' towards the '>': every step must land on a
            // digit or on the '>', and the digits must come in pairs.
            char* p = open;
            long steps = 0;
            do {
                ++steps;
                if (nextHexChar(&p) != noErr) {
                    bad = true;
                    break;
                }
            } while (p < close - 1);
            // "<414>" takes three steps and is refused, since its last digit has no partner.
            if (!bad && (steps % 2) != 0)
                bad = true;
        }
        // One malformed part ends the decoding: everything from current on is copied as it stands,
        // while earlier parts stay decoded. "A<41>B<4" becomes "AAB<4".
        if (bad) {
            size_t rest = strlen(current) + 1;
            memmove(out, current, rest);
            out += rest;
            break;
        }
        size_t before = (size_t)(open - current);
        memmove(out, current, before);
        out += before;
        // Holds the first digit of a pair, or -1 when none is waiting. Zero could not mark that,
        // because it is a valid digit, as in "<0A>".
        int half = -1;
        for (char* p = open + 1; p < close; ++p) {
            if (IsHexSkip(*p))
                continue;
            if (half < 0) {
                half = toShort(*p);
            } else {
                *out++ = (char)((half << 4) | toShort(*p));
                half = -1;
            }
        }
        current = close + 1;
    }
    return (long)(out - output);
}

namespace {

// Texts up to this size (with their NUL) are converted in buffers on the stack.
size_t const kShortText = 512;

// A string of `count` ASCII bytes (1 to kShortText - 1) made from them as
// they stand; NULL when the text is empty, longer or not all ASCII.
CFStringRef CreateFromASCII(const UInt8* bytes, CFIndex count)
{
    if (count < 1 || (size_t)count >= kShortText)
        return NULL;
    // Widened and checked in the same pass.
    UniChar units[kShortText];
    // Collects the bits of all bytes so that one test after the loop is enough: 0x41 and 0xE9
    // together give 0xE9, which has the top bit set.
    UInt8 high = 0;
    for (CFIndex i = 0; i < count; ++i) {
        high |= bytes[i];
        units[i] = bytes[i];
    }
    if (high >= 0x80)
        return NULL;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, units, count);
}

// The string made, once a decoding buffer on the heap is freed.
CFStringRef Finish(CFStringRef result, char* decoded, char const* decodedSpace)
{
    // The buffer may be absent, on the stack or from malloc; only the last may be freed. Call this
    // after the string is made, because the source bytes can lie in that buffer.
    if (decoded != NULL && decoded != decodedSpace)
        free(decoded);
    return result;
}

} // namespace

// The caller owns the returned string and must release it. The result is NULL when the bytes are
// not valid in the source encoding or the to-Unicode conversion fails. The second argument is
// ignored, and neither mValid nor mStatus plays a part.
__CFString const* TextConverter::ConvertToCFString(char const* text, long)
{
    if (text == NULL)
        return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
    size_t length = strlen(text);
    // Most translations hold no <hex> part: their bytes are used as they
    // stand. The others are decoded, on the stack when they fit a PPD line.
    char decodedSpace[kShortText];
    char* decoded = NULL;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(text);
    CFIndex count = (CFIndex)length;
    if (memchr(text, '<', length) != NULL) {
        // Decoding never lengthens the text, so length + 1 bytes are enough; up to 511 characters
        // stay on the stack.
        decoded = length + 1 > sizeof decodedSpace ? static_cast<char*>(malloc(length + 1)) : decodedSpace;
        if (decoded == NULL)
            return CFStringCreateWithCString(kCFAllocatorDefault, "Out Of Memory", kCFStringEncodingMacRoman);
        // The decoding only reads its input.
        DehexBufferFill(const_cast<char*>(text), decoded);
        // Measured anew because DehexBufferFill's return value includes the NUL. A decoded zero
        // byte therefore ends the text.
        count = (CFIndex)strlen(decoded);
        bytes = reinterpret_cast<const UInt8*>(decoded);
    }
    char const* const source = reinterpret_cast<char const*>(bytes);

    CFStringRef result = NULL;
    // These three skip the ASCII shortcut so that the converter's own mapping decides; in
    // Shift-JIS, for instance, 0x5C can stand for the yen sign.
    bool const throughConverter = mSourceEncoding == kTextEncodingISOLatin2 ||
                                  mSourceEncoding == kTextEncodingISOLatin5 || mSourceEncoding == kTextEncodingShiftJIS;
    if (!throughConverter) {
        // In every encoding read directly, ASCII bytes are the characters of
        // the same codes: such a text (the usual translation) needs no decoder.
        result = CreateFromASCII(bytes, count);
        if (result != NULL)
            return Finish(result, decoded, decodedSpace);
    }
    // A directly read text gets here only if it is empty, has 512 bytes or more, or holds a byte
    // of 0x80 or above.
    switch (mSourceEncoding) {
    case kTextEncodingISOLatin1:
    case kTextEncodingMacRoman:
    case kTextEncodingWindowsLatin1:
        // The Text Encoding constants of these three have the same numbers as the CFString ones,
        // so the value is passed unchanged.
        result = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, count, mSourceEncoding, false);
        break;
    case kTextEncodingUnicodeDefault:
    case kTextEncodingUnicodeDefault + 1:
        result = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, count, kCFStringEncodingUTF8, false);
        break;
    case kTextEncodingISOLatin2:
    case kTextEncodingISOLatin5:
    case kTextEncodingShiftJIS: {
        // A cached converter serves one source encoding only. The test that follows relies on the
        // disposal leaving mToUnicode NULL.
        if (mToUnicode != NULL && mToUnicodeSource != mSourceEncoding)
            DisposeTextToUnicodeInfo(&mToUnicode);
        if (mToUnicode == NULL) {
            // On failure the pointer goes back to NULL, so the next call tries again and the
            // destructor has nothing to dispose of.
            if (CreateTextToUnicodeInfoByEncoding(mSourceEncoding, &mToUnicode) != noErr) {
                mToUnicode = NULL;
                break;
            }
            mToUnicodeSource = mSourceEncoding;
        }
        // Bytes, not units: room for two UTF-16 units per source byte, and one more so that an
        // empty text does not ask for zero bytes. Three source bytes give 13.
        ByteCount size = (ByteCount)(count * 4 + 1);
        UniChar* units = static_cast<UniChar*>(malloc(size));
        if (units == NULL)
            break;
        ByteCount read = 0, produced = 0;
        OSStatus status = ConvertFromTextToUnicode(mToUnicode, (ByteCount)count, source, 0, 0, NULL, NULL, NULL,
                                                   size, &read, &produced, units);
        // produced counts bytes, hence the division: 6 bytes make 3 units.
        if (status == noErr)
            result = CFStringCreateWithCharacters(kCFAllocatorDefault, units, (CFIndex)(produced / sizeof(UniChar)));
        free(units);
        break;
    }
    default:
        // A "*LanguageEncoding" this converter does not know ("None",
        // "Unicode", a misspelt name): every byte is still a character in
        // Mac Roman, so the element keeps a readable name.
        result = CFStringCreateWithBytes(kCFAllocatorDefault, bytes, count, kCFStringEncodingMacRoman, false);
        break;
    }
    return Finish(result, decoded, decodedSpace);
}

// Resizes the block at *handle, or allocates one if it is NULL, and moves *writePosition along
// with it. On failure the old block and both pointers stay valid, and the caller still has to free
// the block.
OSStatus TextConverter::resetOutputHandle(char** handle, char** writePosition, unsigned long newSize)
{
    if (handle == NULL)
        return paramErr;
    // Kept as a distance because realloc may move the block, which would leave the old pointer
    // dangling.
    size_t offset = (writePosition != NULL && *handle != NULL) ? (size_t)(*writePosition - *handle) : 0;
    char* grown = static_cast<char*>(realloc(*handle, newSize));
    if (grown == NULL)
        return memFullErr;
    *handle = grown;
    if (writePosition != NULL)
        *writePosition = grown + offset;
    return noErr;
}

// Converts the whole input, enlarging *output as needed. The block may move, so *output must come
// from malloc or be NULL, and the caller must afterwards free the pointer found there, even on an
// error. The output gets no closing NUL; bytesWritten gives its length.
OSStatus TextConverter::convertText(char** input, unsigned long inputSize, char** output, unsigned long outputSize,
                                    unsigned long* bytesRead, unsigned long* bytesWritten)
{
    *bytesRead = 0;
    *bytesWritten = 0;
    if (!mValid || input == NULL || *input == NULL || output == NULL)
        return paramErr;
    unsigned long size = outputSize;
    char* write = *output;
    if (size < kMinimumOutputHandle || *output == NULL) {
        if (size < kMinimumOutputHandle)
            size = kMinimumOutputHandle;
        OSStatus status = resetOutputHandle(output, &write, size);
        if (status != noErr)
            return status;
    }
    // The buffer grows by its starting size each time: a request for 9 bytes starts at 32, then
    // goes to 64 and 96.
    const unsigned long step = size;
    unsigned long read = 0, written = 0;
    OSStatus status;
    for (;;) {
        ByteCount used = 0, made = 0;
        status = TECConvertText(mConverter, reinterpret_cast<ConstTextPtr>(*input) + read, inputSize - read, &used,
                                reinterpret_cast<TextPtr>(*output) + written, size - written, &made);
        read += used;
        written += made;
        // A full buffer is no failure. What was read and written has already been added up, so
        // after growing the next call resumes at that point.
        if (status == kTECOutputBufferFullStatus || status == kTECBufferBelowMinimumSizeErr) {
            write = *output + written;
            status = resetOutputHandle(output, &write, size + step);
            if (status != noErr)
                break;
            size += step;
            continue;
        }
        if (status != noErr)
            break;
        if (read < inputSize)
            continue;
        // The converter may still hold back output, such as a closing escape sequence, after the
        // last input byte. Flushing writes it and ends this text before the converter is used for
        // another; it can fill the buffer too, so it has its own growth loop.
        for (;;) {
            ByteCount flushed = 0;
            status = TECFlushText(mConverter, reinterpret_cast<TextPtr>(*output) + written, size - written, &flushed);
            written += flushed;
            if (status == kTECOutputBufferFullStatus || status == kTECBufferBelowMinimumSizeErr) {
                write = *output + written;
                status = resetOutputHandle(output, &write, size + step);
                if (status != noErr)
                    break;
                size += step;
                continue;
            }
            break;
        }
        break;
    }
    *bytesRead = read;
    *bytesWritten = written;
    return status;
}

// On entry *outputSize is the capacity of *output, on return the bytes written; an empty text or a
// failed allocation leaves it untouched. The text itself is not changed, and *output may be
// replaced by a larger block.
OSStatus TextConverter::ppdStringConvert(char* text, char** output, long* outputSize)
{
    size_t length = strlen(text);
    if (length == 0)
        return kEmptyText;
    char* decoded = static_cast<char*>(malloc(length + 1));
    if (decoded == NULL)
        return memFullErr;
    DehexBufferFill(text, decoded);
    unsigned long count = (unsigned long)strlen(decoded);
    if (mDestinationEncoding == kTextEncodingShiftJIS && (count % 2) != 0)
        --count;
    unsigned long read = 0, written = 0;
    OSStatus status = convertText(&decoded, count, output, (unsigned long)*outputSize, &read, &written);
    *outputSize = (long)written;
    free(decoded);
    return status;
}

// Converts text in place, where size is the whole buffer including room for the NUL. The text is
// changed only on success. Without a valid converter the stored status comes back.
OSStatus TextConverter::Convert(char* text, long size)
{
    if (!mValid)
        return mStatus;
    if (text == NULL)
        return paramErr;
    mStatus = noErr;
    // For a language not on the exceptions list, a raw byte of 0x80 or above means the text is
    // read as Mac Roman, whatever the PPD declared. Bytes written as hexadecimal, such as "<E9>",
    // do not count, since the scan runs before decoding.
    if (!mExceptionsList.IsException(mLanguage) && size >= 1) {
        for (long i = 0; i < size && text[i] != 0; ++i) {
            if ((unsigned char)text[i] >= 0x80) {
                if (mSourceEncoding != kTextEncodingMacRoman) {
                    // Create would overwrite the pointer, so the old converter goes first. The
                    // switch is lasting: later calls on this object also read Mac Roman.
                    TECDisposeConverter(mConverter);
                    mConverter = NULL;
                    mSourceEncoding = kTextEncodingMacRoman;
                    if (Create() != noErr)
                        return mStatus;
                }
                break;
            }
        }
    }
    size_t length = strnlen(text, (size_t)(size > 0 ? size : 0));
    if (size < 1 || length == (size_t)size)
        return paramErr; // not a NUL-terminated text within its buffer
    // Only a first guess, as convertText enlarges the block when needed. An empty text gets one
    // byte here and leaves with kEmptyText.
    long outputSize = (long)(length * 3);
    char* output = static_cast<char*>(malloc(outputSize > 0 ? (size_t)outputSize : 1));
    if (output == NULL) {
        mStatus = memFullErr;
        return mStatus;
    }
    mStatus = ppdStringConvert(text, &output, &outputSize);
    if (mStatus == noErr) {
        // A longer result is cut to fit: with size 10 and 12 bytes of output, 9 are copied and the
        // NUL goes to text[9].
        long copy = outputSize < size - 1 ? outputSize : size - 1;
        memcpy(text, output, (size_t)copy);
        text[copy] = 0;
    }
    // convertText may have moved the block; output was passed by address, so it names the current
    // one.
    free(output);
    return mStatus;
}

// Writes the string in the system encoding. If it is NULL, does not fit with its NUL or cannot be
// expressed in that encoding, the buffer gets the fallback text instead. A usable buffer always
// ends up NUL-terminated.
void TextConverter::CFStringToCstring(__CFString const* string, char* buffer, long size)
{
    if (buffer == NULL || size < 1)
        return;
    if (string != NULL && CFStringGetCString(string, buffer, size, CFStringGetSystemEncoding()))
        return;
    static char const kFallback[] = "Translation Error";
    // The fallback is cut to the buffer as well: a size of 6 leaves "Trans" and the NUL.
    long copy = (long)sizeof kFallback - 1;
    if (copy > size - 1)
        copy = size - 1;
    memcpy(buffer, kFallback, (size_t)copy);
    buffer[copy] = 0;
}
