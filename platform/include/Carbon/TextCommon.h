// The application's and the system's text encodings, as Carbon answers them.
#ifndef NUV_CARBON_TEXTCOMMON_H
#define NUV_CARBON_TEXTCOMMON_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/TextEncodingConverter.h>

NUV_EXTERN_C_BEGIN

// The text encoding of the running application (Mac Roman unless a test or
// the host sets another with NUVSetApplicationEncoding).
NUV_EXPORT TextEncoding GetApplicationTextEncoding(void);

NUV_EXTERN_C_END

#endif
