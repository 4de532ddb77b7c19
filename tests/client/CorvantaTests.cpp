// The Corvanta client against the real print server on loopback.
#include "../support/TestServer.h"

#include "Attributes.h"
#include "ColrSession.h"
#include "Corvanta.h"
#include "DeviceColorInfo.h"
#include "DeviceLinkHelper.h"
#include "HostResolution.h"
#include "KeywordContainer.h"
#include "Localization.h"
#include "MenuItemsTriplet.h"
#include "ServerDevice.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "TonalisSession.h"
#include "TrayInfo.h"

#include <gtest/gtest.h>
#include <tx10/tx10_debug.h>

#include <arpa/inet.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A monotonic clock, so that a change of the system time during a test cannot distort the waits
// measured with it.
typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Makes a CFString comparable and printable for gtest. The string is only borrowed: nothing is
// released here. A null reference becomes "<null>", which the tables further down use as an
// expected value, and a text that does not fit 512 bytes as UTF-8 with its terminator becomes
// "<unconvertible>".
std::string Text(CFStringRef s)
{
    if (!s)
        return "<null>";
    char buf[512];
    if (!CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8))
        return "<unconvertible>";
    return buf;
}

// Every test checks that the client released every block the framework
// handed it, and freed none that the framework keeps.
class Client : public ::testing::Test {
protected:
    // The fallback settings live in the process environment, so a password or user set by one test
    // would otherwise reach the next one. The counters are reset because the tests compare call
    // counts with absolute numbers.
    void SetUp() override
    {
        unsetenv("TX10_FALLBACK_USER");
        unsetenv("TX10_FALLBACK_PASSWORD");
        unsetenv("TX10_REPLY_TIMEOUT_MS");
        mBlocks = tessary_debugLiveBlocks();
        mBadFrees = tessary_debugBadFrees();
        tx10_debugResetCounters();
    }
    // Runs after the locals of the test body are destroyed, so the clients held there have already
    // disconnected and released their data. A client that a test kept alive would show up here as
    // an open connection.
    void TearDown() override
    {
        EXPECT_EQ(tessary_debugLiveBlocks(), mBlocks) << "tessary_malloc blocks leaked";
        EXPECT_EQ(tessary_debugBadFrees(), 0u) << "a text the framework keeps was freed";
        EXPECT_EQ(tx10_debugLiveConnections(), 0u) << "a connection was left open";
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
    // void. The client is therefore returned even after a failed connect, with the failure
    // recorded.
    std::unique_ptr<Corvanta> Connect(const char* name = "127.0.0.1", int timeout = 0)
    {
        std::unique_ptr<Corvanta> c(new Corvanta(name, timeout));
        EXPECT_TRUE(c->ConnectToServer(false, false));
        return c;
    }
    size_t mBlocks = 0;
    size_t mBadFrees = 0;
};

TEST_F(Client, ConnectsByNameAndByAddress)
{
    // Declared before the clients in this and the other tests, since locals are destroyed in
    // reverse order: the client can then still disconnect from a running server.
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    for (const char* name : {"localhost", "127.0.0.1"}) {
        // Lives for one pass of the loop, so both clients are destroyed before the counts after it
        // are read: two names give two disconnects and two unloads.
        Corvanta c(name, 0);
        ASSERT_TRUE(c.ConnectToServer(false, false)) << name;
        EXPECT_TRUE(c.IsConnected());
        EXPECT_NE(c.GetServerHandle()->connection, 0u);
        ASSERT_NE(c.GetServerInfoObject(), nullptr);
        EXPECT_EQ(c.GetServerInfoObject()->GetNumberOfDevices(), 2);
    }
    EXPECT_EQ(tx10_debugCallCount("INIT_disconnectFromServer"), 2);
    EXPECT_EQ(tx10_debugCallCount("tessary_unload"), 2);
}

TEST_F(Client, UnreachableServerMakesOneAttemptAndCreatesNothing)
{
    // No server is started here, so the connect has nothing to reach. setenv copies the text,
    // which makes passing the buffer of a temporary string fine.
    setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
    {
        // The enclosing block ends before the counters are read, because the unload expected there
        // comes from the destructor.
        Corvanta c("127.0.0.1", 0);
        EXPECT_EQ(c.GetServerInfoObject(), nullptr);
        EXPECT_FALSE(c.ConnectToServer(false, false));
        EXPECT_FALSE(c.IsConnected());
        EXPECT_EQ(c.GetServerInfoObject(), nullptr);
        EXPECT_EQ(c.GetFeaturesObject(), nullptr);
        EXPECT_EQ(c.GetLocalizationObject(), nullptr);
        EXPECT_EQ(c.GetTonalisObject("x"), nullptr);
        EXPECT_EQ(c.GetLanguages(), nullptr);
    }
    EXPECT_EQ(tx10_debugCallCount("INIT_connectToServer"), 1);
    EXPECT_EQ(tx10_debugCallCount("INIT_connectToNonStandardServer"), 0);
    // A connect that failed leaves nothing to disconnect, yet the library is still unloaded once.
    EXPECT_EQ(tx10_debugCallCount("INIT_disconnectFromServer"), 0);
    EXPECT_EQ(tx10_debugCallCount("tessary_unload"), 1);
    {
        // A client that never tried to connect also unloads on destruction, which takes the count
        // from 1 to 2.
        Corvanta never;
    }
    EXPECT_EQ(tx10_debugCallCount("tessary_unload"), 2);
}

TEST_F(Client, FallbackAccountIsTriedOnlyWithAConfiguredPassword)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\nrefuse standard\nrequire-login admin pw-from-setting\n"));
    {
        // With no password configured the attempt ends after one call of the non-standard connect.
        // The counter runs on through the whole test, so the 3 expected further down means two
        // more calls by the second client.
        Corvanta c("127.0.0.1", 0);
        EXPECT_FALSE(c.ConnectToServer(false, true));
        EXPECT_EQ(tx10_debugCallCount("INIT_connectToNonStandardServer"), 1);
    }
    setenv("TX10_FALLBACK_PASSWORD", "pw-from-setting", 1);
    {
        Corvanta c("127.0.0.1", 0);
        // Only the password is set at this point. The server script wants the login "admin", so
        // success also shows which user name is used when TX10_FALLBACK_USER is absent.
        EXPECT_TRUE(c.ConnectToServer(false, true));
        EXPECT_EQ(tx10_debugCallCount("INIT_connectToNonStandardServer"), 3);
    }
    // The password set earlier is still in force, so the wrong user name alone must make the next
    // connect fail.
    setenv("TX10_FALLBACK_USER", "operator", 1);
    {
        Corvanta c("127.0.0.1", 0);
        EXPECT_FALSE(c.ConnectToServer(false, true));
    }
}

