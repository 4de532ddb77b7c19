// A table of distinct strings; a string's id is its position, from 0. The
// constraint reader interns keywords and options here.
#ifndef CSTRING_SOUP_H
#define CSTRING_SOUP_H

#include <stddef.h>

#include <vector>

#include "PPDXNameTable.h"

class CStringSoup {
public:
    CStringSoup();
    virtual ~CStringSoup();

    // The id of an equal string already held, or of a new copy.
    virtual long Insert(char const* text);
    // The same for `length` bytes that hold no NUL.
    long Insert(char const* text, size_t length);
    // The text with that id; NULL for an id outside the table.
    virtual char const* Find(long id);
    // The id of the equal string (bytes, case counts), or -1.
    virtual long Find(char const* text);
    virtual void Clear();
    virtual long size() const;

private:
    CStringSoup(CStringSoup const&) = delete;
    CStringSoup& operator=(CStringSoup const&) = delete;

    // A copy of the `length` bytes with a NUL after them, in the current
    // piece or a new one; NULL when there is no memory for it.
    char const* Copy(char const* text, size_t length);

    // Each id's copy; NULL for a copy that could not be made (read as "").
    std::vector<char const*> mTexts;
    // Each held text to its id plus one; the names are the copies.
    PPDXNameTable mIds;
    // The copies live in pieces that are freed with the table.
    std::vector<char*> mPieces;
    char* mFree;
    size_t mLeft;
};

// The table of the document built last, NULL at load. A document that made
// the table deletes it and clears this pointer if it still designates it.
extern CStringSoup* gConstraintStrings;

#endif
