/*
 * Maps names to elements through four hash tables, one for each kind of element. The Add methods
 * pass an element's own name to Table::Add, which makes room, probes for the name and fills a free
 * slot; the look-ups probe the same way and cast the stored pointer back. Only pointers to the
 * names are kept, so a name must stay alive and unchanged while its table is in use.
 */
#include "PPDXParseIndex.h"

#include <string.h>

#include "CString.h"
#include "GroupName.h"
#include "PPDXControl.h"
#include "PPDXGroup.h"
#include "PPDXProperty.h"

namespace {

size_t const kFirstSize = 64; // a power of two

uint64_t HashOf(char const* name, size_t length)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= (unsigned char)name[i];
        hash *= 1099511628211ull;
    }
    // Probe takes its start from the low bits alone, so the high bits are folded into them.
    return hash ^ (hash >> 29);
}

} // namespace

PPDXParseIndex::Table::Table() : mSlots(), mCount(0) {}

// Gives the slot that holds the name, or the free slot where it belongs. The mask needs a size
// that is a power of two, and the loop ends because Add keeps at least half the slots free. After
// slot 63 of 64 it goes on at slot 0.
size_t PPDXParseIndex::Table::Probe(uint64_t hash, char const* name, size_t length) const
{
    size_t const mask = mSlots.size() - 1;
    for (size_t at = (size_t)hash & mask;; at = (at + 1) & mask) {
        Slot const& slot = mSlots[at];
        if (slot.mName == NULL)
            return at;
        if (slot.mHash == hash && slot.mLength == length && memcmp(slot.mName, name, length) == 0)
            return at;
    }
}

void PPDXParseIndex::Table::Grow()
{
    std::vector<Slot> old;
    old.swap(mSlots);
    // A slot's place depends on the array's size, so every name is probed again, with its stored
    // hash.
    mSlots.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{0, NULL, 0, NULL});
    for (Slot const& slot : old)
        if (slot.mName != NULL)
            mSlots[Probe(slot.mHash, slot.mName, slot.mLength)] = slot;
}

void PPDXParseIndex::Table::Add(char const* name, void* element)
{
    if (name == NULL || element == NULL)
        return;
    // Growing must come before the probe, as it would leave the slot reference dangling. With 64
    // slots, the 33rd name gives 66 > 64 and doubles them to 128.
    if ((mCount + 1) * 2 > mSlots.size())
        Grow();
    size_t const length = strlen(name);
    uint64_t const hash = HashOf(name, length);
    Slot& slot = mSlots[Probe(hash, name, length)];
    if (slot.mName != NULL)
        return; // the first element of the name stays
    slot = Slot{hash, name, length, element};
    ++mCount;
}

void* PPDXParseIndex::Table::Find(char const* name) const
{
    // A table without names may have no slots at all, and Probe needs at least one.
    if (name == NULL || mCount == 0)
        return NULL;
    size_t const length = strlen(name);
    Slot const& slot = mSlots[Probe(HashOf(name, length), name, length)];
    return slot.mName != NULL ? slot.mElement : NULL;
}

void PPDXParseIndex::Table::Clear()
{
    mSlots.clear();
    mCount = 0;
}

PPDXParseIndex::PPDXParseIndex() : mGroups(), mPages(), mControls(), mGroupNames() {}

PPDXParseIndex::~PPDXParseIndex() {}

void PPDXParseIndex::AddGroup(PPDXGroup* group)
{
    if (group != NULL)
        mGroups.Add(group->Keyword(), group);
}

void PPDXParseIndex::AddPage(PPDXProperty* page)
{
    if (page != NULL)
        mPages.Add(page->Keyword(), page);
}

void PPDXParseIndex::AddControl(PPDXControl* control)
{
    if (control != NULL)
        mControls.Add(control->Keyword(), control);
}

void PPDXParseIndex::AddGroupName(GroupName* name)
{
    if (name == NULL || name->mName == NULL)
        return;
    // A name without text compares equal to the empty text.
    char const* text = *name->mName;
    mGroupNames.Add(text != NULL ? text : "", name);
}

void PPDXParseIndex::ClearGroupNames()
{
    mGroupNames.Clear();
}

PPDXGroup* PPDXParseIndex::Group(char const* keyword) const
{
    // The cast holds because AddGroup puts nothing but PPDXGroup pointers into this table.
    return static_cast<PPDXGroup*>(mGroups.Find(keyword));
}

PPDXProperty* PPDXParseIndex::Page(char const* keyword) const
{
    return static_cast<PPDXProperty*>(mPages.Find(keyword));
}

PPDXControl* PPDXParseIndex::Control(char const* keyword) const
{
    return static_cast<PPDXControl*>(mControls.Find(keyword));
}

GroupName* PPDXParseIndex::FindGroupName(char const* name) const
{
    return static_cast<GroupName*>(mGroupNames.Find(name));
}
