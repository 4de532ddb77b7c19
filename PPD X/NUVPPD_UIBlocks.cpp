// The flagged UI blocks: a "*%NUVFlags" line, an optional "*%NUVGroup" line,
// then the control's own line: an OpenUI-family block (popup or Boolean), a
// range or a job note. Every line after the flags line is read from the
// document's stream, so the main loop goes on after the block.
#include "NUVPPD.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "PPDStream.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXGroup.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"

namespace {

// Bounds what GetPostscriptString may write into the shared buffer from PostScriptBuffer(), so it
// has to stay that buffer's own size.
const unsigned long kPostScriptLimit = PPDX::kPostScriptBufferSize;

// After a flags line these four words are equal: each leads to ParseOpenUI, "*OpenUINUV" included.
bool IsOpenWord(char const* token)
{
    return strcmp(token, "*OpenUI") == 0 || strcmp(token, "*NVOpenUI") == 0 || strcmp(token, "*OpenUINUV") == 0 ||
           strcmp(token, "*BeginUI") == 0;
}

// A block ends at whichever of these comes first; neither the opening word nor the keyword after
// the close word is compared.
bool IsCloseWord(char const* token)
{
    return strcmp(token, "*CloseUI") == 0 || strcmp(token, "*NVCloseUI") == 0 ||
           strcmp(token, "*CloseUINUV") == 0 || strcmp(token, "*EndUI") == 0;
}

// Without memory this returns NULL, which callers read as no error. A fatal error, once returned
// to Parse(), ends its line loop.
PPDXErrorObj* Error(short code, char const* keyword, bool fatal = false)
{
    return new (std::nothrow) PPDXErrorObj(code, CString(keyword ? keyword : ""), fatal);
}

// For items that no popup has taken over. The list holds plain pointers, so the cast gives delete
// the type it needs.
void ReleaseItems(PointerList& items)
{
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        delete (_PopupItem*)*it;
    items.MakeEmpty();
}

// A copy of a PostScript string read from the rest of an option line.
unsigned char* ReadPostScript(PPDX& ppd, PPDStream& stream, long& length)
{
    // Set first so that every early return leaves 0; the caller decides by the length whether it
    // got a string.
    length = 0;
    char* buffer = ppd.PostScriptBuffer();
    if (buffer == NULL)
        return NULL;
    unsigned long read = ppd.GetPostscriptString(stream, buffer, kPostScriptLimit);
    unsigned char* copy = NULL;
    if (read > 0) {
        // Has to come from malloc, because ParseBooleanControl gives unused copies back with free.
        copy = static_cast<unsigned char*>(malloc(read));
        if (copy != NULL) {
            memcpy(copy, buffer, read);
            length = (long)read;
        }
    }
    return copy;
}

} // namespace

// Takes the key and its flags from the flags line, then reads one more line to find out which
// handler reads the rest. The key given here, not the one on the control's own line, names the
// control.
PPDXErrorObj* NUVPPD::ParseControl(PPDStream& stream)
{
    char key[256];
    if (!NextToken(stream, key, " \t:", true))
        return Error(kPPDXErrBadFlagsLine, "");
    // Returns before the block is read, so the lines of a repeated definition go back to the main
    // loop one by one.
    if (FindControl(key) != NULL)
        return new (std::nothrow) PPDXErrorObj(kPPDXErrAlreadyDefined, false);

    // The strings belong to this method until a control takes them. The method that makes the
    // control then empties the list, and the clearing at the end finds nothing to delete.
    PointerList flags;
    char token[256];
    while (NextToken(stream, token, "|:\"", true)) {
        if (token[0] == 0)
            continue;
        CString* flag = new (std::nothrow) CString(token);
        if (flag != NULL)
            flags.PushBack(flag);
    }

    PPDXErrorObj* result = NULL;
    char line[256];
    unsigned long length;
    if (ReadLine(line, length)) {
        PPDStream next(line, (long)length);
        char first[256];
        if (NextToken(next, first, " \t:", true)) {
            // Ranges and job notes are accepted only behind a group line, through ParseGroup. An
            // open word here means a control without a group, which is made only if the parse
            // keeps orphans.
            if (strcmp(first, "*%NUVGroup") == 0)
                result = ParseGroup(next, key, flags);
            else if (IsOpenWord(first))
                result = ParseOpenUI(next, key, flags, NULL);
            else
                result = Error(kPPDXErrBadFlagsLine, key);
        }
    }
    ClearStringList(flags); // whatever no control took
    return result;
}

