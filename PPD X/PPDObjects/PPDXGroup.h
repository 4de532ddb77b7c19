// A named group of the vendor's option layout; the base of roll-downs and
// scroll panes.
#ifndef PPDX_GROUP_H
#define PPDX_GROUP_H

#include "PPDXElement.h"

class PPDXRollDown;
class PPDXScrollPane;

class PPDXGroup : public PPDXElement {
public:
    PPDXGroup();
    PPDXGroup(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXGroup(Settings& settings, long const& id);
    virtual ~PPDXGroup();

    virtual short Save(Settings& settings, long const& id);

    // The group as its kind, or NULL when it is of another kind: the same
    // answer as a dynamic_cast, without walking the type information.
    virtual PPDXRollDown* AsRollDown() { return NULL; }
    virtual PPDXScrollPane* AsScrollPane() { return NULL; }

protected:
    // The element's items, then the one-byte marker of the kind.
    short SaveWithMarker(Settings& settings, long const& id, UInt32 marker);
};

#endif
