#include "CStringSoup.h"

#include <string.h>

#include <new>

CStringSoup* gConstraintStrings = NULL;

CStringSoup::CStringSoup() : mStrings(), mIds() {}

CStringSoup::~CStringSoup()
{
    Clear();
}

long CStringSoup::Insert(char const* text)
{
    if (text == NULL)
        text = "";
    long const existing = Find(text);
    if (existing >= 0)
        return existing;
    CString* copy = new (std::nothrow) CString(text);
    char const* held = copy != NULL ? (char const*)*copy : NULL;
    long const id = (long)mStrings.size();
    mStrings.push_back(copy);
    // A copy without memory holds no text: its key is the empty text.
    mIds.emplace(std::string_view(held ? held : "", held ? copy->Size() : 0), id);
    return id;
}

char const* CStringSoup::Find(long id)
{
    if (id < 0 || (unsigned long)id >= mStrings.size())
        return NULL;
    char const* text = mStrings[(size_t)id] != NULL ? (char const*)*mStrings[(size_t)id] : NULL;
    return text ? text : "";
}

long CStringSoup::Find(char const* text)
{
    if (text == NULL)
        return -1;
    auto const found = mIds.find(std::string_view(text));
    return found == mIds.end() ? -1 : found->second;
}

void CStringSoup::Clear()
{
    mIds.clear();
    for (CString* text : mStrings)
        delete text;
    mStrings.clear();
}

long CStringSoup::size() const
{
    return (long)mStrings.size();
}
