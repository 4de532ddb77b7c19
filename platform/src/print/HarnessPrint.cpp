// The print dialog's side of a session: building one for a printer, keeping
// the print settings between runs, listing a ticket's items.
#include <Harness/HarnessPrint.h>

#include "posix/RegularFile.h"
#include "print/PrintSession.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A saved ticket larger than this is not a ticket the host wrote.
const long kMaxTicketFileSize = 64L * 1024 * 1024;

// Returns a new reference that the caller releases, or NULL when the bytes are not valid UTF-8 or
// memory runs out. The text must not be NULL.
CFStringRef CreateUTF8String(const char* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Joins the path to the current directory without tidying it: with "/home/u" as the current
// directory, "drv/a.ppd" becomes "/home/u/drv/a.ppd" and "../a.ppd" becomes "/home/u/../a.ppd".
// The path must not be NULL.
std::string AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return path;
    std::vector<char> cwd(4096);
    // With no usable current directory (removed, or its name longer than the buffer) the path goes
    // back as it was given, still relative.
    if (getcwd(cwd.data(), cwd.size()) == NULL)
        return path;
    return std::string(cwd.data()) + "/" + path;
}

// Sets a system item on a fresh ticket; releases the value.
OSStatus SetSystemItem(PMTicketRef ticket, const char* key, CFTypeRef value)
{
    // Callers pass the result of a Create call straight in, so a NULL value stands for a failed
    // creation and is reported here once for all of them.
    if (value == NULL)
        return memFullErr;
    CFStringRef keyString = CreateUTF8String(key);
    CFStringRef client = CreateUTF8String(kPMPrintingManagerClientIDStr);
    OSStatus status = (keyString == NULL || client == NULL) ? memFullErr
                                                            : PMTicketSetItem(ticket, client, keyString, value, kPMUnlocked);
    if (keyString != NULL)
        CFRelease(keyString);
    if (client != NULL)
        CFRelease(client);
    // The value's reference is given up whether or not the item was set, so a caller must not
    // release or use it after the call.
    CFRelease(value);
    return status;
}

// Creates a ticket of the type and hands it to the session under sessionKey. On success the caller
// may go on using *ticket but holds nothing to release; on any failure *ticket is NULL.
OSStatus CreateTicketInSession(PMPrintSession session, const char* type, const char* sessionKey, PMTicketRef* ticket)
{
    *ticket = NULL;
    CFStringRef typeString = CreateUTF8String(type);
    CFStringRef keyString = CreateUTF8String(sessionKey);
    OSStatus status = memFullErr;
    if (typeString != NULL && keyString != NULL) {
        status = PMTicketCreate(kCFAllocatorDefault, typeString, ticket);
        if (status == noErr) {
            status = NUVPrintSessionAdoptTicket(session, keyString, *ticket);
            if (status != noErr) {
                // A ticket that the session did not adopt still belongs to this function, so it is
                // released here and the pointer cleared before the caller can see it.
                PMTicketRelease(*ticket);
                *ticket = NULL;
            }
        }
    }
    if (typeString != NULL)
        CFRelease(typeString);
    if (keyString != NULL)
        CFRelease(keyString);
    return status;
}

