/*
 * Keeps controls in the order they were added, and once more by kind, with counts updated as each
 * control is added. The walk over all controls (First, Next, Find) passes over those the current
 * display option does not let through, while the walks by kind return everything on their list.
 * Each list has a single cursor stored in the object, so a search moves any walk in progress on
 * the same list. Save and Restore also use the walk over all controls and number the entries by
 * position in it.
 */
#include "PPDXControls.h"

#include <string.h>

#include "PPDXBooleanControl.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXRangeControl.h"
#include "PPDXSpecialOption.h"
#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// Each cursor is set from its own list. Members are constructed in the order of declaration, so in
// the class each list must stay declared before its cursor.
PPDXControls::PPDXControls()
    : mControls(), mCursor(mControls.Begin()), mPopups(), mPopupCursor(mPopups.Begin()), mBooleans(),
      mBooleanCursor(mBooleans.Begin()), mRanges(), mRangeCursor(mRanges.Begin()), mJobNotes(),
      mJobNoteCursor(mJobNotes.Begin()), mSpecials(), mSpecialCursor(mSpecials.Begin()), mValid(true)
{
}

// A state without a control count gives an empty, valid collection; a count below 0 or above
// kPPDStateMaxEntries gives an empty, invalid one. The controls made here are new objects that the
// collection does not delete, so the caller has to take them over, for which AppendAll returns
// them all.
PPDXControls::PPDXControls(Settings& settings)
    : mControls(), mCursor(mControls.Begin()), mPopups(), mPopupCursor(mPopups.Begin()), mBooleans(),
      mBooleanCursor(mBooleans.Begin()), mRanges(), mRangeCursor(mRanges.Begin()), mJobNotes(),
      mJobNoteCursor(mJobNotes.Begin()), mSpecials(), mSpecialCursor(mSpecials.Begin()), mValid(true)
{
    SInt32 count = 0;
    if (!PPDStateReadCount(settings, kPPDStateControls, PPDStateCountId(kPPDStateControls), count))
        return;
    if (count < 0 || count > kPPDStateMaxEntries) {
        mValid = false;
        return;
    }
    static UInt32 const kMarkers[] = {kPPDTagBooleanMarker, kPPDTagJobNoteMarker, kPPDTagPopupMarker,
                                      kPPDTagRangeMarker, kPPDTagSpecialMarker};
    CString language;
    bool languageRead = false;
    for (SInt32 n = 0; n < count; ++n) {
        SInt32 const id = PPDStateEntryId(kPPDStateControls, n);
        long const itemId = id;
        // The first kind, in this order, whose marker the entry has.
        UInt32 found = 0;
        int which = 0;
        // An entry with none of the markers leaves `found` at 0. It is then skipped and does not
        // make the collection invalid.
        if (settings.FindFirstTag(kMarkers, (int)(sizeof kMarkers / sizeof kMarkers[0]), itemId, which) == 0)
            found = kMarkers[which];
        PPDXControl* control = NULL;
        switch (found) {
        case kPPDTagBooleanMarker:
            control = new PPDXBooleanControl(settings, itemId);
            break;
        case kPPDTagJobNoteMarker:
            // The document's language, read once for all of its job notes.
            if (!languageRead) {
                PPDStateReadText(settings, kPPDStateHeader, kPPDStateLanguageEncoding, language);
                languageRead = true;
            }
            control = new PPDXJobNote(settings, itemId, language);
            break;
        case kPPDTagPopupMarker:
            control = new PPDXPopupControl(settings, itemId);
            break;
        case kPPDTagRangeMarker:
            control = new PPDXRangeControl(settings, itemId);
            break;
        case kPPDTagSpecialMarker:
            control = new PPDXSpecialOption(settings, itemId);
            break;
        default:
            break;
        }
        if (control == NULL)
            continue;
        // A control that reports damage is still added, so it can be reached by whoever has to
        // delete it, and the loop goes on with the next entry.
        if (!control->Valid())
            mValid = false;
        Add(control);
    }
}

