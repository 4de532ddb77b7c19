#include "PPDXNameTable.h"

#include <string.h>

namespace {

size_t const kFirstSize = 64; // a power of two

} // namespace

PPDXNameTable::PPDXNameTable() : mSlots(), mCount(0) {}

uint64_t PPDXNameTable::Hash(char const* name, size_t length)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= (unsigned char)name[i];
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

size_t PPDXNameTable::Probe(uint64_t hash, char const* name, size_t length) const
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

void PPDXNameTable::Grow()
{
    std::vector<Slot> old;
    old.swap(mSlots);
    mSlots.assign(old.empty() ? kFirstSize : old.size() * 2, Slot{0, NULL, 0, NULL});
    for (Slot const& slot : old)
        if (slot.mName != NULL)
            mSlots[Probe(slot.mHash, slot.mName, slot.mLength)] = slot;
}

void PPDXNameTable::Add(char const* name, void* element)
{
    if (name == NULL)
        return;
    size_t const length = strlen(name);
    Add(name, length, Hash(name, length), element);
}

void PPDXNameTable::Add(char const* name, size_t length, uint64_t hash, void* element)
{
    if (name == NULL || element == NULL)
        return;
    if ((mCount + 1) * 2 > mSlots.size())
        Grow();
    Slot& slot = mSlots[Probe(hash, name, length)];
    if (slot.mName != NULL)
        return; // the first element of the name stays
    slot = Slot{hash, name, length, element};
    ++mCount;
}

void* PPDXNameTable::Find(char const* name) const
{
    if (name == NULL || mCount == 0)
        return NULL;
    size_t const length = strlen(name);
    return Find(name, length, Hash(name, length));
}

void* PPDXNameTable::Find(char const* name, size_t length, uint64_t hash) const
{
    if (name == NULL || mCount == 0)
        return NULL;
    Slot const& slot = mSlots[Probe(hash, name, length)];
    return slot.mName != NULL ? slot.mElement : NULL;
}

void PPDXNameTable::Clear()
{
    mSlots.clear();
    mCount = 0;
}
