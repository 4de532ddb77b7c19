/*
 * Drives a built PPD document through its queries, and renders it as text so that two documents
 * can be compared. FuzzWalkDocument sets the display option to four values in turn and descends
 * from pages, groups and the control list to single controls; CheckLookUps then tests the keyword
 * searches once. The lists keep their own position between First() and Next(), so most walks
 * collect the pointers in a vector before calling anything deeper. Most results are thrown away:
 * making the call is the test, and FUZZ_CHECK ends the run where an answer contradicts another.
 * FuzzDescribeDocument writes the text that FuzzCheckSameDocument compares.
 */
#include "DocumentWalk.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "FuzzSupport.h"
#include "NUVPPD.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProcessOptions.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"
#include "SharedConstraintRec.h"

namespace {

// A saved state keeps no empty texts: they come back as none, so the two
// read alike here.
std::string Text(char const* text)
{
    return text != NULL && *text != '\0' ? text : "(none)";
}

// A NULL string reads "(none)", but an empty one stays empty, unlike in Text. The result is built
// from a C string, so it ends at the first NUL character the text holds.
std::string UTF8(__CFString const* string)
{
    if (string == NULL)
        return "(none)";
    // The length counts UTF-16 units, not bytes, so the buffer is sized from the worst case for
    // UTF-8 plus one byte for the terminator.
    CFIndex length = CFStringGetLength(string);
    CFIndex capacity = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer((size_t)capacity + 1);
    if (!CFStringGetCString(string, buffer.data(), capacity, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer.data();
}

// The PostScript in two passes, the second into a buffer of exactly the
// length the first gave, so that a write past it is caught.
std::string PostScriptOf(PPDXControl* control)
{
    long const length = control->PostScript(NULL);
    FUZZ_CHECK(length >= 0);
    // Leaving here on zero keeps malloc from being asked for zero bytes, for which it may return
    // NULL and trip the check below.
    if (length <= 0)
        return std::string();
    unsigned char* buffer = (unsigned char*)malloc((size_t)length);
    FUZZ_CHECK(buffer != NULL);
    long const written = control->PostScript(buffer);
    // Both passes must give the same length. The string below takes length bytes whatever the
    // second pass wrote, so a shorter one would bring uninitialized heap bytes into the result.
    FUZZ_CHECK(written == length);
    std::string bytes((char const*)buffer, (size_t)length);
    free(buffer);
    return bytes;
}

// Asks what pages, groups and controls have in common. The option is passed on to OkayToDisplay
// and is expected to be the one in force, as FuzzWalkDocument sets it before each walk.
void TouchElement(PPDXElement* element, _DISPLAY_OPTIONS_ option)
{
    (void)element->Keyword();
    (void)element->UserName();
    (void)element->CFStringUserName();
    (void)element->IsVisible();
    (void)element->IsOrphan();
    (void)element->OkayToDisplay(option);
    // An element may have no parent; FuzzDescribeDocument writes such a one as "(orphan)".
    if (PPDXElement* parent = element->GetParent())
        (void)parent->Keyword();
}

// Puts one control through its general queries, then those of its kind, then the document's
// constraint and requirement lists. The kind is found by dynamic_cast, not from Type(), so a range
// control, which has no branch here, gets only the general part and the lists.
void TouchControl(NUVPPD& document, PPDXControl* control, _DISPLAY_OPTIONS_ option)
{
    TouchElement(control, option);
    (void)control->Type();
    (void)control->Order();
    (void)control->ControlFlagCount();
    // FindControlFlag runs in the middle of the walk, so the loop counts on it leaving the
    // position of NextControlFlag alone.
    for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag())
        (void)control->FindControlFlag(flag);
    (void)control->IsCommand();
    (void)control->IsSpooler();
    (void)control->IsSetup();
    (void)control->IsMacKRT();
    (void)control->IsMacImgShift();
    (void)PostScriptOf(control);

    // Highest option number to ask constraints for; it stays 0 for controls that are neither popup
    // nor boolean.
    long items = 0;
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        items = popup->ItemCount();
        (void)popup->GetValue();
        (void)popup->DefaultValue();
        (void)popup->GetDefaultKeyword();
        // The keywords are copied out first, so that the look-ups below run only after the walk
        // with FirstItem and NextItem has ended and cannot disturb it.
        std::vector<std::string> keywords;
        for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem()) {
            (void)item->displayName();
            // Both the keyword object and the text inside it can be missing, so each is tested
            // before a std::string is made from it.
            if (item->mKeyword != NULL && (char const*)*item->mKeyword != NULL)
                keywords.push_back((char const*)*item->mKeyword);
        }
        for (std::string const& keyword : keywords) {
            (void)popup->IsKeywordSelected(keyword.c_str());
            (void)popup->GetKeywordLocalName(keyword.c_str());
            (void)popup->GetKeywordCFLocalName(keyword.c_str());
            // The same two-pass contract as in PostScriptOf: NULL asks for the length, and the
            // second call must fill a buffer of that size and return the same number. Items that
            // share a keyword are asked once each.
            long const length = popup->GetKeywordPSData(keyword.c_str(), NULL);
            FUZZ_CHECK(length >= 0);
            if (length > 0) {
                std::vector<unsigned char> bytes((size_t)length);
                FUZZ_CHECK(popup->GetKeywordPSData(keyword.c_str(), bytes.data()) == length);
            }
        }
    } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
        // True and false count as two options, so the queries below are 0, 1, 2 and
        // kAnyConstraintItem.
        items = 2;
        (void)boolean->TrueDisplayText();
        (void)boolean->FalseDisplayText();
    } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
        (void)note->GetNotes();
        (void)note->GetDefaultNotes();
    } else if (PPDXSpecialOption* special = dynamic_cast<PPDXSpecialOption*>(control)) {
        (void)special->GetValue();
    }

    // Each option of the control (1-based) and "any option".
    std::vector<long> queries;
    // Starts at 0, before the first option, and stops at 64 to bound the time spent on long
    // popups. A popup of 3 items gives 0, 1, 2, 3; one of 100 items gives 0 to 64.
    for (long item = 0; item <= items && item <= 64; ++item)
        queries.push_back(item);
    queries.push_back(kAnyConstraintItem);
    for (long item : queries) {
        SharedConstraintRec* records = NULL;
        long const count = document.GetConstraintList(control, item, &records);
        FUZZ_CHECK(count >= 0);
        // The list is read only if a pointer was handed out, and a record may name no control.
        for (long n = 0; records != NULL && n < count; ++n)
            if (records[n].mControl != NULL)
                (void)records[n].mControl->Keyword();
        // Each query's list is released before the next query, also when records stayed NULL.
        document.ReleaseConstraintList(records);
    }
    SharedConstraintRec* requires = NULL;
    // Requirements are asked for the control as a whole, so there is one call and no option
    // number.
    long const count = document.GetRequiresList(control, &requires);
    FUZZ_CHECK(count >= 0);
    for (long n = 0; requires != NULL && n < count; ++n)
        if (requires[n].mControl != NULL)
            (void)requires[n].mControl->Keyword();
    document.ReleaseRequiresList(requires);
}

