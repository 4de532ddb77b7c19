// The PostScript every kind of control produces: the DSC framing, the two
// passes (length, then fill) and the placeholder injection.
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXFloatRangeControl.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"

namespace {

// The keyword is handed on unchanged, so a case can pass NULL to get a control that generates
// nothing. Each length is taken from its string, which makes an empty string a body of length 0.
// The labels "On" and "Off" differ from the option words "True" and "False" that the cases expect,
// so a label that slipped into the frame would fail them.
std::unique_ptr<PPDXControl> MakeBoolean(char const* keyword, bool value, std::string const& truePS,
                                         std::string const& falsePS)
{
    ScopedName name("Duplex");
    PointerList flags;
    return std::unique_ptr<PPDXControl>(new PPDXBooleanControl(
        keyword, name, flags, true, new CString("On"), PSBytes(truePS), (long)truePS.size(), new CString("Off"),
        PSBytes(falsePS), (long)falsePS.size(), value));
}

// How an item gets selected depends on the kind of popup. With multi false, defaultKw names the
// selected item, and NULL leaves none selected. The multi-select case passes NULL and marks its
// selected items through the last argument of MakeItem instead.
std::unique_ptr<PPDXControl> MakePopup(bool multi, std::vector<_PopupItem*> const& items, char const* defaultKw)
{
    ScopedName name("Paper");
    PointerList flags;
    PointerList list;
    for (_PopupItem* item : items)
        list.PushBack(item);
    return std::unique_ptr<PPDXControl>(new PPDXPopupControl("*PageSize", name, flags, true, multi, list,
                                                             defaultKw ? new CString(defaultKw) : NULL));
}

// The value shows up in two places: as the option word of the frame and in the body, where it
// replaces the placeholder. With 40, "<n>" becomes "40"; with an empty ps only the option word
// carries it.
std::unique_ptr<PPDXControl> MakeRange(long value, std::string const& ps)
{
    ScopedName name("Copies");
    PointerList flags;
    long const length = (long)ps.size();
    return std::unique_ptr<PPDXControl>(
        new PPDXRangeControl("*NVCopies", name, flags, PSBytes(ps), length, 0, 100, 5, value, true));
}

// NULL notes and empty notes are different inputs: NULL makes the control produce nothing at all,
// while "" still produces a frame with an empty option. Without PostScript the keyword decides
// which comment line forms the body, so "*Notes1" gives "%%NUVCustom1: " and "*Instruc" gives
// "%%NUVCustom3: ".
std::unique_ptr<PPDXControl> MakeNote(char const* keyword, char const* notes, std::string const& ps,
                                      JobNoteFlag flags = 0)
{
    ScopedName name("Note");
    PointerList noFlags;
    long const length = (long)ps.size();
    return std::unique_ptr<PPDXControl>(new PPDXJobNote(keyword, name, noFlags, PSBytes(ps), length,
                                                        notes ? new CString(notes) : NULL,
                                                        new CString("ISOLatin1"), true, 255, flags, 0));
}

// The table holds a function that builds the control, not the control itself. A vector copies its
// elements out of the initializer list, and a unique_ptr member could not be copied. An empty
// expected string means no output at all, not even a frame.
struct FramingCase {
    char const* label;
    std::function<std::unique_ptr<PPDXControl>()> make;
    std::string expected;
};

} // namespace

