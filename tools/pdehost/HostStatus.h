// The status codes the host prints, each with its name: what a PDE call, an
// action or a settings file answered, in words a user can act on.
#ifndef NUV_PDEHOST_HOSTSTATUS_H
#define NUV_PDEHOST_HOSTSTATUS_H

#include <Carbon/Carbon.h>

#include <stdio.h>

#include <string>

class HostStatus {
public:
    // The name of a status the host knows; NULL for any other.
    static const char* Name(OSStatus status);
    // "CODE (NAME)", or just "CODE" for a status without a name.
    static std::string Text(OSStatus status);
    // One line per known status, "  CODE  NAME", in the order of the table.
    static void PrintTable(FILE* out);
};

#endif
