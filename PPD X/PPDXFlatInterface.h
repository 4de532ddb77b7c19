// The flat interface of the PPD library: plain functions with C linkage,
// exported from every plug-in bundle under their bare names, through which
// code that cannot call class members walks a parsed PPD model. Each
// function wraps one class operation; none of the panes calls them.
//
// Rules shared by every function:
// - The first argument is the object the operation applies to. A NULL
//   object calls nothing and answers 0, NULL or false; the emptiness tests
//   and IsOrphan answer true; the functions without result do nothing.
// - A page, group or control of another kind than the one a function names
//   is answered like a NULL one (objects handed out as a base, for example by
//   GetFirst or FirstGroup, must be told apart by their type or by IsRollDown,
//   IsScrollPane and IsPropertyPage before they are passed on).
// - Arguments the wrapped operation takes by reference come as pointers. A
//   NULL pointer to a value the operation reads (an exact flag, a new value)
//   calls nothing; a NULL pointer for a value the operation reports (the type
//   of a control found) is allowed and that value is then not reported.
// - Truth values are bytes, 0 or 1 out; any byte other than 0 counts as true
//   in.
// - Texts and objects returned belong to the model: the caller neither frees
//   nor releases them. They stay valid as long as the object they came from,
//   which lives as long as its document.
// - The PostScript functions take a buffer and its size in bytes. With a NULL
//   buffer they return the number of bytes the PostScript takes. With a
//   buffer of at least that size they fill it (no NUL is written) and return
//   the same number. With a smaller buffer they write nothing and return 0.
#ifndef PPDX_FLAT_INTERFACE_H
#define PPDX_FLAT_INTERFACE_H

#include <MacTypes.h>

#define PPDX_FLAT_EXPORT __attribute__((visibility("default")))

struct __CFString;

#ifdef __cplusplus
class PPDXElement;
class PPDXControl;
class PPDXBooleanControl;
class PPDXPopupControl;
class PPDXRangeControl;
class PPDXJobNote;
class PPDXControls;
class PPDXShortcuts;
class PPDXGroup;
class PPDXGroups;
class PPDXRollDown;
class PPDXScrollPane;
class PPDXProperty;
class PPDXProperties;
class PPDXErrors;
class PPDXErrorObj;
enum CNTL_TYPE : SInt32;
#else
typedef struct PPDXElement PPDXElement;
typedef struct PPDXControl PPDXControl;
typedef struct PPDXBooleanControl PPDXBooleanControl;
typedef struct PPDXPopupControl PPDXPopupControl;
typedef struct PPDXRangeControl PPDXRangeControl;
typedef struct PPDXJobNote PPDXJobNote;
typedef struct PPDXControls PPDXControls;
typedef struct PPDXShortcuts PPDXShortcuts;
typedef struct PPDXGroup PPDXGroup;
typedef struct PPDXGroups PPDXGroups;
typedef struct PPDXRollDown PPDXRollDown;
typedef struct PPDXScrollPane PPDXScrollPane;
typedef struct PPDXProperty PPDXProperty;
typedef struct PPDXProperties PPDXProperties;
typedef struct PPDXErrors PPDXErrors;
typedef struct PPDXErrorObj PPDXErrorObj;
// 1 job note, 2 range, 3 Boolean, 4 popup, 5 special option.
typedef SInt32 CNTL_TYPE;
#endif

// One choice of a popup as FirstItem and NextItem report it: the option
// keyword and the localized name, each NULL when the choice has none. The
// name is not retained for the caller.
typedef struct FlatPopupItem {
    char const* mKeyword;
    struct __CFString const* mLocalName;
} FlatPopupItem;

NUV_EXTERN_C_BEGIN

// Boolean controls.
PPDX_FLAT_EXPORT Boolean IsTrue(PPDXBooleanControl* control);
PPDX_FLAT_EXPORT void SetValue(PPDXBooleanControl* control, Boolean const* value);
PPDX_FLAT_EXPORT long BooleanPostScript(PPDXBooleanControl* control, unsigned char* out, long outSize);
PPDX_FLAT_EXPORT char const* TrueDisplayText(PPDXBooleanControl* control);
PPDX_FLAT_EXPORT char const* FalseDisplayText(PPDXBooleanControl* control);
PPDX_FLAT_EXPORT Boolean DefaultState(PPDXBooleanControl* control);

