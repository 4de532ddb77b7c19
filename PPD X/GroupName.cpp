#include "GroupName.h"

#include <stdlib.h>

#include <new>

#include "CString.h"
#include "TextConverter.h"

GroupName::GroupName(char const* name, __CFString const* localizedName, bool visible)
    : mName(new (std::nothrow) CString(name)), mLocalizedName(NULL), mCLocalizedName(NULL), mVisible(visible)
{
    if (localizedName == NULL)
        return;
    mLocalizedName = (__CFString const*)CFRetain(localizedName);
    // Room for the terminator too, so that an empty name gets a real buffer.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(localizedName), CFStringGetSystemEncoding()) + 1;
    if (size < 1)
        size = 1;
    char* text = static_cast<char*>(malloc((size_t)size));
    if (text == NULL)
        return;
    TextConverter::CFStringToCstring(localizedName, text, size);
    mCLocalizedName = new (std::nothrow) CString(text);
    free(text);
}

GroupName::~GroupName()
{
    delete mName;
    if (mLocalizedName != NULL)
        CFRelease(mLocalizedName);
    delete mCLocalizedName;
}
