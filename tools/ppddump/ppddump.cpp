// ppddump: parses a PPD with the PPD library and prints what it built: the
// header values, the page tree, every control with its kind, options, default
// and PostScript, the shortcuts, and the errors with their codes and texts.
// `ppddump --help` describes the options, the output and the exit status.
//
// Scripts read the dump line by line, so a line once printed keeps its form:
// new facts go on lines of their own, with names of their own. Every byte
// outside printable ASCII is printed as an escape, so a dump is always text.
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

// UsageError, the help path and the missing-PPD path in main print this same text. It ends in a
// line feed, so they add none after it.
const char kUsage[] =
    "usage: ppddump [--accept NAME]... [--no-accept-list] [--options N] [--errors FILE] [--] PPD\n"
    "       ppddump --help\n";

// These words describe field names, escapes and exit codes that the code below produces. A change
// to a printf format, to Printable or to the status at the end of main needs the matching change
// here.
const char kHelp[] =
    "Parses the PPD file with the PPD library and prints what the library built.\n"
    "\n"
    "Options:\n"
    "  --accept NAME     check the PPD's *PCFileName against NAME; repeat for more\n"
    "                    names; --accept \"\" checks against an empty list\n"
    "  --no-accept-list  make no name check (the default); cancels earlier --accept\n"
    "  --options N       parse options: 0 default, 1 keep orphans, 2 keep hidden\n"
    "                    controls, 3 both (the default)\n"
    "  --errors FILE     the resource map holding the error texts (default:\n"
    "                    PPDErrors.rsrc beside this program)\n"
    "  -h, --help        print this text and exit\n"
    "\n"
    "Output: one fact a line. Texts outside printable ASCII are printed as \\xHH\n"
    "escapes, line feeds as \\n and carriage returns as \\r; a backslash is printed\n"
    "as \\\\ and a double quote as \\\", so that every escape reads back to one byte.\n"
    "Lines of note:\n"
    "  option KEY \"NAME\" ps=\"...\"     a popup's choice and its own PostScript\n"
    "  framed=\"...\"                   after a popup's options: the PostScript the\n"
    "                                 job gets for the popup's default, framed as a\n"
    "                                 feature; (none) without a default\n"
    "  stored=\"...\"                   after a range or job note: the PostScript\n"
    "                                 the PPD gave it, before the value goes in\n"
    "  other=\"...\"                    after a Boolean's ps=: the PostScript the job\n"
    "                                 gets for the other value\n"
    "  shortcuts=N                    after the shortcut lines: how many there are\n"
    "  error CODE [fatal] keyword=KEY text=\"...\"\n"
    "\n"
    "Errors: CODE is the number of a problem the parser found; \"fatal\" marks one\n"
    "that stopped the parse; KEY is the keyword concerned (- for none). The text\n"
    "is string CODE of the string list STR# -8900 in the error resource map\n"
    "(bundles/Shared/PPDErrors.rsrc in the sources, the resource map every plug-in\n"
    "bundle carries), or (none) when the map is missing or has no such string.\n"
    "tools/ppddump/README.md has the table of codes.\n"
    "\n"
    "Exit status: 0 a valid document (and, with --accept, an accepted name);\n"
    "1 an invalid document or a name not accepted; 2 a usage error, a file that\n"
    "is not a readable regular file, or a resource map given with --errors that\n"
    "cannot be opened.\n";

// Bytes on one line: line feeds as \n, carriage returns as \r, every other
// byte outside printable ASCII as \xHH, and the backslash and the double
// quote escaped too, so that a reader tells the bytes "\n" from a line feed
// and finds the end of a quoted field.
std::string Printable(char const* bytes, size_t length)
{
    // The length decides where the text ends, not a NUL, so PostScript that holds zero bytes is
    // printed whole, each zero as \x00. For example, the bytes A, tab, double quote and 0xC3 come
    // out as A\x09\"\xc3.
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // Without the unsigned type, bytes from 0x80 up would be negative where char is signed,
        // and %02x would print them sign-extended, as ffffffc3 instead of c3.
        unsigned char c = (unsigned char)bytes[i];
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\' || c == '"') {
            out += '\\';
            out += (char)c;
        } else if (c < 0x20 || c >= 0x7F) {
            // An escape is four characters and a NUL, so it fits. Its two digits are fixed in
            // number and lowercase, which lets a reader see where the escape ends even if the next
            // byte is itself a hex digit.
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += (char)c;
    }
    return out;
}

