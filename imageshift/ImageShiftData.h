// ImageShiftData: the model of the image-shift pane. Four offsets (front X,
// front Y, back X, back Y) shown in points, inches or millimetres, the ranges
// the printer allows (read from the PPD's range controls), whether image
// shift is on and whether the back follows the front. It writes the chosen
// values as PostScript entries into the job ticket and keeps the rest in the
// print-settings ticket.
#ifndef NUV_IMAGESHIFTDATA_H
#define NUV_IMAGESHIFTDATA_H

#include <Carbon/Carbon.h>

class NUVPPD;
class NUVJobTicket;
class PPDXRollDown;
class PrintSettingsTicket;

// Offset index order, used for every per-offset field.
enum {
    kFrontXIndex = 0,
    kFrontYIndex = 1,
    kBackXIndex = 2,
    kBackYIndex = 3,
    kOffsetCount = 4
};

// Units; any other value converts with 1.0 and steps by the PPD increment.
enum {
    kUnitsPoints = 1,
    kUnitsInches = 2,
    kUnitsMM = 3
};

// Range-field order: front minimum, front maximum, back minimum, back maximum.
enum {
    kFrontRangeMin = 0,
    kFrontRangeMax = 1,
    kBackRangeMin = 2,
    kBackRangeMax = 3
};

extern char const* const gGroupRangeNames[kOffsetCount];
extern char const* const gImageShiftOnName;
extern char const* const gImageShiftUnitName;
extern char const* const gImageShiftAlignName;

// One offset's range in points.
struct ImageShiftRange {
    double mMinimum;
    double mMaximum;
    double mDefault;
    double mIncrement;
};

class ImageShiftData {
public:
    // Works on the PDE object's document (not owned; it must outlive the model).
    explicit ImageShiftData(NUVPPD& document);
    virtual ~ImageShiftData();

    // Reads the four ranges from the group; false when the group lacks any of
    // the four range controls.
    bool AreControlsPresent(PPDXRollDown* group);

    double GetMinAtIndex(int index);
    double GetMaxAtIndex(int index);
    double GetDefaultAtIndex(int index);
    double GetIncrementAtIndex(int index);
    double GetCurrentUnitsMultiple();
    double GetValueInCurrentUnits(double points);

    void setUnitsIndex(int units);
    // The localised name of the current unit, or NULL; the caller releases it.
    __CFString const* unitsString();

    void setFrontXString(__CFString const* text);
    void setFrontYString(__CFString const* text);
    void setBackXString(__CFString const* text);
    void setBackYString(__CFString const* text);

    void setFrontRangeMinBoxStr(__CFString const* text);
    void setFrontRangeMaxBoxStr(__CFString const* text);
    void setBackRangeMinBoxStr(__CFString const* text);
    void setBackRangeMaxBoxStr(__CFString const* text);

    // A new string, the number formatted with "%5.2f".
    void GenerateRangeString(double value, __CFString const** out);

    // The offset as a whole number of hundredths of a point.
    SInt32 GetOneOffsetInPoints(int index);

    // Adds the entries of the options, flag, unit, align and offsets in turn;
    // 0, -50 without a usable ticket or group, or the writer's status when an
    // entry could not be added.
    OSStatus OutPostscriptData(NUVJobTicket& ticket);

    OSStatus SaveNonPSSettings(PrintSettingsTicket* ticket, __CFString const* client);
    OSStatus RestoreNonPSSettings(PrintSettingsTicket* ticket);

    // Fills the two mutable strings with the next summary line; `more` tells
    // whether a line was given (after the last one the walk starts again).
    void GetSummaryLine(__CFString* title, __CFString* value, bool& more);
    void ReportSummaryData(__CFString* title, __CFString* value);

    // Read access for the pane and the PDE object.
    bool ControlsPresent() const { return mControlsPresent; }
    bool FlagPresent() const { return mFlagPresent; }
    bool FlagOn() const { return mFlagOn; }
    void SetFlagOn(bool on) { mFlagOn = on; }
    bool Aligned() const { return mAlign; }
    void SetAligned(bool aligned) { mAlign = aligned; }
    SInt32 Units() const { return mUnits; }
    SInt32 PPDDefaultUnits() const { return mPPDDefaultUnits; }
    __CFString const* OffsetString(int index) const;
    __CFString const* RangeFieldString(int index) const;
    ImageShiftRange const& Range(int index) const { return mRanges[index & 3]; }
    double CurrentValue(int index) const { return mCurrent[index & 3]; }
    double PreviousValue(int index) const { return mPrevious[index & 3]; }

private:
    ImageShiftData(ImageShiftData const&) = delete;
    ImageShiftData& operator=(ImageShiftData const&) = delete;

    // The editing code keeps the exact values behind the field texts here.
    friend class UI_Panel;

    PPDXRollDown* FindImageShiftGroup();
    void SetOffsetString(int index, __CFString const* text);
    void ReplaceRangeFieldString(int index, __CFString const* text);
    // Range-field values and strings from the ranges in the current unit.
    void ComputeRangeFields();

    double mCurrent[kOffsetCount];
    double mPrevious[kOffsetCount];
    SInt32 mEditUnits[kOffsetCount];
    SInt32 mUnitAtLastChange;
    SInt32 mUnitAtLastHit;
    double mRangeFieldValues[kOffsetCount];
    ImageShiftRange mRanges[kOffsetCount];
    __CFString const* mOffsetStrings[kOffsetCount];
    __CFString const* mRangeFieldStrings[kOffsetCount];
    bool mAlign;
    bool mFlagPresent;
    bool mFlagOn;
    SInt32 mUnits;
    SInt32 mPPDDefaultUnits;
    SInt32 mSummaryIndex;
    NUVPPD* mDocument;
    bool mControlsPresent;
};

// The text's number clamped into [minimum, maximum], as a new "%5.2f" string.
__CFString const* ClampStringValue(__CFString const* text, double maximum, double minimum);

// The number of a text (0 when it is none or not a number).
double ImageShiftTextValue(__CFString const* text);

// The factor from points to the unit.
double ImageShiftUnitFactor(SInt32 units);

#endif