TEST_F(Client, ReconnectDisconnectsFirst)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    // Creates the info object on the first connection, so that the reconnect has something to
    // discard. The pointer must be asked for again afterwards and not kept across the second
    // connect.
    ASSERT_NE(c->GetServerInfoObject(), nullptr);
    EXPECT_TRUE(c->ConnectToServer(false, false));
    EXPECT_EQ(tx10_debugCallCount("INIT_disconnectFromServer"), 1);
    // One disconnect and one live connection together show that the old connection was closed and
    // the new one is the only one open.
    EXPECT_EQ(tx10_debugLiveConnections(), 1u);
    // Objects of the old connection are gone; new ones use the new one.
    ASSERT_NE(c->GetServerInfoObject(), nullptr);
    EXPECT_EQ(c->GetServerInfoObject()->GetNumberOfDevices(), 2);
}

TEST_F(Client, TimeoutAppliesToAStalledCall)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay DEV_getNumDevices 60000\n"));
    Corvanta c("127.0.0.1", 0);
    EXPECT_EQ(c.SetServerTimeout(1), 0); // stored; applied by the connect
    EXPECT_EQ(tx10_debugCallCount("INIT_setTimeout"), 0);
    ASSERT_TRUE(c.ConnectToServer(false, false));
    EXPECT_EQ(tx10_debugCallCount("INIT_setTimeout"), 1);
    // Taken before the info object is asked for, because its construction already requests the
    // device count and runs into the timeout once. The measured span thus covers two stalled
    // requests.
    auto start = Clock::now();
    ServerInfo* info = c.GetServerInfoObject();
    ASSERT_NE(info, nullptr);
    // A count that could not be fetched is reported as -1, which keeps it apart from a server with
    // 0 devices.
    EXPECT_EQ(info->GetNumberOfDevices(), -1);
    EXPECT_LT(SecondsSince(start), 30.0);
    // A failed count is asked again by the next call.
    EXPECT_EQ(info->GetNumberOfDevices(), -1);
    EXPECT_EQ(tx10_debugCallCount("DEV_getNumDevices"), 3); // construction, then each call
}

