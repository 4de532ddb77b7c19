// The worker of the printer-information fetch: asks the print server for the
// device's status, trays and toner levels into the view and reports through
// the progress handler; cancelling silences the reports but lets the query
// run to its end, and the canceller waits for it.
#ifndef NUV_PRINTERINFOTHREAD_H
#define NUV_PRINTERINFOTHREAD_H

#include <atomic>

#include "NUVThread.h"

class PrinterInfoProgressHandler;
class UI_PrinterInfo;

class PrinterInfoThread : public NUVThread {
public:
    PrinterInfoThread(UI_PrinterInfo* view, PrinterInfoProgressHandler* handler);
    virtual ~PrinterInfoThread();

    virtual void threadProc(void* arg);
    virtual void cancelProc();
    virtual void threadDone(void* arg);

    // Main thread: the worker has written all it will write into the view
    // (raised just before the completion command is posted).
    bool Finished() const { return mFinished.load(std::memory_order_acquire); }

private:
    PrinterInfoProgressHandler* mProgressHandler;
    std::atomic<bool> mFinished;
};

#endif
