// The look-ups of a running parse by exact keyword: groups, property pages,
// controls and declared group names. Each name gives the first element of
// that name that was added, as a walk over the document's lists in their
// order finds it. The index does not own what it lists; the document adds
// each element when it enters it in its lists.
#ifndef PPDX_PARSE_INDEX_H
#define PPDX_PARSE_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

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

    // Names to elements, in one array probed in order from the name's hash.
    // The names are not copied: they point into the elements' own keywords,
    // which live as long as the elements.
    class Table {
    public:
        Table();
        // Keeps the element already held for an equal name.
        void Add(char const* name, void* element);
        void* Find(char const* name) const;
        void Clear();

    private:
        struct Slot {
            uint64_t mHash;
            char const* mName; // NULL: free
            size_t mLength;
            void* mElement;
        };
        size_t Probe(uint64_t hash, char const* name, size_t length) const;
        void Grow();

        std::vector<Slot> mSlots;
        size_t mCount;
    };

    Table mGroups;
    Table mPages;
    Table mControls;
    Table mGroupNames;
};

#endif
