// Progress reports from a worker reaching a window's handler on the main
// thread: order, priority and parameters of the events, cancellation while
// the worker posts, reports after cancellation, windows disposed while their
// events wait, the wake-up source and the captions of the progress codes.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CustomCarbonEvent.h"
#include "EventHack.h"
#include "NUVThread.h"
#include "PDEBundle.h"
#include "ProgressHandler.h"

namespace {

// A class of its own separates the progress reports from the command events, and RecordEvent
// stores the class so that the tests can tell them apart.
const UInt32 kTestClass = 'TsPH';
const UInt32 kLowCommand = 'low ';

// A handler built the way the panes build theirs: every report becomes a
// progress event for the window, done() the completion command.
class TestProgressHandler : public ProgressHandler {
public:
    explicit TestProgressHandler(WindowRef window)
        : ProgressHandler(window, NULL)
    {
    }

    // Text and length are ignored by these overrides; just the code, and for errors the error
    // number, travels with the event.
    OSStatus startImp(unsigned long code, void*, int) override { return Post(kProgressAttrStart, code, NULL); }
    OSStatus updateImp(unsigned long code, void*, int) override { return Post(kProgressAttrUpdate, code, NULL); }
    OSStatus endImp(unsigned long code, void*, int) override { return Post(kProgressAttrEnd, code, NULL); }
    OSStatus errorImp(unsigned long error, unsigned long code, void*, int) override
    {
        // Narrowed to 32 bits to match typeUInt32, since unsigned long is wider on 64-bit systems.
        // The local lives until Post returns.
        UInt32 e = (UInt32)error;
        return Post(kProgressAttrError, code, &e);
    }
    OSStatus initImp() override
    {
        ++mInits;
        return 0;
    }

    // Goes round Post, so it is not counted in mImpCalls, and it does not look at the cancelled
    // flag: the completion command is posted after a cancellation too.
    void done()
    {
        HICommand command = { 0, kFetchEndedCommandID, { NULL, 0 } };
        CustomCarbonEvent event(command, mWindow, kEventClassCommand, kEventCommandProcess);
        event.send(NULL, kEventPriorityHigh);
    }

    // Atomic because the worker raises them while the main thread may read them.
    std::atomic<int> mImpCalls{ 0 };
    std::atomic<int> mUpdates{ 0 };
    std::atomic<int> mInits{ 0 };

private:
    OSStatus Post(UInt32 attributes, unsigned long code, UInt32* error)
    {
        // Counted before the window check, so the counter tells whether a report got as far as the
        // override, not whether an event was queued.
        ++mImpCalls;
        if (attributes == kProgressAttrUpdate)
            ++mUpdates;
        if (mWindow == NULL)
            return 0;
        // Start, update, error and end share one command ID; the attributes field tells them
        // apart.
        HICommand command = { attributes, kProgressCommandID, { NULL, 0 } };
        CustomCarbonEvent event(command, mWindow, kTestClass, kEventKindNVProgress);
        // A 32-bit copy, so that size and type agree with typeUInt32.
        UInt32 c = (UInt32)code;
        event.addParameter(kEventParamProgressCode, &c, sizeof(c), typeUInt32);
        // Left out for reports other than errors. RecordEvent then keeps its 0xFFFFFFFF marker in
        // the error field.
        if (error != NULL)
            event.addParameter(kEventParamProgressError, error, sizeof(*error), typeUInt32);
        event.send(NULL, kEventPriorityHigh);
        return 0;
    }
};

// What the window's handler saw, in order (main thread only).
struct Seen {
    UInt32 eventClass;
    UInt32 attributes;
    UInt32 command;
    UInt32 code;
    UInt32 error;
    // Not part of operator==; the ordering test checks it separately for each event.
    bool userEvent;
};

// Leaves userEvent out, so two records that differ only there count as equal.
bool operator==(const Seen& a, const Seen& b)
{
    return a.eventClass == b.eventClass && a.attributes == b.attributes && a.command == b.command &&
           a.code == b.code && a.error == b.error;
}

// Lets gtest print the fields when a comparison fails, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{class " << s.eventClass << " attr " << s.attributes << " cmd " << s.command << " code " << s.code
               << " err " << s.error << "}";
}

