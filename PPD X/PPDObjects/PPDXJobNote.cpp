/*
 * Carries a text typed for a job, such as a note or a password, into the job's PostScript. The
 * text goes into the control's stored PostScript or, when there is none, into a comment line built
 * by BuildPDLString(); the result is cached until the text changes. Secret notes have their text
 * and cached body wiped before release, and their current text is left out of Save(). All notes
 * share one reference-counted text converter, taken by each constructor and given back by the
 * destructor.
 */
#include "PPDXJobNote.h"

#include <stdlib.h>
#include <string.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"
#include "TextConverter.h"

TextConverter* PPDXJobNote::mOutConverter = NULL;
long PPDXJobNote::mOutConverterRefs = 0;

namespace {

// The most bytes of the text that go into the feature's body, without the terminator.
long const kMaxBodyText = 511;

// Clears a text's bytes before the string is freed, so that a secret does not
// linger in freed memory.
void WipeText(CString* text)
{
    if (text == NULL)
        return;
    char const* bytes = *text;
    if (bytes != NULL)
        memset(const_cast<char*>(bytes), 0, text->Size());
}

void WipeBytes(unsigned char* bytes, SInt32 length)
{
    if (bytes != NULL && length > 0)
        memset(bytes, 0, (size_t)length);
}

} // namespace

// The first note decides the encodings. While the converter lives, later notes only raise the
// count and their language is not looked at. Two notes bring the count to 2, and the converter is
// deleted when the second one goes.
void PPDXJobNote::AcquireConverter(CString const* language)
{
    if (mOutConverter != NULL) {
        ++mOutConverterRefs;
        return;
    }
    unsigned long source = TextConverter::GetCurrentEncoding();
    char const* name = (language != NULL && (char const*)*language != NULL) ? (char const*)*language : "";
    unsigned long const destination = TextConverter::LanguageStringToEncoding(name);
    mOutConverter = new TextConverter(source, destination);
    mOutConverterRefs = 1;
}

void PPDXJobNote::ReleaseConverter()
{
    if (mOutConverterRefs > 0 && --mOutConverterRefs == 0) {
        delete mOutConverter;
        mOutConverter = NULL;
    }
}

PPDXJobNote::PPDXJobNote()
    : PPDXControl(), mNotes(NULL), mMaxLength(0), mMinLength(0), mFlags(0), mDefaultNotes(NULL), mNotesOn(false),
      mCachedPostScript(NULL), mCachedLength(0)
{
    SetType(kJobNoteControl);
    AcquireConverter(NULL);
}

// Takes over defaultNotes and language, so both must come from new and the caller must not use
// them afterwards.
PPDXJobNote::PPDXJobNote(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                         unsigned char* postScript, long const& postScriptLength, CString* defaultNotes,
                         CString* language, bool const& visible, long const& maxLength, JobNoteFlag const& flags,
                         long const& minLength)
    : PPDXControl(keyword, localizedName, controlFlags, postScript, postScriptLength, visible), mNotes(NULL),
      mMaxLength((SInt32)maxLength), mMinLength((SInt32)minLength), mFlags(flags), mDefaultNotes(defaultNotes),
      mNotesOn(false), mCachedPostScript(NULL), mCachedLength(0)
{
    SetType(kJobNoteControl);
    // The converter reads the language, so this has to come before the delete.
    AcquireConverter(language);
    delete language;
    // The notes get a copy of their own, because the current and the default text are freed
    // separately.
    if (mDefaultNotes != NULL)
        mNotes = new CString(*mDefaultNotes);
}

// Deletes the language it is given; the overload that takes a reference leaves the string to its
// caller.
PPDXJobNote::PPDXJobNote(Settings& settings, long const& id, CString* language)
    : PPDXControl(settings, id), mNotes(NULL), mMaxLength(0), mMinLength(0), mFlags(0), mDefaultNotes(NULL),
      mNotesOn(false), mCachedPostScript(NULL), mCachedLength(0)
{
    SetType(kJobNoteControl);
    AcquireConverter(language);
    delete language;
    ReadState(settings, id);
}

