// The document: construction from a PPD file or a saved state, saving, the
// process-wide options, the popups fed by the print server, destruction.
#include "NUVPPD.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

#include "CStringSoup.h"
#include "ConstraintForest.h"
#include "GroupName.h"
#include "KeywordTo_PPDControl.h"
#include "PPDFile.h"
#include "PPDXBooleanControl.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXParseIndex.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "PPDXStateRecord.h"
#include "Settings.h"
#include "TextConverter.h"

namespace {

// The walks of a list may meet an object more than once (a control is on
// its kind's list and on the list of all controls); each is deleted once.
template <typename T>
void DeleteEachOnce(std::vector<T*>& objects)
{
    // Sorting by address puts equal pointers side by side, which unique needs to drop repeats: {B,
    // A, B} becomes {A, B}. Objects are therefore deleted in address order, not list order, and
    // the vector's pointers are dangling afterwards.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (T* object : objects)
        delete object;
}

} // namespace

NUVPPD::NUVPPD(__CFURL const* url, _PARSE_OPTIONS_ const& options, __CFArray const* acceptedNames)
    : PPDX(url, acceptedNames)
{
    // Initialize has to come before the options are stored, because it resets them to the default.
    // It also has to run when the name is refused: the destructor deletes the members whether or
    // not Build filled them.
    Initialize();
    mParseOptions = options;
    if (IsValidPrinterName())
        Build();
}

NUVPPD::NUVPPD(FSSpec const& spec, _PARSE_OPTIONS_ const& options, __CFArray const* acceptedNames)
    : PPDX(spec, acceptedNames)
{
    Initialize();
    mParseOptions = options;
    // After a refused name the lists, the index and the string table all stay NULL, which is why
    // the other methods check them before use.
    if (IsValidPrinterName())
        Build();
}

NUVPPD::NUVPPD(_PARSE_OPTIONS_ const& options)
    : PPDX()
{
    Initialize();
    mParseOptions = options;
    // There is no name to check here, so the empty model is built unconditionally.
    Build();
}

NUVPPD::NUVPPD(Settings& settings, __CFURL const* url, __CFArray const* acceptedNames)
    : PPDX(settings, url, acceptedNames)
{
    Initialize();
    if (!IsValidPrinterName())
        return;
    // Without its header item the store is not a saved document: the base
    // read nothing from it, so nothing is rebuilt and the document stays
    // invalid.
    long size = 0;
    if (settings.Get(kPPDStateHeader, kPPDStateHeaderVersion, NULL, size) != noErr || size != 4 || mErrors == NULL)
        return;
    BuildFromSettings(settings);
}

NUVPPD::~NUVPPD()
{
    DeleteConstraintMaps();
    DeleteModel();
    delete mNVFileVersion;
    delete mNVVersion;
    delete mShortcuts;
    ClearStringList(mShortcutKeywords);
    ClearGroupNameList();
    delete mParseIndex;
}

// Overwrites the pointers without freeing anything, so it suits only a document that owns nothing
// yet. The destructor and the NULL checks in the other methods rely on these values.
void NUVPPD::Initialize()
{
    mParseOptions = kParseDefault;
    mProperties = NULL;
    mGroups = NULL;
    mControls = NULL;
    mShortcuts = NULL;
    mInstallableOptions = false;
    mInstallableRollDown = NULL;
    mNVFileVersion = NULL;
    mNVVersion = NULL;
    mShortcutKeywords.MakeEmpty();
    mGroupNames.MakeEmpty();
    mKeywordIndex = NULL;
    mConstraints = NULL;
    mRequires = NULL;
    mStringSoup = NULL;
    mParseIndex = NULL;
}

void NUVPPD::Build()
{
    mProperties = new (std::nothrow) PPDXProperties;
    mGroups = new (std::nothrow) PPDXGroups;
    mControls = new (std::nothrow) PPDXControls;
    mStringSoup = new (std::nothrow) CStringSoup;
    gConstraintStrings = mStringSoup;
    mKeywordIndex = new (std::nothrow) KeywordTo_PPDControl;
    mConstraints = new (std::nothrow) ConstraintForest;
    mRequires = new (std::nothrow) ConstraintForest;
    // With no file the lists stay empty and no error is recorded for that. The index is still
    // closed, since lookups by keyword are valid only after EndInsertion.
    if (mFile == NULL) {
        if (mKeywordIndex != NULL)
            mKeywordIndex->EndInsertion();
        return;
    }
    Parse();
    // A list that could not be allocated counts as an empty one. The three checks are independent,
    // so one file can collect all three errors.
    if (mProperties == NULL || mProperties->Empty())
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrNoPages, false));
    if (mGroups == NULL || mGroups->Empty())
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrNoGroups, false));
    if (mControls == NULL || mControls->Empty())
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrNoControls, false));
}

