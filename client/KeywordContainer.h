// One server colour option: keyword, localized name, default and values.
#ifndef CORVANTA_KEYWORDCONTAINER_H
#define CORVANTA_KEYWORDCONTAINER_H

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

class MenuItemsTriplet;

// Owns its triplets and one reference to the localized name.
class KeywordContainer {
public:
    // Adding a setting can move the vector's storage, so an iterator taken earlier must not be
    // used afterwards.
    typedef std::vector<MenuItemsTriplet*>::iterator SettingIterator;

    explicit KeywordContainer(char const* keyword);
    virtual ~KeywordContainer();

    void SetLocalizedName(CFStringRef name);
    void SetDefaultItem(char const* item);
    void AddSettingString(char const* option, CFStringRef localizedName, char const* description);

    char const* GetKeyword() const { return mKeyword; }
    char const* GetDefaultItem() const { return mDefaultItem; }
    // Borrowed; NULL until SetLocalizedName() is called.
    CFStringRef GetLocalizedName() const { return mLocalizedName; }

    SettingIterator FirstSetting() { return mSettings.begin(); }
    SettingIterator EndSetting() { return mSettings.end(); }
    SettingIterator NextSetting(SettingIterator it) { return it; }
    int GetSettingsCount() const { return int(mSettings.size()); }

private:
    // Copying is barred, since two containers would delete the same triplets.
    KeywordContainer(const KeywordContainer&);
    KeywordContainer& operator=(const KeywordContainer&);

    // Holds 255 bytes and a NUL, so keywords that differ only after byte 255 look the same here.
    char mKeyword[256];
    CFStringRef mLocalizedName;
    char mDefaultItem[256];
    std::vector<MenuItemsTriplet*> mSettings;
};

#endif
