#include "PPDXPopupControl.h"

#include <stdlib.h>
#include <string.h>

#include "PPDXStateIO.h"
#include "PPDXStateRecord.h"
#include "Settings.h"

// ---------------------------------------------------------------------------
// _PopupItem

_PopupItem::_PopupItem()
    : mKeyword(NULL), mLocalName(NULL), mPostScript(NULL), mPSLength(0), mSelected(false), mDisplayName(NULL),
      mKeptKeyword(), mKeptPostScript(NULL)
{
}

// mKeyword may point at the member mKeptKeyword, and mPostScript at room inside a larger block.
// Neither is an allocation of its own, so each is compared with its kept counterpart before it is
// freed. CFRelease must not be given NULL, hence the test on the localized name.
_PopupItem::~_PopupItem()
{
    if (mKeyword != &mKeptKeyword)
        delete mKeyword;
    if (mLocalName != NULL)
        CFRelease(mLocalName);
    if (mPostScript != NULL && mPostScript != mKeptPostScript)
        free(mPostScript);
    if (mDisplayName != NULL)
        free(mDisplayName);
}

void* _PopupItem::operator new(size_t size)
{
    void* block = malloc(size);
    if (block == NULL)
        throw std::bad_alloc();
    return block;
}

// Being noexcept, this form lets the new expression yield NULL without running the constructor
// when malloc fails. WithPostScript relies on that for items without PostScript.
void* _PopupItem::operator new(size_t size, std::nothrow_t const&) noexcept
{
    return malloc(size);
}

void _PopupItem::operator delete(void* block) noexcept
{
    free(block);
}

// Allocates the item and its bytes together: for 100 bytes the block is sizeof(_PopupItem) + 100,
// and the copy starts right behind the item at item + 1. Since operator delete is free, a plain
// delete releases such an item just like one made by new.
_PopupItem* _PopupItem::WithPostScript(void const* bytes, long length)
{
    if (bytes == NULL || length < 1)
        return new (std::nothrow) _PopupItem;
    void* block = malloc(sizeof(_PopupItem) + (size_t)length);
    if (block == NULL)
        return NULL;
    _PopupItem* item = new (block) _PopupItem;
    item->KeepPostScript(reinterpret_cast<unsigned char*>(item + 1), bytes, length);
    return item;
}

// Overwrites mPostScript without freeing what it held, so the item must not own a malloc'd
// PostScript at this point; both callers use it on an item just constructed. Setting
// mKeptPostScript to the same address is what stops the destructor from freeing the room.
void _PopupItem::KeepPostScript(unsigned char* kept, void const* bytes, long length)
{
    memcpy(kept, bytes, (size_t)length);
    mKeptPostScript = kept;
    mPostScript = kept;
    mPSLength = (SInt32)length;
}

CString* _PopupItem::KeepKeyword(char const* keyword)
{
    // On a second call mKeyword already points at the member, which must not be deleted; only a
    // keyword handed over from outside is.
    if (mKeyword != &mKeptKeyword)
        delete mKeyword;
    mKeptKeyword = keyword;
    mKeyword = &mKeptKeyword;
    return mKeyword;
}

CString* _PopupItem::KeepKeyword(char const* bytes, unsigned long size)
{
    if (mKeyword != &mKeptKeyword)
        delete mKeyword;
    mKeptKeyword.AssignBytes(bytes, size);
    mKeyword = &mKeptKeyword;
    return mKeyword;
}

char const* _PopupItem::displayName()
{
    if (mLocalName == NULL)
        return NULL;
    if (mDisplayName == NULL) {
        CFStringEncoding const encoding = CFStringGetSystemEncoding();
        // The extra byte is for the terminator. CFStringGetMaximumSizeForEncoding answers
        // kCFNotFound, which is -1, when the size would overflow; that makes size 0 and ends in
        // the NULL return below.
        CFIndex const size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(mLocalName), encoding) + 1;
        if (size < 1)
            return NULL;
        char* name = (char*)calloc((size_t)size, 1);
        if (name == NULL)
            return NULL;
        // A name that can't be converted becomes an empty string and is cached as such, so the
        // conversion isn't tried again. A failed allocation is not cached, and the next call
        // retries it.
        if (!CFStringGetCString(mLocalName, name, size, encoding))
            name[0] = 0;
        mDisplayName = name;
    }
    return mDisplayName;
}

