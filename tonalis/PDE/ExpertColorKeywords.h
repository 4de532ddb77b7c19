// The PPD keywords the colour pane knows, and a hashed index from a keyword
// to its row. Rows 1..18 are the expert features, rows 19..23 the pane's
// colour-mode and popup keywords; row 0 is never matched.
#ifndef TONALIS_EXPERTCOLORKEYWORDS_H
#define TONALIS_EXPERTCOLORKEYWORDS_H

#include <MacTypes.h>

enum {
    kTonalisKeywordCount = 25,
    kTonalisFirstExpertRow = 1,
    kTonalisLastExpertRow = 18,
    kTonalisColorModeRow = 19,
    kTonalisLastRow = 24
};

// Rows of the table that the code names directly.
enum {
    kRowRGBOverride = 1,
    kRowColorRendDict = 2,
    kRowSimulation = 3,
    kRowOutProfile = 4,
    kRowRGBSep = 5,
    kRowBlkOvpStyle = 9,
    kRowRGBOtherGamma = 14,
    kRowRGBOtherWtPt = 15,
    kRowRGBOtherPhos = 16,
    kRowColorMode = 19,
    kRowSeparations = 20,
    kRowBrightness = 21,
    kRowImageSmooth = 22,
    kRowSubstColors = 23,
    kRowHPBlack = 24
};

struct TonalisKeywordIndexEntry {
    UInt32 hash;
    UInt16 row;
};

extern char const* const gTonalisKeywords[kTonalisKeywordCount];
extern TonalisKeywordIndexEntry gKeywordsIndex[kTonalisKeywordCount];

class ExpertColorKeywords {
public:
    // The sum of the keyword's bytes, each taken as a signed byte; 0 for NULL.
    static UInt32 hashFunction(char const* keyword);
    // Builds the index once per process.
    static void initializeTonalis();
    // The row 1..24 of the keyword, or -1.
    static int getTonalisKeywordIdx(char const* keyword);
    // The expert row 1..18 of the keyword, or -1.
    static int findTonalisKeywordIdx(char const* keyword);
    static bool isTonalisKeyword(char const* keyword);

    static bool isInitialized;

private:
    ExpertColorKeywords();
    static int FindRow(char const* keyword, int lastRow);
};

#endif
