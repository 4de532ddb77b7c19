// CFString of the substitute Core Foundation: UTF-16 text with conversions
// to and from the Mac, ISO, Windows and Japanese encodings.
#ifndef NUV_CF_CFSTRING_H
#define NUV_CF_CFSTRING_H

#include <CoreFoundation/CFBase.h>
#include <stdarg.h>

// Text comes in as bytes tagged with an encoding, or as ready UTF-16 units, and goes out again
// through the access calls, which name the target encoding anew. Lengths, indexes and ranges count
// UTF-16 units, whereas byte buffers are sized in bytes, so the two must not be mixed. By the Core
// Foundation naming rule the caller releases what a Create call returns and only borrows what a
// Get call returns. Editing needs a string from one of the two mutable constructors. The system
// and application encodings are separate settings that the NUV hooks can change.
NUV_EXTERN_C_BEGIN

enum {
    // Mac Roman is 0, so a zeroed encoding variable means Mac Roman and not "none";
    // kCFStringEncodingInvalidId exists for that case.
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacJapanese = 1,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingISOLatin2 = 0x0202,
    kCFStringEncodingISOLatin5 = 0x0209,
    kCFStringEncodingMacCentralEurRoman = 29,
    kCFStringEncodingMacTurkish = 35,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    // Same value as kCFStringEncodingUnicode, so one switch cannot have a case for both. The
    // Unicode forms share the low 16 bits, 0x0100, and differ in the high bits: 0x08000100 &
    // 0xFFFF gives 0x0100 for UTF-8, just as 0x14000100 does for UTF-16LE. Code that masks off the
    // high bits can no longer tell them apart.
    kCFStringEncodingUTF16 = 0x0100,
    kCFStringEncodingUTF16BE = 0x10000100,
    kCFStringEncodingUTF16LE = 0x14000100,
    kCFStringEncodingUTF32 = 0x0c000100,
    kCFStringEncodingUTF32BE = 0x18000100,
    kCFStringEncodingUTF32LE = 0x1c000100,
    kCFStringEncodingShiftJIS = 0x0A01,
    kCFStringEncodingDOSJapanese = 0x0420
};
#define kCFStringEncodingInvalidId (0xffffffffU)

typedef CFOptionFlags CFStringCompareFlags;
// Single bits to be combined with OR: case-insensitive and numerical is 1 | 64 = 65. The value 2
// is not assigned here.
enum {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,
    kCFCompareAnchored = 8,
    kCFCompareNonliteral = 16,
    kCFCompareLocalized = 32,
    kCFCompareNumerically = 64,
    kCFCompareDiacriticInsensitive = 128,
    kCFCompareWidthInsensitive = 256,
    kCFCompareForcedOrdering = 512
};

// A string constant: one immortal, interned object per literal text.
NUV_EXPORT CFStringRef __CFStringMakeConstantString(const char* cStr);
// The empty literals on both sides join with the argument at compile time, so only a string
// literal compiles; a char pointer variable is a syntax error. The macro expands to a function
// call, so in C it cannot initialize a file-scope variable.
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

NUV_EXPORT CFTypeID CFStringGetTypeID(void);

// Encodings.
NUV_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
// Takes a count of UTF-16 units and answers in bytes for the worst case. In UTF-8 a single unit
// can need three bytes, so 10 units can need 30; leave room for a terminator when the result is to
// be a C string.
NUV_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
NUV_EXPORT Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
NUV_EXPORT CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding);
NUV_EXPORT CFStringRef CFStringConvertEncodingToIANACharSetName(CFStringEncoding encoding);
NUV_EXPORT CFStringEncoding CFStringConvertIANACharSetNameToEncoding(CFStringRef theString);
NUV_EXPORT CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding);
NUV_EXPORT CFStringEncoding CFStringGetFastestEncoding(CFStringRef theString);

// Test and host hooks: the system encoding (CFStringGetSystemEncoding) and the
// application text encoding that Carbon's GetApplicationTextEncoding answers.
// Both default to Mac Roman.
NUV_EXPORT void NUVSetSystemEncoding(CFStringEncoding encoding);
// The setters do not hand back the old value. A test that changes an encoding has to read it
// first, here with NUVGetApplicationEncoding, and set it again afterwards.
NUV_EXPORT void NUVSetApplicationEncoding(CFStringEncoding encoding);
NUV_EXPORT CFStringEncoding NUVGetApplicationEncoding(void);

