// PMCore of the substitute Carbon platform.
#ifndef NUV_CARBON_PMCORE_H
#define NUV_CARBON_PMCORE_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPrinter* PMPrinter;
typedef struct OpaquePMTicketRef* PMTicketRef;
typedef struct OpaquePMPrintSettings* PMPrintSettings;
typedef struct OpaquePMPageFormat* PMPageFormat;

NUV_EXTERN_C_END

#endif
