/*
 * Recognises a colour control by comparing its keyword with one row of the shared table
 * gTonalisKeywords. Each public test fixes the row and leaves the comparison to one helper.
 */
#include "NUVProperties.h"

#include <string.h>

#include "ExpertColorKeywords.h"
#include "PPDXControl.h"

bool NUVProperties::HasRowKeyword(PPDXControl& control, int row)
{
    // A control without a keyword matches no row; the test also keeps NULL away from strcmp.
    char const* keyword = control.Keyword();
    return keyword != NULL && strcmp(keyword, gTonalisKeywords[row]) == 0;
}

bool NUVProperties::isColorMode(PPDXControl& control)
{
    return HasRowKeyword(control, kRowColorMode);
}

bool NUVProperties::isColorSeparation(PPDXControl& control)
{
    return HasRowKeyword(control, kRowSeparations);
}

bool NUVProperties::isBrightness(PPDXControl& control)
{
    return HasRowKeyword(control, kRowBrightness);
}

bool NUVProperties::isImageSmoothing(PPDXControl& control)
{
    return HasRowKeyword(control, kRowImageSmooth);
}

bool NUVProperties::isColorSubst(PPDXControl& control)
{
    return HasRowKeyword(control, kRowSubstColors);
}
