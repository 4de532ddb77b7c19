// A plain (non-recursive) POSIX mutex that remembers whether it is held.
#ifndef NUV_NUVMUTEX_H
#define NUV_NUVMUTEX_H

#include <pthread.h>

#include <atomic>

class NUVMutex {
public:
    NUVMutex();
    virtual ~NUVMutex();

    // Each answers the POSIX result (0 = success). lock and unlock update
    // the held flag only when they succeed; trylock never touches it.
    virtual int lock();
    virtual int trylock();
    virtual int unlock();
    virtual bool islocked();

private:
    NUVMutex(const NUVMutex&);
    NUVMutex& operator=(const NUVMutex&);

    pthread_mutex_t mMutex;
    // Written by whichever thread takes or gives back the mutex and read by
    // any other, so it is atomic.
    std::atomic<bool> mLocked;
};

#endif
