#include "PPDXBooleanControl.h"

#include <stdlib.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"


PPDXBooleanControl::PPDXBooleanControl()
    : PPDXControl(), mValue(false), mDefault(false), mTrueText(NULL), mFalseText(NULL), mTruePostScript(NULL),
      mTrueLength(0), mFalsePostScript(NULL), mFalseLength(0)
{
    SetType(kBooleanControl);
}

PPDXBooleanControl::PPDXBooleanControl(char const* keyword, __CFString const* localizedName,
                                       PointerList& controlFlags, bool const& visible, CString* trueText,
                                       unsigned char* truePostScript, long trueLength, CString* falseText,
                                       unsigned char* falsePostScript, long falseLength, bool const& defaultValue)
    : PPDXControl(keyword, localizedName, controlFlags, NULL, 0, visible), mValue(defaultValue),
      mDefault(defaultValue), mTrueText(trueText), mFalseText(falseText), mTruePostScript(truePostScript),
      mTrueLength(truePostScript && trueLength > 0 ? (SInt32)trueLength : 0), mFalsePostScript(falsePostScript),
      mFalseLength(falsePostScript && falseLength > 0 ? (SInt32)falseLength : 0)
{
    SetType(kBooleanControl);
}

PPDXBooleanControl::PPDXBooleanControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), mValue(false), mDefault(false), mTrueText(NULL), mFalseText(NULL),
      mTruePostScript(NULL), mTrueLength(0), mFalsePostScript(NULL), mFalseLength(0)
{
    SetType(kBooleanControl);
    SInt32 const itemId = (SInt32)id;
    mTrueText = GetSettingsString(settings, kPPDTagBoolTrueText, itemId);
    mFalseText = GetSettingsString(settings, kPPDTagBoolFalseText, itemId);
    PPDStateReadBool(settings, kPPDTagBoolValue, itemId, mValue);
    PPDStateReadBool(settings, kPPDTagBoolDefault, itemId, mDefault);
    SInt32 length = 0;
    mTruePostScript = PPDStateReadBytes(settings, kPPDTagBoolTruePS, itemId, length);
    if (mTruePostScript != NULL)
        mTrueLength = length;
    mFalsePostScript = PPDStateReadBytes(settings, kPPDTagBoolFalsePS, itemId, length);
    if (mFalsePostScript != NULL)
        mFalseLength = length;
}

PPDXBooleanControl::~PPDXBooleanControl()
{
    delete mTrueText;
    delete mFalseText;
    free(mTruePostScript);
    free(mFalsePostScript);
}

short PPDXBooleanControl::Save(Settings& settings, long const& id)
{
    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    if ((status = PPDStateAddByte(settings, kPPDTagBooleanMarker, itemId, true)) != 0)
        return status;
    if ((status = PPDStateAddByte(settings, kPPDTagBoolValue, itemId, mValue)) != 0)
        return status;
    if ((status = PPDStateAddByte(settings, kPPDTagBoolDefault, itemId, mDefault)) != 0)
        return status;
    if (mTrueText != NULL && (status = PPDStateAddText(settings, kPPDTagBoolTrueText, itemId, *mTrueText)) != 0)
        return status;
    if (mFalseText != NULL && (status = PPDStateAddText(settings, kPPDTagBoolFalseText, itemId, *mFalseText)) != 0)
        return status;
    if (mTruePostScript != NULL && mTrueLength > 0 &&
        (status = PPDStateAdd(settings, kPPDTagBoolTruePS, itemId, mTruePostScript, mTrueLength)) != 0)
        return status;
    if (mFalsePostScript != NULL && mFalseLength > 0 &&
        (status = PPDStateAdd(settings, kPPDTagBoolFalsePS, itemId, mFalsePostScript, mFalseLength)) != 0)
        return status;
    return 0;
}

void PPDXBooleanControl::ResetToDefaultValue()
{
    mValue = mDefault;
}

long PPDXBooleanControl::PostScript(unsigned char* out)
{
    if (Keyword() == NULL)
        return 0;
    long const length = mValue ? mTrueLength : mFalseLength;
    return GeneratePSOutputData(out, mValue ? mTruePostScript : mFalsePostScript, length, mValue ? "True" : "False",
                                true);
}

short PPDXBooleanControl::Restore(Settings& settings, long const& id)
{
    // The value must be exactly one byte: anything else from the ticket is
    // refused rather than copied over the flag.
    UInt8 byte = 0;
    short status = PPDStateGetExact(settings, kPPDTagBoolValue, (SInt32)id, &byte, 1);
    if (status == 0)
        mValue = byte != 0;
    return status;
}

char const* PPDXBooleanControl::TrueDisplayText() const
{
    return mTrueText ? (char const*)*mTrueText : NULL;
}

char const* PPDXBooleanControl::FalseDisplayText() const
{
    return mFalseText ? (char const*)*mFalseText : NULL;
}