TEST_F(Client, AsynchronousConnect)
{
    TestServer server;
    // The server holds its answer long enough that even a busy machine asks
    // before it comes: the connect returns at once and runs on.
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay INIT_connectToServer 4000\n"));
    Corvanta c("127.0.0.1", 0);
    ASSERT_TRUE(c.ConnectToServer(true, false));
    EXPECT_FALSE(c.IsConnected());
    float progress = -1;
    EXPECT_FALSE(c.IsDone(&progress));
    EXPECT_LT(progress, 100.0f);
    EXPECT_FALSE(c.IsConnected());
    auto start = Clock::now();
    while (!c.IsDone(&progress) && SecondsSince(start) < 30.0) {
        EXPECT_LT(progress, 100.0f);
        usleep(20000);
    }
    EXPECT_EQ(progress, 100.0f);
    EXPECT_TRUE(c.IsConnected());
    ASSERT_NE(c.GetServerInfoObject(), nullptr);
    EXPECT_EQ(c.GetServerInfoObject()->GetNumberOfDevices(), 1);
}

TEST_F(Client, DestroyingTheClientCancelsAConnectTheServerDelays)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay INIT_connectToServer 60000\n"));
    // Allocated on the heap so that the moment of destruction can be chosen and timed.
    Corvanta* c = new Corvanta("127.0.0.1", 0);
    ASSERT_TRUE(c->ConnectToServer(true, false));
    float progress = 0;
    EXPECT_FALSE(c->IsDone(&progress));
    // Gives the connect 100 ms to get under way, so that the delete meets a call in progress.
    usleep(100000);
    auto start = Clock::now();
    delete c; // a late write into it would show under the address sanitizer
    EXPECT_LT(SecondsSince(start), 30.0);
    EXPECT_EQ(tx10_debugCallCount("NB_cancel"), 1);
}

