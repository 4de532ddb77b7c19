// The image-shift model: what it reads from the PPD, unit conversion,
// clamping and formatting, the PostScript entries and ticket items it writes,
// and its summary.
#include <gtest/gtest.h>

#include <math.h>

#include "DeliverableIdentity.h"
#include "ImageShiftData.h"
#include "ImageShiftTestSupport.h"
#include "NUVJobTicket.h"
#include "PPDXControls.h"
#include "PPDXRangeControl.h"
#include "PrintSettingsTicket.h"

using namespace imsh;

namespace {

// Owns one parsed PPD and the model built on it. Tests that need several PPDs, or no changes to
// the model, parse their own and delete them.
class ImageShiftDataTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(TheBundle(), (CFBundleRef)NULL); }
    void TearDown() override
    {
        // The model was built on the PPD, so it goes first. Both pointers are still null in tests
        // that never call Load, and deleting null does nothing.
        delete mModel;
        delete mPPD;
    }

    // Call this at most once in a test: TearDown deletes only the pair the members point to at the
    // end.
    ImageShiftData& Load(std::string const& ppd)
    {
        mPPD = Parse(ppd);
        mModel = new ImageShiftData(*mPPD);
        return *mModel;
    }

    NUVPPD* mPPD = nullptr;
    ImageShiftData* mModel = nullptr;
};

// The model as a PPD builds it: group, flag, unit, ranges and range fields.
TEST_F(ImageShiftDataTest, ReadsTheImageShiftControlsOfThePPD)
{
    struct Case {
        const char* ppd;
        bool flagPresent;
        bool flagOn;
        SInt32 units;
        double frontMax;  // points
        double increment; // points
        double deflt;     // points
        // Text in the PPD's own unit, unlike the ranges above, which stay in points: -72 points *
        // 0.352777778 gives "-25.40" mm, and -720 points * 0.013888889 gives "-10.00" inches.
        const char* frontMinField;
    } const cases[] = {
        { "./ArdexSample.ppd", true, false, kUnitsMM, 72.0, 0.01, 0.0, "-25.40" },
        { "NoFlagInches.ppd", false, true, kUnitsInches, 720.0, 0.25, 1.5, "-10.00" },
        { "TenPoints.ppd", true, true, kUnitsPoints, 10.0, 0.5, 0.0, "-10.00" },
        // An empty image-shift roll-down does not hide the finishing one.
        { "EmptyImageShiftGroup.ppd", true, true, kUnitsMM, 72.0, 0.01, 0.0, "-25.40" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.ppd);
        NUVPPD* ppd = Parse(c.ppd);
        ImageShiftData model(*ppd);
        EXPECT_TRUE(model.ControlsPresent());
        EXPECT_EQ(model.FlagPresent(), c.flagPresent);
        // With no flag control there is nothing to switch the shift off, so NoFlagInches.ppd
        // counts as on although its flag is absent.
        EXPECT_EQ(model.FlagOn(), c.flagOn);
        EXPECT_EQ(model.Units(), c.units);
        EXPECT_EQ(model.PPDDefaultUnits(), c.units);
        // One expected value serves the maximum of a back range and, negated, the minimum of a
        // front one.
        EXPECT_DOUBLE_EQ(model.Range(kBackYIndex).mMaximum, c.frontMax);
        EXPECT_DOUBLE_EQ(model.Range(kFrontXIndex).mMinimum, -c.frontMax);
        EXPECT_DOUBLE_EQ(model.Range(kFrontXIndex).mIncrement, c.increment);
        EXPECT_DOUBLE_EQ(model.Range(kFrontXIndex).mDefault, c.deflt);
        EXPECT_EQ(Text(model.RangeFieldString(kFrontRangeMin)), c.frontMinField);
        // A new model starts with the plain text "0", not padded to two decimals, even where the
        // PPD's default is 1.5 points.
        EXPECT_EQ(Text(model.OffsetString(kFrontXIndex)), "0");
        delete ppd;
    }
}

TEST_F(ImageShiftDataTest, APPDWithoutTheFourRangesHasNoControls)
{
    NUVPPD* ppd = Parse("./Broken_Errors.ppd");
    ImageShiftData model(*ppd);
    EXPECT_FALSE(model.ControlsPresent());
    delete ppd;
}

