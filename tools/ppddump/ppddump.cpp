// ppddump: parses a PPD with the PPD library and prints what it built: the
// header values, the page tree, every control with its kind, options, default
// and PostScript, and the errors with their codes.
//
//   ppddump [--accept NAME]... [--options N] [--no-accept-list] FILE
//
// Without --accept no name check is made; --accept "" passes an empty list.
// Exit status: 0 valid document, 1 invalid document, 2 unreadable file.
#include <CoreFoundation/CoreFoundation.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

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

namespace {

std::string Text(__CFString const* string)
{
    if (string == NULL)
        return "(none)";
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer((size_t)size);
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return buffer.data();
}

char const* Or(char const* text, char const* fallback = "(none)")
{
    return text ? text : fallback;
}

// PostScript bytes on one line, line feeds shown as \n.
std::string Code(unsigned char const* bytes, long length)
{
    if (bytes == NULL || length <= 0)
        return "(none)";
    std::string out = "\"";
    for (long i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += (char)c;
    }
    return out + "\"";
}

std::string Flags(PPDXControl* control)
{
    std::string out;
    for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag()) {
        if (!out.empty())
            out += "|";
        out += flag;
    }
    return out.empty() ? "-" : out;
}

// The control's PostScript as the job would get it.
std::string Framed(PPDXControl* control)
{
    long length = control->PostScript(NULL);
    if (length <= 0)
        return "(none)";
    std::vector<unsigned char> ps((size_t)length);
    length = control->PostScript(ps.data());
    return Code(ps.data(), length);
}

char const* Kind(CNTL_TYPE type)
{
    switch (type) {
    case kJobNoteControl: return "jobnote";
    case kRangeControl: return "range";
    case kBooleanControl: return "boolean";
    case kPopupControl: return "popup";
    case kSpecialOptionControl: return "special";
    default: return "unknown";
    }
}

void DumpControl(PPDXControl* control, char const* indent)
{
    PPDXElement* parent = control->GetParent();
    printf("%scontrol %s %s \"%s\" flags=%s visible=%d parent=%s\n", indent, Kind(control->Type()),
           Or(control->Keyword()), Text(control->CFStringUserName()).c_str(), Flags(control).c_str(),
           control->IsVisible() ? 1 : 0, parent ? Or(parent->Keyword()) : "-");
    std::string deeper = std::string(indent) + "  ";
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        printf("%s%s default=%s value=%ld\n", deeper.c_str(), popup->CanSelectMultipleItems() ? "PickMany" : "PickOne",
               Or(popup->GetDefaultKeyword()), popup->GetValue());
        for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
            printf("%soption %s \"%s\"%s ps=%s\n", deeper.c_str(), item->mKeyword ? Or(*item->mKeyword) : "(none)",
                   Text(item->mLocalName).c_str(), item->mSelected ? " selected" : "",
                   Code(item->mPostScript, item->mPSLength).c_str());
    } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
        printf("%sdefault=%s value=%s true=\"%s\" false=\"%s\"\n", deeper.c_str(),
               boolean->DefaultState() ? "True" : "False", boolean->IsTrue() ? "True" : "False",
               Or(boolean->TrueDisplayText(), ""), Or(boolean->FalseDisplayText(), ""));
        printf("%sps=%s\n", deeper.c_str(), Framed(boolean).c_str());
    } else if (PPDXRangeControl* range = dynamic_cast<PPDXRangeControl*>(control)) {
        printf("%smin=%ld max=%ld increment=%ld default=%ld value=%ld ps=%s\n", deeper.c_str(), range->MinVal(),
               range->MaxVal(), range->Increment(), range->DefaultValue(), range->GetValue(), Framed(range).c_str());
    } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
        printf("%smax=%ld min=%ld flags=0x%x default=%s ps=%s\n", deeper.c_str(), note->MaxLength(), note->MinLength(),
               (unsigned)note->Flags(), Or(note->GetDefaultNotes()), Framed(note).c_str());
    } else if (PPDXSpecialOption* option = dynamic_cast<PPDXSpecialOption*>(control)) {
        printf("%svalue=%s\n", deeper.c_str(), option->GetValue() ? Or(*option->GetValue()) : "(none)");
    }
}

