// The PDE object and the pane as the print dialog meets them: Initialize,
// Open with and without a stored address, refresh, Sync, the summary, the
// dialog's slide; and the whole deliverable through pdehost with the print
// server running and the printer list pointing at it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "DeliverableIdentity.h"
#include "PDEData.h"
#include "PDE_TrayInfo.h"
#include "PrinterInfoTestSupport.h"
#include "PrinterInfoThread.h"
#include "ProjectPDE.h"
#include "UI_IPAddressPanel.h"
#include "UI_Panel.h"
#include "UI_PrinterInfo.h"

using namespace pinfo;

namespace {

// Drives a ProjectPDE through the calls a print dialog makes, first in process and then as a built
// bundle loaded by a separate host program. Start creates the session and the PDE, runs Initialize
// on the dialog's user pane and then Open; the pane underneath starts a worker when an address is
// known, and the window's events tell the test when it is done. A test that wants a fetch on
// opening sets up server and address list before Start, because Open acts on them at once. Refresh
// and deletion are also tried while a worker still runs. The last two tests use no fixture and
// clean up for themselves.
class PrinterInfoPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
        Rect bounds = { 100, 100, 500, 700 };
        ASSERT_TRUE(nuvtest::CreateDialogWindow(bounds, mWindow, mUserPane));
        ShowWindow(mWindow);
        // Exists before any pane, so handlers the pane installs later run ahead of it. Completion
        // still reaches it, but progress events may be consumed first; a test that counts those
        // has to make a new recorder after Start.
        mRecorder = new EventRecorder(mWindow);
        // The summary counter is shared by all PDEData objects, so it is reset before and after
        // each test to keep one test's position out of the next.
        PDEData::ResetSummaryCounter();
    }

    void TearDown() override
    {
        // The PDE goes first: deleting it waits for a running worker, which still needs the
        // window, the session and the server. The server and the temporary home are members and go
        // after TearDown.
        delete mPDE;
        delete mRecorder;
        if (mSession != NULL)
            PMRelease(mSession);
        HarnessDisposeAllWindows();
        PDEData::ResetSummaryCounter();
    }

    OSStatus Start(std::string const& ppd, bool open = true, const char* printer = "Ardex 9500")
    {
        // A session set by the test beforehand is kept, and then ppd and printer have no effect.
        if (mSession == NULL)
            mSession = Session(ppd, printer);
        mPDE = new ProjectPDE;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(mPDE->Valid());
        // Starts at a value other than 0, so the check below proves that Initialize wrote to it.
        unsigned long flags = 99;
        OSStatus status = mPDE->Initialize(&flags, 0, mUserPane, mSession);
        if (status == noErr) {
            EXPECT_EQ(0u, flags);
            if (open)
                mPDE->Open();
        }
        return status;
    }

    // NULL both without a pane and with a pane that built no view, as for an empty printer name.
    UI_PrinterInfo* View() { return mPDE->Pane() != NULL ? mPDE->Pane()->View() : NULL; }
    // Looked up on each call, since a rebuild replaces the pane's controls.
    ControlRef Refresh() { return HarnessFindControl(mWindow, 'cUpd', 1000); }

    std::vector<std::string> Summary() { return nuvtest::SummaryLines(mPDE); }

    WindowRef mWindow = NULL;
    ControlRef mUserPane = NULL;
    PMPrintSession mSession = NULL;
    ProjectPDE* mPDE = NULL;
    EventRecorder* mRecorder = NULL;
    TempHome mHome;
    TestServer mServer;
};

}

