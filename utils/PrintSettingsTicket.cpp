/*
 * Looks up the session's print-settings ticket once, at construction; both status and ticket
 * decide validity.
 */
#include "PrintSettingsTicket.h"

PrintSettingsTicket::PrintSettingsTicket(OpaquePMPrintSession* session)
    : JobTicket(session)
{
    mValid = false;
    if (LookUpSessionTicket(kPDE_PMPrintSettingsRef) == noErr && mTicket != NULL)
        mValid = true;
}

PrintSettingsTicket::~PrintSettingsTicket()
{
}