// ---------------------------------------------------------------------------
// PPDXPopupControl

namespace {

// Exact, case-sensitive comparison in which a missing item, keyword or text matches nothing. A
// true result also proves that mKeyword is not NULL, which FrameItem needs.
bool ItemHasKeyword(_PopupItem const* item, char const* keyword)
{
    return item != NULL && item->mKeyword != NULL && keyword != NULL && (char const*)*item->mKeyword != NULL &&
           strcmp(*item->mKeyword, keyword) == 0;
}

// Treats an empty keyword like a missing one, so callers need only one NULL test before they
// select, save or output an item.
char const* ItemKeyword(_PopupItem const* item)
{
    if (item == NULL || item->mKeyword == NULL)
        return NULL;
    char const* text = *item->mKeyword;
    return (text != NULL && text[0] != 0) ? text : NULL;
}


} // namespace

PPDXPopupControl::PPDXPopupControl()
    : PPDXControl(), mMultiSelect(false), mDefaultKeyword(NULL), mItems(), mItemCursor(mItems.Begin()),
      mSelection((PNode*)NULL), mLocalNames(), mItemBlock(NULL), mItemBlockCount(0)
{
    SetType(kPopupControl);
}

// The base class gets no PostScript because a popup's output comes from its items. The cursor is
// set again after TakeOver, as it was first taken from a list that was still empty. On a
// single-select popup a default keyword that matches no item leaves nothing selected, since
// SetKeywordSelect clears each item that doesn't match.
PPDXPopupControl::PPDXPopupControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                                   bool const& visible, bool const& multiSelect, PointerList& items,
                                   CString* defaultKeyword)
    : PPDXControl(keyword, localizedName, controlFlags, NULL, 0, visible), mMultiSelect(multiSelect),
      mDefaultKeyword(defaultKeyword), mItems(), mItemCursor(mItems.Begin()), mSelection((PNode*)NULL),
      mLocalNames(), mItemBlock(NULL), mItemBlockCount(0)
{
    SetType(kPopupControl);
    mItems.TakeOver(items);
    mItemCursor = mItems.Begin();
    if (mDefaultKeyword != NULL)
        SetKeywordSelect(*mDefaultKeyword, true);
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, long const& id)
    : PPDXControl(settings, id), mMultiSelect(false), mDefaultKeyword(NULL), mItems(), mItemCursor(mItems.Begin()),
      mSelection((PNode*)NULL), mLocalNames(), mItemBlock(NULL), mItemBlockCount(0)
{
    SetType(kPopupControl);
    SInt32 const itemId = (SInt32)id;
    PPDStateReadBool(settings, kPPDTagPopupMulti, itemId, mMultiSelect);
    // Kept in place; the popup tells it from a handed-over one.
    if (PPDStateReadText(settings, kPPDTagPopupDefault, itemId, mKeptDefaultKeyword))
        mDefaultKeyword = &mKeptDefaultKeyword;
    // The keyword to select: the default's, or the last selected item's.
    // Both stay put while the items are read.
    char const* choose = mDefaultKeyword != NULL ? (char const*)*mDefaultKeyword : NULL;

    SInt32 count = 0;
    if (PPDStateReadCount(settings, kPPDTagPopupItemCount, itemId, count) && count != 0) {
        if (!PPDStatePopupItemsFit(itemId, count)) {
            // A damaged count: build no item at all rather than allocating
            // whatever the store claims.
            MarkDamaged();
            count = 0;
        }
    }
    if (count > 0) {
        // All items and their PostScript share one block, sized once: the
        // PostScript is read in place first, only to size it.
        struct Stored {
            void const* bytes;
            long length;
        };
        // Up to 32 items are measured in a table on the stack; from 33 on the table comes from
        // malloc, and each way out after that has to free it.
        enum { kLocalItems = 32 };
        Stored local[kLocalItems];
        Stored* stored = local;
        if (count > kLocalItems) {
            stored = (Stored*)malloc((size_t)count * sizeof(Stored));
            if (stored == NULL)
                throw std::bad_alloc();
        }
        size_t postScriptBytes = 0;
        for (SInt32 k = 0; k < count; ++k) {
            Stored& ps = stored[k];
            PPDStatePeekBytes(settings, kPPDTagItemPostScript, PPDStatePopupItemId(itemId, k), ps.bytes, ps.length);
            postScriptBytes += (size_t)ps.length;
        }
        // The items come first and their PostScript follows without gaps. With three items of 10,
        // 0 and 5 bytes, 15 bytes are added behind the items: the first copy sits at offset 0 of
        // that room, the second item gets none, and the third copy starts at offset 10.
        mItemBlock = malloc((size_t)count * sizeof(_PopupItem) + postScriptBytes);
        if (mItemBlock == NULL) {
            if (stored != local)
                free(stored);
            throw std::bad_alloc();
        }
        // InItemBlock works from this count, and DeleteItems uses it to tell these items from
        // separately allocated ones.
        mItemBlockCount = count;
        _PopupItem* const items = static_cast<_PopupItem*>(mItemBlock);
        unsigned char* room = reinterpret_cast<unsigned char*>(items + count);
        for (SInt32 k = 0; k < count; ++k) {
            SInt32 const at = PPDStatePopupItemId(itemId, k);
            _PopupItem* item = new (&items[k]) _PopupItem;
            if (stored[k].length > 0) {
                item->KeepPostScript(room, stored[k].bytes, stored[k].length);
                room += stored[k].length;
            }
            {
                void const* keyword = NULL;
                long size = 0;
                if (PPDStatePeekBytes(settings, kPPDTagItemKeyword, at, keyword, size))
                    item->KeepKeyword((char const*)keyword, (unsigned long)size);
            }
            item->mLocalName = GetSettingsCFString(settings, kPPDTagItemCFName, at);
            // The C string is only a fallback for a state without a CFString name. Either way the
            // item ends up with one reference, which its destructor releases.
            if (item->mLocalName == NULL) {
                CString* name = GetSettingsString(settings, kPPDTagItemCName, at);
                if (name != NULL && (char const*)*name != NULL)
                    item->mLocalName = CFStringCreateWithCString(kCFAllocatorDefault, *name,
                                                                 CFStringGetSystemEncoding());
                delete name;
            }
            bool selected = false;
            if (PPDStateReadBool(settings, kPPDTagItemSelected, at, selected)) {
                item->mSelected = selected;
                // A later selected item replaces an earlier one here. If A and C are both stored
                // as selected, choose ends at C: a single-select popup then clears A, while a
                // multi-select popup keeps both flags and only places mSelection on C.
                if (selected && ItemKeyword(item) != NULL)
                    choose = ItemKeyword(item);
            }
            mItems.PushBack(item);
        }
        if (stored != local)
            free(stored);
        mItemCursor = mItems.Begin();
    }
    if (choose != NULL && choose[0] != 0)
        SetKeywordSelect(choose, true);
}

