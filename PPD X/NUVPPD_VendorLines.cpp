// The vendor's single lines: property pages, group names, parents, ranges,
// job notes, special options and shortcuts; the placing of a new control and
// the passes that run after the line loop.
#include "NUVPPD.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "GroupName.h"
#include "KeywordTo_PPDControl.h"
#include "PPDStream.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXParseIndex.h"
#include "PPDXJobNote.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"

namespace {

const unsigned long kPostScriptLimit = PPDX::kPostScriptBufferSize;

// The place of a row matters as much as its content, because LastAdmittedRow speaks in row
// numbers.
struct JobNoteFlagName {
    JobNoteFlag bit;
    char const* name;
};

// Looked up in this order; the flag level admits a leading part of the rows.
JobNoteFlagName const kJobNoteFlagNames[] = {
    {kJobNoteAlpha, "Alpha"},
    {kJobNoteNumeric, "Numeric"},
    {kJobNoteDecimal, "Decimal"},
    {kJobNoteRequired, "Required"},
    {kJobNoteRemembered, "Remembered"},
    {kJobNotePassword, "Password"},
    {kJobNoteAlwaysDisplay, "AlwaysDisplay"},
    {kJobNoteResume, "Resume"},
    {kJobNoteMember, "Member"},
    {kJobNoteOnOffSwitch, "OnOfSwitch"},
    {kJobNoteLengthReq, "LengthReq"},
    {kJobNoteSecPrint, "SecPrint"},
    {kJobNoteCommand, "Command"},
    {kJobNoteSpace, "Space"},
    {kJobNoteNegative, "Negative"},
    {kJobNoteEncrypt, "Encrypt"},
    {kJobNoteMultiSpace, "MultiSpace"},
    {kJobNoteMultiComma, "MultiComma"},
    {kJobNoteLCD, "LCD"},
    {kJobNoteHyphen, "Hyphen"},
    {kJobNoteTwoCharField, "TwoCharField"},
    {kJobNoteNoComma, "NoComma"},
    {kJobNoteMinLength, "MinLength"},
};
// Computed from the table, 23 rows at present, so the highest flag level takes in a newly appended
// row by itself.
int const kJobNoteFlagRows = (int)(sizeof kJobNoteFlagNames / sizeof kJobNoteFlagNames[0]);

// The last row the job-note flag level admits.
int LastAdmittedRow(_EXTENSIONS_SUPPORT_ level)
{
    // The numbers are inclusive: level 0 ends at Member (row 8), level 1 at SecPrint (11), level 2
    // at Negative (14), and the rest reach MinLength (22). A row inserted in the middle shifts
    // these limits, so either append new rows or change the numbers too.
    switch (level) {
    case kExtensionsLevel0: return 8;
    case kExtensionsLevel1: return 11;
    case kExtensionsLevel2: return 14;
    default: return kJobNoteFlagRows - 1;
    }
}

// A decimal long: leading blanks, an optional sign, the digits up to the
// first other character; 0 when there are none. Values beyond the range of
// the stored 32 bits are held at its ends.
long DecimalValue(char const* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Clamping inside the loop keeps the next multiplication far from overflow however many
        // digits follow. The cap is one above INT32_MAX so that "-2147483648" survives the sign
        // change; without a sign the same digits end at 2147483647 below.
        if (value > (long long)INT32_MAX + 1)
            value = (long long)INT32_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return (long)value;
}

// The minimum length written after "MinLength".
long MinimumLength(char const* rest)
{
    // An empty rest gives 0, "8" gives 8 and "12" gives 12. Other text gives a negative number by
    // its first failing test: "x12" is -1, "123" is -2 and "1x" is -3. ParseJobNoteLine hands the
    // result to the note unchanged.
    size_t n = strlen(rest);
    if (n == 0)
        return 0;
    if (rest[0] < '0' || rest[0] > '9')
        return -1;
    if (n == 1)
        return rest[0] - '0';
    if (n > 2)
        return -2;
    if (rest[1] < '0' || rest[1] > '9')
        return -3;
    return (rest[0] - '0') * 10 + (rest[1] - '0');
}

// The copy comes from malloc because controls release their PostScript with free. NULL means
// either an empty body or no memory, so a caller has to look at the length to tell the two apart.
unsigned char* CopyBytes(char const* bytes, unsigned long length)
{
    if (length == 0)
        return NULL;
    unsigned char* copy = static_cast<unsigned char*>(malloc(length));
    if (copy != NULL)
        memcpy(copy, bytes, length);
    return copy;
}

// A NULL keyword becomes an empty string, which lets SetupControl pass on a control's keyword
// unchecked.
PPDXErrorObj* Error(short code, char const* keyword)
{
    return new (std::nothrow) PPDXErrorObj(code, CString(keyword ? keyword : ""), false);
}

} // namespace