// The default error is the marker RecordEvent stores when an event carries no error parameter.
Seen Progress(UInt32 attributes, UInt32 code, UInt32 error = 0xFFFFFFFF)
{
    return Seen{ kTestClass, attributes, kProgressCommandID, code, error, true };
}

// A command event has neither progress parameter, so both the code and the error are expected to
// hold the marker.
Seen Command(UInt32 command)
{
    return Seen{ kEventClassCommand, 0, command, 0xFFFFFFFF, 0xFFFFFFFF, true };
}

// Installed on the window and on the application with different vectors as user data, so the
// vector that grows shows where an event arrived.
OSStatus RecordEvent(EventHandlerCallRef, EventRef event, void* userData)
{
    std::vector<Seen>* seen = static_cast<std::vector<Seen>*>(userData);
    HICommand command;
    // An event without a command is passed on as not handled and leaves no record.
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr)
        return eventNotHandledErr;
    // Code and error start as 0xFFFFFFFF, which stands for an absent parameter.
    Seen s = { GetEventClass(event), command.attributes, command.commandID, 0xFFFFFFFF, 0xFFFFFFFF,
               (GetEventAttributes(event) & kEventAttributeUserEvent) != 0 };
    // The results of these two reads are ignored on purpose: a missing parameter leaves the marker
    // in place. An error report with code 0 and error 7 fills both fields, an update just the
    // code.
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(s.code), NULL, &s.code);
    GetEventParameter(event, kEventParamProgressError, typeUInt32, NULL, sizeof(s.error), NULL, &s.error);
    seen->push_back(s);
    // Marks the event as handled, which stops it from travelling on from the window to the
    // application handler and being recorded a second time as a stray.
    return noErr;
}

// The printer-information worker's pattern: cancelling raises the handler's
// cancelled flag; the error and the completion command are posted anyway.
class ReportingThread : public NUVThread {
public:
    ReportingThread(TestProgressHandler* handler, bool untilCancelled)
        : NUVThread(handler, false)
        , mHandler(handler)
        , mUntilCancelled(untilCancelled)
    {
    }
    // Has to happen while this class's overrides and mHandler still exist, since cancelProc uses
    // both.
    ~ReportingThread() override { cancel(); }

    void threadProc(void*) override
    {
        if (mUntilCancelled) {
            mHandler->startProgress(kProgressConnectingCode);
            // Runs until the handler answers that it was cancelled. The update that gets this
            // answer posts nothing, so the last update event is the one before it.
            while (mHandler->updateProgress(kProgressProcessingDataCode) != kProgressCancelled)
                usleep(200);
            // Posted although the flag is up, because errors are not gated; the completion command
            // from threadDone follows it.
            mHandler->reportError(7, 0);
            return;
        }
        // Five reports in a fixed order. With the completion command from threadDone a full run
        // posts six events, the number the tests count on.
        mHandler->startProgress(kProgressConnectingCode);
        mHandler->updateProgress(kProgressProcessingStatusCode);
        mHandler->reportError(7, 0);
        mHandler->updateProgress(kProgressNoCaption);
        mHandler->endProgress(kProgressNone);
    }
    // Runs after threadProc, so the completion command is the last event the worker posts.
    void threadDone(void*) override { mHandler->done(); }
    // Only raises the flag; the worker notices at its next updateProgress and leaves the loop by
    // itself.
    void cancelProc() override { mHandler->user_cancel(); }

private:
    // Borrowed. The tests declare the handler before the thread, so that it is destroyed after the
    // thread's cancelling destructor has used it.
    TestProgressHandler* mHandler;
    bool mUntilCancelled;
};

