// TextEncodingConverter of the substitute Carbon platform: the Text Encoding
// Conversion Manager and the Unicode-info calls, over glibc iconv.
#ifndef NUV_CARBON_TEXTENCODINGCONVERTER_H
#define NUV_CARBON_TEXTENCODINGCONVERTER_H

#include <CoreFoundation/CoreFoundation.h>

// Declares two ways to convert text. A TECObjectRef converts between two encodings: create it,
// convert the input piece by piece, flush once at the end, then dispose of it. A TextToUnicodeInfo
// is bound to one source encoding and always produces UniChars, with its own create, convert and
// dispose calls. Both take encodings as a TextEncoding, which packs a base, a variant and a format
// into one 32-bit value.
NUV_EXTERN_C_BEGIN

typedef struct OpaqueTECObjectRef* TECObjectRef;
typedef UInt32 TextEncoding;

typedef UInt32 TextEncodingBase;
typedef UInt32 TextEncodingVariant;
typedef UInt32 TextEncodingFormat;
typedef UInt8* TextPtr;
typedef const UInt8* ConstTextPtr;
typedef const void* ConstLogicalAddress;
typedef UInt32 ByteOffset;
typedef UniChar* UniCharArrayPtr;
typedef struct OpaqueTextToUnicodeInfo* TextToUnicodeInfo;

// Text encoding bases this substitute converts.
enum {
    // Zero is a real encoding here, so a zeroed TextEncoding means Mac Roman, not "none";
    // kTextEncodingUnknown is the value for that.
    kTextEncodingMacRoman = 0,
    kTextEncodingUnicodeDefault = 0x0100,
    kTextEncodingUnicodeV2_0 = 0x0103,
    kTextEncodingISOLatin1 = 0x0201,
    kTextEncodingISOLatin2 = 0x0202,
    kTextEncodingISOLatin5 = 0x0209,
    kTextEncodingWindowsLatin1 = 0x0500,
    kTextEncodingShiftJIS = 0x0A01,
    kTextEncodingMacJapanese = 1,
    kTextEncodingUnknown = 0xFFFF
};

enum {
    kTextEncodingDefaultVariant = 0,
    kTextEncodingDefaultFormat = 0,
    // Same value as kTextEncodingDefaultFormat, so a Unicode base with the default format means
    // 16-bit text; UTF-8 has to be asked for with kUnicodeUTF8Format.
    kUnicode16BitFormat = 0,
    kUnicodeUTF8Format = 2
};

enum {
    smSystemScript = -1,
    smCurrentScript = -2,
    smRoman = 0,
    kTextLanguageDontCare = -128,
    kTextRegionDontCare = -128
};

// Statuses.
enum {
    kTextUnsupportedEncodingErr = -8738,
    kTextMalformedInputErr = -8739,
    kTextUndefinedElementErr = -8740,
    kTECMissingTableErr = -8745,
    kTECBufferBelowMinimumSizeErr = -8750,
    kTECPartialCharErr = -8753,
    kTECUsedFallbacksStatus = -8783,
    kTECOutputBufferFullStatus = -8785,
    kTECNoConversionPathErr = -8749
};

// Control flags of ConvertFromTextToUnicode (accepted and ignored).
enum {
    kUnicodeUseFallbacksMask = 0x00000001,
    kUnicodeKeepInfoMask = 0x00000080
};

NUV_EXPORT TextEncoding CreateTextEncoding(TextEncodingBase base, TextEncodingVariant variant,
                                           TextEncodingFormat format);
NUV_EXPORT TextEncodingBase GetTextEncodingBase(TextEncoding encoding);
NUV_EXPORT TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding);
// The font name is a Pascal string, with its length in the first byte, not a C string.
NUV_EXPORT OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode script, LangCode language, RegionCode region,
                                                    ConstStr255Param fontName, TextEncoding* encoding);

NUV_EXPORT OSStatus TECCreateConverter(TECObjectRef* converter, TextEncoding input, TextEncoding output);
// All lengths are bytes, for UTF-16 too. When the output buffer fills up, actualInputLength tells
// how far the input was read, so the caller resumes from there with fresh output space.
NUV_EXPORT OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr input, ByteCount inputLength,
                                   ByteCount* actualInputLength, TextPtr output, ByteCount outputLength,
                                   ByteCount* actualOutputLength);
// Comes after the last TECConvertText, to write out what the converter still holds for the end of
// the text.
NUV_EXPORT OSStatus TECFlushText(TECObjectRef converter, TextPtr output, ByteCount outputLength,
                                 ByteCount* actualOutputLength);
NUV_EXPORT OSStatus TECDisposeConverter(TECObjectRef converter);

NUV_EXPORT OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding encoding, TextToUnicodeInfo* info);
// Lengths are in bytes, not UniChars: the two Mac Roman bytes of "AB" give a unicodeLength of 4,
// and the output buffer must have room for that.
NUV_EXPORT OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo info, ByteCount sourceLength,
                                             ConstLogicalAddress source, OptionBits controlFlags,
                                             ItemCount offsetCount, const ByteOffset* offsets,
                                             ItemCount* outOffsetCount, ByteOffset* outOffsets,
                                             ByteCount outputBufferLength, ByteCount* sourceRead,
                                             ByteCount* unicodeLength, UniChar* unicode);
// Takes the address of the info, unlike TECDisposeConverter, which takes the reference itself.
NUV_EXPORT OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* info);

NUV_EXTERN_C_END

#endif
