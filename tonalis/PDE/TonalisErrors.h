// The colour pane's error codes, their message keys in the bundle strings
// table "TonalisErr", and the one-line alert that shows them.
#ifndef TONALIS_TONALISERRORS_H
#define TONALIS_TONALISERRORS_H

#include <Carbon/Carbon.h>

enum TonalisErrorCode {
    kTonalisNoErr = 0,
    kTonalisNoBundleErr = 1,
    kTonalisPPDInitErr = 2,
    kTonalisServerNameErr = 3,
    kTonalisConnErr = 4,
    kTonalisPrinterNameErr = 5,
    kTonalisNotSupportedErr = 6,
    kTonalisNIBErr = 7,
    kTonalisWindowErr = 8,
    kTonalisItemsListInitErr = 9,
    kTonalisControlNotFoundErr = 10,
    kTonalisCorvantaInitErr = 11,
    kTonalisDeviceErr = 12,
    kTonalisTessaryFeaturesErr = 13,
    kTonalisSesssionErr = 14,
    kTonalisInvalidItemsListErr = 15,
    kTonalisRolldownNotFoundErr = 16,
    kTonalisNoControlsErr = 17,
    kTonalisItemsNotInitialized = 18,
    kTonalisPPDErr = 19,
    kTonalisMemoryErr = 20,
    kTonalisBidiPPDErr = 21,
    kTonalisParamErr = 22,
    kTonalisHostNotFoundErr = 23,
    kTonalisServerErr = 24,
    kTonalisUserCancelErr = 1001,
    kTonalisGeneralErr = 1002
};

class TonalisErrors {
public:
    // The key of the code in the "TonalisErr" table, NULL for a code without one.
    static char const* TonalisErrorKey(unsigned long code);
    // The code's text (the caller releases it), or NULL for a code without a key.
    static CFStringRef TonalisErrorString(unsigned long code);
    // The text of any key of the "TonalisErr" table (the key itself when the
    // table lacks it); the caller releases it.
    static CFStringRef TonalisErrorString(CFStringRef key);
    // Shows the code's text in a one-line alert with only an OK button, as a
    // sheet on the parent when it can be one; waits for the user. Nothing
    // for a code without a key.
    static void ReportTonalisError(unsigned long code, WindowRef parent);

private:
    TonalisErrors();
};

#endif