class ProgressEventTest : public ::testing::Test {
protected:
    // The main event queue is shared by all tests in the process, so it is pumped empty before the
    // window and handlers exist; otherwise old events could end up in the new records.
    void SetUp() override
    {
        // Nothing left over from an earlier test.
        while (HarnessPumpOnce() > 0) {
        }
        Rect bounds = { 40, 40, 240, 440 };
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow));
        EventTypeSpec types[] = { { kTestClass, kEventKindNVProgress }, { kEventClassCommand, kEventCommandProcess } };
        ASSERT_EQ(noErr, InstallWindowEventHandler(mWindow, RecordEvent, 2, types, &mSeen, NULL));
        // Anything that misses the window ends up here.
        ASSERT_EQ(noErr, InstallApplicationEventHandler(RecordEvent, 2, types, &mStray, &mStrayHandler));
    }

    void TearDown() override
    {
        // The application target outlives the fixture, and the handler's user data points to
        // mStray inside it, so the handler must go before the fixture does.
        RemoveEventHandler(mStrayHandler);
        HarnessDisposeAllWindows();
        while (HarnessPumpOnce() > 0) {
        }
    }

    // Static because the harness takes a plain function pointer; the fixture comes back through
    // the context argument.
    static Boolean SawCommand(void* context)
    {
        ProgressEventTest* test = static_cast<ProgressEventTest*>(context);
        // Searches everything recorded so far, so a command delivered before the wait began also
        // ends it. A test that waits for the same command again has to clear mSeen first.
        for (const Seen& s : test->mSeen)
            if (s.eventClass == kEventClassCommand && s.command == test->mAwaited)
                return true;
        return false;
    }

    bool PumpUntilCommand(UInt32 command)
    {
        // Set before pumping, since SawCommand compares against it.
        mAwaited = command;
        return HarnessPumpUntil(SawCommand, this, 20.0);
    }

    // Counts events posted but not yet delivered.
    ItemCount Queued() { return GetNumEventsInQueue(GetMainEventQueue()); }

    WindowRef mWindow = NULL;
    std::vector<Seen> mSeen;
    std::vector<Seen> mStray;
    EventHandlerRef mStrayHandler = NULL;
    UInt32 mAwaited = 0;
};

TEST_F(ProgressEventTest, ReportsReachTheWindowInOrderAtHighPriority)
{
    TestProgressHandler handler(mWindow);

    // Queued first, but at standard priority: the worker's events overtake it.
    HICommand low = { 0, kLowCommand, { NULL, 0 } };
    CustomCarbonEvent lowEvent(low, mWindow, kEventClassCommand, kEventCommandProcess);
    lowEvent.send(NULL, kEventPriorityStandard);

    ReportingThread thread(&handler, false);
    thread.run();
    thread.join(NULL);  // everything is posted once it returns
    // One low command, five reports and the completion command.
    EXPECT_EQ(7u, Queued());

    // The low command is delivered last, so once it has been seen the six events from the worker
    // have been seen as well.
    ASSERT_TRUE(PumpUntilCommand(kLowCommand));
    // The codes follow threadProc: connecting is 1, processing status 8, no caption 5, none 0. The
    // error report has code 0 and error 7.
    std::vector<Seen> expected = {
        Progress(kProgressAttrStart, 1),
        Progress(kProgressAttrUpdate, 8),
        Progress(kProgressAttrError, 0, 7),
        Progress(kProgressAttrUpdate, 5),
        Progress(kProgressAttrEnd, 0),
        Command(kFetchEndedCommandID),
        Command(kLowCommand),
    };
    EXPECT_EQ(expected, mSeen);
    // Needed apart from the comparison above, which does not look at userEvent.
    for (const Seen& s : mSeen)
        EXPECT_TRUE(s.userEvent) << s;
    EXPECT_TRUE(mStray.empty());
}