// Any control.
PPDX_FLAT_EXPORT long GetControlFlagCount(PPDXControl* control);
PPDX_FLAT_EXPORT char const* GetFirstControlFlag(PPDXControl* control);
PPDX_FLAT_EXPORT char const* GetNextControlFlag(PPDXControl* control);
PPDX_FLAT_EXPORT Boolean IsCommandControl(PPDXControl* control);
PPDX_FLAT_EXPORT Boolean IsSpoolerControl(PPDXControl* control);
PPDX_FLAT_EXPORT Boolean IsSetupControl(PPDXControl* control);
PPDX_FLAT_EXPORT Boolean IsMacKRTControl(PPDXControl* control);
PPDX_FLAT_EXPORT Boolean IsMacImgShiftControl(PPDXControl* control);
PPDX_FLAT_EXPORT long GetPostScript(PPDXControl* control, unsigned char* out, long outSize);
// False for a keyword a PPD may not name as a shortcut, and for NULL.
PPDX_FLAT_EXPORT Boolean IsValidControlKeyword(PPDXControl* control, char const* keyword);
PPDX_FLAT_EXPORT void ResetControlToDefault(PPDXControl* control);

// Popup controls.
PPDX_FLAT_EXPORT Boolean CanSelectMultipleItems(PPDXPopupControl* popup);
PPDX_FLAT_EXPORT char const* GetDefaultKeyword(PPDXPopupControl* popup);
PPDX_FLAT_EXPORT char const* GetKeywordLocalName(PPDXPopupControl* popup, char const* keyword);
PPDX_FLAT_EXPORT long GetKeywordPSData(PPDXPopupControl* popup, char const* keyword, unsigned char* out,
                                       long outSize);
PPDX_FLAT_EXPORT Boolean IsKeywordSelected(PPDXPopupControl* popup, char const* keyword);
PPDX_FLAT_EXPORT Boolean SetKeywordSelect(PPDXPopupControl* popup, char const* keyword, Boolean const* select);
PPDX_FLAT_EXPORT long PopupItemCount(PPDXPopupControl* popup);
// Both fields of the record are cleared first (when the record is not NULL),
// then filled from the choice. True when there was a choice to report.
PPDX_FLAT_EXPORT Boolean FirstItem(PPDXPopupControl* popup, FlatPopupItem* item);
PPDX_FLAT_EXPORT Boolean NextItem(PPDXPopupControl* popup, FlatPopupItem* item);
PPDX_FLAT_EXPORT long PopupPostScript(PPDXPopupControl* popup, unsigned char* out, long outSize);
PPDX_FLAT_EXPORT long GetPopupValue(PPDXPopupControl* popup);
PPDX_FLAT_EXPORT void SetPopupValue(PPDXPopupControl* popup, long value);
PPDX_FLAT_EXPORT long GetPopupDefaultValue(PPDXPopupControl* popup);

// Range controls.
PPDX_FLAT_EXPORT long GetRangeValue(PPDXRangeControl* range);
PPDX_FLAT_EXPORT void SetRangeValue(PPDXRangeControl* range, long const* value);
PPDX_FLAT_EXPORT long GetRangeMinimum(PPDXRangeControl* range);
PPDX_FLAT_EXPORT long GetRangeMaximum(PPDXRangeControl* range);
PPDX_FLAT_EXPORT long GetRangeIncrement(PPDXRangeControl* range);
PPDX_FLAT_EXPORT long GetRangeDefaultVal(PPDXRangeControl* range);
PPDX_FLAT_EXPORT long RangePostScript(PPDXRangeControl* range, unsigned char* out, long outSize);