TEST_F(Client, DevicesTraysColorantsAndMessages)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    ASSERT_NE(c->GetLanguages(), nullptr);
    Localization* loc = c->GetLocalizationObject();
    ASSERT_NE(loc, nullptr);
    // The localisation session is opened before the device fetch: the tray table below expects
    // localised texts such as "US Letter", not raw keywords.
    EXPECT_EQ(loc->OpenSession(0), 0);
    loc->CacheStrings();

    ServerInfo* info = c->GetServerInfoObject();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsOpen());
    ASSERT_TRUE(info->GetPrettyNames());
    EXPECT_EQ(info->CountPrettyNames(), 2);
    EXPECT_STREQ(info->GetPrettyNameIndex(0), "Ardex Press 7000");
    // The server has two names, so index 5 lies past the end and -1 before the start. Both must
    // give null rather than read outside the list.
    EXPECT_EQ(info->GetPrettyNameIndex(5), nullptr);
    EXPECT_EQ(info->GetPrettyNameIndex(-1), nullptr);
    EXPECT_EQ(info->GetNumberOfJobs(), 3);
    // Devices are numbered from 0, so with two of them index 2 is the first invalid one.
    EXPECT_EQ(info->FetchDeviceInfo(2), nullptr);

    ServerDevice* d = info->FetchDeviceInfo(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetLastError(), 0);
    // IsLoaded stays false even after a fetch without error, so success has to be read from
    // GetLastError.
    EXPECT_FALSE(d->IsLoaded());

    struct Tray {
        const char* name;
        const char* media;
        const char* type;
        int maximum, level;
    } trays[] = {
        {"Tray 1", "US Letter", "Plain", 500, 250},          // attributes, localised with their name as context
        {"Tray 2", "A4 (210 x 297 mm)", "<null>", 500, 500}, // vidMedia2Name, found without a context
        {"Bypass Tray", "Tabloid", "<null>", 1000, 100},     // the tray record's media text
        {"unknown", "", "<null>", 100, 100},                 // empty name; NULL record text; 120 cut to 100
    };
    ASSERT_EQ(d->GetTrayCount(), 4);
    for (int i = 0; i < 4; ++i) {
        TrayInfo* t = d->GetTrayInfo(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(t->GetTrayName()), trays[i].name);
        EXPECT_EQ(Text(t->GetMediaName()), trays[i].media);
        // A missing type is a null reference and compares as "<null>", while the media of the
        // fourth tray is an existing but empty string. Callers have to expect both forms.
        EXPECT_EQ(Text(t->GetMediaType()), trays[i].type);
        EXPECT_EQ(t->GetMaxLevel(), trays[i].maximum);
        EXPECT_EQ(t->GetCurrentLevel(), trays[i].level);
    }
    ASSERT_EQ(d->GetColorCount(), 4);
    // Colorant names arrive as the server's raw keyword, unlike the tray names, which are
    // localised.
    EXPECT_EQ(Text(d->GetColorInfo(0)->GetColorName()), "ATTR_VPMCV6");
    EXPECT_EQ(d->GetColorInfo(2)->GetMaxCapacity(), 200);
    EXPECT_EQ(d->GetColorInfo(3)->GetCurrentLevel(), 10);

    // Filled beforehand so that a buffer the call leaves untouched fails the comparison. For the
    // same reason the empty first message of the second device must overwrite the "Ready" left by
    // the first.
    char first[256] = "x";
    char second[256] = "x";
    EXPECT_EQ(d->GetMessages(first, second), 0);
    EXPECT_STREQ(first, "Ready");
    EXPECT_STREQ(second, "Tray 3 low");
    ServerDevice* finisher = info->FetchDeviceInfo(1);
    ASSERT_NE(finisher, nullptr);
    EXPECT_EQ(finisher->GetMessages(first, second), 0);
    EXPECT_STREQ(first, "");
    EXPECT_EQ(finisher->GetTrayCount(), 0); // no tray-count attribute: none, and fetched
    // True with zero trays: the result tells whether the fetch worked, not whether it found
    // something. A lost connection gives false with the same count of 0.
    EXPECT_TRUE(finisher->FetchTrayInfo());

    // A second fetch only refreshes the levels.
    info->FetchDeviceInfo(0);
    // The old pointer is used again on purpose: the second fetch keeps the same device object and
    // must not append its trays, which would give 8.
    EXPECT_EQ(d->GetTrayCount(), 4);
}

TEST_F(Client, SignedAndSpecialLevelsComeThrough)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("oddlevels.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    ServerDevice* d = c->GetServerInfoObject()->FetchDeviceInfo(0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetTrayCount(), 3);
    EXPECT_EQ(Text(d->GetTrayInfo(0)->GetTrayName()), "unknown");
    EXPECT_EQ(Text(d->GetTrayInfo(0)->GetMediaName()), "Legal");
    EXPECT_EQ(d->GetTrayInfo(0)->GetMaxLevel(), -2);
    EXPECT_EQ(d->GetTrayInfo(0)->GetCurrentLevel(), 0); // a negative level is ignored
    EXPECT_EQ(d->GetTrayInfo(2)->GetMaxLevel(), -3);
    ASSERT_EQ(d->GetColorCount(), 3);
    // Colorants differ from trays here: negative levels such as -3 and -2 are passed on unchanged,
    // and the level 1 is not cut although its maximum is -2.
    int levels[] = {-3, 1, -2};
    int maxima[] = {100, -2, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->GetColorInfo(i)->GetCurrentLevel(), levels[i]);
        EXPECT_EQ(d->GetColorInfo(i)->GetMaxCapacity(), maxima[i]);
    }
}

