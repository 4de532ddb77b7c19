/*
 * Turns a numeric error code into a string-table key, the key into localized text, and the text
 * into an alert. Each stage returns NULL when it can't produce a result, and the next stage passes
 * that on, so a code without a key ends quietly instead of showing an empty alert.
 */
#include "TonalisErrors.h"

#include "PDEBundle.h"
#include "UI_NUVAlert.h"

namespace {

// Indexed directly by error code, so the order must match the enum values from 0 to 24. Code 4,
// for example, picks "kTonalisConnErr"; inserting a key in the middle would shift the message of
// every later code.
char const* const kErrorKeys[] = {
    "kTonalisNoErr",
    "kTonalisNoBundleErr",
    "kTonalisPPDInitErr",
    "kTonalisServerNameErr",
    "kTonalisConnErr",
    "kTonalisPrinterNameErr",
    "kTonalisNotSupportedErr",
    "kTonalisNIBErr",
    "kTonalisWindowErr",
    "kTonalisItemsListInitErr",
    "kTonalisControlNotFoundErr",
    "kTonalisCorvantaInitErr",
    "kTonalisDeviceErr",
    "kTonalisTessaryFeaturesErr",
    "kTonalisSesssionErr",
    "kTonalisInvalidItemsListErr",
    "kTonalisRolldownNotFoundErr",
    "kTonalisNoControlsErr",
    "kTonalisItemsNotInitialized",
    "kTonalisPPDErr",
    "kTonalisMemoryErr",
    "kTonalisBidiPPDErr",
    "kTonalisParamErr",
    "kTonalisHostNotFoundErr",
    "kTonalisServerErr",
};

// Code without a key: the alert would take the text of this code as a
// format for the number; the table has none, so such codes show nothing.
const unsigned long kUnknownCodeFormat = 101;

}

char const* TonalisErrors::TonalisErrorKey(unsigned long code)
{
    // The bound follows the table's size, and the unsigned code rules out a negative index. Codes
    // 1001 and 1002 lie far beyond the table and are matched one by one below.
    if (code < sizeof(kErrorKeys) / sizeof(kErrorKeys[0]))
        return kErrorKeys[code];
    if (code == kTonalisUserCancelErr)
        return "kTonalisUserCancelErr";
    if (code == kTonalisGeneralErr)
        return "kTonalisGeneralErr";
    return NULL;
}

CFStringRef TonalisErrors::TonalisErrorString(unsigned long code)
{
    char const* key = TonalisErrorKey(code);
    if (key == NULL)
        return NULL;
    CFStringRef cfKey = CFStringCreateWithCString(kCFAllocatorDefault, key, GetApplicationTextEncoding());
    if (cfKey == NULL)
        return NULL;
    CFStringRef text = TonalisErrorString(cfKey);
    // Only the temporary key is released here; the text goes on to the caller, who owns it.
    CFRelease(cfKey);
    return text;
}

CFStringRef TonalisErrors::TonalisErrorString(CFStringRef key)
{
    if (key == NULL)
        return NULL;
    return PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("TonalisErr"));
}

void TonalisErrors::ReportTonalisError(unsigned long code, WindowRef parent)
{
    CFStringRef text = TonalisErrorString(code);
    if (text == NULL) {
        CFStringRef format = TonalisErrorString(kUnknownCodeFormat);
        if (format == NULL)
            return;
        text = CFStringCreateWithFormat(kCFAllocatorDefault, NULL, format, (unsigned int)code);
        CFRelease(format);
        if (text == NULL)
            return;
    }
    // OK only; the alert takes the text over and releases it with itself.
    UI_NUVAlert::TellUser(text, kAlertFlagHideCancel, parent, NULL);
}
