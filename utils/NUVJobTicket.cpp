#include "NUVJobTicket.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "CFDataStream.h"
#include "NUVPPD.h"
#include "PDEUtilities.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXProperties.h"
#include "PPDXShortcuts.h"
#include "PPDXStateRecord.h"
#include "PrintSettingsTicket.h"
#include "PrinterListFile.h"
#include "Settings.h"

namespace {

// Controls whose PostScript fits are copied through the stack.
const unsigned long kLocalPostScriptBuffer = 1024;

// A name already taken is drawn again, but not for ever: someone who fills
// the temporary folder with our names only makes the commit fail.
const int kMaxFileNameAttempts = 32;

// Room for the prefix, a number of up to five digits and the NUL.
const unsigned long kPathCapacity = sizeof(kPSDataFilePrefix) + 8;

// The print filter runs as another user and must read the file; nobody but
// the owner may change the PostScript it holds.
const mode_t kPSDataFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;

const OSStatus kDiskFullErr = -34;

OSStatus StatusFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return kDiskFullErr;
    case ENOMEM:
        return memFullErr;
    default:
        return ioErr;
    }
}

// Writes every byte or fails; a short write counts as a failure.
OSStatus WriteAll(int fd, const UInt8* bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return StatusFromErrno(errno);
        }
        if (written == 0)
            return ioErr;
        bytes += written;
        length -= (size_t)written;
    }
    return noErr;
}

// The four lists of a document rebuilt from a saved state, each present and
// undamaged.
bool RebuiltModelValid(NUVPPD* document)
{
    PPDXControls* controls = document->GetControls();
    PPDXGroups* groups = document->GetGroups();
    PPDXProperties* properties = document->GetProperties();
    PPDXShortcuts* shortcuts = document->GetShortcuts();
    return controls != NULL && controls->Valid() && groups != NULL && groups->Valid() && properties != NULL &&
           properties->Valid() && shortcuts != NULL && shortcuts->Valid();
}

}

__CFString const* CreateRandomFileName(char* prefix, char* buffer)
{
    // QuickDraw's generator answers a signed 16-bit value; the name takes it
    // as unsigned.
    unsigned int number = (UInt16)Random();
    const char* head = prefix != NULL ? prefix : "";
    size_t capacity = strlen(head) + 8;
    char* name = (char*)malloc(capacity);
    if (name == NULL)
        return NULL;
    snprintf(name, capacity, "%s%u", head, number);
    if (buffer != NULL)
        memcpy(buffer, name, strlen(name) + 1);
    __CFString const* result = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
    free(name);
    return result;
}

NUVJobTicket::NUVJobTicket(PrintSettingsTicket* ticket, __CFString const* psDataKey)
    : JobTicket(kPMPrintSettingsTicketType), mPrintSettings(ticket), mPSDataKey(NULL), mEntryCount(0),
      mEntries(NULL), mJobError(noErr), mDirty(true), mJobValid(false),
      mStateLeftOut(false)
{
    if (ticket == NULL || psDataKey == NULL)
        return;
    mPSDataKey = CFStringCreateCopy(kCFAllocatorDefault, psDataKey);
    mEntries = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    if (mPSDataKey == NULL || mEntries == NULL) {
        mJobError = memFullErr;
        return;
    }
    mJobValid = true;
}

NUVJobTicket::~NUVJobTicket()
{
    if (mPSDataKey != NULL)
        CFRelease(mPSDataKey);
    if (mEntries != NULL)
        CFRelease(mEntries);
}

bool NUVJobTicket::Add(PostScriptInjectionSite site, unsigned char* bytes, unsigned long length)
{
    mJobError = noErr;
    if (mEntries == NULL || length == 0)
        return true;
    if (bytes == NULL || length > 0x7FFFFFFFul) {
        mJobError = paramErr;
        return false;
    }
    int value = site;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, (CFIndex)length);
    if (number != NULL && data != NULL) {
        CFArrayAppendValue(mEntries, number);
        CFArrayAppendValue(mEntries, data);
        ++mEntryCount;
        mDirty = true;
    } else {
        mJobError = memFullErr;
    }
    if (number != NULL)
        CFRelease(number);
    if (data != NULL)
        CFRelease(data);
    return mJobError == noErr;
}

bool NUVJobTicket::Add(PostScriptInjectionSite site, char* bytes, unsigned long length)
{
    return Add(site, (unsigned char*)bytes, length);
}

bool NUVJobTicket::Add(PostScriptInjectionSite site, PPDXControl* control)
{
    if (control == NULL)
        return false;
    long length = control->PostScript(NULL);
    if (length <= 0)
        return Add(site, (unsigned char*)NULL, 0);

    unsigned char local[kLocalPostScriptBuffer];
    unsigned char* buffer = local;
    if ((unsigned long)length > kLocalPostScriptBuffer) {
        buffer = (unsigned char*)malloc((size_t)length);
        if (buffer == NULL) {
            mJobError = memFullErr;
            return false;
        }
    }
    long filled = control->PostScript(buffer);
    bool added;
    if (filled < 0 || filled > length) {
        mJobError = paramErr;
        added = false;
    } else {
        added = Add(site, buffer, (unsigned long)filled);
    }
    if (buffer != local)
        free(buffer);
    return added;
}

