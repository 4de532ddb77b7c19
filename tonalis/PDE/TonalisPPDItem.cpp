/*
 * Presents a PPD popup as a colour item by passing each request on to the popup and adjusting the
 * result. When the given control is no popup, the cast leaves mPopup NULL: reads then give 0 or
 * NULL and setValue does nothing. The name walk and the keyword walk both move through the popup's
 * own FirstItem and NextItem, so they share one position and must not be interleaved.
 */
#include "TonalisPPDItem.h"

#include <limits.h>

#include "PPDXPopupControl.h"

namespace {

// An entry that exists but has no name gives an empty name, so that walks
// over the entries do not end early at it.
char const* EntryName(_PopupItem* entry)
{
    if (entry == NULL)
        return NULL;
    char const* name = entry->displayName();
    return name != NULL ? name : "";
}

}

TonalisPPDItem::TonalisPPDItem(PPDXControl* control)
    : TonalisItem(), mPopup(dynamic_cast<PPDXPopupControl*>(control))
{
}

TonalisPPDItem::~TonalisPPDItem()
{
}

int TonalisPPDItem::ControlPostScript(PPDXControl* control, unsigned char* buffer, int capacity)
{
    if (control == NULL)
        return 0;
    long length = control->PostScript(NULL);
    if (length <= 0 || length > INT_MAX)
        return 0;
    // For a length of 40, no buffer or a capacity of 39 gives -40, while a capacity of 40 writes
    // the text. The INT_MAX check above keeps the cast and the negation in range.
    if (buffer == NULL || capacity < length)
        return -(int)length;
    return (int)control->PostScript(buffer);
}

unsigned long TonalisPPDItem::getValue()
{
    if (mPopup == NULL)
        return 0;
    long value = mPopup->GetValue();
    // A negative index from the popup counts as no selection, because the result is unsigned.
    return value > 0 ? (unsigned long)value : 0;
}

unsigned long TonalisPPDItem::getDefaultValue()
{
    if (mPopup == NULL)
        return 0;
    long value = mPopup->DefaultValue();
    return value > 0 ? (unsigned long)value : 0;
}

unsigned long TonalisPPDItem::setDefaultValue()
{
    if (mPopup == NULL)
        return 0;
    mPopup->ResetToDefaultValue();
    return getDefaultValue();
}

char const* TonalisPPDItem::getFeatureDisplayName()
{
    return mPopup != NULL ? mPopup->UserName() : NULL;
}

char const* TonalisPPDItem::getFeatureKeyword()
{
    return mPopup != NULL ? mPopup->Keyword() : NULL;
}

void TonalisPPDItem::setValue(unsigned long value)
{
    // A value above LONG_MAX would not survive the cast to the popup's signed index, so it is
    // ignored; 0 is passed on.
    if (mPopup != NULL && value <= (unsigned long)LONG_MAX)
        mPopup->SetValue((long)value);
}

int TonalisPPDItem::getFeaturePostScript(unsigned char* buffer, int capacity)
{
    return ControlPostScript(mPopup, buffer, capacity);
}

char const* TonalisPPDItem::getFirstItem()
{
    return mPopup != NULL ? EntryName(mPopup->FirstItem()) : NULL;
}

char const* TonalisPPDItem::getNextItem()
{
    return mPopup != NULL ? EntryName(mPopup->NextItem()) : NULL;
}

PPDXControl* TonalisPPDItem::getPPDXControl()
{
    return mPopup;
}

char const* TonalisPPDItem::EntryKeyword(_PopupItem* entry, char* keyword, char* name)
{
    if (entry == NULL)
        return NULL;
    char const* text = entry->mKeyword != NULL ? (char const*)*entry->mKeyword : "";
    // A missing keyword becomes an empty one, so that NULL means only the end of the walk. The
    // pointer returned is the full text, not the copy cut to fit the caller's buffer.
    if (text == NULL)
        text = "";
    if (keyword != NULL)
        CopyText(keyword, text);
    if (name != NULL)
        CopyText(name, EntryName(entry));
    return text;
}

char const* TonalisPPDItem::getFirstKeyword(char* keyword, char* name)
{
    return mPopup != NULL ? EntryKeyword(mPopup->FirstItem(), keyword, name) : NULL;
}

char const* TonalisPPDItem::getNextKeyword(char* keyword, char* name)
{
    return mPopup != NULL ? EntryKeyword(mPopup->NextItem(), keyword, name) : NULL;
}

long TonalisPPDItem::itemCount()
{
    return mPopup != NULL ? mPopup->ItemCount() : 0;
}