PPDXErrorObj* NUVPPD::ParseGroup(PPDStream& stream, char const* key, PointerList& flags)
{
    char keyword[256], name[256];
    if (!NextToken(stream, keyword, " \t:", true))
        return Error(kPPDXErrBadGroupLine, "");
    // A group line for another key ends the block quietly: with flags for *A and a group line for
    // *B, no control is made and the next line goes to the main loop.
    if (strcmp(keyword, key) != 0)
        return NULL;
    if (!NextToken(stream, name, "/:", true))
        return NULL;
    // An existing group of that exact name is used first; otherwise one is looked for or made on
    // demand, so a control may name its group before the group's own line.
    PPDXGroup* group = FindGroup(name);
    if (group == NULL)
        group = FindAndCreateParent(name);

    char line[256];
    unsigned long length;
    if (!ReadLine(line, length))
        return NULL;
    PPDStream next(line, (long)length);
    char first[256];
    if (!NextToken(next, first, " \t:", true))
        return NULL;
    // A job note is given its group only when that is a roll-down; for another kind it is handled
    // as having none.
    if (strcmp(first, "*%NUVJobNote") == 0)
        return ParseJobNote(next, key, flags, dynamic_cast<PPDXRollDown*>(group) ? group : NULL);
    if (strcmp(first, "*%NUVRange") == 0 || strcmp(first, "*%NUVUnitRange") == 0)
        return ParseRange(next, key, flags, group);
    if (IsOpenWord(first))
        return ParseOpenUI(next, key, flags, group);
    return Error(kPPDXErrBadGroupLine, keyword);
}

// Expects the rest of a line such as "*Key/Name:PickOne", read as keyword "*Key", translation
// "Name" and type "PickOne". The keyword must be there but is not compared with the key of the
// flags line.
PPDXErrorObj* NUVPPD::ParseOpenUI(PPDStream& stream, char const* key, PointerList& flags, PPDXGroup* group)
{
    char keyword[256], translation[256], type[256];
    if (!NextToken(stream, keyword, "/:", true))
        return Error(kPPDXErrNoOpenUIKey, key);
    if (!NextToken(stream, translation, ":", true))
        translation[0] = 0;
    if (!NextToken(stream, type, ";()", true))
        return Error(kPPDXErrBadUIType, key);
    bool boolean = strcmp(type, "Boolean") == 0;
    bool pickOne = strcmp(type, "PickOne") == 0;
    bool pickMany = strcmp(type, "PickMany") == 0;
    // Tested before the name is created, so this return has nothing to release. The block's lines
    // are still unread and go to the main loop.
    if (!boolean && !pickOne && !pickMany)
        return Error(kPPDXErrBadUIType, key);
    // This method owns the reference and releases it below whether or not a control was made.
    __CFString const* localized = LocalizedName(translation);
    PPDXErrorObj* result = boolean ? ParseBooleanControl(key, localized, flags, group)
                                   : ParsePopupControl(key, localized, flags, group, pickMany);
    if (localized != NULL)
        CFRelease(localized);
    return result;
}

