// An integer option between a minimum and a maximum in steps of an increment;
// its value is injected into the PPD's PostScript.
#ifndef PPDX_RANGE_CONTROL_H
#define PPDX_RANGE_CONTROL_H

#include "PPDXControl.h"

class PPDXRangeControl : public PPDXControl {
public:
    PPDXRangeControl();
    PPDXRangeControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                     unsigned char* postScript, long const& postScriptLength, long const& minimum,
                     long const& maximum, long const& increment, long const& defaultValue, bool const& visible);
    PPDXRangeControl(Settings& settings, long const& id);
    virtual ~PPDXRangeControl();

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id);

    long MinVal() const { return mMinimum; }
    long MaxVal() const { return mMaximum; }
    long Increment() const { return mIncrement; }
    long DefaultValue() const { return mDefault; }
    long GetValue() const { return mValue; }
    // Clamps to the range, snaps down to the nearest step counted from the
    // minimum, and clamps again.
    void SetValue(long const& value);

private:
    void DropInjected();

    SInt32 mValue;
    SInt32 mMinimum;
    SInt32 mMaximum;
    SInt32 mIncrement;
    SInt32 mDefault;
    unsigned char* mInjected;
    SInt32 mInjectedLength;
};

#endif
