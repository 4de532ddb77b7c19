// One text value from the PPD that is never shown; panes read it.
#ifndef PPDX_SPECIAL_OPTION_H
#define PPDX_SPECIAL_OPTION_H

#include "PPDXControl.h"

class PPDXSpecialOption : public PPDXControl {
public:
    PPDXSpecialOption();
    PPDXSpecialOption(char const* keyword, __CFString const* localizedName, PointerList& controlFlags, char* value,
                      unsigned char* postScript, long const& postScriptLength, bool const& visible);
    PPDXSpecialOption(Settings& settings, long const& id);
    virtual ~PPDXSpecialOption();

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    virtual short Restore(Settings& settings, long const& id);

    CString* GetValue() const { return mValue; }

private:
    // Forgets the value, which is mKeptValue or a CString of its own.
    void DropValue();
    // Reads the value in place into mKeptValue; NULL when there is none.
    void ReadValue(Settings& settings, long const& id);

    CString* mValue;
    // The value of an option rebuilt from a saved state.
    CString mKeptValue;
};

#endif
