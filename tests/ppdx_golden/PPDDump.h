// The PPD library's whole view of one parsed PPD as text: header values, the
// page tree, every group and control with its kind, options, default and the
// PostScript the job gets, the shortcuts, the constraint queries, the string
// table, the errors, and the saved state (item by item and a hash of its
// flattened bytes), then the same for the document rebuilt from that state.
// Two parses that give the same text built the same thing.
#ifndef PPDX_GOLDEN_PPDDUMP_H
#define PPDX_GOLDEN_PPDDUMP_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/MacMemory.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "CFDataStream.h"
#include "CStringSoup.h"
#include "NUVPPD.h"
#include "PPDXBooleanControl.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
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
#include "PPDXSpecialOption.h"
#include "PPDXStateRecord.h"
#include "SharedConstraintRec.h"
#include "Settings.h"

namespace ppdgolden {

// Passing an earlier result as `hash` carries that hash on: hashing A and then B this way equals
// hashing the bytes of A and B joined. DumpState relies on this to fold many items into one value.
// With length 0 nothing is read, so `bytes` may be NULL and `hash` comes back unchanged.
inline uint64_t FNV1a(void const* bytes, size_t length, uint64_t hash = 1469598103934665603ull)
{
    unsigned char const* p = static_cast<unsigned char const*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        hash ^= p[i];
        // The product wraps modulo 2^64, which is well defined for an unsigned type; a signed or
        // narrower type here would move the recorded hashes.
        hash *= 1099511628211ull;
    }
    return hash;
}

// Padded with zeros to 16 digits, so 255 gives 00000000000000ff. The fixed width without blanks
// lets the corpus file separate its hashes by a single space.
inline std::string Hex(uint64_t value)
{
    char text[24];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

inline std::string Text(__CFString const* string)
{
    if (string == NULL)
        return "(none)";
    // The maximum size leaves out the terminating zero that CFStringGetCString writes, hence the
    // one byte more.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer((size_t)size);
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return std::string("\"") + buffer.data() + "\"";
}

// Bytes on one line: printable ASCII as is, everything else escaped.
inline std::string Bytes(void const* data, long length)
{
    // A missing pointer gives (none) without quotes, while present but empty data gives a pair of
    // quotes, so the dump tells the two apart.
    if (data == NULL)
        return "(none)";
    // Read as unsigned, so bytes from 0x80 up compare as large values and get two hex digits; a
    // signed char would be extended to a negative int.
    unsigned char const* p = static_cast<unsigned char const*>(data);
    std::string out = "\"";
    for (long i = 0; i < length; ++i) {
        unsigned char c = p[i];
        // The bytes 41 0A 22 FF come out as "A\n\"\xff". The backslash is escaped too, so a real
        // line end and the two characters backslash and n stay different in the dump.
        if (c == '\n')
            out += "\\n";
        else if (c == '\\' || c == '"')
            out += std::string("\\") + (char)c;
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += (char)c;
    }
    return out + "\"";
}

// For zero-terminated text only: the length comes from strlen. PostScript and other data with a
// length of its own goes to Bytes directly, which keeps zero bytes.
inline std::string Str(char const* text)
{
    return text ? Bytes(text, (long)strlen(text)) : "(none)";
}

// One wide parameter type takes the bools, enums and longs of the dump alike; a bool is written as
// 1 or 0.
inline std::string Num(long long value)
{
    return std::to_string(value);
}

// The PostScript the job gets for the control's present value.
inline std::string Framed(PPDXControl* control)
{
    // PostScript is called twice: with NULL for the size of the buffer, then with the buffer to
    // fill. The text uses the length from the second call, which must not be larger than the
    // first.
    long length = control->PostScript(NULL);
    if (length <= 0)
        return "(none)";
    std::vector<unsigned char> code((size_t)length);
    length = control->PostScript(code.data());
    return Bytes(code.data(), length);
}

// This name comes from Type(), while DumpControl chooses the details by dynamic_cast. A control
// whose type code and class disagree therefore shows up in the dump.
inline char const* Kind(PPDXControl* control)
{
    switch (control->Type()) {
    case kJobNoteControl: return "jobnote";
    case kRangeControl: return "range";
    case kBooleanControl: return "boolean";
    case kPopupControl: return "popup";
    case kSpecialOptionControl: return "special";
    default: return "unknown";
    }
}

// The parent is given by its keyword alone, so one element stays on one line and no walk up the
// tree is needed; "-" means it has no parent.
inline std::string Element(PPDXElement* element)
{
    PPDXElement* parent = element->GetParent();
    return Str(element->Keyword()) + " name=" + Text(element->CFStringUserName()) + " user=" +
           Str(element->UserName()) + " visible=" + Num(element->IsVisible()) +
           " parent=" + (parent ? Str(parent->Keyword()) : "-");
}

// Writes the line common to all kinds, then the details of the first class that matches, then the
// PostScript. A control of no listed class still gets the first and the last of these.
inline void DumpControl(std::string& out, PPDXControl* control, std::string const& indent)
{
    out += indent + "control " + Kind(control) + " " + Element(control) + " order=" + Num(control->Order()) +
           " valid=" + Num(control->Valid()) + " flags=";
    for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag())
        out += Str(flag) + ",";
    out += "\n";
    std::string in = indent + "  ";
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        out += in + "multi=" + Num(popup->CanSelectMultipleItems()) + " default=" + Str(popup->GetDefaultKeyword()) +
               " value=" + Num(popup->GetValue()) + " items=" + Num(popup->ItemCount()) + "\n";
        // mKeyword points to a string pointer, so both levels can be NULL: the outer one is tested
        // here and the inner one in Str.
        for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
            out += in + "item " + (item->mKeyword ? Str(*item->mKeyword) : "(none)") + " name=" +
                   Text(item->mLocalName) + " selected=" + Num(item->mSelected) +
                   " ps=" + Bytes(item->mPostScript, item->mPSLength) + "\n";
    } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
        // Kept before the switch below, both to print it and to put it back.
        bool value = boolean->IsTrue();
        out += in + "default=" + Num(boolean->DefaultState()) + " value=" + Num(value) + " true=" +
               Str(boolean->TrueDisplayText()) + " false=" + Str(boolean->FalseDisplayText()) + "\n";
        // The control is turned over for a moment so that the code of both states is in the dump.
        // With a value of true, "other" holds the code for false and "ps" at the end the code for
        // true.
        boolean->SetValue(!value);
        out += in + "other=" + Framed(boolean) + "\n";
        // Must come before the last line of this function and before the constraint queries, which
        // would otherwise see the control in the wrong state.
        boolean->SetValue(value);
    } else if (PPDXRangeControl* range = dynamic_cast<PPDXRangeControl*>(control)) {
        out += in + "min=" + Num(range->MinVal()) + " max=" + Num(range->MaxVal()) + " increment=" +
               Num(range->Increment()) + " default=" + Num(range->DefaultValue()) + " value=" +
               Num(range->GetValue()) + "\n";
    } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
        out += in + "max=" + Num(note->MaxLength()) + " min=" + Num(note->MinLength()) + " bits=" +
               Num((long long)note->Flags()) + " default=" + Str(note->GetDefaultNotes()) + " notes=" +
               Str(note->GetNotes()) + "\n";
    } else if (PPDXSpecialOption* option = dynamic_cast<PPDXSpecialOption*>(control)) {
        out += in + "value=" + (option->GetValue() ? Str(*option->GetValue()) : "(none)") + "\n";
    }
    out += in + "ps=" + Framed(control) + "\n";
}

