/*
 * Stores one option's keyword, default and value list. Keyword and default are cut at 255 bytes,
 * and a missing localized name is replaced by text made from the keyword or option itself.
 */
#include "KeywordContainer.h"
#include "MenuItemsTriplet.h"

#include <string.h>

namespace {

// A NULL src gives an empty string.
void CopyBounded(char* dst, char const* src)
{
    size_t n = src ? strnlen(src, 255) : 0;
    if (n)
        memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

KeywordContainer::KeywordContainer(char const* keyword) : mLocalizedName(NULL)
{
    CopyBounded(mKeyword, keyword);
    mDefaultItem[0] = 0;
}

KeywordContainer::~KeywordContainer()
{
    for (MenuItemsTriplet* t : mSettings)
        delete t;
    if (mLocalizedName)
        CFRelease(mLocalizedName);
}

// Takes over the caller's reference, so the name already held must not be passed again without a
// retain.
void KeywordContainer::SetLocalizedName(CFStringRef name)
{
    if (!name)
        name = CFStringCreateWithCString(NULL, mKeyword, kCFStringEncodingMacRoman);
    if (mLocalizedName)
        CFRelease(mLocalizedName);
    mLocalizedName = name;
}

void KeywordContainer::SetDefaultItem(char const* item)
{
    CopyBounded(mDefaultItem, item);
}

void KeywordContainer::AddSettingString(char const* option, CFStringRef localizedName, char const* description)
{
    if (!localizedName)
        localizedName = CFStringCreateWithCString(NULL, option ? option : "", kCFStringEncodingMacRoman);
    mSettings.push_back(new MenuItemsTriplet(option, localizedName, description));
}
