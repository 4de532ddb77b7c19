/*
 * Plain functions through which callers use the model without calling its classes. A function for
 * one kind of element first checks what the object really is, then forwards to its method and
 * turns a bool into a Boolean byte; containers and errors are tested for NULL only. A missing or
 * wrong object gives a neutral answer: 0 or NULL, or 1 where the question is whether a list is
 * empty or an element an orphan. Walks keep their position in the model's object, so a First call
 * must come before its Next calls, and two walks over one object disturb each other.
 */
#include "PPDXFlatInterface.h"

#include "PPDXBooleanControl.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXElement.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"

// The callers of this interface hold the model's objects as untyped handles
// and may hand a base pointer (a control from GetFirst, a group from
// FirstGroup) to a function of another kind. Every element kind derives from
// PPDXElement alone, so the element sits at the object's own address and the
// object can be asked what it really is; a wrong kind reads as NULL instead
// of having another class's fields read as its own.
template <class Kind>
static Kind* KindOf(void* object)
{
    if (object == NULL)
        return NULL;
    // dynamic_cast needs a class with virtual functions to start from, so the untyped pointer
    // first becomes a PPDXElement*. The pointer must therefore refer to some element; one to
    // anything else, such as a PPDXControls, cannot be recognised here.
    return dynamic_cast<Kind*>(static_cast<PPDXElement*>(object));
}

template <class Kind>
static Kind* Checked(Kind* object)
{
    // The parameter's type is only what the caller claims. A dynamic_cast from a type to itself
    // makes no test at run time, so the pointer goes through the untyped parameter of KindOf.
    return KindOf<Kind>(object);
}

static Boolean Byte(bool value)
{
    // Callers get exactly 0 or 1, so they may compare an answer with either.
    return value ? 1 : 0;
}

// The PostScript of one control into a caller's buffer of outSize bytes: the
// length alone for a NULL buffer, nothing written and 0 for a buffer too
// small. The producers take a NULL buffer to mean "only count".
template <class Producer>
static long Bounded(Producer produce, unsigned char* out, long outSize)
{
    // The producer runs twice when it writes, once to count and once to fill, and must give the
    // same length both times. For 120 bytes of PostScript, a NULL buffer returns 120 whatever
    // outSize is, an outSize of 100 returns 0 with the buffer untouched, and 120 is just enough.
    long length = produce((unsigned char*)NULL);
    if (out == NULL)
        return length;
    if (length <= 0 || length > outSize)
        return 0;
    return produce(out);
}

// --- Boolean controls ---

Boolean IsTrue(PPDXBooleanControl* control)
{
    // The checked pointer replaces the parameter here and in the functions below, so the handle as
    // it was passed in cannot be used by mistake further down.
    control = Checked(control);
    return control ? Byte(control->IsTrue()) : 0;
}

void SetValue(PPDXBooleanControl* control, Boolean const* value)
{
    control = Checked(control);
    if (control == NULL || value == NULL)
        return;
    // Any non-zero byte counts as True. A NULL value has already returned above and leaves the
    // control as it was.
    bool const on = *value != 0;
    control->SetValue(on);
}

long BooleanPostScript(PPDXBooleanControl* control, unsigned char* out, long outSize)
{
    control = Checked(control);
    if (control == NULL)
        return 0;
    // The lambda holds the checked pointer, so both passes of Bounded ask the same control.
    return Bounded([control](unsigned char* buffer) { return control->PostScript(buffer); }, out, outSize);
}

char const* TrueDisplayText(PPDXBooleanControl* control)
{
    control = Checked(control);
    return control ? control->TrueDisplayText() : NULL;
}

char const* FalseDisplayText(PPDXBooleanControl* control)
{
    control = Checked(control);
    return control ? control->FalseDisplayText() : NULL;
}

Boolean DefaultState(PPDXBooleanControl* control)
{
    control = Checked(control);
    return control ? Byte(control->DefaultState()) : 0;
}

// --- Any control ---

long GetControlFlagCount(PPDXControl* control)
{
    control = Checked(control);
    return control ? control->ControlFlagCount() : 0;
}

