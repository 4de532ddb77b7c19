// The fetch: the percentage rules, and the worker against the real print
// server (trays, toners, status, odd levels, more records than the view
// holds, an unreachable server, a connection that drops, a cancel while the
// server is slow).
#include <gtest/gtest.h>

#include "PDE_TonerInfo.h"
#include "PDE_TrayInfo.h"
#include "PrinterInfoProgressHandler.h"
#include "PrinterInfoTestSupport.h"
#include "PrinterInfoThread.h"
#include "UI_ChasingArrows.h"
#include "UI_PrinterInfo.h"

using namespace pinfo;

// Checks the level arithmetic and the colorant table on their own, then runs a worker thread
// against a test server and inspects what it left in the view and which events it posted. In the
// fetch tests an address goes into the view, the worker fills the view with trays and toners, and
// the progress handler and the recorder both listen on the same window. Posted events show up only
// while the event loop is pumped, so the checks on a finished fetch follow a wait for its
// completion. The server, or the port to use, has to be set up before the worker runs.
TEST(PrinterInfoLevels, TonerAndTrayPercentages)
{
    struct Case {
        int level, maximum, toner, tray;
    };
    // Toner and tray round differently: 1 of 8 is 12.5 percent, which toner cuts to 12 and tray
    // rounds to 13. Anything above the maximum, such as 250 of 100, is held at 100. Negative input
    // is not treated as a quantity: level -1 gives toner 100 and tray 0, -3 gives toner 5, and -2
    // of 100 stays -2 for toner. With a maximum of 0, level 50 gives toner -2 and tray 100, yet
    // level 0 gives 0 for both.
    const Case cases[] = {
        { 40, 80, 50, 50 },   { 1, -2, 25, 0 },   { 3, -2, 100, 0 },  { 50, 0, -2, 100 }, { -3, 100, 5, 0 },
        { -1, 100, 100, 0 },  { 0, 100, 0, 0 },   { -2, 100, -2, 0 }, { 5, -3, 5, 0 },    { 30, 60, 50, 50 },
        { 1, 3, 33, 33 },     { -1, 60, 100, 0 }, { 70, 60, 100, 100 }, { 0, 0, 0, 0 },   { 1, 8, 12, 13 },
        { 250, 100, 100, 100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.toner, GetTonerLevel(c.level, c.maximum)) << c.level << " of " << c.maximum;
        EXPECT_EQ(c.tray, GetTrayPercentage(c.level, c.maximum)) << c.level << " of " << c.maximum;
    }
}

TEST(PrinterInfoLevels, ColorantTable)
{
    // The last three names must miss: matching is exact, so lower case, a trailing space and an
    // unlisted name give N/F and -1. The three arrays are parallel; a new row needs an entry in
    // each and a higher loop bound.
    const char* names[] = { "ATTR_VPMCV3", "ATTR_VPMCV4", "ATTR_VPMCV5", "ATTR_VPMCV6", "ATTR_VPMCV7", "ATTR_VPMCV8",
                            "ATTR_VPMCV9", "attr_vpmcv9", "ATTR_VPMCV9 ", "SPOT_GOLD" };
    const char* letters[] = { "R", "G", "B", "C", "M", "Y", "K", "N/F", "N/F", "N/F" };
    const int colours[] = { 205, 341, 409, 273, 137, 69, 33, -1, -1, -1 };
    for (int i = 0; i < 10; ++i) {
        CFStringRef name = Str(names[i]);
        CFStringRef letter = GetLocalizedColorName(name);
        EXPECT_EQ(letters[i], Text(letter)) << names[i];
        EXPECT_EQ(colours[i], GetColorIntensity(name)) << names[i];
        // The caller owns the returned letter, even when it is N/F.
        CFRelease(letter);
        CFRelease(name);
    }
    EXPECT_EQ(-1, GetColorIntensity(NULL));
}

