// The popup controls a PPD names as shortcuts.
#ifndef PPDX_SHORTCUTS_H
#define PPDX_SHORTCUTS_H

#include "PointerList.h"

class PPDXControl;
class PPDXControls;
class PPDXPopupControl;
class Settings;

class PPDXShortcuts {
public:
    // The same controls, in the same order, as the given list.
    explicit PPDXShortcuts(PointerList& controls);
    // From a saved state, looking the saved keywords up in `controls` (with
    // the display option set so that every control is seen). Valid() is
    // false when the state's shortcut count is damaged.
    PPDXShortcuts(Settings& settings, PPDXControls* controls);
    virtual ~PPDXShortcuts();

    bool Empty() const { return mShortcuts.Empty(); }
    UInt32 Count() const { return (UInt32)mShortcuts.Size(); }
    PPDXPopupControl* First();
    PPDXPopupControl* Next();
    PPDXPopupControl* Find(char const* text, bool const& exact);

    PPDXPopupControl* PageSize();
    PPDXPopupControl* InputSlot();
    PPDXPopupControl* Duplex();
    PPDXPopupControl* Orientation();
    PPDXPopupControl* MediaSource();
    PPDXPopupControl* Tonalis();

    short Save(Settings& settings);

    bool Valid() const { return mValid; }

private:
    PPDXShortcuts(PPDXShortcuts const&) = delete;
    PPDXShortcuts& operator=(PPDXShortcuts const&) = delete;

    PPDXPopupControl* Walk();

    PointerList mShortcuts;
    PointerListItr mCursor;
    bool mValid;
};

#endif
