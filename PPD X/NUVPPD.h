// NUVPPD: the PPD document of the system. A PPDX that also owns the vendor's
// option model (property pages, groups, controls, shortcuts), the keyword
// index and the two constraint forests. It is made by parsing the printer's
// PPD file or from a Settings store in which an earlier document was saved.
//
// The parser is made of methods of this class: the line loop and dispatch
// (NUVPPD_Parse.cpp), the flagged UI blocks (NUVPPD_UIBlocks.cpp), the
// vendor's single lines (NUVPPD_VendorLines.cpp) and the constraint lines
// with their queries (NUVPPD_Constraints.cpp).
#ifndef PPDX_NUVPPD_H
#define PPDX_NUVPPD_H

#include <stdio.h>

#include "PPDX.h"
#include "PPDXProcessOptions.h"
#include "PointerList.h"

class CString;
class ConstraintForest;
class CStringSoup;
class GroupName;
class ItemConstraintList;
class KeywordTo_PPDControl;
class PPDXControl;
class PPDXControls;
class PPDXGroup;
class PPDXGroups;
class PPDXParseIndex;
class PPDXPopupControl;
class PPDXProperties;
class PPDXProperty;
class PPDXRollDown;
class PPDXShortcuts;
class Settings;
struct SharedConstraintRec;

// Which elements a parse keeps: 1 orphans (controls and groups without a
// place in the page layout), 2 hidden elements. The plug-ins pass 3.
enum _PARSE_OPTIONS_ : SInt32 {
    kParseDefault = 0,
    kParseOrphans = 1,
    kParseHidden = 2,
    kParseAll = 3
};

class NUVPPD : public PPDX {
public:
    NUVPPD(__CFURL const* url, _PARSE_OPTIONS_ const& options, __CFArray const* acceptedNames);
    NUVPPD(FSSpec const& spec, _PARSE_OPTIONS_ const& options, __CFArray const* acceptedNames);
    explicit NUVPPD(_PARSE_OPTIONS_ const& options);
    NUVPPD(Settings& settings, __CFURL const* url, __CFArray const* acceptedNames);
    virtual ~NUVPPD();

    virtual void Parse();
    virtual PPDXErrorObj* ParsePSKeywords(PPDStream& stream, char const* keyword);
    // Server-fed popups.
    virtual PPDXPopupControl* PPDCreatePopupMenu(char const* group, char const* keyword, char const* localizedName,
                                                 PointerList& items, CString* defaultKeyword);
    virtual bool PPDReconcilePopupMenu(char const* keyword, char const* localizedName, PointerList& items,
                                       CString* defaultKeyword);

    PPDXControls* GetControls() { return mControls; }
    PPDXProperties* GetProperties() { return mProperties; }
    PPDXGroups* GetGroups() { return mGroups; }
    PPDXShortcuts* GetShortcuts() { return mShortcuts; }

    // The display option (the calling thread's own) and the process-wide
    // job-note flag level.
    static _DISPLAY_OPTIONS_ Options();
    static void Options(_DISPLAY_OPTIONS_ option);
    static void IncludeOrphans();
    static void IncludeHidden();
    static void ExcludeOrphans();
    static void ExcludeHidden();
    static _EXTENSIONS_SUPPORT_ GetExtensions();
    static void SetExtensions(_EXTENSIONS_SUPPORT_ level);

    bool ParseOrphans() const { return (mParseOptions & kParseOrphans) != 0; }
    bool ParseHidden() const { return (mParseOptions & kParseHidden) != 0; }

    bool Save(Settings& settings);
    // Save with the reason of a failure: 0, kPPDStateTooManyEntries when the
    // model does not fit the state's record, or the store's status (memFullErr
    // when it has no memory for an item).
    short SaveState(Settings& settings);
    bool Restore(Settings& settings);

    bool operator==(NUVPPD const& other) const;
    bool GetFileSpec(FSSpec& spec);

    // Constraint queries.
    long GetConstraintList(void* control, long item, SharedConstraintRec** records);
    long GetRequiresList(void* control, SharedConstraintRec** records);
    void ReleaseConstraintList(SharedConstraintRec*& records);
    void ReleaseRequiresList(SharedConstraintRec*& records);
    long DumpConstraintMap(FILE* file, ConstraintForest* forest, char* title);

protected:
    void Initialize();
    void Build();
    void BuildFromSettings(Settings& settings);
    void ResolveHeirarchy();
    void DeleteConstraintMaps();

