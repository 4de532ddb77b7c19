// The expert features and their worker, with and without a print server,
// and the progress handler that carries the worker's reports to the pane.
#include "TonalisTestSupport.h"

#include "ExpertColorFeatures.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBIDIItem.h"
#include "TonalisBIDIItemList.h"
#include "TonalisErrors.h"
#include "TonalisItem.h"
#include "TonalisPPDItemList.h"
#include "TonalisPaneItemList.h"
#include "TonalisProgressHandler.h"

namespace {

// A pane window with the 'arro' area, and a record of what reaches it.
class PaneWindow {
public:
    // Both event handlers get `this` as their user data, so the object must stay in place while
    // its window lives. With `withArrows` false no area is made and `mArea` stays NULL.
    explicit PaneWindow(bool withArrows = true)
    {
        Rect bounds = { 0, 0, 200, 525 };
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
        ControlRef root = NULL;
        // The root control has to exist before the first other control is made, because the
        // Control Manager refuses to add one to a window that already has controls.
        CreateRootControl(mWindow, &root);
        if (withArrows) {
            Rect area = { 150, 10, 170, 300 };
            CreateUserPaneControl(mWindow, &area, 0, &mArea);
            // The progress handler is given only the window, so this signature and ID are what it
            // can find the area by. Without them `getArrowsControl` gives NULL, as the window made
            // without arrows shows.
            ControlID id = { kTonalisArrowsSignature, kTonalisArrowsID };
            SetControlID(mArea, &id);
        }
        EventTypeSpec command = { kEventClassCommand, kEventCommandProcess };
        InstallEventHandler(GetWindowEventTarget(mWindow), NewEventHandlerUPP(OnCommand), 1, &command, this, NULL);
    }
    // Disposing of the window also removes the handlers installed on it, so none is called with a
    // dead `this`. A progress handler or features object using the window must be declared after
    // it, so that it is destroyed first.
    ~PaneWindow() { DisposeWindow(mWindow); }

    // Installed after the progress handler, so it sees the progress events first.
    void WatchProgress()
    {
        EventTypeSpec progress = { kEventClassTonalisProgress, kEventKindNVProgress };
        InstallEventHandler(GetWindowEventTarget(mWindow), NewEventHandlerUPP(OnProgress), 1, &progress, this,
                            NULL);
    }

    WindowRef mWindow = NULL;
    ControlRef mArea = NULL;
    // Counts the end-of-fetch commands over the window's whole life and is never set back, so a
    // test waits for 1 after the first fetch and for 2 after the second.
    int mFetchesEnded = 0;
    // One entry for each progress event, in order of arrival: "attributes/code", with "/error"
    // added when the event carries an error. A connection error reads "103/0/4".
    std::vector<std::string> mProgress;

private:
    static OSStatus OnCommand(EventHandlerCallRef, EventRef event, void* data)
    {
        HICommand command;
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
        if (command.commandID == kFetchEndedCommandID)
            ++static_cast<PaneWindow*>(data)->mFetchesEnded;
        // Counting does not consume the command; it goes on to whatever handler comes next.
        return eventNotHandledErr;
    }
    static OSStatus OnProgress(EventHandlerCallRef, EventRef event, void* data)
    {
        HICommand command;
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
        // A value the expected logs do not contain, so an event without a code parameter shows up
        // as 99 and is not taken for a real code 0.
        UInt32 code = 99;
        UInt32 error = 0;
        GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(code), NULL, &code);
        std::string text = std::to_string(command.attributes) + "/" + std::to_string(code);
        if (GetEventParameter(event, kEventParamProgressError, typeUInt32, NULL, sizeof(error), NULL, &error) ==
            noErr)
            text += "/" + std::to_string(error);
        static_cast<PaneWindow*>(data)->mProgress.push_back(text);
        // This handler runs ahead of the progress handler, so it must report the event as not
        // handled. Returning noErr would end the event here and the arrows would never change.
        return eventNotHandledErr;
    }
};

