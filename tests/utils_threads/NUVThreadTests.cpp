// The worker thread's start gate, its cancel-and-join and its destruction,
// and the mutex that serves as the gate.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "NUVMutex.h"
#include "NUVThread.h"

namespace {

// Waits (generously) for a flag that another thread raises.
bool WaitFor(const std::atomic<bool>& flag, double seconds = 20.0)
{
    // steady_clock does not follow changes of the wall clock, so setting the time can neither cut
    // the wait short nor prolong it.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!flag) {
        // Tested only after the flag was read as down, so a flag that is already up gives true
        // without a sleep.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Shared between the test and its worker, and kept outside the thread object so that the counts
// can still be read after that object is destroyed. The owner is the thread that constructs the
// Work, here the test's own.
struct Work {
    pthread_t owner = pthread_self();
    std::atomic<int> procRuns{ 0 };
    std::atomic<int> doneRuns{ 0 };
    std::atomic<int> cancelCalls{ 0 };
    std::atomic<bool> inProc{ false };
    std::atomic<bool> finished{ false };
    std::atomic<bool> stop{ false };
    std::atomic<bool> procOnOwner{ false };
    std::atomic<bool> cancelOffOwner{ false };
    std::atomic<bool> doneBeforeProc{ false };
};

// A worker whose work is either at once over or lasts until it is cancelled.
class TestThread : public NUVThread {
public:
    // The base receives the same pointer that threadProc and threadDone cast back from void*, so
    // it has to be passed as a Work*.
    TestThread(Work* work, bool untilCancelled)
        : NUVThread(work, false)
        , mWork(work)
        , mUntilCancelled(untilCancelled)
    {
    }
    // Cancels in the derived class: once the base destructor runs, a virtual call no longer
    // reaches this class's cancelProc, and the worker could still be using members that are gone.
    ~TestThread() override { cancel(); }

    void threadProc(void* arg) override
    {
        Work* work = static_cast<Work*>(arg);
        if (pthread_equal(pthread_self(), work->owner))
            work->procOnOwner = true;
        ++work->procRuns;
        work->inProc = true;
        // With mUntilCancelled false the loop is skipped and the work is over at once; otherwise
        // only stop, raised by cancelProc, ends it.
        while (mUntilCancelled && !work->stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void threadDone(void* arg) override
    {
        Work* work = static_cast<Work*>(arg);
        if (work->procRuns != 1)
            work->doneBeforeProc = true;
        ++work->doneRuns;
        // Raised last, so whoever sees it up also reads the final doneRuns and doneBeforeProc.
        work->finished = true;
    }
    void cancelProc() override
    {
        if (!pthread_equal(pthread_self(), mWork->owner))
            mWork->cancelOffOwner = true;
        ++mWork->cancelCalls;
        mWork->stop = true;
    }

private:
    // Borrowed: the Work must outlive the thread object, whose destructor may still call
    // cancelProc.
    Work* mWork;
    bool mUntilCancelled;
};

TEST(NUVMutexTest, TrylockFromAnotherThreadFailsWhileHeld)
{
    NUVMutex mutex;
    EXPECT_FALSE(mutex.islocked());
    ASSERT_EQ(0, mutex.lock());
    EXPECT_TRUE(mutex.islocked());

    // Starts at the success value, so the check below fails if trylock succeeds on a held mutex.
    int elsewhere = 0;
    std::thread([&] { elsewhere = mutex.trylock(); }).join();
    EXPECT_NE(0, elsewhere);
    EXPECT_TRUE(mutex.islocked());

    ASSERT_EQ(0, mutex.unlock());
    EXPECT_FALSE(mutex.islocked());

    // A successful trylock leaves the flag alone.
    std::thread([&] {
        elsewhere = mutex.trylock();
        // Releases on the thread that took the lock, before that thread ends.
        if (elsewhere == 0)
            mutex.unlock();
    }).join();
    EXPECT_EQ(0, elsewhere);
    EXPECT_FALSE(mutex.islocked());
}

TEST(NUVThreadTest, HeldAtTheGateUntilRunThenCancelOnceAfterTheEnd)
{
    Work work;
    TestThread thread(&work, false);
    EXPECT_TRUE(thread.isStarted());

    // Held: give it every chance to run early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, work.procRuns);
    EXPECT_EQ(0, work.doneRuns);

    EXPECT_EQ(0, thread.run());
    EXPECT_NE(0, thread.run()) << "the gate opens once";
    // Waits for the flag and does not join, because the checks further down need a worker that has
    // ended but is still unjoined.
    ASSERT_TRUE(WaitFor(work.finished));
    EXPECT_EQ(1, work.procRuns);
    EXPECT_EQ(1, work.doneRuns);
    EXPECT_FALSE(work.procOnOwner) << "the work runs on the worker";
    EXPECT_FALSE(work.doneBeforeProc);

    // Ended but not joined: still started, so cancel calls the hook once.
    EXPECT_TRUE(thread.isStarted());
    thread.cancel();
    EXPECT_EQ(1, work.cancelCalls);
    EXPECT_FALSE(work.cancelOffOwner) << "the hook runs on the cancelling thread";
    EXPECT_FALSE(thread.isStarted());
    // Both calls find the worker already joined and must do nothing: the hook count stays at 1.
    thread.cancel();
    thread.join(NULL);
    EXPECT_EQ(1, work.cancelCalls);
    EXPECT_FALSE(thread.isStarted());
}

TEST(NUVThreadTest, JoinWithoutCancelWaitsForTheWork)
{
    Work work;
    TestThread thread(&work, false);
    thread.run();
    // Joins without calling cancelProc. The work has to end by itself here; with untilCancelled
    // true nothing would raise stop.
    thread.teardown(false);
    EXPECT_EQ(1, work.doneRuns) << "join returned before the worker ended";
    EXPECT_EQ(0, work.cancelCalls);
    EXPECT_FALSE(thread.isStarted());
}

TEST(NUVThreadTest, WorkerNeverRunIsReleasedWithoutDoingItsWork)
{
    Work work;
    {
        TestThread thread(&work, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }  // would wait for ever if the join waited for a gate nobody opens
    // The one call comes from the cancel in ~TestThread, although the worker was not let through
    // the gate.
    EXPECT_EQ(1, work.cancelCalls);
    EXPECT_EQ(0, work.procRuns);
    EXPECT_EQ(0, work.doneRuns);

    // A direct join does the same.
    Work other;
    TestThread thread(&other, true);
    // No cancel comes first, so stop is still down: if the join let the work start, its loop would
    // not end and this call would hang.
    thread.join(NULL);
    EXPECT_FALSE(thread.isStarted());
    EXPECT_EQ(0, other.procRuns);
    EXPECT_NE(0, thread.run()) << "nothing left to open";
}

TEST(NUVThreadTest, DestroyingARunningWorkerCancelsAndWaitsForIt)
{
    for (int round = 0; round < 20; ++round) {
        Work work;
        TestThread* thread = new TestThread(&work, true);
        thread->run();
        // Even rounds delete a worker known to be inside threadProc; odd rounds delete straight
        // after run, when it may not have got that far. Both must end with the work done once.
        if (round % 2 == 0) {
            ASSERT_TRUE(WaitFor(work.inProc));
        }
        delete thread;
        EXPECT_EQ(1, work.cancelCalls);
        EXPECT_EQ(1, work.doneRuns) << "the destructor returned before the worker ended";
        EXPECT_FALSE(work.doneBeforeProc);
    }
}

}  // namespace