// For NUL-terminated text that is known to be there; strlen needs a non-null pointer. Callers that
// may hold null go through Or instead.
std::string Printable(char const* text)
{
    return Printable(text, strlen(text));
}

// Gives a CFString as escaped UTF-8, so a name with an accented letter prints as two \xHH escapes.
// A null string and one that cannot be converted each get a bracketed word of their own, and the
// caller adds the quotes if it wants them.
std::string Text(__CFString const* string)
{
    if (string == NULL)
        return "(none)";
    // The maximum that Core Foundation reports leaves out the terminating NUL, hence the extra
    // byte. The buffer is sized for the worst case, so want of room is not what makes the
    // conversion below fail.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer((size_t)size);
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return "(unconvertible)";
    return Printable(buffer.data());
}

// Only a null pointer gives the fallback; an empty string stays empty. The fallback is copied as
// it stands, without escapes.
std::string Or(char const* text, char const* fallback = "(none)")
{
    // The result is a temporary string. Callers pass its c_str() straight to printf, where it
    // lives until the end of that statement; keeping the pointer any longer would leave it
    // dangling.
    return text ? Printable(text) : std::string(fallback);
}

// PostScript bytes on one line, quoted.
std::string Code(unsigned char const* bytes, long length)
{
    // The quotes go round real bytes alone, so a bare (none) can be told from PostScript that
    // happens to spell "(none)". Zero length counts as no code at all.
    if (bytes == NULL || length <= 0)
        return "(none)";
    return "\"" + Printable((char const*)bytes, (size_t)length) + "\"";
}

// Joins the control's flags with a bar, so flags A and B print as A|B, and a control without flags
// prints a single dash to keep the field from being empty.
std::string Flags(PPDXControl* control)
{
    std::string out;
    // The control itself keeps the place of this walk, since NextControlFlag takes no argument.
    // The body must therefore not start another walk over the flags of the same control.
    for (char const* flag = control->FirstControlFlag(); flag != NULL; flag = control->NextControlFlag()) {
        if (!out.empty())
            out += "|";
        out += Printable(flag);
    }
    return out.empty() ? "-" : out;
}

// The control's PostScript as the job would get it.
std::string Framed(PPDXControl* control)
{
    // PostScript is called twice: with NULL it only tells the length, and with a buffer it fills
    // it. Nothing may change the control's value between the two calls, because the buffer has
    // just the size the first one gave.
    long length = control->PostScript(NULL);
    if (length <= 0)
        return "(none)";
    std::vector<unsigned char> ps((size_t)length);
    // The length is taken again from the call that wrote the bytes, so that Code prints what was
    // written.
    length = control->PostScript(ps.data());
    return Code(ps.data(), length);
}

// The PostScript the PPD gave the control, as it keeps it.
std::string Stored(PPDXControl* control)
{
    // Naming the class in the call selects PPDXControl's own PostScript and passes over a version
    // in a derived class. Without the qualifier this would print the same text as Framed, and the
    // stored= line would tell the reader nothing new.
    long length = control->PPDXControl::PostScript(NULL);
    if (length <= 0)
        return "(none)";
    std::vector<unsigned char> ps((size_t)length);
    length = control->PPDXControl::PostScript(ps.data());
    return Code(ps.data(), length);
}

// The default choice framed as the job would get it.
std::string FramedDefault(PPDXPopupControl* popup)
{
    // A popup may have no default. The length then stays 0 without a call to GetKeywordPSData, and
    // the null keyword never reaches it.
    char const* keyword = popup->GetDefaultKeyword();
    long length = keyword != NULL ? popup->GetKeywordPSData(keyword, NULL) : 0;
    if (length <= 0)
        return "(none)";
    std::vector<unsigned char> ps((size_t)length);
    length = popup->GetKeywordPSData(keyword, ps.data());
    return Code(ps.data(), length);
}

// Scripts read these words in the control lines, so they are part of the output format. A type
// without a case prints as unknown instead of stopping the dump.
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

