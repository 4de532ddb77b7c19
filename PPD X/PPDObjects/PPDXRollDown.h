// A group that holds controls.
#ifndef PPDX_ROLL_DOWN_H
#define PPDX_ROLL_DOWN_H

#include "PPDXGroup.h"

class PPDXControls;

class PPDXRollDown : public PPDXGroup {
public:
    PPDXRollDown();
    PPDXRollDown(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXRollDown(Settings& settings, long const& id);
    virtual ~PPDXRollDown();

    virtual short Save(Settings& settings, long const& id);
    virtual PPDXRollDown* AsRollDown() { return this; }

    // The controls shown in this roll-down; never NULL, not passed in ownership.
    PPDXControls* Controls() const { return mControls; }

private:
    PPDXControls* mControls;
};

#endif
