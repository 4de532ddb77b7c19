// CFPropertyList of the substitute Core Foundation: XML property lists
// (format 1.0): dict, array, string, integer, real, true/false, date, data.
#ifndef NUV_CF_CFPROPERTYLIST_H
#define NUV_CF_CFPROPERTYLIST_H

#include <CoreFoundation/CFBase.h>

NUV_EXTERN_C_BEGIN

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2
};

typedef enum {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200
} CFPropertyListFormat;

// NULL for malformed input, with a description in *errorString (the caller
// releases it) when errorString is given.
NUV_EXPORT CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                             CFOptionFlags mutabilityOption, CFStringRef* errorString);
// The same answer as CFPropertyListCreateFromXMLData, with every byte read
// by the XML parser, the text of <data> elements too; kept so that the
// shortcut the other one takes can be checked against it.
NUV_EXPORT CFPropertyListRef NUVCFPropertyListCreateFromXMLDataPlain(CFDataRef xmlData, CFOptionFlags mutabilityOption,
                                                                     CFStringRef* errorString);
// NULL when the object is not a property list (or holds text XML cannot carry).
NUV_EXPORT CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
NUV_EXPORT CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef allocator, CFPropertyListRef propertyList,
                                                          CFOptionFlags mutabilityOption);
NUV_EXPORT Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format);

NUV_EXTERN_C_END

#endif
