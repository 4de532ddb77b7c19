#include "PPDXNameTable.h"

#include <string.h>

namespace {

size_t const kFirstSize = 64; // a power of two

} // namespace

PPDXNameTable::PPDXNameTable() : mSlots(), mCount(0) {}

uint64_t PPDXNameTable::Hash(char const* name, size_t length)
{
    // Eight bytes at a time, each word mixed in by a multiply; the last word
    // is the name's last eight bytes (overlapping the one before), and a
    // shorter name is read in two overlapping halves. No byte of the name
    // is left out, and none past it is read. The low bits pick the slot, so
    // the end mixes the high bits down.
    uint64_t const k = 0x9E3779B97F4A7C15ull;
    uint64_t hash = k ^ (uint64_t)length;
    if (length >= 8) {
        for (size_t i = 0; i + 8 < length; i += 8) {
            hash = (hash ^ Load8(name + i)) * k;
            hash ^= hash >> 31;
        }
        hash = (hash ^ Load8(name + length - 8)) * k;
    } else if (length > 0) {
        uint64_t word, none;
        Pack(name, length, word, none);
        hash = (hash ^ word) * k;
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

size_t PPDXNameTable::Probe(uint64_t hash, char const* name, size_t length) const
{
    size_t const mask = mSlots.size() - 1;
    for (size_t at = (size_t)hash & mask;; at = (at + 1) & mask) {
        Slot const& slot = mSlots[at];
        if (slot.mName == NULL)
            return at;
        if (slot.mHash == hash && slot.mLength == length && SameBytes(slot.mName, name, length))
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
