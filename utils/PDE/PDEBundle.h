// Process-wide record of the plug-in bundle and lookup of its localised
// strings.
#ifndef NUV_PDEBUNDLE_H
#define NUV_PDEBUNDLE_H

#include <Carbon/Carbon.h>

class PDEBundle {
public:
    static void InitBundle(CFBundleRef bundle);
    static CFBundleRef GetBundle() { return mBundle; }
    static bool isInitialized() { return mInit; }

    // The key's string from the default table (the key itself when missing);
    // NULL without a bundle. The caller releases the result.
    static CFStringRef GetLocalizedCFString(CFStringRef key, CFBundleRef bundle = NULL);

    // The key's string from the named table, the key as default; NULL without
    // a bundle. The caller releases the result.
    static CFStringRef GetLocalizedCFStringFromFile(CFStringRef key, CFStringRef table,
                                                    CFBundleRef bundle = NULL);

    // The key's string in the application's text encoding; returns its
    // length, 0 (after a beep, with an empty buffer) when it does not fit.
    static unsigned long GetLocalizedString(CFStringRef key, char* buffer, unsigned long size,
                                            CFBundleRef bundle = NULL);

    static bool ConvertCFString(CFStringRef string, char* buffer, unsigned long size,
                                unsigned long encoding);

private:
    PDEBundle();

    static bool mInit;
    static CFBundleRef mBundle;
};

#endif
