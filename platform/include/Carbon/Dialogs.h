// Dialogs of the substitute Carbon platform: standard alerts. Nothing is
// shown; RunStandardAlert takes the next answer the harness scripted
// (HarnessScriptAlertAnswer) and records the alert's texts. An alert with
// no scripted answer does not hang: it is recorded as an error (a line on
// stderr, HarnessUnscriptedAlertCount) and answers kAlertStdAlertOKButton.
#ifndef NUV_CARBON_DIALOGS_H
#define NUV_CARBON_DIALOGS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/CarbonEvents.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueDialogPtr* DialogRef;
typedef DialogRef DialogPtr;
typedef SInt16 DialogItemIndex;

typedef SInt16 AlertType;
enum {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3
};

enum {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
    kAlertStdAlertHelpButton = 4
};

enum { kStdCFStringAlertVersionOne = 1 };

// Button texts: -1 as a CFStringRef asks for the default text.
enum {
    kAlertDefaultOKText = -1,
    kAlertDefaultCancelText = -1,
    kAlertDefaultOtherText = -1
};

enum { kWindowDefaultPosition = 0 };

struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText;
    CFStringRef cancelText;
    CFStringRef otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
    OptionBits flags;
};
typedef struct AlertStdCFStringAlertParamRec AlertStdCFStringAlertParamRec;
typedef AlertStdCFStringAlertParamRec* AlertStdCFStringAlertParamPtr;

#ifndef NUV_EVENTRECORD_DEFINED
#define NUV_EVENTRECORD_DEFINED
struct EventRecord {
    UInt16 what;
    UInt32 message;
    UInt32 when;
    Point where;
    EventModifiers modifiers;
};
typedef struct EventRecord EventRecord;
#endif

typedef Boolean (*ModalFilterProcPtr)(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

// Version 1 defaults: OK button with its default text, no cancel or other
// button, default button OK, no cancel button.
NUV_EXPORT OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// Keeps copies of the texts (error must not be NULL; param may be NULL for
// the defaults).
NUV_EXPORT OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                                        const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Runs the alert modally (the filter is not called: nothing is shown) and
// disposes of it; the answer goes to *outItemHit.
NUV_EXPORT OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit);
// Tolerates an alert RunStandardAlert already disposed of.
NUV_EXPORT void DisposeDialog(DialogRef theDialog);

NUV_EXTERN_C_END

#endif