TEST_F(PrinterInfoPane, StoredAddressFetchesAtOnceAndDrawsOnCompletion)
{
    ASSERT_TRUE(mServer.Start(TestServer::Fixture("printer.txt")));
    // The name must equal the session's printer name, which is how the address is found when the
    // pane opens.
    mHome.WriteList({ { "Ardex 9500", "127.0.0.1" } });
    ASSERT_EQ(noErr, Start("/ArdexSample.ppd"));
    ASSERT_TRUE(mPDE->Initialized());
    ASSERT_NE((UI_PrinterInfo*)NULL, View());
    // The address panel shows the stored address.
    ASSERT_NE((UI_IPAddressPanel*)NULL, mPDE->Pane()->AddressPanel());
    EXPECT_STREQ("127.0.0.1", mPDE->Pane()->AddressPanel()->getIPAddress());
    // The controls moved into the dialog's pane, which grew to hold them.
    EXPECT_NE((ControlRef)NULL, HarnessFindControl(mWindow, 'TonR', 1000));
    Rect pane;
    GetControlBounds(mUserPane, &pane);
    EXPECT_GT(pane.bottom, 240);

    ASSERT_NE((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    // Holds even if the worker is quick: its completion is handled only once events are pumped.
    EXPECT_FALSE(IsControlEnabled(Refresh()));
    EXPECT_TRUE(View()->IsFetching());
    ASSERT_TRUE(mRecorder->WaitForCompletion());
    // Lets the pane finish its own handling of the completion, which enables the button and draws,
    // before either is checked.
    HarnessPumpUntil(NULL, NULL, 0.05);
    EXPECT_TRUE(IsControlEnabled(Refresh()));
    EXPECT_FALSE(View()->IsFetching());
    EXPECT_EQ(4, View()->GetTrayCount());
    // Bars were drawn: one frame per toner and per tray.
    int frames = 0;
    for (UInt32 i = 0; i < HarnessDrawOpCount(mWindow); ++i) {
        HarnessDrawOp op;
        if (HarnessGetDrawOp(mWindow, i, &op) && op.operation == kHarnessDrawFrame)
            ++frames;
    }
    // 4 toners and 4 trays make 8; other frames in the window may add to that.
    EXPECT_GE(frames, 8);
    std::vector<std::string> lines = Summary();
    // One line for all toners together and one for each of the 4 trays.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ("Toner Levels = C 80%, M 45%, Y 25%, K 10%", lines[0]);
    EXPECT_EQ("Tray 1 (US Letter) =  50%", lines[1]);
}

TEST_F(PrinterInfoPane, WithoutStoredAddressNothingIsFetched)
{
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    ASSERT_NE((UI_PrinterInfo*)NULL, View());
    EXPECT_TRUE(View()->IsInitialized());
    EXPECT_EQ((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    EXPECT_FALSE(IsControlEnabled(Refresh()));
    // The window hears the configure command; no one acts on it.
    struct Conf {
        static Boolean Seen(void* r)
        {
            for (UInt32 c : static_cast<EventRecorder*>(r)->mCommands)
                if (c == 'conf')
                    return true;
            return false;
        }
    };
    EXPECT_TRUE(HarnessPumpUntil(Conf::Seen, mRecorder, 20));
    // Asked again after pumping, because the command could have started a worker only once it was
    // delivered.
    EXPECT_EQ((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    EXPECT_EQ(std::vector<std::string>({ "N/A = N/A" }), Summary());
}

namespace {

// Runs inside the modal dialog as a scripted action. The address arrives as the void pointer given
// to HarnessScriptModalAction, so its buffer must live until the dialog has run.
void TypeServerAddress(WindowRef dialog, void* address)
{
    ControlRef field = HarnessFindControl(dialog, 'paed', 0);
    ASSERT_NE((ControlRef)NULL, field);
    ASSERT_EQ(noErr, HarnessTypeText(field, static_cast<const char*>(address)));
}

}

TEST_F(PrinterInfoPane, EnteredAddressIsStoredAndFetched)
{
    ASSERT_TRUE(mServer.StartWithText(DeviceData({ { 200, 50 } }, { { "ATTR_VPMCV8", { 100, 30 } } })));
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    ASSERT_NE((UI_IPAddressPanel*)NULL, mPDE->Pane()->AddressPanel());
    // An address panel counts as valid even when no address is stored.
    EXPECT_TRUE(mPDE->Pane()->AddressPanel()->isValid());
    EXPECT_EQ((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    ControlRef configure = HarnessFindControl(mWindow, 'conf', 10);
    ASSERT_NE((ControlRef)NULL, configure);

    HarnessResetModalScript();
    // A writable array, since the action's context is a plain void pointer and a string literal
    // would not convert to it.
    char address[] = "127.0.0.1";
    // The script is queued before the click, because the click runs the dialog's modal loop and
    // returns only after it has ended. The actions run in the order queued: type first, then
    // confirm.
    HarnessScriptModalAction(TypeServerAddress, address);
    HarnessScriptModalCommand('ok  ');
    EXPECT_EQ(noErr, HarnessClickControl(configure));
    // Nothing left over shows that the dialog really opened and used both steps.
    EXPECT_EQ(0u, HarnessScriptedModalActionsLeft());
    ASSERT_TRUE(mRecorder->WaitForCompletion());
    HarnessPumpUntil(NULL, NULL, 0.05);
    EXPECT_STREQ("127.0.0.1", View()->GetAddress());
    EXPECT_TRUE(View()->IsConnected());
    ASSERT_EQ(1, View()->GetTrayCount());
    // 50 of 200 sheets is 25 percent.
    EXPECT_EQ(25, View()->GetTray(0)->GetLevel());
    EXPECT_EQ(0u, mPDE->Pane()->AddressPanel()->ChangedState());
    // Kept for the printer, two-way off, for the next dialog.
    std::string list = mHome.ReadList();
    EXPECT_NE(std::string::npos, list.find("<string>Ardex 9500</string>")) << list;
    EXPECT_NE(std::string::npos, list.find("<string>127.0.0.1</string>")) << list;

    // Cancelling the dialog changes nothing and fetches nothing.
    mRecorder->mEvents.clear();
    HarnessScriptModalCommand('not!');
    EXPECT_EQ(noErr, HarnessClickControl(configure));
    HarnessPumpUntil(NULL, NULL, 0.1);
    EXPECT_FALSE(mRecorder->SawCompletion());
    EXPECT_EQ(0u, HarnessUnscriptedModalLoopCount());
}

TEST_F(PrinterInfoPane, RefreshDuringAFetchCancelsWaitsAndStartsAgain)
{
    ASSERT_TRUE(mServer.StartWithText(
        DeviceData({ { 100, 40 } }, { { "ATTR_VPMCV9", { 100, 70 } } }, "delay DEV_getTrayInfo 400\n")));
    mHome.WriteList({ { "Ardex 9500", "127.0.0.1" } });
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    // The server's delay keeps this fetch running when the refresh arrives. The pointer is only
    // tested here and not compared with the second one, since the first worker is gone by then and
    // its address may be reused.
    PrinterInfoThread* first = mPDE->Pane()->Worker();
    ASSERT_NE((PrinterInfoThread*)NULL, first);
    // The refresh command; the pane leaves it to the dialog's handlers too.
    EXPECT_EQ(eventNotHandledErr, HarnessSendCommand(GetWindowEventTarget(mWindow), 'cUpd', 0));
    PrinterInfoThread* second = mPDE->Pane()->Worker();
    ASSERT_NE((PrinterInfoThread*)NULL, second);
    EXPECT_TRUE(View()->IsFetching());
    // The first fetch's completion arrives while the second runs: nothing
    // is drawn from data being written.
    struct Two {
        // Waiting for a single completion would be satisfied by the cancelled fetch, so the test
        // counts to two.
        static Boolean Check(void* r)
        {
            int n = 0;
            for (const FetchEvent& e : static_cast<EventRecorder*>(r)->mEvents)
                n += e.completion ? 1 : 0;
            return n >= 2;
        }
    };
    ASSERT_TRUE(HarnessPumpUntil(Two::Check, mRecorder, 20));
    HarnessPumpUntil(NULL, NULL, 0.05);
    EXPECT_FALSE(View()->IsFetching());
    EXPECT_TRUE(IsControlEnabled(Refresh()));
    EXPECT_EQ(1, View()->GetTrayCount());
    EXPECT_EQ(40, View()->GetTray(0)->GetLevel());
}

TEST_F(PrinterInfoPane, RefreshButtonClick)
{
    ASSERT_TRUE(mServer.StartWithText(DeviceData({ { 100, 40 } }, {})));
    mHome.WriteList({ { "Ardex 9500", "127.0.0.1" } });
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    ASSERT_TRUE(mRecorder->WaitForCompletion());
    HarnessPumpUntil(NULL, NULL, 0.05);
    ASSERT_TRUE(IsControlEnabled(Refresh()));
    // In front of the progress handler's own handler, which consumes them.
    delete mRecorder;
    mRecorder = new EventRecorder(mWindow);
    EXPECT_EQ(noErr, HarnessClickControl(Refresh()));
    // True straight after the click, before any pumping: the worker is started within the click
    // itself.
    EXPECT_TRUE(View()->IsFetching());
    EXPECT_FALSE(IsControlEnabled(Refresh()));
    ASSERT_TRUE(mRecorder->WaitForCompletion());
    HarnessPumpUntil(NULL, NULL, 0.05);
    // One click, one fetch.
    int starts = 0;
    for (const FetchEvent& e : mRecorder->mEvents)
        starts += e.attributes == 100 ? 1 : 0;
    EXPECT_EQ(1, starts);
    EXPECT_TRUE(IsControlEnabled(Refresh()));
}

TEST_F(PrinterInfoPane, OpenStepSlidesTheDialog)
{
    // Open is left out so that its slide step can be run on its own from a known position.
    ASSERT_EQ(noErr, Start("Consumables.ppd", false));
    ProjectPDE::SlideDialog(mPDE);
    Rect after;
    GetWindowBounds(mWindow, kWindowStructureRgn, &after);
    // From 100: 99, 95 ... 63.
    EXPECT_EQ(63, after.top);
    EXPECT_EQ(100, after.left);
}

TEST_F(PrinterInfoPane, PPDNotListedDeclines)
{
    // The refusal is the plain value 1 from Initialize. Start then skips Open, so the call at the
    // end shows that Open without a document still returns noErr.
    ASSERT_EQ(1, Start("NotListed.ppd"));
    EXPECT_EQ((NUVPPD*)NULL, mPDE->Document());
    EXPECT_EQ((UI_Panel*)NULL, mPDE->Pane());
    EXPECT_FALSE(mPDE->Initialized());
    EXPECT_EQ(noErr, mPDE->Open());
}

namespace {

// Looks for the state under the bundle's own ID. A failed lookup counts as not found.
bool Contains(PMTicketRef ticket)
{
    Boolean found = false;
    return PMTicketContainsItem(ticket, kPMTopLevel, kPMTopLevel, GetBundleID(), &found) == noErr && found;
}

}

TEST_F(PrinterInfoPane, SyncCommitsTheStateAndRebuilds)
{
    // Sync without a document saves nothing.
    mSession = Session("Consumables.ppd");
    // Built without Initialize, so it has no document. The session is stored in mSession so that
    // Start reuses it below, and the ticket fetched from it stays the one to check.
    mPDE = new ProjectPDE;
    EXPECT_EQ(noErr, mPDE->Sync(mSession, false));
    PMTicketRef ticket = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &ticket));
    EXPECT_FALSE(Contains(ticket));
    delete mPDE;
    mPDE = NULL;

    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    EXPECT_EQ(noErr, mPDE->Sync(mSession, false));
    EXPECT_TRUE(Contains(ticket));

    // Rebuild: a new pane over a new document and model, in the same
    // place; the dialog's pane does not grow again, and holds one set of
    // the pane's controls.
    Rect grown;
    GetControlBounds(mUserPane, &grown);
    EXPECT_EQ(noErr, mPDE->Sync(mSession, true));
    Rect again;
    GetControlBounds(mUserPane, &again);
    EXPECT_TRUE(EqualRect(&grown, &again));
    int arrows = 0, views = 0;
    UInt16 count = 0;
    CountSubControls(mUserPane, &count);
    // Subcontrol indexes start at 1, not 0.
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef sub = NULL;
        ControlID id;
        if (GetIndexedSubControl(mUserPane, i, &sub) == noErr && GetControlID(sub, &id) == noErr) {
            // Signature and id are compared together, and each match adds 1. A rebuild that left
            // the old controls behind would give 2.
            arrows += id.signature == 'arro' && id.id == 1;
            views += id.signature == 'UseR' && id.id == 1000;
        }
    }
    EXPECT_EQ(1, arrows);
    EXPECT_EQ(1, views);
    // A second rebuild in a row, to show that the first left the PDE in a state that can be
    // rebuilt again.
    EXPECT_EQ(noErr, mPDE->Sync(mSession, true));
    ASSERT_NE((UI_Panel*)NULL, mPDE->Pane());
    ASSERT_NE((NUVPPD*)NULL, mPDE->Document());
    EXPECT_TRUE(mPDE->Model()->HideToner());
    // Model and pane must share one view; a model still holding the view of the replaced pane
    // would fail here.
    EXPECT_EQ(mPDE->Model()->GetView(), mPDE->Pane()->View());
}

TEST_F(PrinterInfoPane, SyncRebuildForAPrinterWithoutName)
{
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    PMPrintSession unnamed = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession(NULL, Fixture("Consumables.ppd").c_str(), NULL, kPMPortrait, &unnamed));
    // The old document and pane are gone although the rebuild fails. The model stays as an object
    // but is not valid, so the summary falls back to its N/A line instead of reading a missing
    // view.
    EXPECT_EQ(memFullErr, mPDE->Sync(unnamed, true));
    EXPECT_EQ((NUVPPD*)NULL, mPDE->Document());
    EXPECT_EQ((UI_Panel*)NULL, mPDE->Pane());
    ASSERT_NE((PDEData*)NULL, mPDE->Model());
    EXPECT_FALSE(mPDE->Model()->Valid());
    EXPECT_EQ(std::vector<std::string>({ "N/A = N/A" }), Summary());
    EXPECT_EQ(1, mPDE->Sync(NULL, false));
    // The fixture releases only mSession, so this second session is released here.
    PMRelease(unnamed);
}

TEST_F(PrinterInfoPane, EmptyPrinterNameGetsNoView)
{
    // An empty name differs from a missing one: Initialize succeeds and a pane object exists, but
    // it is not built and has neither view nor worker.
    ASSERT_EQ(noErr, Start("Consumables.ppd", true, ""));
    ASSERT_NE((UI_Panel*)NULL, mPDE->Pane());
    EXPECT_EQ((UI_PrinterInfo*)NULL, View());
    EXPECT_FALSE(mPDE->Pane()->Built());
    EXPECT_EQ((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    EXPECT_EQ(noErr, mPDE->Close());
}

TEST_F(PrinterInfoPane, DeletingThePaneDuringAFetchWaitsForIt)
{
    ASSERT_TRUE(mServer.StartWithText(DeviceData({ { 100, 40 } }, {}, "delay DEV_getTrayInfo 300\n")));
    mHome.WriteList({ { "Ardex 9500", "127.0.0.1" } });
    ASSERT_EQ(noErr, Start("Consumables.ppd"));
    ASSERT_NE((PrinterInfoThread*)NULL, mPDE->Pane()->Worker());
    mPDE->Close();
    // The delay keeps the worker busy at this point, so the delete has to wait for it. The pointer
    // is cleared because TearDown deletes it again.
    delete mPDE;
    mPDE = NULL;
    // What the worker posted finds no pane: pumping is harmless.
    HarnessPumpUntil(NULL, NULL, 0.1);
}

TEST(PrinterInfoSlide, DialogSlidesUpButNotASheet)
{
    struct Case {
        short top;
        short expected;
    };
    // The first step is 1 and the following ones are 4: 69 goes to 68, then 64, and stays, since
    // another 4 would give 60. From 100 the steps end at 63. 62 takes just the first step, while
    // 61 and 40 are not moved at all.
    const Case cases[] = { { 62, 61 }, { 61, 61 }, { 40, 40 }, { 100, 63 }, { 69, 64 }, { 65, 64 } };
    for (const Case& c : cases) {
        // The sum is an int, and brace initialization does not allow narrowing it to short without
        // the cast.
        Rect bounds = { c.top, 50, (short)(c.top + 300), 650 };
        WindowRef window = NULL;
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window));
        ProjectPDE::SlideWindow(window);
        Rect after;
        GetWindowBounds(window, kWindowStructureRgn, &after);
        EXPECT_EQ(c.expected, after.top) << c.top;
        EXPECT_EQ(50, after.left) << c.top;
        DisposeWindow(window);
    }
    Rect parentBounds = { 200, 50, 600, 650 };
    WindowRef parent = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &parentBounds, &parent));
    Rect sheetBounds = { 200, 60, 400, 600 };
    WindowRef sheet = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kSheetWindowClass, kWindowNoAttributes, &sheetBounds, &sheet));
    ShowWindow(parent);
    ASSERT_EQ(noErr, ShowSheetWindow(sheet, parent));
    // Measured after the sheet is shown, since showing it may place it elsewhere than the bounds
    // it was created with.
    Rect before;
    GetWindowBounds(sheet, kWindowStructureRgn, &before);
    ProjectPDE::SlideWindow(sheet);
    Rect after;
    GetWindowBounds(sheet, kWindowStructureRgn, &after);
    EXPECT_EQ(before.top, after.top);
    // A NULL PDE must be accepted without effect.
    ProjectPDE::SlideDialog(NULL);
    HarnessDisposeAllWindows();
}