// Builds a page from a name, a translation and a list of words. NULL is returned for a page that
// was added and also for a line that is quietly dropped, so it does not prove that the page
// exists.
PPDXErrorObj* NUVPPD::ParsePropertyPage(PPDStream& stream)
{
    char name[256], translation[256], word[256];
    if (!NextToken(stream, name, "/:", true))
        return new (std::nothrow) PPDXErrorObj(kPPDXErrNoPageName, false);
    if (FindPage(name) != NULL)
        return new (std::nothrow) PPDXErrorObj(kPPDXErrAlreadyDefined, false);
    if (!NextToken(stream, translation, ":", false))
        return NULL;
    // Without any words a page is hidden but meant for both places. "Prop" and "App" each switch
    // off the other place, so "True" with "Prop" gives a visible page with showInApp false, and
    // both words together leave neither place.
    bool visible = false, showInPrintProp = true, showInApp = true;
    while (NextToken(stream, word, "|:\"", true)) {
        if (strcmp(word, "True") == 0)
            visible = true;
        else if (strcmp(word, "Prop") == 0)
            showInApp = false;
        else if (strcmp(word, "App") == 0)
            showInPrintProp = false;
    }
    // A hidden page dropped here is not found later either, so a Scrollpane line naming it as
    // parent ends in kPPDXErrParentNotFound.
    if (!visible && !ParseHidden())
        return NULL;
    // The reference from LocalizedName belongs to this function and is released once the page has
    // been constructed. The NULL test is needed because CFRelease does not accept NULL.
    __CFString const* localized = LocalizedName(translation);
    PPDXProperty* page = new (std::nothrow) PPDXProperty(name, localized, visible, showInPrintProp, showInApp);
    if (localized != NULL)
        CFRelease(localized);
    AddPage(page);
    return NULL;
}

// Only the name is recorded here, since the line does not tell what kind of group it will be. The
// group itself is built later by ParseParent, FindAndCreateParent or CollectOrphanGroups, which
// take the translation and visibility from this entry.
PPDXErrorObj* NUVPPD::ParseGroupName(PPDStream& stream)
{
    char name[256], translation[256], word[256];
    if (!NextToken(stream, name, "/:", true))
        return Error(kPPDXErrNoGroupName, "");
    if (FindGroup(name) != NULL)
        return Error(kPPDXErrAlreadyDefined, name);
    if (!NextToken(stream, translation, ":", false))
        return NULL;
    bool visible = false;
    while (NextToken(stream, word, "|:\"", true))
        if (strcmp(word, "True") == 0)
            visible = true;
    if (!visible && !ParseHidden())
        return NULL;
    __CFString const* localized = LocalizedName(translation);
    AddGroupNameToList(name, localized, visible);
    if (localized != NULL)
        CFRelease(localized);
    return NULL;
}

// A name already used by a group or a page is ignored without an error, as is any name while there
// is no group list.
void NUVPPD::AddGroupNameToList(char const* name, __CFString const* localizedName, bool visible)
{
    if (mGroups == NULL || name == NULL)
        return;
    if (FindGroup(name) != NULL || FindPage(name) != NULL)
        return;
    GroupName* groupName = new (std::nothrow) GroupName(name, localizedName, visible);
    if (groupName == NULL)
        return;
    mGroupNames.PushBack(groupName);
    // The entry must go into both places: with an index present FindGroupNameFromList looks
    // nowhere else, while CollectOrphanGroups walks the list.
    if (mParseIndex != NULL)
        mParseIndex->AddGroupName(groupName);
}

