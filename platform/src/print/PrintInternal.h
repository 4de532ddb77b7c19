// Shared by the print-system sources: the one lock of the print system and
// small CF helpers.
#ifndef NUV_PRINT_PRINTINTERNAL_H
#define NUV_PRINT_PRINTINTERNAL_H

#include <Carbon/PMCore.h>

#include <mutex>
#include <string>

// Tickets, sessions and printers are touched from the main thread and, now
// and then, from workers; one recursive lock keeps their tables and contents
// consistent (the print system is not hot).
std::recursive_mutex& NUVPrintLock();

// True when the object is a ticket that has not been released; call with
// NUVPrintLock() held.
bool NUVPrintIsLiveTicket(const void* object);

// True when the object is a CF string (NULL is not).
bool NUVPrintIsString(CFTypeRef value);

#endif