PPDXControls::~PPDXControls() {}

// The counts are taken once, at this point. A control that becomes an orphan or changes its
// visibility later is not counted again, so both must be settled before it is added. Duplicates
// are not detected: a control added twice is listed and counted twice.
void PPDXControls::Add(PPDXControl* control)
{
    if (control == NULL)
        return;
    mControls.PushBack(control);
    // Each kind's constructor sets its type, and nothing else does; so the
    // type tells the list. A range type is shared with the float range,
    // which has no list of its own, so only that one needs a closer look.
    switch (control->Type()) {
    case kJobNoteControl:
        mJobNotes.PushBack(control);
        Increment(control, mJobNoteCounts);
        break;
    case kBooleanControl:
        mBooleans.PushBack(control);
        Increment(control, mBooleanCounts);
        break;
    case kPopupControl:
        mPopups.PushBack(control);
        Increment(control, mPopupCounts);
        break;
    case kRangeControl:
        if (dynamic_cast<PPDXRangeControl*>(control) != NULL) {
            mRanges.PushBack(control);
            Increment(control, mRangeCounts);
        }
        break;
    case kSpecialOptionControl:
        mSpecials.PushBack(control);
        Increment(control, mSpecialCounts);
        break;
    default:
        break;
    }
}

// A control that is both orphan and invisible raises all four counters; Count relies on this
// overlap.
void PPDXControls::Increment(PPDXControl* control, CountArray& counters)
{
    bool const orphan = control->IsOrphan();
    bool const invisible = !control->IsVisible();
    ++counters.mTotal;
    if (orphan)
        ++counters.mOrphans;
    if (invisible)
        ++counters.mInvisible;
    if (orphan && invisible)
        ++counters.mOrphanInvisible;
}

// Controls that are both orphan and invisible are subtracted twice in the default case and so
// added back once. With 10 controls, 3 orphans, 4 invisible and 2 of them both, the default gives
// 10 - 3 - 4 + 2 = 5, including orphans 6, including hidden ones 7, and all 10.
UInt32 PPDXControls::Count(CountArray const& counters) const
{
    switch (PPDXProcessOptions::DisplayOption()) {
    case kDisplayDefault:
        return counters.mTotal - counters.mOrphans - counters.mInvisible + counters.mOrphanInvisible;
    case kDisplayIncludeOrphans:
        return counters.mTotal - counters.mInvisible;
    case kDisplayIncludeHidden:
        return counters.mTotal - counters.mOrphans;
    case kDisplayAll:
        return counters.mTotal;
    default:
        return 0;
    }
}

UInt32 PPDXControls::PopupCount() const { return Count(mPopupCounts); }
UInt32 PPDXControls::BooleanCount() const { return Count(mBooleanCounts); }
UInt32 PPDXControls::RangeCount() const { return Count(mRangeCounts); }

UInt32 PPDXControls::JobNoteCount() const
{
    // Count reads the display option from PPDXProcessOptions, so it is replaced through a scope
    // object for this call. Orphan job notes therefore count under any option of the caller, while
    // invisible ones do not.
    PPDXDisplayOptionScope scope(kDisplayIncludeOrphans);
    return Count(mJobNoteCounts);
}

UInt32 PPDXControls::SpecialOptionsCount() const
{
    // Special options are counted in full, whatever option the caller has set.
    PPDXDisplayOptionScope scope(kDisplayAll);
    return Count(mSpecialCounts);
}

// Special options are left out here and in Empty, so a collection with nothing else counts 0 and
// is empty. A float range is not counted either, as it has no list by kind; First and Next can
// therefore return more controls than this number.
UInt32 PPDXControls::ControlCount() const
{
    return PopupCount() + BooleanCount() + RangeCount() + JobNoteCount();
}

bool PPDXControls::Empty() const
{
    return NoPopups() && NoBooleanControls() && NoRangeControls() && NoJobNotes();
}