// --- the deliverable through the host --------------------------------------------------------

namespace {

// Runs the host through the shell and returns what it prints. env goes directly in front of the
// program path, so a non-empty value must end with a space. Arguments are put in single quotes to
// keep spaces together, as in Ardex 9500, and must not contain a single quote themselves.
std::string RunHost(std::vector<std::string> const& args, int& exitCode, std::string const& env = "")
{
    std::string command = env + std::string(NUV_BUILD_DIR) + "/tools/pdehost/pdehost";
    for (const std::string& a : args)
        command += " '" + a + "'";
    // popen reads standard output only, so errors are joined to it and show up in the failure
    // messages.
    command += " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == NULL) {
        exitCode = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    // Read to the end before pclose, or the host could block on a full pipe while pclose waits for
    // it.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int status = pclose(pipe);
    // -1 also stands for a shell that did not exit normally, so it cannot pass for success.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

}

TEST(PrinterInfoDeliverable, HostShowsTheServerDataAndSummary)
{
    TempHome home;
    home.WriteList({ { "Ardex 9500", "127.0.0.1" } });
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    std::string png = home.Path() + "/pane.png";
    int code = 0;
    // The wait step keeps the host from ending before the fetch has filled the summary.
    std::vector<std::string> args = { "--bundle", BundlePath(), "--ppd",
                                      std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd", "--printer", "Ardex 9500",
                                      "--do", "wait NVFe" };
    std::string out = RunHost(args, code);
    EXPECT_EQ(0, code) << out;
    EXPECT_NE(std::string::npos, out.find("Initialize: 0")) << out;
    // The host prints a colon between title and value, where the lines from SummaryLines have an
    // equals sign.
    EXPECT_NE(std::string::npos, out.find("Toner Levels: C 80%, M 45%, Y 25%, K 10%")) << out;
    EXPECT_NE(std::string::npos, out.find("Tray 1 (US Letter):  50%")) << out;
    // The console shows the dumps, never the server's address.
    EXPECT_NE(std::string::npos, out.find("----- Tray Info -----")) << out;
    EXPECT_NE(std::string::npos, out.find("----- Color Info -----")) << out;

    // The same dialog painted. (Font lookups of the text painting keep
    // caches for the process, which a leak checker would count.)
    args.push_back("--render");
    args.push_back(png);
    // Runs the same arguments plus the two just added, so the dialog is fetched afresh and then
    // painted.
    out = RunHost(args, code, "LSAN_OPTIONS=detect_leaks=0 ");
    EXPECT_EQ(0, code) << out;
    struct stat st;
    ASSERT_EQ(0, stat(png.c_str(), &st));
    EXPECT_GT(st.st_size, 1000);

    // A PPD the plug-in does not accept keeps the pane out.
    out = RunHost({ "--bundle", BundlePath(), "--ppd", Fixture("NotListed.ppd"), "--printer", "Ardex 9500" }, code);
    EXPECT_NE(std::string::npos, out.find("Initialize: 1")) << out;
}
