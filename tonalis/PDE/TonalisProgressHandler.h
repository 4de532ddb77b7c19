// Carries the progress of the expert-feature worker to the colour pane. On
// the worker every report becomes a custom Carbon event {'NVCl', 'NVTy'}
// posted to the pane window, and the end of the fetch a command 'NVFe'. On
// the main thread its own window handler shows, captions and hides the
// chasing arrows in the pane's 'arro' area.
#ifndef TONALIS_TONALISPROGRESSHANDLER_H
#define TONALIS_TONALISPROGRESSHANDLER_H

#include <Carbon/Carbon.h>

#include <atomic>

#include "ProgressHandler.h"

enum {
    kEventClassTonalisProgress = 'NVCl',
    kTonalisArrowsSignature = 'arro',
    kTonalisArrowsID = 0
};

class TonalisProgressHandler : public ProgressHandler {
public:
    // Without a window nothing is installed and no events are posted.
    TonalisProgressHandler(WindowRef window, void* userData);
    virtual ~TonalisProgressHandler();

    virtual void reset();
    virtual OSStatus updateImp(unsigned long code, void* data, int length);
    virtual OSStatus startImp(unsigned long code, void* data, int length);
    virtual OSStatus endImp(unsigned long code, void* data, int length);
    virtual OSStatus errorImp(unsigned long error, unsigned long code, void* data, int length);
    virtual OSStatus initImp();

    // Posts the completion command 'NVFe' to the window.
    void done();
    void setError(unsigned long error) { mError.store(error); }
    unsigned long getError() const { return mError.load(); }

    OSStatus InstallMyEventHandler();
    void RemoveMyEventHandler();
    bool InitializeChasingArrows();
    void StopProgress();

    static OSStatus TonalisProgressEventHandler(EventHandlerCallRef call, EventRef event, void* handler);
    OSStatus ProcessProgressEvent(HICommand* command, EventRef event);

    // The arrows and their caption; NULL when the window has no 'arro' area.
    ControlRef getArrowsControl() const { return mArrows; }
    ControlRef getCaptionControl() const { return mCaption; }

private:
    OSStatus PostProgress(UInt32 attributes, unsigned long code, bool withError, unsigned long error);
    void ShowArrows(bool visible);
    void SetCaption(CFStringRef text);
    void DisposeArrows();

    EventHandlerRef mEventHandler;
    EventHandlerUPP mHandlerProc;
    ControlRef mArrows;
    ControlRef mCaption;
    std::atomic<unsigned long> mError;
};

#endif