TEST_F(ProgressEventTest, ReportsWhileTheMainLoopPumpsAreDeliveredAsTheyCome)
{
    TestProgressHandler handler(mWindow);
    ReportingThread thread(&handler, false);
    thread.run();
    // No join before this: the main thread pumps while the worker may still be posting.
    ASSERT_TRUE(PumpUntilCommand(kFetchEndedCommandID));
    ASSERT_EQ(6u, mSeen.size());
    EXPECT_EQ(Progress(kProgressAttrStart, 1), mSeen.front());
    EXPECT_EQ(Command(kFetchEndedCommandID), mSeen.back());
}

TEST_F(ProgressEventTest, CancelWhileTheWorkerPostsWaitsForItAndSilencesTheReports)
{
    for (int round = 0; round < 5; ++round) {
        // Without this the completion command of the previous round would satisfy PumpUntilCommand
        // at once.
        mSeen.clear();
        // A new handler each round starts with the cancelled flag down and the counters at zero.
        TestProgressHandler handler(mWindow);
        ReportingThread thread(&handler, true);
        thread.run();

        // Let a few updates through, then cancel from the main thread while
        // the worker is still posting.
        struct Context {
            std::vector<Seen>* seen;
            // Three events in the first round up to seven in the last, so the cancellation falls
            // at different points of the worker's run. Three means the start and two updates.
            size_t wanted;
        } context = { &mSeen, (size_t)(3 + round) };
        // The lambda captures nothing, so it converts to the function pointer the harness wants;
        // its data goes through the context.
        ASSERT_TRUE(HarnessPumpUntil(
            [](void* c) -> Boolean {
                Context* ctx = static_cast<Context*>(c);
                return ctx->seen->size() >= ctx->wanted;
            },
            &context, 20.0));
        // Returns only after the worker has ended, so the error and the completion command are
        // already in the queue.
        thread.cancel();
        EXPECT_FALSE(thread.isStarted());
        EXPECT_TRUE(handler.isCancelled());

        // The worker has ended: nothing is posted any more, whatever it tries.
        int calls = handler.mImpCalls;
        ItemCount queued = Queued();
        EXPECT_EQ((OSStatus)kProgressCancelled, handler.updateProgress(kProgressProcessingDataCode));
        EXPECT_EQ(calls, handler.mImpCalls);
        EXPECT_EQ(queued, Queued());

        ASSERT_TRUE(PumpUntilCommand(kFetchEndedCommandID));
        // Guards the index arithmetic that follows: with at least four events, n - 3 leaves room
        // for one update or more.
        ASSERT_GE(mSeen.size(), 4u);
        EXPECT_EQ(Progress(kProgressAttrStart, 1), mSeen[0]);
        size_t n = mSeen.size();
        EXPECT_EQ(Progress(kProgressAttrError, 0, 7), mSeen[n - 2]) << "the error is posted after cancellation";
        EXPECT_EQ(Command(kFetchEndedCommandID), mSeen[n - 1]);
        // Every update the worker got through was delivered, and nothing else.
        EXPECT_EQ((size_t)handler.mUpdates, n - 3);
        // Written as i + 2 < n because n is unsigned and n - 2 would wrap for a small n.
        for (size_t i = 1; i + 2 < n; ++i)
            EXPECT_EQ(Progress(kProgressAttrUpdate, 4), mSeen[i]) << i;
        EXPECT_EQ(0u, Queued());
    }
}

TEST_F(ProgressEventTest, DestroyingTheWorkerWhileItPostsWaitsForIt)
{
    TestProgressHandler handler(mWindow);
    ReportingThread* thread = new ReportingThread(&handler, true);
    thread->run();
    // The first recorded event proves that the worker is inside its reporting loop when it is
    // deleted.
    ASSERT_TRUE(HarnessPumpUntil([](void* c) -> Boolean { return !static_cast<std::vector<Seen>*>(c)->empty(); },
                                 &mSeen, 20.0));
    delete thread;
    // Read after the destructor returned; a worker still alive would raise it during the sleep, as
    // it reports about every 200 microseconds.
    int calls = handler.mImpCalls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, handler.mImpCalls) << "the worker outlived its object";
    // The completion command was queued before the destructor returned, and the queued event does
    // not depend on the thread object.
    ASSERT_TRUE(PumpUntilCommand(kFetchEndedCommandID));
}

