// The base of every object of the PPD model: pages, groups and controls.
#ifndef PPDX_ELEMENT_H
#define PPDX_ELEMENT_H

#include <CoreFoundation/CoreFoundation.h>

#include "CString.h"
#include "PPDXProcessOptions.h"

class Settings;

class PPDXElement {
public:
    PPDXElement();
    PPDXElement(char const* keyword, __CFString const* localizedName, bool const& visible);
    PPDXElement(Settings& settings, long const& id);
    virtual ~PPDXElement() = 0;

    virtual bool OkayToDisplay(_DISPLAY_OPTIONS_ const& option);
    virtual short Save(Settings& settings, long const& id);

    char const* Keyword() const;
    char const* UserName();
    __CFString const* CFStringUserName() const;

    bool IsVisible() const;
    // An element is an orphan when it has no parent and is not waiting to be
    // linked to one by keyword after a restore.
    bool IsOrphan() const;
    PPDXElement* GetParent() const;
    // Setting a parent also forgets any pending parent name.
    void SetParent(PPDXElement* parent);

    // After an element was rebuilt from a saved state, the keyword of the
    // parent it had, until the document links it again (NULL when none).
    char const* PendingParentName() const;
    void ClearPendingParentName();

    bool operator==(PPDXElement const& other) const;
    bool operator==(char const* keyword) const;

protected:
    // Replaces both names, for kinds whose name can change after parsing.
    void ReplaceLocalizedName(__CFString const* localizedName);
    void ForgetUserName();
    // Makes the user name from the localized name through a buffer of `size` bytes.
    void MakeUserName(long size);
    bool HasUserName() const { return mUserName != NULL; }

private:
    PPDXElement(PPDXElement const&) = delete;
    PPDXElement& operator=(PPDXElement const&) = delete;

    // Kept in place: most keywords fit the string's own room. No text is no
    // keyword (or no pending parent).
    CString mKeyword;
    CString* mUserName;
    __CFString const* mLocalizedName;
    bool mVisible;
    PPDXElement* mParent;
    CString mPendingParentName;
};

// The text of a Core Foundation string in the system encoding, as a new
// CString that the caller deletes; NULL for a NULL string.
CString* CFStringToCString(__CFString const* string);

#endif
