// QuickDraw of the substitute Carbon platform: the records the toolbox uses.
// Drawing itself (ports recording their operations) builds on these.
#ifndef NUV_CARBON_QUICKDRAW_H
#define NUV_CARBON_QUICKDRAW_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDrawRandom.h>

NUV_EXTERN_C_BEGIN

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
typedef struct RGBColor RGBColor;

typedef SInt16 Style;

NUV_EXTERN_C_END

#endif