// Takes NULL as "no controls", which lets FuzzWalkDocument pass on GetControls() unchecked. It
// gathers the controls through the mixed walk and the five walks by kind, then touches each
// distinct one once.
void WalkControls(NUVPPD& document, PPDXControls* controls, _DISPLAY_OPTIONS_ option)
{
    if (controls == NULL)
        return;
    (void)controls->PopupCount();
    (void)controls->BooleanCount();
    (void)controls->RangeCount();
    (void)controls->JobNoteCount();
    (void)controls->SpecialOptionsCount();
    (void)controls->ControlCount();
    (void)controls->Empty();
    std::vector<PPDXControl*> all;
    CNTL_TYPE type;
    for (PPDXControl* c = controls->First(type); c != NULL; c = controls->Next(type)) {
        // The type handed back through the reference must be the one the control itself reports.
        FUZZ_CHECK(type == c->Type());
        all.push_back(c);
    }
    // The walks by kind add many of the same pointers again. They are kept so that a control
    // reached by only one of the ways is still touched.
    for (PPDXPopupControl* c = controls->FirstPopupControl(); c != NULL; c = controls->NextPopupControl())
        all.push_back(c);
    for (PPDXBooleanControl* c = controls->FirstBooleanControl(); c != NULL; c = controls->NextBooleanControl())
        all.push_back(c);
    for (PPDXRangeControl* c = controls->FirstRangeControl(); c != NULL; c = controls->NextRangeControl())
        all.push_back(c);
    for (PPDXJobNote* c = controls->FirstJobNote(); c != NULL; c = controls->NextJobNote())
        all.push_back(c);
    for (PPDXSpecialOption* c = controls->FirstSpecialOption(); c != NULL; c = controls->NextSpecialOption())
        all.push_back(c);
    // Set of controls already handled; a repeated pointer fails to insert and is skipped, while
    // the order of first appearance is kept.
    std::set<PPDXControl*> seen;
    for (PPDXControl* c : all) {
        if (!seen.insert(c).second)
            continue;
        TouchControl(document, c, option);
        // With every element shown, each control is found again by its own
        // keyword.
        if (c->Keyword() != NULL) {
            CNTL_TYPE found;
            // Only that something is found is checked, not that it is c, since another control may
            // carry the same keyword. Under the narrower display options even NULL is accepted.
            PPDXControl* again = controls->Find(c->Keyword(), found, true);
            if (option == kDisplayAll)
                FUZZ_CHECK(again != NULL);
            (void)controls->Find(c->Keyword(), found, false);
        }
    }
}