// Creation.
NUV_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
// The caller should assume that the string goes on using cStr itself, and keep the buffer
// unchanged and alive accordingly. contentsDeallocator decides who frees that buffer; it is
// separate from alloc, which serves the string object.
NUV_EXPORT CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding, CFAllocatorRef contentsDeallocator);
// numBytes sets the length, so the bytes need no terminator. isExternalRepresentation says that
// the bytes may start with a byte order mark, which matters for plain UTF-16 and UTF-32, whose
// constants name no byte order.
NUV_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding, Boolean isExternalRepresentation);
NUV_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
NUV_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
NUV_EXPORT CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, ...);
// For callers that are variadic themselves. After the call the va_list is indeterminate: the
// caller still owes va_end, and needs a va_copy made beforehand to walk the arguments again.
NUV_EXPORT CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef alloc, CFDictionaryRef formatOptions, CFStringRef format, va_list arguments);
NUV_EXPORT CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
NUV_EXPORT CFStringRef CFStringCreateWithSubstring(CFAllocatorRef alloc, CFStringRef str, CFRange range);
NUV_EXPORT CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data, CFStringEncoding encoding);
NUV_EXPORT CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString, CFStringEncoding encoding, UInt8 lossByte);
// Adjacent or trailing separators give empty strings: "a,,b" split at "," gives "a", "" and "b".
// CFStringCreateByCombiningStrings with the same separator joins them back.
NUV_EXPORT CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString, CFStringRef separatorString);
NUV_EXPORT CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef alloc, CFArrayRef theArray, CFStringRef separatorString);

// maxLength is a limit in UTF-16 units, not a starting size; 0 means no limit.
NUV_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
NUV_EXPORT CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);

// Access.
NUV_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
// Yields one UTF-16 unit, which may be half a character: U+1F600 is stored as D83D DE00 and takes
// two indexes.
NUV_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
// The buffer must hold range.length units, and no terminator is added. A CFRange is a start and a
// length, not an end: {2, 3} covers indexes 2, 3 and 4.
NUV_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
// A shortcut into the string's own storage that may answer NULL, so callers need
// CFStringGetCharacters as the fallback. The pointer is borrowed and must not be used after the
// string is changed or released.
NUV_EXPORT const UniChar* CFStringGetCharactersPtr(CFStringRef theString);
NUV_EXPORT Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
NUV_EXPORT const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
// The first byte of a Pascal string holds its length, so the text is at most 255 bytes and needs a
// buffer one byte larger, 256 for the longest.
NUV_EXPORT Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);
NUV_EXPORT ConstStringPtr CFStringGetPascalStringPtr(CFStringRef theString, CFStringEncoding encoding);
// The result counts the characters converted, while usedBufLen receives bytes, so the two differ
// for multi-byte text. With a NULL buffer it only measures, which allows one call for the size and
// a second to fill.
NUV_EXPORT CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                                    Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
NUV_EXPORT SInt32 CFStringGetIntValue(CFStringRef str);
NUV_EXPORT double CFStringGetDoubleValue(CFStringRef str);
NUV_EXPORT CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string);
NUV_EXPORT Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen);
NUV_EXPORT CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer);

// Comparing and searching.
NUV_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2, CFStringCompareFlags compareOptions);
// rangeToCompare applies to theString1 only; theString2 is compared whole.
NUV_EXPORT CFComparisonResult CFStringCompareWithOptions(CFStringRef theString1, CFStringRef theString2, CFRange rangeToCompare, CFStringCompareFlags compareOptions);
NUV_EXPORT CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind, CFStringCompareFlags compareOptions);
// Reports success as the return value and the place through result, whereas CFStringFind returns
// the range itself, with location kCFNotFound when there is no match.
NUV_EXPORT Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind, CFRange rangeToSearch, CFStringCompareFlags searchOptions, CFRange* result);
NUV_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
NUV_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);

// Mutation (mutable strings only; calls on an immutable string change nothing).
NUV_EXPORT void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
NUV_EXPORT void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars);
NUV_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
NUV_EXPORT void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding);
NUV_EXPORT void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, ...);
NUV_EXPORT void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef formatOptions, CFStringRef format, va_list arguments);
NUV_EXPORT void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr);
NUV_EXPORT void CFStringDelete(CFMutableStringRef theString, CFRange range);
NUV_EXPORT void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement);
NUV_EXPORT void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);
// Returns the number of replacements. A replacement of another length shifts the text behind it,
// so ranges computed before the call may no longer fit.
NUV_EXPORT CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind, CFStringRef replacementString,
                                          CFRange rangeToSearch, CFStringCompareFlags compareOptions);
NUV_EXPORT void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString);
NUV_EXPORT void CFStringTrimWhitespace(CFMutableStringRef theString);
NUV_EXPORT void CFStringLowercase(CFMutableStringRef theString, const void* localeTBD);
// The locale is an untyped pointer, so the compiler accepts a pointer to any object here and
// cannot catch a wrong argument.
NUV_EXPORT void CFStringUppercase(CFMutableStringRef theString, const void* localeTBD);


NUV_EXTERN_C_END

#endif
