#include "HostSession.h"

#include <Harness/Harness.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <sstream>

namespace {

// The print dialog's sheet: room for a 525 x 200 pane and the dialog's own
// controls around it.
const Rect kDialogBounds = { 0, 0, 320, 600 };
const Rect kUserPaneBounds = { 60, 30, 260, 570 };

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// "SIG:ID" into a signature and a number; the signature keeps its spaces.
bool ParseControlID(const std::string& text, OSType& signature, SInt32& id)
{
    size_t colon = text.rfind(':');
    if (colon != 4)
        return false;
    signature = 0;
    for (size_t i = 0; i < 4; i++)
        signature = (signature << 8) | (unsigned char)text[i];
    char* end = NULL;
    long value = strtol(text.c_str() + 5, &end, 10);
    if (end == text.c_str() + 5 || *end != 0)
        return false;
    id = (SInt32)value;
    return true;
}

}  // namespace

HostSession::HostSession(const HostOptions& options)
    : mOptions(options), mSession(NULL), mDialog(NULL), mUserPane(NULL), mCommandHandler(NULL), mValid(false)
{
    if (!options.ppd.empty() && !FileExists(options.ppd)) {
        mError = "cannot read the PPD " + options.ppd;
        return;
    }
    PMOrientation orientation = options.orientation == "landscape" ? kPMLandscape : kPMPortrait;
    OSStatus status = HarnessCreatePrintSession(options.printer.c_str(), options.ppd.empty() ? NULL : options.ppd.c_str(),
                                                options.deviceURI.c_str(), orientation, &mSession);
    if (status != noErr) {
        mError = "cannot make a print session (status " + std::to_string(status) + ")";
        return;
    }
    if (!options.settings.empty() && FileExists(options.settings)) {
        status = HarnessLoadPrintSettings(mSession, options.settings.c_str());
        if (status != noErr) {
            mError = "cannot load the print settings " + options.settings + " (status " + std::to_string(status) + ")";
            return;
        }
    }

    status = CreateNewWindow(kDocumentWindowClass, 0, &kDialogBounds, &mDialog);
    if (status == noErr)
        status = CreateUserPaneControl(mDialog, &kUserPaneBounds, kControlSupportsEmbedding, &mUserPane);
    if (status != noErr) {
        mError = "cannot make the dialog window (status " + std::to_string(status) + ")";
        return;
    }
    SetWindowTitleWithCFString(mDialog, CFSTR("Print"));
    ShowWindow(mDialog);
    mValid = true;
}

HostSession::~HostSession()
{
    if (mCommandHandler != NULL)
        RemoveEventHandler(mCommandHandler);
    if (mDialog != NULL)
        DisposeWindow(mDialog);
    if (mSession != NULL)
        PMRelease(mSession);
}

bool HostSession::PlayActions(const std::vector<std::string>& actions)
{
    for (const std::string& action : actions) {
        if (!PlayAction(action)) {
            fprintf(stderr, "pdehost: action failed: %s\n", action.c_str());
            return false;
        }
        HarnessPumpOnce();
    }
    return true;
}

namespace {

// Commands the pane's window or the application saw, for "wait".
std::vector<UInt32> gSeenCommands;

OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void*)
{
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) == noErr)
        gSeenCommands.push_back(command.commandID);
    return eventNotHandledErr;
}

struct WaitFor {
    UInt32 command;
};

Boolean CommandSeen(void* context)
{
    UInt32 wanted = static_cast<WaitFor*>(context)->command;
    for (UInt32 seen : gSeenCommands)
        if (seen == wanted)
            return true;
    return false;
}

bool ParseFourChars(const std::string& text, UInt32& code)
{
    if (text.size() != 4)
        return false;
    code = 0;
    for (char c : text)
        code = (code << 8) | (unsigned char)c;
    return true;
}

