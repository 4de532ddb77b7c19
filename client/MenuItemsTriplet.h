// One value of a server colour option: its text, localized name and description.
#ifndef CORVANTA_MENUITEMSTRIPLET_H
#define CORVANTA_MENUITEMSTRIPLET_H

#include <CoreFoundation/CoreFoundation.h>

class MenuItemsTriplet {
public:
    // Copies both texts and takes over the string.
    MenuItemsTriplet(char const* option, CFStringRef localizedName, char const* description);
    virtual ~MenuItemsTriplet();

    char const* GetOption() const { return mOption; }
    CFStringRef GetLocalizedName() const { return mLocalizedName; }
    char const* GetDescription() const { return mDescription; }

private:
    MenuItemsTriplet(const MenuItemsTriplet&);
    MenuItemsTriplet& operator=(const MenuItemsTriplet&);

    char* mOption;
    CFStringRef mLocalizedName;
    char* mDescription;
};

#endif