// Prints one line common to all controls, then lines that depend on the class of the object. The
// word from Kind follows Type(), whereas the detail lines follow dynamic_cast; a control that
// matches none of the casts gets the common line alone.
void DumpControl(PPDXControl* control, char const* indent)
{
    // A control without a parent prints a dash, while a parent that lacks a keyword prints (none),
    // so the two cases stay apart.
    PPDXElement* parent = control->GetParent();
    printf("%scontrol %s %s \"%s\" flags=%s visible=%d parent=%s\n", indent, Kind(control->Type()),
           Or(control->Keyword()).c_str(), Text(control->CFStringUserName()).c_str(), Flags(control).c_str(),
           control->IsVisible() ? 1 : 0, parent ? Or(parent->Keyword()).c_str() : "-");
    std::string deeper = std::string(indent) + "  ";
    if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control)) {
        printf("%s%s default=%s value=%ld\n", deeper.c_str(), popup->CanSelectMultipleItems() ? "PickMany" : "PickOne",
               Or(popup->GetDefaultKeyword()).c_str(), popup->GetValue());
        // The popup keeps the position of this walk. FramedDefault is called after the loop, not
        // inside it, so a lookup by keyword cannot disturb the walk.
        for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
            printf("%soption %s \"%s\"%s ps=%s\n", deeper.c_str(),
                   item->mKeyword ? Or(*item->mKeyword).c_str() : "(none)", Text(item->mLocalName).c_str(),
                   item->mSelected ? " selected" : "", Code(item->mPostScript, item->mPSLength).c_str());
        printf("%sframed=%s\n", deeper.c_str(), FramedDefault(popup).c_str());
    } else if (PPDXBooleanControl* boolean = dynamic_cast<PPDXBooleanControl*>(control)) {
        printf("%sdefault=%s value=%s true=\"%s\" false=\"%s\"\n", deeper.c_str(),
               boolean->DefaultState() ? "True" : "False", boolean->IsTrue() ? "True" : "False",
               Or(boolean->TrueDisplayText(), "").c_str(), Or(boolean->FalseDisplayText(), "").c_str());
        printf("%sps=%s\n", deeper.c_str(), Framed(boolean).c_str());
        // The other side, for a reader who checks what turning it gives.
        bool value = boolean->IsTrue();
        // SetValue changes the control in the document, not a copy. If the value is True, ps= has
        // shown the True side, this shows the False side, and the last call puts True back.
        // Without that call a later dump of the same control would print the wrong value and swap
        // the two texts.
        boolean->SetValue(!value);
        printf("%sother=%s\n", deeper.c_str(), Framed(boolean).c_str());
        boolean->SetValue(value);
    } else if (PPDXRangeControl* range = dynamic_cast<PPDXRangeControl*>(control)) {
        printf("%smin=%ld max=%ld increment=%ld default=%ld value=%ld ps=%s\n", deeper.c_str(), range->MinVal(),
               range->MaxVal(), range->Increment(), range->DefaultValue(), range->GetValue(), Framed(range).c_str());
        // The line above shows the code with the current value in it, this one the code as the PPD
        // gave it; a reader can compare the two to see where the value goes.
        printf("%sstored=%s\n", deeper.c_str(), Stored(range).c_str());
    } else if (PPDXJobNote* note = dynamic_cast<PPDXJobNote*>(control)) {
        printf("%smax=%ld min=%ld flags=0x%x default=%s ps=%s\n", deeper.c_str(), note->MaxLength(), note->MinLength(),
               (unsigned)note->Flags(), Or(note->GetDefaultNotes()).c_str(), Framed(note).c_str());
        printf("%sstored=%s\n", deeper.c_str(), Stored(note).c_str());
    } else if (PPDXSpecialOption* option = dynamic_cast<PPDXSpecialOption*>(control)) {
        printf("%svalue=%s\n", deeper.c_str(), option->GetValue() ? Or(*option->GetValue()).c_str() : "(none)");
    }
}

void DumpRollDown(PPDXRollDown* rollDown, char const* indent)
{
    // The controls of a roll-down stand two spaces deeper than the indent passed in, and
    // DumpControl sets its detail lines two deeper again: with four spaces given, controls start
    // at column six and details at eight.
    std::string deeper = std::string(indent) + "  ";
    // First and Next report the type of each control through this variable. It is needed for the
    // call only, as DumpControl asks the control for its type itself.
    CNTL_TYPE type;
    for (PPDXControl* c = rollDown->Controls()->First(type); c != NULL; c = rollDown->Controls()->Next(type))
        DumpControl(c, deeper.c_str());
}

// The error texts: string `code` of the list -8900 of a resource map.
ResFileRefNum OpenErrorTexts(char const* path)
{
    // The path has to pass through an FSRef to become the FSSpec that FSpOpenResFile takes. A
    // missing file already fails at the first step. Failure is -1 here and from FSpOpenResFile
    // too, so callers treat a number above 0 as an open map, which they must close with
    // CloseResFile.
    FSRef ref;
    FSSpec spec;
    if (FSPathMakeRef((UInt8 const*)path, &ref, NULL) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &spec, NULL) != noErr)
        return -1;
    return FSpOpenResFile(&spec, fsRdPerm);
}