// Starts the walk over the control's flags, and GetNextControlFlag continues it. Neither takes a
// position, so the control keeps it.
char const* GetFirstControlFlag(PPDXControl* control)
{
    control = Checked(control);
    return control ? control->FirstControlFlag() : NULL;
}

char const* GetNextControlFlag(PPDXControl* control)
{
    control = Checked(control);
    return control ? control->NextControlFlag() : NULL;
}

Boolean IsCommandControl(PPDXControl* control)
{
    control = Checked(control);
    return control ? Byte(control->IsCommand()) : 0;
}

Boolean IsSpoolerControl(PPDXControl* control)
{
    control = Checked(control);
    return control ? Byte(control->IsSpooler()) : 0;
}

Boolean IsSetupControl(PPDXControl* control)
{
    control = Checked(control);
    return control ? Byte(control->IsSetup()) : 0;
}

Boolean IsMacKRTControl(PPDXControl* control)
{
    control = Checked(control);
    return control ? Byte(control->IsMacKRT()) : 0;
}

Boolean IsMacImgShiftControl(PPDXControl* control)
{
    control = Checked(control);
    return control ? Byte(control->IsMacImgShift()) : 0;
}

long GetPostScript(PPDXControl* control, unsigned char* out, long outSize)
{
    control = Checked(control);
    if (control == NULL)
        return 0;
    // This accepts a control of any kind, whereas BooleanPostScript, PopupPostScript and
    // RangePostScript return 0 for a control of another kind.
    return Bounded([control](unsigned char* buffer) { return control->PostScript(buffer); }, out, outSize);
}

Boolean IsValidControlKeyword(PPDXControl* control, char const* keyword)
{
    // The keyword test is a static function and does not look at this control. The handle still
    // has to be good: without one the answer is 0 for every keyword.
    if (Checked(control) == NULL)
        return 0;
    return Byte(PPDXControl::ValidKeyword(keyword));
}

void ResetControlToDefault(PPDXControl* control)
{
    control = Checked(control);
    if (control != NULL)
        control->ResetToDefaultValue();
}

// --- Popup controls ---

Boolean CanSelectMultipleItems(PPDXPopupControl* popup)
{
    popup = Checked(popup);
    return popup ? Byte(popup->CanSelectMultipleItems()) : 0;
}

char const* GetDefaultKeyword(PPDXPopupControl* popup)
{
    popup = Checked(popup);
    return popup ? popup->GetDefaultKeyword() : NULL;
}

char const* GetKeywordLocalName(PPDXPopupControl* popup, char const* keyword)
{
    popup = Checked(popup);
    return popup ? popup->GetKeywordLocalName(keyword) : NULL;
}

long GetKeywordPSData(PPDXPopupControl* popup, char const* keyword, unsigned char* out, long outSize)
{
    popup = Checked(popup);
    if (popup == NULL)
        return 0;
    // The keyword is captured along with the popup, so the length counted and the bytes written
    // belong to the same choice.
    return Bounded([popup, keyword](unsigned char* buffer) { return popup->GetKeywordPSData(keyword, buffer); },
                   out, outSize);
}

Boolean IsKeywordSelected(PPDXPopupControl* popup, char const* keyword)
{
    popup = Checked(popup);
    return popup ? Byte(popup->IsKeywordSelected(keyword)) : 0;
}

// A result of 0 can mean a missing or wrong popup, a NULL `select` or a 0 from the popup itself;
// the caller cannot tell these apart.
Boolean SetKeywordSelect(PPDXPopupControl* popup, char const* keyword, Boolean const* select)
{
    popup = Checked(popup);
    if (popup == NULL || select == NULL)
        return 0;
    bool const on = *select != 0;
    return Byte(popup->SetKeywordSelect(keyword, on));
}

long PopupItemCount(PPDXPopupControl* popup)
{
    popup = Checked(popup);
    return popup ? popup->ItemCount() : 0;
}