// `type` is written only on a hit; when the walk ends with NULL it keeps the caller's value.
PPDXControl* PPDXControls::Walk(PointerListItr& cursor, CNTL_TYPE& type, char const* text, bool exact)
{
    _DISPLAY_OPTIONS_ const option = PPDXProcessOptions::DisplayOption();
    for (; cursor != mControls.End(); ++cursor) {
        PPDXControl* control = (PPDXControl*)*cursor;
        if (control != NULL && (text == NULL || KeywordMatches(control->Keyword(), text, exact)) &&
            control->OkayToDisplay(option)) {
            type = control->Type();
            return control;
        }
    }
    return NULL;
}

PPDXControl* PPDXControls::First(CNTL_TYPE& type)
{
    mCursor = mControls.Begin();
    return Walk(mCursor, type);
}

PPDXControl* PPDXControls::Next(CNTL_TYPE& type)
{
    // After the end the walk stays at the end.
    if (mCursor == mControls.End())
        return NULL;
    // Walk begins with the control under the cursor, so without this step Next would return the
    // same one again.
    ++mCursor;
    return Walk(mCursor, type);
}

// There is no display test here, unlike in Walk. Hidden and orphan controls come out too, so a
// walk over the popups can be longer than PopupCount.
void* PPDXControls::TypedFirst(PointerList& list, PointerListItr& cursor)
{
    cursor = list.Begin();
    return cursor == list.End() ? NULL : *cursor;
}

void* PPDXControls::TypedNext(PointerList& list, PointerListItr& cursor)
{
    // Testing for the end before stepping keeps the cursor from running past it; further calls go
    // on returning NULL.
    if (cursor == list.End())
        return NULL;
    ++cursor;
    return cursor == list.End() ? NULL : *cursor;
}

// The lists hold untyped pointers that were put in as PPDXControl*. The casts in these functions
// are right because Add chose the list by kind, and only as long as the PPDXControl part sits at
// the object's own address.
PPDXPopupControl* PPDXControls::FirstPopupControl() { return (PPDXPopupControl*)TypedFirst(mPopups, mPopupCursor); }
PPDXPopupControl* PPDXControls::NextPopupControl() { return (PPDXPopupControl*)TypedNext(mPopups, mPopupCursor); }
PPDXBooleanControl* PPDXControls::FirstBooleanControl()
{
    return (PPDXBooleanControl*)TypedFirst(mBooleans, mBooleanCursor);
}
PPDXBooleanControl* PPDXControls::NextBooleanControl()
{
    return (PPDXBooleanControl*)TypedNext(mBooleans, mBooleanCursor);
}
PPDXRangeControl* PPDXControls::FirstRangeControl() { return (PPDXRangeControl*)TypedFirst(mRanges, mRangeCursor); }
PPDXRangeControl* PPDXControls::NextRangeControl() { return (PPDXRangeControl*)TypedNext(mRanges, mRangeCursor); }
PPDXJobNote* PPDXControls::FirstJobNote() { return (PPDXJobNote*)TypedFirst(mJobNotes, mJobNoteCursor); }
PPDXJobNote* PPDXControls::NextJobNote() { return (PPDXJobNote*)TypedNext(mJobNotes, mJobNoteCursor); }
PPDXSpecialOption* PPDXControls::FirstSpecialOption()
{
    return (PPDXSpecialOption*)TypedFirst(mSpecials, mSpecialCursor);
}
PPDXSpecialOption* PPDXControls::NextSpecialOption()
{
    return (PPDXSpecialOption*)TypedNext(mSpecials, mSpecialCursor);
}

// The text "Size" is found in "PageSize" when `exact` is false, but does not match it when true.
// The comparison of the first characters only saves calls of strcmp.
bool PPDXControls::KeywordMatches(char const* keyword, char const* text, bool exact)
{
    if (keyword == NULL || text == NULL)
        return false;
    if (exact)
        return keyword[0] == text[0] && strcmp(keyword, text) == 0;
    return strstr(keyword, text) != NULL;
}

