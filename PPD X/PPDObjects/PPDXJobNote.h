// A free-text field that travels with the job: a note, an instruction, an
// account name or a password.
//
// Notes flagged Password, Resume or Member are secrets: they are never
// written to the saved state, never logged, and their buffers are cleared
// before they are freed. They reach the job only as its PostScript.
#ifndef PPDX_JOB_NOTE_H
#define PPDX_JOB_NOTE_H

#include "PPDXControl.h"

class TextConverter;

typedef UInt32 JobNoteFlag;

enum : UInt32 {
    kJobNoteAlpha = 0x1,
    kJobNoteNumeric = 0x2,
    kJobNoteDecimal = 0x4,
    kJobNoteRequired = 0x8,
    kJobNoteRemembered = 0x10,
    kJobNotePassword = 0x20,
    kJobNoteAlwaysDisplay = 0x40,
    kJobNoteResume = 0x80,
    kJobNoteMember = 0x100,
    kJobNoteOnOffSwitch = 0x200,
    kJobNoteLengthReq = 0x400,
    kJobNoteSecPrint = 0x800,
    kJobNoteCommand = 0x1000,
    kJobNoteSpace = 0x2000,
    kJobNoteNegative = 0x4000,
    kJobNoteEncrypt = 0x8000,
    kJobNoteMultiSpace = 0x10000,
    kJobNoteMultiComma = 0x20000,
    kJobNoteLCD = 0x40000,
    kJobNoteHyphen = 0x80000,
    kJobNoteTwoCharField = 0x100000,
    kJobNoteNoComma = 0x200000,
    kJobNoteMinLength = 0x400000,

    kJobNoteTextKinds = 0x36007,
    kJobNoteSecretKinds = kJobNotePassword | kJobNoteResume | kJobNoteMember
};

class PPDXJobNote : public PPDXControl {
public:
    PPDXJobNote();
    // Takes over the PostScript (malloc'd), the default notes and the
    // language text (a CString of its own, deleted by the job note).
    PPDXJobNote(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                unsigned char* postScript, long const& postScriptLength, CString* defaultNotes, CString* language,
                bool const& visible, long const& maxLength, JobNoteFlag const& flags, long const& minLength);
    PPDXJobNote(Settings& settings, long const& id, CString* language);
    // The same, with a language text that stays the caller's (a document
    // reads it once for all of its job notes).
    PPDXJobNote(Settings& settings, long const& id, CString const& language);
    virtual ~PPDXJobNote();

    virtual bool OkayToDisplay(_DISPLAY_OPTIONS_ const& option);
    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id);

    char const* GetNotes() const;
    char const* GetDefaultNotes() const;
    void SetNotes(char const* notes);
    void SetNotesOnValue(bool on) { mNotesOn = on; }
    bool GetNotesOnValue() const { return mNotesOn; }

    long MaxLength() const { return mMaxLength; }
    long MinLength() const { return mMinLength; }
    JobNoteFlag Flags() const { return mFlags; }

    bool IsAlpha() const { return (mFlags & kJobNoteAlpha) != 0; }
    bool IsNumeric() const { return (mFlags & kJobNoteNumeric) != 0; }
    bool IsDecimal() const { return (mFlags & kJobNoteDecimal) != 0; }
    bool IsRequired() const { return (mFlags & kJobNoteRequired) != 0; }
    bool Remember() const { return (mFlags & kJobNoteRemembered) != 0; }
    bool IsPassword() const { return (mFlags & kJobNotePassword) != 0; }
    bool AlwaysDisplay() const { return (mFlags & kJobNoteAlwaysDisplay) != 0; }
    bool Resume() const { return (mFlags & kJobNoteResume) != 0; }
    bool IsMember() const { return (mFlags & kJobNoteMember) != 0; }
    bool IsOnOffSwitch() const { return (mFlags & kJobNoteOnOffSwitch) != 0; }
    bool IsLengthReq() const { return (mFlags & kJobNoteLengthReq) != 0; }
    bool IsSecPrint() const { return (mFlags & kJobNoteSecPrint) != 0; }
    bool IsSpace() const { return (mFlags & kJobNoteSpace) != 0; }
    bool IsNegative() const { return (mFlags & kJobNoteNegative) != 0; }
    bool IsEncrypt() const { return (mFlags & kJobNoteEncrypt) != 0; }
    bool IsMultiSpace() const { return (mFlags & kJobNoteMultiSpace) != 0; }
    bool IsMultiComma() const { return (mFlags & kJobNoteMultiComma) != 0; }
    bool IsLCD() const { return (mFlags & kJobNoteLCD) != 0; }
    bool IsHyphen() const { return (mFlags & kJobNoteHyphen) != 0; }
    bool IsTwoCharFields() const { return (mFlags & kJobNoteTwoCharField) != 0; }
    bool IsNoComma() const { return (mFlags & kJobNoteNoComma) != 0; }
    bool IsAnyText() const { return (mFlags & kJobNoteTextKinds) == 0; }
    // Password, Resume or Member: the notes are a secret.
    bool IsSecret() const { return (mFlags & kJobNoteSecretKinds) != 0; }

    void BuildPDLString(char const* text);

private:
    void DropCachedPostScript();
    void DropNotes();
    static void AcquireConverter(CString const* language);
    void ReadState(Settings& settings, long const& id);
    static void ReleaseConverter();

    CString* mNotes;
    SInt32 mMaxLength;
    SInt32 mMinLength;
    JobNoteFlag mFlags;
    CString* mDefaultNotes;
    bool mNotesOn;
    unsigned char* mCachedPostScript;
    SInt32 mCachedLength;

    static TextConverter* mOutConverter;
    static long mOutConverterRefs;
};

#endif
