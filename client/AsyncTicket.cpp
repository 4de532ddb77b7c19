/*
 * Follows one framework operation to its end. The caller hands GetTicket() to the framework call
 * and that call's status to SetStartStatus(), then polls IsDone() or waits in BlockUntilDone().
 * Both ways end in IsDone(), which stores the result and notifies the owner.
 */
#include "AsyncTicket.h"
#include "SessionBasedClass.h"

AsyncTicket::AsyncTicket(SessionBasedClass* owner)
    : mTicket(static_cast<NBTicket*>(tessary_malloc(sizeof(NBTicket)))), mLastResult(0), mOwner(owner),
      mStartStatus(0)
{
}

AsyncTicket::~AsyncTicket()
{
    if (mTicket)
        NB_destroy(mTicket, 0);
    mTicket = NULL;
}

NBTicket* AsyncTicket::GetTicket()
{
    return mTicket;
}

SInt16 AsyncTicket::GetLastResult()
{
    return mLastResult;
}

void AsyncTicket::SetStartStatus(SInt16 status)
{
    mStartStatus = status;
}

bool AsyncTicket::IsDone(float* progress)
{
    float p = 0.0f;
    int state = 0;
    short result = 0;
    TX10Status s = mTicket ? NB_checkTicket(mTicket, &p, &state, &result, 0) : TX10Status(kTX10ParamErr);
    if (mStartStatus != 0) {
        // The operation never started: it ends with the reason.
        p = 100.0f;
        result = mStartStatus;
    } else if (s != 0) {
        p = 100.0f;
        result = s;
    }
    if (progress)
        *progress = p;
    if (p < 100.0f)
        return false;
    // Stored before the owner is told, because its AsyncCompletion() may read GetLastResult().
    mLastResult = result;
    if (mOwner)
        mOwner->AsyncCompletion(this);
    return true;
}

void AsyncTicket::BlockUntilDone()
{
    // After a failed start there is nothing to wait for; IsDone() then makes the start status the
    // result.
    if (mTicket && mStartStatus == 0)
        NB_block(mTicket, 0);
    IsDone(NULL);
}