// Fills a fresh session in two stages: first the printer, then the three tickets with the items
// known at this point. A failure returns at once and leaves what was already attached in place, so
// the caller has to release the whole session, as HarnessCreatePrintSession does.
OSStatus BuildSession(PMPrintSession session, const char* printerName, const char* ppdPath, const char* deviceURI,
                      PMOrientation orientation)
{
    // An empty path or URI means none, as NULL does.
    if (ppdPath != NULL && ppdPath[0] == 0)
        ppdPath = NULL;
    if (deviceURI != NULL && deviceURI[0] == 0)
        deviceURI = NULL;
    OpaquePMPrinter* printer = new OpaquePMPrinter();
    OSStatus status = noErr;
    std::string absolutePPD;
    // Each step from here to the hand-over runs only while status is noErr, so that every failure
    // still reaches the one CFRelease of the printer below.
    if (printerName != NULL && (printer->mName = CreateUTF8String(printerName)) == NULL)
        status = bdNamErr;
    if (status == noErr && ppdPath != NULL) {
        // Kept beyond this block because the printer info ticket records the same absolute path
        // further down; a later change of the current directory then does not alter what it names.
        absolutePPD = AbsolutePath(ppdPath);
        printer->mPPDURL = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (const UInt8*)absolutePPD.c_str(),
                                                                   (CFIndex)absolutePPD.size(), false);
        if (printer->mPPDURL == NULL)
            status = bdNamErr;
    }
    if (status == noErr && deviceURI != NULL) {
        CFStringRef uriString = CreateUTF8String(deviceURI);
        if (uriString != NULL) {
            printer->mDeviceURI = CFURLCreateWithString(kCFAllocatorDefault, uriString, NULL);
            CFRelease(uriString);
        }
        // One check answers both failures: a URI that is not valid UTF-8 and one that CFURL cannot
        // parse.
        if (printer->mDeviceURI == NULL)
            status = paramErr;
    }
    if (status == noErr)
        status = NUVPrintSessionSetPrinter(session, printer);
    // Gives up this function's own reference on success and failure alike; the printer is not
    // touched after this.
    CFRelease(printer);
    if (status != noErr)
        return status;

    PMTicketRef settings = NULL;
    PMTicketRef info = NULL;
    PMTicketRef format = NULL;
    // The print settings ticket gets no items here. It only has to exist in the session, because
    // saving and loading look it up there.
    status = CreateTicketInSession(session, kPMPrintSettingsTicketTypeStr, kPDE_PMPrintSettingsRefStr, &settings);
    if (status == noErr)
        status = CreateTicketInSession(session, kPMPrinterInfoTicketTypeStr, kPDE_PMPrinterInfoRefStr, &info);
    if (status == noErr)
        status = CreateTicketInSession(session, kPMPageFormatTicketTypeStr, kPDE_PMPageFormatRefStr, &format);
    if (status != noErr)
        return status;

    // The same path goes in under two keys, each with a string of its own, since SetSystemItem
    // releases the value it is given.
    if (ppdPath != NULL) {
        status = SetSystemItem(info, kPMCompiledPPDKeyStr, CreateUTF8String(absolutePPD.c_str()));
        if (status == noErr)
            status = SetSystemItem(info, kPMDescriptionFileKeyStr, CreateUTF8String(absolutePPD.c_str()));
    }
    if (status == noErr && printerName != NULL)
        status = SetSystemItem(info, kPMPrinterLongNameKeyStr, CreateUTF8String(printerName));
    if (status == noErr) {
        // CFNumberCreate reads four bytes through the pointer for kCFNumberSInt32Type, so the
        // orientation is copied into a variable of exactly that width first.
        SInt32 value = orientation;
        status = SetSystemItem(format, kPMOrientationKeyStr, CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value));
    }
    return status;
}

// The session stores a ticket as a number under its key, and PMTicketFromSessionData turns that
// number back into the ticket. Nothing is retained for the caller: the ticket stays the session's,
// and the save and load functions below do not release it.
OSStatus GetSessionTicket(PMPrintSession session, const char* key, PMTicketRef* ticket)
{
    if (ticket == NULL)
        return paramErr;
    *ticket = NULL;
    CFStringRef keyString = CreateUTF8String(key);
    if (keyString == NULL)
        return memFullErr;
    CFTypeRef data = NULL;
    OSStatus status = PMSessionGetDataFromSession(session, keyString, &data);
    CFRelease(keyString);
    if (status != noErr)
        return status;
    return PMTicketFromSessionData((CFNumberRef)data, ticket);
}

