// The reporter a worker thread calls while it talks to the print server:
// start, update, end and error reports, each handed to the subclass's
// *Imp operation, which turns it into an event for the pane window. It also
// holds the cancelled flag that the main thread raises: once it is up,
// initProgress and the start, update and end reports answer
// kProgressCancelled and call nothing. Error reports always go through.
#ifndef NUV_PROGRESSHANDLER_H
#define NUV_PROGRESSHANDLER_H

#include <Carbon/Carbon.h>

#include <atomic>

// Progress codes; each with a caption key in the strings table "BidiStrings"
// except kProgressNone, kProgressNoCaption and any code above 8.
typedef UInt32 ProgressCode;
enum {
    kProgressNone = 0,
    kProgressConnectingCode = 1,
    kProgressInitializingCode = 2,
    kProgressGettingFeaturesCode = 3,
    kProgressProcessingDataCode = 4,
    kProgressNoCaption = 5,
    kProgressAbortingCode = 6,
    kProgressCleanUpCode = 7,
    kProgressProcessingStatusCode = 8
};

// The answer of a gated report made after cancellation.
enum { kProgressCancelled = 1001 };

// The progress event of the panes: its kind, its command and the attributes
// of that command for each report, and its two parameters (both typeUInt32).
enum {
    kEventKindNVProgress = 'NVTy',
    kProgressCommandID = 'tApp',
    kProgressAttrStart = 100,
    kProgressAttrEnd = 101,
    kProgressAttrUpdate = 102,
    kProgressAttrError = 103,
    kEventParamProgressCode = 'kcod',
    kEventParamProgressError = 'kerc'
};

// The completion command the panes' handlers post when a fetch has ended.
enum { kFetchEndedCommandID = 'NVFe' };

class ProgressHandler {
public:
    ProgressHandler(WindowRef window, void* userData);
    virtual ~ProgressHandler();

    virtual void setTimer(unsigned long timer);
    // Main thread: raises the cancelled flag.
    virtual void user_cancel();
    virtual void abort();
    virtual OSStatus initProgress();
    virtual OSStatus updateProgress(unsigned long code, void* data = NULL, int length = 0);
    virtual OSStatus startProgress(unsigned long code, void* data = NULL, int length = 0);
    virtual OSStatus endProgress(unsigned long code, void* data = NULL, int length = 0);
    virtual OSStatus reportError(unsigned long error, unsigned long code, void* data = NULL, int length = 0);
    // Clears the cancelled and aborted flags. Subclasses extend it.
    virtual void reset();

    virtual OSStatus updateImp(unsigned long code, void* data, int length) = 0;
    virtual OSStatus startImp(unsigned long code, void* data, int length) = 0;
    virtual OSStatus endImp(unsigned long code, void* data, int length) = 0;
    virtual OSStatus errorImp(unsigned long error, unsigned long code, void* data, int length) = 0;
    virtual OSStatus initImp() = 0;

    bool isCancelled() const { return mCancelled; }
    bool isAborted() const { return mAborted; }
    WindowRef getWindow() const { return mWindow; }
    void* getUserData() const { return mUserData; }

    // The caption of a progress code from the bundle's "BidiStrings" table
    // (the key itself when the table lacks it). A new string the caller
    // releases; NULL for a code without a caption or when no bundle is set.
    static CFStringRef getProgressString(unsigned long code);

protected:
    UInt32 mTimer;
    WindowRef mWindow;
    // Raised on the main thread, read by the worker: atomic.
    std::atomic<bool> mCancelled;
    std::atomic<bool> mAborted;
    void* mUserData;

private:
    ProgressHandler(const ProgressHandler&);
    ProgressHandler& operator=(const ProgressHandler&);

    // Counts user_cancel calls, so that initProgress can tell a cancel that
    // came while it was clearing the flags and keep it.
    std::atomic<UInt32> mCancelCount;
};

#endif
