// Text Encoding Conversion Manager of the substitute platform, over glibc iconv.
//
// A converter keeps the iconv state and the bytes of a character that was cut
// at the end of one input buffer, so that a caller may feed its text in pieces
// and grow its output buffer whenever the converter reports it full.
#include <Carbon/TextEncodingConverter.h>

#include <errno.h>
#include <iconv.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

const size_t kMaxPending = 8;       // longest cut character we keep between calls
const ByteCount kMinimumOutput = 4; // room for one character in any supported form

bool HostIsBigEndian()
{
    const UInt16 probe = 1;
    return *reinterpret_cast<const UInt8*>(&probe) == 0;
}

// The iconv name of a text encoding; NULL when this substitute has none.
const char* IconvName(TextEncoding encoding)
{
    TextEncodingBase base = GetTextEncodingBase(encoding);
    switch (base) {
    case kTextEncodingMacRoman: return "MACINTOSH";
    case kTextEncodingMacJapanese: return "CP932";
    case 0x0100: case 0x0101: case 0x0102: case 0x0103: case 0x0104:
        if (GetTextEncodingFormat(encoding) == kUnicodeUTF8Format)
            return "UTF-8";
        return HostIsBigEndian() ? "UTF-16BE" : "UTF-16LE";
    case kTextEncodingISOLatin1: return "ISO-8859-1";
    case kTextEncodingISOLatin2: return "ISO-8859-2";
    case kTextEncodingISOLatin5: return "ISO-8859-9";
    case 0x0600: return "ASCII";
    case kTextEncodingWindowsLatin1: return "CP1252";
    case kTextEncodingShiftJIS: return "CP932";
    case 0x0A02: return "CP932"; // Shift-JIS X0213 variant, read as code page 932
    default: return NULL;
    }
}

} // namespace

struct OpaqueTECObjectRef {
    iconv_t cd;
    const char* from;
    const char* to;
    UInt8 pending[kMaxPending];
    size_t pendingLength;
};

struct OpaqueTextToUnicodeInfo {
    iconv_t cd;
    const char* from;
    const char* to;
};

namespace {

// Opening an iconv descriptor (and closing it again) costs far more than
// converting a line of text, and a reader opens the same few pairs of
// encodings for every document it reads. So each thread keeps the
// descriptors given back to it, in their initial state, for the next
// converter of the same pair. The table itself has no destructor, so that a
// converter disposed of while the thread ends (after the closer below has
// run) still finds it and then simply closes its descriptor.
const size_t kCachedDescriptors = 4;

struct CachedIconv {
    const char* mFrom;
    const char* mTo;
    iconv_t mDescriptor;
};

struct IconvCache {
    CachedIconv mEntries[kCachedDescriptors];
    size_t mCount;
    bool mClosed;
};

thread_local IconvCache tIconvCache;

struct IconvCacheCloser {
    IconvCacheCloser() {}
    ~IconvCacheCloser()
    {
        for (size_t i = 0; i < tIconvCache.mCount; ++i)
            iconv_close(tIconvCache.mEntries[i].mDescriptor);
        tIconvCache.mCount = 0;
        tIconvCache.mClosed = true;
    }
};

thread_local IconvCacheCloser tIconvCacheCloser;

bool TakeCachedIconv(const char* from, const char* to, iconv_t* cd)
{
    IconvCache& cache = tIconvCache;
    for (size_t i = cache.mCount; i-- > 0;) {
        CachedIconv& entry = cache.mEntries[i];
        if (strcmp(entry.mFrom, from) == 0 && strcmp(entry.mTo, to) == 0) {
            *cd = entry.mDescriptor;
            entry = cache.mEntries[--cache.mCount];
            return true;
        }
    }
    return false;
}

OSStatus OpenIconv(TextEncoding input, TextEncoding output, iconv_t* cd, const char** fromName, const char** toName)
{
    const char* from = IconvName(input);
    const char* to = IconvName(output);
    if (from == NULL || to == NULL)
        return kTECNoConversionPathErr;
    *fromName = from;
    *toName = to;
    if (TakeCachedIconv(from, to, cd))
        return noErr;
    iconv_t handle = iconv_open(to, from);
    if (handle == (iconv_t)-1)
        return kTECNoConversionPathErr;
    *cd = handle;
    return noErr;
}

// Gives a descriptor back: reset to its initial state and kept for the next
// converter of the pair, or closed when the thread keeps enough already.
void CloseIconv(iconv_t cd, const char* from, const char* to)
{
    IconvCache& cache = tIconvCache;
    if (cache.mClosed || cache.mCount == kCachedDescriptors) {
        iconv_close(cd);
        return;
    }
    (void)&tIconvCacheCloser; // makes sure the thread closes what it keeps
    iconv(cd, NULL, NULL, NULL, NULL);
    cache.mEntries[cache.mCount++] = CachedIconv{from, to, cd};
}

// One iconv pass; maps its outcome to a status.
OSStatus RunIconv(iconv_t cd, const UInt8* input, size_t inputLength, size_t* read,
                  UInt8* output, size_t outputLength, size_t* written, bool* cut)
{
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input));
    size_t inLeft = inputLength;
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = outputLength;
    *cut = false;
    size_t r = iconv(cd, inputLength ? &in : NULL, inputLength ? &inLeft : NULL, &out, &outLeft);
    *read = inputLength - inLeft;
    *written = outputLength - outLeft;
    if (r != (size_t)-1)
        return noErr;
    if (errno == E2BIG)
        return kTECOutputBufferFullStatus;
    if (errno == EINVAL) {
        *cut = true;
        return noErr;
    }
    return kTextMalformedInputErr;
}

} // namespace

