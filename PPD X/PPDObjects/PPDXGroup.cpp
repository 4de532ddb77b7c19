/*
 * Saves a group as its element items followed by a one-byte marker, whose tag the caller passes so
 * that each kind can have its own.
 */
#include "PPDXGroup.h"

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"

PPDXGroup::PPDXGroup() : PPDXElement() {}

PPDXGroup::PPDXGroup(char const* keyword, __CFString const* localizedName, bool const& visible)
    : PPDXElement(keyword, localizedName, visible)
{
}

PPDXGroup::PPDXGroup(Settings& settings, long const& id) : PPDXElement(settings, id) {}

PPDXGroup::~PPDXGroup() {}

short PPDXGroup::SaveWithMarker(Settings& settings, long const& id, UInt32 marker)
{
    short status = PPDXElement::Save(settings, id);
    if (status != 0)
        return status;
    // Written last and under the same id, so a failed element save adds no marker.
    return PPDStateAddByte(settings, marker, (SInt32)id, true);
}

short PPDXGroup::Save(Settings& settings, long const& id)
{
    return SaveWithMarker(settings, id, kPPDTagGroupMarker);
}