void NUVPPD::BuildFromSettings(Settings& settings)
{
    mNVFileVersion = GetSettingsString(settings, kPPDStateVersions, kPPDStateNVFileVersion);
    mNVVersion = GetSettingsString(settings, kPPDStateVersions, kPPDStateNVVersion);
    // Lifts the display filter for the rest of the method, so that hidden and orphaned elements
    // take part in the rebuild too.
    PPDXDisplayOptionScope all(kDisplayAll);
    mProperties = new (std::nothrow) PPDXProperties(settings);
    mGroups = new (std::nothrow) PPDXGroups(settings);
    mControls = new (std::nothrow) PPDXControls(settings);
    // The shortcuts are handed the control list, so the controls have to be rebuilt before them.
    // Linking comes last because it searches by name across lists that must all exist.
    mShortcuts = new (std::nothrow) PPDXShortcuts(settings, mControls);
    ResolveHeirarchy();
    // A store that came back from a ticket may be damaged: a list that could
    // not be rebuilt whole makes the document unusable, so that the pane
    // parses the PPD afresh instead of showing half of it.
    mValidPPD = mProperties != NULL && mProperties->Valid() && mGroups != NULL && mGroups->Valid()
        && mControls != NULL && mControls->Valid() && mShortcuts != NULL && mShortcuts->Valid();
}

// Turns the parent names kept by rebuilt elements into pointers: a scroll pane looks for its page,
// a roll-down for its scroll pane, a control for its roll-down. Every name handled here is cleared
// even when nothing matches, so such an element stays without a parent and a second call does not
// retry it.
void NUVPPD::ResolveHeirarchy()
{
    PPDXDisplayOptionScope all(kDisplayAll);
    if (mGroups != NULL && mProperties != NULL) {
        for (PPDXGroup* group = mGroups->First(); group != NULL; group = mGroups->Next()) {
            if (group->PendingParentName() == NULL)
                continue;
            PPDXScrollPane* pane = group->AsScrollPane();
            PPDXRollDown* rollDown = group->AsRollDown();
            if (pane == NULL && rollDown == NULL)
                continue; // plain groups stay as they are
            // The name is looked up where it is, and given up once its
            // element is found.
            char const* parent = group->PendingParentName();
            if (pane != NULL) {
                PPDXProperty* page = mProperties->Find(parent, true);
                group->ClearPendingParentName();
                // The link is made in both directions, and only when the page exists.
                if (page != NULL) {
                    pane->SetParent(page);
                    page->SetScrollDown(pane);
                }
            } else {
                PPDXGroup* found = mGroups->Find(parent, true);
                // A group of that name that is not a scroll pane gives NULL here, the same result
                // as no group at all.
                PPDXScrollPane* owner = found != NULL ? found->AsScrollPane() : NULL;
                group->ClearPendingParentName();
                if (owner != NULL) {
                    rollDown->SetParent(owner);
                    owner->RollDowns()->Add(rollDown);
                }
            }
        }
    }
    if (mControls != NULL && mGroups != NULL) {
        // The controls of one roll-down come one after the other, and placing
        // a control changes no group: the group found for the last name is
        // kept, and the groups are searched again only for another name.
        char lastName[64];
        bool lastKnown = false;
        PPDXRollDown* lastRollDown = NULL;
        CNTL_TYPE type;
        for (PPDXControl* control = mControls->First(type); control != NULL; control = mControls->Next(type)) {
            char const* name = control->PendingParentName();
            if (name == NULL)
                continue;
            size_t const length = strlen(name);
            PPDXRollDown* rollDown = lastRollDown;
            // Comparing length + 1 bytes takes in the final NUL, so "Tray" does not match a
            // remembered "Tray1". The length test comes first and keeps the comparison inside the
            // 64 bytes: a name of 63 characters still fits, one of 64 is searched for each time.
            if (!lastKnown || length >= sizeof lastName || memcmp(name, lastName, length + 1) != 0) {
                PPDXGroup* found = mGroups->Find(name, true);
                rollDown = found != NULL ? found->AsRollDown() : NULL;
                // A name too long to keep also invalidates the older one, whose text would
                // otherwise be paired with the wrong roll-down. A failed search is remembered as
                // well: the next control with the same name gets NULL without another search.
                lastKnown = length < sizeof lastName;
                if (lastKnown)
                    memcpy(lastName, name, length + 1);
                lastRollDown = rollDown;
            }
            // Setting the parent forgets the pending name too.
            if (rollDown != NULL) {
                control->SetParent(rollDown);
                rollDown->Controls()->Add(control);
            } else {
                control->ClearPendingParentName();
            }
        }
    }
}