std::string Caption(TonalisProgressHandler& handler)
{
    CFStringRef text = NULL;
    if (handler.getCaptionControl() == NULL ||
        GetControlData(handler.getCaptionControl(), 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL) !=
            noErr)
        return "<none>";
    std::string out = tonm::Text(text);
    CFRelease(text);
    return out;
}

// True only when arrows and caption are both visible. The caption is not checked for NULL, so this
// counts on it existing whenever the arrows do.
bool ArrowsShown(TonalisProgressHandler& handler)
{
    return handler.getArrowsControl() != NULL && IsControlVisible(handler.getArrowsControl()) &&
           IsControlVisible(handler.getCaptionControl());
}

// Handles queued events until the harness finds no more. A report only posts an event, so the
// tests pump after it before they look at the controls or the log.
void PumpAll()
{
    while (HarnessPumpOnce() != 0) {
    }
}

TEST(ProgressHandler, ReportsBecomeEventsThatDriveTheArrows)
{
    PaneWindow pane;
    // The handler comes before `WatchProgress`, since Carbon calls the handler installed last
    // first, and the record has to see events that the progress handler may consume.
    TonalisProgressHandler handler(pane.mWindow, NULL);
    pane.WatchProgress();
    ASSERT_NE(handler.getArrowsControl(), (ControlRef)NULL);
    EXPECT_FALSE(ArrowsShown(handler));

    EXPECT_EQ(handler.startProgress(kProgressProcessingDataCode), noErr);
    PumpAll();
    EXPECT_TRUE(ArrowsShown(handler));
    EXPECT_EQ(Caption(handler), "Processing data…");
    handler.updateProgress(kProgressNoCaption);
    PumpAll();
    EXPECT_EQ(Caption(handler), "Getting features...");
    handler.endProgress(kProgressNoCaption);
    PumpAll();
    EXPECT_FALSE(ArrowsShown(handler));
    // A start with `kProgressNone` still shows the arrows and has a caption of its own.
    handler.startProgress(kProgressNone);
    PumpAll();
    EXPECT_EQ(Caption(handler), "Contacting server ...");
    EXPECT_TRUE(ArrowsShown(handler));
    handler.reportError(kTonalisConnErr, 0);
    PumpAll();
    EXPECT_FALSE(ArrowsShown(handler));
    EXPECT_EQ(handler.getError(), (unsigned long)kTonalisConnErr);
    // The first number tells the kind of report: 100 start, 102 update, 101 end, 103 error. The
    // second is the code passed in, so the start with `kProgressProcessingDataCode` gives "100/4"
    // and the update with `kProgressNoCaption` gives "102/5".
    EXPECT_EQ(pane.mProgress, (std::vector<std::string>{ "100/4", "102/5", "101/5", "100/0", "103/0/4" }));

    handler.reset();
    EXPECT_EQ(handler.getError(), 0u);
    // After a cancel, `startProgress` returns `kProgressCancelled` and the log stays at five
    // entries, yet `done` still sends the end command. A pane waiting for the end of a fetch is
    // therefore told even when the user cancelled.
    handler.user_cancel();
    EXPECT_EQ(handler.startProgress(1), (OSStatus)kProgressCancelled);
    handler.done();
    PumpAll();
    EXPECT_EQ(pane.mFetchesEnded, 1);
    EXPECT_EQ(pane.mProgress.size(), 5u) << "a cancelled report posts nothing";

    // Another command of the same event type is left to the next handler.
    EventRef other = NULL;
    CreateEvent(NULL, kEventClassTonalisProgress, kEventKindNVProgress, 0, 0, &other);
    HICommand command = {};
    command.commandID = 'xxxx';
    SetEventParameter(other, kEventParamDirectObject, typeHICommand, sizeof(command), &command);
    // The handler is called directly, without a call reference, so its own answer is seen and not
    // that of the whole handler chain.
    EXPECT_EQ(TonalisProgressHandler::TonalisProgressEventHandler(NULL, other, &handler), eventNotHandledErr);
    ReleaseEvent(other);
}