// Fills the caller's record from one choice; false when there is none.
static Boolean ReportItem(_PopupItem* choice, FlatPopupItem* record)
{
    // The result alone tells whether there is a choice. The record may be NULL for a caller that
    // only wants to step through or count.
    if (choice == NULL)
        return 0;
    if (record != NULL) {
        char const* keyword = choice->mKeyword ? (char const*)*choice->mKeyword : NULL;
        // An empty keyword is reported as NULL, so the caller has one case to test. The text is
        // not copied here: the record points to the model's own string and must not outlive it.
        record->mKeyword = (keyword != NULL && keyword[0] != 0) ? keyword : NULL;
        record->mLocalName = choice->mLocalName;
    }
    return 1;
}

// FirstItem and NextItem call this before they check the popup. When they return 0, the record
// therefore holds NULLs and not the choice from an earlier call.
static void ClearItem(FlatPopupItem* record)
{
    if (record != NULL) {
        record->mKeyword = NULL;
        record->mLocalName = NULL;
    }
}

// This restarts the popup's own walk, which the constraint queries in PPDXConstraints use as well.
// A query made between FirstItem and NextItem can therefore move the position, and the caller
// should finish its walk first.
Boolean FirstItem(PPDXPopupControl* popup, FlatPopupItem* item)
{
    ClearItem(item);
    popup = Checked(popup);
    return popup ? ReportItem(popup->FirstItem(), item) : 0;
}

Boolean NextItem(PPDXPopupControl* popup, FlatPopupItem* item)
{
    ClearItem(item);
    popup = Checked(popup);
    return popup ? ReportItem(popup->NextItem(), item) : 0;
}

long PopupPostScript(PPDXPopupControl* popup, unsigned char* out, long outSize)
{
    popup = Checked(popup);
    if (popup == NULL)
        return 0;
    return Bounded([popup](unsigned char* buffer) { return popup->PostScript(buffer); }, out, outSize);
}

long GetPopupValue(PPDXPopupControl* popup)
{
    popup = Checked(popup);
    return popup ? popup->GetValue() : 0;
}

// The value comes directly and not by pointer as in SetRangeValue, so there is no case of a
// missing value.
void SetPopupValue(PPDXPopupControl* popup, long value)
{
    popup = Checked(popup);
    if (popup != NULL)
        popup->SetValue(value);
}

long GetPopupDefaultValue(PPDXPopupControl* popup)
{
    popup = Checked(popup);
    return popup ? popup->DefaultValue() : 0;
}

// --- Range controls ---

long GetRangeValue(PPDXRangeControl* range)
{
    // Here 0 may be a real setting as well as the answer for a wrong handle. A caller that is not
    // sure of the kind has to find it out first, for instance from the type that GetFirst reports.
    range = Checked(range);
    return range ? range->GetValue() : 0;
}

void SetRangeValue(PPDXRangeControl* range, long const* value)
{
    range = Checked(range);
    if (range != NULL && value != NULL)
        range->SetValue(*value);
}

long GetRangeMinimum(PPDXRangeControl* range)
{
    range = Checked(range);
    return range ? range->MinVal() : 0;
}

long GetRangeMaximum(PPDXRangeControl* range)
{
    range = Checked(range);
    return range ? range->MaxVal() : 0;
}

long GetRangeIncrement(PPDXRangeControl* range)
{
    // A wrong handle gives a step of 0, which a caller must allow for before dividing by it.
    range = Checked(range);
    return range ? range->Increment() : 0;
}

long GetRangeDefaultVal(PPDXRangeControl* range)
{
    range = Checked(range);
    return range ? range->DefaultValue() : 0;
}

long RangePostScript(PPDXRangeControl* range, unsigned char* out, long outSize)
{
    range = Checked(range);
    if (range == NULL)
        return 0;
    return Bounded([range](unsigned char* buffer) { return range->PostScript(buffer); }, out, outSize);
}

// --- Control lists ---

UInt32 GetControlCount(PPDXControls* controls)
{
    // A PPDXControls is not an element, so Checked cannot be used on it. The popup, Boolean and
    // range parts of this sum follow the display option at the time of the call; the job notes do
    // not.
    return controls ? controls->ControlCount() : 0;
}

