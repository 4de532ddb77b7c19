// The range option with 32-bit floating-point values.
#ifndef PPDX_FLOAT_RANGE_CONTROL_H
#define PPDX_FLOAT_RANGE_CONTROL_H

#include "PPDXControl.h"

// A range whose value is kept as Float32 but printed as a whole number. The limits are set at
// construction only; afterwards just the value changes, through SetValue(), ResetToDefaultValue()
// or Restore().
class PPDXFloatRangeControl : public PPDXControl {
public:
    PPDXFloatRangeControl();
    PPDXFloatRangeControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                          unsigned char* postScript, long const& postScriptLength, long const& minimum,
                          long const& maximum, long const& increment, long const& defaultValue,
                          bool const& visible);
    PPDXFloatRangeControl(Settings& settings, long const& id);
    virtual ~PPDXFloatRangeControl();

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id);

    float MinVal() const { return mMinimum; }
    float MaxVal() const { return mMaximum; }
    float Increment() const { return mIncrement; }
    float DefaultValue() const { return mDefault; }
    float GetValue() const { return mValue; }
    // A NaN is refused (the value stays); infinities clamp to the range.
    void SetValue(float const& value);

private:
    // Frees the cached body; needed after each change of mValue.
    void DropInjected();

    Float32 mValue;
    Float32 mMinimum;
    Float32 mMaximum;
    // The step that SetValue() snaps to; zero turns snapping off.
    Float32 mIncrement;
    Float32 mDefault;
    // The stored PostScript with the current value put in, malloc'd and owned here. NULL means not
    // built yet, or that there is nothing to inject into.
    unsigned char* mInjected;
    SInt32 mInjectedLength;
};

#endif