PPDXPopupControl::~PPDXPopupControl()
{
    ForgetDefaultKeyword();
    DeleteItems();
    for (PointerListItr it = mLocalNames.Begin(); it != mLocalNames.End(); ++it)
        delete (CString*)*it;
    mLocalNames.MakeEmpty();
}

void PPDXPopupControl::ForgetDefaultKeyword()
{
    // The default keyword is either a handed-over CString or the member filled from a saved state,
    // and only the former may be deleted.
    if (mDefaultKeyword != &mKeptDefaultKeyword)
        delete mDefaultKeyword;
    mDefaultKeyword = NULL;
    mKeptDefaultKeyword = (char const*)NULL;
}

void PPDXPopupControl::DeleteItems()
{
    // The cursors point into the list; they must not outlive its nodes.
    mSelection = PointerListItr((PNode*)NULL);
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem* item = (_PopupItem*)*it;
        // An item inside the shared block gets only its destructor call, because its memory is
        // part of mItemBlock. That block must stay allocated and recorded until the loop is done,
        // as InItemBlock compares against it. Items appended later are deleted one by one.
        if (InItemBlock(item))
            item->~_PopupItem();
        else
            delete item;
    }
    mItems.MakeEmpty();
    mItemCursor = mItems.Begin();
    free(mItemBlock);
    mItemBlock = NULL;
    mItemBlockCount = 0;
}

