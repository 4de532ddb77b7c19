// String utilities: conversions between C strings and length-prefixed
// (Str255) strings and a few text chores. Plain functions with C linkage;
// they live in the foundation because the foundation and the PPD library use
// the conversions, and the support library and the panes use them from here.
#ifndef NUV_FOUNDATION_STRINGUTILS_H
#define NUV_FOUNDATION_STRINGUTILS_H

#include <MacTypes.h>

NUV_EXTERN_C_BEGIN

// Copies at most 255 bytes of c after the length byte; returns p.
unsigned char* ctoPStr(const char* c, unsigned char* p);
// Copies the length byte's count of bytes and a NUL; c holds 256 bytes.
char* ptoCStr(const unsigned char* p, char* c);
// String `index` of the 'STR#' resource `listId` in the current resource
// chain into out (256 bytes); out when non-empty, else NULL.
char* getIndString(short listId, short index, char* out);
// Decimal text of the value; out holds at least 256 bytes.
char* num2String(long value, char* out);
// Value of a decimal text: optional sign, then digits up to the first other
// character (at most 255 characters are looked at).
long string2Number(char* text);
// Removes the characters at positions [from, to); nothing when the range is
// empty or outside the text.
void deleteCharRangeInStr(char* s, short from, short to);
char* findChar(char* s, char c);
// A new block (free()) of length fill bytes and a NUL; NULL without memory.
char* newInitalizedCString(unsigned long length, char fill);
// False when the text holds more than maxDigits decimal digits in a row.
bool validateRangeValues(char* text, int maxDigits);

NUV_EXTERN_C_END

#endif
