/*
 * Holds a choice between True and False, with a current value, a default, and a display text and
 * PostScript body for either side. A control is built from parsed parts, which it takes over, or
 * from the items Save wrote to Settings; the two ways store texts and bodies differently, and the
 * destructor has to tell them apart. PostScript picks the side by the current value and leaves the
 * framing to the base class. Save writes the whole control, whereas Restore changes only the
 * current value of an existing one.
 */
#include "PPDXBooleanControl.h"

#include <stdlib.h>
#include <string.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"


PPDXBooleanControl::PPDXBooleanControl()
    : PPDXControl(), mValue(false), mDefault(false), mTrueText(NULL), mFalseText(NULL), mTruePostScript(NULL),
      mTrueLength(0), mFalsePostScript(NULL), mFalseLength(0), mKeptTrueText(), mKeptFalseText(),
      mPostScriptBlock(NULL)
{
    // The base constructors set kUnknownControl, so each constructor here must set the type
    // itself.
    SetType(kBooleanControl);
}

// The base gets no PostScript because both bodies are kept here. A NULL body or a negative length
// is stored as length 0, so a positive length implies that there is a body.
PPDXBooleanControl::PPDXBooleanControl(char const* keyword, __CFString const* localizedName,
                                       PointerList& controlFlags, bool const& visible, CString* trueText,
                                       unsigned char* truePostScript, long trueLength, CString* falseText,
                                       unsigned char* falsePostScript, long falseLength, bool const& defaultValue)
    : PPDXControl(keyword, localizedName, controlFlags, NULL, 0, visible), mValue(defaultValue),
      mDefault(defaultValue), mTrueText(trueText), mFalseText(falseText), mTruePostScript(truePostScript),
      mTrueLength(truePostScript && trueLength > 0 ? (SInt32)trueLength : 0), mFalsePostScript(falsePostScript),
      mFalseLength(falsePostScript && falseLength > 0 ? (SInt32)falseLength : 0), mKeptTrueText(),
      mKeptFalseText(), mPostScriptBlock(NULL)
{
    SetType(kBooleanControl);
}

// Items missing from the settings leave the initial values in place. A text pointer is set only
// after a successful read, so NULL still means that there is no text.
PPDXBooleanControl::PPDXBooleanControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), mValue(false), mDefault(false), mTrueText(NULL), mFalseText(NULL),
      mTruePostScript(NULL), mTrueLength(0), mFalsePostScript(NULL), mFalseLength(0), mKeptTrueText(),
      mKeptFalseText(), mPostScriptBlock(NULL)
{
    SetType(kBooleanControl);
    SInt32 const itemId = (SInt32)id;
    if (PPDStateReadText(settings, kPPDTagBoolTrueText, itemId, mKeptTrueText))
        mTrueText = &mKeptTrueText;
    if (PPDStateReadText(settings, kPPDTagBoolFalseText, itemId, mKeptFalseText))
        mFalseText = &mKeptFalseText;
    PPDStateReadBool(settings, kPPDTagBoolValue, itemId, mValue);
    PPDStateReadBool(settings, kPPDTagBoolDefault, itemId, mDefault);
    // Both bodies are read in place, then copied into one block.
    void const* trueBytes = NULL;
    long trueLength = 0;
    PPDStatePeekBytes(settings, kPPDTagBoolTruePS, itemId, trueBytes, trueLength);
    void const* falseBytes = NULL;
    long falseLength = 0;
    PPDStatePeekBytes(settings, kPPDTagBoolFalsePS, itemId, falseBytes, falseLength);
    // With bodies of 40 and 25 bytes the block has 65, and the False body starts at offset 40. If
    // the allocation fails, both pointers stay NULL and both lengths 0.
    if (trueLength + falseLength > 0) {
        mPostScriptBlock = (unsigned char*)malloc((size_t)(trueLength + falseLength));
        if (mPostScriptBlock != NULL) {
            if (trueLength > 0) {
                mTruePostScript = mPostScriptBlock;
                memcpy(mTruePostScript, trueBytes, (size_t)trueLength);
                mTrueLength = (SInt32)trueLength;
            }
            if (falseLength > 0) {
                mFalsePostScript = mPostScriptBlock + trueLength;
                memcpy(mFalsePostScript, falseBytes, (size_t)falseLength);
                mFalseLength = (SInt32)falseLength;
            }
        }
    }
}

PPDXBooleanControl::~PPDXBooleanControl()
{
    // After a rebuild from settings the pointer refers to a member of this object, which must not
    // be deleted.
    if (mTrueText != &mKeptTrueText)
        delete mTrueText;
    if (mFalseText != &mKeptFalseText)
        delete mFalseText;
    // With a common block the two body pointers lie inside it and must not be freed singly.
    // Otherwise each is a block of its own or NULL, which free accepts.
    if (mPostScriptBlock != NULL) {
        free(mPostScriptBlock);
    } else {
        free(mTruePostScript);
        free(mFalsePostScript);
    }
}

// Stops at the first failure and returns its status; items added before that are not taken back.
// Absent texts and empty bodies are not written, and the constructor reads their absence as NULL.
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

// With out NULL only the needed length is returned, so a caller can measure first and then fill. A
// side without a body still gives a framed feature holding a single line feed.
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

// NULL when the PPD gave no text for this side, so callers need a fallback; the same holds for
// FalseDisplayText.
char const* PPDXBooleanControl::TrueDisplayText() const
{
    return mTrueText ? (char const*)*mTrueText : NULL;
}

char const* PPDXBooleanControl::FalseDisplayText() const
{
    return mFalseText ? (char const*)*mFalseText : NULL;
}