UInt32 GetPopupCount(PPDXControls* controls)
{
    return controls ? controls->PopupCount() : 0;
}

UInt32 GetBooleanCount(PPDXControls* controls)
{
    return controls ? controls->BooleanCount() : 0;
}

UInt32 GetRangeCount(PPDXControls* controls)
{
    return controls ? controls->RangeCount() : 0;
}

UInt32 GetJobnoteCount(PPDXControls* controls)
{
    return controls ? controls->JobNoteCount() : 0;
}

PPDXControl* Find(PPDXControls* controls, char const* text, CNTL_TYPE* type, Boolean const* exact)
{
    if (controls == NULL || exact == NULL)
        return NULL;
    // The model needs a reference, so a local variable stands in when `type` is NULL. It starts
    // with the caller's value because a search without a hit does not set it; the caller then gets
    // the same value back.
    CNTL_TYPE found = type ? *type : kUnknownControl;
    bool const whole = *exact != 0;
    PPDXControl* control = controls->Find(text, found, whole);
    if (type != NULL)
        *type = found;
    return control;
}

// The result is a base pointer, and `type` tells which family of functions fits it. A float range
// shares its type with the plain range, so the range functions can still answer 0 for such a
// control.
PPDXControl* GetFirst(PPDXControls* controls, CNTL_TYPE* type)
{
    if (controls == NULL)
        return NULL;
    CNTL_TYPE found = type ? *type : kUnknownControl;
    PPDXControl* control = controls->First(found);
    if (type != NULL)
        *type = found;
    return control;
}

// Continues from the last GetFirst or Find, since both move the same cursor. After a Find it does
// not look for the text again.
PPDXControl* GetNext(PPDXControls* controls, CNTL_TYPE* type)
{
    if (controls == NULL)
        return NULL;
    CNTL_TYPE found = type ? *type : kUnknownControl;
    PPDXControl* control = controls->Next(found);
    if (type != NULL)
        *type = found;
    return control;
}

// This walk also returns popups that the display option hides, so it can give more than
// GetPopupCount; the walks of the other kinds behave alike.
PPDXPopupControl* GetFirstPopupControl(PPDXControls* controls)
{
    return controls ? controls->FirstPopupControl() : NULL;
}

PPDXPopupControl* GetNextPopupControl(PPDXControls* controls)
{
    return controls ? controls->NextPopupControl() : NULL;
}

PPDXPopupControl* GetFindPopup(PPDXControls* controls, char const* text, Boolean const* exact)
{
    // A NULL `exact` finds nothing; no way of matching is assumed for the caller. This holds for
    // all the searches in this interface.
    if (controls == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return controls->FindPopup(text, whole);
}

PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* controls)
{
    return controls ? controls->FirstBooleanControl() : NULL;
}

PPDXBooleanControl* GetNextBooleanControl(PPDXControls* controls)
{
    return controls ? controls->NextBooleanControl() : NULL;
}