TEST(ProgressHandler, WithoutWindowOrArrowsNothingIsDrawn)
{
    // With no window there is nowhere to post to, but the calls still succeed and the error is
    // kept for `getError`.
    TonalisProgressHandler lonely(NULL, NULL);
    EXPECT_EQ(lonely.startProgress(1), noErr);
    EXPECT_EQ(lonely.reportError(4, 0), noErr);
    EXPECT_EQ(lonely.getError(), 4u);
    lonely.done();

    // A window without the area still gets its events; only the drawing falls away.
    PaneWindow bare(false);
    TonalisProgressHandler handler(bare.mWindow, NULL);
    bare.WatchProgress();
    EXPECT_EQ(handler.getArrowsControl(), (ControlRef)NULL);
    handler.startProgress(1);
    PumpAll();
    EXPECT_EQ(bare.mProgress, (std::vector<std::string>{ "100/1" }));
}

class Features : public ::testing::Test {
protected:
    // Each test parses its own PPD, so selections changed in one cannot reach another. The
    // features objects only borrow it; being locals of the test body, they are gone before
    // `TearDown` deletes it.
    void SetUp() override { mPPD = tonm::ParsePath(tonm::Sample()); }
    void TearDown() override { delete mPPD; }

    // Adds `extra` to the fixture's data, so each added directive needs its own line end. Starting
    // the server also sets TX10_PORT, so this must come before the features object that is to
    // reach it.
    bool StartServer(std::string const& extra = "")
    {
        return mServer.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt")) + extra);
    }

    NUVPPD* mPPD = NULL;
    TestServer mServer;
};

TEST_F(Features, TheFirstWorkerBuildsThePPDListSilently)
{
    // The second argument turns two-way communication on, the third is the server's address, and
    // the fifth leaves the building to a worker. That is why the list has to be waited for here.
    ExpertColorFeatures features(mPPD, false, NULL, true, true, NULL);
    ASSERT_TRUE(tonm::WaitFor([&] { return features.getExpertColorFeatures() != NULL; }));
    TonalisItemList* list = features.getExpertColorFeatures();
    // The list's class tells its source: a list built from the PPD alone is not a
    // `TonalisBIDIItemList`. The other tests use the same cast.
    EXPECT_EQ(dynamic_cast<TonalisBIDIItemList*>(list), (TonalisBIDIItemList*)NULL);
    EXPECT_EQ(list->count(), 5);
    EXPECT_TRUE(features.isValid());
    EXPECT_EQ(features.getTonalisErr(), 0u);
    EXPECT_TRUE(features.DeviceLinkIsAvailable());
    EXPECT_EQ(features.getTonalisPaneItemList()->count(), 6);
    EXPECT_EQ(features.RGBSeparationDeviceLinkExists(list->firstItem(), list->firstItem()), (char const*)NULL);
    EXPECT_TRUE(features.setFeaturesToDefaults());

    // With the fifth argument false the list is built inside the constructor, so it can be read at
    // once.
    ExpertColorFeatures direct(mPPD, false, NULL, true, false, NULL);
    EXPECT_NE(direct.getExpertColorFeatures(), (TonalisItemList*)NULL);

    // Without a PPD the error is already set when the constructor returns, even though a worker
    // was asked for, so nothing is waited for.
    ExpertColorFeatures none(NULL, false, NULL, true, true, NULL);
    EXPECT_EQ(none.getTonalisErr(), (unsigned long)kTonalisPPDInitErr);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none.setFeaturesToDefaults());
}