TEST(ImageShiftFormatting, ClampStringValueBoundsAndFormats)
{
    // The maximum comes before the minimum, as in the call. Results have two decimals and are
    // padded to five characters. Text that is no number counts as 0 and is then clamped like any
    // other; "-0.5" with a minimum of 1 becomes " 1.00".
    struct Case {
        const char* text;
        double maximum, minimum;
        const char* expected;
    } const cases[] = {
        { "1.234", 10, -10, " 1.23" },
        { "999", 720 * 0.013888889, -10, "10.00" },
        { "-999", 10, -3.52777778, "-3.53" },
        { "abc", 10, -10, " 0.00" },
        { "", 10, -10, " 0.00" },
        { " 2.5", 10, -10, " 2.50" },
        { "0.005", 10, -10, " 0.01" },
        { "-0.5", 10, 1, " 1.00" },
    };
    for (auto const& c : cases) {
        CFStringRef text = Str(c.text);
        CFStringRef clamped = ClampStringValue(text, c.maximum, c.minimum);
        EXPECT_EQ(Text(clamped), c.expected) << c.text;
        // The caller owns the string that ClampStringValue returns.
        CFRelease(clamped);
        CFRelease(text);
    }
}

// Offsets in hundredths of a point, from each unit, halves away from zero.
TEST_F(ImageShiftDataTest, OffsetsInHundredthsOfAPoint)
{
    ImageShiftData& model = Load("./ArdexSample.ppd");
    // For example, 1.5 mm / 0.352777778 is 4.252 points, hence 425. The 500 points of the last
    // case exceed the PPD's maximum of 72 and come out as 7200.
    struct Case {
        int units;
        const char* text;
        SInt32 hundredths;
    } const cases[] = {
        { kUnitsMM, "1.5", 425 },
        { kUnitsMM, "-1.5", -425 },
        { kUnitsMM, "25.4", 7200 },
        { kUnitsInches, "1", 7200 },
        { kUnitsInches, "-0.5", -3600 },
        { kUnitsPoints, "1.234", 123 },
        { kUnitsPoints, "-0.005", -1 },
        { kUnitsPoints, "abc", 0 },
        { kUnitsPoints, "500", 7200 },
    };
    for (auto const& c : cases) {
        // The unit is set before the text, so that the number is taken in the unit of this case
        // and not of the one before.
        model.setUnitsIndex(c.units);
        CFStringRef text = Str(c.text);
        model.setFrontXString(text);
        CFRelease(text);
        EXPECT_EQ(model.GetOneOffsetInPoints(kFrontXIndex), c.hundredths) << c.units << " " << c.text;
    }
    EXPECT_EQ(model.GetOneOffsetInPoints(7), 0);
}

TEST_F(ImageShiftDataTest, UnitsFactorsIncrementsAndDefaults)
{
    ImageShiftData& model = Load("NoFlagInches.ppd");
    // Limits and defaults are the PPD's points times the factor of the current unit: 720 points
    // are 10 inches.
    EXPECT_DOUBLE_EQ(model.GetMaxAtIndex(0), 720 * 0.013888889);
    // The increment is not simply scaled. The PPD's 0.25 points would be about 0.0035 inches or
    // 0.088 mm, but the steps are 0.01 and 0.1; in points it stays 0.25.
    EXPECT_DOUBLE_EQ(model.GetIncrementAtIndex(0), 0.01);
    EXPECT_DOUBLE_EQ(model.GetDefaultAtIndex(1), 1.5 * 0.013888889);
    // Indexes 5 and 6 give the ends of the range as their defaults, and 8 gives 0.
    EXPECT_DOUBLE_EQ(model.GetDefaultAtIndex(5), 720 * 0.013888889);
    EXPECT_DOUBLE_EQ(model.GetDefaultAtIndex(6), -720 * 0.013888889);
    EXPECT_DOUBLE_EQ(model.GetDefaultAtIndex(8), 0.0);
    model.setUnitsIndex(kUnitsMM);
    EXPECT_DOUBLE_EQ(model.GetIncrementAtIndex(0), 0.1);
    EXPECT_DOUBLE_EQ(model.GetMinAtIndex(2), -720 * 0.352777778);
    model.setUnitsIndex(kUnitsPoints);
    EXPECT_DOUBLE_EQ(model.GetIncrementAtIndex(3), 0.25);
    // Neither 0 nor 4 is a unit, so both calls leave the points set above in place.
    model.setUnitsIndex(0);
    model.setUnitsIndex(4);
    EXPECT_EQ(model.Units(), kUnitsPoints);

    CFStringRef unit = model.unitsString();
    EXPECT_EQ(Text(unit), "Points");
    CFRelease(unit);
}