TEST(ControlFraming, EveryKindFramesItsFeatureInTwoAgreeingPasses)
{
    std::vector<FramingCase> const cases = {
        {"boolean true", [] { return MakeBoolean("*NVDuplex", true, "<</Duplex true>> setpagedevice\n", ""); },
         Feature("*NVDuplex", "True", "<</Duplex true>> setpagedevice\n")},
        {"boolean false without PostScript has an empty body line",
         [] { return MakeBoolean("*NVDuplex", false, "x\n", ""); }, Feature("*NVDuplex", "False", "")},
        {"boolean body without line end runs into the end line",
         [] { return MakeBoolean("*NVDuplex", true, "body", ""); },
         "%%BeginFeature: *NVDuplex True\nbody%%EndFeature\n"},
        {"boolean without keyword gives nothing", [] { return MakeBoolean(NULL, true, "x\n", ""); }, ""},
        {"popup frames the selected item",
         [] {
             auto popup = MakePopup(false, {MakeItem("A4", "A4", "a4\n"), MakeItem("Letter", "Letter", "letter\n")},
                                    "Letter");
             return popup;
         },
         Feature("*PageSize", "Letter", "letter\n")},
        {"popup item without PostScript", [] { return MakePopup(false, {MakeItem("A4", "A4", "")}, "A4"); },
         Feature("*PageSize", "A4", "")},
        {"popup with nothing selected gives nothing",
         [] { return MakePopup(false, {MakeItem("A4", "A4", "a4\n")}, NULL); }, ""},
        {"multi-select popup frames every selected item",
         [] {
             // Two of the three items are marked as selected. Each gets a complete frame of its
             // own, in list order, and B leaves no trace between them.
             return MakePopup(true,
                              {MakeItem("A", "A", "a\n", true), MakeItem("B", "B", "b\n"),
                               MakeItem("C", "C", "c\n", true)},
                              NULL);
         },
         Feature("*PageSize", "A", "a\n") + Feature("*PageSize", "C", "c\n")},
        {"range injects its value", [] { return MakeRange(40, "<</NumCopies <n>>> setpagedevice\n"); },
         Feature("*NVCopies", "40", "<</NumCopies 40>> setpagedevice\n")},
        {"range without PostScript", [] { return MakeRange(15, ""); }, Feature("*NVCopies", "15", "")},
        {"float range prints its whole part",
         [] {
             PointerList flags;
             ScopedName name("Scale");
             // The concrete type is kept until SetValue has been called, then ownership moves to a
             // base pointer through release. The 10 is the length of "<v> scale\n". The value 2.75
             // is cut to 2 and not rounded to 3, both in the option word and in the body.
             auto range = std::unique_ptr<PPDXFloatRangeControl>(new PPDXFloatRangeControl(
                 "*NVScale", name, flags, PSBytes("<v> scale\n"), 10, 0, 10, 0, 2, true));
             range->SetValue(2.75f);
             return std::unique_ptr<PPDXControl>(range.release());
         },
         Feature("*NVScale", "2", "2 scale\n")},
        {"job note as a comment line", [] { return MakeNote("*Notes1", "abc", ""); },
         Feature("*Notes1", "abc", "%%NUVCustom1: abc\n")},
        {"job note injected into its PostScript", [] { return MakeNote("*Acct", "abc", "(<t>) setaccount\n"); },
         Feature("*Acct", "abc", "(abc) setaccount\n")},
        {"job note with empty notes", [] { return MakeNote("*Instruc", "", ""); },
         Feature("*Instruc", "", "%%NUVCustom3: \n")},
        {"job note without notes gives nothing", [] { return MakeNote("*Notes1", NULL, ""); }, ""},
        {"special option hands out its PostScript unframed",
         [] {
             PointerList flags;
             ScopedName name("Special");
             // This value must not turn up in the output: the expected text is just the three
             // bytes "raw", with neither frame nor line feed.
             char value[] = "yes";
             return std::unique_ptr<PPDXControl>(
                 new PPDXSpecialOption("*NVSpecial", name, flags, value, PSBytes("raw"), 3, false));
         },
         "raw"},
    };
    for (FramingCase const& c : cases) {
        SCOPED_TRACE(c.label);
        // The control is built inside the trace scope, so a failure while building it is reported
        // with the case's label too.
        std::unique_ptr<PPDXControl> control = c.make();
        EXPECT_EQ(c.expected, TwoPassPostScript(*control));
        // A second round gives the same bytes (cached PostScript is reused).
        EXPECT_EQ(c.expected, TwoPassPostScript(*control));
    }
}

TEST(ControlFraming, GenerateWithoutBufferOnlyMeasures)
{
    // The control's own PostScript is empty; the body and the option are passed in by the call,
    // and only the keyword "*K" comes from the control.
    auto control = MakeBoolean("*K", true, "", "");
    unsigned char body[] = "line\n";
    long const length = control->GeneratePSOutputData(NULL, body, 5, "Opt", true);
    // The terms are "%%BeginFeature: ", the keyword, a space, the option, a line feed, the body
    // and "%%EndFeature\n", 41 bytes in all.
    EXPECT_EQ((long)(16 + 2 + 1 + 3 + 1 + 5 + 13), length);
    // One byte more than the measured length serves as a guard. A terminating NUL or any overrun
    // by one would overwrite its 0xAB.
    std::vector<unsigned char> out((size_t)length + 1, 0xAB);
    EXPECT_EQ(length, control->GeneratePSOutputData(out.data(), body, 5, "Opt", true));
    EXPECT_EQ(0xAB, out[(size_t)length]) << "nothing beyond the length (no NUL)";
    EXPECT_EQ(Feature("*K", "Opt", "line\n"), std::string((char*)out.data(), (size_t)length));
    // Not framed: the body alone, or one line feed for none.
    EXPECT_EQ(5, control->GeneratePSOutputData(NULL, body, 5, "Opt", false));
    EXPECT_EQ(1, control->GeneratePSOutputData(NULL, NULL, 0, "Opt", false));
    // A negative length counts as no body even though the pointer is valid, so the result is again
    // the single line feed.
    EXPECT_EQ(1, control->GeneratePSOutputData(NULL, body, -3, "Opt", false));
}