// Recurses from a scroll pane into its roll-downs, and hands the controls of a roll-down to
// WalkControls. A group of neither kind gets only the common queries.
void WalkGroup(NUVPPD& document, PPDXGroup* group, _DISPLAY_OPTIONS_ option, int depth)
{
    TouchElement(group, option);
    // The outermost call passes 0, so levels 0 to 7 are allowed. A pane that contained itself
    // would stop here with a report instead of exhausting the stack.
    FUZZ_CHECK(depth < 8);
    if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(group)) {
        (void)pane->RollDowns()->Count();
        // Collected before the recursion, so that nothing called deeper can move this list's
        // position.
        std::vector<PPDXGroup*> rolls;
        for (PPDXGroup* roll = pane->RollDowns()->First(); roll != NULL; roll = pane->RollDowns()->Next())
            rolls.push_back(roll);
        for (PPDXGroup* roll : rolls)
            WalkGroup(document, roll, option, depth + 1);
    } else if (PPDXRollDown* roll = dynamic_cast<PPDXRollDown*>(group)) {
        WalkControls(document, roll->Controls(), option);
    }
}

// The most elements of one list that are looked up again by keyword.
size_t const kKeywordLookups = 64;

// Each element is found again by its own keyword, the look-up giving the
// first element of the list that has it. A look-up walks the list, so asking
// it for every element of a long list takes the square of the list's length
// and drowns the time the library itself spends: a short list is looked up
// in full, a long one at elements spread over it by index, its first and
// last included.
template <typename Element, typename Lookup>
void CheckFoundByKeyword(std::vector<Element*> const& list, Lookup lookup)
{
    // emplace leaves an existing entry alone, so with keywords A, B, A the entry for A stays the
    // first element, which is the one the look-up must return.
    std::unordered_map<std::string, Element*> first;
    for (Element* element : list)
        if (element->Keyword() != NULL)
            first.emplace(element->Keyword(), element);
    size_t const count = list.size();
    size_t const lookups = count < kKeywordLookups ? count : kKeywordLookups;
    for (size_t n = 0; n < lookups; ++n) {
        // Spreads the look-ups evenly with integer division. For 200 elements there are 64: n = 0
        // gives 0, n = 1 gives 199 / 63 = 3, and n = 63 gives 199. Up to 64 elements, the index is
        // n itself. A single look-up is handled apart because lookups - 1 would divide by zero; an
        // empty list never enters the loop.
        size_t const at = lookups == 1 ? 0 : n * (count - 1) / (lookups - 1);
        if (char const* keyword = list[at]->Keyword())
            FUZZ_CHECK(lookup(keyword) == first[keyword]);
    }
}