// Adds a print session and the key of its PostScript data file, so that tests can check what
// reaches the ticket and the file.
class ModelTicketTest : public ImageShiftDataTest {
protected:
    void SetUp() override
    {
        ImageShiftDataTest::SetUp();
        // The session keeps this PPD even in a test that loads its model from another one.
        mSession = Session("TenPoints.ppd");
        ASSERT_NE(mSession, (PMPrintSession)NULL);
        mKey = CreatePostscriptDataFileKey();
    }
    void TearDown() override
    {
        // The path is worked out from the session and the key, so this must come before both are
        // released.
        std::string path = PSDataPath(mSession, mKey);
        if (!path.empty())
            unlink(path.c_str());
        CFRelease(mKey);
        PMRelease(mSession);
        ImageShiftDataTest::TearDown();
    }

    // Writes the model's entries through a new ticket and job, then reads them back from the file,
    // so tests see what was saved. The job must be saved before the file is read.
    Entries Commit(ImageShiftData& model, OSStatus expected = noErr)
    {
        PrintSettingsTicket settings(mSession);
        NUVJobTicket job(&settings, mKey);
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning Entries cannot do.
        EXPECT_EQ(model.OutPostscriptData(job), expected);
        EXPECT_TRUE(job.Save(GetBundleID()));
        return ReadEntries(PSDataPath(mSession, mKey));
    }

    void SetTexts(ImageShiftData& model, const char* fx, const char* fy, const char* bx, const char* by)
    {
        CFStringRef texts[] = { Str(fx), Str(fy), Str(bx), Str(by) };
        model.setFrontXString(texts[0]);
        model.setFrontYString(texts[1]);
        model.setBackXString(texts[2]);
        model.setBackYString(texts[3]);
        // The test gives up its own references once the setters have run.
        for (CFStringRef text : texts)
            CFRelease(text);
    }

    PMPrintSession mSession = nullptr;
    CFStringRef mKey = nullptr;
};

TEST_F(ModelTicketTest, EntriesFollowFlagUnitAlignThenOffsets)
{
    ImageShiftData& model = Load("TenPoints.ppd");
    SetTexts(model, "1.5", "-2.5", "3", "-99");
    Entries entries = Commit(model);
    // Flag, unit and alignment take two entries each, a name and its PostScript; the four offsets
    // take one each: 3 * 2 + 4 = 10.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], std::make_pair(-9, std::string("*NVImageFlag")));
    EXPECT_EQ(entries[1].first, 81);
    EXPECT_NE(entries[1].second.find("/NVImageShift true"), std::string::npos);
    EXPECT_EQ(entries[2], std::make_pair(-9, std::string("*NVImageUnit")));
    EXPECT_NE(entries[3].second.find("(Points)"), std::string::npos);
    EXPECT_EQ(entries[4], std::make_pair(-9, std::string("*NVImageAlign")));
    EXPECT_NE(entries[5].second.find("/NVShiftAlign false"), std::string::npos);
    // Hundredths of a point, quantised to the range's increment of 50.
    EXPECT_NE(entries[6].second.find("/NVFrontX 150 "), std::string::npos) << entries[6].second;
    EXPECT_NE(entries[7].second.find("/NVFrontY -250 "), std::string::npos) << entries[7].second;
    EXPECT_NE(entries[8].second.find("/NVBackX 300 "), std::string::npos) << entries[8].second;
    // -99 points is clamped to the range's minimum of -10, hence -1000.
    EXPECT_NE(entries[9].second.find("/NVBackY -1000 "), std::string::npos) << entries[9].second;
}

TEST_F(ModelTicketTest, FlagOffWritesOnlyFlagAndUnit)
{
    ImageShiftData& model = Load("TenPoints.ppd");
    model.SetFlagOn(false);
    // The unit differs from the PPD's points, so "(MM)" below shows that the model's current
    // choice is written even with the flag off.
    model.setUnitsIndex(kUnitsMM);
    Entries entries = Commit(model);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_NE(entries[1].second.find("/NVImageShift false"), std::string::npos);
    EXPECT_NE(entries[3].second.find("(MM)"), std::string::npos);
}

TEST_F(ModelTicketTest, AlignedWritesOnlyTheFrontOffsets)
{
    ImageShiftData& model = Load("TenPoints.ppd");
    model.SetAligned(true);
    SetTexts(model, "1", "2", "3", "4");
    Entries entries = Commit(model);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_NE(entries[5].second.find("/NVShiftAlign true"), std::string::npos);
    EXPECT_NE(entries[7].second.find("/NVFrontY 200 "), std::string::npos);
    // The back range controls keep their values.
    PPDXRangeControl* backX = mPPD->GetControls()->FindRangeControl("*NVImageBackX", true);
    // Back X was given the text "3", but an aligned commit does not pass it on, so the control
    // still holds the PPD's default of 0.
    ASSERT_NE(backX, (PPDXRangeControl*)NULL);
    EXPECT_EQ(backX->GetValue(), 0);
}

