/*
 * Converts between NUL-terminated and length-prefixed strings and does small text chores on
 * buffers the caller supplies. The conversions and the range deletion move their bytes through
 * MoveBytes, and getIndString hands its resource string to ptoCStr. Nothing here keeps state
 * between calls.
 */
#include "StringUtils.h"

#include <Carbon/Resources.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Moves n bytes, overlap allowed; nothing when n is not positive.
void MoveBytes(void const* from, void* to, long n)
{
    if (n > 0)
        std::memmove(to, from, static_cast<size_t>(n));
}

}  // namespace

unsigned char* ctoPStr(const char* c, unsigned char* p)
{
    if (p == NULL)
        return NULL;
    size_t length = c != NULL ? std::strlen(c) : 0;
    // A length-prefixed string holds 255 bytes; longer texts are cut.
    if (length > 255)
        length = 255;
    MoveBytes(c, p + 1, static_cast<long>(length));
    // The length goes in after the move, so c and p may be the same buffer: the text shifts up one
    // byte before p[0] overwrites its old first character.
    p[0] = static_cast<unsigned char>(length);
    return p;
}

char* ptoCStr(const unsigned char* p, char* c)
{
    if (c == NULL)
        return NULL;
    if (p == NULL) {
        c[0] = '\0';
        return c;
    }
    long length = p[0];
    MoveBytes(p + 1, c, length);
    c[length] = '\0';
    return c;
}

char* getIndString(short listId, short index, char* out)
{
    Str255 text;
    GetIndString(text, listId, index);
    // A look-up that finds no string leaves length 0, so absent and empty entries both give NULL.
    if (text[0] == 0 || out == NULL)
        return NULL;
    return ptoCStr(text, out);
}

char* num2String(long value, char* out)
{
    if (out != NULL)
        std::snprintf(out, 256, "%ld", value);
    return out;
}

long string2Number(char* text)
{
    if (text == NULL)
        return 0;
    size_t length = std::strlen(text);
    if (length > 255)
        length = 255;
    size_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    // Negating as unsigned also works for the most negative long, whose magnitude no signed long
    // can hold.
    return negative ? static_cast<long>(0ul - value) : static_cast<long>(value);
}

void deleteCharRangeInStr(char* s, short from, short to)
{
    if (s == NULL || from < 0 || to <= from)
        return;
    long length = static_cast<long>(std::strlen(s));
    if (from >= length)
        return;
    if (to > length)
        to = static_cast<short>(length);
    // The extra byte carries the NUL: removing [1, 3) from "abcde" moves 3 bytes, "de" and the
    // NUL, giving "ade".
    MoveBytes(s + to, s + from, length - to + 1);
}

char* findChar(char* s, char c)
{
    if (s == NULL || c == '\0')
        return NULL;
    return std::strchr(s, c);
}

char* newInitalizedCString(unsigned long length, char fill)
{
    // Here the byte added for the NUL would wrap the allocation size to zero.
    if (length == static_cast<unsigned long>(-1))
        return NULL;
    char* text = static_cast<char*>(std::malloc(length + 1));
    if (text == NULL)
        return NULL;
    std::memset(text, fill, length);
    text[length] = '\0';
    return text;
}

bool validateRangeValues(char* text, int maxDigits)
{
    if (text == NULL)
        return true;
    int run = 0;
    for (char const* p = text; *p != '\0'; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p))) {
            // With maxDigits 3, "123.456" passes because the point restarts the count, while
            // "1234" fails at its fourth digit.
            if (++run > maxDigits)
                return false;
        } else {
            run = 0;
        }
    }
    return true;
}