TEST_F(ProgressEventTest, GatedReportsAfterCancellationAnswer1001AndPostNothing)
{
    TestProgressHandler handler(mWindow);
    // Both flags are raised so that reset can be shown to clear both.
    handler.abort();
    handler.user_cancel();
    EXPECT_TRUE(handler.isCancelled());

    // Captureless lambdas give the four differently shaped methods one signature, so the loop can
    // check the same rule for each.
    struct Report {
        const char* name;
        OSStatus (*call)(ProgressHandler&);
    } reports[] = {
        { "initProgress", [](ProgressHandler& h) { return h.initProgress(); } },
        { "startProgress", [](ProgressHandler& h) { return h.startProgress(1); } },
        { "updateProgress", [](ProgressHandler& h) { return h.updateProgress(2, (void*)"text", 4); } },
        { "endProgress", [](ProgressHandler& h) { return h.endProgress(3); } },
    };
    for (const Report& r : reports) {
        EXPECT_EQ((OSStatus)kProgressCancelled, r.call(handler)) << r.name;
        // Checked after each call, so that starting or initialising a new report cannot quietly
        // undo a cancellation.
        EXPECT_TRUE(handler.isCancelled()) << r.name << " cleared the flag";
    }
    // The gate comes before the overrides: a refused report reaches neither Post nor initImp.
    EXPECT_EQ(0, handler.mImpCalls);
    EXPECT_EQ(0, handler.mInits);
    EXPECT_EQ(0u, Queued());

    // Errors are not gated.
    EXPECT_EQ(noErr, handler.reportError(9, 4));
    EXPECT_EQ(1u, Queued());

    handler.reset();
    EXPECT_FALSE(handler.isCancelled());
    EXPECT_FALSE(handler.isAborted());
    // initImp counts and posts nothing, so only the following start adds to the queue, from 1 to
    // 2.
    EXPECT_EQ(noErr, handler.initProgress());
    EXPECT_EQ(1, handler.mInits);
    EXPECT_EQ(noErr, handler.startProgress(1));
    EXPECT_EQ(2u, Queued());

    // One pass is enough to deliver both waiting events.
    HarnessPumpOnce();
    std::vector<Seen> expected = { Progress(kProgressAttrError, 4, 9), Progress(kProgressAttrStart, 1) };
    EXPECT_EQ(expected, mSeen);
}

TEST_F(ProgressEventTest, HandlerWithoutWindowPostsNothing)
{
    TestProgressHandler handler(NULL);
    // Having no window is not an error for the caller: the reports still answer noErr.
    EXPECT_EQ(noErr, handler.startProgress(1));
    EXPECT_EQ(noErr, handler.reportError(1, 1));
    handler.done();
    EXPECT_EQ(0u, Queued());
}

TEST_F(ProgressEventTest, EventsForADisposedWindowAreDroppedOrNotPosted)
{
    TestProgressHandler handler(mWindow);
    ReportingThread thread(&handler, false);
    thread.run();
    thread.join(NULL);
    ASSERT_EQ(6u, Queued());

    // The count is compared with its earlier value, since other tests may have raised it already.
    UInt32 dropped = HarnessDroppedEventCount();
    // Disposed while all six events wait in the queue, each addressed to this window.
    DisposeWindow(mWindow);
    HarnessPumpOnce();
    EXPECT_EQ(dropped + 6, HarnessDroppedEventCount());
    EXPECT_TRUE(mSeen.empty());
    EXPECT_TRUE(mStray.empty()) << "events of a disposed window went elsewhere";

    // Reports made after the window went are not posted at all: without the
    // window's target they would be delivered to the application.
    EXPECT_EQ(noErr, handler.startProgress(1));
    handler.done();
    EXPECT_EQ(0u, Queued());
    // The window is gone, so the fixture must not keep a reference to it.
    mWindow = NULL;
}