// The pages and the groups, each looked up again by keyword; neither
// look-up depends on the display option, so once per document.
void CheckLookUps(NUVPPD& document)
{
    PPDXDisplayOptionScope all(kDisplayAll);
    if (PPDXProperties* pages = document.GetProperties()) {
        std::vector<PPDXProperty*> list;
        for (PPDXProperty* page = pages->First(); page != NULL; page = pages->Next())
            list.push_back(page);
        CheckFoundByKeyword(list, [pages](char const* keyword) { return pages->Find(keyword, true); });
    }
    if (PPDXGroups* groups = document.GetGroups()) {
        std::vector<PPDXGroup*> list;
        for (PPDXGroup* group = groups->First(); group != NULL; group = groups->Next())
            list.push_back(group);
        CheckFoundByKeyword(list, [groups](char const* keyword) { return groups->Find(keyword, true); });
    }
}

} // namespace

void FuzzWalkDocument(NUVPPD& document)
{
    // The display option belongs to the class, not to this document, so a value left changed would
    // affect whatever is read next.
    _DISPLAY_OPTIONS_ const saved = NUVPPD::Options();
    (void)document.IsValidPPD();
    (void)document.IsValidPrinterName();
    (void)document.PCFileName();
    (void)document.ModelName();
    (void)document.LanguageVersion();
    (void)document.LanguageEncoding();
    (void)document.GetStringTextEncoding();

    static _DISPLAY_OPTIONS_ const kOptions[] = { kDisplayDefault, kDisplayIncludeOrphans, kDisplayIncludeHidden,
                                                  kDisplayAll };
    for (_DISPLAY_OPTIONS_ option : kOptions) {
        // Must come before the lists are walked, because it decides what they show; the same value
        // also goes down as an argument.
        NUVPPD::Options(option);
        if (PPDXProperties* pages = document.GetProperties()) {
            std::vector<PPDXProperty*> list;
            for (PPDXProperty* page = pages->First(); page != NULL; page = pages->Next())
                list.push_back(page);
            for (PPDXProperty* page : list) {
                TouchElement(page, option);
                (void)page->ShowInPrintProp();
                (void)page->ShowInApp();
                // A pane met here is walked again if it also stands among the groups below, as
                // only WalkControls drops repeats, and only within one call.
                if (PPDXScrollPane* pane = page->GetScrollDown())
                    WalkGroup(document, pane, option, 0);
            }
        }
        if (PPDXGroups* groups = document.GetGroups()) {
            (void)groups->Count();
            std::vector<PPDXGroup*> list;
            for (PPDXGroup* group = groups->First(); group != NULL; group = groups->Next())
                list.push_back(group);
            for (PPDXGroup* group : list)
                WalkGroup(document, group, option, 0);
        }
        WalkControls(document, document.GetControls(), option);
        if (PPDXShortcuts* shortcuts = document.GetShortcuts()) {
            (void)shortcuts->Count();
            // Walked in place, without a vector, since only Keyword() is called between the steps.
            for (PPDXPopupControl* s = shortcuts->First(); s != NULL; s = shortcuts->Next())
                (void)s->Keyword();
            (void)shortcuts->PageSize();
            (void)shortcuts->InputSlot();
            (void)shortcuts->Duplex();
            (void)shortcuts->Orientation();
            (void)shortcuts->MediaSource();
            (void)shortcuts->Tonalis();
        }
    }
    // A failed check does not return, so this is reached on every path on which the caller goes
    // on.
    NUVPPD::Options(saved);
    CheckLookUps(document);
}

void FuzzResetToDefaults(NUVPPD& document)
{
    // Without controls there is nothing to reset, and the loop below calls through this pointer.
    if (document.GetControls() == NULL)
        return;
    PPDXDisplayOptionScope all(kDisplayAll);
    std::vector<PPDXControl*> controls;
    CNTL_TYPE type;
    for (PPDXControl* c = document.GetControls()->First(type); c != NULL; c = document.GetControls()->Next(type))
        controls.push_back(c);
    // Resets after the walk has ended. Each control's PostScript is taken right after its own
    // reset, while the controls after it still hold their old values; the text is dropped, as
    // PostScriptOf makes the length checks itself.
    for (PPDXControl* c : controls) {
        c->ResetToDefaultValue();
        (void)PostScriptOf(c);
    }
}

