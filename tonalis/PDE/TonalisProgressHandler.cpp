/*
 * Shows the progress of a fetch as a caption and chasing arrows in a window. The start, update,
 * end and error calls do not touch the controls: PostProgress packs them into a Carbon event for
 * the window, and the handler installed there unpacks it and changes the controls. The stage
 * travels in the command's attributes, the progress code and any error as event parameters. The
 * end of the whole fetch is sent separately by done, as an ordinary command.
 */
#include "TonalisProgressHandler.h"

#include "CustomCarbonEvent.h"

namespace {

const short kProgressPriority = 2;
// The arrows take one row of the 'arro' area: the caption, then the arrows
// in the last 15 pixels.
const short kArrowsRowHeight = 16;
const short kArrowsWidth = 15;
const SInt16 kCaptionFontSize = 10;

}

TonalisProgressHandler::TonalisProgressHandler(WindowRef window, void* userData)
    : ProgressHandler(window, userData), mEventHandler(NULL), mHandlerProc(NULL), mArrows(NULL), mCaption(NULL),
      mError(0)
{
    if (window == NULL)
        return;
    // The arrows are driven by the events alone, so they are built only once the handler is in
    // place.
    if (InstallMyEventHandler() == noErr)
        InitializeChasingArrows();
}

TonalisProgressHandler::~TonalisProgressHandler()
{
    // The installed handler holds this object and the UPP, so it is removed before the UPP and the
    // controls are disposed of; an event arriving later would otherwise call into freed memory.
    RemoveMyEventHandler();
    if (mHandlerProc != NULL) {
        DisposeEventHandlerUPP(mHandlerProc);
        mHandlerProc = NULL;
    }
    DisposeArrows();
}

OSStatus TonalisProgressHandler::InstallMyEventHandler()
{
    if (mWindow == NULL)
        return paramErr;
    if (mHandlerProc == NULL)
        mHandlerProc = NewEventHandlerUPP(TonalisProgressEventHandler);
    if (mHandlerProc == NULL)
        return memFullErr;
    // A second installation would overwrite the reference needed to remove the first one.
    if (mEventHandler != NULL)
        return noErr;
    EventTypeSpec type = { kEventClassTonalisProgress, kEventKindNVProgress };
    return InstallEventHandler(GetWindowEventTarget(mWindow), mHandlerProc, 1, &type, this, &mEventHandler);
}

void TonalisProgressHandler::RemoveMyEventHandler()
{
    if (mEventHandler != NULL) {
        RemoveEventHandler(mEventHandler);
        mEventHandler = NULL;
    }
}

bool TonalisProgressHandler::InitializeChasingArrows()
{
    // True also covers the cases with nothing to build: no window, arrows already there, no area
    // in the window, or an area less than 16 pixels high. False means that creating a control
    // failed.
    if (mWindow == NULL || mArrows != NULL)
        return true;
    ControlID id = { kTonalisArrowsSignature, kTonalisArrowsID };
    ControlRef area = NULL;
    if (GetControlByID(mWindow, &id, &area) != noErr || area == NULL)
        return true;
    Rect bounds;
    GetControlBounds(area, &bounds);
    if (bounds.bottom - bounds.top < kArrowsRowHeight)
        return true;
    // For an area from left 20 to right 220 with its top at 100, the caption spans 20 to 204 and
    // the arrows 205 to 220, both from 100 to 116. One pixel stays free between them.
    Rect captionBounds = { bounds.top, bounds.left, (short)(bounds.top + kArrowsRowHeight),
                           (short)(bounds.right - kArrowsWidth - 1) };
    Rect arrowsBounds = { bounds.top, (short)(bounds.right - kArrowsWidth), (short)(bounds.top + kArrowsRowHeight),
                          bounds.right };
    ControlFontStyleRec style = {};
    // With the size flag alone set, the zeroed remaining fields of the style are not applied.
    style.flags = kControlUseSizeMask;
    style.size = kCaptionFontSize;
    if (CreateStaticTextControl(mWindow, &captionBounds, CFSTR(""), &style, &mCaption) != noErr) {
        mCaption = NULL;
        return false;
    }
    if (CreateChasingArrowsControl(mWindow, &arrowsBounds, &mArrows) != noErr) {
        mArrows = NULL;
        // This disposes of the caption made above, so the two controls exist together or not at
        // all.
        DisposeArrows();
        return false;
    }
    EmbedControl(mArrows, area);
    EmbedControl(mCaption, area);
    // The row stays hidden until a start event shows it.
    ShowArrows(false);
    return true;
}

void TonalisProgressHandler::DisposeArrows()
{
    if (mArrows != NULL)
        DisposeControl(mArrows);
    if (mCaption != NULL)
        DisposeControl(mCaption);
    // Cleared references make a second call harmless and let InitializeChasingArrows build the
    // controls again.
    mArrows = NULL;
    mCaption = NULL;
}

