#include "NUVMutex.h"

NUVMutex::NUVMutex()
    : mLocked(false)
{
    pthread_mutex_init(&mMutex, NULL);
}

NUVMutex::~NUVMutex()
{
    pthread_mutex_destroy(&mMutex);
}

int NUVMutex::lock()
{
    int result = pthread_mutex_lock(&mMutex);
    if (result == 0)
        mLocked = true;
    return result;
}

int NUVMutex::trylock()
{
    return pthread_mutex_trylock(&mMutex);
}

int NUVMutex::unlock()
{
    // The flag goes down before the mutex is given back, so that the next
    // holder's "locked" is never overwritten by this late "unlocked".
    bool was = mLocked.exchange(false);
    int result = pthread_mutex_unlock(&mMutex);
    if (result != 0)
        mLocked = was;
    return result;
}

bool NUVMutex::islocked()
{
    return mLocked;
}