// Each pointer is reset after its delete, so a repeated call does nothing and AddControlToIndex
// ignores later keys.
void NUVPPD::DeleteConstraintMaps()
{
    delete mConstraints;
    mConstraints = NULL;
    delete mRequires;
    mRequires = NULL;
    delete mKeywordIndex;
    mKeywordIndex = NULL;
    // If document A is built and then B, the pointer designates B's table; deleting A must leave
    // it alone, and deleting B clears it.
    if (gConstraintStrings == mStringSoup)
        gConstraintStrings = NULL;
    delete mStringSoup;
    mStringSoup = NULL;
    mParseIndex = NULL;
}

void NUVPPD::DeleteModel()
{
    // Without this scope the walks below could pass over hidden or orphaned elements, which would
    // then never be deleted.
    PPDXDisplayOptionScope all(kDisplayAll);
    if (mProperties != NULL) {
        // The pages are gathered before the first delete, so the walk never runs over a list that
        // holds freed objects. They are deleted without a check for repeats, so the walk must
        // yield each page once.
        std::vector<PPDXProperty*> pages;
        pages.reserve(16);
        for (PPDXProperty* page = mProperties->First(); page != NULL; page = mProperties->Next())
            pages.push_back(page);
        for (PPDXProperty* page : pages)
            delete page;
        delete mProperties;
        mProperties = NULL;
    }
    if (mGroups != NULL) {
        std::vector<PPDXGroup*> groups;
        groups.reserve(32);
        for (PPDXGroup* group = mGroups->First(); group != NULL; group = mGroups->Next())
            groups.push_back(group);
        DeleteEachOnce(groups);
        delete mGroups;
        mGroups = NULL;
        // Cleared along with the groups and not deleted by itself, so that it cannot be left
        // pointing at a deleted roll-down.
        mInstallableRollDown = NULL;
    }
    if (mControls != NULL) {
        // Every control the list holds, whatever its own display rule.
        std::vector<PPDXControl*> controls;
        mControls->AppendAll(controls);
        DeleteEachOnce(controls);
        delete mControls;
        mControls = NULL;
    }
}

_DISPLAY_OPTIONS_ NUVPPD::Options()
{
    return PPDXProcessOptions::DisplayOption();
}

// The option belongs to the process, not to this document: setting it through one document changes
// what the others show.
void NUVPPD::Options(_DISPLAY_OPTIONS_ option)
{
    PPDXProcessOptions::DisplayOption(option);
}

void NUVPPD::IncludeOrphans()
{
    // Only the orphan bit is added. If hidden elements were already included they stay so, and a
    // second call changes nothing.
    Options((_DISPLAY_OPTIONS_)(Options() | kDisplayIncludeOrphans));
}

void NUVPPD::IncludeHidden()
{
    Options((_DISPLAY_OPTIONS_)(Options() | kDisplayIncludeHidden));
}

void NUVPPD::ExcludeOrphans()
{
    // The mask clears the orphan bit alone and leaves the choice about hidden elements as it was.
    Options((_DISPLAY_OPTIONS_)(Options() & ~kDisplayIncludeOrphans));
}

void NUVPPD::ExcludeHidden()
{
    Options((_DISPLAY_OPTIONS_)(Options() & ~kDisplayIncludeHidden));
}

_EXTENSIONS_SUPPORT_ NUVPPD::GetExtensions()
{
    return PPDXProcessOptions::Extensions();
}

void NUVPPD::SetExtensions(_EXTENSIONS_SUPPORT_ level)
{
    PPDXProcessOptions::Extensions(level);
}

bool NUVPPD::Save(Settings& settings)
{
    // Reduces the status to success or failure; a caller that needs the error code calls
    // SaveState.
    return SaveState(settings) == 0;
}

