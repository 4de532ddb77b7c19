/*
 * Keeps an integer setting inside its bounds and on its step grid, and outputs it as PostScript
 * with the number injected into the control's stored text. The injected text is built on demand in
 * PostScript and cached; SetValue and a successful Restore drop it so that the next output carries
 * the new number. Save writes the value, bounds, step and default. The constructor from Settings
 * reads them all back, whereas Restore takes over just the value.
 */
#include "PPDXRangeControl.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// Saturates instead of wrapping where long is wider than 32 bits: 3000000000 becomes 2147483647.
// With a 32-bit long neither test can be true.
static SInt32 ClampToSInt32(long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (SInt32)value;
}

PPDXRangeControl::PPDXRangeControl()
    : PPDXControl(), mValue(0), mMinimum(0), mMaximum(0), mIncrement(0), mDefault(0), mInjected(NULL),
      mInjectedLength(0)
{
    SetType(kRangeControl);
}

PPDXRangeControl::PPDXRangeControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                                   unsigned char* postScript, long const& postScriptLength, long const& minimum,
                                   long const& maximum, long const& increment, long const& defaultValue,
                                   bool const& visible)
    : PPDXControl(keyword, localizedName, controlFlags, postScript, postScriptLength, visible),
      mValue(ClampToSInt32(defaultValue)), mMinimum(ClampToSInt32(minimum)), mMaximum(ClampToSInt32(maximum)),
      mIncrement(ClampToSInt32(increment)), mDefault(ClampToSInt32(defaultValue)), mInjected(NULL),
      mInjectedLength(0)
{
    SetType(kRangeControl);
}

PPDXRangeControl::PPDXRangeControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), mValue(0), mMinimum(0), mMaximum(0), mIncrement(0), mDefault(0), mInjected(NULL),
      mInjectedLength(0)
{
    SetType(kRangeControl);
    SInt32 const itemId = (SInt32)id;
    PPDStateReadSInt32(settings, kPPDTagRangeValue, itemId, mValue);
    PPDStateReadSInt32(settings, kPPDTagRangeMin, itemId, mMinimum);
    PPDStateReadSInt32(settings, kPPDTagRangeMax, itemId, mMaximum);
    PPDStateReadSInt32(settings, kPPDTagRangeIncrement, itemId, mIncrement);
    PPDStateReadSInt32(settings, kPPDTagRangeDefault, itemId, mDefault);
}

PPDXRangeControl::~PPDXRangeControl()
{
    DropInjected();
}

void PPDXRangeControl::DropInjected()
{
    // The buffer came from Inject and belongs to this object. free accepts NULL, so this may run
    // with nothing cached, and the NULL set below is what makes PostScript build the text again.
    free(mInjected);
    mInjected = NULL;
    mInjectedLength = 0;
}

void PPDXRangeControl::SetValue(long const& value)
{
    // The arithmetic is done in 64 bits because the distance from the minimum may not fit in 32:
    // from -2000000000 to 2000000000 it is 4000000000.
    int64_t v = value;
    int64_t const minimum = mMinimum;
    int64_t const maximum = mMaximum;
    if (v < minimum)
        v = minimum;
    // The maximum is tested last, here and after the snapping, so if the minimum exceeds the
    // maximum the result is the maximum.
    if (v > maximum)
        v = maximum;
    // An increment of 0 means no grid, and it would otherwise be a division by zero.
    if (mIncrement != 0) {
        int64_t const step = mIncrement;
        // With minimum 10, maximum 100 and increment 25, a value of 70 gives 60 / 25 = 2 steps,
        // hence 60. A value of 100 gives 3 steps, hence 85, so a maximum that is off the grid is
        // not reached.
        v = minimum + ((v - minimum) / step) * step;
        if (v < minimum)
            v = minimum;
        if (v > maximum)
            v = maximum;
    }
    mValue = (SInt32)v;
    DropInjected();
}

void PPDXRangeControl::ResetToDefaultValue()
{
    SetValue(mDefault);
}

long PPDXRangeControl::PostScript(unsigned char* out)
{
    char text[32];
    // A signed 32-bit number needs at most 11 characters and a NUL, so 32 bytes are enough.
    snprintf(text, sizeof(text), "%ld", (long)mValue);
    if (Keyword() == NULL)
        return 0;
    if (mInjected == NULL) {
        // Called without an output buffer just to learn the length that Inject needs.
        long const length = PPDXControl::PostScript(NULL);
        if (length > 0) {
            unsigned char* injected = NULL;
            long const injectedLength = Inject(Keyword(), StoredPostScript(), length, text, injected);
            mInjected = injected;
            // Keeps pointer and length in agreement when Inject delivers no buffer; mInjected is
            // then still NULL and the next call tries again.
            mInjectedLength = injected ? (SInt32)injectedLength : 0;
        }
    }
    return GeneratePSOutputData(out, mInjected, mInjectedLength, text, true);
}

short PPDXRangeControl::Save(Settings& settings, long const& id)
{
    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    // A constant byte that goes in ahead of the numbers; the first failing add ends the save.
    if ((status = PPDStateAddByte(settings, kPPDTagRangeMarker, itemId, true)) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagRangeValue, itemId, mValue)) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagRangeMin, itemId, mMinimum)) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagRangeMax, itemId, mMaximum)) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagRangeIncrement, itemId, mIncrement)) != 0)
        return status;
    return PPDStateAddSInt32(settings, kPPDTagRangeDefault, itemId, mDefault);
}

short PPDXRangeControl::Restore(Settings& settings, long const& id)
{
    SInt32 const itemId = (SInt32)id;
    SInt32 size = 0;
    short status = PPDStateProbe(settings, kPPDTagRangeValue, itemId, size);
    if (status != 0)
        return status;
    // An item of another size is ignored and still reported as success, with the current value
    // kept.
    if (size != (SInt32)sizeof(SInt32))
        return 0;
    SInt32 value = 0;
    status = PPDStateGetExact(settings, kPPDTagRangeValue, itemId, &value, (SInt32)sizeof(value));
    if (status == 0) {
        // Assigned directly, without SetValue's clamping and snapping, so the cached text has to
        // be dropped here.
        mValue = value;
        DropInjected();
    }
    return status;
}
