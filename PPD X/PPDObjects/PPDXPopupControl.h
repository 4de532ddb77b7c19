// A PPD option with a list of choices (PickOne or PickMany), or a popup made
// from the print server's colour defaults.
#ifndef PPDX_POPUP_CONTROL_H
#define PPDX_POPUP_CONTROL_H

#include <new>

#include "PPDXControl.h"

// One choice of a popup. Whoever fills one hands its parts over to it: the
// keyword (new CString), the localized name (one reference, released with the
// item) and the PostScript (malloc'd, released with free).
struct _PopupItem {
    _PopupItem();
    ~_PopupItem();

    // Items are malloc blocks, so that one made by WithPostScript carries its
    // PostScript in its own block.
    static void* operator new(size_t size);
    static void* operator new(size_t size, std::nothrow_t const&) noexcept;
    static void* operator new(size_t size, void* where) noexcept { (void)size; return where; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, void* where) noexcept { (void)block; (void)where; }
    // A new item (NULL when no memory) whose mPostScript is a copy of the
    // `length` bytes, kept in the item's own block; no PostScript without
    // bytes. Such a PostScript (like a keyword set by KeepKeyword) goes with
    // its item and is never freed on its own; mPostScript may still be
    // replaced by a malloc'd one, which the item then frees.
    static _PopupItem* WithPostScript(void const* bytes, long length);

    // The localized name in the system encoding, made on first use and kept;
    // NULL without a localized name.
    char const* displayName();
    // Makes mKeyword the given text kept inside the item itself (a short
    // keyword needs no heap block) and returns it. The item frees mKeyword
    // only when it is another, new'd CString.
    CString* KeepKeyword(char const* keyword);
    CString* KeepKeyword(char const* bytes, unsigned long size);

    CString* mKeyword;
    __CFString const* mLocalName;
    unsigned char* mPostScript;
    SInt32 mPSLength;
    bool mSelected;
    char* mDisplayName;

private:
    friend class PPDXPopupControl;

    // Makes mPostScript a copy of the `length` bytes placed at `kept`, room
    // the item does not own and never frees.
    void KeepPostScript(unsigned char* kept, void const* bytes, long length);

    CString mKeptKeyword;
    // The PostScript room that came with the item (its own block, or the
    // block its popup made for all of its items); NULL when none.
    unsigned char* mKeptPostScript;

    _PopupItem(_PopupItem const&) = delete;
    _PopupItem& operator=(_PopupItem const&) = delete;
};

class PPDXPopupControl : public PPDXControl {
public:
    PPDXPopupControl();
    // Takes over the _PopupItem* entries of `items` and the flags (both lists
    // are left empty) and the default keyword.
    PPDXPopupControl(char const* keyword, __CFString const* localizedName, PointerList& controlFlags,
                     bool const& visible, bool const& multiSelect, PointerList& items, CString* defaultKeyword);
    PPDXPopupControl(Settings& settings, long const& id);
    virtual ~PPDXPopupControl();

    virtual short Save(Settings& settings, long const& id);
    virtual void ResetToDefaultValue();
    // The selected item framed as a feature; on a multi-select popup every
    // selected item, one feature after the other, in item order.
    virtual long PostScript(unsigned char* out);
    virtual short Restore(Settings& settings, long const& id);

    long ItemCount() const;
    _PopupItem* FirstItem();
    _PopupItem* NextItem();
    void AppendPopupItem(_PopupItem* item);

    long GetValue() const;
    void SetValue(long value);
    long DefaultValue() const;
    bool CanSelectMultipleItems() const { return mMultiSelect; }
    char const* GetDefaultKeyword() const;

    bool SetKeywordSelect(char const* keyword, bool const& select);
    bool IsKeywordSelected(char const* keyword) const;
    long GetKeywordPSData(char const* keyword, unsigned char* out);
    char const* GetKeywordLocalName(char const* keyword);
    __CFString const* GetKeywordCFLocalName(char const* keyword) const;

    bool Rebuild(char const* localizedName, PointerList& items, CString* defaultKeyword);

private:
    bool SelectionOnItem() const;
    bool HasKeyword(char const* keyword) const;
    void DeleteItems();
    void ForgetDefaultKeyword();
    long FrameItem(_PopupItem* item, unsigned char* out);

    // True when `item` is one of those a restore placed in mItemBlock.
    bool InItemBlock(_PopupItem const* item) const
    {
        _PopupItem const* first = static_cast<_PopupItem const*>(mItemBlock);
        return mItemBlock != NULL && item >= first && item < first + mItemBlockCount;
    }

    bool mMultiSelect;
    CString* mDefaultKeyword;
    PointerList mItems;
    PointerListItr mItemCursor;
    PointerListItr mSelection;
    PointerList mLocalNames;  // CString* handed out by GetKeywordLocalName
    // The default keyword of a popup rebuilt from a saved state.
    CString mKeptDefaultKeyword;
    // A restored popup's items, side by side in one malloc block followed by
    // their PostScript; items added later are blocks of their own.
    void* mItemBlock;
    SInt32 mItemBlockCount;
};

#endif