// Writes the header, the versions, then pages, groups, controls and shortcuts, and returns the
// first error at once. What was added before the error is not taken out again here.
short NUVPPD::SaveState(Settings& settings)
{
    // The header fails only where the store refuses an item.
    if (!PPDX::Save(settings))
        return settings.LastError() != noErr ? (short)settings.LastError() : (short)memFullErr;
    OSStatus added = noErr;
    // A missing version is left out, not stored as an empty one. A string whose text pointer is
    // NULL is passed as "", so Add gets a real address, while the length still comes from Size.
    if (mNVFileVersion != NULL &&
        (added = settings.Add(kPPDStateVersions, kPPDStateNVFileVersion,
                              (void*)((char const*)*mNVFileVersion ? (char const*)*mNVFileVersion : ""),
                              (long)mNVFileVersion->Size())) != noErr)
        return (short)added;
    if (mNVVersion != NULL &&
        (added = settings.Add(kPPDStateVersions, kPPDStateNVVersion,
                              (void*)((char const*)*mNVVersion ? (char const*)*mNVVersion : ""),
                              (long)mNVVersion->Size())) != noErr)
        return (short)added;
    // What gets saved must not depend on the display option in force, or hidden and orphaned
    // elements could be lost from the saved state.
    PPDXDisplayOptionScope all(kDisplayAll);
    short status = 0;
    if (mProperties != NULL && (status = mProperties->Save(settings)) != 0)
        return status;
    if (mGroups != NULL && (status = mGroups->Save(settings)) != 0)
        return status;
    if (mControls != NULL && (status = mControls->Save(settings)) != 0)
        return status;
    // No shortcut list after a refused name check or without a file.
    if (mShortcuts != NULL && (status = mShortcuts->Save(settings)) != 0)
        return status;
    return 0;
}

bool NUVPPD::Restore(Settings& settings)
{
    // A document without controls has nothing to restore, which counts as success. Otherwise only
    // the existing controls read the settings; pages and groups are not rebuilt as they are in
    // BuildFromSettings.
    if (mControls == NULL)
        return true;
    PPDXDisplayOptionScope all(kDisplayAll);
    return mControls->Restore(settings) == 0;
}

bool NUVPPD::operator==(NUVPPD const& other) const
{
    // A document without a file or a PC file name equals nothing, not even itself.
    if (mFile == NULL || other.mFile == NULL || mPCFileName == NULL || other.mPCFileName == NULL)
        return false;
    FSSpec mine, theirs;
    mFile->getFileInfo(&mine);
    other.mFile->getFileInfo(&theirs);
    if (mine.vRefNum != theirs.vRefNum || mine.parID != theirs.parID)
        return false;
    // These are Pascal strings: name[0] is the length and the text starts at name + 1, so
    // "Laser.ppd" compares 9 bytes. The mask keeps the count at 63 or less, the room an FSSpec
    // name has. Case counts.
    if (mine.name[0] != theirs.name[0] || memcmp(mine.name + 1, theirs.name + 1, mine.name[0] & 0x3F) != 0)
        return false;
    return *mPCFileName == *other.mPCFileName;
}

bool NUVPPD::GetFileSpec(FSSpec& spec)
{
    if (mFile == NULL)
        return false;
    mFile->getFileInfo(&spec);
    return true;
}

// Takes over the items and the default keyword whatever the outcome: they go to the popup, or are
// deleted here when it cannot be made. The caller's list is empty afterwards, and neither may be
// used or deleted by the caller.
PPDXPopupControl* NUVPPD::PPDCreatePopupMenu(char const* group, char const* keyword, char const* localizedName,
                                             PointerList& items, CString* defaultKeyword)
{
    if (mControls == NULL) {
        // No model to place the popup in: what it would have owned goes.
        for (PointerListItr it = items.Begin(); it != items.End(); ++it)
            delete (_PopupItem*)*it;
        items.MakeEmpty();
        delete defaultKeyword;
        return NULL;
    }
    PPDXGroup* parent = FindGroup(group);
    // The server's names are already in the system encoding; they are not
    // PPD text (and a restored document has no converter anyway).
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, localizedName ? localizedName : "",
                                                 CFStringGetSystemEncoding());
    // Bytes that are not valid in the system encoding make the first call return NULL; the popup
    // then gets an empty name.
    if (name == NULL)
        name = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
    PointerList flags;
    PPDXPopupControl* popup =
        new (std::nothrow) PPDXPopupControl(keyword, name, flags, true, false, items, defaultKeyword);
    // The reference comes from a Create call and is given up on both paths, before the popup is
    // checked. CFRelease must not be given NULL, hence the test.
    if (name != NULL)
        CFRelease(name);
    // When the allocation fails the constructor never ran, so nothing has taken the items and they
    // are still to be deleted here.
    if (popup == NULL) {
        for (PointerListItr it = items.Begin(); it != items.End(); ++it)
            delete (_PopupItem*)*it;
        items.MakeEmpty();
        delete defaultKeyword;
        return NULL;
    }
    // The items belong to the popup now. MakeEmpty drops the pointers without deleting the
    // objects, which leaves each item one owner.
    items.MakeEmpty();
    SetupControl(parent, popup, true);
    return popup;
}