TEST_F(ProgressEventTest, CustomEventParametersAndInvalidEvents)
{
    HICommand command = { 5, 'abcd', { NULL, 0 } };
    UInt32 value = 42;

    // Without a window the event is invalid: adding a parameter or setting a target then answers
    // paramErr, and send queues nothing.
    CustomCarbonEvent none(command, NULL, kTestClass, kEventKindNVProgress);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(paramErr, none.addParameter(kEventParamProgressCode, &value, sizeof(value), typeUInt32));
    EXPECT_EQ(paramErr, none.setEventTarget(GetWindowEventTarget(mWindow)));
    none.send(NULL, kEventPriorityHigh);
    EXPECT_EQ(0u, Queued());

    CustomCarbonEvent event(command, mWindow, kTestClass, kEventKindNVProgress);
    ASSERT_TRUE(event.isValid());
    // A NULL target is refused, but the event stays usable, as the next call shows.
    EXPECT_EQ(paramErr, event.setEventTarget(NULL));
    EXPECT_EQ(noErr, event.addParameter(kEventParamProgressCode, &value, sizeof(value), typeUInt32));
    EventRef ref = event.getEvent();
    EXPECT_EQ(kTestClass, GetEventClass(ref));
    EXPECT_EQ((UInt32)kEventKindNVProgress, GetEventKind(ref));
    EXPECT_EQ(GetCurrentEventTime(), GetEventTime(ref));
    HICommand read;
    ByteCount size = 0;
    ASSERT_EQ(noErr, GetEventParameter(ref, kEventParamDirectObject, typeHICommand, NULL, sizeof(read), &size, &read));
    // The size read back shows that the whole HICommand was stored as the direct object.
    EXPECT_EQ(sizeof(HICommand), size);
    EXPECT_EQ(5u, read.attributes);
    EXPECT_EQ((UInt32)'abcd', read.commandID);

    // Posting retains the event: the queue keeps it after the object is gone.
    ItemCount before = GetEventRetainCount(ref);
    event.send(NULL, kEventPriorityHigh);
    // The extra reference is the queue's own.
    EXPECT_EQ(before + 1, GetEventRetainCount(ref));
    EventTargetRef target = NULL;
    // The event carries its destination as a parameter; it must be the window's target for
    // delivery to reach this window's handler.
    ASSERT_EQ(noErr, GetEventParameter(ref, kEventParamPostTarget, typeEventTargetRef, NULL, sizeof(target), NULL,
                                       &target));
    EXPECT_EQ(GetWindowEventTarget(mWindow), target);
    EXPECT_EQ(1u, Queued());

    // The post is followed by the wake-up: one pass performs the signalled
    // source and delivers the event.
    EXPECT_EQ(2u, HarnessPumpOnce());
    ASSERT_EQ(1u, mSeen.size());
    EXPECT_EQ(42u, mSeen[0].code);
}

TEST_F(ProgressEventTest, TheWakeUpSourceIsInstalledOnceAndPerformedPerSignal)
{
    // The second call must not install another source. If it did, a single signal would perform
    // two and the count of 1 below would fail.
    EXPECT_EQ(-1, EventHack::testHack());
    EXPECT_EQ(-1, EventHack::testHack());
    // Installing the source does not signal it, so there is nothing to perform yet.
    EXPECT_EQ(0u, HarnessPumpOnce());

    // Signalled from a worker: one source performed, so there is one source.
    std::thread([] { EventHack::wakeHack(); }).join();
    EXPECT_EQ(1u, HarnessPumpOnce());
    // The earlier pass used up the signal.
    EXPECT_EQ(0u, HarnessPumpOnce());
}

