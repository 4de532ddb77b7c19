// The look-ups of a running parse by exact keyword: groups, property pages,
// controls and declared group names. Each name gives the first element of
// that name that was added, as a walk over the document's lists in their
// order finds it. The index does not own what it lists; the document adds
// each element when it enters it in its lists.
#ifndef PPDX_PARSE_INDEX_H
#define PPDX_PARSE_INDEX_H

#include "PPDXNameTable.h"

class GroupName;
class PPDXControl;
class PPDXGroup;
class PPDXProperty;

class PPDXParseIndex {
public:
    PPDXParseIndex();
    ~PPDXParseIndex();

    // An element with a NULL keyword is never found, as by the walks.
    void AddGroup(PPDXGroup* group);
    void AddPage(PPDXProperty* page);
    void AddControl(PPDXControl* control);
    void AddGroupName(GroupName* name);
    void ClearGroupNames();

    PPDXGroup* Group(char const* keyword) const;
    PPDXProperty* Page(char const* keyword) const;
    PPDXControl* Control(char const* keyword) const;
    GroupName* FindGroupName(char const* name) const;

private:
    PPDXParseIndex(PPDXParseIndex const&) = delete;
    PPDXParseIndex& operator=(PPDXParseIndex const&) = delete;

    // The names are not copied: they point into the elements' own
    // keywords, which live as long as the elements.
    PPDXNameTable mGroups;
    PPDXNameTable mPages;
    PPDXNameTable mControls;
    PPDXNameTable mGroupNames;
};

#endif
