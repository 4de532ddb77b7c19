// The ordered, non-owning collection of a document's (or a roll-down's)
// controls, with one list per kind, counts under the display option, search
// by keyword, and the controls section of the saved state.
#ifndef PPDX_CONTROLS_H
#define PPDX_CONTROLS_H

#include "PPDXControl.h"
#include "PointerList.h"

#include <vector>

class PPDXPopupControl;
class PPDXBooleanControl;
class PPDXRangeControl;
class PPDXJobNote;
class PPDXSpecialOption;

struct CountArray {
    CountArray() : mTotal(0), mOrphans(0), mInvisible(0), mOrphanInvisible(0) {}
    UInt32 mTotal;
    UInt32 mOrphans;
    UInt32 mInvisible;
    UInt32 mOrphanInvisible;
};

class PPDXControls {
public:
    PPDXControls();
    // Builds new controls from a saved state; Valid() is false when the
    // state's control count or one of its popups is damaged.
    explicit PPDXControls(Settings& settings);
    virtual ~PPDXControls();

    void Add(PPDXControl* control);
    void Increment(PPDXControl* control, CountArray& counters);

    UInt32 Count(CountArray const& counters) const;
    UInt32 PopupCount() const;
    UInt32 BooleanCount() const;
    UInt32 RangeCount() const;
    UInt32 JobNoteCount() const;
    UInt32 SpecialOptionsCount() const;
    UInt32 ControlCount() const;
    bool NoPopups() const { return PopupCount() == 0; }
    bool NoBooleanControls() const { return BooleanCount() == 0; }
    bool NoRangeControls() const { return RangeCount() == 0; }
    bool NoJobNotes() const { return JobNoteCount() == 0; }
    bool NoSpecialOptions() const { return SpecialOptionsCount() == 0; }
    bool Empty() const;

    PPDXControl* First(CNTL_TYPE& type);
    PPDXControl* Next(CNTL_TYPE& type);
    PPDXPopupControl* FirstPopupControl();
    PPDXPopupControl* NextPopupControl();
    PPDXBooleanControl* FirstBooleanControl();
    PPDXBooleanControl* NextBooleanControl();
    PPDXRangeControl* FirstRangeControl();
    PPDXRangeControl* NextRangeControl();
    PPDXJobNote* FirstJobNote();
    PPDXJobNote* NextJobNote();
    PPDXSpecialOption* FirstSpecialOption();
    PPDXSpecialOption* NextSpecialOption();

    PPDXControl* Find(char const* text, CNTL_TYPE& type, bool const& exact);
    PPDXPopupControl* FindPopup(char const* text, bool const& exact);
    PPDXBooleanControl* FindBoolean(char const* text, bool const& exact);
    PPDXRangeControl* FindRangeControl(char const* text, bool const& exact);
    PPDXJobNote* FindJobNote(char const* text, bool const& exact);
    PPDXSpecialOption* FindSpecialOption(char const* text, bool const& exact);

    // Appends every control held, whatever the display option and each
    // control's own display rule, in the order they were added.
    void AppendAll(std::vector<PPDXControl*>& controls) const;

    short Save(Settings& settings);
    short Restore(Settings& settings);

    bool Valid() const { return mValid; }
    // The keyword match of every search of the model: a NULL text or an
    // element without keyword never matches; exact: equal bytes; otherwise
    // the text occurs inside the keyword.
    static bool KeywordMatches(char const* keyword, char const* text, bool exact);

private:
    PPDXControls(PPDXControls const&) = delete;
    PPDXControls& operator=(PPDXControls const&) = delete;

    // The first control from the cursor on that may be shown and, given a
    // text, whose keyword matches it (KeywordMatches, tested first, as it is
    // the cheaper test); the cursor stays on it, or ends at the end.
    PPDXControl* Walk(PointerListItr& cursor, CNTL_TYPE& type, char const* text = NULL, bool exact = false);
    static void* TypedFirst(PointerList& list, PointerListItr& cursor);
    static void* TypedNext(PointerList& list, PointerListItr& cursor);

    PointerList mControls;
    PointerListItr mCursor;
    PointerList mPopups;
    PointerListItr mPopupCursor;
    CountArray mPopupCounts;
    PointerList mBooleans;
    PointerListItr mBooleanCursor;
    CountArray mBooleanCounts;
    PointerList mRanges;
    PointerListItr mRangeCursor;
    CountArray mRangeCounts;
    PointerList mJobNotes;
    PointerListItr mJobNoteCursor;
    CountArray mJobNoteCounts;
    PointerList mSpecials;
    PointerListItr mSpecialCursor;
    CountArray mSpecialCounts;
    bool mValid;
};

#endif
