#include "CStringSoup.h"

#include <string.h>

CStringSoup* gConstraintStrings = NULL;

CStringSoup::CStringSoup() : mStrings() {}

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
    mStrings.push_back(new CString(text));
    return (long)mStrings.size() - 1;
}

char const* CStringSoup::Find(long id)
{
    if (id < 0 || (unsigned long)id >= mStrings.size())
        return NULL;
    char const* text = *mStrings[(size_t)id];
    return text ? text : "";
}

long CStringSoup::Find(char const* text)
{
    if (text == NULL)
        return -1;
    for (size_t i = 0; i < mStrings.size(); ++i) {
        char const* held = *mStrings[i];
        if (strcmp(held ? held : "", text) == 0)
            return (long)i;
    }
    return -1;
}

void CStringSoup::Clear()
{
    for (CString* text : mStrings)
        delete text;
    mStrings.clear();
}

long CStringSoup::size() const
{
    return (long)mStrings.size();
}
