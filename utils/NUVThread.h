// The base of a worker thread: one POSIX thread, created at construction and
// held at a gate until the owner calls run(). A subclass supplies the work
// (threadProc), a completion step run on the worker right after it
// (threadDone) and a cancel hook run on the cancelling thread (cancelProc).
//
// Cancelling is cooperative: cancelProc only tells the work to stop, and the
// canceller then waits for the thread to end. run, cancel, teardown, join and
// destruction belong to the owner's thread (the one that constructed it).
#ifndef NUV_NUVTHREAD_H
#define NUV_NUVTHREAD_H

#include <pthread.h>

#include "NUVMutex.h"

class NUVThread {
public:
    // With startNow false (what every worker uses) the thread waits at the
    // gate until run(). With startNow true the gate opens before the
    // subclass is constructed, so the subclass must not pass true unless
    // its work can start before its own constructor has run.
    NUVThread(void* arg, bool startNow);

    // Opens the gate; answers the unlock result. Only the first call opens
    // it; a later one answers EPERM and changes nothing.
    virtual int run();

    // On the worker: the work, then the completion step.
    virtual void threadProc(void* arg) = 0;
    // On the cancelling thread: tell the work to stop and return at once.
    // Called even when the work has ended but the thread was not joined yet.
    virtual void cancelProc() = 0;

    // teardown(true).
    virtual void cancel();
    virtual void threadDone(void* arg) = 0;
    // Waits for the thread to end and forgets it; the argument is not used.
    // A worker whose gate was never opened is released without doing its
    // work, so that the wait cannot last for ever.
    virtual void join(void* unused);
    // Nothing unless started; otherwise cancelProc() when doCancel, then join.
    virtual void teardown(bool doCancel);

    // Destroys the gate. Subclass destructors call cancel() first, so the
    // worker has ended by the time this runs; should one forget, the thread
    // is still waited for here rather than left running over a dead gate.
    virtual ~NUVThread();

    bool isStarted() const { return mStarted; }

private:
    NUVThread(const NUVThread&);
    NUVThread& operator=(const NUVThread&);

    static void* start(void* object);
    void threadInit();

    pthread_t mThread;
    void* mArg;
    NUVMutex mGate;
    // Owner's thread only: the thread exists and was not joined yet.
    bool mStarted;
    // Owner's thread only: the owner gave up its hold on the gate.
    bool mReleased;
    // Set by the owner before it releases a gate that run() never opened;
    // read by the worker once it holds the gate (the mutex orders the two).
    bool mAbandoned;
};

#endif
