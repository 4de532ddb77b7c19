/*
 * Constructs a group with its own embedded control list and saves it through the group's
 * SaveWithMarker, passing the tag that marks it as a roll-down.
 */
#include "PPDXRollDown.h"

#include "PPDXControls.h"
#include "PPDXStateRecord.h"

PPDXRollDown::PPDXRollDown() : PPDXGroup(), mControls() {}

PPDXRollDown::PPDXRollDown(char const* keyword, __CFString const* localizedName, bool const& visible)
    : PPDXGroup(keyword, localizedName, visible), mControls()
{
}

PPDXRollDown::PPDXRollDown(Settings& settings, long const& id)
    : PPDXGroup(settings, id), mControls()
{
}

PPDXRollDown::~PPDXRollDown() {}

short PPDXRollDown::Save(Settings& settings, long const& id)
{
    return SaveWithMarker(settings, id, kPPDTagRollDownMarker);
}
