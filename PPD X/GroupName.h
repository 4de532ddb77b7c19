// A group name declared by a "*%NUVGroupName" line, kept in the document's
// parse-time list until the end of the parse. It is not a group: it becomes
// one when a parent line or a flagged block's group line names it, or, when
// the parse keeps orphans, after the parse.
#ifndef PPDX_GROUPNAME_H
#define PPDX_GROUPNAME_H

#include <CoreFoundation/CoreFoundation.h>

class CString;

class GroupName {
public:
    // Retains the localized name, which may be NULL.
    GroupName(char const* name, __CFString const* localizedName, bool visible);
    ~GroupName();

    CString* mName;
    __CFString const* mLocalizedName;
    // The localized name in the system encoding; NULL without one.
    CString* mCLocalizedName;
    bool mVisible;

private:
    GroupName(GroupName const&) = delete;
    GroupName& operator=(GroupName const&) = delete;
};

#endif
