// PrintSettingsTicket: the print session's print-settings ticket.
#ifndef NUV_PRINTSETTINGSTICKET_H
#define NUV_PRINTSETTINGSTICKET_H

#include "JobTicket.h"

class PrintSettingsTicket : public JobTicket {
public:
    // Valid when the session holds a print-settings ticket.
    PrintSettingsTicket(OpaquePMPrintSession* session);
    virtual ~PrintSettingsTicket();
};

#endif
