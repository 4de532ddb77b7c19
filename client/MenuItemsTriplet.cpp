/*
 * Copies both texts with strdup but adopts the CFStringRef without retaining it, so the destructor
 * frees the copies and releases the string.
 */
#include "MenuItemsTriplet.h"

#include <stdlib.h>
#include <string.h>

MenuItemsTriplet::MenuItemsTriplet(char const* option, CFStringRef localizedName, char const* description)
    : mOption(option ? strdup(option) : NULL), mLocalizedName(localizedName),
      mDescription(description ? strdup(description) : NULL)
{
}

MenuItemsTriplet::~MenuItemsTriplet()
{
    free(mOption);
    free(mDescription);
    if (mLocalizedName)
        CFRelease(mLocalizedName);
}
