/*
 * Remembers one bundle for the process and copies localised strings out of it. InitBundle must run
 * before lookups that name no bundle; until then they give NULL, or length 0 in the buffer form.
 */
#include "PDEBundle.h"

#include <string.h>

bool PDEBundle::mInit = false;
CFBundleRef PDEBundle::mBundle = NULL;

void PDEBundle::InitBundle(CFBundleRef bundle)
{
    // Stored without a retain, so the caller must keep the bundle alive while lookups use it.
    mBundle = bundle;
    mInit = true;
}

CFStringRef PDEBundle::GetLocalizedCFString(CFStringRef key, CFBundleRef bundle)
{
    if (bundle == NULL)
        bundle = mBundle;
    if (bundle == NULL || key == NULL)
        return NULL;
    return CFBundleCopyLocalizedString(bundle, key, NULL, NULL);
}

CFStringRef PDEBundle::GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table, CFBundleRef bundle)
{
    if (bundle == NULL)
        bundle = mBundle;
    if (bundle == NULL || key == NULL)
        return NULL;
    return CFBundleCopyLocalizedString(bundle, key, key, table);
}

unsigned long PDEBundle::GetLocalizedString(CFStringRef key, char* buffer, unsigned long size, CFBundleRef bundle)
{
    if (buffer == NULL || size == 0)
        return 0;
    memset(buffer, 0, size);

    CFStringRef string = GetLocalizedCFString(key, bundle);
    if (string == NULL)
        return 0;
    unsigned long length = 0;
    if (ConvertCFString(string, buffer, size, GetApplicationTextEncoding()))
        length = strlen(buffer);
    CFRelease(string);
    return length;
}

bool PDEBundle::ConvertCFString(CFStringRef string, char* buffer, unsigned long size, unsigned long encoding)
{
    if (buffer == NULL || size == 0)
        return false;
    // The size includes the ending zero: 8 bytes hold at most 7 of text. A failed conversion may
    // leave part of the text behind, so the buffer is emptied.
    if (string == NULL || !CFStringGetCString(string, buffer, (CFIndex)size, (CFStringEncoding)encoding)) {
        SysBeep(1);
        buffer[0] = 0;
        return false;
    }
    return true;
}
