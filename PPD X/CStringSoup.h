// A table of distinct strings; a string's id is its position, from 0. The
// constraint reader interns keywords and options here.
#ifndef CSTRING_SOUP_H
#define CSTRING_SOUP_H

#include <string_view>
#include <unordered_map>
#include <vector>

#include "CString.h"

class CStringSoup {
public:
    CStringSoup();
    virtual ~CStringSoup();

    // The id of an equal string already held, or of a new copy.
    virtual long Insert(char const* text);
    // The text with that id; NULL for an id outside the table.
    virtual char const* Find(long id);
    // The id of the equal string (bytes, case counts), or -1.
    virtual long Find(char const* text);
    virtual void Clear();
    virtual long size() const;

private:
    CStringSoup(CStringSoup const&) = delete;
    CStringSoup& operator=(CStringSoup const&) = delete;

    std::vector<CString*> mStrings;
    // Each held text to its id; the views point into the held strings.
    std::unordered_map<std::string_view, long> mIds;
};

// The table of the document built last, NULL at load. A document that made
// the table deletes it and clears this pointer if it still designates it.
extern CStringSoup* gConstraintStrings;

#endif
