/*
 * Supplies the shared behaviour of a selectable feature on top of its item and keyword iterators
 * and its current value. The value is treated as a one-based position: the same number selects the
 * display name in the item walk and the keyword in the keyword walk, so both lists must run in the
 * same order. Lookups restart the iteration from the first entry, so calling one inside another
 * walk over the same item can disturb that walk. Variants that return a CFString create a new one,
 * which the caller must release.
 */
#include "TonalisItem.h"

#include <string.h>

#include <Carbon/Carbon.h>

namespace {

CFStringRef CreateApplicationString(char const* text)
{
    if (text == NULL)
        return NULL;
    return CFStringCreateWithCString(kCFAllocatorDefault, text, GetApplicationTextEncoding());
}

}

TonalisItem::TonalisItem() : mEnabled(true), mIndex(0)
{
    for (int i = 0; i < kTonalisRefConCount; ++i)
        mRefCons[i] = 0;
}

TonalisItem::~TonalisItem()
{
}

// The buffer must hold kTonalisTextBufferSize bytes; longer text is cut to leave room for the
// terminator. NULL text gives an empty string.
void TonalisItem::CopyText(char* buffer, char const* text)
{
    if (buffer == NULL)
        return;
    if (text == NULL) {
        buffer[0] = '\0';
        return;
    }
    size_t length = strlen(text);
    if (length > kTonalisTextBufferSize - 1)
        length = kTonalisTextBufferSize - 1;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
}

bool TonalisItem::getFeatureDisplayName(CFStringRef& name)
{
    CFStringRef text = CreateApplicationString(getFeatureDisplayName());
    if (text == NULL)
        return false;
    name = text;
    return true;
}

bool TonalisItem::getFeatureKeyword(CFStringRef& keyword)
{
    CFStringRef text = CreateApplicationString(getFeatureKeyword());
    if (text == NULL)
        return false;
    keyword = text;
    return true;
}

// The title is written before the value is looked up, so on false it may already have changed,
// while the value buffer and the enabled flag have not.
bool TonalisItem::getFeatureSummaryInfo(char* title, char* value, bool& enabled)
{
    CopyText(title, getFeatureDisplayName());
    if (getValueItemName(value) == NULL)
        return false;
    enabled = featureIsEnabled();
    return true;
}

// Both strings are built in locals first, so on false no output is touched and the caller has
// nothing to release.
bool TonalisItem::getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& enabled)
{
    CFStringRef name = NULL;
    if (!getFeatureDisplayName(name))
        return false;
    CFStringRef text = CreateApplicationString(getValueItemName(NULL));
    if (text == NULL) {
        CFRelease(name);
        return false;
    }
    title = name;
    value = text;
    enabled = featureIsEnabled();
    return true;
}

char const* TonalisItem::getNthItemName(int n)
{
    // Counting starts at 1, so n = 2 returns the second entry, while 0, a negative n or one past
    // the end runs through the list and gives NULL.
    int position = 1;
    for (char const* name = getFirstItem(); name != NULL; name = getNextItem(), ++position) {
        if (position == n)
            return name;
    }
    return NULL;
}

// Returns the iterator's own pointer, not the buffer. The copy is optional, and without a matching
// entry the buffer stays as it was.
char const* TonalisItem::getValueItemName(char* buffer)
{
    char const* name = getNthItemName((int)getValue());
    if (name != NULL && buffer != NULL)
        CopyText(buffer, name);
    return name;
}

char const* TonalisItem::getNthKeyword(int n)
{
    int position = 1;
    for (char const* keyword = getFirstKeyword(NULL, NULL); keyword != NULL;
         keyword = getNextKeyword(NULL, NULL), ++position) {
        if (position == n)
            return keyword;
    }
    return NULL;
}

char const* TonalisItem::getValueKeyword()
{
    return getNthKeyword((int)getValue());
}

// The inverse of getNthKeyword: with keywords A, B, C, looking up B gives 2. The comparison is
// case-sensitive, a duplicate resolves to its first position, and 0 means not found.
unsigned long TonalisItem::getValueByKeyword(char const* keyword)
{
    if (keyword == NULL)
        return 0;
    unsigned long position = 1;
    for (char const* entry = getFirstKeyword(NULL, NULL); entry != NULL;
         entry = getNextKeyword(NULL, NULL), ++position) {
        if (strcmp(entry, keyword) == 0)
            return position;
    }
    return 0;
}

CFStringRef TonalisItem::getValueKeywordCFString()
{
    return CreateApplicationString(getValueKeyword());
}

void TonalisItem::setFeatureEnabled()
{
    mEnabled = true;
}

void TonalisItem::setFeatureDisabled()
{
    mEnabled = false;
}

long TonalisItem::itemCount()
{
    return 0;
}

void TonalisItem::SetRefCon(int slot, unsigned long value)
{
    if (slot >= 0 && slot < kTonalisRefConCount)
        mRefCons[slot] = value;
}

// An out-of-range slot reads as 0, the same as a slot that was never set.
unsigned long TonalisItem::GetRefCon(int slot) const
{
    if (slot >= 0 && slot < kTonalisRefConCount)
        return mRefCons[slot];
    return 0;
}

void TonalisItem::debugDump()
{
}