// Writes the bytes to a new file beside the path and renames it over the path.
OSStatus WriteFileReplacing(const char* path, const UInt8* bytes, size_t length)
{
    // Only a regular file is replaced: a rename over a device node, a FIFO or
    // a symbolic link would put a settings file where the system keeps
    // something else, and a directory cannot take it.
    struct stat target;
    // lstat looks at the entry itself, so a symbolic link is seen as a link and refused instead of
    // being judged by its target. A missing entry is fine: the file is then created.
    if (lstat(path, &target) == 0) {
        if (!S_ISREG(target.st_mode))
            return wrPermErr;
    } else if (errno != ENOENT) {
        return errno == ENOTDIR ? dirNFErr : ioErr;
    }
    // The temporary file lies in the same directory because rename cannot cross file systems;
    // "/a/set.xml" is written as "/a/set.xml." plus six characters chosen by mkstemp. The copy
    // into a vector gives mkstemp the writable, NUL-terminated buffer it needs.
    std::string temp = std::string(path) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    // ENOENT here means that the directory is missing, since lstat gives the same error for a
    // missing file and a missing directory and let both through.
    if (fd < 0)
        return errno == ENOENT ? dirNFErr : ioErr;
    size_t written = 0;
    while (written < length) {
        // write may take fewer bytes than asked, so the loop continues from the count reached. Any
        // error but EINTR ends it early, and the comparison with length below then turns that into
        // a failure.
        ssize_t n = write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += (size_t)n;
    }
    // The data is forced to disk before the rename, so that the path does not come to name a file
    // whose contents were still unwritten.
    bool ok = written == length && fsync(fd) == 0;
    // mkstemp makes the file private; a saved ticket is an ordinary file.
    fchmod(fd, 0644);
    if (close(fd) != 0)
        ok = false;
    // Until the rename succeeds the old file at the path is untouched; a failure removes only the
    // temporary file.
    if (!ok || rename(name.data(), path) != 0) {
        unlink(name.data());
        return ioErr;
    }
    return noErr;
}

// Only a regular file is read: a folder, a FIFO or a device named here is
// refused unopened, as no settings file.
OSStatus ReadWholeFile(const char* path, std::vector<UInt8>& bytes)
{
    // A file of exactly 64 MiB (67108864 bytes) is still read; one byte more comes back as EFBIG.
    // On failure the reader leaves bytes empty.
    int error = posixfiles::ReadRegularFile(path, bytes, (size_t)kMaxTicketFileSize);
    if (error == 0)
        return noErr;
    if (error == ENOENT)
        return fnfErr;
    if (error == EISDIR || error == ENODEV || error == EFBIG)
        return kPMInvalidValue;
    return error == ENOMEM ? (OSStatus)memFullErr : (OSStatus)ioErr;
}

// ---- Listing ---------------------------------------------------------------

std::string UTF8(CFStringRef s)
{
    return NUVCFStringToUTF8(s);
}

// The value must not be NULL, as CFGetTypeID needs an object. A number is named by how it is
// stored: 2.0 kept as a double is "real" although Format prints it as "2".
const char* TypeName(CFTypeRef value)
{
    CFTypeID t = CFGetTypeID(value);
    if (t == CFStringGetTypeID())
        return "string";
    if (t == CFNumberGetTypeID())
        return CFNumberIsFloatType((CFNumberRef)value) ? "real" : "integer";
    if (t == CFBooleanGetTypeID())
        return "boolean";
    if (t == CFDataGetTypeID())
        return "data";
    if (t == CFDateGetTypeID())
        return "date";
    if (t == CFArrayGetTypeID())
        return "array";
    if (t == CFDictionaryGetTypeID())
        return "dictionary";
    return "unknown";
}

// Declared ahead because CollectEntry and Format call each other for nested dictionaries.
std::string Format(CFTypeRef value, int depth);

// Gathers a dictionary's entries for Format, since CFDictionaryApplyFunction hands its callback a
// single context pointer.
struct DictionaryEntries {
    // The values are borrowed from the dictionary and not retained, so the list must not outlive
    // it.
    std::vector<std::pair<std::string, CFTypeRef>> entries;
    // The depth of the dictionary itself; its keys and values are formatted one level deeper.
    int depth;
};

// A key that is not a string is formatted like a value, so that every entry has a name to sort and
// print by.
void CollectEntry(const void* key, const void* value, void* context)
{
    DictionaryEntries* d = static_cast<DictionaryEntries*>(context);
    std::string name = NUVPrintIsString(key) ? UTF8((CFStringRef)key) : Format(key, d->depth + 1);
    d->entries.push_back(std::make_pair(name, (CFTypeRef)value));
}

