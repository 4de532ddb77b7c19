// CarbonEvents of the substitute Carbon platform.
#ifndef NUV_CARBON_CARBONEVENTS_H
#define NUV_CARBON_CARBONEVENTS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Controls.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct __EventLoopTimer* EventLoopTimerRef;

NUV_EXTERN_C_END

#endif