bool NUVPPD::PPDReconcilePopupMenu(char const* keyword, char const* localizedName, PointerList& items,
                                   CString* defaultKeyword)
{
    // An unknown keyword and a control of another kind both end as NULL. On that return the items
    // and the default keyword are untouched and stay with the caller, unlike in
    // PPDCreatePopupMenu.
    PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(FindControl(keyword));
    if (popup == NULL)
        return false;
    return popup->Rebuild(localizedName, items, defaultKeyword);
}

PPDXGroup* NUVPPD::FindGroup(char const* keyword)
{
    if (mGroups == NULL || keyword == NULL)
        return NULL;
    // While there is a parse index it alone answers, and a miss is not looked up in the list.
    // Every group therefore has to go through AddGroup, which feeds both.
    if (mParseIndex != NULL)
        return mParseIndex->Group(keyword);
    return mGroups->Find(keyword, true);
}

PPDXProperty* NUVPPD::FindPage(char const* keyword)
{
    if (mProperties == NULL || keyword == NULL)
        return NULL;
    if (mParseIndex != NULL)
        return mParseIndex->Page(keyword);
    return mProperties->Find(keyword, true);
}

void NUVPPD::AddGroup(PPDXGroup* group)
{
    if (mGroups == NULL || group == NULL)
        return;
    mGroups->Add(group);
    if (mParseIndex != NULL)
        mParseIndex->AddGroup(group);
}

void NUVPPD::AddPage(PPDXProperty* page)
{
    if (mProperties == NULL || page == NULL)
        return;
    // Added to the list and to the index together; a page put only in the list would not be found
    // by FindPage while the index is there.
    mProperties->Add(page);
    if (mParseIndex != NULL)
        mParseIndex->AddPage(page);
}

void NUVPPD::AddControl(PPDXControl* control)
{
    // With no list or no control nothing is stored, and the caller is not told.
    if (mControls == NULL || control == NULL)
        return;
    mControls->Add(control);
    if (mParseIndex != NULL)
        mParseIndex->AddControl(control);
}

PPDXControl* NUVPPD::FindControl(char const* keyword)
{
    if (mControls == NULL || keyword == NULL)
        return NULL;
    if (mParseIndex != NULL)
        return mParseIndex->Control(keyword);
    // Among all controls, orphans and hidden ones included, whatever the
    // display option of the moment.
    PPDXDisplayOptionScope all(kDisplayAll);
    // Find reports the control's kind through this variable; it is not needed here.
    CNTL_TYPE type;
    return mControls->Find(keyword, type, true);
}

void NUVPPD::AddControlToIndex(char const* key, PPDXControl* control)
{
    // BuildFromSettings makes no index and DeleteConstraintMaps removes it; in both cases the key
    // is dropped. Keys added later need another EndInsertion before lookups can rely on them.
    if (mKeywordIndex != NULL)
        mKeywordIndex->insert(key, control);
}

void NUVPPD::ClearStringList(PointerList& list)
{
    // The list holds untyped pointers, so the cast is what makes the CString destructor run. Use
    // this only on lists whose elements are all CString objects made with new.
    for (PointerListItr it = list.Begin(); it != list.End(); ++it)
        delete (CString*)*it;
    list.MakeEmpty();
}

void NUVPPD::ClearGroupNameList()
{
    // The index forgets the names before they are deleted, so that it is not left referring to
    // freed objects.
    if (mParseIndex != NULL)
        mParseIndex->ClearGroupNames();
    for (PointerListItr it = mGroupNames.Begin(); it != mGroupNames.End(); ++it)
        delete (GroupName*)*it;
    mGroupNames.MakeEmpty();
}
