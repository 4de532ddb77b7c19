/*
 * Turns one keyword container into the keyword, name, items and default of a popup. Make allocates
 * the items and the default, and the destructor deletes whatever is still held, so a caller that
 * passes them on has to empty the list and clear defaultKeyword first.
 */
#include "TonalisPopupParts.h"
#include "KeywordContainer.h"
#include "MenuItemsTriplet.h"

#include "CString.h"
#include "PPDXPopupControl.h"
#include "PointerListItr.h"

#include <stdio.h>
#include <string.h>

TonalisPopupParts::TonalisPopupParts() : defaultKeyword(NULL)
{
    keyword[0] = 0;
    name[0] = 0;
}

TonalisPopupParts::~TonalisPopupParts()
{
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        delete (_PopupItem*)*it;
    items.MakeEmpty();
    delete defaultKeyword;
}

// Call it once per object: a second call would overwrite defaultKeyword without deleting it and
// append to the items.
bool TonalisPopupParts::Make(KeywordContainer* container)
{
    if (!container)
        return false;
    // A keyword of 252 characters or more would not fit with "Bidi".
    int n = snprintf(keyword, sizeof keyword, "%sBidi", container->GetKeyword());
    // snprintf returns the length it needed: 251 characters plus 4 give 255 and fit with the
    // terminator, while 252 give 256 and are refused.
    if (n < 0 || size_t(n) >= sizeof keyword) {
        keyword[0] = 0;
        return false;
    }
    CFStringRef localized = container->GetLocalizedName();
    if (!localized || !CFStringGetCString(localized, name, sizeof name, CFStringGetSystemEncoding()))
        name[0] = 0;
    defaultKeyword = new CString(container->GetDefaultItem());
    for (KeywordContainer::SettingIterator it = container->FirstSetting(); it != container->EndSetting();
         it = container->NextSetting(++it)) {
        MenuItemsTriplet* triplet = *it;
        _PopupItem* item = new _PopupItem();
        item->mKeyword = new CString(triplet->GetOption() ? triplet->GetOption() : "");
        // The item gets a reference of its own, so its name does not depend on the triplet's
        // lifetime.
        item->mLocalName = triplet->GetLocalizedName() ? CFStringCreateCopy(NULL, triplet->GetLocalizedName()) : NULL;
        items.PushBack(item);
    }
    return true;
}
