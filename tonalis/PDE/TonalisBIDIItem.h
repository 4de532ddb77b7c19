// A colour item over a server-fed popup (keyword ending in "Bidi"). Its
// feature keyword is the popup's keyword without that suffix. For the rows
// the print server evaluates itself (RGB source, colour rendering, CMYK
// simulation, output profile) it writes the choice as a call of the
// server's ZPZsetDynamicOption procedure instead of the popup's PostScript.
#ifndef TONALIS_TONALISBIDIITEM_H
#define TONALIS_TONALISBIDIITEM_H

#include "TonalisPPDItem.h"

// True when the text is longer than "Bidi" and ends with it.
bool isBidiKeyword(char const* keyword);

enum {
    // Longest escaped value and longest text of a ZPZsetDynamicOption feature.
    kBidiEscapedValueMax = 511,
    kBidiPostScriptMax = 1139
};

class TonalisBIDIItem : public TonalisPPDItem {
public:
    explicit TonalisBIDIItem(PPDXControl* control);
    virtual ~TonalisBIDIItem();

    virtual char const* getFeatureKeyword();
    virtual int getFeaturePostScript(unsigned char* buffer, int capacity);

    // The popup's own keyword, with "Bidi".
    char const* getBidiFeatureKeyword();
    // Rows 1 to 4.
    bool isSpecialBidiKeyword();
    // Two passes: the length when written; its negative without a buffer or
    // with too small a one (nothing written); 0 without a feature or value
    // keyword, or when the text would exceed its limits.
    int getBidiPostScript(unsigned char* buffer, int capacity);

private:
    char* mFeatureKeyword;
};

#endif