void DumpRollDown(PPDXRollDown* rollDown, char const* indent)
{
    std::string deeper = std::string(indent) + "  ";
    CNTL_TYPE type;
    for (PPDXControl* c = rollDown->Controls()->First(type); c != NULL; c = rollDown->Controls()->Next(type))
        DumpControl(c, deeper.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> accepted;
    bool checkNames = false;
    long options = 3;
    char const* path = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--accept") == 0 && i + 1 < argc) {
            checkNames = true;
            if (argv[++i][0] != 0)
                accepted.push_back(argv[i]);
        } else if (strcmp(argv[i], "--options") == 0 && i + 1 < argc) {
            options = strtol(argv[++i], NULL, 10);
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            fprintf(stderr, "ppddump: unknown option %s\n", argv[i]);
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (path == NULL) {
        fprintf(stderr, "usage: ppddump [--accept NAME]... [--options N] FILE\n");
        return 2;
    }
    FILE* probe = fopen(path, "rb");
    if (probe == NULL) {
        fprintf(stderr, "ppddump: cannot read %s\n", path);
        return 2;
    }
    fclose(probe);

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path,
                                                           (CFIndex)strlen(path), false);
    std::vector<CFStringRef> names;
    for (std::string const& name : accepted)
        names.push_back(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8));
    CFArrayRef list = checkNames ? CFArrayCreate(kCFAllocatorDefault, (void const**)names.data(),
                                                 (CFIndex)names.size(), &kCFTypeArrayCallBacks)
                                 : NULL;

    NUVPPD* ppd = new NUVPPD(url, (_PARSE_OPTIONS_)options, list);
    NUVPPD::Options(kDisplayAll);

    printf("file %s\n", path);
    printf("valid ppd=%d printer name=%d\n", ppd->IsValidPPD() ? 1 : 0, ppd->IsValidPrinterName() ? 1 : 0);
    printf("PCFileName=%s ModelName=%s LanguageVersion=%s LanguageEncoding=%s\n", Or(ppd->PCFileName()),
           Or(ppd->ModelName()), Or(ppd->LanguageVersion()), Or(ppd->LanguageEncoding()));

    if (ppd->GetProperties() != NULL) {
        for (PPDXProperty* page = ppd->GetProperties()->First(); page != NULL; page = ppd->GetProperties()->Next()) {
            printf("page %s \"%s\" visible=%d printprop=%d app=%d\n", Or(page->Keyword()),
                   Text(page->CFStringUserName()).c_str(), page->IsVisible() ? 1 : 0, page->ShowInPrintProp() ? 1 : 0,
                   page->ShowInApp() ? 1 : 0);
            PPDXScrollPane* pane = page->GetScrollDown();
            if (pane == NULL)
                continue;
            printf("  scrollpane %s \"%s\"\n", Or(pane->Keyword()), Text(pane->CFStringUserName()).c_str());
            for (PPDXGroup* g = pane->RollDowns()->First(); g != NULL; g = pane->RollDowns()->Next()) {
                printf("    rolldown %s \"%s\"\n", Or(g->Keyword()), Text(g->CFStringUserName()).c_str());
                if (PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(g))
                    DumpRollDown(rollDown, "    ");
            }
        }
    }
    if (ppd->GetGroups() != NULL) {
        for (PPDXGroup* g = ppd->GetGroups()->First(); g != NULL; g = ppd->GetGroups()->Next()) {
            char const* kind = dynamic_cast<PPDXScrollPane*>(g) ? "scrollpane"
                               : dynamic_cast<PPDXRollDown*>(g) ? "rolldown"
                                                                 : "group";
            PPDXElement* parent = g->GetParent();
            printf("group %s %s \"%s\" visible=%d parent=%s\n", kind, Or(g->Keyword()),
                   Text(g->CFStringUserName()).c_str(), g->IsVisible() ? 1 : 0, parent ? Or(parent->Keyword()) : "-");
        }
    }
    if (ppd->GetControls() != NULL) {
        CNTL_TYPE type;
        for (PPDXControl* c = ppd->GetControls()->First(type); c != NULL; c = ppd->GetControls()->Next(type))
            DumpControl(c, "");
    }
    if (ppd->GetShortcuts() != NULL) {
        for (PPDXPopupControl* p = ppd->GetShortcuts()->First(); p != NULL; p = ppd->GetShortcuts()->Next())
            printf("shortcut %s\n", Or(p->Keyword()));
    }
    bool unreadable = false;
    if (ppd->GetErrors() != NULL) {
        for (PPDXErrorObj* e = ppd->GetErrors()->First(); e != NULL; e = ppd->GetErrors()->Next()) {
            printf("error %d%s keyword=%s\n", (int)e->Code(), e->IsFatal() ? " fatal" : "", Or(e->Keyword(), "-"));
            if (e->Code() == kPPDXErrCannotReadFile)
                unreadable = true;
        }
    }
    int status = unreadable ? 2 : (ppd->IsValidPPD() && ppd->IsValidPrinterName()) ? 0 : 1;
    delete ppd;
    if (list != NULL)
        CFRelease(list);
    for (CFStringRef name : names)
        CFRelease(name);
    if (url != NULL)
        CFRelease(url);
    return status;
}