// The index, when there is one, has the last word, and a miss there is not tried again in the
// list. The scan below serves only documents without an index and returns the first entry that
// matches.
GroupName* NUVPPD::FindGroupNameFromList(char const* name)
{
    if (name == NULL)
        return NULL;
    if (mParseIndex != NULL)
        return mParseIndex->FindGroupName(name);
    for (PointerListItr it = mGroupNames.Begin(); it != mGroupNames.End(); ++it) {
        GroupName* groupName = (GroupName*)*it;
        if (groupName != NULL && groupName->mName != NULL && *groupName->mName == name)
            return groupName;
    }
    return NULL;
}

// Turns a recorded group name into a scroll pane under a page or a roll-down under a scroll pane.
// The order of lines therefore matters: the page and the child's group name come first, then the
// pane's parent line, then those of its roll-downs.
PPDXErrorObj* NUVPPD::ParseParent(PPDStream& stream)
{
    char child[256], parent[256], word[256];
    if (!NextToken(stream, child, "/:", true))
        return new (std::nothrow) PPDXErrorObj(kPPDXErrBadParentLine, false);
    if (!NextToken(stream, parent, "/:", true))
        return Error(kPPDXErrBadParentLine, child);
    bool visible = false;
    // If both kind words appear the later one counts; with neither, the line changes nothing and
    // is no error.
    enum { kNone, kScrollPane, kRollDown } kind = kNone;
    while (NextToken(stream, word, "|:\"", true)) {
        if (strcmp(word, "True") == 0)
            visible = true;
        else if (strcmp(word, "Scrollpane") == 0)
            kind = kScrollPane;
        else if (strcmp(word, "Rolldown") == 0)
            kind = kRollDown;
    }
    if (!visible && !ParseHidden())
        return NULL;
    // An unlisted child is passed over in silence, because ParseGroupName drops hidden names
    // without an error and their parent lines may still follow.
    GroupName* groupName = FindGroupNameFromList(child);
    if (groupName == NULL)
        return NULL;
    if (kind == kScrollPane) {
        PPDXProperty* page = FindPage(parent);
        if (page == NULL)
            return Error(kPPDXErrParentNotFound, parent);
        PPDXScrollPane* pane =
            new (std::nothrow) PPDXScrollPane(*groupName->mName, groupName->mLocalizedName, visible);
        if (pane == NULL)
            return NULL;
        // The link is made in both directions, and AddGroup then registers the pane so that
        // Rolldown lines can find it by name.
        pane->SetParent(page);
        page->SetScrollDown(pane);
        AddGroup(pane);
    } else if (kind == kRollDown) {
        // The cast gives NULL for a missing group and also for one that is not a scroll pane, so
        // both are reported as a parent not found.
        PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(FindGroup(parent));
        if (pane == NULL)
            return Error(kPPDXErrParentNotFound, parent);
        PPDXRollDown* rollDown =
            new (std::nothrow) PPDXRollDown(*groupName->mName, groupName->mLocalizedName, visible);
        if (rollDown == NULL)
            return NULL;
        rollDown->SetParent(pane);
        pane->RollDowns()->Add(rollDown);
        AddGroup(rollDown);
    }
    return NULL;
}

// Returns the group of a listed name, building it on first use. Such a group is a plain PPDXGroup
// and not a roll-down, so SetupControl will not put controls into it. A name that was never listed
// gives NULL.
PPDXGroup* NUVPPD::FindAndCreateParent(char const* name)
{
    if (mGroups == NULL)
        return NULL;
    GroupName* groupName = FindGroupNameFromList(name);
    if (groupName == NULL)
        return NULL;
    PPDXGroup* group = FindGroup(name);
    if (group == NULL) {
        group = new (std::nothrow) PPDXGroup(*groupName->mName, groupName->mLocalizedName, groupName->mVisible);
        AddGroup(group);
    }
    return group;
}