// Appends what the document answers about this control: one constraint query for each item number,
// then one requires query for the control as a whole.
inline void DumpConstraints(std::string& out, NUVPPD* ppd, PPDXControl* control)
{
    std::vector<long> items;
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        // The upper bound is included: a popup with 3 items is asked about 0, 1, 2 and 3.
        for (long i = 0; i <= popup->ItemCount(); ++i)
            items.push_back(i);
    } else {
        items = {0, 1};
    }
    // An empty answer writes nothing, which keeps the dump short. A count other than zero with
    // NULL records still writes the heading, so that case remains visible.
    auto list = [&](char const* what, long item, long count, SharedConstraintRec* records) {
        if (count == 0)
            return;
        out += std::string("  ") + what + " " + Str(control->Keyword()) + " " + Num(item) + ":";
        for (long i = 0; i < count && records != NULL; ++i)
            out += " " + (records[i].mControl ? Str(records[i].mControl->Keyword()) : std::string("-")) + "/" +
                   Num(records[i].mItem);
        out += "\n";
    };
    for (long item : items) {
        // Set to NULL for each query, so the release below never gets the list of the query
        // before.
        SharedConstraintRec* records = NULL;
        long count = ppd->GetConstraintList(control, item, &records);
        list("constraints", item, count, records);
        // Released only after `list` has turned the records into text, since it reads the controls
        // through them.
        ppd->ReleaseConstraintList(records);
    }
    // This query takes no item; the 0 printed with it only fills the column.
    SharedConstraintRec* records = NULL;
    long count = ppd->GetRequiresList(control, &records);
    list("requires", 0, count, records);
    ppd->ReleaseRequiresList(records);
}

