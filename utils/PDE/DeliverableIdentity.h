// The values that make a plug-in this deliverable and not one of its
// siblings. The shared code calls these; each deliverable compiles its own
// definitions from its DeliverableConfig.h.
#ifndef NUV_DELIVERABLEIDENTITY_H
#define NUV_DELIVERABLEIDENTITY_H

#include <Carbon/Carbon.h>

// Stores the creator code.
void GetCreatorID(unsigned long& creator);

// The bundle identifier; lives as long as the program, not released by the caller.
CFStringRef GetBundleID();

// The bundle registered under the identifier, without an added reference.
CFBundleRef GetBundleRef();

// A new copy of the NIB name; the caller releases it.
CFStringRef CreateNIBFileName();

// A new copy of "NUV.PSData." followed by the bundle identifier; the caller releases it.
CFStringRef CreatePostscriptDataFileKey();

// A new mutable string: the bundle identifier followed by the suffix (or
// alone for a NULL suffix); the caller releases it.
CFMutableStringRef CreateClientIdentifier(CFStringRef suffix);

#endif