// This moves the cursor of First and Next. A Next after a hit goes on from there without the text,
// so it returns the next control that may be shown, whatever its keyword.
PPDXControl* PPDXControls::Find(char const* text, CNTL_TYPE& type, bool const& exact)
{
    if (text == NULL)
        return NULL;
    mCursor = mControls.Begin();
    return Walk(mCursor, type, text, exact);
}

// Searches all popups, shown or not, and leaves the popup cursor on the hit, so NextPopupControl
// continues behind it. The other four searches by kind work the same way on their own lists.
PPDXPopupControl* PPDXControls::FindPopup(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXPopupControl* c = FirstPopupControl(); c != NULL; c = NextPopupControl())
        if (KeywordMatches(c->Keyword(), text, exact))
            return c;
    return NULL;
}

PPDXBooleanControl* PPDXControls::FindBoolean(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXBooleanControl* c = FirstBooleanControl(); c != NULL; c = NextBooleanControl())
        if (KeywordMatches(c->Keyword(), text, exact))
            return c;
    return NULL;
}

PPDXRangeControl* PPDXControls::FindRangeControl(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXRangeControl* c = FirstRangeControl(); c != NULL; c = NextRangeControl())
        if (KeywordMatches(c->Keyword(), text, exact))
            return c;
    return NULL;
}

PPDXJobNote* PPDXControls::FindJobNote(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXJobNote* c = FirstJobNote(); c != NULL; c = NextJobNote())
        if (KeywordMatches(c->Keyword(), text, exact))
            return c;
    return NULL;
}

PPDXSpecialOption* PPDXControls::FindSpecialOption(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXSpecialOption* c = FirstSpecialOption(); c != NULL; c = NextSpecialOption())
        if (KeywordMatches(c->Keyword(), text, exact))
            return c;
    return NULL;
}

void PPDXControls::AppendAll(std::vector<PPDXControl*>& controls) const
{
    // Add puts every control on the list of all controls first; the lists
    // by kind hold only controls from it.
    controls.reserve(controls.size() + (size_t)mControls.Size());
    // A local iterator is used, so a walk with First and Next is not disturbed. What the vector
    // already holds stays in front.
    for (ConstPointerListItr it = mControls.Begin(); it != mControls.End(); ++it)
        if (*it != NULL)
            controls.push_back((PPDXControl*)*it);
}

// The count is written first, then the entries from number 0 on. The first failing status ends the
// work and is returned; what was written before it stays in the settings.
short PPDXControls::Save(Settings& settings)
{
    SInt32 const count = (SInt32)mControls.Size();
    // More entries than the section holds would overwrite the next one.
    if (count > kPPDStateMaxEntries)
        return kPPDStateTooManyEntries;
    short status =
        PPDStateAddSInt32(settings, kPPDStateControls, PPDStateCountId(kPPDStateControls), count);
    if (status != 0)
        return status;
    SInt32 n = 0;
    CNTL_TYPE type = kUnknownControl;
    for (PPDXControl* control = First(type); control != NULL; control = Next(type), ++n) {
        status = control->Save(settings, PPDStateEntryId(kPPDStateControls, n));
        if (status != 0)
            return status;
    }
    return status;
}

// Creates no controls: each existing one is handed the entry of its position in the walk. The
// controls must therefore come in the same order, under the same display option, as when they were
// saved. One more control shown at the front would shift all later ones to a neighbour's entry.
short PPDXControls::Restore(Settings& settings)
{
    SInt32 n = 0;
    CNTL_TYPE type = kUnknownControl;
    for (PPDXControl* control = First(type); control != NULL; control = Next(type), ++n) {
        short const status = control->Restore(settings, PPDStateEntryId(kPPDStateControls, n));
        if (status != 0)
            return status;
    }
    return 0;
}