// Splits "SIG:ID rest": the signature is the four characters before the
// colon and may hold spaces.
bool SplitTarget(const std::string& text, ControlRef& control, std::string& rest)
{
    if (text.size() < 6 || text[4] != ':')
        return false;
    size_t end = text.find(' ', 5);
    std::string target = text.substr(0, end);
    rest = end == std::string::npos ? "" : text.substr(end + 1);
    OSType signature = 0;
    SInt32 id = 0;
    if (!ParseControlID(target, signature, id))
        return false;
    control = HarnessFindControlAnywhere(signature, id, NULL);
    if (control == NULL) {
        fprintf(stderr, "pdehost: no control %s\n", target.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool HostSession::PlayAction(const std::string& action)
{
    if (mCommandHandler == NULL) {
        static const EventTypeSpec kCommand[] = { { kEventClassCommand, kEventCommandProcess } };
        InstallEventHandler(GetApplicationEventTarget(), NewEventHandlerUPP(RecordCommand), 1, kCommand, NULL,
                            &mCommandHandler);
    }

    size_t space = action.find(' ');
    std::string verb = action.substr(0, space);
    std::string args = space == std::string::npos ? "" : action.substr(space + 1);
    printf("do: %s\n", action.c_str());

    ControlRef control = NULL;
    std::string rest;
    OSStatus status = noErr;
    if (verb == "click") {
        if (!SplitTarget(args, control, rest))
            return false;
        status = HarnessClickControl(control);
    } else if (verb == "select") {
        if (!SplitTarget(args, control, rest) || rest.empty())
            return false;
        status = HarnessSelectItem(control, (SInt32)atol(rest.c_str()));
    } else if (verb == "focus") {
        if (!SplitTarget(args, control, rest))
            return false;
        status = HarnessFocusControl(control);
    } else if (verb == "type") {
        if (!SplitTarget(args, control, rest))
            return false;
        status = HarnessTypeText(control, rest.c_str());
    } else if (verb == "key") {
        SInt16 code = HarnessKeyCharCode(args.c_str());
        if (code < 0)
            return false;
        status = HarnessPressKey(NULL, code);
    } else if (verb == "hold") {
        std::istringstream words;
        if (!SplitTarget(args, control, rest))
            return false;
        words.str(rest);
        int part = 0;
        double seconds = 0;
        if (!(words >> part >> seconds))
            return false;
        status = HarnessHoldControlPart(control, (ControlPartCode)part, seconds);
    } else if (verb == "paste") {
        status = HarnessPaste(args.c_str());
    } else if (verb == "answer") {
        HarnessScriptAlertAnswer((DialogItemIndex)atoi(args.c_str()));
        return true;
    } else if (verb == "advance") {
        HarnessAdvanceClock(atof(args.c_str()));
        HarnessPumpOnce();
        return true;
    } else if (verb == "wait") {
        WaitFor wait = { 0 };
        if (!ParseFourChars(args, wait.command))
            return false;
        if (!HarnessPumpUntil(CommandSeen, &wait, 30.0)) {
            fprintf(stderr, "pdehost: no command '%s' within 30 seconds\n", args.c_str());
            return false;
        }
        return true;
    } else {
        fprintf(stderr, "pdehost: unknown action \"%s\"\n", verb.c_str());
        return false;
    }
    // The pane's handlers answer -9874 for what they leave to the dialog:
    // that is not a failure of the action.
    if (status != noErr && status != eventNotHandledErr) {
        fprintf(stderr, "pdehost: %s answered %d\n", verb.c_str(), (int)status);
        return false;
    }
    return true;
}

void HostSession::FitToPane()
{
    // The print dialog grows to hold whatever the pane made of its user pane.
    Rect pane, content;
    GetControlBounds(mUserPane, &pane);
    if (GetWindowBounds(mDialog, kWindowContentRgn, &content) != noErr)
        return;
    SInt16 height = (SInt16)(pane.bottom + kDialogBounds.bottom - kUserPaneBounds.bottom);
    SInt16 width = (SInt16)(pane.right + kDialogBounds.right - kUserPaneBounds.right);
    if (height > content.bottom - content.top || width > content.right - content.left) {
        if (height > content.bottom - content.top)
            content.bottom = (SInt16)(content.top + height);
        if (width > content.right - content.left)
            content.right = (SInt16)(content.left + width);
        SetWindowBounds(mDialog, kWindowContentRgn, &content);
    }
}

bool HostSession::Render(const std::string& path)
{
    HarnessPumpOnce();
    FitToPane();
    OSStatus status = HarnessRenderWindow(mDialog, path.c_str());
    if (status != noErr) {
        fprintf(stderr, "pdehost: cannot render to %s (status %d)\n", path.c_str(), (int)status);
        return false;
    }
    printf("rendered: %s\n", path.c_str());
    return true;
}

void HostSession::ReportJob(CFStringRef bundleID)
{
    PMTicketRef ticket = NULL;
    if (HarnessGetPrintSettingsTicket(mSession, &ticket) != noErr || ticket == NULL) {
        printf("print settings: (no ticket)\n");
        return;
    }
    printf("print settings:\n");
    fflush(stdout);
    HarnessPrintTicketItems(ticket, stdout);
    fflush(stdout);

    // The PostScript-data file that the print filter will read.
    CFMutableStringRef key = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppend(key, CFSTR("NUV.PSData."));
    CFStringAppend(key, bundleID);
    CFStringRef path = NULL;
    OSStatus status = PMTicketGetCFString(ticket, kPMTopLevel, kPMTopLevel, key, &path);
    CFRelease(key);
    if (status != noErr || path == NULL) {
        printf("PostScript data: (none)\n");
        return;
    }
    char file[1024];
    if (!CFStringGetCString(path, file, sizeof(file), kCFStringEncodingUTF8)) {
        printf("PostScript data: (unreadable path)\n");
        return;
    }
    printf("PostScript data: %s\n", file);
    PrintPostScriptData(file);
}

void HostSession::PrintPostScriptData(const char* file)
{
    FILE* in = fopen(file, "rb");
    if (in == NULL) {
        printf("  (cannot open the file)\n");
        return;
    }
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), in)) > 0)
        bytes.append(chunk, got);
    fclose(in);

    CFDataRef data = CFDataCreate(kCFAllocatorDefault, (const UInt8*)bytes.data(), (CFIndex)bytes.size());
    CFStringRef error = NULL;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, &error);
    CFRelease(data);
    if (error != NULL)
        CFRelease(error);
    if (list == NULL || CFGetTypeID(list) != CFArrayGetTypeID()) {
        printf("  (not a property-list array)\n");
        if (list != NULL)
            CFRelease(list);
        return;
    }
    // The root array alternates the site number and the entry's bytes.
    CFArrayRef entries = (CFArrayRef)list;
    CFIndex count = CFArrayGetCount(entries);
    for (CFIndex i = 0; i + 1 < count; i += 2) {
        CFTypeRef site = CFArrayGetValueAtIndex(entries, i);
        CFTypeRef value = CFArrayGetValueAtIndex(entries, i + 1);
        SInt32 number = 0;
        if (CFGetTypeID(site) != CFNumberGetTypeID() || !CFNumberGetValue((CFNumberRef)site, kCFNumberSInt32Type, &number)
            || CFGetTypeID(value) != CFDataGetTypeID()) {
            printf("  (malformed entry %ld)\n", (long)(i / 2));
            continue;
        }
        std::string text((const char*)CFDataGetBytePtr((CFDataRef)value), (size_t)CFDataGetLength((CFDataRef)value));
        printf("  [%d] %s", (int)number, text.c_str());
        if (text.empty() || text[text.size() - 1] != '\n')
            printf("\n");
    }
    if (count % 2 != 0)
        printf("  (odd number of items)\n");
    CFRelease(list);
}

bool HostSession::SaveSettings()
{
    if (mOptions.settings.empty())
        return true;
    OSStatus status = HarnessSavePrintSettings(mSession, mOptions.settings.c_str());
    if (status != noErr) {
        fprintf(stderr, "pdehost: cannot save the print settings to %s (status %d)\n", mOptions.settings.c_str(), (int)status);
        return false;
    }
    return true;
}
