/*
 * Turns the supply levels and colorant names reported by the server into what a toner bar shows.
 * The level function maps negative special values and plain quantities to one percentage scale,
 * while the colour and letter functions share one table lookup, so both treat the same names as
 * unknown.
 */
#include "PDE_TonerInfo.h"

#include <stdio.h>
#include <string.h>

#include <Carbon/Carbon.h>

namespace {

struct ColorRow {
    const char* colorant;
    const char* letter;
    int colour;
};

}

// The colorants the server reports, the letter shown and the bar's colour.
static const ColorRow gColorTable[7] = {
    { "ATTR_VPMCV3", "R", redColor },  { "ATTR_VPMCV4", "G", greenColor },
    { "ATTR_VPMCV5", "B", blueColor }, { "ATTR_VPMCV6", "C", cyanColor },
    { "ATTR_VPMCV7", "M", magentaColor }, { "ATTR_VPMCV8", "Y", yellowColor },
    { "ATTR_VPMCV9", "K", blackColor }
};

namespace {

// The table row of the colorant (compared whole and case-sensitively), or -1.
int FindRow(CFStringRef colorantName)
{
    if (colorantName == NULL)
        return -1;
    // A name that does not fit in 64 bytes with its terminator fails to convert and counts as
    // unknown.
    char name[64];
    if (!CFStringGetCString(colorantName, name, sizeof(name), kCFStringEncodingUTF8))
        return -1;
    for (int i = 0; i < 7; ++i)
        if (strcmp(name, gColorTable[i].colorant) == 0)
            return i;
    return -1;
}

}

PDE_TonerInfo::PDE_TonerInfo(CFStringRef letter, int level, int colour)
    : mLevel(level), mColour(colour),
      mName(letter != NULL ? CFStringCreateMutableCopy(kCFAllocatorDefault, 0, letter)
                           : CFStringCreateMutable(kCFAllocatorDefault, 0))
{
}

PDE_TonerInfo::~PDE_TonerInfo()
{
    if (mName != NULL)
        CFRelease(mName);
}

int GetTonerLevel(int level, int maxCapacity)
{
    // The order of the tests matters: an empty supply is 0 whatever the capacity says, and a
    // special level is settled before the capacity is looked at.
    if (level == 0)
        return 0;
    if (level == -2)
        return -2;
    if (level == -3)
        return 5;
    if (maxCapacity == -2)
        return level == 1 ? 25 : 100;
    if (maxCapacity == -3)
        return 5;
    if (maxCapacity == 0)
        return -2;
    if (maxCapacity > 0 && level > 0) {
        // The fraction is cut off, not rounded: 2 of 3 gives 66, and 150 of 100 is held at 100.
        int percent = (int)((float)level * 100.0f / (float)maxCapacity);
        // A supply reporting more than its capacity is full, not above full:
        // the bar would otherwise grow out of its box.
        return percent > 100 ? 100 : percent;
    }
    // Reached only when a negative value without a case of its own is left, such as a level of -1
    // with a capacity of 100.
    return 100;
}

int GetColorIntensity(CFStringRef colorantName)
{
    int row = FindRow(colorantName);
    return row < 0 ? -1 : gColorTable[row].colour;
}

CFStringRef GetLocalizedColorName(CFStringRef colorantName)
{
    int row = FindRow(colorantName);
    if (row < 0)
        return CFStringCreateWithCString(kCFAllocatorDefault, "N/F", kCFStringEncodingUTF8);
    char name[64] = "";
    // FindRow has already converted this name into a buffer of the same size, so it fits here too.
    CFStringGetCString(colorantName, name, sizeof(name), kCFStringEncodingUTF8);
    printf("Colorant %s is %s\n", name, gColorTable[row].colorant);
    return CFStringCreateWithCString(kCFAllocatorDefault, gColorTable[row].letter, kCFStringEncodingUTF8);
}
