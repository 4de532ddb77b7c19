// A PPD option with the two choices True and False.
#ifndef PPDX_BOOLEAN_CONTROL_H
#define PPDX_BOOLEAN_CONTROL_H

#include "PPDXControl.h"

class PPDXBooleanControl : public PPDXControl {
public:
    PPDXBooleanControl();
    // Takes over both texts and both PostScript buffers (malloc'd).
    PPDXBooleanControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                       bool const& visible, CString* trueText, unsigned char* truePostScript, long trueLength,
                       CString* falseText, unsigned char* falsePostScript, long falseLength,
                       bool const& defaultValue);
    PPDXBooleanControl(Settings& settings, long const& id);
    virtual ~PPDXBooleanControl();

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id);

    bool IsTrue() const { return mValue; }
    void SetValue(bool const& value) { mValue = value; }
    bool DefaultState() const { return mDefault; }
    char const* TrueDisplayText() const;
    char const* FalseDisplayText() const;

private:
    bool mValue;
    bool mDefault;
    CString* mTrueText;
    CString* mFalseText;
    unsigned char* mTruePostScript;
    SInt32 mTrueLength;
    unsigned char* mFalsePostScript;
    SInt32 mFalseLength;
    // A restored control keeps its texts in place and both PostScript
    // bodies in one malloc block; the texts and bodies handed over at
    // construction are blocks of their own.
    CString mKeptTrueText;
    CString mKeptFalseText;
    unsigned char* mPostScriptBlock;
};

#endif
