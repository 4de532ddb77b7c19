#include "PPDXScrollPane.h"

#include "PPDXGroups.h"
#include "PPDXStateRecord.h"

PPDXScrollPane::PPDXScrollPane() : PPDXGroup(), mRollDowns(new PPDXGroups) {}

PPDXScrollPane::PPDXScrollPane(char const* keyword, __CFString const* localizedName, bool const& visible)
    : PPDXGroup(keyword, localizedName, visible), mRollDowns(new PPDXGroups)
{
}

PPDXScrollPane::PPDXScrollPane(Settings& settings, long const& id)
    : PPDXGroup(settings, id), mRollDowns(new PPDXGroups)
{
}

PPDXScrollPane::~PPDXScrollPane()
{
    delete mRollDowns;
}

short PPDXScrollPane::Save(Settings& settings, long const& id)
{
    return SaveWithMarker(settings, id, kPPDTagScrollPaneMarker);
}