// Control lists. The counts and GetFirst/GetNext/Find follow the process-wide
// display option; the typed walks do not.
PPDX_FLAT_EXPORT UInt32 GetControlCount(PPDXControls* controls);
PPDX_FLAT_EXPORT UInt32 GetPopupCount(PPDXControls* controls);
PPDX_FLAT_EXPORT UInt32 GetBooleanCount(PPDXControls* controls);
PPDX_FLAT_EXPORT UInt32 GetRangeCount(PPDXControls* controls);
PPDX_FLAT_EXPORT UInt32 GetJobnoteCount(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXControl* Find(PPDXControls* controls, char const* text, CNTL_TYPE* type, Boolean const* exact);
PPDX_FLAT_EXPORT PPDXControl* GetFirst(PPDXControls* controls, CNTL_TYPE* type);
PPDX_FLAT_EXPORT PPDXControl* GetNext(PPDXControls* controls, CNTL_TYPE* type);
PPDX_FLAT_EXPORT PPDXPopupControl* GetFirstPopupControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXPopupControl* GetNextPopupControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXPopupControl* GetFindPopup(PPDXControls* controls, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXBooleanControl* GetNextBooleanControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXBooleanControl* GetFindBoolean(PPDXControls* controls, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT PPDXRangeControl* GetFirstRangeControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXRangeControl* GetNextRangeControl(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXRangeControl* GetFindRangeControl(PPDXControls* controls, char const* text,
                                                       Boolean const* exact);
PPDX_FLAT_EXPORT PPDXJobNote* GetFirstJobNote(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXJobNote* GetNextJobNote(PPDXControls* controls);
PPDX_FLAT_EXPORT PPDXJobNote* GetFindJobNote(PPDXControls* controls, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT Boolean GetEmpty(PPDXControls* controls);
PPDX_FLAT_EXPORT Boolean GetNoPopups(PPDXControls* controls);
PPDX_FLAT_EXPORT Boolean GetNoBooleanControls(PPDXControls* controls);
PPDX_FLAT_EXPORT Boolean GetNoRangeControls(PPDXControls* controls);
PPDX_FLAT_EXPORT Boolean GetNoJobNotes(PPDXControls* controls);

// Shortcuts.
PPDX_FLAT_EXPORT Boolean IsShortcutsListEmpty(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT UInt32 GetShortcutCount(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetTonalisShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* FindShortcut(PPDXShortcuts* shortcuts, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT PPDXPopupControl* FirstShortcut(PPDXShortcuts* shortcuts);
PPDX_FLAT_EXPORT PPDXPopupControl* NextShortcut(PPDXShortcuts* shortcuts);

// Groups, roll-downs and scroll panes.
PPDX_FLAT_EXPORT PPDXGroup* FirstGroup(PPDXGroups* groups);
PPDX_FLAT_EXPORT PPDXGroup* NextGroup(PPDXGroups* groups);
PPDX_FLAT_EXPORT PPDXGroup* FindGroup(PPDXGroups* groups, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT Boolean IsGrouPointerListEmpty(PPDXGroups* groups);
PPDX_FLAT_EXPORT UInt32 GroupCount(PPDXGroups* groups);
PPDX_FLAT_EXPORT PPDXControls* GetRollDownControlList(PPDXRollDown* rollDown);
PPDX_FLAT_EXPORT Boolean IsRollDown(PPDXGroup* group);
PPDX_FLAT_EXPORT PPDXGroups* GetScrollPaneRollDowns(PPDXScrollPane* pane);
PPDX_FLAT_EXPORT Boolean IsScrollPane(PPDXGroup* group);

// Property pages.
PPDX_FLAT_EXPORT PPDXProperty* FirstProperty(PPDXProperties* pages);
PPDX_FLAT_EXPORT PPDXProperty* NextProperty(PPDXProperties* pages);
PPDX_FLAT_EXPORT PPDXProperty* FindProperty(PPDXProperties* pages, char const* text, Boolean const* exact);
PPDX_FLAT_EXPORT Boolean IsPropertyListEmpty(PPDXProperties* pages);
PPDX_FLAT_EXPORT UInt32 PropertyCount(PPDXProperties* pages);
PPDX_FLAT_EXPORT Boolean ShowPropInPrintProp(PPDXProperty* page);
PPDX_FLAT_EXPORT Boolean ShowPropInApp(PPDXProperty* page);
PPDX_FLAT_EXPORT PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page);
PPDX_FLAT_EXPORT void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane);
PPDX_FLAT_EXPORT Boolean IsPropertyPage(PPDXElement* element);

// Any element.
PPDX_FLAT_EXPORT char const* Keyword(PPDXElement* element);
PPDX_FLAT_EXPORT char const* UserName(PPDXElement* element);
PPDX_FLAT_EXPORT Boolean IsVisible(PPDXElement* element);
PPDX_FLAT_EXPORT Boolean IsOrphan(PPDXElement* element);
PPDX_FLAT_EXPORT PPDXElement* GetParent(PPDXElement* element);
PPDX_FLAT_EXPORT Boolean EqualsElement(PPDXElement* element, PPDXElement* other);
PPDX_FLAT_EXPORT Boolean EqualsKeyWord(PPDXElement* element, char const* keyword);

// Errors.
PPDX_FLAT_EXPORT PPDXErrorObj* FirstError(PPDXErrors* errors);
PPDX_FLAT_EXPORT PPDXErrorObj* NextError(PPDXErrors* errors);
PPDX_FLAT_EXPORT Boolean ErrorListIsEmpty(PPDXErrors* errors);
PPDX_FLAT_EXPORT UInt32 ErrorCount(PPDXErrors* errors);
PPDX_FLAT_EXPORT char const* GetErrorKeyword(PPDXErrorObj* error);
PPDX_FLAT_EXPORT char const* GetErrorDescription(PPDXErrorObj* error);
PPDX_FLAT_EXPORT Boolean IsErrorFatal(PPDXErrorObj* error);

NUV_EXTERN_C_END

#endif