TEST_F(Features, AServerFetchReportsToThePaneAndEndsWithTheCommand)
{
    ASSERT_TRUE(StartServer());
    PaneWindow pane;
    TonalisProgressHandler handler(pane.mWindow, NULL);
    pane.WatchProgress();
    ExpertColorFeatures features(mPPD, true, "127.0.0.1", true, true, &handler);
    ASSERT_TRUE(tonm::WaitFor([&] { return pane.mFetchesEnded == 1; }));
    // Called once the fetch has ended, this leaves the finished list in place, as the next lines
    // check.
    features.cancelExpertColorFeaturesAsync();
    TonalisBIDIItemList* list = dynamic_cast<TonalisBIDIItemList*>(features.getExpertColorFeatures());
    ASSERT_NE(list, (TonalisBIDIItemList*)NULL);
    EXPECT_EQ(features.getTonalisErr(), 0u);
    // One start, five updates and one end. Code 4 comes twice in a row and both are kept, so
    // repeated reports are not merged.
    EXPECT_EQ(pane.mProgress, (std::vector<std::string>{ "100/4", "102/1", "102/2", "102/3", "102/4", "102/4",
                                                         "101/5" }));
    EXPECT_FALSE(ArrowsShown(handler));

    // The sheet's device-link questions on the server list.
    TonalisItem* rgb = list->findByKeyword("*NVRGBOverride");
    TonalisItem* sim = list->findByKeyword("*NVSimulation");
    TonalisItem* out = list->findByKeyword("*NVOutProfile");
    EXPECT_STREQ(features.RGBSeparationDeviceLinkExists(rgb, out), "sRGB to Glossy");
    EXPECT_STREQ(features.CYMKSimulationDeviceLinkExists(sim, out), "SWOP to Glossy");
    EXPECT_EQ(features.CYMKSimulationDeviceLinkExists(NULL, out), (char const*)NULL);

    // Two-way off again: the next fetch builds from the PPD alone.
    features.updateTonalisSettings(NULL, false, "127.0.0.1", true);
    ASSERT_TRUE(tonm::WaitFor([&] { return pane.mFetchesEnded == 2; }));
    features.cancelExpertColorFeaturesAsync();
    EXPECT_EQ(dynamic_cast<TonalisBIDIItemList*>(features.getExpertColorFeatures()), (TonalisBIDIItemList*)NULL);
    EXPECT_NE(features.getExpertColorFeatures(), (TonalisItemList*)NULL);
}