// Turns a property list value into one line of text, calling itself for containers with depth one
// higher. An array of 1 and 2 gives "(1, 2)"; a dictionary with b = 1 and that array under a gives
// "{a = (1, 2); b = 1; }".
std::string Format(CFTypeRef value, int depth)
{
    if (value == NULL)
        return "(null)";
    // Property lists from a file are finite, but keep output bounded anyway.
    if (depth > 32)
        return "...";
    CFTypeID t = CFGetTypeID(value);
    char buffer[64];
    if (t == CFStringGetTypeID())
        return UTF8((CFStringRef)value);
    if (t == CFNumberGetTypeID()) {
        if (CFNumberIsFloatType((CFNumberRef)value)) {
            double d = 0;
            CFNumberGetValue((CFNumberRef)value, kCFNumberFloat64Type, &d);
            // %g keeps six significant digits, so 0.1234567 is listed as 0.123457; the text is for
            // reading, not for restoring the value.
            snprintf(buffer, sizeof buffer, "%g", d);
        } else {
            SInt64 n = 0;
            CFNumberGetValue((CFNumberRef)value, kCFNumberSInt64Type, &n);
            snprintf(buffer, sizeof buffer, "%lld", (long long)n);
        }
        return buffer;
    }
    if (t == CFBooleanGetTypeID())
        return CFBooleanGetValue((CFBooleanRef)value) ? "true" : "false";
    if (t == CFDataGetTypeID()) {
        snprintf(buffer, sizeof buffer, "<%ld bytes>", (long)CFDataGetLength((CFDataRef)value));
        return buffer;
    }
    if (t == CFDateGetTypeID()) {
        // Seconds since the start of 2001 GMT, the Core Foundation reference date.
        snprintf(buffer, sizeof buffer, "%.3f", CFDateGetAbsoluteTime((CFDateRef)value));
        return buffer;
    }
    if (t == CFArrayGetTypeID()) {
        std::string out = "(";
        CFIndex count = CFArrayGetCount((CFArrayRef)value);
        for (CFIndex i = 0; i < count; ++i) {
            if (i > 0)
                out += ", ";
            out += Format(CFArrayGetValueAtIndex((CFArrayRef)value, i), depth + 1);
        }
        return out + ")";
    }
    if (t == CFDictionaryGetTypeID()) {
        DictionaryEntries d;
        d.depth = depth;
        CFDictionaryApplyFunction((CFDictionaryRef)value, CollectEntry, &d);
        // CFDictionary promises no order for its entries; sorting by name keeps the listing the
        // same from run to run.
        std::sort(d.entries.begin(), d.entries.end(),
                  [](const std::pair<std::string, CFTypeRef>& a, const std::pair<std::string, CFTypeRef>& b) {
                      return a.first < b.first;
                  });
        std::string out = "{";
        for (auto& entry : d.entries)
            out += entry.first + " = " + Format(entry.second, depth + 1) + "; ";
        return out + "}";
    }
    return "?";
}

struct PrintContext {
    FILE* out;
};

// The HarnessTicketItemProc behind HarnessPrintTicketItems; context must be a PrintContext. An
// integer item with value 2 comes out as its key, its client in brackets, then "integer: 2", with
// " (locked)" added when it is locked.
void PrintItem(const char* key, const char* client, const char* type, const char* value, Boolean locked, void* context)
{
    FILE* out = static_cast<PrintContext*>(context)->out;
    fprintf(out, "%s [%s] %s: %s%s\n", key, client, type, value, locked ? " (locked)" : "");
}

} // namespace

// *outSession is set only once the session is complete. On every failure it stays NULL (unless
// outSession itself is NULL), and a half-built session is released here.
OSStatus HarnessCreatePrintSession(const char* printerName, const char* ppdPath, const char* deviceURI,
                                   PMOrientation orientation, PMPrintSession* outSession)
{
    if (outSession == NULL)
        return paramErr;
    *outSession = NULL;
    // The orientations are consecutive numbers from kPMPortrait to kPMReverseLandscape, so two
    // comparisons cover them. Checking first means that nothing has to be undone.
    if (orientation < kPMPortrait || orientation > kPMReverseLandscape)
        return paramErr;
    PMPrintSession session = NULL;
    OSStatus status = PMCreateSession(&session);
    if (status != noErr)
        return status;
    status = BuildSession(session, printerName, ppdPath, deviceURI, orientation);
    if (status != noErr) {
        PMRelease(session);
        return status;
    }
    *outSession = session;
    return noErr;
}

OSStatus HarnessGetPrintSettingsTicket(PMPrintSession session, PMTicketRef* ticket)
{
    return GetSessionTicket(session, kPDE_PMPrintSettingsRefStr, ticket);
}

