/*
 * Keeps an ordered list of control pointers and hands out only the popups among them. Walk does
 * the filtering for First and Next, on which Find and Save are built; all of them move the same
 * cursor, so a Find or Save inside a loop over the shortcuts disturbs it. Save writes a count and
 * the popups' keywords, and the restoring constructor turns those keywords back into pointers
 * through the given controls.
 */
#include "PPDXShortcuts.h"

#include <stdlib.h>
#include <string.h>

#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// The list member is declared before the cursor and so is set up first; the cursor thus starts in
// this object's own list, not in the caller's.
PPDXShortcuts::PPDXShortcuts(PointerList& controls) : mShortcuts(controls), mCursor(mShortcuts.Begin()), mValid(true)
{
}

PPDXShortcuts::PPDXShortcuts(Settings& settings, PPDXControls* controls)
    : mShortcuts(), mCursor(mShortcuts.Begin()), mValid(true)
{
    if (controls == NULL)
        return;
    SInt32 count = 0;
    if (!PPDStateReadCount(settings, kPPDTagShortcuts, kPPDShortcutCountId, count))
        count = 0;
    if (count < 0 || count > kPPDStateMaxEntries) {
        mValid = false;
        return;
    }
    SInt32 id = kPPDShortcutCountId + 1;
    for (SInt32 n = 0; n < count; ++n) {
        void const* bytes = NULL;
        long length = 0;
        // The id moves on only past a keyword that was read. Once the stored keywords run out, the
        // remaining passes find nothing and add nothing.
        if (!PPDStatePeekBytes(settings, kPPDTagShortcuts, id, bytes, length))
            continue;
        // The keyword as a C string: on the stack unless it is long.
        char local[256];
        // Up to 255 bytes fit on the stack with their NUL; 256 or more take a heap buffer, freed
        // below.
        char* keyword = (size_t)length < sizeof local ? local : (char*)malloc((size_t)length + 1);
        if (keyword != NULL) {
            memcpy(keyword, bytes, (size_t)length);
            keyword[length] = 0;
            ++id;
            CNTL_TYPE type = kUnknownControl;
            mShortcuts.PushBack(controls->Find(keyword, type, true));
            if (keyword != local)
                free(keyword);
        }
    }
    // The cursor was taken while the list was still empty, so it is set again now that the list is
    // filled.
    mCursor = mShortcuts.Begin();
}

PPDXShortcuts::~PPDXShortcuts() {}

PPDXPopupControl* PPDXShortcuts::Walk()
{
    for (; mCursor != mShortcuts.End(); ++mCursor) {
        PPDXControl* control = (PPDXControl*)*mCursor;
        if (control == NULL)
            continue;
        // The list holds plain controls, and those of another kind are passed over.
        if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control))
            return popup;
    }
    return NULL;
}

PPDXPopupControl* PPDXShortcuts::First()
{
    mCursor = mShortcuts.Begin();
    return Walk();
}

PPDXPopupControl* PPDXShortcuts::Next()
{
    if (mCursor == mShortcuts.End())
        return NULL;
    ++mCursor;
    return Walk();
}

PPDXPopupControl* PPDXShortcuts::Find(char const* text, bool const& exact)
{
    if (text == NULL)
        return NULL;
    for (PPDXPopupControl* popup = First(); popup != NULL; popup = Next())
        if (PPDXControls::KeywordMatches(popup->Keyword(), text, exact))
            return popup;
    return NULL;
}

PPDXPopupControl* PPDXShortcuts::PageSize() { return Find("*PageSize", true); }
PPDXPopupControl* PPDXShortcuts::InputSlot() { return Find("*InputSlot", true); }
PPDXPopupControl* PPDXShortcuts::Duplex() { return Find("*NVDuplex", true); }
PPDXPopupControl* PPDXShortcuts::Orientation() { return Find("*NV_PAPER_ORIENTATION", true); }
PPDXPopupControl* PPDXShortcuts::MediaSource() { return Find("Need media source keyword... stay tuned", true); }
PPDXPopupControl* PPDXShortcuts::Tonalis() { return Find("Need Tonalis keyword... stay tuned", true); }

short PPDXShortcuts::Save(Settings& settings)
{
    // This counts every entry, also those Walk skips, while the ids below stay without gaps. Three
    // entries with one NULL save the count 3 and at most two keywords, at 6001 and 6002.
    SInt32 const count = (SInt32)mShortcuts.Size();
    if (count > kPPDStateMaxEntries)
        return kPPDStateTooManyEntries;
    short status = PPDStateAddSInt32(settings, kPPDTagShortcuts, kPPDShortcutCountId, count);
    if (status != 0)
        return status;
    SInt32 id = kPPDShortcutCountId + 1;
    for (PPDXPopupControl* popup = First(); popup != NULL; popup = Next()) {
        char const* keyword = popup->Keyword();
        if (keyword == NULL)
            continue;
        status = PPDStateAddText(settings, kPPDTagShortcuts, id, keyword);
        if (status != 0)
            return status;
        ++id;
    }
    return status;
}