// Elements are written in list order, so the same elements in another order make a different text.
// Missing texts become markers such as "(none)" rather than being left out, which keeps the fields
// in place.
std::string FuzzDescribeDocument(NUVPPD& document)
{
    PPDXDisplayOptionScope all(kDisplayAll);
    std::string out = "header " + Text(document.PCFileName()) + " " + Text(document.ModelName()) + " " +
                      Text(document.LanguageVersion()) + " " + Text(document.LanguageEncoding()) + "\n";
    // The fields shared by pages, groups and controls. A missing parent gives "(orphan)", while a
    // parent without a keyword gives "(none)".
    auto element = [](PPDXElement* e) {
        return Text(e->Keyword()) + " name=" + UTF8(e->CFStringUserName()) + " visible=" +
               std::to_string(e->IsVisible()) + " parent=" +
               (e->GetParent() != NULL ? Text(e->GetParent()->Keyword()) : std::string("(orphan)"));
    };
    if (PPDXProperties* pages = document.GetProperties())
        for (PPDXProperty* page = pages->First(); page != NULL; page = pages->Next())
            out += "page " + element(page) + " print=" + std::to_string(page->ShowInPrintProp()) + " app=" +
                   std::to_string(page->ShowInApp()) + " pane=" +
                   (page->GetScrollDown() != NULL ? Text(page->GetScrollDown()->Keyword()) : "(none)") + "\n";
    if (PPDXGroups* groups = document.GetGroups()) {
        std::vector<PPDXGroup*> list;
        for (PPDXGroup* group = groups->First(); group != NULL; group = groups->Next())
            list.push_back(group);
        for (PPDXGroup* group : list) {
            out += "group " + element(group);
            if (PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(group)) {
                out += " scrollpane:";
                for (PPDXGroup* roll = pane->RollDowns()->First(); roll != NULL; roll = pane->RollDowns()->Next())
                    out += " " + Text(roll->Keyword());
            } else if (PPDXRollDown* roll = dynamic_cast<PPDXRollDown*>(group)) {
                out += " rolldown:";
                CNTL_TYPE type;
                for (PPDXControl* c = roll->Controls()->First(type); c != NULL; c = roll->Controls()->Next(type))
                    out += " " + Text(c->Keyword());
            }
            out += "\n";
        }
    }
    if (PPDXControls* controls = document.GetControls()) {
        std::vector<PPDXControl*> list;
        CNTL_TYPE type;
        for (PPDXControl* c = controls->First(type); c != NULL; c = controls->Next(type))
            list.push_back(c);
        for (PPDXControl* control : list) {
            // Set only for job notes that report themselves secret; it then masks two fields of
            // the line, the notes and the PostScript.
            bool secret = false;
            std::string line = "control " + element(control) + " type=" + std::to_string(control->Type()) +
                               " order=" + std::to_string(control->Order()) + " flags=";
            for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag())
                line += std::string(flag) + ",";
            if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
                // Each item becomes [keyword|local name|selected|PostScript], the last taken by
                // its stored length and not up to a NUL. An item without a keyword cannot be asked
                // for by keyword, so its own mSelected is written.
                line += " value=" + std::to_string(popup->GetValue()) + " default=" +
                        Text(popup->GetDefaultKeyword()) + " multi=" + std::to_string(popup->CanSelectMultipleItems()) +
                        " items:";
                // Selection as the popup answers it by keyword: a popup whose
                // items share a keyword selects them together when it is
                // rebuilt, by design.
                for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
                    line += " [" + (item->mKeyword ? Text(*item->mKeyword) : std::string("(none)")) + "|" +
                            UTF8(item->mLocalName) + "|" +
                            std::to_string(item->mKeyword != NULL && (char const*)*item->mKeyword != NULL
                                               ? popup->IsKeywordSelected(*item->mKeyword)
                                               : item->mSelected) +
                            "|" +
                            (item->mPostScript != NULL && item->mPSLength > 0
                                 ? std::string((char const*)item->mPostScript, (size_t)item->mPSLength)
                                 : std::string()) +
                            "]";
            } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
                line += " value=" + std::to_string(boolean->IsTrue()) + " default=" +
                        std::to_string(boolean->DefaultState()) + " texts=" + Text(boolean->TrueDisplayText()) + "/" +
                        Text(boolean->FalseDisplayText());
            } else if (PPDXRangeControl* range = dynamic_cast<PPDXRangeControl*>(control)) {
                line += " value=" + std::to_string(range->GetValue()) + " range=" + std::to_string(range->MinVal()) +
                        ".." + std::to_string(range->MaxVal()) + " step=" + std::to_string(range->Increment()) +
                        " default=" + std::to_string(range->DefaultValue());
            } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
                secret = note->IsSecret();
                // Only the current notes are masked; the default text, the length limits and the
                // flags still take part in the comparison.
                line += " notes=" + (secret ? std::string("(secret)") : Text(note->GetNotes())) +
                        " default=" + Text(note->GetDefaultNotes()) + " length=" + std::to_string(note->MinLength()) +
                        ".." + std::to_string(note->MaxLength()) +
                        " flags=" + std::to_string((unsigned long)note->Flags()) +
                        " on=" + std::to_string(note->GetNotesOnValue());
            } else if (PPDXSpecialOption* special = dynamic_cast<PPDXSpecialOption*>(control)) {
                line += " value=" + (special->GetValue() ? Text(*special->GetValue()) : std::string("(none)"));
            }
            // The PostScript of a secret note is masked as well, because it could carry the note's
            // text. PostScriptOf is then not called at all.
            line += " ps=" + (secret ? std::string("(secret)") : PostScriptOf(control));
            out += line + "\n";
        }
    }
    // The heading is written even if there are no shortcuts, so every description ends with this
    // line.
    out += "shortcuts:";
    if (PPDXShortcuts* shortcuts = document.GetShortcuts())
        for (PPDXPopupControl* s = shortcuts->First(); s != NULL; s = shortcuts->Next())
            out += " " + Text(s->Keyword());
    out += "\n";
    return out;
}

