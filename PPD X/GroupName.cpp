/*
 * Holds a group's plain name and an optional retained CFString name, which is converted to a C
 * string at the first request.
 */
#include "GroupName.h"

#include <stdlib.h>

#include "TextConverter.h"

// Only the address of mNameText is taken for mName, so it does no harm that mNameText is built
// later.
GroupName::GroupName(char const* name, __CFString const* localizedName, bool visible)
    : mName(&mNameText), mLocalizedName(NULL), mVisible(visible), mNameText(name), mCLocalizedName()
{
    if (localizedName != NULL)
        mLocalizedName = (__CFString const*)CFRetain(localizedName);
}

GroupName::~GroupName()
{
    if (mLocalizedName != NULL)
        CFRelease(mLocalizedName);
}

CString const* GroupName::CLocalizedName()
{
    if (mLocalizedName == NULL)
        return NULL;
    if ((char const*)mCLocalizedName == NULL) {
        // Room for the terminator too, so that an empty name gets a real buffer.
        CFIndex size =
            CFStringGetMaximumSizeForEncoding(CFStringGetLength(mLocalizedName), CFStringGetSystemEncoding()) + 1;
        // The size call gives -1 when the result would be too large; plus 1 that is 0, raised here
        // to one byte.
        if (size < 1)
            size = 1;
        char* text = static_cast<char*>(malloc((size_t)size));
        if (text == NULL)
            return NULL;
        TextConverter::CFStringToCstring(mLocalizedName, text, size);
        mCLocalizedName = text;
        free(text);
    }
    return (char const*)mCLocalizedName != NULL ? &mCLocalizedName : NULL;
}
