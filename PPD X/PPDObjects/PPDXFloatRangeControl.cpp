/*
 * Keeps a numeric option inside its range and prints it as a framed PostScript feature. SetValue()
 * clamps and snaps the value, while PostScript() turns it into whole-number text and puts that
 * into the control's stored PostScript. The resulting body is cached, so each change of the value
 * has to call DropInjected(). Save() writes the value and its limits as separate items; the
 * constructor from Settings reads them all, whereas Restore() takes only the value.
 */
#include "PPDXFloatRangeControl.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// The store calls below pass a literal 4 as the size of each value.
static_assert(sizeof(Float32) == 4, "float range values are stored as 4 bytes");

PPDXFloatRangeControl::PPDXFloatRangeControl()
    : PPDXControl(), mValue(0), mMinimum(0), mMaximum(0), mIncrement(0), mDefault(0), mInjected(NULL),
      mInjectedLength(0)
{
    SetType(kRangeControl);
}

// The limits arrive as whole numbers and become Float32, which is exact up to 16777216 (2 to the
// 24th); larger ones may be rounded. The value starts at the default without passing through
// SetValue().
PPDXFloatRangeControl::PPDXFloatRangeControl(char const* keyword, __CFString const* localizedName,
                                             PointerList& controlFlags, unsigned char* postScript,
                                             long const& postScriptLength, long const& minimum, long const& maximum,
                                             long const& increment, long const& defaultValue, bool const& visible)
    : PPDXControl(keyword, localizedName, controlFlags, postScript, postScriptLength, visible),
      mValue((Float32)defaultValue), mMinimum((Float32)minimum), mMaximum((Float32)maximum),
      mIncrement((Float32)increment), mDefault((Float32)defaultValue), mInjected(NULL), mInjectedLength(0)
{
    SetType(kRangeControl);
}

// The fields start at zero, and stored numbers are taken as they are, without clamping or
// snapping.
PPDXFloatRangeControl::PPDXFloatRangeControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), mValue(0), mMinimum(0), mMaximum(0), mIncrement(0), mDefault(0), mInjected(NULL),
      mInjectedLength(0)
{
    SetType(kRangeControl);
    SInt32 const itemId = (SInt32)id;
    PPDStateGetExact(settings, kPPDTagRangeValue, itemId, &mValue, 4);
    PPDStateGetExact(settings, kPPDTagRangeMin, itemId, &mMinimum, 4);
    PPDStateGetExact(settings, kPPDTagRangeMax, itemId, &mMaximum, 4);
    PPDStateGetExact(settings, kPPDTagRangeIncrement, itemId, &mIncrement, 4);
    PPDStateGetExact(settings, kPPDTagRangeDefault, itemId, &mDefault, 4);
}

PPDXFloatRangeControl::~PPDXFloatRangeControl()
{
    DropInjected();
}

void PPDXFloatRangeControl::DropInjected()
{
    free(mInjected);
    mInjected = NULL;
    mInjectedLength = 0;
}

void PPDXFloatRangeControl::SetValue(float const& value)
{
    // A NaN fails every comparison, so it would slip through the clamping below.
    if (isnan(value))
        return;
    float v = value;
    if (v < mMinimum)
        v = mMinimum;
    if (v > mMaximum)
        v = mMaximum;
    // Steps count from zero, not from the minimum. With an increment of 10, 50.05 gives q = 5.005
    // and t = 5; the rest of 0.005 is within 0.01, so the value becomes 50. For 57 the rest is 0.7
    // and the value stays 57. An increment of zero makes q infinite or NaN, which skips the
    // snapping.
    float const q = v / mIncrement;
    if (isfinite(q)) {
        float const t = truncf(q);
        if (q - t <= 0.01f) {
            float const snapped = mIncrement * t;
            if (isfinite(snapped))
                v = snapped;
        }
    }
    mValue = v;
    // The cached body still has the old number in it.
    DropInjected();
}

void PPDXFloatRangeControl::ResetToDefaultValue()
{
    SetValue(mDefault);
}

long PPDXFloatRangeControl::PostScript(unsigned char* out)
{
    if (Keyword() == NULL)
        return 0;
    // A value restored from a damaged store may be no number at all; such a
    // value has nothing to print. Others are cut to whole numbers that fit.
    if (isnan(mValue))
        return 0;
    // The fraction is dropped towards zero: 12.9 prints as 12 and -12.9 as -12. Limiting to 32
    // bits comes before the cast, because converting a double that does not fit is undefined; an
    // infinity ends at the nearest limit.
    double whole = trunc((double)mValue);
    if (whole > (double)INT32_MAX)
        whole = (double)INT32_MAX;
    if (whole < (double)INT32_MIN)
        whole = (double)INT32_MIN;
    char text[32];
    snprintf(text, sizeof(text), "%ld", (long)whole);
    // The body is built once per value, so a measuring call with NULL and the filling call after
    // it use the same bytes. The base method is named in full, as a plain call would come back to
    // this override. Without stored PostScript the body stays NULL and only the frame is made.
    if (mInjected == NULL) {
        long const length = PPDXControl::PostScript(NULL);
        if (length > 0) {
            unsigned char* injected = NULL;
            long const injectedLength = Inject(Keyword(), StoredPostScript(), length, text, injected);
            mInjected = injected;
            mInjectedLength = injected ? (SInt32)injectedLength : 0;
        }
    }
    return GeneratePSOutputData(out, mInjected, mInjectedLength, text, true);
}

short PPDXFloatRangeControl::Save(Settings& settings, long const& id)
{
    // The base items go first, and the first failure ends the save with its status.
    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    if ((status = PPDStateAddByte(settings, kPPDTagRangeMarker, itemId, true)) != 0)
        return status;
    if ((status = PPDStateAdd(settings, kPPDTagRangeValue, itemId, &mValue, 4)) != 0)
        return status;
    if ((status = PPDStateAdd(settings, kPPDTagRangeMin, itemId, &mMinimum, 4)) != 0)
        return status;
    if ((status = PPDStateAdd(settings, kPPDTagRangeMax, itemId, &mMaximum, 4)) != 0)
        return status;
    if ((status = PPDStateAdd(settings, kPPDTagRangeIncrement, itemId, &mIncrement, 4)) != 0)
        return status;
    return PPDStateAdd(settings, kPPDTagRangeDefault, itemId, &mDefault, 4);
}

// Takes back the value alone; limits, increment and default stay as they are. A missing item
// returns the probe's status, while one that is not 4 bytes long is passed over with success. In
// both cases the current value stays.
short PPDXFloatRangeControl::Restore(Settings& settings, long const& id)
{
    SInt32 const itemId = (SInt32)id;
    SInt32 size = 0;
    short status = PPDStateProbe(settings, kPPDTagRangeValue, itemId, size);
    if (status != 0)
        return status;
    if (size != 4)
        return 0;
    Float32 value = 0;
    status = PPDStateGetExact(settings, kPPDTagRangeValue, itemId, &value, 4);
    if (status == 0) {
        mValue = value;
        DropInjected();
    }
    return status;
}