TEST_F(Client, MoreTraysAndColorantsThanThePaneShows)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("manytrays.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    ServerDevice* d = c->GetServerInfoObject()->FetchDeviceInfo(0);
    ASSERT_NE(d, nullptr);
    // The pane holds 8 trays and 7 toners. Nine trays and eight colorants are one more of each, so
    // tray index 8 and colorant index 7 are the first the pane has no slot for; the client must
    // deliver them, and limiting is left to the view.
    ASSERT_EQ(d->GetTrayCount(), 9);
    int levels[] = {30, 1, 0, 60, 500, 0, 125, 99, 1000};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d->GetTrayInfo(i)->GetCurrentLevel(), levels[i]) << i;
    EXPECT_EQ(Text(d->GetTrayInfo(8)->GetMediaName()), "Media 9");
    ASSERT_EQ(d->GetColorCount(), 8);
    EXPECT_EQ(Text(d->GetColorInfo(7)->GetColorName()), "SPOT_SILVER");
    EXPECT_EQ(d->GetColorInfo(4)->GetCurrentLevel(), -3);
}

TEST_F(Client, ConnectionLostMidFetchIsReported)
{
    // Requests: connect, device count, attribute session, colorant count,
    // colorant 1 name and maximum; then the connection is dropped.
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\n"
                                     "attr 0 vidMarkerColorantNumOfColorants 2\n"
                                     "attr 0 vidMarkerColorant1Value ATTR_VPMCV9\n"
                                     "attr 0 vidMarkerSupply1MaxCapacity 100\n"
                                     "attr 0 vidMarkerSupply1Level 50\n"
                                     "attr 0 vidInputNumOfTrays 1\n"
                                     "drop-after 6\n"));
    std::unique_ptr<Corvanta> c = Connect();
    ServerInfo* info = c->GetServerInfoObject();
    // The count fetched at construction is reused without a new request. One more request here
    // would use up the budget of six early and move the point of the drop.
    ASSERT_EQ(info->GetNumberOfDevices(), 1);
    ServerDevice* d = info->FetchDeviceInfo(0);
    // A device object is returned even though the connection broke during its fetch, so a non-null
    // result is no proof of success.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetLastError(), kTX10ConnectionLostErr);
    // The sixth request fetches the maximum of colorant 1, so its level would be the seventh and
    // is lost. The half-read colorant is not kept: the count is 0, although the server announced
    // 2.
    EXPECT_EQ(d->GetColorCount(), 0);
    EXPECT_FALSE(d->FetchTrayInfo());
    EXPECT_EQ(d->GetLastError(), kTX10ConnectionLostErr);
    EXPECT_EQ(d->GetTrayCount(), 0);
    char a[256] = "keep";
    char b[256] = "keep";
    EXPECT_EQ(d->GetMessages(a, b), kTX10ConnectionLostErr);
    // On an error the caller's buffer keeps its old text, so the return value must be checked
    // before the messages are shown.
    EXPECT_STREQ(a, "keep");
    EXPECT_FALSE(info->GetPrettyNames());
}

TEST_F(Client, PrettyNamesFailWhenTheCallFailsOrCannotStart)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\nfail DEV_getPrettyDeviceNameList 13\n"));
    std::unique_ptr<Corvanta> c = Connect();
    ServerInfo* info = c->GetServerInfoObject();
    EXPECT_FALSE(info->GetPrettyNames());
    EXPECT_EQ(info->GetPrettyNameIndex(0), nullptr);
    // The connection is gone before the call starts.
    INIT_disconnectFromServer(c->GetServerHandle(), 0);
    EXPECT_FALSE(info->GetPrettyNames());
}