TEST_F(ModelTicketTest, WithoutAFlagControlTheOffsetsAreWrittenAndTheSummaryHasFiveLines)
{
    ImageShiftData& model = Load("NoFlagInches.ppd");
    SetTexts(model, "1", "0", "0", "-999");
    Entries entries = Commit(model);
    // Without a flag control the unit is not written either.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].second, "*NVImageAlign");
    // 1 inch is 72 points, or 7200 hundredths. Back Y's -999 inches is clamped to -10 inches,
    // which is -720 points or -72000 hundredths.
    EXPECT_NE(entries[2].second.find("/NVFrontX 7200 "), std::string::npos) << entries[2].second;
    EXPECT_NE(entries[5].second.find("-72000"), std::string::npos) << entries[5].second;

    std::vector<std::string> lines;
    CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
    // The second round shows that the summary starts again at its first line once it has reported
    // its end, and that each call replaces the text in the two strings.
    for (int round = 0; round < 2; ++round) {
        lines.clear();
        bool more = true;
        // The guard turns a summary that never ends into a failed count of lines instead of a
        // hang.
        for (int guard = 0; guard < 10; ++guard) {
            model.GetSummaryLine(title, value, more);
            // The call that clears the flag carries no line, so it is tested before anything is
            // stored.
            if (!more)
                break;
            lines.push_back(Text(title) + "=" + Text(value));
        }
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "Front X Offset= 1.00  Inches");
        EXPECT_EQ(lines[4], "Align front and back images=No");
    }
    CFRelease(title);
    CFRelease(value);
}

TEST_F(ModelTicketTest, NonPostScriptSettingsRoundTripThroughTheTicket)
{
    ImageShiftData& model = Load("TenPoints.ppd");
    model.SetAligned(true);
    model.SetFlagOn(false);
    model.setUnitsIndex(kUnitsInches);
    // In inches the PPD's 10 points are about 0.139, so all four offsets fit without clamping.
    SetTexts(model, "0.1", "-0.05", "0", "0.13");
    PrintSettingsTicket settings(mSession);
    ASSERT_EQ(model.SaveNonPSSettings(&settings, GetBundleID()), noErr);
    // A missing bundle ID or a missing ticket is refused with -1.
    EXPECT_EQ(model.SaveNonPSSettings(&settings, NULL), -1);
    EXPECT_EQ(model.SaveNonPSSettings(NULL, GetBundleID()), -1);

    PMTicketRef ticket = NULL;
    ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
    SInt32 units = 0;
    // Reading the ticket directly by key checks the stored names and values without relying on the
    // model's own restore.
    EXPECT_EQ(PMTicketGetSInt32(ticket, kPMTopLevel, kPMTopLevel, CFSTR("com.nuv.imageshift.Units"), &units), noErr);
    EXPECT_EQ(units, kUnitsInches);
    CFStringRef frontY = NULL;
    EXPECT_EQ(PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, CFSTR("com.nuv.imageshift.frontY"), &frontY),
              noErr);
    EXPECT_EQ(Text(frontY), "-0.05");

    NUVPPD* other = Parse("TenPoints.ppd");
    // A second PPD and model start in points, with the flag on and not aligned, so the values
    // checked below can only have come from the ticket.
    ImageShiftData restored(*other);
    ASSERT_EQ(restored.RestoreNonPSSettings(&settings), noErr);
    EXPECT_TRUE(restored.Aligned());
    EXPECT_FALSE(restored.FlagOn());
    EXPECT_EQ(restored.Units(), kUnitsInches);
    EXPECT_EQ(Text(restored.OffsetString(kBackYIndex)), " 0.13");
    // The range fields follow the restored unit.
    EXPECT_EQ(Text(restored.RangeFieldString(kFrontRangeMax)), " 0.14");
    delete other;
}

TEST_F(ModelTicketTest, ARestoredUnitOutsideTheThreeIsIgnored)
{
    PMTicketRef ticket = NULL;
    ASSERT_EQ(HarnessGetPrintSettingsTicket(mSession, &ticket), noErr);
    // The bad unit is put straight into the ticket, because setUnitsIndex would not let the model
    // take it.
    ASSERT_EQ(PMTicketSetSInt32(ticket, GetBundleID(), CFSTR("com.nuv.imageshift.Units"), 7, kPMUnlocked), noErr);
    ImageShiftData& model = Load("TenPoints.ppd");
    PrintSettingsTicket settings(mSession);
    // The bad value is passed over without an error, and the model keeps the unit of its PPD.
    EXPECT_EQ(model.RestoreNonPSSettings(&settings), noErr);
    EXPECT_EQ(model.Units(), kUnitsPoints);
    EXPECT_EQ(model.RestoreNonPSSettings(NULL), -1);
}

}
