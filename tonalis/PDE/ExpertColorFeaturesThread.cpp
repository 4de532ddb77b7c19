/*
 * Runs refreshFeatures on a worker thread, then copies the handler's error to the features object,
 * clears the running flag and reports completion, in that order.
 */
#include "ExpertColorFeaturesThread.h"

#include "ExpertColorFeatures.h"
#include "TonalisProgressHandler.h"

ExpertColorFeaturesThread::ExpertColorFeaturesThread(ExpertColorFeatures* features, TonalisProgressHandler* handler)
    : NUVThread(features, false), mRunning(true), mHandler(handler)
{
}

ExpertColorFeaturesThread::~ExpertColorFeaturesThread()
{
    // Cancelling here rather than in the base destructor matters: threadProc, threadDone and
    // cancelProc are virtual and resolve to this class only while it still exists.
    cancel();
    mHandler = NULL;
}

void ExpertColorFeaturesThread::threadProc(void* arg)
{
    ExpertColorFeatures* features = static_cast<ExpertColorFeatures*>(arg);
    if (mHandler != NULL)
        mHandler->setError(0);
    if (features != NULL)
        features->refreshFeatures(mHandler);
}

void ExpertColorFeaturesThread::threadDone(void* arg)
{
    ExpertColorFeatures* features = static_cast<ExpertColorFeatures*>(arg);
    if (mHandler != NULL) {
        unsigned long error = mHandler->getError();
        if (error != 0 && features != NULL)
            features->setTonalisErr(error);
    }
    // Readers see the list from here on; the completion command follows.
    mRunning.store(false);
    if (mHandler != NULL)
        mHandler->done();
}

void ExpertColorFeaturesThread::cancelProc()
{
    mRunning.store(false);
}