// A bundle of our own with a "BidiStrings" table that lacks one caption.
class ProgressStringTest : public ::testing::Test {
protected:
    // Builds the bundle on disk once for the suite. A failed ASSERT only leaves this function, so
    // sBundle stays NULL and the test checks for that first.
    static void SetUpTestSuite()
    {
        // A writable array, because mkdtemp replaces the X characters in place; sRoot is copied
        // only after that.
        char dir[] = "/tmp/thrbundleXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        sRoot = dir;
        std::string contents = sRoot + "/Progress.plugin/Contents";
        std::string strings = contents + "/Resources/English.lproj";
        ASSERT_EQ(0, system(("mkdir -p '" + strings + "'").c_str()));
        // The files have to be there before CFBundleCreate, which reads the bundle from this
        // directory.
        Write(contents + "/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>org.nuv.test.progress</string>"
              "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>");
        Write(strings + "/BidiStrings.strings",
              "\"kProgressProcessingStatus\" = \"Reading printer status\";\n"
              "\"kProgressGettingFeatures\" = \"Getting features\";\n");
        std::string path = sRoot + "/Progress.plugin";
        // The last argument says that the path is a directory, as a bundle is.
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path.data(), path.size(), true);
        sBundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
    }

    static void TearDownTestSuite()
    {
        // Takes the bundle away from PDEBundle before the reference is released, so that no later
        // lookup uses a bundle that may be gone.
        PDEBundle::InitBundle(NULL);
        if (sBundle != NULL)
            CFRelease(sBundle);
        sBundle = NULL;
        if (system(("rm -rf '" + sRoot + "'").c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", sRoot.c_str());
    }

    static void Write(const std::string& path, const std::string& text)
    {
        FILE* f = fopen(path.c_str(), "wb");
        // A failure here returns from Write only; the caller goes on.
        ASSERT_NE(nullptr, f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    // Consumes the reference it is given: the string is copied out and then released, so the
    // caller must own it and not use it afterwards. NULL becomes a marker text that can be
    // compared like a caption.
    static std::string Take(CFStringRef s)
    {
        if (s == NULL)
            return "<null>";
        char buffer[256] = { 0 };
        CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8);
        CFRelease(s);
        return buffer;
    }

    static std::string sRoot;
    static CFBundleRef sBundle;
};

std::string ProgressStringTest::sRoot;
CFBundleRef ProgressStringTest::sBundle = NULL;

TEST_F(ProgressStringTest, CaptionsOfTheProgressCodes)
{
    ASSERT_NE(nullptr, sBundle);
    // Clears whatever bundle was set before. Code 8 has a caption in the table, so the null result
    // can only come from the missing bundle.
    PDEBundle::InitBundle(NULL);
    EXPECT_EQ("<null>", Take(ProgressHandler::getProgressString(8))) << "no bundle set";

    PDEBundle::InitBundle(sBundle);
    // A code is mapped to a key and the key is looked up in the table: 3 gives
    // kProgressGettingFeatures and so "Getting features", while 2 has a key without an entry and
    // yields the key. Codes without a key, such as 5 and 1001, give NULL.
    struct {
        unsigned long code;
        const char* caption;
    } cases[] = {
        { 0, "<null>" },
        { 1, "kProgressConnecting" },  // not in the table: the key itself
        { 2, "kProgressInitializing" },
        { 3, "Getting features" },
        { 4, "kProgressProcessingData" },
        { 5, "<null>" },
        { 6, "kProgressAborting" },
        { 7, "kProgressCleanUp" },
        { 8, "Reading printer status" },
        { 9, "<null>" },
        { 1001, "<null>" },
        { 0xFFFFFFFFul, "<null>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.caption, Take(ProgressHandler::getProgressString(c.code))) << c.code;
}

}  // namespace
