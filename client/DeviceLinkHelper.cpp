/*
 * Looks up the device link between two options of the server's colour keywords. FindDeviceLink()
 * walks the keywords held by the Tonalis session, has the colour session turn the description of a
 * matching option into a profile id, and asks it for the link between the two ids. The keywords
 * must be loaded and the colour session open by then.
 */
#include "DeviceLinkHelper.h"
#include "ColrSession.h"
#include "KeywordContainer.h"
#include "MenuItemsTriplet.h"

#include <string.h>

DeviceLinkHelper::DeviceLinkHelper(TonalisSession* tonalis, ColrSession* colr) : mColr(colr), mTonalis(tonalis)
{
}

DeviceLinkHelper::~DeviceLinkHelper()
{
    mColr = NULL;
    mTonalis = NULL;
}

bool DeviceLinkHelper::FindDeviceLink(char const* sourceKeyword, char const* sourceOption,
                                      char const* destinationKeyword, char const* destinationOption, char* name,
                                      CFStringRef* localizedName)
{
    if (!mColr || !mTonalis)
        return false;
    char sourceId[256] = "";
    char destinationId[256] = "";
    for (TonalisSession::KeywordIterator it = mTonalis->KeywordObjectBegin(); it != mTonalis->KeywordObjectEnd(); ++it) {
        KeywordContainer* c = it->second;
        // One keyword can be source and destination at once, so neither test excludes the other.
        bool isSource = sourceKeyword && strcmp(c->GetKeyword(), sourceKeyword) == 0;
        bool isDestination = destinationKeyword && strcmp(c->GetKeyword(), destinationKeyword) == 0;
        if (!isSource && !isDestination)
            continue;
        for (KeywordContainer::SettingIterator s = c->FirstSetting(); s != c->EndSetting(); ++s) {
            MenuItemsTriplet* t = *s;
            if (!t->GetOption() || !t->GetDescription())
                continue;
            if (isSource && sourceOption && strcmp(t->GetOption(), sourceOption) == 0 &&
                !mColr->DescriptionToProfileID(t->GetDescription(), sourceId))
                sourceId[0] = 0;
            if (isDestination && destinationOption && strcmp(t->GetOption(), destinationOption) == 0 &&
                !mColr->DescriptionToProfileID(t->GetDescription(), destinationId))
                destinationId[0] = 0;
        }
    }
    // An id is still empty if its option was not found, its lookup failed or the server gave no
    // profile.
    if (!sourceId[0] || !destinationId[0])
        return false;
    return mColr->GetDeviceLinkNameByProfileID(sourceId, destinationId, name, localizedName);
}
