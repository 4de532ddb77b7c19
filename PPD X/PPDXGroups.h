// The ordered, non-owning list of groups: a document's groups, or a scroll
// pane's roll-downs.
#ifndef PPDX_GROUPS_H
#define PPDX_GROUPS_H

#include "PPDXGroup.h"
#include "PointerList.h"

class PPDXGroups {
public:
    PPDXGroups();
    // Builds new groups from a saved state; Valid() is false when the
    // state's group count is damaged.
    explicit PPDXGroups(Settings& settings);
    virtual ~PPDXGroups();

    // The group must not be NULL.
    void Add(PPDXGroup* group);
    UInt32 Count() const;
    bool Empty() const;
    PPDXGroup* First();
    PPDXGroup* Next();
    // Among all groups, whatever the display option; the cursor stays.
    PPDXGroup* Find(char const* text, bool const& exact) const;
    short Save(Settings& settings);

    bool Valid() const { return mValid; }

private:
    PPDXGroups(PPDXGroups const&) = delete;
    PPDXGroups& operator=(PPDXGroups const&) = delete;

    PPDXGroup* Walk();

    PointerList mGroups;
    PointerListItr mCursor;
    UInt32 mTotal;
    UInt32 mOrphans;
    UInt32 mInvisible;
    bool mValid;
};

#endif