OSStatus HarnessGetPrinterInfoTicket(PMPrintSession session, PMTicketRef* ticket)
{
    return GetSessionTicket(session, kPDE_PMPrinterInfoRefStr, ticket);
}

OSStatus HarnessGetPageFormatTicket(PMPrintSession session, PMTicketRef* ticket)
{
    return GetSessionTicket(session, kPDE_PMPageFormatRefStr, ticket);
}

OSStatus HarnessSavePrintSettings(PMPrintSession session, const char* path)
{
    if (path == NULL || path[0] == 0)
        return paramErr;
    PMTicketRef ticket = NULL;
    OSStatus status = HarnessGetPrintSettingsTicket(session, &ticket);
    if (status != noErr)
        return status;
    CFDataRef xml = NULL;
    status = PMTicketCreateXMLData(ticket, &xml);
    if (status != noErr)
        return status;
    // The ticket is turned into XML completely before the file is touched, so a ticket that cannot
    // be written out leaves an earlier saved file as it was.
    status = WriteFileReplacing(path, CFDataGetBytePtr(xml), (size_t)CFDataGetLength(xml));
    CFRelease(xml);
    return status;
}

// Loads into the settings ticket the session already has instead of putting a new one in its
// place, so a ticket pointer obtained earlier still refers to the session's settings. A file that
// cannot be read leaves the ticket unchanged.
OSStatus HarnessLoadPrintSettings(PMPrintSession session, const char* path)
{
    if (path == NULL || path[0] == 0)
        return paramErr;
    PMTicketRef ticket = NULL;
    OSStatus status = HarnessGetPrintSettingsTicket(session, &ticket);
    if (status != noErr)
        return status;
    std::vector<UInt8> bytes;
    status = ReadWholeFile(path, bytes);
    if (status != noErr)
        return status;
    CFDataRef xml = CFDataCreate(kCFAllocatorDefault, bytes.data(), (CFIndex)bytes.size());
    if (xml == NULL)
        return memFullErr;
    status = PMTicketLoadXMLData(ticket, xml);
    CFRelease(xml);
    return status;
}

// Calls proc once for each item it can read. The keys are copied first, but each item is looked up
// in its own turn, so the listing is not one snapshot of the ticket.
OSStatus HarnessListTicketItems(PMTicketRef ticket, HarnessTicketItemProc proc, void* context)
{
    if (proc == NULL)
        return paramErr;
    CFArrayRef keys = NULL;
    OSStatus status = PMTicketCopyItemKeys(ticket, &keys);
    if (status != noErr)
        return status;
    CFIndex count = CFArrayGetCount(keys);
    for (CFIndex i = 0; i < count; ++i) {
        CFStringRef key = (CFStringRef)CFArrayGetValueAtIndex(keys, i);
        std::string keyText, clientText, typeText, valueText;
        Boolean locked = false;
        {
            // Held across the reads so that the values stay alive meanwhile.
            std::lock_guard<std::recursive_mutex> lock(NUVPrintLock());
            CFTypeRef value = NULL;
            CFStringRef client = NULL;
            // An item that can no longer be read, such as one removed since the keys were copied,
            // is skipped without ending the listing; leaving the block this way also releases the
            // lock.
            if (PMTicketGetItem(ticket, kPMTopLevel, kPMTopLevel, key, &value) != noErr
                || PMTicketGetItemClient(ticket, key, &client) != noErr)
                continue;
            PMTicketGetLockedState(ticket, kPMTopLevel, kPMTopLevel, key, &locked);
            keyText = UTF8(key);
            clientText = UTF8(client);
            typeText = TypeName(value);
            valueText = Format(value, 0);
        }
        // Called with the lock released, on copies of the texts, so a slow proc does not hold up
        // other threads. The pointers are valid only during the call; a proc that keeps a text
        // must copy it.
        proc(keyText.c_str(), clientText.c_str(), typeText.c_str(), valueText.c_str(), locked, context);
    }
    CFRelease(keys);
    return noErr;
}

OSStatus HarnessPrintTicketItems(PMTicketRef ticket, FILE* out)
{
    if (out == NULL)
        return paramErr;
    PrintContext context = { out };
    return HarnessListTicketItems(ticket, PrintItem, &context);
}