// Equal texts return at once. Otherwise the common prefix is measured, an excerpt of both texts is
// printed from the same starting point, and the run ends.
void FuzzCheckSameDocument(std::string const& expected, std::string const& actual, char const* what)
{
    if (expected == actual)
        return;
    // Becomes the length of the common prefix: 2 for "abc" and "abd". If one text is the start of
    // the other, it is the length of the shorter one.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    // From the start of the element's line (a PostScript body may hold line
    // ends of its own) to a little past the first difference.
    size_t from = 0;
    size_t const line = expected.rfind("\n" "control ", at);
    // Searching from at - 1 passes over a line end that is itself the first difference, so the
    // line before it is shown. At 0 the subtraction would wrap around and search from the end of
    // the text.
    size_t const page = expected.rfind("\n", at == 0 ? 0 : at - 1);
    // A control line is preferred; the nearest line end serves only when no control line comes
    // before the difference, as in the header, pages or groups. With neither, the excerpt starts
    // at the beginning of the text.
    from = line != std::string::npos ? line + 1 : (page != std::string::npos ? page + 1 : 0);
    auto part = [from, at](std::string const& text) {
        // With from = 101 and at = 150 the excerpt is 49 common characters and up to 80 more from
        // the difference on. A text that ends before from gives "(end)", as substr would throw for
        // a start past the end.
        return from >= text.size() ? std::string("(end)") : text.substr(from, at - from + 80);
    };
    fprintf(stderr, "==fuzz== %s: the documents differ\n  expected: %s\n  actual:   %s\n", what,
            part(expected).c_str(), part(actual).c_str());
    // Does not return, so the report has to be printed before it. The file and line passed are
    // those of this function; what tells the reader which comparison failed.
    FuzzCheckFailed("the same document", __FILE__, __LINE__);
}