OSStatus NUVJobTicket::WriteNewFile(__CFData const* xml, char* path, unsigned long capacity)
{
    if (capacity < kPathCapacity)
        return paramErr;
    int fd = -1;
    for (int attempt = 0; attempt < kMaxFileNameAttempts && fd < 0; ++attempt) {
        __CFString const* name = CreateRandomFileName((char*)kPSDataFilePrefix, path);
        if (name == NULL)
            return memFullErr;
        CFRelease(name);
        // A new file only: an existing file or link of that name is never
        // opened, followed or replaced.
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST && errno != ELOOP && errno != EINTR)
            return memFullErr;
    }
    if (fd < 0)
        return dupFNErr;

    // The mode is set on the descriptor, so it is the file just made that
    // gets it, whatever happens to the name meanwhile.
    OSStatus status = WriteAll(fd, CFDataGetBytePtr(xml), (size_t)CFDataGetLength(xml));
    if (status == noErr && fchmod(fd, kPSDataFileMode) != 0)
        status = StatusFromErrno(errno);
    if (close(fd) != 0 && status == noErr)
        status = StatusFromErrno(errno);
    if (status != noErr)
        unlink(path);
    return status;
}

bool NUVJobTicket::Save(__CFString const* client)
{
    if (mPrintSettings == NULL)
        return false;
    if (!mDirty)
        return true;
    if (client == NULL)
        return false;
    if (mEntryCount == 0)
        return true;
    // Whatever happens from here on, a second Save does not try again.
    mDirty = false;
    if (mEntries == NULL)
        return false;

    mJobError = noErr;
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, mEntries);
    if (xml == NULL) {
        mJobError = memFullErr;
        return false;
    }
    char path[kPathCapacity];
    mJobError = WriteNewFile(xml, path, sizeof(path));
    CFRelease(xml);
    if (mJobError != noErr)
        return false;

    CFStringRef pathString = CFStringCreateWithFileSystemRepresentation(kCFAllocatorDefault, path);
    if (pathString == NULL) {
        mJobError = memFullErr;
    } else {
        mJobError = mPrintSettings->Set(client, mPSDataKey, pathString, false);
        CFRelease(pathString);
    }
    if (mJobError != noErr) {
        // No ticket names the file, so nobody would ever read or remove it.
        unlink(path);
        return false;
    }
    return true;
}

bool NUVJobTicket::SavePPD(NUVPPD* document, __CFString const* bundleID, __CFURL const*)
{
    mJobError = noErr;
    mStateLeftOut = false;
    if (bundleID == NULL || document == NULL || mPrintSettings == NULL)
        return false;
    CFDataStream stream;
    {
        // The store goes once it is flattened, before the stream copies the
        // flattened bytes and before the XML is made: the store is never
        // held beside either copy.
        Settings store;
        if (!store.Valid()) {
            mJobError = memFullErr;
            return false;
        }
        short const saved = document->SaveState(store);
        if (saved == kPPDStateTooManyEntries) {
            // A state of an earlier document would be restored by the next
            // dialog in place of this one; without it, that dialog parses
            // afresh. (A ticket without that item answers "not found";
            // nothing to do.)
            OSStatus const removed = mPrintSettings->Release(bundleID);
            if (removed == noErr || removed == kPMKeyNotFound) {
                mStateLeftOut = true;
            } else {
                // A locked earlier state stays: this document's state is not
                // in the ticket, and the next dialog would restore that one.
                // The same lock refuses a state that fits.
                mJobError = removed;
            }
            return false;
        }
        if (saved != 0) {
            // No memory for an item, say: a failure like any other, the
            // ticket unchanged.
            mJobError = saved;
            return false;
        }
        OSStatus status = store.SaveLast(&stream);
        if (status != noErr) {
            mJobError = status;
            return false;
        }
    }
    CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, stream.getCFData());
    if (xml == NULL) {
        mJobError = memFullErr;
        return false;
    }
    mJobError = mPrintSettings->Set(bundleID, bundleID, xml, false);
    CFRelease(xml);
    return mJobError == noErr;
}

NUVPPD* NUVJobTicket::RestorePPD(__CFString const* bundleID, __CFURL const* ppdURL)
{
    if (bundleID == NULL || mPrintSettings == NULL)
        return NULL;
    __CFData const* item = NULL;
    OSStatus status = mPrintSettings->Get(bundleID, item);
    if (status != noErr || item == NULL) {
        mJobError = status;
        return NULL;
    }
    CFPropertyListRef parsed = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, item, kCFPropertyListImmutable, NULL);
    if (parsed == NULL)
        return NULL;
    if (CFGetTypeID(parsed) != CFDataGetTypeID()) {
        CFRelease(parsed);
        return NULL;
    }
    CFDataStream stream((CFDataRef)parsed);
    CFRelease(parsed);
    Settings store;

    CFURLRef contents = CreatePDEContentsURL(bundleID);
    if (contents == NULL)
        return NULL;
    PrinterListFile printers(contents, kCFPropertyListImmutable);
    CFRelease(contents);
    if (!printers.Valid())
        return NULL;

    status = store.Read(&stream, 0);
    if (status != noErr) {
        mJobError = status;
        return NULL;
    }
    NUVPPD* document = new (std::nothrow) NUVPPD(store, ppdURL, printers.Get());
    if (document == NULL) {
        mJobError = memFullErr;
        return NULL;
    }
    // A damaged state rebuilds lists that know it; such a document is no
    // restore at all, and the caller parses the PPD afresh.
    if (!document->IsValidPrinterName() || !document->IsValidPPD() || !RebuiltModelValid(document)) {
        delete document;
        return NULL;
    }
    return document;
}

bool NUVJobTicket::Invalidate(__CFString const*)
{
    if (mPrintSettings != NULL && mPSDataKey != NULL)
        mPrintSettings->Release(mPSDataKey);
    return true;
}

bool NUVJobTicket::EnforceCopiesLimit(__CFString const* client, long copies)
{
    if (mPrintSettings == NULL) {
        mJobError = kPMInvalidTicket;
        return false;
    }
    mJobError = mPrintSettings->Set(client, CFSTR("com.apple.print.PrintSettings.PMCopies"), copies, false);
    return mJobError == noErr;
}
