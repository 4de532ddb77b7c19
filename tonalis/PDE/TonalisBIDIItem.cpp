/*
 * Gives a server-fed popup a feature keyword without its "Bidi" ending and writes the chosen value
 * as PostScript. The constructor makes the shortened copy once, and the row lookup and the writer
 * both work from it. getFeaturePostScript sends the rows from kRowRGBOverride to kRowOutProfile to
 * getBidiPostScript and leaves other rows to the base class. The writer escapes the value twice,
 * for the comment line and for the string operand, before it fills the template.
 */
#include "TonalisBIDIItem.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ExpertColorKeywords.h"
#include "PPDXPopupControl.h"

namespace {

const char kBidiSuffix[] = "Bidi";
const size_t kBidiSuffixLength = sizeof(kBidiSuffix) - 1;

// Appends the byte as a backslash and three octal digits.
size_t PutOctal(char* out, unsigned char byte)
{
    out[0] = '\\';
    // The byte is split into two, three and three bits: a line feed, 10, gives the digits 0, 1 and
    // 2.
    out[1] = (char)('0' + ((byte >> 6) & 7));
    out[2] = (char)('0' + ((byte >> 3) & 7));
    out[3] = (char)('0' + (byte & 7));
    return 4;
}

// The value as a PostScript string body: line ends as octal escapes,
// parentheses and backslashes escaped. False when it would not fit.
bool EscapeStringValue(char const* value, char* out, size_t capacity)
{
    size_t used = 0;
    for (char const* p = value; *p != '\0'; ++p) {
        unsigned char byte = (unsigned char)*p;
        char piece[4];
        size_t n;
        if (byte == '\n' || byte == '\r') {
            n = PutOctal(piece, byte);
        } else if (byte == '(' || byte == ')' || byte == '\\') {
            piece[0] = '\\';
            piece[1] = (char)byte;
            n = 2;
        } else {
            piece[0] = (char)byte;
            n = 1;
        }
        // The capacity leaves out the terminator, so the buffer must be one byte larger. Testing
        // the whole piece keeps an escape from being cut in half.
        if (used + n > capacity)
            return false;
        memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = '\0';
    return true;
}

// The value for the "%%BeginFeature:" comment line: a line end in it would
// end the comment and turn the rest of the server's text into job code, so
// line ends are written as octal escapes there too.
bool EscapeCommentValue(char const* value, char* out, size_t capacity)
{
    size_t used = 0;
    for (char const* p = value; *p != '\0'; ++p) {
        unsigned char byte = (unsigned char)*p;
        char piece[4];
        size_t n = 1;
        // Parentheses and backslashes stay as they are, because a comment line is not read as a
        // PostScript string.
        if (byte == '\n' || byte == '\r')
            n = PutOctal(piece, byte);
        else
            piece[0] = (char)byte;
        if (used + n > capacity)
            return false;
        memcpy(out + used, piece, n);
        used += n;
    }
    out[used] = '\0';
    return true;
}

}

bool isBidiKeyword(char const* keyword)
{
    if (keyword == NULL)
        return false;
    size_t length = strlen(keyword);
    // The length test comes first: it keeps the pointer from starting before the text, and it
    // refuses a bare "Bidi", which would leave an empty feature keyword.
    return length > kBidiSuffixLength && strcmp(keyword + length - kBidiSuffixLength, kBidiSuffix) == 0;
}

TonalisBIDIItem::TonalisBIDIItem(PPDXControl* control) : TonalisPPDItem(control), mFeatureKeyword(NULL)
{
    // getFeatureKeyword would still answer NULL here, since the copy it returns is not made yet.
    char const* keyword = getBidiFeatureKeyword();
    if (keyword == NULL)
        return;
    mFeatureKeyword = strdup(keyword);
    // Cuts the copy in place: for "FooBidi", 7 characters, the zero goes to index 3 and "Foo"
    // remains. A keyword without the ending is kept whole.
    if (mFeatureKeyword != NULL && isBidiKeyword(mFeatureKeyword))
        mFeatureKeyword[strlen(mFeatureKeyword) - kBidiSuffixLength] = '\0';
}

TonalisBIDIItem::~TonalisBIDIItem()
{
    free(mFeatureKeyword);
}

char const* TonalisBIDIItem::getFeatureKeyword()
{
    return mFeatureKeyword;
}

char const* TonalisBIDIItem::getBidiFeatureKeyword()
{
    return TonalisPPDItem::getFeatureKeyword();
}

bool TonalisBIDIItem::isSpecialBidiKeyword()
{
    int row = ExpertColorKeywords::getTonalisKeywordIdx(mFeatureKeyword);
    return row >= kRowRGBOverride && row <= kRowOutProfile;
}

int TonalisBIDIItem::getFeaturePostScript(unsigned char* buffer, int capacity)
{
    if (isSpecialBidiKeyword())
        return getBidiPostScript(buffer, capacity);
    return TonalisPPDItem::getFeaturePostScript(buffer, capacity);
}

int TonalisBIDIItem::getBidiPostScript(unsigned char* buffer, int capacity)
{
    char const* feature = mFeatureKeyword;
    char const* value = getValueKeyword();
    if (feature == NULL || value == NULL)
        return 0;

    char escaped[kBidiEscapedValueMax + 1];
    // The limit counts escaped bytes: 127 line feeds take 508 and pass, 128 would take 512 and are
    // refused.
    if (!EscapeStringValue(value, escaped, kBidiEscapedValueMax))
        return 0;
    char comment[kBidiEscapedValueMax + 1];
    if (!EscapeCommentValue(value, comment, kBidiEscapedValueMax))
        return 0;

    char text[kBidiPostScriptMax + 1];
    int length = snprintf(text, sizeof(text),
                          "%%%%BeginFeature: %s %s\n /ZPZsetDynamicOption where\n"
                          "        { pop (%s) (%s) ZPZsetDynamicOption } if\n%%%%EndFeature\n",
                          feature, comment, feature, escaped);
    // snprintf answers the length the full text needs, so a result above the limit means that the
    // text was cut.
    if (length < 0 || length > kBidiPostScriptMax)
        return 0;
    if (buffer == NULL || capacity < length)
        return -length;
    // The terminator is neither copied nor counted, so callers must go by the returned length.
    memcpy(buffer, text, (size_t)length);
    return length;
}
