// A group that holds roll-downs; a property page shows one.
#ifndef PPDX_SCROLL_PANE_H
#define PPDX_SCROLL_PANE_H

#include "PPDXGroup.h"

class PPDXGroups;

class PPDXScrollPane : public PPDXGroup {
public:
    PPDXScrollPane();
    PPDXScrollPane(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXScrollPane(Settings& settings, long const& id);
    virtual ~PPDXScrollPane();

    virtual short Save(Settings& settings, long const& id);
    virtual PPDXScrollPane* AsScrollPane() { return this; }

    // The roll-downs of this pane; never NULL, not passed in ownership.
    PPDXGroups* RollDowns() const { return mRollDowns; }

private:
    PPDXGroups* mRollDowns;
};

#endif