namespace {

// Wires window, view and handler together directly, without a PDE object or pane. The raw pointers
// are freed in TearDown; mServer is a member, so it outlives TearDown and can still answer a
// worker that is being waited for.
class PrinterInfoFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
        Rect bounds = { 100, 100, 400, 700 };
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &mWindow), noErr);
        Rect arrows = { 10, 10, 26, 200 };
        ASSERT_EQ(CreateUserPaneControl(mWindow, &arrows, kControlSupportsEmbedding, &mArrowsPane), noErr);
        ControlID id = { 'arro', 1 };
        SetControlID(mArrowsPane, &id);
        mView = new UI_PrinterInfo(mWindow, false, false);
        mHandler = new PrinterInfoProgressHandler(mWindow, NULL);
        mView->SetProgressHandler(mHandler);
        // Created after the handler: Carbon calls the newest handler first, and the progress
        // handler consumes its events, so an older recorder would miss them.
        mRecorder = new EventRecorder(mWindow);
        // Discards beeps counted so far, so that a test sees only its own.
        HarnessTakeBeepCount();
    }

    void TearDown() override
    {
        // The worker goes first because it uses the view and the handler. Deleting it waits for
        // its query to end, and the pump then delivers what is still queued while recorder,
        // handler and view exist.
        delete mThread;
        HarnessPumpUntil(NULL, NULL, 0.05);
        delete mRecorder;
        delete mHandler;
        delete mView;
        HarnessDisposeAllWindows();
    }

    // Runs one fetch to its completion command.
    void Fetch(const char* address = "127.0.0.1")
    {
        // The address must be in the view before the worker starts. mThread is overwritten without
        // a delete, so a test that fetches repeatedly has to delete the old worker first, as the
        // dropped connection loop does.
        mView->SetAddress(address);
        mThread = new PrinterInfoThread(mView, mHandler);
        mThread->run();
        ASSERT_TRUE(mRecorder->WaitForCompletion());
    }

    // Joins name, media, number and level so that one comparison covers the record. An index
    // without a record yields a marker text instead of a NULL access.
    std::string Tray(int i)
    {
        PDE_TrayInfo* t = mView->GetTray(i);
        if (t == NULL)
            return "<none>";
        return Text(t->GetTrayName()) + "|" + Text(t->GetMediaName()) + "|" + std::to_string(t->GetNumber()) + "|" +
               std::to_string(t->GetLevel());
    }

    std::string Toner(int i)
    {
        PDE_TonerInfo* t = mView->GetToner(i);
        if (t == NULL)
            return "<none>";
        return Text(t->GetTonerName()) + "|" + std::to_string(t->GetLevel()) + "|" +
               std::to_string(t->GetColorIntensity());
    }

    WindowRef mWindow = NULL;
    ControlRef mArrowsPane = NULL;
    UI_PrinterInfo* mView = NULL;
    PrinterInfoProgressHandler* mHandler = NULL;
    EventRecorder* mRecorder = NULL;
    PrinterInfoThread* mThread = NULL;
    TestServer mServer;
};

}

TEST_F(PrinterInfoFetch, PrinterWithTraysTonersAndAlert)
{
    ASSERT_TRUE(mServer.Start(TestServer::Fixture("printer.txt")));
    Fetch();
    // The whole sequence is compared, so an extra, missing or misplaced report fails too.
    EXPECT_EQ("start 1, update 8, update 5, end 0, done", mRecorder->Describe());
    EXPECT_TRUE(mView->IsConnected());
    EXPECT_STREQ("Ready", mView->GetStatusText());
    EXPECT_STREQ("Tray 3 low", mView->GetAlertText());
    ASSERT_EQ(4, mView->GetTrayCount());
    EXPECT_EQ("Tray 1|US Letter|1|50", Tray(0));
    EXPECT_EQ(2, mView->GetTray(1)->GetNumber());
    EXPECT_EQ(100, mView->GetTray(1)->GetLevel());
    EXPECT_EQ(10, mView->GetTray(2)->GetLevel());
    // More sheets than the tray holds: shown full, not above.
    EXPECT_EQ(100, mView->GetTray(3)->GetLevel());
    ASSERT_EQ(4, mView->GetTonerCount());
    EXPECT_EQ("C|80|273", Toner(0));
    EXPECT_EQ("M|45|137", Toner(1));
    EXPECT_EQ("Y|25|69", Toner(2));
    EXPECT_EQ("K|10|33", Toner(3));
    EXPECT_EQ(0u, HarnessTakeBeepCount());
    // The arrows showed while the fetch ran and are hidden at its end.
    ASSERT_NE((UI_ChasingArrows*)NULL, mHandler->GetArrows());
    ASSERT_NE((ControlRef)NULL, mHandler->GetArrows()->getArrows());
    EXPECT_FALSE(IsControlVisible(mHandler->GetArrows()->getArrows()));
}

TEST_F(PrinterInfoFetch, OddLevelsAndUnknownColorant)
{
    ASSERT_TRUE(mServer.Start(TestServer::Fixture("oddlevels.txt")));
    Fetch();
    EXPECT_TRUE(mView->IsConnected());
    ASSERT_EQ(3, mView->GetTrayCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, mView->GetTray(i)->GetLevel()) << i;
    ASSERT_EQ(3, mView->GetTonerCount());
    EXPECT_EQ("K|5|33", Toner(0));
    EXPECT_EQ("C|25|273", Toner(1));
    // An unlisted colorant still gets a record, and its level of -2 is handed on as it is rather
    // than turned into 0.
    EXPECT_EQ("N/F|-2|-1", Toner(2));
}

TEST_F(PrinterInfoFetch, MoreRecordsThanTheViewHolds)
{
    ASSERT_TRUE(mServer.Start(TestServer::Fixture("manytrays.txt")));
    Fetch();
    EXPECT_EQ(kPrinterInfoMaxTrays, mView->GetTrayCount());
    EXPECT_EQ(kPrinterInfoMaxToners, mView->GetTonerCount());
    for (int i = 0; i < kPrinterInfoMaxTrays; ++i) {
        ASSERT_NE((PDE_TrayInfo*)NULL, mView->GetTray(i));
        // Index i holds number i + 1, so the surplus is dropped from the end and the record order
        // is kept.
        EXPECT_EQ(i + 1, mView->GetTray(i)->GetNumber());
    }
    // The literal 8 works as a past-the-end index only while kPrinterInfoMaxTrays is at most 8.
    EXPECT_EQ((PDE_TrayInfo*)NULL, mView->GetTray(8));
}

