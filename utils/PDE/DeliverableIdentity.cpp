// Compiled once per deliverable, with that deliverable's DeliverableConfig.h.
#include "DeliverableIdentity.h"

#include "DeliverableConfig.h"

namespace {

const char kPostscriptDataKeyPrefix[] = "NUV.PSData.";

}

void GetCreatorID(unsigned long& creator)
{
    creator = NUV_CREATOR_CODE;
}

CFStringRef GetBundleID()
{
    return CFSTR(NUV_BUNDLE_ID_STRING);
}

CFBundleRef GetBundleRef()
{
    // Answers NULL until a bundle with this identifier is known to the process, so callers must
    // check it.
    return CFBundleGetBundleWithIdentifier(GetBundleID());
}

CFStringRef CreateNIBFileName()
{
    return CFStringCreateWithCString(kCFAllocatorDefault, NUV_NIB_NAME_STRING, kCFStringEncodingASCII);
}

CFStringRef CreatePostscriptDataFileKey()
{
    // A limit of 0 lets the string grow, so the identifier may have any length.
    CFMutableStringRef key = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (key == NULL)
        return NULL;
    // For the identifier a.b the finished key is NUV.PSData.a.b.
    CFStringAppendCString(key, kPostscriptDataKeyPrefix, kCFStringEncodingASCII);
    CFStringAppend(key, GetBundleID());
    return key;
}

CFMutableStringRef CreateClientIdentifier(CFStringRef suffix)
{
    // Copied before the suffix is added, since GetBundleID returns a shared constant.
    CFMutableStringRef identifier = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, GetBundleID());
    if (identifier != NULL && suffix != NULL)
        CFStringAppend(identifier, suffix);
    return identifier;
}