TEST_F(Client, FeatureSupport)
{
    // The rows fix the matching rules: the value must be exactly "1", the name is case-sensitive,
    // and of duplicate entries the first decides, so 1 followed by 0 is supported and 0 followed
    // by 1 is not.
    struct Case {
        const char* data;
        bool supported;
    } cases[] = {
        {"feature Tonalis 1\n", true},
        {"feature Tonalis true\n", false},
        {"feature Tonalis \" 1\"\n", false},
        {"feature tonalis 1\n", false},
        {"feature Tonalis 1\nfeature Tonalis 0\n", true},
        {"feature Tonalis 0\nfeature Tonalis 1\n", false},
        {"feature Other 1\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.data);
        // Each row gets a fresh server and client, so no feature list carries over from the row
        // before.
        TestServer server;
        ASSERT_TRUE(server.StartWithText(std::string("device 0 \"P\"\n") + k.data));
        std::unique_ptr<Corvanta> c = Connect();
        ServerFeatures* f = c->GetFeaturesObject();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->SupportsTonalis()) << "an unfetched list supports nothing";
        EXPECT_TRUE(f->GetFeaturesList());
        EXPECT_EQ(f->SupportsTonalis(), k.supported);
    }
    TestServer failing;
    ASSERT_TRUE(failing.StartWithText("device 0 \"P\"\nfeature Tonalis 1\nfail FEAT_getFeatureList 13\n"));
    std::unique_ptr<Corvanta> c = Connect();
    ServerFeatures* f = c->GetFeaturesObject();
    EXPECT_FALSE(f->GetFeaturesList());
    // As with the device count, -1 marks a list that could not be fetched, as opposed to an empty
    // one.
    EXPECT_EQ(f->GetFeatureCount(), -1);
    EXPECT_FALSE(f->SupportsTonalis());
}

TEST_F(Client, LocalisationStaysUsableAndNeverCountsAsOpen)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    CFArrayRef languages = c->GetLanguages();
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(CFArrayGetCount(languages), 3); // the default first, then the server's list
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(languages, 0)), "en_US");
    EXPECT_EQ(Text((CFStringRef)CFArrayGetValueAtIndex(languages, 2)), "de_DE");
    c->GetLanguages();
    EXPECT_EQ(tx10_debugCallCount("LOCL_getLocales"), 2) << "fetched anew on every call";
    CFArrayRef encodings = c->GetEncodings();
    ASSERT_NE(encodings, nullptr);
    EXPECT_EQ(CFArrayGetCount(encodings), 3);

    Localization* loc = c->GetLocalizationObject();
    EXPECT_STREQ(loc->GetCurrentLocale(), "en_US"); // no "ServerLanguage" string
    EXPECT_EQ(loc->OpenSession(0), 0);
    // Opening reports success, yet IsOpen stays false and closing succeeds without reaching
    // LOCL_closeSession. IsOpen is thus no test of whether strings can be looked up.
    EXPECT_FALSE(loc->IsOpen());
    EXPECT_EQ(loc->CloseSession(), 0);
    EXPECT_EQ(tx10_debugCallCount("LOCL_closeSession"), 0);

    // Still usable after the close call.
    CFStringRef s = loc->GetKeywordString("Tray1", "vidInput1Name");
    EXPECT_EQ(Text(s), "Tray 1");
    // The looked-up string belongs to the caller despite the "Get" in the method's name. A lookup
    // that finds nothing returns null and leaves nothing to release.
    CFRelease(s);
    s = loc->GetKeywordString("A4", "vidMedia2Name"); // asked again without the context
    EXPECT_EQ(Text(s), "A4 (210 x 297 mm)");
    CFRelease(s);
    EXPECT_EQ(loc->GetKeywordString("Nothing", "vidInput1Name"), nullptr);
    // The same pair as in the successful keyword lookup, but here the context comes first and the
    // option second.
    EXPECT_EQ(loc->GetOptionString("vidMedia2Name", "A4"), nullptr); // no retry for options

    // An empty locale is filled with the server's default by the next list.
    EXPECT_TRUE(c->SetLanguage(""));
    // The object obtained earlier follows the change of language, so it need not be fetched again.
    EXPECT_STREQ(loc->GetCurrentLocale(), "");
    c->GetLanguages();
    EXPECT_STREQ(loc->GetCurrentLocale(), "en_US");
}