// PPDErrors.rsrc in the folder of this program, where the build puts it.
std::string DefaultErrorTexts()
{
    char self[PATH_MAX];
    // readlink does not end the text with a NUL, so one byte is held back for it and set below. A
    // program at /opt/bin/ppddump gives /opt/bin/PPDErrors.rsrc.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    // An empty result tells main that there is no path to try. Main then goes on without error
    // texts.
    if (length <= 0)
        return "";
    self[length] = 0;
    char* slash = strrchr(self, '/');
    if (slash == NULL)
        return "";
    *slash = 0;
    return std::string(self) + "/PPDErrors.rsrc";
}

// The codes and texts of the current resource map, for --help.
void PrintErrorTable(char const* path)
{
    // The strings come from the resource map that is open at the time; the path serves the heading
    // alone. OpenErrorTexts must have succeeded before this is called.
    std::vector<std::string> texts;
    // Indexes in a string list start at 1, and the error code is that index. The table ends at the
    // first code for which an error is reported, so the codes in it have no gaps.
    for (SInt16 code = 1; code < 256; ++code) {
        Str255 text;
        GetIndString(text, kPPDXErrorStringsID, code);
        if (ResError() != noErr)
            break;
        // Str255 is a Pascal string: its first byte holds the length and the characters start
        // after it, without a terminating NUL. That is why the version of Printable with a length
        // is used.
        texts.push_back(Printable((char const*)text + 1, text[0]));
    }
    // A map without the list leaves the help text without an empty heading at its end.
    if (texts.empty())
        return;
    printf("\nThe error texts of %s:\n", Printable(path).c_str());
    // The vector starts at 0 and the codes at 1, so entry 0 is printed as code 1.
    for (size_t i = 0; i < texts.size(); ++i)
        printf("  %2d  %s\n", (int)i + 1, texts[i].c_str());
}

// 0 when the path names a regular file that can be opened for reading;
// otherwise prints why not and returns 2. Opened without blocking, so that
// a FIFO is refused rather than waited on.
int CheckInput(char const* path)
{
    // O_NOCTTY keeps a terminal device named by mistake from becoming the controlling terminal of
    // the process.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        fprintf(stderr, "ppddump: cannot read %s: %s\n", Printable(path).c_str(), strerror(errno));
        return 2;
    }
    // Opening a directory for reading succeeds, so the open alone is not enough; the file type is
    // checked on the descriptor, which is closed again on both outcomes. The parser later opens
    // the document by its URL.
    struct stat info;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!regular) {
        fprintf(stderr, "ppddump: %s is not a regular file\n", Printable(path).c_str());
        return 2;
    }
    return 0;
}

// The "*PCFileName" the file holds. A document whose name is refused is not
// parsed, so its name is read from a parse without the check.
std::string FileName(NUVPPD* ppd, CFURLRef url, long options)
{
    // A null name from an accepted document means that the PPD holds none, and is printed as
    // (none). Only a null name together with a refusal leads to the second parse.
    if (ppd->PCFileName() != NULL || ppd->IsValidPrinterName())
        return Or(ppd->PCFileName());
    // The null list turns the name check off, while the parse options stay those of the first
    // parse.
    NUVPPD* unchecked = new NUVPPD(url, (_PARSE_OPTIONS_)options, NULL);
    // The name is copied into a string before the document goes, because the pointer from
    // PCFileName must not be used after the delete.
    std::string name = Or(unchecked->PCFileName());
    delete unchecked;
    return name;
}

