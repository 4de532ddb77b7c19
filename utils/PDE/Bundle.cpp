/*
 * Owns a copied identifier, which stays NULL when given NULL.
 */
#include "Bundle.h"

Bundle::Bundle(CFStringRef identifier)
    : mID(identifier != NULL ? CFStringCreateCopy(kCFAllocatorDefault, identifier) : NULL)
{
}

Bundle::~Bundle()
{
    if (mID != NULL)
        CFRelease(mID);
}