// Collects items and the default until a close word and only then makes the control, so each
// return before that has to free both. The flags stay with the caller on failure.
PPDXErrorObj* NUVPPD::ParsePopupControl(char const* key, __CFString const* localizedName, PointerList& flags,
                                        PPDXGroup* group, bool const& multiSelect)
{
    // Option lines are recognised by this prefix. An empty key is excluded there, since comparing
    // zero bytes would match every token.
    size_t const keyLength = strlen(key);
    PointerList items;
    CString* defaultKeyword = NULL;
    bool defaultSeen = false;
    bool secondDefault = false;
    bool closed = false;
    char line[256], token[256];
    while (!closed) {
        unsigned long length;
        if (!ReadLine(line, length)) {
            ReleaseItems(items);
            delete defaultKeyword;
            return Error(kPPDXErrBadPopupBlock, key, true);
        }
        PPDStream stream(line, (long)length);
        while (NextToken(stream, token, ":", true)) {
            if (IsCloseWord(token)) {
                closed = true;
                break;
            }
            if (strcmp(token, "*OrderDependency") == 0) {
                // Reads the value away so that the loop does not take it for a keyword.
                NextToken(stream, token, ":", true);
                continue;
            }
            bool isDefault = false;
            char option[256];
            bool haveOption = false;
            if (strcmp(token, "*Default") == 0) {
                char keyword[256];
                if (NextToken(stream, keyword, "/:", true) && strcmp(keyword, key) == 0 &&
                    NextToken(stream, option, "|:\"", true)) {
                    isDefault = true;
                    haveOption = true;
                }
            } else if (keyLength > 0 && strncmp(token, key, keyLength) == 0) {
                // An option line. The key is tested before the default
                // prefix, so a key that itself begins with "*Def" keeps its
                // options.
                char translation[256];
                // The token still holds the option and its translation: "*Key A4/Small" gives
                // option "A4" and translation "Small". If it cannot be split, the rest of the line
                // is dropped and the block goes on.
                if (!SplitOptionToken(token, option, translation))
                    break;
                // The item is made once its PostScript is read, so that the
                // PostScript goes into the item's own block.
                __CFString const* localName = LocalizedName(translation);
                char const* postScript = NULL;
                unsigned long length = 0;
                if (char* buffer = PostScriptBuffer()) {
                    length = GetPostscriptString(stream, buffer, kPostScriptLimit);
                    postScript = buffer;
                }
                // The shared buffer is overwritten by the next option, so the item has to take its
                // bytes now. Without a buffer it is made from NULL and length 0.
                _PopupItem* item = _PopupItem::WithPostScript(postScript, (long)length);
                if (item == NULL) {
                    if (localName != NULL)
                        CFRelease(localName);
                    break;
                }
                item->KeepKeyword(option);
                // The name's reference passes to the item here, which is why only the failure path
                // above releases it.
                item->mLocalName = localName;
                items.PushBack(item);
                continue;
            } else if (strncmp(token, "*Def", 4) == 0) {
                // The keyword behind "*Def" is not compared with the key, so a line like
                // "*DefaultOther" also counts as this block's default.
                isDefault = true;
                haveOption = NextToken(stream, option, "/:", true);
                if (!haveOption) {
                    char dropped[256];
                    NextToken(stream, dropped, "/:", true);
                }
            }
            if (isDefault) {
                if (defaultSeen) {
                    secondDefault = true;
                } else {
                    // Set even when the option is missing: a later default line is then the second
                    // one and fails the block.
                    defaultSeen = true;
                    if (haveOption)
                        defaultKeyword = new (std::nothrow) CString(option);
                }
            }
        }
    }
    if (secondDefault) {
        ReleaseItems(items);
        delete defaultKeyword;
        return Error(kPPDXErrBadPopupBlock, key, true);
    }
    // Added directly instead of returned, because the popup is still made, without a default.
    if (defaultKeyword == NULL)
        AddError(Error(kPPDXErrNoDefault, key));
    if (group == NULL && !ParseOrphans()) {
        ReleaseItems(items);
        delete defaultKeyword;
        return Error(kPPDXErrNoGroup, key);
    }
    PPDXPopupControl* popup = new (std::nothrow)
        PPDXPopupControl(key, localizedName, flags, true, multiSelect, items, defaultKeyword);
    if (popup == NULL) {
        ReleaseItems(items);
        delete defaultKeyword;
        return Error(kPPDXErrCannotMake, key);
    }
    // The popup owns the flags and items from here. MakeEmpty forgets the pointers without
    // deleting; otherwise ParseControl would delete flags that are in use.
    flags.MakeEmpty();
    items.MakeEmpty();
    SetupControl(group, popup, true);
    AddControlToIndex(key, popup);
    return NULL;
}