// The format must be a literal with exactly one %s, as in the four calls in main. The user's
// argument goes in as data and escaped, never as the format. The result is the exit status for
// main to return.
int UsageError(char const* format, char const* argument)
{
    fprintf(stderr, "ppddump: ");
    fprintf(stderr, format, Printable(argument).c_str());
    fprintf(stderr, "\n%s", kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> accepted;
    // Kept apart from the list of names because an empty list is not the same as no check:
    // --accept "" sets this flag and adds no name, so the document is checked against nothing.
    bool checkNames = false;
    long options = kParseAll;
    char const* path = NULL;
    char const* errorTexts = NULL;
    bool help = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        char const* arg = argv[i];
        // A single dash counts as a path, and so does everything after "--", which makes a file
        // called -x.ppd reachable.
        bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != 0;
        if (!isOption) {
            if (path != NULL)
                return UsageError("more than one PPD: %s", arg);
            path = arg;
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            // Help does not end the loop. Later arguments are still checked, and an --errors that
            // follows --help still chooses the map for the table.
            help = true;
        } else if (strcmp(arg, "--no-accept-list") == 0) {
            checkNames = false;
            accepted.clear();
        } else if (strcmp(arg, "--accept") == 0 || strcmp(arg, "--options") == 0 || strcmp(arg, "--errors") == 0) {
            if (i + 1 >= argc)
                return UsageError("%s needs a value", arg);
            // The next argument is taken whatever it looks like, so "--errors --help" names a file
            // called --help. When an option is repeated, the last --options or --errors counts,
            // while names given with --accept add up.
            char const* value = argv[++i];
            if (strcmp(arg, "--accept") == 0) {
                checkNames = true;
                if (value[0] != 0)
                    accepted.push_back(value);
            } else if (strcmp(arg, "--options") == 0) {
                char* end = NULL;
                // strtol reports overflow through errno but leaves it alone on success, so it has
                // to be cleared first.
                errno = 0;
                options = strtol(value, &end, 10);
                // "2x" fails because the end pointer stops at x, and 4 fails the range. An empty
                // value needs a test of its own, as the end pointer then stands on the terminating
                // NUL just as it does after a good number.
                if (value[0] == 0 || *end != 0 || errno != 0 || options < kParseDefault || options > kParseAll)
                    return UsageError("--options takes 0, 1, 2 or 3, not %s", value);
            } else {
                errorTexts = value;
            }
        } else {
            return UsageError("unknown option %s", arg);
        }
    }

    // The error texts are looked up while the document is parsed, so the
    // map has to be open before.
    std::string defaultTexts = errorTexts == NULL ? DefaultErrorTexts() : "";
    // This may point into defaultTexts, so that string has to stay alive and unchanged for as long
    // as the path is used, down to the warning near the end.
    char const* textsPath = errorTexts != NULL ? errorTexts : defaultTexts.c_str();
    ResFileRefNum texts = textsPath[0] != 0 ? OpenErrorTexts(textsPath) : -1;
    // A map the user named must open, but the default one may be missing: the dump then goes ahead
    // with (none) for texts. With --help even a named map may fail, and only the table is left
    // out.
    if (texts <= 0 && errorTexts != NULL && !help) {
        fprintf(stderr, "ppddump: cannot open the resource map %s\n", Printable(errorTexts).c_str());
        return 2;
    }

    if (help) {
        fputs(kUsage, stdout);
        fputs("\n", stdout);
        fputs(kHelp, stdout);
        if (texts > 0)
            PrintErrorTable(textsPath);
        if (texts > 0)
            CloseResFile(texts);
        return 0;
    }
    // Tested after help, so that --help needs no PPD. The usage goes to standard error here, as
    // this is an error and not an answer.
    if (path == NULL) {
        fputs(kUsage, stderr);
        if (texts > 0)
            CloseResFile(texts);
        return 2;
    }
    int unusable = CheckInput(path);
    if (unusable != 0) {
        if (texts > 0)
            CloseResFile(texts);
        return unusable;
    }
    // The last argument says that the path is not a directory, which CheckInput has made sure of.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path,
                                                           (CFIndex)strlen(path), false);
    // Each string created here is owned by this vector. The array retains its members through the
    // type callbacks, so both the array and the strings have to be released at the end.
    std::vector<CFStringRef> names;
    for (std::string const& name : accepted)
        names.push_back(CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8));
    // A null list means no check, while an array with no members means that a check is made
    // against no names.
    CFArrayRef list = checkNames ? CFArrayCreate(kCFAllocatorDefault, (void const**)names.data(),
                                                 (CFIndex)names.size(), &kCFTypeArrayCallBacks)
                                 : NULL;

    NUVPPD* ppd = new NUVPPD(url, (_PARSE_OPTIONS_)options, list);
    NUVPPD::Options(kDisplayAll);

    printf("file %s\n", Printable(path).c_str());
    printf("valid ppd=%d printer name=%d\n", ppd->IsValidPPD() ? 1 : 0, ppd->IsValidPrinterName() ? 1 : 0);
    printf("PCFileName=%s ModelName=%s LanguageVersion=%s LanguageEncoding=%s\n", FileName(ppd, url, options).c_str(),
           Or(ppd->ModelName()).c_str(), Or(ppd->LanguageVersion()).c_str(), Or(ppd->LanguageEncoding()).c_str());

    // The collections can be null, so each is tested before its walk. They keep their own
    // position, as Next takes no place to continue from; a loop body must not start a second walk
    // over the collection it is in.
    if (ppd->GetProperties() != NULL) {
        for (PPDXProperty* page = ppd->GetProperties()->First(); page != NULL; page = ppd->GetProperties()->Next()) {
            printf("page %s \"%s\" visible=%d printprop=%d app=%d\n", Or(page->Keyword()).c_str(),
                   Text(page->CFStringUserName()).c_str(), page->IsVisible() ? 1 : 0, page->ShowInPrintProp() ? 1 : 0,
                   page->ShowInApp() ? 1 : 0);
            PPDXScrollPane* pane = page->GetScrollDown();
            // The page line has already been printed, so a page without a scroll pane still
            // appears in the dump.
            if (pane == NULL)
                continue;
            printf("  scrollpane %s \"%s\"\n", Or(pane->Keyword()).c_str(), Text(pane->CFStringUserName()).c_str());
            for (PPDXGroup* g = pane->RollDowns()->First(); g != NULL; g = pane->RollDowns()->Next()) {
                printf("    rolldown %s \"%s\"\n", Or(g->Keyword()).c_str(), Text(g->CFStringUserName()).c_str());
                // A group in the pane that is not a roll-down gets its heading line but no
                // controls.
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
            printf("group %s %s \"%s\" visible=%d parent=%s\n", kind, Or(g->Keyword()).c_str(),
                   Text(g->CFStringUserName()).c_str(), g->IsVisible() ? 1 : 0,
                   parent ? Or(parent->Keyword()).c_str() : "-");
        }
    }
    if (ppd->GetControls() != NULL) {
        CNTL_TYPE type;
        // This is a flat list of the document's controls without indentation, beside the nested
        // listing under the pages. The parent= field links a control here to its group.
        for (PPDXControl* c = ppd->GetControls()->First(type); c != NULL; c = ppd->GetControls()->Next(type))
            DumpControl(c, "");
    }
    if (ppd->GetShortcuts() != NULL) {
        for (PPDXPopupControl* p = ppd->GetShortcuts()->First(); p != NULL; p = ppd->GetShortcuts()->Next())
            printf("shortcut %s\n", Or(p->Keyword()).c_str());
    }
    // Printed even when there are no shortcuts or no collection, so a script can count on finding
    // the line.
    printf("shortcuts=%u\n", ppd->GetShortcuts() != NULL ? (unsigned)ppd->GetShortcuts()->Count() : 0u);
    bool unreadable = false;
    if (ppd->GetErrors() != NULL) {
        for (PPDXErrorObj* e = ppd->GetErrors()->First(); e != NULL; e = ppd->GetErrors()->Next()) {
            // A present text is quoted and a missing one is the bare (none), as in Code. The
            // quotes are added here because Or does not give them.
            char const* description = e->Description();
            std::string text = description != NULL ? "\"" + Printable(description) + "\"" : "(none)";
            printf("error %d%s keyword=%s text=%s\n", (int)e->Code(), e->IsFatal() ? " fatal" : "",
                   Or(e->Keyword(), "-").c_str(), text.c_str());
            // This code has its own flag because a file that cannot be read ends in status 2,
            // whereas other parse errors are judged by the document's validity.
            if (e->Code() == kPPDXErrCannotReadFile)
                unreadable = true;
        }
    }
    // The warning appears only when there were errors whose texts would have been of use. It goes
    // to standard error, so the dump on standard output keeps its form.
    if (texts <= 0 && ppd->GetErrors() != NULL && !ppd->GetErrors()->Empty())
        fprintf(stderr, "ppddump: no error texts: %s cannot be opened (see --errors)\n",
                textsPath[0] != 0 ? Printable(textsPath).c_str() : "PPDErrors.rsrc");
    // An unreadable file comes before the other tests. A valid document with a refused name gives
    // 1, the same as an invalid document. The value is worked out here because the document is
    // deleted next.
    int status = unreadable ? 2 : (ppd->IsValidPPD() && ppd->IsValidPrinterName()) ? 0 : 1;
    // The document goes first, before the list and the URL it was built from are released.
    delete ppd;
    if (list != NULL)
        CFRelease(list);
    for (CFStringRef name : names)
        CFRelease(name);
    if (url != NULL)
        CFRelease(url);
    if (texts > 0)
        CloseResFile(texts);
    return status;
}