// There are two ways to have no chosen item: the null node set by the constructors and
// DeleteItems, and the end of the list. Both must be ruled out before mSelection is dereferenced.
bool PPDXPopupControl::SelectionOnItem() const
{
    return mSelection != PointerListItr((PNode*)NULL) && mSelection != ((PointerList&)mItems).End();
}

bool PPDXPopupControl::HasKeyword(char const* keyword) const
{
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it)
        if (ItemHasKeyword((_PopupItem const*)*it, keyword))
            return true;
    return false;
}

long PPDXPopupControl::ItemCount() const
{
    return mItems.Size();
}

_PopupItem* PPDXPopupControl::FirstItem()
{
    mItemCursor = mItems.Begin();
    if (mItemCursor == mItems.End())
        return NULL;
    return (_PopupItem*)*mItemCursor;
}

// Shares one cursor with FirstItem, so two walks over the same popup can't be interleaved. Once at
// the end it keeps returning NULL until FirstItem starts over.
_PopupItem* PPDXPopupControl::NextItem()
{
    if (mItemCursor == mItems.End())
        return NULL;
    ++mItemCursor;
    if (mItemCursor == mItems.End())
        return NULL;
    return (_PopupItem*)*mItemCursor;
}

// The popup now owns the item and will delete it, so it must come from new or WithPostScript. Its
// selected flag is taken as it stands, and mSelection does not move.
void PPDXPopupControl::AppendPopupItem(_PopupItem* item)
{
    mItems.PushBack(item);
}

// Positions count from 1, so 0 is free to mean that nothing is selected. On a multi-select popup
// this is the first selected item: with the second and fourth selected the result is 2.
long PPDXPopupControl::GetValue() const
{
    long position = 0;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        ++position;
        _PopupItem const* item = (_PopupItem const*)*it;
        if (item != NULL && item->mSelected)
            return position;
    }
    return 0;
}

// Leaves at most one item selected, even on a multi-select popup. A value outside 1 to ItemCount,
// such as the 0 that DefaultValue gives for no match, clears each flag but leaves mSelection where
// it was; Rebuild therefore checks the flag as well.
void PPDXPopupControl::SetValue(long value)
{
    if (mItems.Empty())
        return;
    long position = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        ++position;
        _PopupItem* item = (_PopupItem*)*it;
        if (position == value) {
            if (item != NULL)
                item->mSelected = true;
            mSelection = it;
        } else if (item != NULL) {
            item->mSelected = false;
        }
    }
}

long PPDXPopupControl::DefaultValue() const
{
    if (mDefaultKeyword == NULL)
        return 0;
    long position = 0;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        ++position;
        if (ItemHasKeyword((_PopupItem const*)*it, *mDefaultKeyword))
            return position;
    }
    return 0;
}

void PPDXPopupControl::ResetToDefaultValue()
{
    SetValue(DefaultValue());
}

char const* PPDXPopupControl::GetDefaultKeyword() const
{
    return mDefaultKeyword ? (char const*)*mDefaultKeyword : NULL;
}

// Returns whether an item matched, not whether it is now selected. A multi-select popup changes
// the first match and stops. A single-select popup walks the whole list to clear the others, so
// with duplicate keywords each match gets the flag and mSelection ends on the last. mSelection
// moves to the match even when select is false.
bool PPDXPopupControl::SetKeywordSelect(char const* keyword, bool const& select)
{
    if (keyword == NULL || mItems.Empty())
        return false;
    bool matched = false;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem* item = (_PopupItem*)*it;
        if (ItemHasKeyword(item, keyword)) {
            item->mSelected = select;
            mSelection = it;
            matched = true;
            if (mMultiSelect)
                return true;
        } else if (!mMultiSelect && item != NULL) {
            item->mSelected = false;
        }
    }
    return matched;
}

