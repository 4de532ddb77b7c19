/*
 * Holds the image-shift settings of a print job: an on/off flag, a front/back align flag, a unit
 * and four offsets kept as text in that unit. The constructor finds the roll-down with the four
 * range controls and takes limits, flag and default unit from the PPD document. Setters clamp
 * edited text to those limits, and OutPostscriptData turns it into hundredths of a point for the
 * job ticket. SaveNonPSSettings and RestoreNonPSSettings carry the state through a print settings
 * ticket, and repeated GetSummaryLine calls list it. Limits stay in points, while mUnits decides
 * how offset text is read.
 */
#include "ImageShiftData.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DeliverableIdentity.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PrintSettingsTicket.h"

// Shares its index with mRanges and mOffsetStrings. The front pair must come first, because
// OutPostscriptData stops after it when the sides are aligned.
char const* const gGroupRangeNames[kOffsetCount] = {
    "*NVImageFrontX", "*NVImageFrontY", "*NVImageBackX", "*NVImageBackY"
};
char const* const gImageShiftOnName = "*NVImageFlag";
char const* const gImageShiftUnitName = "*NVImageUnit";
char const* const gImageShiftAlignName = "*NVImageAlign";

namespace {

const double kUnsetOffset = -99999.999;
// Multipliers from points: 1/72 inch and 25.4/72 mm, so 36 points are about 0.5 inch or 12.7 mm.
const double kInchesFactor = 0.013888889;
const double kMMFactor = 0.352777778;
// Steps in the displayed unit; the increment from the PPD is in points and serves only there.
const double kInchesStep = 0.01;
const double kMMStep = 0.1;

// The roll-downs that may hold the image-shift controls, in search order.
char const* const kGroupNames[] = { "RZImageShift", "RZFinishing", "RZLayout" };

// Ticket item suffixes after the maker's reverse-domain prefix.
char const* const kFlagSuffix = ".imageshift.ImageFlag";
char const* const kAlignSuffix = ".imageshift.FrontBackAlign";
char const* const kUnitsSuffix = ".imageshift.Units";
// Save and restore pair these with mOffsetStrings by index, so the order must match.
char const* const kOffsetSuffixes[kOffsetCount] = {
    ".imageshift.frontX", ".imageshift.frontY", ".imageshift.backX", ".imageshift.backY"
};

// Places 1 to 4 are the offsets moved up by one, which is why ReportSummaryData reads
// mOffsetStrings[index - 1]; 0 and 5 are yes/no entries.
char const* const kSummaryTitles[6] = {
    "Enable Image Shift", "Front X Offset", "Front Y Offset", "Back X Offset", "Back Y Offset",
    "Align front and back images"
};

// The caller releases the string. Width 5 pads short numbers, so 0 becomes " 0.00"; strtod skips
// leading spaces, which lets ImageShiftTextValue read the text back.
CFStringRef CreateFormatted(double value)
{
    char text[64];
    snprintf(text, sizeof(text), "%5.2f", value);
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// The maker's prefix is the part of the bundle identifier before ".print.pde.".
CFStringRef CreateTicketKey(char const* suffix)
{
    CFStringRef bundleID = GetBundleID();
    char id[256] = { 0 };
    if (bundleID == NULL || !CFStringGetCString(bundleID, id, sizeof(id), kCFStringEncodingUTF8))
        return NULL;
    // An identifier such as "com.maker.print.pde.shift" is cut to "com.maker", and the suffix
    // ".imageshift.Units" then gives "com.maker.imageshift.Units". An identifier without the
    // marker yields no key.
    char* cut = strstr(id, ".print.pde.");
    if (cut == NULL)
        return NULL;
    *cut = '\0';
    // Holds an identifier of up to 255 bytes plus the longest suffix, 26 characters, without
    // cutting the key.
    char key[320];
    snprintf(key, sizeof(key), "%s%s", id, suffix);
    return CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
}

// Falls back to the key itself when the bundle has no text. The fallback is retained before cfKey
// is released, so callers release the result in either case.
CFStringRef Localized(char const* key)
{
    CFStringRef cfKey = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    if (cfKey == NULL)
        return NULL;
    CFStringRef text = PDEBundle::GetLocalizedCFString(cfKey);
    if (text == NULL)
        text = (CFStringRef)CFRetain(cfKey);
    CFRelease(cfKey);
    return text;
}

// Changes the target in place, so the caller's own string object receives the text.
void ReplaceText(CFMutableStringRef target, CFStringRef text)
{
    if (target == NULL)
        return;
    CFStringReplaceAll(target, text != NULL ? text : CFSTR(""));
}

}

double ImageShiftUnitFactor(SInt32 units)
{
    switch (units) {
    case kUnitsInches:
        return kInchesFactor;
    case kUnitsMM:
        return kMMFactor;
    default:
        return 1.0;
    }
}

// Reads the leading number and ignores what follows it, so "12.5 mm" gives 12.5. Text that is
// missing, cannot be converted or has no leading number counts as 0.
double ImageShiftTextValue(__CFString const* text)
{
    if (text == NULL)
        return 0.0;
    char buffer[256];
    if (!CFStringGetCString(text, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return 0.0;
    char* end = NULL;
    double value = strtod(buffer, &end);
    // strtod also accepts "inf" and "nan"; rejecting them here keeps the comparisons in
    // ClampStringValue meaningful.
    if (end == buffer || !isfinite(value))
        return 0.0;
    return value;
}

// Text and limits must be in the same unit. Unreadable text enters as 0 and is clamped like any
// other: with limits 5 to 10 it yields " 5.00". The minimum is applied last, so it wins if the
// limits cross. The caller releases the result.
__CFString const* ClampStringValue(__CFString const* text, double maximum, double minimum)
{
    double value = ImageShiftTextValue(text);
    value = value < maximum ? value : maximum;
    value = value > minimum ? value : minimum;
    return CreateFormatted(value);
}

// Starts from a state that works without any controls: points, zero limits and offset text "0".
// The early returns keep that state, with mControlsPresent false, when the document has no usable
// group.
ImageShiftData::ImageShiftData(NUVPPD& document)
    : mUnitAtLastChange(kUnitsPoints), mUnitAtLastHit(0), mAlign(false), mFlagPresent(false), mFlagOn(true),
      mUnits(kUnitsPoints), mPPDDefaultUnits(kUnitsPoints), mSummaryIndex(0), mDocument(&document),
      mControlsPresent(false)
{
    for (int i = 0; i < kOffsetCount; ++i) {
        mCurrent[i] = kUnsetOffset;
        mPrevious[i] = kUnsetOffset;
        mEditUnits[i] = 0;
        mRangeFieldValues[i] = 0.0;
        mRanges[i].mMinimum = 0.0;
        mRanges[i].mMaximum = 0.0;
        mRanges[i].mDefault = 0.0;
        mRanges[i].mIncrement = 0.0;
        mOffsetStrings[i] = CFStringCreateWithCString(kCFAllocatorDefault, "0", kCFStringEncodingUTF8);
        mRangeFieldStrings[i] = NULL;
    }

    PPDXGroups* groups = document.GetGroups();
    if (groups == NULL || groups->Empty())
        return;
    // The search also fills mRanges, which ComputeRangeFields needs below.
    if (FindImageShiftGroup() == NULL)
        return;

    PPDXControls* controls = document.GetControls();
    if (controls != NULL) {
        PPDXBooleanControl* flag = controls->FindBoolean(gImageShiftOnName, true);
        // Without a flag control mFlagOn stays true, and OutPostscriptData sends the offsets with
        // neither a flag nor a unit entry.
        if (flag != NULL) {
            mFlagPresent = true;
            mFlagOn = flag->IsTrue();
        }
        SInt32 units = kUnitsPoints;
        PPDXPopupControl* unit = controls->FindPopup(gImageShiftUnitName, true);
        // Any default keyword other than MM or Inches leaves points in force.
        if (unit != NULL && unit->GetDefaultKeyword() != NULL) {
            if (strcmp(unit->GetDefaultKeyword(), "MM") == 0)
                units = kUnitsMM;
            else if (strcmp(unit->GetDefaultKeyword(), "Inches") == 0)
                units = kUnitsInches;
        }
        mUnits = mPPDDefaultUnits = mUnitAtLastChange = units;
    }

    // Needs both the limits and the final unit, so it comes after the look-ups.
    ComputeRangeFields();
    mControlsPresent = true;
}

// Releases the strings this object owns. mDocument points at the caller's document, which must
// outlive this object because later group searches still use it.
ImageShiftData::~ImageShiftData()
{
    for (int i = 0; i < kOffsetCount; ++i) {
        if (mOffsetStrings[i] != NULL)
            CFRelease(mOffsetStrings[i]);
        if (mRangeFieldStrings[i] != NULL)
            CFRelease(mRangeFieldStrings[i]);
    }
}

// Returns the first candidate that holds all four range controls. A successful search also reloads
// mRanges and sets mControlsPresent.
PPDXRollDown* ImageShiftData::FindImageShiftGroup()
{
    PPDXGroups* groups = mDocument != NULL ? mDocument->GetGroups() : NULL;
    if (groups == NULL)
        return NULL;
    for (char const* name : kGroupNames) {
        // The cast gives NULL for a group of another type, which AreControlsPresent turns down
        // like an absent one.
        PPDXRollDown* group = dynamic_cast<PPDXRollDown*>(groups->Find(name, true));
        if (AreControlsPresent(group)) {
            mControlsPresent = true;
            return group;
        }
    }
    return NULL;
}

// Checks for the four range controls and loads their limits in points as it goes, so a stored
// -7200 becomes -72.0. A group that fails midway may have written some entries; a later match
// overwrites all four.
bool ImageShiftData::AreControlsPresent(PPDXRollDown* group)
{
    if (group == NULL)
        return false;
    // An empty roll-down of the right name must not hide a later group that
    // really holds the controls.
    PPDXControls* controls = group->Controls();
    if (controls == NULL)
        return false;
    for (int i = 0; i < kOffsetCount; ++i) {
        PPDXRangeControl* range = controls->FindRangeControl(gGroupRangeNames[i], true);
        if (range == NULL)
            return false;
        // The control holds hundredths of a point throughout.
        mRanges[i].mMinimum = range->MinVal() / 100.0;
        mRanges[i].mMaximum = range->MaxVal() / 100.0;
        mRanges[i].mDefault = range->DefaultValue() / 100.0;
        mRanges[i].mIncrement = range->Increment() / 100.0;
    }
    return true;
}

// Must run again after mUnits changes, since setUnitsIndex does not call it. Each side has one
// minimum and one maximum field, taken from its X range.
void ImageShiftData::ComputeRangeFields()
{
    double factor = GetCurrentUnitsMultiple();
    mRangeFieldValues[kFrontRangeMin] = mRanges[kFrontXIndex].mMinimum * factor;
    mRangeFieldValues[kFrontRangeMax] = mRanges[kFrontXIndex].mMaximum * factor;
    mRangeFieldValues[kBackRangeMin] = mRanges[kBackXIndex].mMinimum * factor;
    mRangeFieldValues[kBackRangeMax] = mRanges[kBackXIndex].mMaximum * factor;
    for (int i = 0; i < kOffsetCount; ++i) {
        CFStringRef text = NULL;
        GenerateRangeString(mRangeFieldValues[i], &text);
        if (mRangeFieldStrings[i] != NULL)
            CFRelease(mRangeFieldStrings[i]);
        mRangeFieldStrings[i] = text;
    }
}

// Converts on each call, so the result follows mUnits at once: a 72-point limit reads as about
// 25.4 in mm.
double ImageShiftData::GetMinAtIndex(int index)
{
    if (index < 0 || index >= kOffsetCount)
        return 0.0;
    return mRanges[index].mMinimum * GetCurrentUnitsMultiple();
}

double ImageShiftData::GetMaxAtIndex(int index)
{
    if (index < 0 || index >= kOffsetCount)
        return 0.0;
    return mRanges[index].mMaximum * GetCurrentUnitsMultiple();
}

// Indexes 0 to 3 give the offsets' own defaults; 4 to 7 give the range fields as front minimum,
// front maximum, back minimum, back maximum.
double ImageShiftData::GetDefaultAtIndex(int index)
{
    double factor = GetCurrentUnitsMultiple();
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        return mRanges[index].mDefault * factor;
    case 4:
        return mRanges[kFrontXIndex].mMinimum * factor;
    case 5:
        return mRanges[kFrontXIndex].mMaximum * factor;
    case 6:
        return mRanges[kBackXIndex].mMinimum * factor;
    case 7:
        return mRanges[kBackXIndex].mMaximum * factor;
    default:
        return 0.0;
    }
}

// In mm and inches the step is fixed and the index is not examined; in points it is the control's
// own increment.
double ImageShiftData::GetIncrementAtIndex(int index)
{
    if (mUnits == kUnitsMM)
        return kMMStep;
    if (mUnits == kUnitsInches)
        return kInchesStep;
    if (index < 0 || index >= kOffsetCount)
        return 0.0;
    return mRanges[index].mIncrement;
}

double ImageShiftData::GetCurrentUnitsMultiple()
{
    return ImageShiftUnitFactor(mUnits);
}

double ImageShiftData::GetValueInCurrentUnits(double points)
{
    return points * GetCurrentUnitsMultiple();
}

// Changes only how numbers are read. Offset texts stay as they are, so "1.00" meant as an inch
// reads as 1 mm after a switch to mm, and the range texts wait for ComputeRangeFields. Units
// outside the known range are ignored.
void ImageShiftData::setUnitsIndex(int units)
{
    if (units < kUnitsPoints || units > kUnitsMM)
        return;
    mUnits = units;
    mUnitAtLastChange = units;
}

// The caller releases the name, as ReportSummaryData does.
__CFString const* ImageShiftData::unitsString()
{
    switch (mUnits) {
    case kUnitsPoints:
        return Localized("Points");
    case kUnitsInches:
        return Localized("Inches");
    case kUnitsMM:
        return Localized("MM");
    default:
        return NULL;
    }
}

// The text is clamped in the current unit, so the unit must be set before the offset. The index
// must be one of the four offset indexes. If no clamped string can be made, the previous text
// stays.
void ImageShiftData::SetOffsetString(int index, __CFString const* text)
{
    CFStringRef clamped = ClampStringValue(text, GetMaxAtIndex(index), GetMinAtIndex(index));
    if (clamped == NULL)
        return;
    // The clamped string already exists here, so the given text may be the stored string itself.
    if (mOffsetStrings[index] != NULL)
        CFRelease(mOffsetStrings[index]);
    mOffsetStrings[index] = clamped;
}

void ImageShiftData::setFrontXString(__CFString const* text)
{
    SetOffsetString(kFrontXIndex, text);
}

void ImageShiftData::setFrontYString(__CFString const* text)
{
    SetOffsetString(kFrontYIndex, text);
    // Clamping and two-decimal formatting can change the text, so the trace shows both the given
    // and the stored form.
    char given[128] = "";
    char result[128] = "";
    if (text != NULL)
        CFStringGetCString(text, given, sizeof(given), kCFStringEncodingUTF8);
    if (mOffsetStrings[kFrontYIndex] != NULL)
        CFStringGetCString(mOffsetStrings[kFrontYIndex], result, sizeof(result), kCFStringEncodingUTF8);
    fprintf(stderr, "setFrontYString: \"%s\" -> \"%s\"\n", given, result);
}

void ImageShiftData::setBackXString(__CFString const* text)
{
    SetOffsetString(kBackXIndex, text);
}

void ImageShiftData::setBackYString(__CFString const* text)
{
    SetOffsetString(kBackYIndex, text);
}

// Replaces the displayed text only; clamping works from mRanges, which keeps its numbers. NULL
// clears the field.
void ImageShiftData::ReplaceRangeFieldString(int index, __CFString const* text)
{
    // Copied first, because the given text may be the very string released below.
    CFStringRef copy = text != NULL ? CFStringCreateCopy(kCFAllocatorDefault, text) : NULL;
    if (mRangeFieldStrings[index] != NULL)
        CFRelease(mRangeFieldStrings[index]);
    mRangeFieldStrings[index] = copy;
}

void ImageShiftData::setFrontRangeMinBoxStr(__CFString const* text)
{
    ReplaceRangeFieldString(kFrontRangeMin, text);
}

void ImageShiftData::setFrontRangeMaxBoxStr(__CFString const* text)
{
    ReplaceRangeFieldString(kFrontRangeMax, text);
}

void ImageShiftData::setBackRangeMinBoxStr(__CFString const* text)
{
    ReplaceRangeFieldString(kBackRangeMin, text);
}

void ImageShiftData::setBackRangeMaxBoxStr(__CFString const* text)
{
    ReplaceRangeFieldString(kBackRangeMax, text);
}

// The new string passes to the caller, which must release it; ComputeRangeFields keeps it in
// mRangeFieldStrings.
void ImageShiftData::GenerateRangeString(double value, __CFString const** out)
{
    if (out != NULL)
        *out = CreateFormatted(value);
}

// The string is borrowed and may be released when the offset is next set or restored, so a caller
// that keeps it must retain it.
__CFString const* ImageShiftData::OffsetString(int index) const
{
    return index >= 0 && index < kOffsetCount ? mOffsetStrings[index] : NULL;
}

__CFString const* ImageShiftData::RangeFieldString(int index) const
{
    return index >= 0 && index < kOffsetCount ? mRangeFieldStrings[index] : NULL;
}

// Returns hundredths of a point, the scale of the range controls, from text in the current unit:
// "1.00" in inches and "25.40" in mm both become 72 points and then 7200. A bad index or missing
// text gives 0.
SInt32 ImageShiftData::GetOneOffsetInPoints(int index)
{
    double value = 0.0;
    if (index >= 0 && index < kOffsetCount && mOffsetStrings[index] != NULL)
        value = ImageShiftTextValue(mOffsetStrings[index]);
    if (mUnits == kUnitsInches)
        value *= 72.0;
    else if (mUnits == kUnitsMM)
        value = value * 72.0 / 25.4;
    // Rounding matters because 0.29 * 100 is slightly below 29 in binary and a plain cast would
    // give 28.
    double hundredths = round(value * 100.0);
    // Converting a double outside the SInt32 range is undefined in C++, so the value is pinned
    // before the cast.
    if (hundredths > 2147483647.0)
        hundredths = 2147483647.0;
    if (hundredths < -2147483648.0)
        hundredths = -2147483648.0;
    return (SInt32)hundredths;
}

// Adds flag, unit, align and offsets in that order, with a keyword entry before the feature for
// the first three. The first failed add ends the work, and entries already added are not taken
// back.
OSStatus ImageShiftData::OutPostscriptData(NUVJobTicket& ticket)
{
    if (!ticket.Valid())
        return paramErr;
    PPDXRollDown* group = FindImageShiftGroup();
    if (group == NULL)
        return paramErr;
    PPDXControls* controls = group->Controls();
    if (controls == NULL)
        return noErr;

    // Every entry that cannot be added is reported: the job would otherwise
    // print without the shift the user chose.
    if (mFlagPresent) {
        PPDXBooleanControl* flag = controls->FindBoolean(gImageShiftOnName, true);
        if (flag != NULL) {
            // The memFullErr fallback keeps a refused add from being returned as noErr when the
            // ticket recorded no error.
            if (!ticket.Add(kPSKeywordSite, (char*)flag->Keyword(), strlen(flag->Keyword())))
                return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
            flag->SetValue(mFlagOn);
            if (!ticket.Add(kPSFeatureSite, flag))
                return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
        }
        PPDXPopupControl* unit = controls->FindPopup(gImageShiftUnitName, true);
        if (unit != NULL) {
            if (!ticket.Add(kPSKeywordSite, (char*)unit->Keyword(), strlen(unit->Keyword())))
                return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
            // The subtraction reverses the order: one step up in mUnits is one step down in the
            // popup's value.
            unit->SetValue(4 - mUnits);
            if (!ticket.Add(kPSFeatureSite, unit))
                return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
        }
        // A switched-off shift still sends its flag and unit, but no align entry or offsets.
        if (!mFlagOn)
            return noErr;
    }

    int last = kBackYIndex;
    PPDXBooleanControl* align = controls->FindBoolean(gImageShiftAlignName, true);
    if (align != NULL) {
        if (!ticket.Add(kPSKeywordSite, (char*)align->Keyword(), strlen(align->Keyword())))
            return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
        align->SetValue(mAlign);
        if (!ticket.Add(kPSFeatureSite, align))
            return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
        // With aligned sides only the front pair is sent. Without an align control mAlign has no
        // effect here and all four offsets are considered.
        if (mAlign)
            last = kFrontYIndex;
    }

    for (int i = 0; i <= last; ++i) {
        PPDXRangeControl* range = controls->FindRangeControl(gGroupRangeNames[i], true);
        if (range == NULL)
            continue;
        long value = GetOneOffsetInPoints(i);
        range->SetValue(value);
        // Asked only after SetValue, so the answer reflects the new offset. A control with no
        // positive result is skipped, not treated as an error.
        if (range->PostScript(NULL) <= 0)
            continue;
        if (!ticket.Add(kPSFeatureSite, range))
            return ticket.LastError() != noErr ? ticket.LastError() : memFullErr;
    }
    return noErr;
}

// Stores flags and unit as numbers and offsets as text in the current unit, so the unit item gives
// the texts their meaning. The first failure ends the save, and items set before it are not
// undone.
OSStatus ImageShiftData::SaveNonPSSettings(PrintSettingsTicket* ticket, __CFString const* client)
{
    if (ticket == NULL || !ticket->Valid() || client == NULL)
        return -1;
    // An offset of -1 marks a numeric item; 0 to 3 picks an offset string and leaves number
    // unused.
    struct {
        char const* suffix;
        long number;
        int offset;
    } const items[] = {
        { kFlagSuffix, mFlagOn ? 1 : 0, -1 },
        { kAlignSuffix, mAlign ? 1 : 0, -1 },
        { kUnitsSuffix, (long)mUnits, -1 },
        { kOffsetSuffixes[0], 0, 0 },
        { kOffsetSuffixes[1], 0, 1 },
        { kOffsetSuffixes[2], 0, 2 },
        { kOffsetSuffixes[3], 0, 3 },
    };
    for (auto const& item : items) {
        CFStringRef key = CreateTicketKey(item.suffix);
        if (key == NULL)
            return memFullErr;
        OSStatus status;
        if (item.offset < 0)
            status = ticket->Set(client, key, item.number);
        else
            status = ticket->Set(client, key, mOffsetStrings[item.offset] != NULL ? mOffsetStrings[item.offset]
                                                                                  : CFSTR("0"));
        CFRelease(key);
        if (status != noErr)
            return status;
    }
    return noErr;
}

// Items that are absent or unreadable keep their current values and the result is still noErr; -1
// reports only a missing or invalid ticket. A stored flag other than 1 reads as off.
OSStatus ImageShiftData::RestoreNonPSSettings(PrintSettingsTicket* ticket)
{
    if (ticket == NULL || !ticket->Valid())
        return -1;
    long number = 0;
    CFStringRef key = CreateTicketKey(kFlagSuffix);
    if (key != NULL && ticket->GetInt(key, number) == noErr)
        mFlagOn = number == 1;
    if (key != NULL)
        CFRelease(key);
    key = CreateTicketKey(kAlignSuffix);
    if (key != NULL && ticket->GetInt(key, number) == noErr)
        mAlign = number == 1;
    if (key != NULL)
        CFRelease(key);
    key = CreateTicketKey(kUnitsSuffix);
    // A stored unit outside the three known ones would convert with the
    // wrong factor and select no popup item: it is ignored.
    if (key != NULL && ticket->GetInt(key, number) == noErr && number >= kUnitsPoints && number <= kUnitsMM) {
        setUnitsIndex((int)number);
        // setUnitsIndex leaves the range texts alone, so they are rebuilt here in the restored
        // unit.
        ComputeRangeFields();
    }
    if (key != NULL)
        CFRelease(key);
    // Offset texts are taken as stored, without clamping, and are read in the unit settled above.
    for (int i = 0; i < kOffsetCount; ++i) {
        key = CreateTicketKey(kOffsetSuffixes[i]);
        if (key == NULL)
            continue;
        CFStringRef text = NULL;
        if (ticket->Get(key, text) == noErr && text != NULL) {
            // The old text is released only once the copy exists, so a failed copy keeps the
            // current offset.
            CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
            if (copy != NULL) {
                if (mOffsetStrings[i] != NULL)
                    CFRelease(mOffsetStrings[i]);
                mOffsetStrings[i] = copy;
            }
        }
        CFRelease(key);
    }
    return noErr;
}

// Writes the entry at mSummaryIndex without moving on; GetSummaryLine does the stepping.
void ImageShiftData::ReportSummaryData(__CFString* title, __CFString* value)
{
    int index = mSummaryIndex;
    if (index < 0 || index > 5)
        return;
    CFStringRef localizedTitle = Localized(kSummaryTitles[index]);
    ReplaceText(title, localizedTitle);
    if (localizedTitle != NULL)
        CFRelease(localizedTitle);

    if (index == 0 || index == 5) {
        CFStringRef answer = Localized((index == 0 ? mFlagOn : mAlign) ? "Yes" : "No");
        ReplaceText(value, answer);
        if (answer != NULL)
            CFRelease(answer);
        return;
    }
    // An offset of 1.5 in inches reads " 1.50", two spaces and the localized unit name.
    ReplaceText(value, mOffsetStrings[index - 1]);
    CFStringRef unit = unitsString();
    if (unit != NULL && value != NULL) {
        CFStringAppend(value, CFSTR("  "));
        CFStringAppend(value, unit);
    }
    if (unit != NULL)
        CFRelease(unit);
}

// Meant to be called until more is false. That last call writes no text and rewinds the index, so
// the next call starts a new listing. There are six lines with a flag control and five without, as
// entry 0 is then skipped.
void ImageShiftData::GetSummaryLine(__CFString* title, __CFString* value, bool& more)
{
    if (mSummaryIndex == 0 && !mFlagPresent)
        mSummaryIndex = 1;
    if (mSummaryIndex < 0 || mSummaryIndex >= 6) {
        mSummaryIndex = 0;
        more = false;
        return;
    }
    ReportSummaryData(title, value);
    ++mSummaryIndex;
    more = true;
}