PPDXBooleanControl* GetFindBoolean(PPDXControls* controls, char const* text, Boolean const* exact)
{
    if (controls == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return controls->FindBoolean(text, whole);
}

PPDXRangeControl* GetFirstRangeControl(PPDXControls* controls)
{
    return controls ? controls->FirstRangeControl() : NULL;
}

PPDXRangeControl* GetNextRangeControl(PPDXControls* controls)
{
    return controls ? controls->NextRangeControl() : NULL;
}

PPDXRangeControl* GetFindRangeControl(PPDXControls* controls, char const* text, Boolean const* exact)
{
    if (controls == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return controls->FindRangeControl(text, whole);
}

PPDXJobNote* GetFirstJobNote(PPDXControls* controls)
{
    return controls ? controls->FirstJobNote() : NULL;
}

PPDXJobNote* GetNextJobNote(PPDXControls* controls)
{
    return controls ? controls->NextJobNote() : NULL;
}

PPDXJobNote* GetFindJobNote(PPDXControls* controls, char const* text, Boolean const* exact)
{
    if (controls == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return controls->FindJobNote(text, whole);
}

Boolean GetEmpty(PPDXControls* controls)
{
    // A missing collection reads as an empty one here and in the four tests that follow, so a
    // caller can skip both in the same way.
    return controls ? Byte(controls->Empty()) : 1;
}

Boolean GetNoPopups(PPDXControls* controls)
{
    return controls ? Byte(controls->NoPopups()) : 1;
}

Boolean GetNoBooleanControls(PPDXControls* controls)
{
    return controls ? Byte(controls->NoBooleanControls()) : 1;
}

Boolean GetNoRangeControls(PPDXControls* controls)
{
    return controls ? Byte(controls->NoRangeControls()) : 1;
}

Boolean GetNoJobNotes(PPDXControls* controls)
{
    return controls ? Byte(controls->NoJobNotes()) : 1;
}

// --- Shortcuts ---

Boolean IsShortcutsListEmpty(PPDXShortcuts* shortcuts)
{
    return shortcuts ? Byte(shortcuts->Empty()) : 1;
}

UInt32 GetShortcutCount(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->Count() : 0;
}

// The six named shortcuts are returned as popups and can go straight to the popup functions, which
// accept NULL too.
PPDXPopupControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->PageSize() : NULL;
}

PPDXPopupControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->InputSlot() : NULL;
}

PPDXPopupControl* GetDuplexShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->Duplex() : NULL;
}

PPDXPopupControl* GetOrientationShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->Orientation() : NULL;
}

PPDXPopupControl* GetTonalisShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->Tonalis() : NULL;
}

PPDXPopupControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->MediaSource() : NULL;
}

PPDXPopupControl* FindShortcut(PPDXShortcuts* shortcuts, char const* text, Boolean const* exact)
{
    if (shortcuts == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return shortcuts->Find(text, whole);
}

PPDXPopupControl* FirstShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->First() : NULL;
}

PPDXPopupControl* NextShortcut(PPDXShortcuts* shortcuts)
{
    return shortcuts ? shortcuts->Next() : NULL;
}

// --- Groups, roll-downs and scroll panes ---

PPDXGroup* FirstGroup(PPDXGroups* groups)
{
    // A group from this walk may really be a roll-down or a scroll pane. IsRollDown and
    // IsScrollPane tell which, and so whether GetRollDownControlList or GetScrollPaneRollDowns
    // will give a list.
    return groups ? groups->First() : NULL;
}

PPDXGroup* NextGroup(PPDXGroups* groups)
{
    return groups ? groups->Next() : NULL;
}

PPDXGroup* FindGroup(PPDXGroups* groups, char const* text, Boolean const* exact)
{
    if (groups == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return groups->Find(text, whole);
}

Boolean IsGrouPointerListEmpty(PPDXGroups* groups)
{
    return groups ? Byte(groups->Empty()) : 1;
}

UInt32 GroupCount(PPDXGroups* groups)
{
    return groups ? groups->Count() : 0;
}

// A group that is no roll-down gives NULL, which the control list functions treat as an empty
// collection, so the result can be passed on without a test.
PPDXControls* GetRollDownControlList(PPDXRollDown* rollDown)
{
    rollDown = Checked(rollDown);
    return rollDown ? rollDown->Controls() : NULL;
}

Boolean IsRollDown(PPDXGroup* group)
{
    // KindOf is called directly because the kind asked for differs from the parameter's type; NULL
    // gives 0.
    return Byte(KindOf<PPDXRollDown>(group) != NULL);
}

// The roll-downs come as a PPDXGroups, so FirstGroup, NextGroup and FindGroup work on the result,
// also when it is NULL.
PPDXGroups* GetScrollPaneRollDowns(PPDXScrollPane* pane)
{
    pane = Checked(pane);
    return pane ? pane->RollDowns() : NULL;
}

Boolean IsScrollPane(PPDXGroup* group)
{
    return Byte(KindOf<PPDXScrollPane>(group) != NULL);
}

// --- Property pages ---

PPDXProperty* FirstProperty(PPDXProperties* pages)
{
    return pages ? pages->First() : NULL;
}

PPDXProperty* NextProperty(PPDXProperties* pages)
{
    return pages ? pages->Next() : NULL;
}

PPDXProperty* FindProperty(PPDXProperties* pages, char const* text, Boolean const* exact)
{
    if (pages == NULL || exact == NULL)
        return NULL;
    bool const whole = *exact != 0;
    return pages->Find(text, whole);
}

Boolean IsPropertyListEmpty(PPDXProperties* pages)
{
    return pages ? Byte(pages->Empty()) : 1;
}

UInt32 PropertyCount(PPDXProperties* pages)
{
    return pages ? pages->Count() : 0;
}

Boolean ShowPropInPrintProp(PPDXProperty* page)
{
    page = Checked(page);
    return page ? Byte(page->ShowInPrintProp()) : 0;
}

Boolean ShowPropInApp(PPDXProperty* page)
{
    page = Checked(page);
    return page ? Byte(page->ShowInApp()) : 0;
}

PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page)
{
    page = Checked(page);
    return page ? page->GetScrollDown() : NULL;
}

