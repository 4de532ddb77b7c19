/*
 * Maps a PPD keyword to its row in gTonalisKeywords. Each lookup makes sure the index exists, then
 * scans the rows up to its limit, comparing hashes first and the text only when they agree. A
 * keyword's position in the table is its row number, so the order must match the row constants in
 * the header.
 */
#include "ExpertColorKeywords.h"

#include <string.h>

#include <mutex>

char const* const gTonalisKeywords[kTonalisKeywordCount] = {
    "",
    "*NVRGBOverride",
    "*NVColorRendDict",
    "*NVSimulation",
    "*NVOutProfile",
    "*NVRGBSep",
    "*NVSimSpeed",
    "*NVSpotColors",
    "*NVPureBlack",
    "*NVBlkOvpStyle",
    "*NVBlkOverprint",
    "*NVPaperSim",
    "*NVBlkOvpCtrl",
    "*NVProofProfile",
    "*NVRGBOtherGamma",
    "*NVRGBOtherWtPt",
    "*NVRGBOtherPhos",
    "*NVKOnlyGrayRGB",
    "*NVKOnlyGrayCMYK",
    "*NVColorMode",
    "*NVSeparations",
    "*NVBrightness",
    "*NVImageSmooth",
    "*NVSubstColors",
    "*NVHPBlack",
};

TonalisKeywordIndexEntry gKeywordsIndex[kTonalisKeywordCount];

bool ExpertColorKeywords::isInitialized = false;

namespace {

std::once_flag gIndexOnce;

void BuildIndex()
{
    for (int row = 1; row <= kTonalisLastRow; ++row) {
        if (gTonalisKeywords[row][0] == '\0')
            continue;
        gKeywordsIndex[row].hash = ExpertColorKeywords::hashFunction(gTonalisKeywords[row]);
        gKeywordsIndex[row].row = (UInt16)row;
    }
    ExpertColorKeywords::isInitialized = true;
}

}

// Characters simply add up: "*NV" gives 42 + 78 + 86 = 206. Keywords with the same letters in
// another order collide, so FindRow still compares the text.
UInt32 ExpertColorKeywords::hashFunction(char const* keyword)
{
    UInt32 sum = 0;
    if (keyword == NULL)
        return 0;
    for (char const* p = keyword; *p != '\0'; ++p)
        sum += (UInt32)(SInt32)(signed char)*p;
    return sum;
}

void ExpertColorKeywords::initializeTonalis()
{
    // Lists are built on the main thread and on the expert-feature worker;
    // the index is built by whichever comes first and only read afterwards.
    std::call_once(gIndexOnce, BuildIndex);
}

// lastRow sets the scope: *NVColorMode in row 19 is found by getTonalisKeywordIdx, which searches
// to 24, but gives -1 from findTonalisKeywordIdx, which stops at 18.
int ExpertColorKeywords::FindRow(char const* keyword, int lastRow)
{
    initializeTonalis();
    if (keyword == NULL)
        return -1;
    UInt32 hash = hashFunction(keyword);
    for (int row = 1; row <= lastRow; ++row) {
        if (gKeywordsIndex[row].hash == hash && strcmp(gTonalisKeywords[row], keyword) == 0)
            return row;
    }
    return -1;
}

int ExpertColorKeywords::getTonalisKeywordIdx(char const* keyword)
{
    return FindRow(keyword, kTonalisLastRow);
}

int ExpertColorKeywords::findTonalisKeywordIdx(char const* keyword)
{
    return FindRow(keyword, kTonalisLastExpertRow);
}

bool ExpertColorKeywords::isTonalisKeyword(char const* keyword)
{
    return findTonalisKeywordIdx(keyword) > 0;
}
