// Names to elements in one array probed in order from the name's hash (open
// addressing, at most half full). The table copies no name: each points at
// text that outlives its entry. An equal name added again keeps the element
// held for it first.
#ifndef PPDX_NAME_TABLE_H
#define PPDX_NAME_TABLE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

class PPDXNameTable {
public:
    PPDXNameTable();

    static uint64_t Hash(char const* name, size_t length);
    // Whether the `length` bytes at a and b are the same (no more are read).
    static bool SameBytes(char const* a, char const* b, size_t length);
    // A name's first and last eight bytes (which overlap in a name shorter
    // than 16), or for a name shorter than eight, all its bytes in `head`
    // and 0 in `tail`. Up to 16 bytes, two names of one length are the same
    // exactly when their words are. No byte past the name is read.
    static void Pack(char const* name, size_t length, uint64_t& head, uint64_t& tail);

    // A NULL name or element is never added, and a NULL name never found.
    void Add(char const* name, void* element);
    void* Find(char const* name) const;
    // The same with the name's length and Hash given, for a caller that
    // looks a name up and then adds it.
    void Add(char const* name, size_t length, uint64_t hash, void* element);
    void* Find(char const* name, size_t length, uint64_t hash) const;
    void Clear();

private:
    struct Slot {
        uint64_t mHash;
        char const* mName; // NULL: free
        size_t mLength;
        void* mElement;
    };
    static uint64_t Load8(char const* p);
    static uint64_t Load4(char const* p);
    size_t Probe(uint64_t hash, char const* name, size_t length) const;
    void Grow();

    std::vector<Slot> mSlots;
    size_t mCount;
};

inline uint64_t PPDXNameTable::Load8(char const* p)
{
    uint64_t word;
    memcpy(&word, p, 8);
    return word;
}

inline uint64_t PPDXNameTable::Load4(char const* p)
{
    uint32_t word;
    memcpy(&word, p, 4);
    return word;
}

// The names held are a few dozen bytes, compared in words rather than
// through a library call.
inline bool PPDXNameTable::SameBytes(char const* a, char const* b, size_t length)
{
    if (length >= 8) {
        for (size_t i = 0; i + 8 < length; i += 8)
            if (Load8(a + i) != Load8(b + i))
                return false;
        return Load8(a + length - 8) == Load8(b + length - 8);
    }
    if (length >= 4)
        return Load4(a) == Load4(b) && Load4(a + length - 4) == Load4(b + length - 4);
    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

inline void PPDXNameTable::Pack(char const* name, size_t length, uint64_t& head, uint64_t& tail)
{
    if (length >= 8) {
        head = Load8(name);
        tail = Load8(name + length - 8);
        return;
    }
    tail = 0;
    if (length >= 4)
        head = Load4(name) | (Load4(name + length - 4) << 32);
    else if (length > 0)
        head = (uint64_t)(unsigned char)name[0] | ((uint64_t)(unsigned char)name[length / 2] << 8)
            | ((uint64_t)(unsigned char)name[length - 1] << 16);
    else
        head = 0;
}

#endif