TEST_F(Client, ColourDefaultsAndDeviceLinks)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("colour.txt")));
    std::unique_ptr<Corvanta> c = Connect();
    c->GetLanguages();
    ASSERT_EQ(c->GetLocalizationObject()->OpenSession(0), 0);

    TonalisSession* ts = c->GetTonalisObject("first");
    ASSERT_NE(ts, nullptr);
    // One session object is shared per client: the name counts only in the call that creates it,
    // and "second" is ignored.
    EXPECT_EQ(c->GetTonalisObject("second"), ts);
    EXPECT_STREQ(ts->GetSessionName(), "first");
    ASSERT_EQ(ts->OpenSession("Ardex Colour 9000"), 0);
    ts->GetColorSettings();
    EXPECT_EQ(ts->CloseSession(), 0);
    ASSERT_EQ(ts->OpenSession(), 0); // keeps the name
    // The settings are read a second time to show that repeating it adds no duplicates: there must
    // still be four keywords, and three settings for the RGB source.
    ts->GetColorSettings();
    ts->CloseSession();

    std::vector<std::string> keys;
    for (TonalisSession::KeywordIterator it = ts->KeywordObjectBegin(); it != ts->KeywordObjectEnd(); ++it)
        keys.push_back(it->first);
    // Vectors compare in order, so this also fixes the iteration order of the keywords, which is
    // alphabetical.
    EXPECT_EQ(keys, (std::vector<std::string>{"*NVOutProfile", "*NVRGBOverride", "*NVScreening", "*NVSimulation"}));
    char key[] = "*NVRGBOverride";
    KeywordContainer* rgb = ts->GetKeywordObject(key);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(Text(rgb->GetLocalizedName()), "RGB Source");
    EXPECT_STREQ(rgb->GetDefaultItem(), "sRGB");
    ASSERT_EQ(rgb->GetSettingsCount(), 3);
    std::vector<std::string> names;
    for (KeywordContainer::SettingIterator s = rgb->FirstSetting(); s != rgb->EndSetting(); ++s) {
        names.push_back(Text((*s)->GetLocalizedName()));
        EXPECT_STREQ((*s)->GetOption(), (*s)->GetDescription());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"sRGB", "Adobe RGB (1998)", "AppleRGB"}));
    char screening[] = "*NVScreening";
    // A keyword without a default gives an empty string, not null.
    EXPECT_STREQ(ts->GetKeywordObject(screening)->GetDefaultItem(), "");
    std::vector<std::string> odd;
    KeywordContainer* sc = ts->GetKeywordObject(screening);
    for (KeywordContainer::SettingIterator s = sc->FirstSetting(); s != sc->EndSetting(); ++s)
        odd.push_back((*s)->GetOption());
    // The options keep a fixed order that is not alphabetical. "Back\\slash" is a text with one
    // backslash and "Line\nFeed" holds a real line break, so escapes must already be resolved in
    // the stored option.
    EXPECT_EQ(odd, (std::vector<std::string>{"Fine", "Coarse", "Stochastic (FM)", "Back\\slash", "Line\nFeed"}));
    // Without a translation the keyword itself serves as the display name, whereas a plain keyword
    // lookup would return null.
    EXPECT_EQ(Text(ts->GetKeywordObject(screening)->GetLocalizedName()), "*NVScreening");

    ColrSession* colr = c->GetColrObject(NULL);
    ASSERT_NE(colr, nullptr);
    ASSERT_EQ(colr->OpenSession("Ardex Colour 9000"), 0);
    char id[256];
    EXPECT_TRUE(colr->DescriptionToProfileID("sRGB", id));
    EXPECT_STREQ(id, "prof-srgb");
    EXPECT_TRUE(colr->DescriptionToProfileID("AppleRGB", id)); // status 0, no text
    EXPECT_STREQ(id, "");
    // The id is empty here as well as for "AppleRGB", so only the return value tells an unknown
    // profile from one without an id.
    EXPECT_FALSE(colr->DescriptionToProfileID("Unknown", id));
    EXPECT_STREQ(id, "");

    struct Link {
        const char* source;
        const char* destination;
        bool found;
        const char* name;
        const char* localized;
    } links[] = {
        {"sRGB", "Glossy", true, "DL_sRGB_Glossy", "sRGB to Glossy"},
        {"sRGB", "Matte", true, "DL_sRGB_Matte", "<null>"},             // no translation
        {"AppleRGB", "Glossy", true, "DL_Empty_Glossy", "Unprofiled to Glossy"}, // asked with the empty id
        {"Matte", "sRGB", false, "", ""},
        {"Unknown", "Glossy", false, "", ""},
    };
    // Source and destination are not interchangeable: sRGB to Matte is found, Matte to sRGB is
    // not.
    for (const Link& l : links) {
        SCOPED_TRACE(std::string(l.source) + " -> " + l.destination);
        char name[256] = "";
        // Reset for each row, so a row without a translation cannot show, or release again, the
        // string of the row before.
        CFStringRef localized = NULL;
        EXPECT_EQ(colr->GetDeviceLinkNameByKeywords(l.source, l.destination, name, &localized), l.found);
        if (!l.found)
            continue;
        EXPECT_STREQ(name, l.name);
        EXPECT_EQ(Text(localized), l.localized);
        // CFRelease must not be given null, and a link that was found may still have no
        // translation.
        if (localized)
            CFRelease(localized);
    }

    // The colour settings session is already closed, but the keywords it read stay available. The
    // profile session must remain open until the last lookup.
    DeviceLinkHelper helper(ts, colr);
    char name[256] = "";
    CFStringRef localized = NULL;
    ASSERT_TRUE(helper.FindDeviceLink("*NVRGBOverride", "AdobeRGB", "*NVOutProfile", "Glossy", name, &localized));
    EXPECT_STREQ(name, "DL_Adobe_Glossy");
    EXPECT_EQ(Text(localized), "Adobe RGB to Glossy");
    CFRelease(localized);
    // The direct lookup finds this pair through the empty profile id, but the helper is expected
    // to reject it. localized may still hold the reference released just before, so after a
    // failure it is neither read nor released.
    EXPECT_FALSE(helper.FindDeviceLink("*NVRGBOverride", "AppleRGB", "*NVOutProfile", "Glossy", name, &localized));
    EXPECT_FALSE(helper.FindDeviceLink("*NVRGBOverride", "sRGB", "*NVSimulation", "SWOP", name, &localized));
    EXPECT_EQ(colr->CloseSession(), 0);
}