TEST_F(Features, FailedFetchesLeaveTheirErrorAndNoList)
{
    struct Case {
        char const* name;
        char const* extra;
        bool start;
        unsigned long code;
    } const cases[] = {
        { "no server", "", false, kTonalisConnErr },
        { "drops the connection", "drop-after 2\n", true, kTonalisDeviceErr },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        // Without a server the port must still be set, or TX10_PORT could name one left by an
        // earlier test in this process. `UnusedPort` gives a port it has just bound and closed
        // again.
        if (c.start)
            ASSERT_TRUE(server.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt")) + c.extra));
        else
            setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
        PaneWindow pane;
        TonalisProgressHandler handler(pane.mWindow, NULL);
        pane.WatchProgress();
        ExpertColorFeatures features(mPPD, true, "127.0.0.1", true, true, &handler);
        // A failed fetch sends the end command too, so the wait is the same as for a good one.
        ASSERT_TRUE(tonm::WaitFor([&] { return pane.mFetchesEnded == 1; }));
        features.cancelExpertColorFeaturesAsync();
        EXPECT_EQ(features.getExpertColorFeatures(), (TonalisItemList*)NULL);
        EXPECT_EQ(features.getTonalisErr(), c.code);
        EXPECT_FALSE(features.isValid());
        // `back()` on an empty vector is undefined, so an empty log has to stop the test here.
        ASSERT_FALSE(pane.mProgress.empty());
        EXPECT_EQ(pane.mProgress.back(), "103/0/" + std::to_string(c.code));
        EXPECT_FALSE(ArrowsShown(handler));
    }
}

TEST_F(Features, ARequestWhileTheWorkerRunsIsDroppedButNewSettingsWaitForIt)
{
    // The server's delay keeps each fetch running well past the checks made
    // while it runs, even on a busy machine.
    ASSERT_TRUE(StartServer("delay INIT_connectToServer 4000\n"));
    PaneWindow pane;
    TonalisProgressHandler handler(pane.mWindow, NULL);
    TonalisProgressHandler other(pane.mWindow, NULL);
    ExpertColorFeatures features(mPPD, true, "127.0.0.1", true, true, &handler);
    ASSERT_TRUE(features.isWorkerRunning());
    EXPECT_EQ(features.getExpertColorFeatures(), (TonalisItemList*)NULL);
    EXPECT_FALSE(features.isValid());
    EXPECT_EQ(features.FirstExpertColorItem(), (TonalisItem*)NULL);
    // The dropped request returns 0 and does not put `other` in place of the handler in use.
    EXPECT_EQ(features.getExpertColorFeaturesAsync(&other), 0u);
    EXPECT_EQ(features.getProgressHandler(), &handler) << "the dropped request changed nothing";

    // New settings: the running fetch ends first, then a PPD-only one runs.
    features.updateTonalisSettings(NULL, false, NULL, true);
    // Two ends are due, the delayed server fetch's and then the PPD-only one's. Waiting for just
    // one could read the list too early.
    ASSERT_TRUE(tonm::WaitFor([&] { return pane.mFetchesEnded == 2; }));
    features.cancelExpertColorFeaturesAsync();
    TonalisItemList* list = features.getExpertColorFeatures();
    ASSERT_NE(list, (TonalisItemList*)NULL);
    EXPECT_EQ(dynamic_cast<TonalisBIDIItemList*>(list), (TonalisBIDIItemList*)NULL);

    // Destroying the features while a worker runs waits for it.
    ExpertColorFeatures* doomed = new ExpertColorFeatures(mPPD, true, "127.0.0.1", true, true, &other);
    EXPECT_TRUE(doomed->isWorkerRunning());
    delete doomed;
}

TEST_F(Features, CursorsSummaryLinesAndPostScriptOfTheExpertList)
{
    ExpertColorFeatures features(mPPD, false, NULL, true, false, NULL);
    ASSERT_NE(features.getExpertColorFeatures(), (TonalisItemList*)NULL);
    TonalisItem* first = features.FirstExpertColorItem();
    ASSERT_NE(first, (TonalisItem*)NULL);
    // Stepping back from the first item returns NULL, but reading the current item then gives the
    // first again. The First and Prev pairs below use this to start a walk that includes the first
    // item.
    EXPECT_EQ(features.PrevItem(), (TonalisItem*)NULL);
    EXPECT_EQ(features.getCurrentExpertColorItem(), first);
    EXPECT_EQ(features.NextExpertColorItem(), TonalisItemList::nextItem(first));

    // A size query keeps the cursor on its item; with keepCursor it moves on.
    features.FirstExpertColorItem();
    features.PrevItem();
    // A size comes back negative: -40 would mean that 40 bytes are needed, and the call with a
    // buffer of 40 then returns 40. Zero means there is nothing to write.
    int size = features.getPostscriptFeatureData(NULL, 0, false);
    ASSERT_LT(size, 0);
    std::vector<unsigned char> buffer((size_t)-size);
    EXPECT_EQ(features.getPostscriptFeatureData(buffer.data(), -size, false), -size);
    EXPECT_EQ(std::string((char*)buffer.data(), buffer.size()).rfind("%%BeginFeature: *NVRGBOverride sRGB\n", 0), 0u);
    EXPECT_EQ(features.CurrentExpertColorItem(), first);
    features.getPostscriptFeatureData(NULL, 0, true);
    EXPECT_EQ(features.CurrentExpertColorItem(), TonalisItemList::nextItem(first));

    // Summary lines: every item once, then false, then the first again;
    // an item without an entry chosen is passed over.
    TonalisItemList::nextItem(first)->setValue(0);
    CFMutableStringRef title = CFStringCreateMutable(NULL, 0);
    CFMutableStringRef value = CFStringCreateMutable(NULL, 0);
    bool enabled = false;
    features.FirstExpertColorItem();
    features.PrevItem();
    std::vector<std::string> lines;
    // Each call replaces the text of both strings, so they are copied into `lines` before the next
    // call.
    while (features.getExpertColorFeatureInfo(title, value, enabled))
        lines.push_back(tonm::Text(title) + "=" + tonm::Text(value));
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "RGB-Quellprofil=sRGB");
    ASSERT_TRUE(features.getExpertColorFeatureInfo(title, value, enabled));
    EXPECT_EQ(tonm::Text(title), "RGB-Quellprofil");
    int pane = 0;
    while (features.getTonalisPaneFeatureInfo(title, value, enabled))
        ++pane;
    EXPECT_EQ(pane, 6);
    CFRelease(title);
    CFRelease(value);
}

