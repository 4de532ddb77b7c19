/*
 * Turns status codes into words by scanning one constant table from the top. Text builds on Name
 * and copes with its NULL, while PrintTable walks the same table, so the printed list holds
 * exactly the codes that can get a name.
 */
#include "HostStatus.h"

namespace {

// The names are string literals, so the pointer Name hands out stays good for the whole run and is
// not freed.
struct Known {
    OSStatus status;
    const char* name;
};

// Every status the host prints a name for. 1 is Initialize's way of keeping
// the pane out; the host prints that meaning itself on the Initialize line.
const Known kKnown[] = {
    { noErr, "success" },
    { 1, "the call failed" },
    { ioErr, "I/O error" },
    { fnfErr, "file not found" },
    { paramErr, "bad parameter" },
    { wrPermErr, "not a regular file" },
    { memFullErr, "out of memory" },
    { dirNFErr, "folder not found" },
    { errInvalidWindowRef, "no such window" },
    { kPMInvalidPDEContext, "invalid PDE context" },
    { eventNotHandledErr, "event not handled" },
    { eventLoopTimedOutErr, "modal loop ended" },
    { errDataNotSupported, "the control has no such data" },
    { errControlDoesntSupportFocus, "the control takes no focus" },
    { errControlHiddenOrDisabled, "the control is hidden or disabled" },
    { controlHandleInvalidErr, "the control is gone" },
    { kPMGeneralError, "print system error" },
    { kPMInvalidPrintSettings, "print session data missing" },
    { kPMInvalidPrintSession, "invalid print session" },
    { kPMInvalidPrinter, "invalid printer" },
    { kPMInvalidValue, "invalid value" },
    { kPMInvalidTicket, "invalid ticket" },
    { kPMItemIsLocked, "ticket item locked" },
    { kPMKeyNotFound, "no such ticket item" },
};

}  // namespace

const char* HostStatus::Name(OSStatus status)
{
    // The first match wins: a second entry with the same status would be printed by PrintTable but
    // never returned here.
    for (const Known& known : kKnown)
        if (known.status == status)
            return known.name;
    return NULL;
}

std::string HostStatus::Text(OSStatus status)
{
    const char* name = Name(status);
    // With the table above, 1 becomes "1 (the call failed)"; a status without an entry stays a
    // bare number.
    std::string text = std::to_string((long)status);
    return name != NULL ? text + " (" + name + ")" : text;
}

void HostStatus::PrintTable(FILE* out)
{
    for (const Known& known : kKnown)
        fprintf(out, "  %6ld  %s\n", (long)known.status, known.name);
}
