/*
 * Carries progress reports to the window as Carbon events and acts on them there. Each report hook
 * packs its phase into the command's attributes and its code into an event parameter; the
 * installed window handler unpacks them and shows, captions or hides the arrows. Completion
 * travels separately, as an ordinary command event that this handler does not listen for. The
 * object is its handler's user data, so the handler must be removed before the object goes.
 */
#include "PrinterInfoProgressHandler.h"

#include <new>

#include "CustomCarbonEvent.h"
#include "UI_ChasingArrows.h"

namespace {

const EventTypeSpec kProgressEvents[] = { { kEventClassNVProgress, kEventKindNVProgress } };
const ControlID kArrowsPlaceholderID = { 'arro', 1 };

}

PrinterInfoProgressHandler::PrinterInfoProgressHandler(WindowRef window, void* userData)
    : ProgressHandler(window, userData), mHandlerRef(NULL), mHandlerUPP(NULL), mArrows(NULL)
{
    // The arrows are made only once the handler is installed, since nothing else here would drive
    // them.
    if (window != NULL && InstallMyEventHandler() == noErr)
        InitializeChasingArrows();
}

PrinterInfoProgressHandler::~PrinterInfoProgressHandler()
{
    // The handler goes first, so that no progress event can reach the arrows after they are
    // deleted.
    RemoveMyEventHandler();
    delete mArrows;
}

void PrinterInfoProgressHandler::reset()
{
    ProgressHandler::reset();
}

bool PrinterInfoProgressHandler::InitializeChasingArrows()
{
    if (mWindow == NULL)
        return false;
    ControlRef placeholder = NULL;
    // The placeholder is optional: a window without it counts as success, mArrows stays NULL and
    // progress events are then ignored.
    if (GetControlByID(mWindow, &kArrowsPlaceholderID, &placeholder) != noErr || placeholder == NULL)
        return true;
    Rect bounds;
    GetControlBounds(placeholder, &bounds);
    mArrows = new (std::nothrow) UI_ChasingArrows(mWindow, bounds, false, placeholder, true, CFSTR(""));
    return mArrows != NULL;
}

OSStatus PrinterInfoProgressHandler::InstallMyEventHandler()
{
    if (mWindow == NULL)
        return paramErr;
    // A second call is harmless; installing twice would handle each event twice and lose the first
    // reference.
    if (mHandlerRef != NULL)
        return noErr;
    if (mHandlerUPP == NULL)
        mHandlerUPP = NewEventHandlerUPP(PrinterInfoProgressEventHandler);
    // If this fails the UPP is kept: another attempt reuses it, and RemoveMyEventHandler disposes
    // of it.
    OSStatus status = InstallWindowEventHandler(mWindow, mHandlerUPP, 1, kProgressEvents, this, &mHandlerRef);
    if (status != noErr)
        mHandlerRef = NULL;
    return status;
}

OSStatus PrinterInfoProgressHandler::RemoveMyEventHandler()
{
    OSStatus status = noErr;
    // The handler is removed before its UPP is disposed of, because an installed handler still
    // calls through it. Clearing both fields lets the method run again, as it does when the
    // destructor follows an explicit removal.
    if (mHandlerRef != NULL) {
        status = RemoveEventHandler(mHandlerRef);
        mHandlerRef = NULL;
    }
    if (mHandlerUPP != NULL) {
        DisposeEventHandlerUPP(mHandlerUPP);
        mHandlerUPP = NULL;
    }
    return status;
}

OSStatus PrinterInfoProgressHandler::PostProgress(UInt32 attributes, unsigned long code, const UInt32* error)
{
    // Without a window there is nobody to tell, and the report counts as delivered.
    if (mWindow == NULL)
        return noErr;
    HICommand command = { attributes, kProgressCommandID, { NULL, 0 } };
    CustomCarbonEvent event(command, mWindow, kEventClassNVProgress, kEventKindNVProgress);
    // An unsigned long can be wider than the four bytes that typeUInt32 stands for, so the value
    // is narrowed before its address and size are passed on.
    UInt32 progressCode = (UInt32)code;
    event.addParameter(kEventParamProgressCode, &progressCode, sizeof(progressCode), typeUInt32);
    // Only error reports carry this parameter; the other phases pass NULL.
    if (error != NULL) {
        UInt32 errorCode = *error;
        event.addParameter(kEventParamProgressError, &errorCode, sizeof(errorCode), typeUInt32);
    }
    event.send(NULL, kEventPriorityHigh);
    return noErr;
}

OSStatus PrinterInfoProgressHandler::startImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrStart, code, NULL);
}

OSStatus PrinterInfoProgressHandler::updateImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrUpdate, code, NULL);
}

OSStatus PrinterInfoProgressHandler::endImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrEnd, code, NULL);
}

OSStatus PrinterInfoProgressHandler::errorImp(unsigned long error, unsigned long code, void*, int)
{
    UInt32 errorCode = (UInt32)error;
    return PostProgress(kProgressAttrError, code, &errorCode);
}

OSStatus PrinterInfoProgressHandler::initImp()
{
    return noErr;
}

void PrinterInfoProgressHandler::done()
{
    if (mWindow == NULL)
        return;
    HICommand command = { 0, kFetchEndedCommandID, { NULL, 0 } };
    // Sent under the standard command class rather than the progress class, so it reaches the
    // window's command handling and not the handler installed here.
    CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
    event.send(NULL, kEventPriorityHigh);
}

void PrinterInfoProgressHandler::StopProgress()
{
    if (mArrows != NULL)
        mArrows->hide();
}

OSStatus PrinterInfoProgressHandler::PrinterInfoProgressEventHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    HICommand command;
    // Events without the expected command are declined, which leaves them to other handlers.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr ||
        command.commandID != kProgressCommandID)
        return eventNotHandledErr;
    PrinterInfoProgressHandler* handler = static_cast<PrinterInfoProgressHandler*>(userData);
    if (handler != NULL)
        handler->ProcessProgressEvent(&command, event);
    return noErr;
}

void PrinterInfoProgressHandler::ProcessProgressEvent(HICommand* command, EventRef event)
{
    if (mArrows == NULL || command == NULL)
        return;
    // A missing code falls back to 0 instead of dropping the event, so that an end event still
    // hides the arrows.
    UInt32 code = 0;
    if (GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(code), NULL, &code) != noErr)
        code = 0;
    // The caption is released after the switch, so a case must leave by break and not by return.
    CFStringRef caption = getProgressString(code);
    switch (command->attributes) {
    case kProgressAttrStart:
        if (caption != NULL)
            mArrows->setCaption(caption, true);
        mArrows->show();
        break;
    case kProgressAttrEnd:
        StopProgress();
        break;
    case kProgressAttrUpdate:
        // An update without a caption clears the text, whereas a start without one leaves the old
        // text standing.
        mArrows->setCaption(caption != NULL ? caption : CFSTR(""), true);
        break;
    case kProgressAttrError: {
        UInt32 error = 0;
        GetEventParameter(event, kEventParamProgressError, typeUInt32, NULL, sizeof(error), NULL, &error);
        // The arrows stay visible after an error; it is the end event that hides them.
        SysBeep(1);
        break;
    }
    default:
        break;
    }
    // The caption's control holds its own copy of the text.
    if (caption != NULL)
        CFRelease(caption);
}