void TonalisProgressHandler::ShowArrows(bool visible)
{
    if (mCaption != NULL)
        SetControlVisibility(mCaption, visible, true);
    if (mArrows != NULL)
        SetControlVisibility(mArrows, visible, true);
}

void TonalisProgressHandler::SetCaption(CFStringRef text)
{
    if (mCaption == NULL)
        return;
    if (text == NULL)
        text = CFSTR("");
    // The control takes the address of the string reference, hence the size of a pointer and not
    // of the text.
    SetControlData(mCaption, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(CFStringRef), &text);
    Draw1Control(mCaption);
}

void TonalisProgressHandler::StopProgress()
{
    ShowArrows(false);
}

void TonalisProgressHandler::reset()
{
    mError.store(0);
    ProgressHandler::reset();
}

OSStatus TonalisProgressHandler::PostProgress(UInt32 attributes, unsigned long code, bool withError,
                                              unsigned long error)
{
    if (mWindow == NULL)
        return noErr;
    HICommand command = {};
    // The command ID is the same for each stage, so the attributes are what tells start, update,
    // end and error apart.
    command.attributes = attributes;
    command.commandID = kProgressCommandID;
    CustomCarbonEvent event(command, mWindow, kEventClassTonalisProgress, kEventKindNVProgress);
    // An unsigned long can be eight bytes wide, while a typeUInt32 parameter holds four, so the
    // code is narrowed before it is added.
    UInt32 progressCode = (UInt32)code;
    event.addParameter(kEventParamProgressCode, &progressCode, sizeof(progressCode), typeUInt32);
    if (withError) {
        UInt32 errorCode = (UInt32)error;
        event.addParameter(kEventParamProgressError, &errorCode, sizeof(errorCode), typeUInt32);
    }
    event.send(NULL, kProgressPriority);
    return noErr;
}

OSStatus TonalisProgressHandler::startImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrStart, code, false, 0);
}

OSStatus TonalisProgressHandler::updateImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrUpdate, code, false, 0);
}

OSStatus TonalisProgressHandler::endImp(unsigned long code, void*, int)
{
    return PostProgress(kProgressAttrEnd, code, false, 0);
}

OSStatus TonalisProgressHandler::errorImp(unsigned long error, unsigned long code, void*, int)
{
    PostProgress(kProgressAttrError, code, true, error);
    // The event only hides the arrows; the error code itself is kept here until reset or the next
    // initImp clears it.
    mError.store(error);
    return noErr;
}

OSStatus TonalisProgressHandler::initImp()
{
    mError.store(0);
    return noErr;
}

void TonalisProgressHandler::done()
{
    if (mWindow == NULL)
        return;
    HICommand command = {};
    command.commandID = kFetchEndedCommandID;
    // This event has the standard command class, so it goes to the window's command handling and
    // not to the progress handler below, which is registered for the progress class only.
    CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
    event.send(NULL, kProgressPriority);
}

OSStatus TonalisProgressHandler::TonalisProgressEventHandler(EventHandlerCallRef, EventRef event, void* handler)
{
    HICommand command;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) !=
        noErr)
        return eventNotHandledErr;
    if (command.commandID != kProgressCommandID)
        return eventNotHandledErr;
    // The object comes back through the user data given to InstallEventHandler, since a static
    // callback has no instance.
    TonalisProgressHandler* self = static_cast<TonalisProgressHandler*>(handler);
    if (self != NULL)
        self->ProcessProgressEvent(&command, event);
    return noErr;
}

OSStatus TonalisProgressHandler::ProcessProgressEvent(HICommand* command, EventRef event)
{
    if (mArrows == NULL || command == NULL)
        return noErr;
    // The code stays 0 when the event carries no such parameter.
    UInt32 code = 0;
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(code), NULL, &code);
    CFStringRef caption = getProgressString(code);
    switch (command->attributes) {
    case kProgressAttrStart:
        // The caption is set before the row appears, so the text of an earlier run is not shown
        // first.
        SetCaption(caption != NULL ? caption : CFSTR("Contacting server ..."));
        ShowArrows(true);
        break;
    case kProgressAttrUpdate:
        // An update changes the text only; it does not make a hidden row visible.
        SetCaption(caption != NULL ? caption : CFSTR("Getting features..."));
        break;
    case kProgressAttrEnd:
    case kProgressAttrError:
        // End and error look alike here: the row disappears, and the error parameter is not read.
        ShowArrows(false);
        break;
    default:
        break;
    }
    // Only the string from getProgressString is released; the CFSTR fallbacks are constants and
    // never land in this variable.
    if (caption != NULL)
        CFRelease(caption);
    return noErr;
}
