/*
 * Passes a job's progress steps on to the matching Imp methods unless the user has cancelled. The
 * cancel flag is shared by all steps: once set, init, update, start and end return
 * kProgressCancelled until reset clears it. Errors are reported regardless of the flag. Captions
 * come from a separate look-up by progress code.
 */
#include "ProgressHandler.h"

#include "PDEBundle.h"

namespace {

// Indexed by progress code, so the order matters and the NULL entries hold the places of codes
// without a caption: 6 gives "kProgressAborting", 0 and 5 give none.
const char* const kProgressKeys[] = {
    NULL,
    "kProgressConnecting",
    "kProgressInitializing",
    "kProgressGettingFeatures",
    "kProgressProcessingData",
    NULL,
    "kProgressAborting",
    "kProgressCleanUp",
    "kProgressProcessingStatus",
};

}  // namespace

ProgressHandler::ProgressHandler(WindowRef window, void* userData)
    : mTimer(0)
    , mWindow(window)
    , mCancelled(false)
    , mAborted(false)
    , mUserData(userData)
    , mCancelCount(0)
{
}

ProgressHandler::~ProgressHandler()
{
}

void ProgressHandler::setTimer(unsigned long timer)
{
    mTimer = (UInt32)timer;
}

void ProgressHandler::user_cancel()
{
    // Unlike the flag, the count is not cleared by reset.
    ++mCancelCount;
    mCancelled = true;
}

void ProgressHandler::abort()
{
    mAborted = true;
}

void ProgressHandler::reset()
{
    mCancelled = false;
    mAborted = false;
}

OSStatus ProgressHandler::initProgress()
{
    // Taken before the flag is tested, so a cancel that begins later shows as a changed count, for
    // example 3 against 2.
    UInt32 cancels = mCancelCount;
    if (mCancelled)
        return kProgressCancelled;
    reset();
    // A cancel that arrived between the test and the reset must not be
    // wiped out by it.
    if (mCancelCount != cancels) {
        mCancelled = true;
        return kProgressCancelled;
    }
    return initImp();
}

OSStatus ProgressHandler::updateProgress(unsigned long code, void* data, int length)
{
    if (mCancelled)
        return kProgressCancelled;
    return updateImp(code, data, length);
}

OSStatus ProgressHandler::startProgress(unsigned long code, void* data, int length)
{
    if (mCancelled)
        return kProgressCancelled;
    return startImp(code, data, length);
}

OSStatus ProgressHandler::endProgress(unsigned long code, void* data, int length)
{
    if (mCancelled)
        return kProgressCancelled;
    return endImp(code, data, length);
}

OSStatus ProgressHandler::reportError(unsigned long error, unsigned long code, void* data, int length)
{
    // No cancel test here: an error still gets through after a cancel.
    return errorImp(error, code, data, length);
}

CFStringRef ProgressHandler::getProgressString(unsigned long code)
{
    // The code is unsigned, so this one bound covers every code outside the table, from 9 up.
    if (code >= sizeof(kProgressKeys) / sizeof(kProgressKeys[0]) || kProgressKeys[code] == NULL)
        return NULL;
    if (PDEBundle::GetBundle() == NULL)
        return NULL;
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kProgressKeys[code], GetApplicationTextEncoding());
    if (key == NULL)
        return NULL;
    CFStringRef caption = PDEBundle::GetLocalizedCFStringFromFile(key, CFSTR("BidiStrings"));
    CFRelease(key);
    return caption;
}