// The text-encoding value keeps its base in the low 16 bits, the variant in the
// next ten and the format in the top six.
TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant, TextEncodingFormat format)
{
    return (base & 0xFFFF) | ((variant & 0x3FF) << 16) | ((format & 0x3F) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding)
{
    return encoding & 0xFFFF;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding)
{
    return (encoding >> 26) & 0x3F;
}

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode script, LangCode, RegionCode, ConstStr255Param,
                                         TextEncoding* encoding)
{
    if (encoding == NULL)
        return paramErr;
    if (script == smSystemScript || script == smCurrentScript) {
        // The system encoding lives with the CF strings (tests set it there).
        *encoding = (TextEncoding)CFStringGetSystemEncoding();
        return noErr;
    }
    if (script == smRoman) {
        *encoding = kTextEncodingMacRoman;
        return noErr;
    }
    if (script == 1) { // Japanese script
        *encoding = kTextEncodingMacJapanese;
        return noErr;
    }
    return kTextUnsupportedEncodingErr;
}

OSStatus TECCreateConverter(TECObjectRef* converter, TextEncoding input, TextEncoding output)
{
    if (converter == NULL)
        return paramErr;
    *converter = NULL;
    iconv_t cd;
    const char* from = NULL;
    const char* to = NULL;
    OSStatus status = OpenIconv(input, output, &cd, &from, &to);
    if (status != noErr)
        return status;
    OpaqueTECObjectRef* object = new (std::nothrow) OpaqueTECObjectRef;
    if (object == NULL) {
        CloseIconv(cd, from, to);
        return memFullErr;
    }
    object->cd = cd;
    object->from = from;
    object->to = to;
    object->pendingLength = 0;
    *converter = object;
    return noErr;
}

OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr input, ByteCount inputLength,
                        ByteCount* actualInputLength, TextPtr output, ByteCount outputLength,
                        ByteCount* actualOutputLength)
{
    if (actualInputLength)
        *actualInputLength = 0;
    if (actualOutputLength)
        *actualOutputLength = 0;
    if (converter == NULL || (input == NULL && inputLength > 0) || (output == NULL && outputLength > 0))
        return paramErr;
    if (inputLength == 0 && converter->pendingLength == 0)
        return noErr;
    if (outputLength < kMinimumOutput)
        return kTECBufferBelowMinimumSizeErr;

    // The cut character of the last call goes first.
    size_t pending = converter->pendingLength;
    size_t total = pending + inputLength;
    UInt8* work = NULL;
    const UInt8* source = input;
    if (pending > 0) {
        work = static_cast<UInt8*>(malloc(total));
        if (work == NULL)
            return memFullErr;
        memcpy(work, converter->pending, pending);
        if (inputLength)
            memcpy(work + pending, input, inputLength);
        source = work;
    }

    size_t read = 0, written = 0;
    bool cut = false;
    OSStatus status = RunIconv(converter->cd, source, total, &read, output, outputLength, &written, &cut);

    size_t left = total - read;
    size_t inputRead;
    if (read >= pending) {
        inputRead = read - pending;
        converter->pendingLength = 0;
        if (cut && status == noErr) {
            if (left <= kMaxPending) {
                // Keep the start of the character for the next call.
                memcpy(converter->pending, source + read, left);
                converter->pendingLength = left;
                inputRead = inputLength;
            } else {
                status = kTextMalformedInputErr;
            }
        }
    } else {
        // Not even the kept bytes went through; keep what is left of them.
        memmove(converter->pending, converter->pending + read, pending - read);
        converter->pendingLength = pending - read;
        inputRead = 0;
    }
    free(work);
    if (actualInputLength)
        *actualInputLength = (ByteCount)inputRead;
    if (actualOutputLength)
        *actualOutputLength = (ByteCount)written;
    return status;
}