TEST_F(PrinterInfoFetch, UnreachableServerReportsErrorAndBeeps)
{
    // No server is started in this test; the port has to be in the environment before the worker
    // connects.
    setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
    Fetch();
    EXPECT_EQ("start 1, error 0/0, update 5, end 0, done", mRecorder->Describe());
    EXPECT_FALSE(mView->IsConnected());
    EXPECT_EQ(0, mView->GetTrayCount());
    EXPECT_EQ(0, mView->GetTonerCount());
    EXPECT_EQ(1u, HarnessTakeBeepCount());
}

TEST_F(PrinterInfoFetch, DroppedConnectionIsAnErrorNotEmptyTrays)
{
    // The connection goes once the status is being read: whatever request
    // the drop hits, the fetch must not report a connected printer whose
    // trays or toners read as zero.
    int connected = 0, failed = 0;
    // Makes 18 fetches: after runs 3, 4 ... 16 in steps of 1, then 22, 28, 34 and 40.
    for (int after = 3; after <= 40; after += (after < 16 ? 1 : 6)) {
        TestServer server;
        // Each pair is the maximum, then the level: 100, 80 reads back as 80 percent.
        ASSERT_TRUE(server.StartWithText(
            DeviceData({ { 100, 50 }, { 100, 80 } }, { { "ATTR_VPMCV9", { 100, 60 } } }, "drop-after " +
                                                                                          std::to_string(after) + "\n")));
        // The old worker is deleted before its pointer is replaced, and its events are cleared so
        // that the checks see this round only.
        delete mThread;
        mThread = NULL;
        mRecorder->mEvents.clear();
        Fetch();
        if (mView->IsConnected()) {
            ++connected;
            ASSERT_EQ(2, mView->GetTrayCount()) << after;
            EXPECT_EQ(50, mView->GetTray(0)->GetLevel()) << after;
            EXPECT_EQ(80, mView->GetTray(1)->GetLevel()) << after;
            ASSERT_EQ(1, mView->GetTonerCount()) << after;
            EXPECT_EQ(60, mView->GetToner(0)->GetLevel()) << after;
        } else {
            ++failed;
            EXPECT_EQ(0, mView->GetTrayCount()) << after;
            EXPECT_EQ(0, mView->GetTonerCount()) << after;
            EXPECT_NE(std::string::npos, mRecorder->Describe().find("error 0/0")) << after;
        }
    }
    // The drops hit the status reads and, late enough, nothing at all.
    EXPECT_GT(failed, 3);
    EXPECT_GT(connected, 0);
}

TEST_F(PrinterInfoFetch, CancelWhileTheServerDelaysSilencesReportsButFinishesTheQuery)
{
    // The server's delay outlasts the checks made while it connects and the
    // cancel, even on a busy machine.
    ASSERT_TRUE(mServer.StartWithText(
        DeviceData({ { 100, 40 } }, { { "ATTR_VPMCV6", { 100, 70 } } }, "delay INIT_connectToServer 4000\n")));
    // Fetch is not used here because it waits for completion, and the cancel has to come earlier.
    mView->SetAddress("127.0.0.1");
    mThread = new PrinterInfoThread(mView, mHandler);
    mThread->run();
    struct Started {
        // The harness takes a plain function and a void pointer, so the recorder travels as the
        // context.
        static Boolean Check(void* r) { return !static_cast<EventRecorder*>(r)->mEvents.empty(); }
    };
    ASSERT_TRUE(HarnessPumpUntil(Started::Check, mRecorder, 10));
    // While the server is slow the arrows turn, captioned.
    ASSERT_NE((UI_ChasingArrows*)NULL, mHandler->GetArrows());
    EXPECT_TRUE(IsControlVisible(mHandler->GetArrows()->getArrows()));
    CFStringRef caption = NULL;
    ASSERT_EQ(noErr, GetControlData(mHandler->GetArrows()->getCaptionControl(), 0, kControlStaticTextCFStringTag,
                                    sizeof(caption), &caption, NULL));
    EXPECT_EQ("Connecting to server...", Text(caption));
    CFRelease(caption);
    // Cancel and wait: the worker ends its query first.
    delete mThread;
    mThread = NULL;
    // The worker has ended, so nothing writes to the view any more and it can be read at once.
    EXPECT_TRUE(mView->IsConnected());
    EXPECT_EQ(1, mView->GetTrayCount());
    EXPECT_EQ(1, mView->GetTonerCount());
    ASSERT_TRUE(mRecorder->WaitForCompletion());
    // Gives late reports a chance to arrive; without it the absence of update and end events would
    // prove little.
    HarnessPumpUntil(NULL, NULL, 0.1);
    EXPECT_EQ("start 1, done", mRecorder->Describe());
}