// A pair "<<" is skipped as a dictionary opener, and the next lone '<' starts the placeholder. In
// "<<<v> end" the first two characters stay, "<v>" becomes "7", and the result is "<<7 end".
TEST(ControlFraming, InjectReplacesTheFirstSinglePlaceholder)
{
    struct Case {
        char const* postScript;
        char const* text;
        char const* expected;
    } const cases[] = {
        {"<</V <x>>> setpagedevice", "42", "<</V 42>> setpagedevice"},  // one-letter placeholder
        {"<< /A 1 >>", "42", "<< /A 1 >>42"},                           // "<<" is not a placeholder
        {"no placeholder here", "42", "no placeholder here42"},         // none appends
        {"<<<v> end", "7", "<<7 end"},                                  // a third '<' opens one
        {"open <v and no close", "9", "open 9"},                        // runs to the end
        {"<a> and <b>", "1", "1 and <b>"},                              // only the first
        {"<v>", "", ""},                                                // empty text
    };
    auto control = MakeBoolean("*K", true, "", "");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.postScript);
        unsigned char* result = NULL;
        // Inject allocates the result and the caller releases it with free. The comparison goes by
        // the returned length, so it does not depend on a terminating NUL.
        long const length = control->Inject("*K", (unsigned char const*)c.postScript, (long)strlen(c.postScript),
                                            c.text, result);
        ASSERT_TRUE(result != NULL);
        EXPECT_EQ(std::string(c.expected), std::string((char*)result, (size_t)length));
        free(result);
    }
    // The pointer starts out non-null to prove that Inject resets it when it has nothing to
    // return. Missing PostScript, a length of 0, a NULL keyword and a NULL text all give 0. Empty
    // text is different: "<v>" with "" also has length 0 but still returns a buffer.
    unsigned char* result = (unsigned char*)1;
    EXPECT_EQ(0, control->Inject("*K", NULL, 3, "x", result));
    EXPECT_EQ(NULL, result);
    EXPECT_EQ(0, control->Inject("*K", (unsigned char const*)"abc", 0, "x", result));
    EXPECT_EQ(0, control->Inject(NULL, (unsigned char const*)"abc", 3, "x", result));
    EXPECT_EQ(0, control->Inject("*K", (unsigned char const*)"abc", 3, NULL, result));
}

TEST(ControlFraming, ControlFlagsAndReservedKeywords)
{
    ScopedName name("X");
    PointerList flags = Flags({"Command", "MacKRT"});
    PPDXBooleanControl control("*K", name, flags, true, NULL, NULL, 0, NULL, NULL, 0, false);
    EXPECT_EQ(2, control.ControlFlagCount());
    EXPECT_TRUE(control.IsCommand());
    EXPECT_TRUE(control.IsMacKRT());
    EXPECT_FALSE(control.IsSetup());
    // FirstControlFlag starts a walk that NextControlFlag continues in list order. The control
    // remembers the position between calls, so the order of these three lines matters, and NULL
    // marks the end.
    EXPECT_STREQ("Command", control.FirstControlFlag());
    EXPECT_STREQ("MacKRT", control.NextControlFlag());
    EXPECT_EQ(NULL, control.NextControlFlag());

    EXPECT_FALSE(PPDXControl::ValidKeyword(NULL));
    EXPECT_FALSE(PPDXControl::ValidKeyword("*NV_PROP_WATERMARK"));
    EXPECT_FALSE(PPDXControl::ValidKeyword("*NVTonalis"));
    // One extra letter after a reserved keyword makes it valid again, so reserved words are
    // compared whole and not as prefixes.
    EXPECT_TRUE(PPDXControl::ValidKeyword("*NV_PROP_WATERMARKS"));
    EXPECT_TRUE(PPDXControl::ValidKeyword("*PageSize"));
}