PPDXErrorObj* NUVPPD::ParseBooleanControl(char const* key, __CFString const* localizedName, PointerList& flags,
                                          PPDXGroup* group)
{
    size_t const keyLength = strlen(key);
    bool defaultSeen = false, defaultValue = false, broken = false, closed = false;
    CString* texts[2] = {NULL, NULL};          // True, False
    unsigned char* codes[2] = {NULL, NULL};
    long lengths[2] = {0, 0};
    char line[256], token[256];
    // Texts come from new and codes from malloc, hence the two ways of freeing. Clearing the
    // pointers makes a second call harmless.
    auto release = [&]() {
        for (int i = 0; i < 2; ++i) {
            delete texts[i];
            free(codes[i]);
            texts[i] = NULL;
            codes[i] = NULL;
        }
    };
    while (!closed) {
        unsigned long length;
        if (!ReadLine(line, length)) {
            release();
            return NULL;
        }
        PPDStream stream(line, (long)length);
        while (NextToken(stream, token, ":", true)) {
            if (IsCloseWord(token)) {
                closed = true;
                break;
            }
            if (broken)
                continue; // after a bad option only the close word counts
            if (strcmp(token, "*OrderDependency") == 0) {
                NextToken(stream, token, ":", true);
                continue;
            }
            if (keyLength > 0 && strncmp(token, key, keyLength) == 0) {
                char option[256], translation[256];
                if (!SplitOptionToken(token, option, translation))
                    break;
                // Compared exactly, so "true" in lower case gives -1 and spoils the block. The
                // result indexes texts, codes and lengths alike.
                int which = strcmp(option, "True") == 0 ? 0 : strcmp(option, "False") == 0 ? 1 : -1;
                if (which < 0) {
                    broken = true;
                    break;
                }
                // Without a slash there is no translation, and the text stays as it was, NULL at
                // first. A repeated option replaces the earlier text.
                if (strchr(token, '/') != NULL) {
                    delete texts[which];
                    texts[which] = new (std::nothrow) CString(translation);
                }
                long length = 0;
                unsigned char* code = ReadPostScript(*this, stream, length);
                // With length 0 the returned pointer is NULL, so skipping it loses nothing and an
                // earlier string for this option stays.
                if (length > 0) {
                    free(codes[which]);
                    codes[which] = code;
                    lengths[which] = length;
                }
                continue;
            }
            if (strncmp(token, "*Def", 4) == 0) {
                char value[256];
                // The value is only ever raised: "True" followed by a second default of "False"
                // stays true, and a missing or different value leaves it as it was.
                if (NextToken(stream, value, "/:", true) && strcmp(value, "True") == 0)
                    defaultValue = true;
                defaultSeen = true;
            }
        }
    }
    if (broken) {
        // The block read to its close word; no control is made of it.
        release();
        return Error(kPPDXErrBadBooleanOption, key);
    }
    if (!defaultSeen)
        AddError(Error(kPPDXErrNoDefault, key));
    if (group == NULL && !ParseOrphans()) {
        release();
        return Error(kPPDXErrNoGroup, key);
    }
    PPDXBooleanControl* control = new (std::nothrow)
        PPDXBooleanControl(key, localizedName, flags, true, texts[0], codes[0], lengths[0], texts[1], codes[1],
                           lengths[1], defaultValue);
    if (control == NULL) {
        release();
        return Error(kPPDXErrCannotMake, key, true);
    }
    // The texts and codes went to the control as well, so release() must not run after this point.
    flags.MakeEmpty();
    SetupControl(group, control, true);
    AddControlToIndex(key, control);
    return NULL;
}

// Reports the block and reads past it without making a control. Other close words do not end it.
PPDXErrorObj* NUVPPD::ParseOpenUINUV(PPDStream&, char const* key, PointerList& flags, PPDXGroup*)
{
    AddError(Error(kPPDXErrOpenUINUV, key));
    ClearStringList(flags);
    char line[256], token[256];
    unsigned long length;
    while (ReadLine(line, length)) {
        PPDStream stream(line, (long)length);
        if (NextToken(stream, token, " \t:", true) && strcmp(token, "*CloseUINUV") == 0)
            return NULL;
    }
    // The data ended inside the block.
    return Error(kPPDXErrOpenUINUVAtEnd, key, true);
}
