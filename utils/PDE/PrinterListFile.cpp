/*
 * Picks the "PCFILENAME" array out of the property list the base class has just read; the array
 * belongs to that list, so it must not be used after this object is gone.
 */
#include "PrinterListFile.h"

PrinterListFile::PrinterListFile(__CFURL const* contentsFolderURL, CFPropertyListMutabilityOptions options)
    : PropertyListFile(contentsFolderURL, CFSTR("PrinterList.plist"), false, options), mPCFileNames(NULL)
{
    CFPropertyListRef root = PropertyListFile::Get();
    if (root != NULL && CFGetTypeID(root) == CFDictionaryGetTypeID()) {
        CFTypeRef names = CFDictionaryGetValue((CFDictionaryRef)root, CFSTR("PCFILENAME"));
        if (names != NULL && CFGetTypeID(names) == CFArrayGetTypeID())
            mPCFileNames = (CFArrayRef)names;
    }
    // Narrows the base's test, which passes as soon as there is a URL.
    mValid = mPCFileNames != NULL;
}

PrinterListFile::~PrinterListFile()
{
}