TEST(HostResolution, DottedAddressesAndLocalhost)
{
    // Addresses are in network byte order, hence the htonl around the expected values. Only dotted
    // text is parsed here: a host name gives INADDR_NONE, and names are left to the functions that
    // resolve hosts.
    EXPECT_EQ(InetToAddr("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(InetToAddr("localhost"), INADDR_NONE);
    EXPECT_EQ(InetToAddr(NULL), INADDR_NONE);

    sockaddr_in a;
    EXPECT_EQ(LookupHostAddress(NULL, &a), 22);
    EXPECT_EQ(LookupHostAddress("127.0.0.1", NULL), 22);
    ASSERT_EQ(LookupHostAddress("10.1.2.3", &a), 0);
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_EQ(a.sin_port, 0);
    EXPECT_EQ(a.sin_addr.s_addr, htonl(0x0A010203));

    struct {
        const char* host;
        const char* text;
    } cases[] = {{"localhost", "127.0.0.1"}, {"192.168.200.254", "192.168.200.254"}, {"127.0.0.1", "127.0.0.1"}};
    for (auto& k : cases) {
        char text[16] = "";
        EXPECT_TRUE(ResolveHostToAddrString(k.host, text)) << k.host;
        EXPECT_STREQ(text, k.text);
    }
    uint32_t address = 0;
    EXPECT_TRUE(ResolveHostToAddr("localhost", &address));
    EXPECT_EQ(address, htonl(0x7F000001));
    EXPECT_FALSE(ResolveHostToAddr(NULL, &address));
}

TEST(TrayInfo, LevelIsCutToTheMaximumAndNegativeLevelsIgnored)
{
    TrayInfo t(CFStringCreateWithCString(NULL, "T", kCFStringEncodingMacRoman), NULL, NULL, 100);
    t.SetTrayLevel(-1);
    EXPECT_EQ(t.GetCurrentLevel(), 0);
    t.SetTrayLevel(120);
    EXPECT_EQ(t.GetCurrentLevel(), 100);
    // The level stands at 100 by now, so this shows that a negative value leaves the old level
    // alone instead of setting it to 0. The final 0 is a valid level and is stored.
    t.SetTrayLevel(-3);
    EXPECT_EQ(t.GetCurrentLevel(), 100);
    t.SetTrayLevel(0);
    EXPECT_EQ(t.GetCurrentLevel(), 0);
}

} // namespace