PPDXJobNote::PPDXJobNote(Settings& settings, long const& id, CString const& language)
    : PPDXControl(settings, id), mNotes(NULL), mMaxLength(0), mMinLength(0), mFlags(0), mDefaultNotes(NULL),
      mNotesOn(false), mCachedPostScript(NULL), mCachedLength(0)
{
    SetType(kJobNoteControl);
    AcquireConverter(&language);
    ReadState(settings, id);
}

// For constructors only: the string pointers are overwritten without being freed. Numbers start at
// zero, and the flags change only when their item can be read.
void PPDXJobNote::ReadState(Settings& settings, long const& id)
{
    SInt32 const itemId = (SInt32)id;
    mNotes = GetSettingsString(settings, kPPDTagJobNoteText, itemId);
    mDefaultNotes = GetSettingsString(settings, kPPDTagJobNoteDefault, itemId);
    PPDStateReadSInt32(settings, kPPDTagJobNoteMaxLen, itemId, mMaxLength);
    PPDStateReadSInt32(settings, kPPDTagJobNoteMinLen, itemId, mMinLength);
    SInt32 flags = 0;
    if (PPDStateReadSInt32(settings, kPPDTagJobNoteFlags, itemId, flags))
        mFlags = (JobNoteFlag)flags;
    PPDStateReadBool(settings, kPPDTagJobNoteOn, itemId, mNotesOn);
}

PPDXJobNote::~PPDXJobNote()
{
    DropNotes();
    delete mDefaultNotes;
    DropCachedPostScript();
    ReleaseConverter();
}

void PPDXJobNote::DropNotes()
{
    // IsSecret() is asked at the time of the drop, and the wipe must come before the delete, while
    // the bytes still belong to the string.
    if (IsSecret())
        WipeText(mNotes);
    delete mNotes;
    mNotes = NULL;
}

void PPDXJobNote::DropCachedPostScript()
{
    // The wipe needs the length, so that is reset only at the end.
    if (IsSecret())
        WipeBytes(mCachedPostScript, mCachedLength);
    free(mCachedPostScript);
    mCachedPostScript = NULL;
    mCachedLength = 0;
}

char const* PPDXJobNote::GetNotes() const
{
    return mNotes ? (char const*)*mNotes : NULL;
}

char const* PPDXJobNote::GetDefaultNotes() const
{
    return mDefaultNotes ? (char const*)*mDefaultNotes : NULL;
}

void PPDXJobNote::SetNotes(char const* notes)
{
    // The cached body was built from the old text.
    DropCachedPostScript();
    // Copy first: the text may lie inside the notes being replaced.
    CString* fresh = new CString(notes);
    DropNotes();
    mNotes = fresh;
}

// SetNotes() copies the text, so the default stays intact for the next reset.
void PPDXJobNote::ResetToDefaultValue()
{
    SetNotes(GetDefaultNotes());
}

// Unlike the base method, this never tests for orphans: a visible note without a parent is shown
// by default. The remaining options show hidden notes as well.
bool PPDXJobNote::OkayToDisplay(_DISPLAY_OPTIONS_ const& option)
{
    if (option == kDisplayDefault || option == kDisplayIncludeOrphans)
        return IsVisible();
    return true;
}

// Builds the body for a note without stored PostScript. The flags are tested before the keyword,
// and the resume flag wins when both are set. Keywords are compared with their leading asterisk.
void PPDXJobNote::BuildPDLString(char const* text)
{
    DropCachedPostScript();
    if (text == NULL)
        text = "";
    char const* prefix = NULL;
    char const* keyword = Keyword();
    if (mFlags & kJobNoteResume)
        prefix = "%%PersPassword: ";
    else if (mFlags & kJobNoteMember)
        prefix = "%%DeptPassword: ";
    else if (keyword != NULL && strcmp(keyword, "*Notes1") == 0)
        prefix = "%%NUVCustom1: ";
    else if (keyword != NULL && strcmp(keyword, "*Notes2") == 0)
        prefix = "%%NUVCustom2: ";
    else if (keyword != NULL && strcmp(keyword, "*Instruc") == 0)
        prefix = "%%NUVCustom3: ";

    size_t length = 0;
    unsigned char* bytes = NULL;
    if (prefix != NULL) {
        size_t const prefixLength = strlen(prefix);
        size_t const textLength = strlen(text);
        // The prefix, the text and a line feed, with no terminator. For "*Notes1" and the text
        // "Hi" that is 14 + 2 + 1 = 17 bytes.
        length = prefixLength + textLength + 1;
        bytes = (unsigned char*)malloc(length);
        if (bytes == NULL)
            return;
        memcpy(bytes, prefix, prefixLength);
        memcpy(bytes + prefixLength, text, textLength);
        bytes[length - 1] = '\n';
    } else {
        // A note with no known prefix gets this fixed body, and its text is not used here.
        // Subtracting 1 leaves out the terminating NUL.
        static char const kEmpty[] = "%%EmptyOption\n\n";
        length = sizeof(kEmpty) - 1;
        bytes = (unsigned char*)malloc(length);
        if (bytes == NULL)
            return;
        memcpy(bytes, kEmpty, length);
    }
    mCachedPostScript = bytes;
    mCachedLength = (SInt32)length;
}

