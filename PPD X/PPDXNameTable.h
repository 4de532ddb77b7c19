// Names to elements in one array probed in order from the name's hash (open
// addressing, at most half full). The table copies no name: each points at
// text that outlives its entry. An equal name added again keeps the element
// held for it first.
#ifndef PPDX_NAME_TABLE_H
#define PPDX_NAME_TABLE_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

class PPDXNameTable {
public:
    PPDXNameTable();

    static uint64_t Hash(char const* name, size_t length);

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
    size_t Probe(uint64_t hash, char const* name, size_t length) const;
    void Grow();

    std::vector<Slot> mSlots;
    size_t mCount;
};

#endif