// Reads a keyword, a translation, four numbers in parentheses and a PostScript body. Until the
// control exists the flag strings stay with the caller, so every error return leaves the list as
// it was.
PPDXErrorObj* NUVPPD::ParseRange(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group)
{
    char keyword[256], translation[256], number[256];
    if (!NextToken(stream, keyword, "/:", true))
        return Error(kPPDXErrBadRange, "");
    // The line has to repeat the key the caller passed in, or the flags would be attached to a
    // different option.
    if (key == NULL || strcmp(keyword, key) != 0)
        return Error(kPPDXErrBadRange, keyword);
    if (!NextToken(stream, translation, ":", false))
        return NULL;
    stream.SkipWhiteSpace();
    char c;
    if (!stream.GetChar(c) || c != '(')
        return Error(kPPDXErrBadRange, keyword);
    long values[4];
    // "(1;99;1;5)" fills values with 1, 99, 1 and 5, and they reach the constructor in that order.
    // Fewer than four tokens refuse the line, but a token without digits counts as 0.
    for (long& value : values) {
        if (!NextToken(stream, number, ";()", true))
            return Error(kPPDXErrBadRange, keyword);
        value = DecimalValue(number);
    }
    char* postScript = PostScriptBuffer();
    if (postScript == NULL)
        return Error(kPPDXErrCannotMake, keyword);
    // The text lands in the buffer from PostScriptBuffer, which is not freed here, so the control
    // gets a copy of its own.
    unsigned long length = GetPostscriptString(stream, postScript, kPostScriptLimit);
    unsigned char* code = CopyBytes(postScript, length);
    // A missing body is recorded as an error, yet the range is still built. When only the copy
    // failed, the length is set to 0 so that it agrees with the NULL pointer.
    if (length == 0)
        AddError(Error(kPPDXErrRangeWithoutPostScript, keyword));
    else if (code == NULL)
        length = 0;
    // Nobody owns the copied body yet, so this return and the failed allocation below must free it
    // themselves.
    if (group == NULL && !ParseOrphans()) {
        free(code);
        return Error(kPPDXErrNoGroup, keyword);
    }
    __CFString const* localized = LocalizedName(translation);
    PPDXRangeControl* range = new (std::nothrow)
        PPDXRangeControl(key, localized, flags, code, (long)length, values[0], values[1], values[2], values[3], true);
    if (localized != NULL)
        CFRelease(localized);
    if (range == NULL) {
        free(code);
        return Error(kPPDXErrCannotMake, keyword);
    }
    flags.MakeEmpty(); // the control took the flag strings
    // With reporting on, a range that ends up outside a roll-down is recorded as an error but kept
    // in the control list.
    SetupControl(group, range, true);
    AddControlToIndex(key, range);
    return NULL;
}

// The plain form has no key to compare and no flags to hand over, and its note goes to the
// RZNVNotes group.
PPDXErrorObj* NUVPPD::ParseJobNote(PPDStream& stream)
{
    return ParseJobNoteLine(stream, NULL, NULL, NULL);
}

// The flagged form insists on the given key, accepts a number after "MinLength" and may place the
// note in the caller's roll-down.
PPDXErrorObj* NUVPPD::ParseJobNote(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group)
{
    return ParseJobNoteLine(stream, key, &flags, group);
}

