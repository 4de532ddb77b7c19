// One colorant supply as the printer-information view shows it: its level in
// percent (or -2 when the server gives no usable level), the QuickDraw
// classic colour of its bar and a copy of the letter shown under it.
#ifndef NUV_PDE_TONERINFO_H
#define NUV_PDE_TONERINFO_H

#include <CoreFoundation/CoreFoundation.h>

class PDE_TonerInfo {
public:
    PDE_TonerInfo(CFStringRef letter, int level, int colour);
    ~PDE_TonerInfo();

    CFStringRef GetTonerName() const { return mName; }
    int GetLevel() const { return mLevel; }
    int GetColorIntensity() const { return mColour; }

private:
    PDE_TonerInfo(const PDE_TonerInfo&);
    PDE_TonerInfo& operator=(const PDE_TonerInfo&);

    SInt32 mLevel;
    SInt32 mColour;
    CFMutableStringRef mName;
};

// The toner percentage shown for the server's level and maximum capacity.
int GetTonerLevel(int level, int maxCapacity);
// The classic colour of the colorant's bar, or -1 when the colorant is unknown.
int GetColorIntensity(CFStringRef colorantName);
// The letter shown for the colorant, or "N/F" when it is unknown; a new
// string the caller releases.
CFStringRef GetLocalizedColorName(CFStringRef colorantName);

#endif