OSStatus TECFlushText(TECObjectRef converter, TextPtr output, ByteCount outputLength, ByteCount* actualOutputLength)
{
    if (actualOutputLength)
        *actualOutputLength = 0;
    if (converter == NULL || (output == NULL && outputLength > 0))
        return paramErr;
    if (outputLength < kMinimumOutput)
        return kTECBufferBelowMinimumSizeErr;
    // A character still cut at the end of the text is malformed input.
    bool hadCut = converter->pendingLength > 0;
    converter->pendingLength = 0;
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = outputLength;
    size_t r = iconv(converter->cd, NULL, NULL, &out, &outLeft);
    if (actualOutputLength)
        *actualOutputLength = (ByteCount)(outputLength - outLeft);
    if (r == (size_t)-1 && errno == E2BIG)
        return kTECOutputBufferFullStatus;
    iconv(converter->cd, NULL, NULL, NULL, NULL);
    return hadCut ? (OSStatus)kTextMalformedInputErr : (OSStatus)noErr;
}

OSStatus TECDisposeConverter(TECObjectRef converter)
{
    if (converter == NULL)
        return paramErr;
    CloseIconv(converter->cd, converter->from, converter->to);
    delete converter;
    return noErr;
}

OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding encoding, TextToUnicodeInfo* info)
{
    if (info == NULL)
        return paramErr;
    *info = NULL;
    iconv_t cd;
    const char* from = NULL;
    const char* to = NULL;
    OSStatus status = OpenIconv(encoding, CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicode16BitFormat), &cd,
                                &from, &to);
    if (status != noErr)
        return status;
    OpaqueTextToUnicodeInfo* object = new (std::nothrow) OpaqueTextToUnicodeInfo;
    if (object == NULL) {
        CloseIconv(cd, from, to);
        return memFullErr;
    }
    object->cd = cd;
    object->from = from;
    object->to = to;
    *info = object;
    return noErr;
}

OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo info, ByteCount sourceLength, ConstLogicalAddress source,
                                  OptionBits, ItemCount, const ByteOffset*, ItemCount* outOffsetCount,
                                  ByteOffset*, ByteCount outputBufferLength, ByteCount* sourceRead,
                                  ByteCount* unicodeLength, UniChar* unicode)
{
    if (outOffsetCount)
        *outOffsetCount = 0;
    if (sourceRead)
        *sourceRead = 0;
    if (unicodeLength)
        *unicodeLength = 0;
    if (info == NULL || (source == NULL && sourceLength > 0) || (unicode == NULL && outputBufferLength > 0))
        return paramErr;
    // Each call converts a whole text: no state carries over.
    iconv(info->cd, NULL, NULL, NULL, NULL);
    size_t read = 0, written = 0;
    bool cut = false;
    OSStatus status = RunIconv(info->cd, static_cast<const UInt8*>(source), sourceLength, &read,
                               reinterpret_cast<UInt8*>(unicode), outputBufferLength & ~(ByteCount)1, &written, &cut);
    if (status == noErr && cut)
        status = kTECPartialCharErr;
    if (sourceRead)
        *sourceRead = (ByteCount)read;
    if (unicodeLength)
        *unicodeLength = (ByteCount)written;
    return status;
}

OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* info)
{
    if (info == NULL || *info == NULL)
        return paramErr;
    CloseIconv((*info)->cd, (*info)->from, (*info)->to);
    delete *info;
    *info = NULL;
    return noErr;
}