TEST_F(Features, OutputProfileAndServerOnlyRowsTakeThePPDsPostScript)
{
    ASSERT_TRUE(StartServer("colordefault 0 *NVPureBlack Off On Off\n"));
    // The fixture's PPD is swapped before any features object borrows it; `TearDown` deletes the
    // new one.
    delete mPPD;
    mPPD = tonm::ParsePath(tonm::Fixture("TonalisCustom.ppd"));
    ExpertColorFeatures features(mPPD, true, "127.0.0.1", true, false, NULL);
    TonalisBIDIItemList* list = dynamic_cast<TonalisBIDIItemList*>(features.getExpertColorFeatures());
    ASSERT_NE(list, (TonalisBIDIItemList*)NULL);

    auto postScriptOf = [&](char const* keyword) {
        features.FirstExpertColorItem();
        features.PrevItem();
        for (;;) {
            int size = features.getPostscriptFeatureData(NULL, 0, false);
            // Zero has two meanings: the walk is over when there is no current item, otherwise
            // this row has no PostScript and the next query goes on to the following one.
            if (size == 0) {
                if (features.CurrentExpertColorItem() == NULL)
                    return std::string("<none>");
                continue;
            }
            std::vector<unsigned char> buffer((size_t)-size);
            // Rows that are not wanted are written as well, and only then is the keyword compared,
            // because the cursor now stands on the row just written.
            int written = features.getPostscriptFeatureData(buffer.data(), -size, false);
            TonalisItem* item = features.CurrentExpertColorItem();
            if (strcmp(item->getFeatureKeyword(), keyword) == 0)
                return std::string((char*)buffer.data(), (size_t)written);
        }
    };
    PPDXPopupControl* own = mPPD->GetControls()->FindPopup("*NVOutProfile", true);
    own->SetKeywordSelect("Glossy", true);
    EXPECT_EQ(postScriptOf("*NVOutProfile"), "%%BeginFeature: *NVOutProfile Glossy\n /ZPZsetDynamicOption where\n"
                                            "        { pop (*NVOutProfile) (Glossy) ZPZsetDynamicOption } if\n"
                                            "%%EndFeature\n");
    // The selection is changed after the list was built and the output follows it, so the PPD
    // popup is read when the PostScript is asked for.
    own->SetKeywordSelect("DEFAULT_MEDIA", true);
    EXPECT_EQ(postScriptOf("*NVOutProfile"), "%%BeginFeature: *NVOutProfile DEFAULT_MEDIA\n/NVOut (Media) def\n"
                                            "%%EndFeature\n");

    // The server-only row writes the PPD popup's PostScript for the server's
    // choice and leaves the PPD popup as it was.
    PPDXPopupControl* black = mPPD->GetControls()->FindPopup("*NVPureBlack", true);
    // The PPD popup has to stand on "On" while the server's choice is "Off"; only then does the
    // text below show which of the two was used.
    ASSERT_TRUE(black->IsKeywordSelected("On"));
    EXPECT_EQ(postScriptOf("*NVPureBlack"), "%%BeginFeature: *NVPureBlack Off\n/NVPureBlack false def\n"
                                           "%%EndFeature\n");
    EXPECT_TRUE(black->IsKeywordSelected("On"));
}

}
