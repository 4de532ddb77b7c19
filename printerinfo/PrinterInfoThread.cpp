/*
 * Runs the server query on a worker thread, between a start and an end report, with the view as
 * its target. Completion is signalled in two steps, first a flag and then a posted command.
 */
#include "PrinterInfoThread.h"

#include <string.h>

#include "PrinterInfoProgressHandler.h"
#include "UI_PrinterInfo.h"

PrinterInfoThread::PrinterInfoThread(UI_PrinterInfo* view, PrinterInfoProgressHandler* handler)
    : NUVThread(view, false), mProgressHandler(handler), mFinished(false)
{
}

PrinterInfoThread::~PrinterInfoThread()
{
    // The handler pointer is cleared only after cancelling, because cancelProc needs it.
    cancel();
    mProgressHandler = NULL;
}

void PrinterInfoThread::threadProc(void* arg)
{
    UI_PrinterInfo* view = static_cast<UI_PrinterInfo*>(arg);
    if (view == NULL || mProgressHandler == NULL)
        return;
    mProgressHandler->startProgress(kProgressConnectingCode);
    // The query works on its own copy of the address, so that nothing the
    // main thread does to the view's buffer can reach the connection.
    char address[kPrinterInfoTextSize];
    // The bound leaves room for the terminator; a longer address is cut.
    size_t length = strnlen(view->GetAddress(), sizeof(address) - 1);
    memcpy(address, view->GetAddress(), length);
    address[length] = '\0';
    UI_PrinterInfo::QueryCorvanta(address, view);
    // A failed connection is reported, but the end report still follows and hides the arrows.
    if (!view->IsConnected())
        mProgressHandler->reportError(0, 0);
    mProgressHandler->updateProgress(kProgressNoCaption);
    mProgressHandler->endProgress(kProgressNone);
}

void PrinterInfoThread::cancelProc()
{
    if (mProgressHandler != NULL)
        mProgressHandler->user_cancel();
}

void PrinterInfoThread::threadDone(void*)
{
    // The release store pairs with the acquire load in Finished(): whoever sees true also sees
    // what the worker wrote before it.
    mFinished.store(true, std::memory_order_release);
    if (mProgressHandler != NULL)
        mProgressHandler->done();
}