// The file record's directory id is numbered by the process as directories
// are first seen; it is set to 0 so that a state does not depend on what the
// process read before.
inline void LeaveOutDirectory(Settings& store)
{
    long size = 0;
    if (store.Get(kPPDStateHeader, kPPDStateHeaderFileSpec, NULL, size) != noErr || size < (long)sizeof(FSSpec))
        return;
    std::vector<unsigned char> bytes((size_t)size);
    store.Get(kPPDStateHeader, kPPDStateHeaderFileSpec, bytes.data(), size);
    FSSpec spec;
    memcpy(&spec, bytes.data(), sizeof spec);
    spec.parID = 0;
    memcpy(bytes.data(), &spec, sizeof spec);
    store.Set(kPPDStateHeader, kPPDStateHeaderFileSpec, bytes.data(), size);
}

// The saved state: a hash over its items (tag, id, size, attributes and
// bytes, in order), then the hash of the flattened store. The file record's
// directory id is numbered by the process as directories are first seen, so
// it is left out of both.
inline void DumpState(std::string& out, Settings& store)
{
    LeaveOutDirectory(store);
    unsigned long tag;
    long id, size, attributes;
    long items = 0;
    uint64_t hash = FNV1a(NULL, 0);
    for (OSStatus s = store.First(tag, id, size, attributes); s == noErr; s = store.Next(tag, id, size, attributes)) {
        std::vector<unsigned char> bytes((size_t)size + 1);
        long got = size;
        store.Get(tag, id, bytes.data(), got);
        long long key[4] = {(long long)tag, (long long)id, (long long)got, (long long)attributes};
        hash = FNV1a(key, sizeof key, hash);
        hash = FNV1a(bytes.data(), (size_t)got, hash);
        ++items;
    }
    out += "  items=" + Num(items) + " fnv=" + Hex(hash) + "\n";
    char** handle = NULL;
    if (store.GetSettingsHandle(&handle) == noErr && handle != NULL) {
        Size length = GetHandleSize(handle);
        out += "  flattened size=" + Num(length) + " fnv=" + Hex(FNV1a(*handle, (size_t)length)) + "\n";
        DisposeHandle(handle);
    } else {
        out += "  flattened (none)\n";
    }
}

inline void DumpModel(std::string& out, NUVPPD* ppd, bool parsed)
{
    // The display options are shared by all documents, so they are kept here and put back at the
    // end. A return added in between would leave kDisplayAll set for whatever runs next.
    _DISPLAY_OPTIONS_ display = NUVPPD::Options();
    NUVPPD::Options(kDisplayAll);
    out += "valid ppd=" + Num(ppd->IsValidPPD()) + " name=" + Num(ppd->IsValidPrinterName()) + "\n";
    out += "header PCFileName=" + Str(ppd->PCFileName()) + " ModelName=" + Str(ppd->ModelName()) +
           " LanguageVersion=" + Str(ppd->LanguageVersion()) + " LanguageEncoding=" + Str(ppd->LanguageEncoding()) +
           " encoding=" + Num((long long)ppd->GetStringTextEncoding()) + "\n";
    if (PPDXProperties* pages = ppd->GetProperties()) {
        for (PPDXProperty* page = pages->First(); page != NULL; page = pages->Next()) {
            out += "page " + Element(page) + " printprop=" + Num(page->ShowInPrintProp()) +
                   " app=" + Num(page->ShowInApp()) + "\n";
            if (PPDXScrollPane* pane = page->GetScrollDown()) {
                out += "  scrollpane " + Str(pane->Keyword()) + "\n";
                // RollDowns() is asked again at each step, so the walk counts on getting the same
                // list, with its position, every time.
                for (PPDXGroup* g = pane->RollDowns()->First(); g != NULL; g = pane->RollDowns()->Next()) {
                    out += "    rolldown " + Str(g->Keyword()) + "\n";
                    if (PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(g)) {
                        // Filled by First and Next because they ask for it; the dump takes the
                        // kind from the control itself.
                        CNTL_TYPE type;
                        for (PPDXControl* c = rollDown->Controls()->First(type); c != NULL;
                             c = rollDown->Controls()->Next(type))
                            out += "      control " + Str(c->Keyword()) + "\n";
                    }
                }
            }
        }
    } else {
        out += "pages (none)\n";
    }
    if (PPDXGroups* groups = ppd->GetGroups()) {
        for (PPDXGroup* g = groups->First(); g != NULL; g = groups->Next()) {
            // The derived classes are tested first; "group" is what remains when neither cast
            // succeeds.
            char const* kind = dynamic_cast<PPDXScrollPane*>(g) ? "scrollpane"
                               : dynamic_cast<PPDXRollDown*>(g) ? "rolldown"
                                                                 : "group";
            out += std::string("group ") + kind + " " + Element(g) + "\n";
        }
    } else {
        out += "groups (none)\n";
    }
    if (PPDXControls* controls = ppd->GetControls()) {
        CNTL_TYPE type;
        // The controls are gathered before any is dumped: First and Next take no position from the
        // caller, so a library call made during the walk could move it.
        std::vector<PPDXControl*> all;
        for (PPDXControl* c = controls->First(type); c != NULL; c = controls->Next(type))
            all.push_back(c);
        for (PPDXControl* c : all)
            DumpControl(out, c, "");
        // A pass of its own, after every control has its line. Dump asks for it only for the
        // parsed document, not for the one rebuilt from the state.
        if (parsed)
            for (PPDXControl* c : all)
                DumpConstraints(out, ppd, c);
    } else {
        out += "controls (none)\n";
    }
    // Missing shortcuts, like missing errors below, write nothing, unlike missing pages, groups or
    // controls.
    if (PPDXShortcuts* shortcuts = ppd->GetShortcuts()) {
        for (PPDXPopupControl* p = shortcuts->First(); p != NULL; p = shortcuts->Next())
            out += "shortcut " + Str(p->Keyword()) + "\n";
    }
    if (ppd->GetErrors() != NULL) {
        for (PPDXErrorObj* e = ppd->GetErrors()->First(); e != NULL; e = ppd->GetErrors()->Next())
            out += "error " + Num(e->Code()) + (e->IsFatal() ? " fatal" : "") + " keyword=" + Str(e->Keyword()) + "\n";
    }
    NUVPPD::Options(display);
}

