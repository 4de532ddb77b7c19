// Standard alerts of the headless toolbox, answered from the harness's
// script, and Gestalt.
#include "hitoolbox/ToolboxInternal.h"

#include <stdio.h>

#include <algorithm>
#include <deque>

// Answers modal alerts without showing anything. CreateStandardAlert builds a live dialog with its
// own string copies; RunStandardAlert takes the next scripted answer, or OK when the script is
// empty, appends a record and disposes of the dialog, so a dialog runs once. Answers are consumed
// first in, first out, and must be queued before the alert that needs them. Script, records, live
// list and counter are process-wide state, and an observer can be told of each new record. Gestalt
// reports a settable system version.
struct OpaqueDialogPtr {
    AlertType mType;
    CFStringRef mMessage;
    CFStringRef mExplanation;  // may be NULL
    AlertStdCFStringAlertParamRec mParam;
};

namespace {

// The vector is allocated on first use and not freed, so it stays usable while other static
// objects are destroyed at exit. Script and Records follow the same pattern.
std::vector<OpaqueDialogPtr*>& LiveAlerts()
{
    static std::vector<OpaqueDialogPtr*>* live = new std::vector<OpaqueDialogPtr*>;
    return *live;
}

std::deque<DialogItemIndex>& Script()
{
    static std::deque<DialogItemIndex>* script = new std::deque<DialogItemIndex>;
    return *script;
}

// Each record owns one reference to its message and, if present, its explanation; NUVResetAlerts
// gives them back.
std::vector<NUVAlertRecord>& Records()
{
    static std::vector<NUVAlertRecord>* records = new std::vector<NUVAlertRecord>;
    return *records;
}

UInt32 gUnscripted = 0;
void (*gAlertObserver)(UInt32 index, void* context) = NULL;
void* gAlertObserverContext = NULL;
SInt32 gSystemVersion = kNUVGestaltSystemVersion;

// Searches by pointer value without reading through it, so a handle that was already disposed of
// can be tested.
bool Live(DialogRef d)
{
    const std::vector<OpaqueDialogPtr*>& all = LiveAlerts();
    return d != NULL && std::find(all.begin(), all.end(), d) != all.end();
}

}  // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version)
{
    if (param == NULL || version != kStdCFStringAlertVersionOne)
        return paramErr;
    param->version = kStdCFStringAlertVersionOne;
    param->movable = false;
    param->helpButton = false;
    // This is an integer constant carried in a pointer field, not a string object, so it must not
    // be retained, released or read.
    param->defaultText = (CFStringRef)(intptr_t)kAlertDefaultOKText;
    param->cancelText = NULL;
    param->otherText = NULL;
    param->defaultButton = kAlertStdAlertOKButton;
    param->cancelButton = 0;
    param->position = kWindowDefaultPosition;
    param->flags = 0;
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert)
{
    // The output is cleared before the arguments are checked, so a failed call leaves NULL rather
    // than an old handle.
    if (outAlert != NULL)
        *outAlert = NULL;
    if (outAlert == NULL || error == NULL || alertType < kAlertStopAlert || alertType > kAlertPlainAlert)
        return paramErr;
    OpaqueDialogPtr* d = new OpaqueDialogPtr;
    d->mType = alertType;
    // The dialog keeps copies, so the caller may release or change its strings before the alert
    // runs.
    d->mMessage = CFStringCreateCopy(kCFAllocatorDefault, error);
    d->mExplanation = explanation != NULL ? CFStringCreateCopy(kCFAllocatorDefault, explanation) : NULL;
    if (param != NULL)
        d->mParam = *param;
    else
        GetStandardAlertDefaultParams(&d->mParam, kStdCFStringAlertVersionOne);
    // The button texts are not kept: nothing shows them.
    d->mParam.defaultText = d->mParam.cancelText = d->mParam.otherText = NULL;
    LiveAlerts().push_back(d);
    *outAlert = d;
    return noErr;
}

OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP, DialogItemIndex* outItemHit)
{
    if (!Live(inAlert))
        return paramErr;
    NUVAlertRecord record;
    record.type = inAlert->mType;
    // The record takes its own references because DisposeDialog below releases the dialog's.
    record.message = (CFStringRef)CFRetain(inAlert->mMessage);
    record.explanation = inAlert->mExplanation != NULL ? (CFStringRef)CFRetain(inAlert->mExplanation) : NULL;
    if (!Script().empty()) {
        record.answer = Script().front();
        Script().pop_front();
        record.scripted = true;
    } else {
        // Headless, nobody would ever press a button: end the modal run
        // with OK and say so, rather than hang.
        char text[512] = "";
        CFStringGetCString(inAlert->mMessage, text, sizeof(text), kCFStringEncodingUTF8);
        fprintf(stderr, "harness: alert \"%s\" has no scripted answer; answered OK\n", text);
        record.answer = kAlertStdAlertOKButton;
        record.scripted = false;
        ++gUnscripted;
    }
    Records().push_back(record);
    if (outItemHit != NULL)
        *outItemHit = record.answer;
    // The dialog goes before the observer is called, so an observer must work from the record. A
    // later DisposeDialog on the same handle is ignored.
    DisposeDialog(inAlert);
    // The index is that of the record just appended: the third alert since a reset reports 2.
    if (gAlertObserver != NULL)
        gAlertObserver((UInt32)(Records().size() - 1), gAlertObserverContext);
    return noErr;
}

void DisposeDialog(DialogRef theDialog)
{
    if (!Live(theDialog))
        return;
    std::vector<OpaqueDialogPtr*>& all = LiveAlerts();
    all.erase(std::find(all.begin(), all.end(), theDialog));
    CFRelease(theDialog->mMessage);
    if (theDialog->mExplanation != NULL)
        CFRelease(theDialog->mExplanation);
    delete theDialog;
}

void NUVScriptAlertAnswer(DialogItemIndex answer)
{
    Script().push_back(answer);
}

// Live alerts, the observer and the system version are left as they are.
void NUVResetAlerts()
{
    Script().clear();
    for (NUVAlertRecord& r : Records()) {
        CFRelease(r.message);
        if (r.explanation != NULL)
            CFRelease(r.explanation);
    }
    Records().clear();
    gUnscripted = 0;
}

// Returns the live vector, not a copy: running another alert may move its elements, and a reset
// releases the strings.
const std::vector<NUVAlertRecord>& NUVAlertRecords()
{
    return Records();
}

UInt32 NUVUnscriptedAlertCount()
{
    return gUnscripted;
}

UInt32 NUVScriptedAnswersLeft()
{
    return (UInt32)Script().size();
}

void NUVSetAlertObserver(void (*observer)(UInt32 index, void* context), void* context)
{
    gAlertObserver = observer;
    gAlertObserverContext = observer != NULL ? context : NULL;
}

// Draws from the same queue as RunStandardAlert, so each answer taken here is one fewer for
// alerts. On an empty script the output is untouched; a NULL output discards the answer.
bool NUVTakeScriptedAlertAnswer(DialogItemIndex* answer)
{
    if (Script().empty())
        return false;
    if (answer != NULL)
        *answer = Script().front();
    Script().pop_front();
    return true;
}

// ---- Gestalt ---------------------------------------------------------------

void NUVSetSystemVersion(SInt32 version)
{
    gSystemVersion = version;
}

OSErr Gestalt(OSType selector, SInt32* response)
{
    if (response == NULL)
        return paramErr;
    if (selector != gestaltSystemVersion)
        return (OSErr)gestaltUndefSelectorErr;
    *response = gSystemVersion;
    return noErr;
}
