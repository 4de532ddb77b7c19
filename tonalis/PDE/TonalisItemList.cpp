/*
 * Keeps the colour items on the inherited linked list and finds them by walking it from the head
 * with firstItem and nextItem. At most one settings snapshot exists at a time: saveSettings builds
 * it from the list and restoreSettings hands the list back to it. The snapshot refers to the
 * items, so deleteAllItems drops both together.
 */
#include "TonalisItemList.h"

#include <string.h>

#include <new>

#include "TonalisItem.h"
#include "TonalisSettings.h"

TonalisItemList::TonalisItemList() : PtrLinkList(), mListValid(false), mSettings(NULL)
{
}

TonalisItemList::~TonalisItemList()
{
    delete mSettings;
    mSettings = NULL;
}

void TonalisItemList::dumpEntireList(char*)
{
}

TonalisItem* TonalisItemList::firstItem() const
{
    return static_cast<TonalisItem*>(first());
}

TonalisItem* TonalisItemList::nextItem(TonalisItem* item)
{
    return item != NULL ? static_cast<TonalisItem*>(item->next()) : NULL;
}

TonalisItem* TonalisItemList::findByItemName(char const* name)
{
    // The comparison is exact and case-sensitive, the first match wins, and items without a name
    // are passed over.
    if (name == NULL)
        return NULL;
    for (TonalisItem* item = firstItem(); item != NULL; item = nextItem(item)) {
        char const* own = item->getFeatureDisplayName();
        if (own != NULL && strcmp(own, name) == 0)
            return item;
    }
    return NULL;
}

TonalisItem* TonalisItemList::findByKeyword(char const* keyword)
{
    if (keyword == NULL)
        return NULL;
    for (TonalisItem* item = firstItem(); item != NULL; item = nextItem(item)) {
        char const* own = item->getFeatureKeyword();
        if (own != NULL && strcmp(own, keyword) == 0)
            return item;
    }
    return NULL;
}

bool TonalisItemList::featureIsAvailable(char const* keyword)
{
    return findByKeyword(keyword) != NULL;
}

bool TonalisItemList::isValid()
{
    return mListValid;
}

char const* TonalisItemList::Keyword(char const* keyword)
{
    return keyword;
}

bool TonalisItemList::saveSettings()
{
    // The old snapshot goes before the new one is tried, so a failed save leaves none and
    // restoreSettings then returns false.
    delete mSettings;
    mSettings = new (std::nothrow) TonalisSettings(this);
    if (mSettings != NULL && mSettings->isValid())
        return true;
    delete mSettings;
    mSettings = NULL;
    return false;
}

bool TonalisItemList::restoreSettings()
{
    if (mSettings == NULL)
        return false;
    return mSettings->restore(this);
}

void TonalisItemList::deleteAllItems()
{
    delete mSettings;
    mSettings = NULL;
    LinkElement_Dual* element = mHead;
    while (element != NULL) {
        // The link lives inside the element, so it is read before the delete.
        LinkElement_Dual* next = element->next();
        delete element;
        element = next;
    }
    // With the ends, the count and the cursor cleared, nothing points at a freed item and the list
    // can be filled again.
    mHead = NULL;
    mTail = NULL;
    mCount = 0;
    mCursor = static_cast<LinkElement_Dual*>(NULL);
}