bool PPDXPopupControl::IsKeywordSelected(char const* keyword) const
{
    if (keyword == NULL)
        return false;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem const* item = (_PopupItem const*)*it;
        if (ItemHasKeyword(item, keyword) && item->mSelected)
            return true;
    }
    return false;
}

// Dereferences the item's keyword unchecked, so callers must first have found it through
// ItemHasKeyword or ItemKeyword. A negative length is reset to 0 in the item itself.
long PPDXPopupControl::FrameItem(_PopupItem* item, unsigned char* out)
{
    if (item->mPSLength < 0)
        item->mPSLength = 0;
    long const length = item->mPostScript ? item->mPSLength : 0;
    return GeneratePSOutputData(out, item->mPostScript, length, *item->mKeyword, true);
}

long PPDXPopupControl::GetKeywordPSData(char const* keyword, unsigned char* out)
{
    if (keyword == NULL || Keyword() == NULL)
        return 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem* item = (_PopupItem*)*it;
        if (ItemHasKeyword(item, keyword))
            return FrameItem(item, out);
    }
    return 0;
}

long PPDXPopupControl::PostScript(unsigned char* out)
{
    if (Keyword() == NULL)
        return 0;
    long total = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem* item = (_PopupItem*)*it;
        if (item == NULL || !item->mSelected || ItemKeyword(item) == NULL)
            continue;
        // Each feature is placed behind the bytes counted so far: if the first takes 40, the
        // second starts at out + 40. Without a buffer NULL is passed on, since an offset from NULL
        // would look like a real address.
        total += FrameItem(item, out ? out + total : NULL);
        if (!mMultiSelect)
            break;
    }
    return total;
}

// The returned pointer belongs to mLocalNames, which DeleteItems leaves alone, so it survives a
// Rebuild that destroys the item it came from.
char const* PPDXPopupControl::GetKeywordLocalName(char const* keyword)
{
    __CFString const* name = GetKeywordCFLocalName(keyword);
    if (name == NULL)
        return NULL;
    CString* text = CFStringToCString(name);
    if (text == NULL)
        return NULL;
    // Hand out one kept copy per distinct text, alive as long as the popup.
    for (PointerListItr it = mLocalNames.Begin(); it != mLocalNames.End(); ++it) {
        CString* kept = (CString*)*it;
        if (*kept == *text) {
            delete text;
            return *kept;
        }
    }
    mLocalNames.PushBack(text);
    return *text;
}

__CFString const* PPDXPopupControl::GetKeywordCFLocalName(char const* keyword) const
{
    if (keyword == NULL)
        return NULL;
    __CFString const* found = NULL;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        _PopupItem const* item = (_PopupItem const*)*it;
        // The search goes on after a match, so among duplicate keywords the last item's name is
        // returned. The reference stays the item's; a caller that needs it beyond the item's life
        // must retain it.
        if (ItemHasKeyword(item, keyword))
            found = item->mLocalName;
    }
    return found;
}

// When this returns false nothing has been taken, and the items and default keyword still belong
// to the caller. On success the popup owns both, although the caller's list still holds the same
// pointers and must not be used to delete them.
bool PPDXPopupControl::Rebuild(char const* localizedName, PointerList& items, CString* defaultKeyword)
{
    if (!SelectionOnItem())
        return false;

    // The choice to keep is the chosen item, as long as it is still selected.
    CString remembered;
    _PopupItem const* chosen = (_PopupItem const*)*mSelection;
    if (chosen != NULL && chosen->mSelected && ItemKeyword(chosen) != NULL)
        remembered = ItemKeyword(chosen);

    char const* current = UserName();
    if (current == NULL || localizedName == NULL || strcmp(current, localizedName) != 0) {
        ForgetUserName();
        __CFString const* name = NULL;
        if (localizedName != NULL)
            name = CFStringCreateWithCString(kCFAllocatorDefault, localizedName, CFStringGetSystemEncoding());
        ReplaceLocalizedName(name);
        if (name != NULL) {
            MakeUserName(256);
            CFRelease(name);
        }
    }

    DeleteItems();
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        mItems.PushBack(*it);
    mItemCursor = mItems.Begin();

    ForgetDefaultKeyword();
    mDefaultKeyword = defaultKeyword;
    if (mDefaultKeyword != NULL)
        SetKeywordSelect(*mDefaultKeyword, true);
    // The earlier choice wins over the default only when the new items hold
    // it; otherwise the default stays chosen.
    if (!remembered.Empty() && HasKeyword(remembered))
        SetKeywordSelect(remembered, true);
    return true;
}