// The saved state as the job ticket keeps it: the store flattened into a
// data object, then that object as property-list XML; "" when the document
// saves no state (or the XML cannot be made). The directory id is left out
// as in the dump.
inline std::string TicketState(std::string const& path, _PARSE_OPTIONS_ options)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    NUVPPD* ppd = new NUVPPD(url, options, NULL);
    std::string out;
    Settings store;
    if (ppd->Save(store)) {
        LeaveOutDirectory(store);
        CFDataStream stream;
        if (store.Save(&stream) == noErr) {
            if (CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, stream.getCFData())) {
                out.assign((char const*)CFDataGetBytePtr(xml), (size_t)CFDataGetLength(xml));
                CFRelease(xml);
            }
        }
    }
    delete ppd;
    if (url != NULL)
        CFRelease(url);
    return out;
}

// Parses the file with the parse options and gives the whole dump; with
// names, the file's "*PCFileName" is checked against them first, for the
// parse and for the rebuild.
inline std::string Dump(std::string const& path, _PARSE_OPTIONS_ options, CFArrayRef names = NULL)
{
    std::string out;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    NUVPPD* ppd = new NUVPPD(url, options, names);
    // The string table of the document built last is this document's.
    out += "strings";
    // gConstraintStrings is global, so it has to be read before the rebuild further down
    // constructs another document.
    if (gConstraintStrings != NULL) {
        out += " " + Num(gConstraintStrings->size()) + "\n";
        for (long i = 0; i < gConstraintStrings->size(); ++i)
            out += "  " + Num(i) + " " + Str(gConstraintStrings->Find(i)) + "\n";
    } else {
        out += " (none)\n";
    }
    // Saved twice because DumpState alters the store it reads, while the rebuild needs the real
    // directory id. If either save fails, both the state and the rebuild are left out.
    Settings store, forRebuild;
    bool saved = ppd->Save(store) && ppd->Save(forRebuild);
    // The state first: the dump below makes the elements' cached user names.
    out += "state saved=" + Num(saved) + "\n";
    if (saved)
        DumpState(out, store);
    DumpModel(out, ppd, true);
    // Deleted before the copy is made, so the rebuilt document cannot lean on objects of the
    // first.
    delete ppd;
    if (saved) {
        // Rebuilt from its state, as each later dialog does.
        NUVPPD* copy = new NUVPPD(forRebuild, url, names);
        out += "rebuilt\n";
        Settings again;
        // Saving the copy again shows whether the state survives the round trip: its item and
        // flattened hashes can be set beside those of the first save.
        bool resaved = copy->Save(again);
        out += "state saved=" + Num(resaved) + "\n";
        if (resaved)
            DumpState(out, again);
        DumpModel(out, copy, false);
        delete copy;
    }
    // The test is needed because CFRelease must not be given NULL. The URL is kept until here
    // since both documents are constructed from it.
    if (url != NULL)
        CFRelease(url);
    return out;
}

} // namespace ppdgolden

#endif
