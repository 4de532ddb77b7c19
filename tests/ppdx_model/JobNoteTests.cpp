// Job notes: their PostScript bodies, texts, display rule and secrets.
#include <memory>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXJobNote.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

namespace {

// Leaving `ps` empty passes NULL PostScript, which makes the note choose a comment body itself. A
// NULL `defaultNotes` gives a note without any text. The name is released on return, so the note
// has to hold it on its own.
std::unique_ptr<PPDXJobNote> Note(char const* keyword, char const* defaultNotes, JobNoteFlag flags,
                                  std::string const& ps = "", bool visible = true)
{
    ScopedName name("Note");
    PointerList noFlags;
    long const length = (long)ps.size();
    return std::unique_ptr<PPDXJobNote>(new PPDXJobNote(keyword, name, noFlags, PSBytes(ps), length,
                                                        defaultNotes ? new CString(defaultNotes) : NULL,
                                                        new CString("ISOLatin1"), visible, 255, flags, 0));
}

} // namespace

// The flags are looked at before the keyword, and Resume wins when both flags are set. The
// password flag alone picks no body, so *Notes1 keeps its NUVCustom1 line. A keyword that matches
// nothing prints the EmptyOption line without the note text.
TEST(JobNote, CommentBodyChosenByFlagsThenKeyword)
{
    struct Case {
        char const* keyword;
        JobNoteFlag flags;
        char const* body;
    } const cases[] = {
        {"*Acct", kJobNoteResume | kJobNoteMember, "%%PersPassword: abc\n"},  // Resume before Member
        {"*Acct", kJobNoteMember, "%%DeptPassword: abc\n"},
        {"*Notes1", 0, "%%NUVCustom1: abc\n"},
        {"*Notes2", 0, "%%NUVCustom2: abc\n"},
        {"*Instruc", 0, "%%NUVCustom3: abc\n"},
        {"*Other", 0, "%%EmptyOption\n\n"},
        {"*Notes1", kJobNotePassword, "%%NUVCustom1: abc\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.body);
        auto note = Note(c.keyword, "abc", c.flags);
        EXPECT_EQ(Feature(c.keyword, "abc", c.body), TwoPassPostScript(*note));
    }
}

TEST(JobNote, BodyTextIsCutAt511BytesButTheOptionKeepsItAll)
{
    std::string const longText(600, 'n');
    auto comment = Note("*Notes1", longText.c_str(), 0);
    EXPECT_EQ(Feature("*Notes1", longText, "%%NUVCustom1: " + longText.substr(0, 511) + "\n"),
              TwoPassPostScript(*comment));

    // A note with its own PostScript puts the text in place of <x> and uses no comment body; the
    // same limit of 511 bytes applies to the inserted text.
    auto injected = Note("*Acct", longText.c_str(), 0, "(<x>) set\n");
    EXPECT_EQ(Feature("*Acct", longText, "(" + longText.substr(0, 511) + ") set\n"), TwoPassPostScript(*injected));
}

TEST(JobNote, NotesDefaultsAndCache)
{
    auto note = Note("*Notes1", "default", 0);
    EXPECT_STREQ("default", note->GetNotes());
    EXPECT_EQ(Feature("*Notes1", "default", "%%NUVCustom1: default\n"), TwoPassPostScript(*note));
    note->SetNotes("changed");
    EXPECT_STREQ("default", note->GetDefaultNotes());
    // PostScript was already produced for "default" above, so this fails if the earlier result is
    // reused after SetNotes.
    EXPECT_EQ(Feature("*Notes1", "changed", "%%NUVCustom1: changed\n"), TwoPassPostScript(*note));
    // The argument points into the note's own storage, so SetNotes must copy it before freeing the
    // old text. The second call passes a pointer two bytes in, which turns "changed" into "anged".
    note->SetNotes(note->GetNotes());  // its own text
    EXPECT_STREQ("changed", note->GetNotes());
    note->SetNotes(note->GetNotes() + 2);  // a part of it
    EXPECT_STREQ("anged", note->GetNotes());
    note->ResetToDefaultValue();
    EXPECT_STREQ("default", note->GetNotes());
    // NULL removes the text, and a note without text prints nothing, just like one built without a
    // default.
    note->SetNotes(NULL);
    EXPECT_EQ(0, note->PostScript(NULL));

    auto empty = Note("*Notes1", NULL, 0);
    EXPECT_EQ(NULL, empty->GetNotes());
    EXPECT_EQ(0, empty->PostScript(NULL));
}

// A visible note is shown without a parent, and a hidden one stays hidden although it has one.
// Only the options that include hidden controls reveal it; including orphans does not.
TEST(JobNote, DisplayIgnoresParents)
{
    auto visibleOrphan = Note("*N", "x", 0, "", true);
    auto hidden = Note("*N", "x", 0, "", false);
    auto parent = Note("*P", "x", 0);
    hidden->SetParent(parent.get());
    EXPECT_TRUE(visibleOrphan->OkayToDisplay(kDisplayDefault));
    EXPECT_FALSE(hidden->OkayToDisplay(kDisplayDefault));
    EXPECT_FALSE(hidden->OkayToDisplay(kDisplayIncludeOrphans));
    EXPECT_TRUE(hidden->OkayToDisplay(kDisplayIncludeHidden));
    EXPECT_TRUE(hidden->OkayToDisplay(kDisplayAll));
}

TEST(JobNote, SecretNotesNeverReachTheSavedState)
{
    // Each of these flags is enough on its own to make a note secret.
    JobNoteFlag const secrets[] = {kJobNotePassword, kJobNoteResume, kJobNoteMember};
    for (JobNoteFlag flag : secrets) {
        SCOPED_TRACE(flag);
        auto note = Note("*Pass", "dflt", flag);
        note->SetNotes("s3cret");
        EXPECT_TRUE(note->IsSecret());
        Settings store;
        ASSERT_EQ(0, note->Save(store, 5001));
        long size = 0;
        EXPECT_EQ(-5751, store.Get(kPPDTagJobNoteText, 5001, NULL, size));
        // Nothing in the store holds the secret.
        unsigned long tag = 0;
        long id = 0, attributes = 0;
        // The walk covers all entries, whatever their tag, so the secret is also found if it was
        // saved under an unexpected one. The size from First or Next sets the buffer for Get.
        for (OSStatus s = store.First(tag, id, size, attributes); s == 0; s = store.Next(tag, id, size, attributes)) {
            std::string bytes((size_t)size, 0);
            store.Get(tag, id, &bytes[0], size);
            EXPECT_EQ(std::string::npos, bytes.find("s3cret")) << "tag " << tag;
        }
        // The flag and the default survive the round trip, but the current text comes back as NULL
        // and does not fall back to the default. Restore must succeed and still leave it NULL.
        PPDXJobNote rebuilt(store, 5001, NULL);
        EXPECT_EQ(NULL, rebuilt.GetNotes());
        EXPECT_STREQ("dflt", rebuilt.GetDefaultNotes());
        EXPECT_EQ(flag, rebuilt.Flags());
        EXPECT_EQ(0, rebuilt.PostScript(NULL));
        EXPECT_EQ(0, rebuilt.Restore(store, 5001));
        EXPECT_EQ(NULL, rebuilt.GetNotes());
    }
}