    // The line loop and its handlers.
    PPDXErrorObj* TestPPDFile(PPDStream& stream, char const* token);
    PPDXErrorObj* ParseUIConstraint(PPDStream& stream, bool requires);
    PPDXErrorObj* ParsePropertyPage(PPDStream& stream);
    PPDXErrorObj* ParseGroupName(PPDStream& stream);
    PPDXErrorObj* ParseParent(PPDStream& stream);
    PPDXErrorObj* ParseSpecialOption(PPDStream& stream);
    PPDXErrorObj* ParseShortcut(PPDStream& stream);
    PPDXErrorObj* ParseJobNote(PPDStream& stream);
    PPDXErrorObj* ParseRange(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group);
    PPDXErrorObj* ParseJobNote(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group);
    PPDXErrorObj* ParseControl(PPDStream& stream);
    PPDXErrorObj* ParseGroup(PPDStream& stream, char const* key, PointerList& flags);
    PPDXErrorObj* ParseOpenUI(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group);
    PPDXErrorObj* ParsePopupControl(char const* key, __CFString const* localizedName, PointerList& flags,
                                    PPDXGroup* group, bool const& multiSelect);
    PPDXErrorObj* ParseBooleanControl(char const* key, __CFString const* localizedName, PointerList& flags,
                                      PPDXGroup* group);
    PPDXErrorObj* ParseOpenUINUV(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group);

    void SetupControl(PPDXGroup* group, PPDXControl* control, bool report);
    void AddGroupNameToList(char const* name, __CFString const* localizedName, bool visible);
    GroupName* FindGroupNameFromList(char const* name);
    void ClearGroupNameList();
    void ClearStringList(PointerList& list);
    PPDXGroup* FindAndCreateParent(char const* name);
    void ResolveShortcuts();
    void CollectOrphanGroups();

    long CommonGetForestList(PPDXControl* control, long item, SharedConstraintRec** records,
                             ConstraintForest* forest);
    void ProcessConstraintList(ItemConstraintList const* list, SharedConstraintRec* records, unsigned long first,
                               unsigned long count);

private:
    NUVPPD(NUVPPD const&) = delete;
    NUVPPD& operator=(NUVPPD const&) = delete;

    // A new localized name for a translation: converted when the document
    // has a text converter, otherwise the bytes taken as Mac Roman.
    __CFString const* LocalizedName(char const* translation);
    // Reads the next line of the document's stream for a handler (skipping
    // and reporting lines that are too long); false at the end of the data.
    // `length`: the line's length as a C string, for the stream over it.
    bool ReadLine(char* line, unsigned long& length);
    // The error for a line longer than a PPD allows, out of the reading's way.
    void ReportLongLine(char const* line);
    // The group of exactly that keyword among all groups.
    PPDXGroup* FindGroup(char const* keyword);
    PPDXControl* FindControl(char const* keyword);
    // The page of exactly that keyword.
    PPDXProperty* FindPage(char const* keyword);
    // Enter a new element in the document's list (and in the parse's index).
    void AddGroup(PPDXGroup* group);
    void AddPage(PPDXProperty* page);
    void AddControl(PPDXControl* control);
    void AddControlToIndex(char const* key, PPDXControl* control);
    // Both forms of the job-note line; `flags` NULL for the stand-alone one.
    PPDXErrorObj* ParseJobNoteLine(PPDStream& stream, char const* key, PointerList* flags, PPDXGroup* group);
    // Deletes every page, group and control the document made.
    void DeleteModel();

    _PARSE_OPTIONS_ mParseOptions;
    PPDXProperties* mProperties;
    PPDXGroups* mGroups;
    PPDXControls* mControls;
    PPDXShortcuts* mShortcuts;
    bool mInstallableOptions;
    PPDXRollDown* mInstallableRollDown;
    CString* mNVFileVersion;
    CString* mNVVersion;
    PointerList mShortcutKeywords;
    PointerList mGroupNames;
    KeywordTo_PPDControl* mKeywordIndex;
    ConstraintForest* mConstraints;
    ConstraintForest* mRequires;
    CStringSoup* mStringSoup;
    // The look-ups by name while Parse() runs; NULL otherwise (the lists
    // are then walked).
    PPDXParseIndex* mParseIndex;
};

#endif
