// A group that holds roll-downs; a property page shows one.
#ifndef PPDX_SCROLL_PANE_H
#define PPDX_SCROLL_PANE_H

#include "PPDXGroup.h"
#include "PPDXGroups.h"

class PPDXScrollPane : public PPDXGroup {
public:
    PPDXScrollPane();
    PPDXScrollPane(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXScrollPane(Settings& settings, long const& id);
    virtual ~PPDXScrollPane();

    virtual short Save(Settings& settings, long const& id);
    virtual PPDXScrollPane* AsScrollPane() { return this; }

    // The roll-downs of this pane; never NULL, not passed in ownership.
    PPDXGroups* RollDowns() const { return const_cast<PPDXGroups*>(&mRollDowns); }

private:
    // Part of the pane itself: one block less per pane.
    PPDXGroups mRollDowns;
};

#endif
