// The sorted index from a control's keyword to the control.
#ifndef KEYWORD_TO_PPDCONTROL_H
#define KEYWORD_TO_PPDCONTROL_H

#include <stddef.h>

#include <vector>

class PPDXControl;

struct KeywordControlEntry {
    char* mKeyword;  // a copy kept by the index; NULL when none was given
    PPDXControl* mControl;
};

// The index order: a before b when both have keywords and a's compares below
// b's byte for byte.
struct MyLessThanBinary {
    bool operator()(KeywordControlEntry const* a, KeywordControlEntry const* b) const;
};

class KeywordTo_PPDControl {
public:
    KeywordTo_PPDControl();
    virtual ~KeywordTo_PPDControl();

    void insert(char const* keyword, PPDXControl* control);
    // Sorts the entries; lookups by keyword are valid only after it.
    void EndInsertion();

    PPDXControl* Lookup(char const* keyword) const;
    PPDXControl* operator[](char const* keyword) const { return Lookup(keyword); }
    // The keyword of the first entry, in index order, for that control.
    char const* Lookup(PPDXControl* control) const;
    // The entry at a position in index order; NULL past the end.
    KeywordControlEntry const* operator[](unsigned long position) const;
    unsigned long size() const { return (unsigned long)mEntries.size(); }

    void DeleteKeyVector();

private:
    KeywordTo_PPDControl(KeywordTo_PPDControl const&) = delete;
    KeywordTo_PPDControl& operator=(KeywordTo_PPDControl const&) = delete;

    // `size` bytes for an entry and its keyword; NULL when no memory.
    void* Room(size_t size);

    std::vector<KeywordControlEntry*> mEntries;
    // Entries with a keyword come first after EndInsertion; this many.
    unsigned long mSortedCount;
    // The entries and their keywords live in a few malloc'd blocks, filled
    // one after the other and freed together.
    std::vector<void*> mBlocks;
    char* mFree;
    size_t mFreeSize;
};

#endif