// Reads the note's own line, then looks one line ahead for its default text or its PostScript, and
// only then builds and places the control. Flags not being NULL is what marks the flagged form
// throughout.
PPDXErrorObj* NUVPPD::ParseJobNoteLine(PPDStream& stream, char const* key, PointerList* flags, PPDXGroup* group)
{
    bool const flagged = flags != NULL;
    char keyword[256], translation[256], token[256];
    if (!NextToken(stream, keyword, "/:", true))
        return Error(kPPDXErrBadJobNoteKeyword, "");
    if (flagged && (key == NULL || strcmp(keyword, key) != 0))
        return Error(kPPDXErrBadJobNoteKeyword, keyword);
    if (!NextToken(stream, translation, ":", false))
        return NULL;
    if (!NextToken(stream, token, "|:\"", true))
        return NULL;
    long maxLength = DecimalValue(token);

    JobNoteFlag flagWord = 0;
    long minLength = 0;
    int const lastRow = LastAdmittedRow(GetExtensions());
    while (NextToken(stream, token, "|:\"", true)) {
        char const* name = token;
        // "MinLength12" sets minLength to 12, and the name is then cut back to "MinLength" so that
        // the exact comparison with the table succeeds. In the plain form only the bare word
        // matches and the minimum stays 0.
        if (flagged && strncmp(token, "MinLength", 9) == 0) {
            minLength = MinimumLength(token + 9);
            name = "MinLength";
        }
        for (int row = 0; row < kJobNoteFlagRows; ++row) {
            if (strcmp(name, kJobNoteFlagNames[row].name) != 0)
                continue;
            // A known word above the level refuses the whole note, while an unknown word is
            // ignored. At level 0 "Space" (row 13) is such an error. The return comes before the
            // look-ahead, so the next line stays in the stream.
            if (row > lastRow)
                return Error(kPPDXErrFlagBeyondLevel, keyword);
            flagWord |= kJobNoteFlagNames[row].bit;
            break;
        }
    }

    // Look at the next line: a default line or the note's PostScript line
    // belongs to the note, anything else goes back to the main loop. The
    // line is read from the document's stream itself, so that it is whole
    // even when it crosses the end of a piece of the file.
    CString* defaultNotes = NULL;
    unsigned char* code = NULL;
    unsigned long codeLength = 0;
    char next[256];
    bool tooLong = false;
    // The line has now left the stream, so each path must either use it or push it back. A line
    // that did not fit the buffer is never examined and goes back with its tooLong mark.
    if (NextStreamLine(next, sizeof next, &tooLong)) {
        bool consumed = false;
        if (!tooLong) {
            PPDStream look(next, (long)strlen(next));
            char first[256];
            if (NextToken(look, first, " \t:", true)) {
                size_t firstLength = strlen(first);
                size_t keywordLength = strlen(keyword);
                // Four characters are enough to recognise a default line. It is used up even when
                // its text is empty, and defaultNotes then stays NULL.
                if (firstLength >= 4 && strncmp(first, "*%De", 4) == 0) {
                    char text[256];
                    if (NextToken(look, text, "|:\"", true) && text[0] != 0)
                        defaultNotes = new (std::nothrow) CString(text);
                    // Skips two characters of the line's word and one of the keyword, so keyword
                    // "*Pin" is matched by "*%Pin". The length tests keep both offsets inside
                    // their strings.
                    consumed = true;
                } else if (firstLength >= 2 && keywordLength >= 1 && strcmp(first + 2, keyword + 1) == 0) {
                    char* postScript = PostScriptBuffer();
                    if (postScript != NULL) {
                        codeLength = GetPostscriptString(look, postScript, kPostScriptLimit);
                        code = CopyBytes(postScript, codeLength);
                        if (code == NULL)
                            codeLength = 0;
                    }
                    // Set even when no buffer or copy could be had: the line belongs to this note
                    // and would mean nothing to the main loop.
                    consumed = true;
                }
            }
        }
        if (!consumed)
            PushBackLine(next, tooLong);
    }

    // A flagged note stays in the caller's group only if that is a roll-down. In all other cases
    // the RZNVNotes group is asked for, and SetupControl copes with NULL if it does not exist.
    PPDXGroup* place = NULL;
    if (flagged && dynamic_cast<PPDXRollDown*>(group) != NULL)
        place = group;
    else
        place = FindGroup("RZNVNotes");

    __CFString const* localized = LocalizedName(translation);
    // The constructor takes its flags by reference, so the plain form needs an empty list to pass.
    PointerList noFlags;
    CString* language = new (std::nothrow) CString(LanguageEncoding());
    PPDXJobNote* note = new (std::nothrow) PPDXJobNote(keyword, localized, flagged ? *flags : noFlags, code,
                                                       (long)codeLength, defaultNotes, language, true, maxLength,
                                                       flagWord, minLength);
    if (localized != NULL)
        CFRelease(localized);
    // Without a note, the body, the default text and the language string are still owned here. The
    // flags remain the caller's and are left alone.
    if (note == NULL) {
        free(code);
        delete defaultNotes;
        delete language;
        return Error(kPPDXErrCannotMake, keyword);
    }
    if (flagged)
        flags->MakeEmpty();
    // Reporting is off, so a note outside a roll-down is accepted without an error.
    SetupControl(place, note, false);
    AddControlToIndex(keyword, note);
    return NULL;
}

