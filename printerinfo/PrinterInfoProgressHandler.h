// The reporter of the printer-information fetch: turns the worker's start,
// update, end and error reports into progress events for the pane window,
// and on the main thread drives the chasing arrows and their caption from
// them, beeping on an error. done() posts the completion command 'NVFe'
// that makes the pane draw the new data.
#ifndef NUV_PRINTERINFOPROGRESSHANDLER_H
#define NUV_PRINTERINFOPROGRESSHANDLER_H

#include <Carbon/Carbon.h>

#include "ProgressHandler.h"

class UI_ChasingArrows;

// The progress events' class.
enum { kEventClassNVProgress = 'NVPI' };

class PrinterInfoProgressHandler : public ProgressHandler {
public:
    PrinterInfoProgressHandler(WindowRef window, void* userData);
    virtual ~PrinterInfoProgressHandler();

    virtual void reset();
    virtual OSStatus updateImp(unsigned long code, void* data, int length);
    virtual OSStatus startImp(unsigned long code, void* data, int length);
    virtual OSStatus endImp(unsigned long code, void* data, int length);
    virtual OSStatus errorImp(unsigned long error, unsigned long code, void* data, int length);
    virtual OSStatus initImp();

    bool InitializeChasingArrows();
    OSStatus InstallMyEventHandler();
    OSStatus RemoveMyEventHandler();
    // Worker: posts the completion command to the window.
    void done();
    void StopProgress();

    static OSStatus PrinterInfoProgressEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
    void ProcessProgressEvent(HICommand* command, EventRef event);

    // The arrows (NULL without the placeholder 'arro'/1).
    UI_ChasingArrows* GetArrows() const { return mArrows; }

private:
    OSStatus PostProgress(UInt32 attributes, unsigned long code, const UInt32* error);

    EventHandlerRef mHandlerRef;
    EventHandlerUPP mHandlerUPP;
    UI_ChasingArrows* mArrows;
};

#endif
