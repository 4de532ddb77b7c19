#include "PPDXElement.h"

#include <stdlib.h>
#include <string.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"
#include "TextConverter.h"

namespace {

// Converts a name through the text converter into a buffer of `size` bytes
// and returns it as a new CString.
CString* ConvertName(__CFString const* name, long size)
{
    if (name == NULL || size < 1)
        return NULL;
    // Zeroed, so that a conversion that writes nothing leaves an empty text instead of stray
    // bytes.
    char* buffer = (char*)calloc((size_t)size, 1);
    if (buffer == NULL)
        return NULL;
    TextConverter::CFStringToCstring(name, buffer, size);
    buffer[size - 1] = 0;
    CString* result = new CString(buffer);
    free(buffer);
    return result;
}

// The length counts UTF-16 units, so a name of 10 units gets 10 * 4 + 1 = 41 bytes.
long ScratchSizeFor(__CFString const* name)
{
    // Four bytes per character and the terminator.
    return (long)CFStringGetLength(name) * 4 + 1;
}

} // namespace

CString* CFStringToCString(__CFString const* string)
{
    if (string == NULL)
        return NULL;
    return ConvertName(string, ScratchSizeFor(string));
}

PPDXElement::PPDXElement()
    : mKeyword(), mUserName(NULL), mLocalizedName(NULL), mVisible(false), mParent(NULL), mPendingParentName()
{
}

PPDXElement::PPDXElement(char const* keyword, __CFString const* localizedName, bool const& visible)
    : mKeyword(), mUserName(NULL), mLocalizedName(NULL), mVisible(visible), mParent(NULL), mPendingParentName()
{
    // An empty keyword counts as none: Keyword() then answers NULL and both comparisons are false.
    if (keyword != NULL && keyword[0] != 0)
        mKeyword = keyword;
    // The element holds a reference of its own, which the destructor or ReplaceLocalizedName()
    // gives back.
    if (localizedName != NULL)
        mLocalizedName = (__CFString const*)CFRetain(localizedName);
}

PPDXElement::PPDXElement(Settings& settings, long const& id)
    : mKeyword(), mUserName(NULL), mLocalizedName(NULL), mVisible(false), mParent(NULL), mPendingParentName()
{
    SInt32 const itemId = (SInt32)id;
    // A damaged item whose bytes start with a NUL reads as the empty text;
    // an element never has an empty keyword.
    if (PPDStateReadText(settings, kPPDTagKeyword, itemId, mKeyword) && mKeyword.Empty())
        mKeyword = (char const*)NULL;
    mLocalizedName = GetSettingsCFString(settings, kPPDTagLocalCFName, itemId);
    // A pending parent read as the empty text still counts as one.
    PPDStateReadText(settings, kPPDTagParentName, itemId, mPendingParentName);
    bool visible = false;
    if (PPDStateReadBool(settings, kPPDTagVisible, itemId, visible))
        mVisible = visible;
}

// The parent is not owned and is left alone. It has to outlive the link, since Save() asks it for
// its keyword.
PPDXElement::~PPDXElement()
{
    delete mUserName;
    if (mLocalizedName != NULL)
        CFRelease(mLocalizedName);
}

bool PPDXElement::OkayToDisplay(_DISPLAY_OPTIONS_ const& option)
{
    // A pending parent counts as a parent here, so a restored element is not taken for an orphan
    // before it is linked. Options other than these three show the element whatever its state.
    switch (option) {
    case kDisplayDefault:
        return !IsOrphan() && IsVisible();
    case kDisplayIncludeOrphans:
        return IsVisible();
    case kDisplayIncludeHidden:
        return !IsOrphan();
    default:
        return true;
    }
}

short PPDXElement::Save(Settings& settings, long const& id)
{
    SInt32 const itemId = (SInt32)id;
    short status = 0;
    if ((char const*)mKeyword != NULL) {
        status = PPDStateAddText(settings, kPPDTagKeyword, itemId, mKeyword);
        if (status != 0)
            return status;
    }
    if (mUserName == NULL && mLocalizedName != NULL)
        mUserName = ConvertName(mLocalizedName, 512);
    if (mUserName != NULL) {
        char const* text = *mUserName;
        status = PPDStateAdd(settings, kPPDTagLocalName, itemId, text, text ? (SInt32)strlen(text) : 0);
        if (status != 0)
            return status;
    }
    status = PPDStateAddCFString(settings, kPPDTagLocalCFName, itemId, mLocalizedName);
    if (status != 0)
        return status;
    status = PPDStateAddByte(settings, kPPDTagVisible, itemId, mVisible);
    if (status != 0)
        return status;
    char const* parentName = NULL;
    if (mParent != NULL)
        parentName = mParent->Keyword();
    else
        parentName = mPendingParentName;
    if (parentName != NULL && parentName[0] != 0) {
        status = PPDStateAddText(settings, kPPDTagParentName, itemId, parentName);
        if (status != 0)
            return status;
    }
    return 0;
}

char const* PPDXElement::Keyword() const
{
    return mKeyword;
}

char const* PPDXElement::UserName()
{
    if (mLocalizedName == NULL)
        return NULL;
    // Made on the first request and owned by the element. The returned pointer is good until the
    // user name is replaced or forgotten, or the element is deleted.
    if (mUserName == NULL)
        mUserName = ConvertName(mLocalizedName, ScratchSizeFor(mLocalizedName));
    return mUserName ? (char const*)*mUserName : NULL;
}

__CFString const* PPDXElement::CFStringUserName() const
{
    return mLocalizedName;
}

bool PPDXElement::IsVisible() const
{
    return mVisible;
}

bool PPDXElement::IsOrphan() const
{
    return mParent == NULL && (char const*)mPendingParentName == NULL;
}

PPDXElement* PPDXElement::GetParent() const
{
    return mParent;
}

void PPDXElement::SetParent(PPDXElement* parent)
{
    // Setting NULL unlinks the element but keeps a pending name, so it need not become an orphan.
    mParent = parent;
    if (parent != NULL)
        ClearPendingParentName();
}

char const* PPDXElement::PendingParentName() const
{
    return mPendingParentName;
}

void PPDXElement::ClearPendingParentName()
{
    mPendingParentName = (char const*)NULL;
}

// Compares keywords only, with case. Elements without a keyword equal nothing, not even
// themselves.
bool PPDXElement::operator==(PPDXElement const& other) const
{
    char const* mine = Keyword();
    char const* theirs = other.Keyword();
    return mine != NULL && theirs != NULL && strcmp(mine, theirs) == 0;
}

bool PPDXElement::operator==(char const* keyword) const
{
    char const* mine = Keyword();
    return mine != NULL && keyword != NULL && strcmp(mine, keyword) == 0;
}

void PPDXElement::ReplaceLocalizedName(__CFString const* localizedName)
{
    // The cached user name came from the old localized name and would otherwise outlive it.
    ForgetUserName();
    if (mLocalizedName != NULL)
        CFRelease(mLocalizedName);
    mLocalizedName = localizedName ? (__CFString const*)CFRetain(localizedName) : NULL;
}

void PPDXElement::ForgetUserName()
{
    delete mUserName;
    mUserName = NULL;
}

// The size includes the terminator. Without a localized name, or with a size below 1, the element
// ends up with no user name.
void PPDXElement::MakeUserName(long size)
{
    ForgetUserName();
    mUserName = ConvertName(mLocalizedName, size);
}
