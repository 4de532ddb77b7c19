#include "NUVThread.h"

#include <errno.h>

NUVThread::NUVThread(void* arg, bool startNow)
    : mArg(arg)
    , mStarted(false)
    , mReleased(false)
    , mAbandoned(false)
{
    // The constructing thread holds the gate, so the new thread waits at it.
    mGate.lock();
    if (pthread_create(&mThread, NULL, start, this) != 0)
        return;
    if (startNow)
        run();
    mStarted = true;
}

NUVThread::~NUVThread()
{
    if (mStarted)
        join(NULL);
    // A thread that was never created leaves the gate with its owner; give
    // it back so the mutex is not destroyed while held.
    if (!mReleased) {
        mReleased = true;
        mGate.unlock();
    }
}

int NUVThread::run()
{
    if (mReleased)
        return EPERM;
    mReleased = true;
    return mGate.unlock();
}

void NUVThread::cancel()
{
    teardown(true);
}

void NUVThread::teardown(bool doCancel)
{
    if (!mStarted)
        return;
    if (doCancel)
        cancelProc();
    join(NULL);
}

void NUVThread::join(void*)
{
    if (!mStarted)
        return;
    if (!mReleased) {
        // Nobody opened the gate: let the worker through with word to skip
        // its work, otherwise it would wait at the gate and we here for ever.
        mAbandoned = true;
        mReleased = true;
        mGate.unlock();
    }
    pthread_join(mThread, NULL);
    mStarted = false;
}

void* NUVThread::start(void* object)
{
    static_cast<NUVThread*>(object)->threadInit();
    return NULL;
}

void NUVThread::threadInit()
{
    mGate.lock();
    if (!mAbandoned) {
        threadProc(mArg);
        threadDone(mArg);
    }
    // Given back before the thread ends, so the gate is never destroyed held.
    mGate.unlock();
}