// Both handles must be of the right kind or nothing happens. A NULL pane is ignored as well, so
// this call cannot take a pane away from a page.
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane)
{
    page = Checked(page);
    pane = Checked(pane);
    if (page != NULL && pane != NULL)
        page->SetScrollDown(pane);
}

Boolean IsPropertyPage(PPDXElement* element)
{
    return Byte(KindOf<PPDXProperty>(element) != NULL);
}

// --- Any element ---

char const* Keyword(PPDXElement* element)
{
    // The functions of this section accept every kind of element, so only NULL has to be caught.
    return element ? element->Keyword() : NULL;
}

char const* UserName(PPDXElement* element)
{
    return element ? element->UserName() : NULL;
}

Boolean IsVisible(PPDXElement* element)
{
    return element ? Byte(element->IsVisible()) : 0;
}

Boolean IsOrphan(PPDXElement* element)
{
    // A missing element reads as an orphan, and in IsVisible as not visible, so a caller that
    // leaves out either sort passes over it.
    return element ? Byte(element->IsOrphan()) : 1;
}

PPDXElement* GetParent(PPDXElement* element)
{
    return element ? element->GetParent() : NULL;
}

Boolean EqualsElement(PPDXElement* element, PPDXElement* other)
{
    // Two NULL elements do not count as equal.
    if (element == NULL || other == NULL)
        return 0;
    return Byte(*element == *other);
}

Boolean EqualsKeyWord(PPDXElement* element, char const* keyword)
{
    return element ? Byte(*element == keyword) : 0;
}

// --- Errors ---

PPDXErrorObj* FirstError(PPDXErrors* errors)
{
    return errors ? errors->First() : NULL;
}

// Continues the walk that FirstError began. After the last error it returns NULL, and goes on
// doing so when called again.
PPDXErrorObj* NextError(PPDXErrors* errors)
{
    return errors ? errors->Next() : NULL;
}

Boolean ErrorListIsEmpty(PPDXErrors* errors)
{
    // A missing list looks the same as one without errors; a caller that needs the difference must
    // test the pointer itself.
    return errors ? Byte(errors->Empty()) : 1;
}

UInt32 ErrorCount(PPDXErrors* errors)
{
    return errors ? errors->Count() : 0;
}

char const* GetErrorKeyword(PPDXErrorObj* error)
{
    // NULL has two meanings here: there is no error object, or the error concerns no keyword.
    return error ? error->Keyword() : NULL;
}

// The description was looked up when the error was made, so asking for it reads no resource.
char const* GetErrorDescription(PPDXErrorObj* error)
{
    return error ? error->Description() : NULL;
}

// A missing error counts as not fatal.
Boolean IsErrorFatal(PPDXErrorObj* error)
{
    return error ? Byte(error->IsFatal()) : 0;
}