// The rest of the line after the key becomes the value, and the option has neither flags nor
// PostScript. Incomplete lines are ignored.
PPDXErrorObj* NUVPPD::ParseSpecialOption(PPDStream& stream)
{
    char key[256], value[256];
    if (!NextToken(stream, key, ":", true))
        return NULL;
    if (!NextToken(stream, value, "\n\r", true))
        return NULL;
    __CFString const* localized = LocalizedName(key);
    PointerList flags;
    PPDXSpecialOption* option = new (std::nothrow) PPDXSpecialOption(key, localized, flags, value, NULL, 0, false);
    if (localized != NULL)
        CFRelease(localized);
    // A failed allocation needs no test of its own because SetupControl ignores a NULL control.
    // With no group given, the option goes to the installable roll-down if that section is open,
    // otherwise just to the control list.
    SetupControl(NULL, option, false);
    return NULL;
}

// Keeps only the keyword, because the control it names may be defined further down.
// ResolveShortcuts turns the names into controls later.
PPDXErrorObj* NUVPPD::ParseShortcut(PPDStream& stream)
{
    char keyword[256];
    if (!NextToken(stream, keyword, "\n\r", true) || keyword[0] == 0)
        return NULL;
    if (!PPDXControl::ValidKeyword(keyword))
        return Error(kPPDXErrBadShortcut, keyword);
    CString* copy = new (std::nothrow) CString(keyword);
    if (copy != NULL)
        mShortcutKeywords.PushBack(copy);
    return NULL;
}

// Has to run after the last control has been parsed, since a name FindControl does not know is
// reported as a bad shortcut and left out. The others keep the order of their lines.
void NUVPPD::ResolveShortcuts()
{
    PointerList found;
    for (PointerListItr it = mShortcutKeywords.Begin(); it != mShortcutKeywords.End(); ++it) {
        CString* keyword = (CString*)*it;
        PPDXControl* control = keyword != NULL ? FindControl(*keyword) : NULL;
        if (control != NULL)
            found.PushBack(control);
        else
            AddError(Error(kPPDXErrBadShortcut, keyword ? (char const*)*keyword : ""));
    }
    delete mShortcuts;
    mShortcuts = new (std::nothrow) PPDXShortcuts(found);
    ClearStringList(mShortcutKeywords);
}

// Gives each listed name that still has no group a plain one without a parent. Run before the last
// parent line, it would create a plain group for a name whose pane or roll-down was yet to come.
void NUVPPD::CollectOrphanGroups()
{
    if (!ParseOrphans() || mGroups == NULL)
        return;
    for (PointerListItr it = mGroupNames.Begin(); it != mGroupNames.End(); ++it) {
        GroupName* groupName = (GroupName*)*it;
        if (groupName == NULL || groupName->mName == NULL || groupName->mName->Empty())
            continue;
        if (FindGroup(*groupName->mName) != NULL)
            continue;
        PPDXGroup* group =
            new (std::nothrow) PPDXGroup(*groupName->mName, groupName->mLocalizedName, groupName->mVisible);
        AddGroup(group);
    }
}

// Puts a control into the control list and, when its group is a roll-down, into that as well with
// the parent link set. Callers may pass no group at all.
void NUVPPD::SetupControl(PPDXGroup* group, PPDXControl* control, bool report)
{
    if (control == NULL || mControls == NULL)
        return;
    // Inside the installable options, a control without a group of its own falls to their
    // roll-down.
    if (group == NULL && mInstallableOptions && mInstallableRollDown != NULL)
        group = mInstallableRollDown;
    PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(group);
    if (rollDown != NULL) {
        control->SetParent(rollDown);
        rollDown->Controls()->Add(control);
        AddControl(control);
        return;
    }
    // Reported are a group that is not a roll-down, and no group at all while orphans are
    // accepted. No group with orphans switched off stays silent. The control is added in each
    // case.
    if ((group != NULL || ParseOrphans()) && report)
        AddError(Error(kPPDXErrNotInRollDown, control->Keyword()));
    AddControl(control);
}