long PPDXJobNote::PostScript(unsigned char* out)
{
    char const* notes = GetNotes();
    // Only a missing text prints nothing; an empty one is still framed.
    if (notes == NULL || Keyword() == NULL)
        return 0;
    if (mCachedPostScript == NULL) {
        size_t const notesLength = strlen(notes);
        // Only the body is cut; the feature line below gets the whole text. A note of 600 bytes
        // gives 511 to the body and 600 to the option.
        size_t const cutLength = notesLength > (size_t)kMaxBodyText ? (size_t)kMaxBodyText : notesLength;
        char* cut = (char*)malloc(cutLength + 1);
        // Without a scratch buffer the feature is framed with an empty body. Nothing is cached, so
        // the next call tries again.
        if (cut == NULL)
            return GeneratePSOutputData(out, NULL, 0, notes, true);
        memcpy(cut, notes, cutLength);
        cut[cutLength] = 0;
        // Asks the base class for the length of the stored PostScript. The full name is needed,
        // since a plain call would run this override again.
        long const length = PPDXControl::PostScript(NULL);
        if (length > 0) {
            unsigned char* injected = NULL;
            long const injectedLength = Inject(Keyword(), StoredPostScript(), length, cut, injected);
            // The cache takes over the malloc'd result. If there is none, the length must be 0 to
            // match the NULL body.
            mCachedPostScript = injected;
            mCachedLength = injected ? (SInt32)injectedLength : 0;
        } else {
            BuildPDLString(cut);
        }
        // Clears the scratch copy for every note, secret or not. The cached body keeps its text
        // until DropCachedPostScript().
        memset(cut, 0, cutLength);
        free(cut);
    }
    return GeneratePSOutputData(out, mCachedPostScript, mCachedLength, notes, true);
}

short PPDXJobNote::Save(Settings& settings, long const& id)
{
    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    SInt32 const itemId = (SInt32)id;
    if ((status = PPDStateAddByte(settings, kPPDTagJobNoteMarker, itemId, true)) != 0)
        return status;
    // A secret never goes into the saved state.
    if (!IsSecret() && GetNotes() != NULL &&
        (status = PPDStateAddText(settings, kPPDTagJobNoteText, itemId, GetNotes())) != 0)
        return status;
    if (GetDefaultNotes() != NULL &&
        (status = PPDStateAddText(settings, kPPDTagJobNoteDefault, itemId, GetDefaultNotes())) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagJobNoteMaxLen, itemId, mMaxLength)) != 0)
        return status;
    if ((status = PPDStateAddSInt32(settings, kPPDTagJobNoteMinLen, itemId, mMinLength)) != 0)
        return status;
    // A local UInt32 fixes the stored size at four bytes, the width ReadState() reads back.
    UInt32 flags = mFlags;
    if ((status = PPDStateAdd(settings, kPPDTagJobNoteFlags, itemId, &flags, (SInt32)sizeof(flags))) != 0)
        return status;
    return PPDStateAddByte(settings, kPPDTagJobNoteOn, itemId, mNotesOn);
}

// Brings back the text alone; default, limits, flags and the on state stay. The old text goes
// first, so it is lost even when the state holds none, as with a secret note. The result is always
// success.
short PPDXJobNote::Restore(Settings& settings, long const& id)
{
    DropNotes();
    mNotes = GetSettingsString(settings, kPPDTagJobNoteText, (SInt32)id);
    // The next PostScript() call must build its body from the restored text.
    DropCachedPostScript();
    return 0;
}
