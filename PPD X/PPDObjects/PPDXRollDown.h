// A group that holds controls.
#ifndef PPDX_ROLL_DOWN_H
#define PPDX_ROLL_DOWN_H

#include "PPDXControls.h"
#include "PPDXGroup.h"

class PPDXRollDown : public PPDXGroup {
public:
    PPDXRollDown();
    PPDXRollDown(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXRollDown(Settings& settings, long const& id);
    virtual ~PPDXRollDown();

    virtual short Save(Settings& settings, long const& id);
    virtual PPDXRollDown* AsRollDown() { return this; }

    // The controls shown in this roll-down; never NULL, not passed in ownership.
    PPDXControls* Controls() const { return const_cast<PPDXControls*>(&mControls); }

private:
    // Part of the roll-down itself: one block less per roll-down.
    PPDXControls mControls;
};

#endif
