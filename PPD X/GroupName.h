// A group name declared by a "*%NUVGroupName" line, kept in the document's
// parse-time list until the end of the parse. It is not a group: it becomes
// one when a parent line or a flagged block's group line names it, or, when
// the parse keeps orphans, after the parse.
#ifndef PPDX_GROUPNAME_H
#define PPDX_GROUPNAME_H

#include <CoreFoundation/CoreFoundation.h>

#include "CString.h"

class GroupName {
public:
    // Retains the localized name, which may be NULL.
    GroupName(char const* name, __CFString const* localizedName, bool visible);
    ~GroupName();

    // The localized name in the system encoding, made on first use and kept;
    // NULL without one.
    CString const* CLocalizedName();

    // Points at the name kept inside this object.
    CString* mName;
    __CFString const* mLocalizedName;
    bool mVisible;

private:
    GroupName(GroupName const&) = delete;
    GroupName& operator=(GroupName const&) = delete;

    CString mNameText;
    CString mCLocalizedName;
};

#endif
