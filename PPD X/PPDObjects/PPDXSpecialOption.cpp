/*
 * Holds one text value, either in a CString allocated for it or, once read from Settings, in the
 * member mKeptValue. mValue points to whichever is in use, or is NULL when there is no value.
 * ReadValue serves both the restoring constructor and Restore.
 */
#include "PPDXSpecialOption.h"

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

PPDXSpecialOption::PPDXSpecialOption() : PPDXControl(), mValue(new CString(""))
{
    SetType(kSpecialOptionControl);
}

PPDXSpecialOption::PPDXSpecialOption(char const* keyword, __CFString const* localizedName,
                                     PointerList& controlFlags, char* value, unsigned char* postScript,
                                     long const& postScriptLength, bool const& visible)
    : PPDXControl(keyword, localizedName, controlFlags, postScript, postScriptLength, visible),
      mValue(new CString(value))
{
    SetType(kSpecialOptionControl);
}

PPDXSpecialOption::PPDXSpecialOption(Settings& settings, long const& id)
    : PPDXControl(settings, id), mValue(NULL)
{
    SetType(kSpecialOptionControl);
    ReadValue(settings, id);
}

PPDXSpecialOption::~PPDXSpecialOption()
{
    DropValue();
}

void PPDXSpecialOption::DropValue()
{
    // The member must never be passed to delete, and comparing addresses tells the two cases
    // apart.
    if (mValue != &mKeptValue)
        delete mValue;
    mValue = NULL;
    mKeptValue = (char const*)NULL;
}

void PPDXSpecialOption::ReadValue(Settings& settings, long const& id)
{
    // Dropping first means that a failed read leaves mValue NULL instead of the old text.
    DropValue();
    if (PPDStateReadText(settings, kPPDTagSpecialValue, (SInt32)id, mKeptValue))
        mValue = &mKeptValue;
}

short PPDXSpecialOption::Save(Settings& settings, long const& id)
{
    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    if ((status = PPDStateAddByte(settings, kPPDTagSpecialMarker, itemId, true)) != 0)
        return status;
    // Without text just the marker is written, and no value item is added.
    if (mValue != NULL && (char const*)*mValue != NULL)
        status = PPDStateAddText(settings, kPPDTagSpecialValue, itemId, *mValue);
    return status;
}

// The reset value is an empty string, not the text given to the constructor.
void PPDXSpecialOption::ResetToDefaultValue()
{
    DropValue();
    mValue = new CString("");
}

short PPDXSpecialOption::Restore(Settings& settings, long const& id)
{
    // A missing value is no error here: 0 is returned and GetValue then gives NULL.
    ReadValue(settings, id);
    return 0;
}
