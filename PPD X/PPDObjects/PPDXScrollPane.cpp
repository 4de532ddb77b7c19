/*
 * Constructs a group with its own embedded list of roll-downs and saves it through the group's
 * SaveWithMarker, passing the tag that marks it as a scroll pane.
 */
#include "PPDXScrollPane.h"

#include "PPDXGroups.h"
#include "PPDXStateRecord.h"

PPDXScrollPane::PPDXScrollPane() : PPDXGroup(), mRollDowns() {}

PPDXScrollPane::PPDXScrollPane(char const* keyword, __CFString const* localizedName, bool const& visible)
    : PPDXGroup(keyword, localizedName, visible), mRollDowns()
{
}

PPDXScrollPane::PPDXScrollPane(Settings& settings, long const& id)
    : PPDXGroup(settings, id), mRollDowns()
{
}

PPDXScrollPane::~PPDXScrollPane() {}

short PPDXScrollPane::Save(Settings& settings, long const& id)
{
    return SaveWithMarker(settings, id, kPPDTagScrollPaneMarker);
}
