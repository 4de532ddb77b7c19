// The worker that builds the expert-colour list of an ExpertColorFeatures
// object off the main thread, reporting through the pane's progress handler.
#ifndef TONALIS_EXPERTCOLORFEATURESTHREAD_H
#define TONALIS_EXPERTCOLORFEATURESTHREAD_H

#include <atomic>

#include "NUVThread.h"

class ExpertColorFeatures;
class TonalisProgressHandler;

class ExpertColorFeaturesThread : public NUVThread {
public:
    // Created held; run() starts it. Neither argument is owned.
    ExpertColorFeaturesThread(ExpertColorFeatures* features, TonalisProgressHandler* handler);
    // Cancels and waits for the thread to end.
    virtual ~ExpertColorFeaturesThread();

    virtual void threadProc(void* arg);
    virtual void cancelProc();
    virtual void threadDone(void* arg);

    // True from construction until the work has ended or was cancelled.
    bool isExpertThreadRunning() const { return mRunning.load(); }

private:
    std::atomic<bool> mRunning;
    TonalisProgressHandler* mHandler;
};

#endif
