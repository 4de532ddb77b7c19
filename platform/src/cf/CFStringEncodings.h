// Conversions between UTF-16 and the byte encodings the platform knows.
#ifndef NUV_CF_CFSTRINGENCODINGS_H
#define NUV_CF_CFSTRINGENCODINGS_H

#include <CoreFoundation/CFString.h>

#include <string>

// Decodes bytes; false when they are not valid in the encoding (or the
// encoding is unknown). For kCFStringEncodingUnicode a leading BOM decides
// the byte order and is dropped; without one, `external` means big-endian,
// otherwise host order.
bool NUVDecodeBytes(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external, std::u16string& out);

// The most UTF-16 units `length` bytes can decode to, for the encodings
// decoded here without iconv; false for the others (NUVDecodeBytes takes
// those).
bool NUVDecodeBound(size_t length, CFStringEncoding encoding, size_t& bound);
// Decodes like NUVDecodeBytes, into `out`, which has room for the bound's
// units; `produced` is the number written. False for the same bytes.
bool NUVDecodeBytesTo(const UInt8* bytes, size_t length, CFStringEncoding encoding, bool external, char16_t* out,
                      size_t& produced);

// Encodes chars[0, count). Characters the encoding lacks become lossByte, or
// stop the conversion when lossByte is 0. Stops before a character whose
// bytes would pass maxBytes (when limitBytes). Returns the number of UTF-16
// units converted; bytes are appended to out when out is not NULL.
size_t NUVEncodeChars(const char16_t* chars, size_t count, CFStringEncoding encoding, UInt8 lossByte, bool external,
                      bool limitBytes, size_t maxBytes, std::string* out, size_t* usedBytes);

bool NUVIsEncodingKnown(CFStringEncoding encoding);

#endif