short PPDXPopupControl::Save(Settings& settings, long const& id)
{
    SInt32 const itemId = (SInt32)id;
    SInt32 const count = (SInt32)mItems.Size();
    // Refuse before writing anything a popup whose items would need ids that
    // other entries own.
    if (!PPDStatePopupItemsFit(itemId, count))
        return kPPDStateTooManyEntries;

    short status = PPDXControl::Save(settings, id);
    if (status != 0)
        return status;
    if ((status = PPDStateAddByte(settings, kPPDTagPopupMarker, itemId, true)) != 0)
        return status;
    if ((status = PPDStateAddByte(settings, kPPDTagPopupMulti, itemId, mMultiSelect)) != 0)
        return status;
    if (mDefaultKeyword != NULL && (char const*)*mDefaultKeyword != NULL &&
        (status = PPDStateAddText(settings, kPPDTagPopupDefault, itemId, *mDefaultKeyword)) != 0)
        return status;
    if (count == 0)
        return 0;
    if ((status = PPDStateAddSInt32(settings, kPPDTagPopupItemCount, itemId, count)) != 0)
        return status;
    SInt32 k = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++k) {
        _PopupItem const* item = (_PopupItem const*)*it;
        SInt32 const at = PPDStatePopupItemId(itemId, k);
        if (item == NULL)
            continue;
        if (ItemKeyword(item) != NULL && (status = PPDStateAddText(settings, kPPDTagItemKeyword, at, ItemKeyword(item))) != 0)
            return status;
        if ((status = PPDStateAddCFString(settings, kPPDTagItemCFName, at, item->mLocalName)) != 0)
            return status;
        if (item->mPostScript != NULL && item->mPSLength > 0 &&
            (status = PPDStateAdd(settings, kPPDTagItemPostScript, at, item->mPostScript, item->mPSLength)) != 0)
            return status;
        if ((status = PPDStateAddByte(settings, kPPDTagItemSelected, at, item->mSelected)) != 0)
            return status;
    }
    return 0;
}

// Applies saved flags to the items already present and changes nothing else about them. Flags are
// matched by position, not keyword, so the items must be in the order in which they were saved.
short PPDXPopupControl::Restore(Settings& settings, long const& id)
{
    if (mItems.Empty())
        return 0;
    SInt32 const itemId = (SInt32)id;
    if (!PPDStatePopupItemsFit(itemId, (SInt32)mItems.Size()))
        return kPPDStateTooManyEntries;
    CString remembered;
    SInt32 k = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++k) {
        _PopupItem* item = (_PopupItem*)*it;
        // Exactly one byte per flag; an item of another size is refused.
        UInt8 byte = 0;
        short status = PPDStateGetExact(settings, kPPDTagItemSelected, PPDStatePopupItemId(itemId, k), &byte, 1);
        if (status != 0)
            return status;
        if (item == NULL)
            continue;
        item->mSelected = byte != 0;
        if (item->mSelected && ItemKeyword(item) != NULL)
            remembered = ItemKeyword(item);
    }
    // Brings mSelection in line with the flags just read and, on a single-select popup, reduces
    // several selected items to the last one. With no selected item that has a keyword, mSelection
    // stays as it was.
    if (!remembered.Empty())
        SetKeywordSelect(remembered, true);
    return 0;
}
