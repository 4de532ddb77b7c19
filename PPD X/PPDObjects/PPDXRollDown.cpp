#include "PPDXRollDown.h"

#include "PPDXControls.h"
#include "PPDXStateRecord.h"

PPDXRollDown::PPDXRollDown() : PPDXGroup(), mControls(new PPDXControls) {}

PPDXRollDown::PPDXRollDown(char const* keyword, __CFString const* localizedName, bool const& visible)
    : PPDXGroup(keyword, localizedName, visible), mControls(new PPDXControls)
{
}

PPDXRollDown::PPDXRollDown(Settings& settings, long const& id)
    : PPDXGroup(settings, id), mControls(new PPDXControls)
{
}

PPDXRollDown::~PPDXRollDown()
{
    delete mControls;
}

short PPDXRollDown::Save(Settings& settings, long const& id)
{
    return SaveWithMarker(settings, id, kPPDTagRollDownMarker);
}
