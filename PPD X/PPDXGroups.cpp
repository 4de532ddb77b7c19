/*
 * Keeps an ordered list of groups, restores it from and saves it to a Settings object, and walks
 * it under the process-wide display option. First and Next share one cursor held in the object, so
 * only one walk can run at a time, and it starts with First. Save walks with that same cursor,
 * while Count and Find use iterators of their own and leave it alone.
 */
#include "PPDXGroups.h"

#include "PPDXControls.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

PPDXGroups::PPDXGroups()
    : mGroups(), mCursor(mGroups.Begin()), mTotal(0), mOrphans(0), mInvisible(0), mValid(true)
{
}

PPDXGroups::PPDXGroups(Settings& settings)
    : mGroups(), mCursor(mGroups.Begin()), mTotal(0), mOrphans(0), mInvisible(0), mValid(true)
{
    SInt32 count = 0;
    // Without a stored count the list stays empty and mValid stays true; only a count outside 0 to
    // kPPDStateMaxEntries clears it.
    if (!PPDStateReadCount(settings, kPPDStateGroups, PPDStateCountId(kPPDStateGroups), count))
        return;
    if (count < 0 || count > kPPDStateMaxEntries) {
        mValid = false;
        return;
    }
    static UInt32 const kMarkers[] = {kPPDTagGroupMarker, kPPDTagRollDownMarker, kPPDTagScrollPaneMarker};
    for (SInt32 n = 0; n < count; ++n) {
        SInt32 const id = PPDStateEntryId(kPPDStateGroups, n);
        long const itemId = id;
        // The first kind, in this order, whose marker the entry has.
        UInt32 found = 0;
        int which = 0;
        // A result of 0 means a marker was found, and which is then its index in kMarkers.
        if (settings.FindFirstTag(kMarkers, (int)(sizeof kMarkers / sizeof kMarkers[0]), itemId, which) == 0)
            found = kMarkers[which];
        PPDXGroup* group = NULL;
        if (found == kPPDTagGroupMarker)
            group = new PPDXGroup(settings, itemId);
        else if (found == kPPDTagRollDownMarker)
            group = new PPDXRollDown(settings, itemId);
        else if (found == kPPDTagScrollPaneMarker)
            group = new PPDXScrollPane(settings, itemId);
        // An entry with none of the three markers is skipped, so the list can end up shorter than
        // count.
        if (group != NULL)
            Add(group);
    }
}

PPDXGroups::~PPDXGroups() {}

void PPDXGroups::Add(PPDXGroup* group)
{
    if (group == NULL)
        return;
    mGroups.PushBack(group);
    ++mTotal;
    // Both tallies record the group's state at the moment it is added; nothing here updates them
    // later.
    if (group->IsOrphan())
        ++mOrphans;
    if (!group->IsVisible())
        ++mInvisible;
}

UInt32 PPDXGroups::Count() const
{
    // The groups a walk would return; a group can be both an orphan and
    // hidden, so the count is taken from the groups themselves.
    _DISPLAY_OPTIONS_ const option = PPDXProcessOptions::DisplayOption();
    switch (option) {
    case kDisplayDefault:
    case kDisplayIncludeOrphans:
    case kDisplayIncludeHidden:
    case kDisplayAll:
        break;
    default:
        return 0;
    }
    // With three groups, one of them both orphan and hidden, subtracting both tallies would give
    // 1, though two groups are neither.
    UInt32 count = 0;
    for (ConstPointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
        PPDXGroup* group = (PPDXGroup*)*it;
        if (group != NULL && group->OkayToDisplay(option))
            ++count;
    }
    return count;
}

bool PPDXGroups::Empty() const
{
    switch (PPDXProcessOptions::DisplayOption()) {
    case kDisplayDefault:
    case kDisplayIncludeOrphans:
    case kDisplayIncludeHidden:
    case kDisplayAll:
        return mTotal == 0;
    default:
        return true;
    }
}

PPDXGroup* PPDXGroups::Walk()
{
    _DISPLAY_OPTIONS_ const option = PPDXProcessOptions::DisplayOption();
    // Stops with the cursor on the group it returns, so Next has to step past it before walking
    // on.
    for (; mCursor != mGroups.End(); ++mCursor) {
        PPDXGroup* group = (PPDXGroup*)*mCursor;
        if (group != NULL && group->OkayToDisplay(option))
            return group;
    }
    return NULL;
}

PPDXGroup* PPDXGroups::First()
{
    mCursor = mGroups.Begin();
    return Walk();
}

PPDXGroup* PPDXGroups::Next()
{
    // Once the end is reached, further calls keep answering NULL instead of moving the cursor
    // beyond it.
    if (mCursor == mGroups.End())
        return NULL;
    ++mCursor;
    return Walk();
}

PPDXGroup* PPDXGroups::Find(char const* text, bool const& exact) const
{
    if (text == NULL)
        return NULL;
    // Ignores the display option, so a group that a walk passes over can still be found; of
    // several matches the first added wins.
    for (ConstPointerListItr it = mGroups.Begin(); it != mGroups.End(); ++it) {
        PPDXGroup* group = (PPDXGroup*)*it;
        if (group != NULL && PPDXControls::KeywordMatches(group->Keyword(), text, exact))
            return group;
    }
    return NULL;
}

short PPDXGroups::Save(Settings& settings)
{
    SInt32 const count = (SInt32)mGroups.Size();
    // The constructor rejects a larger count, so such a list is refused before anything is
    // written.
    if (count > kPPDStateMaxEntries)
        return kPPDStateTooManyEntries;
    short status = PPDStateAddSInt32(settings, kPPDStateGroups, PPDStateCountId(kPPDStateGroups), count);
    if (status != 0)
        return status;
    SInt32 n = 0;
    for (PPDXGroup* group = First(); group != NULL; group = Next(), ++n) {
        status = group->Save(settings, PPDStateEntryId(kPPDStateGroups, n));
        if (status != 0)
            return status;
    }
    return status;
}
