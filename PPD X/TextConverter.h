// Turns PPD translation strings (bytes in the PPD's "*LanguageEncoding", with
// optional <hex> substrings) into CFStrings, and CFStrings back into C strings
// in the system encoding. One converter per parsed document.
#ifndef PPDX_TEXTCONVERTER_H
#define PPDX_TEXTCONVERTER_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/TextEncodingConverter.h>

#include <string>

class PPDX;
class HexLanguageExceptions;

class TextConverter
{
public:
    // For a document: source from its "*LanguageEncoding", language from its
    // "*LanguageVersion", destination the system's current text encoding.
    TextConverter(PPDX* ppd);
    // The same with a given destination.
    TextConverter(PPDX* ppd, unsigned long const& destination);
    // Source and destination given; no language.
    TextConverter(unsigned long& source, unsigned long const& destination);
    virtual ~TextConverter();

    // A new string the caller releases; `size` plays no part.
    __CFString const* ConvertToCFString(char const* text, long size);
    // Converts a NUL-terminated text in place within a buffer of `size` bytes.
    OSStatus Convert(char* text, long size);
    static void CFStringToCstring(__CFString const* string, char* buffer, long size);

    static unsigned long LanguageStringToEncoding(char const* name);
    unsigned long GetPPDEncoding(PPDX* ppd);
    static unsigned long GetCurrentEncoding();
    unsigned long GetOutputEncoding();
    bool ValidConverter();
    OSStatus Create();
    void Initialize();

    // Bytes written by the hex decoding, final NUL included.
    static long DehexBufferFill(char* input, char* output);
    static OSStatus nextHexChar(char** position);
    static short toShort(char c);

protected:
    OSStatus ppdStringConvert(char* text, char** output, long* outputSize);
    OSStatus convertText(char** input, unsigned long inputSize, char** output, unsigned long outputSize,
                         unsigned long* bytesRead, unsigned long* bytesWritten);
    static OSStatus resetOutputHandle(char** handle, char** writePosition, unsigned long newSize);

private:
    UInt32 mSourceEncoding;
    UInt32 mDestinationEncoding;
    TECObjectRef mConverter;
    OSStatus mStatus;
    bool mValid;
    struct OpaqueTextToUnicodeInfo* mToUnicode;
    UInt32 mToUnicodeSource;
    std::string mLanguage;

    static HexLanguageExceptions mExceptionsList;
};

#endif
