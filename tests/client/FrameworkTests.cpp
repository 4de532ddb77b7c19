// The client libraries against the real print server on loopback.
#include "../support/TestServer.h"

#include <gtest/gtest.h>
#include <tnuv_color/tnuv_color.h>
#include <tx10/tx10.h>
#include <tx10/tx10_debug.h>
#include <tx10/tx10_wire.h>

#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives the client calls from the test process against a separate server on loopback, checking
// statuses, output arguments and who owns returned memory. A test starts a TestServer from a
// fixture or inline text, connects a record, and hands that record, or a session opened on it, to
// the later calls. The server is declared before the connection, so scope exit disconnects first
// and stops the server afterwards. The Framework fixture takes memory counters before the test and
// compares them after the test's locals are gone, so a block the caller owns has to be freed in
// the test. Time checks allow 30 seconds against server delays of 60, which leaves slack for a
// busy machine yet still catches a call that waits the server out.
typedef std::chrono::steady_clock Clock;

// Reads the steady clock, so a change of the system time during a test can't stretch or shrink the
// result.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Holds one connection for a scope. A constructor can't return a status, so it is kept in a field
// and the test has to check it before using the record.
struct Connected {
    TX10ServerRecord record;
    TX10Status status;
    Connected() : status(0)
    {
        // A connect on a record with a live connection closes that one first, so the record must
        // not start with stray bytes that look like a connection.
        memset(&record, 0, sizeof record);
        // The last argument is the ticket; with NULL the call finishes before it returns, so
        // status is the final result.
        status = INIT_connectToServer("127.0.0.1", NULL, NULL, &record, NULL);
    }
    ~Connected()
    {
        // Zero means there is nothing to close: the connect failed or the test has already
        // disconnected.
        if (record.connection)
            INIT_disconnectFromServer(&record, 0);
    }
};

class Framework : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests share one process, so a time-out variable set by one would otherwise still
        // bound the calls of the next.
        unsetenv("TX10_REPLY_TIMEOUT_MS");
        unsetenv("TX10_CONNECT_TIMEOUT_MS");
        // The counters run on across tests, so each test is measured from its own starting values
        // and not from zero.
        mBlocks = tessary_debugLiveBlocks();
        mBadFrees = tessary_debugBadFrees();
    }
    void TearDown() override
    {
        EXPECT_EQ(tessary_debugLiveBlocks(), mBlocks) << "tessary_malloc blocks leaked";
        EXPECT_EQ(tessary_debugBadFrees(), mBadFrees) << "a block the framework keeps was freed";
        // Connections are held to zero, not to a starting value. This runs after the test body has
        // returned, when its Connected objects have already disconnected.
        EXPECT_EQ(tx10_debugLiveConnections(), 0u);
    }
    size_t mBlocks = 0;
    size_t mBadFrees = 0;
};

TEST_F(Framework, ConnectsByNameAndAddressAndDisconnects)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    for (const char* name : {"localhost", "127.0.0.1"}) {
        TX10ServerRecord record;
        memset(&record, 0, sizeof record);
        ASSERT_EQ(INIT_connectToServer(name, NULL, NULL, &record, NULL), 0) << name;
        EXPECT_NE(record.connection, 0u);
        // Starts at a value the server never gives, so the 2 below must have been written by the
        // call.
        int n = -1;
        EXPECT_EQ(DEV_getNumDevices(&record, &n, 0), 0);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(INIT_disconnectFromServer(&record, 0), 0);
        EXPECT_EQ(record.connection, 0u);
        // A disconnected record may still be passed in: the call reports its state and resets n
        // from 2 to 0, so no old count is left behind.
        EXPECT_EQ(DEV_getNumDevices(&record, &n, 0), kTX10NotConnectedErr);
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(server.Stop(), 0) << "SIGTERM ends the server cleanly";
}

TEST_F(Framework, UnreachableAndRefusedConnects)
{
    // Nothing listens on this port, so the connect itself fails. That has its own status, apart
    // from the refusal below, where a server is reached and turns the client away.
    setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
    TX10ServerRecord record;
    memset(&record, 0, sizeof record);
    EXPECT_EQ(INIT_connectToServer("127.0.0.1", NULL, NULL, &record, NULL), kTX10ConnectErr);
    EXPECT_EQ(record.connection, 0u);

    TestServer server;
    // The first line turns away standard connects and the second makes the other kind need a
    // login. So the standard call and the one without a login are refused, and only the last, with
    // both name and password, gets through.
    ASSERT_TRUE(server.StartWithText("refuse standard\nrequire-login admin s3cret\n"));
    EXPECT_EQ(INIT_connectToServer("127.0.0.1", NULL, NULL, &record, NULL), kTX10RefusedErr);
    EXPECT_EQ(INIT_connectToNonStandardServer("127.0.0.1", NULL, NULL, "trpc", -1, -1, 5, &record, NULL),
              kTX10RefusedErr);
    EXPECT_EQ(record.connection, 0u);
    EXPECT_EQ(INIT_connectToNonStandardServer("127.0.0.1", "admin", "s3cret", "trpc", -1, -1, 5, &record, NULL), 0);
    EXPECT_NE(record.connection, 0u);
    INIT_disconnectFromServer(&record, 0);
}

TEST_F(Framework, ReconnectOnALiveRecordClosesTheOldConnection)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    Connected c;
    ASSERT_EQ(c.status, 0);
    uint32_t first = c.record.connection;
    // The record still holds the first connection here. The library must close it while opening
    // the second, which leaves one live connection and not two; the destructor then closes the new
    // one.
    ASSERT_EQ(INIT_connectToServer("127.0.0.1", NULL, NULL, &c.record, NULL), 0);
    EXPECT_NE(c.record.connection, first);
    EXPECT_EQ(tx10_debugLiveConnections(), 1u);
}

TEST_F(Framework, StalledCallReturnsWithinTheBound)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay DEV_getNumDevices 60000\ndelay FEAT_getFeatureList 60000\n"));
    {
        // A time-out set by the caller.
        Connected c;
        ASSERT_EQ(c.status, 0);
        ASSERT_EQ(INIT_setTimeout(&c.record, 1, 0), 0);
        // Neither zero nor a real count, so the zero expected after the time-out shows that a
        // failed call clears its output.
        int n = 7;
        auto start = Clock::now();
        EXPECT_EQ(DEV_getNumDevices(&c.record, &n, 0), kTX10TimeoutErr);
        EXPECT_LT(SecondsSince(start), 30.0);
        EXPECT_EQ(n, 0);
        // The stream is out of step now; later calls report the loss.
        char** names = NULL;
        // This request has no delay on the server, so its failure can only come from the state the
        // time-out left on the connection.
        EXPECT_EQ(DEV_getPrettyDeviceNameList(&c.record, &names, &n, NULL), kTX10ConnectionLostErr);
    }
    {
        // No time-out from the caller: the library's own bound still holds.
        setenv("TX10_REPLY_TIMEOUT_MS", "300", 1);
        Connected c;
        ASSERT_EQ(c.status, 0);
        EXPECT_EQ(INIT_setTimeout(&c.record, 0, 0), 0);
        char** names = NULL;
        char** values = NULL;
        int n = 0;
        auto start = Clock::now();
        EXPECT_EQ(FEAT_getFeatureList(&c.record, &names, &values, &n, 0), kTX10TimeoutErr);
        EXPECT_LT(SecondsSince(start), 30.0);
        EXPECT_EQ(names, nullptr);
    }
}

TEST_F(Framework, DroppedConnectionGivesTheConnectionsError)
{
    TestServer server;
    // The third request is still answered and the fourth finds the connection gone; the numbers
    // beside the calls keep that count, so an added request would shift the failure.
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\nattr 0 vidInputNumOfTrays 2\ndrop-after 3\n"));
    Connected c; // request 1
    ASSERT_EQ(c.status, 0);
    TX10SessionRecord s = {};
    ASSERT_EQ(ATTR_openSession(&c.record, &s, NULL), 0); // 2
    char** values = NULL;
    int count = 0;
    ASSERT_EQ(ATTR_getAttributeValues(&s, 0, "vidInputNumOfTrays", &values, NULL, &count, 0), 0); // 3
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(values[0], "2");
    // One free releases the list together with its strings; TearDown would report strings left
    // over.
    tessary_free(values);
    // values still holds the freed address here. The failing call must set it to null, or a caller
    // that frees its outputs afterwards would free the block twice.
    EXPECT_EQ(ATTR_getAttributeValues(&s, 0, "vidInputNumOfTrays", &values, NULL, &count, 0), kTX10ConnectionLostErr);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Framework, TicketsReportProgressAndCancelIsSynchronous)
{
    // An idle ticket reads as finished.
    NBTicket idle = {};
    float progress = 0;
    int state = -1;
    short result = -1;
    EXPECT_EQ(NB_checkTicket(&idle, &progress, &state, &result, 0), 0);
    EXPECT_EQ(progress, 100.0f);
    EXPECT_EQ(result, 0);

    // Running, then finished with the operation's status; the outputs are
    // written when the ticket is seen finished. The server's delay is long
    // enough that a busy machine still finds the ticket running.
    NBTicket* ticket = static_cast<NBTicket*>(tessary_malloc(sizeof(NBTicket)));
    {
        TestServer slow;
        ASSERT_TRUE(slow.StartWithText("device 0 \"P\"\ndelay DEV_getPrettyDeviceNameList 4000\n"));
        Connected c;
        ASSERT_EQ(c.status, 0);
        char** names = NULL;
        int count = -1;
        // With a ticket, 0 only says that the operation has started. Its own status comes later
        // through result, and names and count must stay in place until then.
        ASSERT_EQ(DEV_getPrettyDeviceNameList(&c.record, &names, &count, ticket), 0);
        EXPECT_EQ(NB_checkTicket(ticket, &progress, &state, &result, 0), 0);
        EXPECT_LT(progress, 100.0f);
        EXPECT_EQ(state, 1);
        EXPECT_EQ(names, nullptr);
        // The return value is that of the wait. The check that follows fetches the operation's
        // status and must come before count and names are read.
        EXPECT_EQ(NB_block(ticket, 0), 0);
        EXPECT_EQ(NB_checkTicket(ticket, &progress, &state, &result, 0), 0);
        EXPECT_EQ(progress, 100.0f);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(count, 1);
        EXPECT_STREQ(names[0], "P");
    }

    // Cancelled while the server delays the connect: it returns well within
    // the delay, and nothing is written into the record (freed at once, so
    // that a late write would show under the address sanitizer).
    TestServer stalled;
    ASSERT_TRUE(stalled.StartWithText("device 0 \"P\"\ndelay INIT_connectToServer 60000\n"));
    TX10ServerRecord* heapRecord = new TX10ServerRecord();
    ASSERT_EQ(INIT_connectToServer("127.0.0.1", NULL, NULL, heapRecord, ticket), 0);
    // Gives the connect time to get under way, so that the cancel meets a request in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = Clock::now();
    EXPECT_EQ(NB_cancel(ticket, 0), 0);
    EXPECT_LT(SecondsSince(start), 30.0);
    delete heapRecord;
    // A cancelled ticket can still be read and counts as finished: progress is 100 and only result
    // tells it from a success.
    EXPECT_EQ(NB_checkTicket(ticket, &progress, &state, &result, 0), 0);
    EXPECT_EQ(progress, 100.0f);
    EXPECT_EQ(result, kTX10CancelledErr);
    // The record is gone, so nobody could close a connection the cancelled call had left open.
    EXPECT_EQ(tx10_debugLiveConnections(), 0u);
    EXPECT_EQ(NB_destroy(ticket, 0), 0); // releases the block too
}

TEST_F(Framework, DevicesTraysMessagesAndFeatures)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    Connected c;
    ASSERT_EQ(c.status, 0);

    char** names = NULL;
    int n = 0;
    ASSERT_EQ(DEV_getPrettyDeviceNameList(&c.record, &names, &n, NULL), 0);
    ASSERT_EQ(n, 2);
    // These names belong to the library and are not freed here, unlike the trays, messages and
    // features below.
    EXPECT_STREQ(names[0], "Ardex Press 7000");
    EXPECT_STREQ(names[1], "Ardex Press 7000 Finisher");

    TX10TrayRecord* trays = NULL;
    ASSERT_EQ(DEV_getTrayInfo(&c.record, 0, &trays, &n, 0), 0);
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(trays[0].texts[0], "Letter");
    EXPECT_STREQ(trays[2].texts[0], "Tabloid");
    EXPECT_STREQ(trays[2].texts[1], "Heavy");
    // A tray without this text gives a null pointer, not an empty string, so callers must test it
    // before use.
    EXPECT_EQ(trays[1].texts[0], nullptr);
    EXPECT_EQ(trays[3].maxCapacity, 100);
    // The texts live and die with the tray array, so this single free is enough and the text
    // pointers end with it.
    tessary_free(trays);
    EXPECT_EQ(DEV_getTrayInfo(&c.record, 9, &trays, &n, 0), kTX10NotFoundErr);

    char* first = NULL;
    char* second = NULL;
    ASSERT_EQ(DEV_getMessages(&c.record, 0, &first, &second, 0), 0);
    EXPECT_STREQ(first, "Ready");
    EXPECT_STREQ(second, "Tray 3 low");
    tessary_free(first);
    tessary_free(second);
    // A device without messages is a success with two null pointers; the status alone doesn't say
    // that there is a text.
    ASSERT_EQ(DEV_getMessages(&c.record, 1, &first, &second, 0), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);

    char** fnames = NULL;
    char** fvalues = NULL;
    ASSERT_EQ(FEAT_getFeatureList(&c.record, &fnames, &fvalues, &n, 0), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(fnames[0], "Tonalis");
    EXPECT_STREQ(fvalues[0], "1");
    tessary_free(fnames);
    tessary_free(fvalues);

    TX10SessionRecord jobs = {};
    ASSERT_EQ(JOBM_openSession(&c.record, &jobs, NULL), 0);
    EXPECT_EQ(JOBM_getNumJobs(&jobs, &n, 0), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(JOBM_closeSession(&jobs, 0), 0);
    // The connection is still open, so the error is the session's and not the connection's.
    EXPECT_EQ(JOBM_getNumJobs(&jobs, &n, 0), kTX10SessionErr);
}

TEST_F(Framework, LocalisationTextsStayTheFrameworks)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    Connected c;
    ASSERT_EQ(c.status, 0);
    char locale[64] = "de_DE";
    char encoding[64] = "";
    TX10SessionRecord s = {};
    ASSERT_EQ(LOCL_openSession(&c.record, 0, locale, encoding, &s, NULL), 0);
    char* text = NULL;
    ASSERT_EQ(LOCL_getStringWithContext(&s, "vidInput1Name", "Tray1", &text, 0), 0);
    EXPECT_STREQ(text, "Fach 1");
    // text still points to "Fach 1" from the call before; a failed lookup must replace it with
    // null.
    EXPECT_EQ(LOCL_getStringWithContext(&s, "vidInput2Name", "Tray2", &text, 0), kTX10NotFoundErr);
    EXPECT_EQ(text, nullptr);
    char* def = NULL;
    ASSERT_EQ(LOCL_getDefaultLocale(&c.record, &def, 0), 0);
    EXPECT_STREQ(def, "en_US");
    char** list = NULL;
    int n = 0;
    ASSERT_EQ(LOCL_getEncodings(&c.record, &list, &n, 0), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[1], "ISO-8859-1");
    // A caller that frees a kept text is caught (and the text left alone).
    size_t bad = tessary_debugBadFrees();
    tessary_free(def);
    EXPECT_EQ(tessary_debugBadFrees(), bad + 1);
    EXPECT_STREQ(def, "en_US");
    // Takes the deliberate bad free into the starting value, so that TearDown, which compares for
    // equality, still passes: a count of 0 before and 1 now gives 1 against 1.
    mBadFrees = tessary_debugBadFrees();
}

TEST_F(Framework, ColourDefaultsProfilesAndDeviceLinks)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("colour.txt")));
    Connected c;
    ASSERT_EQ(c.status, 0);
    TX10SessionRecord s = {};
    EXPECT_EQ(CLDF_openSession(&c.record, "No Such Device", "", "", "", "", 2, &s, NULL), kTX10NotFoundErr);
    ASSERT_EQ(CLDF_openSession(&c.record, "Ardex Colour 9000", "", "", "", "", 2, &s, NULL), 0);
    std::vector<std::string> keys;
    // The session starts before its first key, so it must be stepped once before a key can be
    // read. Values are stepped separately within the current key; reading them here must not
    // disturb the walk over the keys.
    while (CLDF_setNextKey(&s, 0) == 0) {
        char key[256];
        ASSERT_EQ(CLDF_getCurrentKey(&s, key, 0), 0);
        keys.push_back(key);
        if (keys.size() == 1) {
            char* def = NULL;
            ASSERT_EQ(CLDF_getDefaultValue(&s, &def, 0), 0);
            EXPECT_STREQ(def, "sRGB");
            tessary_free(def);
            std::vector<std::string> values;
            char* v = NULL;
            while (CLDF_getNextValue(&s, &v, 0) == 0) {
                values.push_back(v);
                tessary_free(v);
            }
            EXPECT_EQ(values, (std::vector<std::string>{"sRGB", "AdobeRGB", "AppleRGB"}));
        }
    }
    // An error ends the loop just as the last key does, so the whole list is compared to catch a
    // walk that stopped early.
    EXPECT_EQ(keys, (std::vector<std::string>{"*NVRGBOverride", "*NVSimulation", "*NVOutProfile", "*NVScreening"}));
    EXPECT_EQ(CLDF_closeSession(&s, 0), 0);

    TX10SessionRecord colr = {};
    ASSERT_EQ(COLR_openSession(&c.record, "", "CSET", "GUEST", "en_US", "MacCorvanta", "", &colr, NULL), 0);
    char* id = NULL;
    ASSERT_EQ(ICCM_mapDescriptionToProfile(&colr, "sRGB", &id, 0), 0);
    EXPECT_STREQ(id, "prof-srgb");
    tessary_free(id);
    // Three outcomes are told apart: a description with a profile gives its id, a known one
    // without a profile succeeds with null, and an unknown one is an error.
    ASSERT_EQ(ICCM_mapDescriptionToProfile(&colr, "AppleRGB", &id, 0), 0);
    EXPECT_EQ(id, nullptr);
    EXPECT_EQ(ICCM_mapDescriptionToProfile(&colr, "Unknown", &id, 0), kTX10NotFoundErr);
    char* link = NULL;
    ASSERT_EQ(ICCM_doesDeviceLinkProfileExist(&colr, "prof-srgb", "prof-glossy", 0x7fffffff, &link, 0), 0);
    EXPECT_STREQ(link, "DL_sRGB_Glossy");
    tessary_free(link);
    EXPECT_EQ(ICCM_doesDeviceLinkProfileExist(&colr, "prof-matte", "prof-srgb", 0x7fffffff, &link, 0),
              kTX10NotFoundErr);
    EXPECT_EQ(COLR_closeSession(&colr, 0), 0);
}

TEST_F(Framework, UnloadLeavesOtherConnectionsAlone)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    Connected a;
    {
        Connected b;
        ASSERT_EQ(b.status, 0);
    }
    // One connection has been closed and the other is still open; unloading must keep what the
    // open one needs, as the device count below shows.
    tessary_unload();
    int n = 0;
    EXPECT_EQ(DEV_getNumDevices(&a.record, &n, 0), 0);
    EXPECT_EQ(n, 2);
}

TEST_F(Framework, ServerServesSeveralConnectionsAtOnce)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText("device 0 \"P\"\ndelay DEV_getNumDevices 300\n"));
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    auto start = Clock::now();
    // Each thread has a connection of its own and only raises the atomic counter. The checks wait
    // until the joins are done, which also keeps ok alive for as long as a thread refers to it.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&ok]() {
            Connected c;
            int n = 0;
            if (c.status == 0 && DEV_getNumDevices(&c.record, &n, 0) == 0 && n == 1)
                ++ok;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 6);
    EXPECT_LT(SecondsSince(start), 30.0);
}

// Raw frames a broken or hostile peer might send; the server must answer or
// drop them and keep serving.
TEST_F(Framework, ServerSurvivesMalformedRequests)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    // Uses a plain socket because the client library would only send well-formed requests.
    auto sendRaw = [&](const std::string& bytes) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(server.Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The server may have closed already; without MSG_NOSIGNAL the resulting SIGPIPE would end
        // the whole test process.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Ends only the sending side, so the server sees that no more bytes follow while its
        // answers can still be read.
        shutdown(fd, SHUT_WR);
        char buf[256];
        // The reading loop ends when the server closes, on an error, or after five seconds without
        // data, so a silent server can't hang the test.
        timeval tv = {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        while (recv(fd, buf, sizeof buf, 0) > 0) {
        }
        close(fd);
    };
    std::string huge;
    // A frame starts with its length; this one announces almost 4 GiB and sends no body.
    TX10WirePutU32(huge, 0xFFFFFFF0u);
    sendRaw(huge);
    std::string manyFields;
    // The length of 8 is right for the two numbers that follow, but the field count is far more
    // than 8 bytes could hold.
    TX10WirePutU32(manyFields, 8);
    TX10WirePutU32(manyFields, 0x7FFFFFFFu);
    TX10WirePutU32(manyFields, 0);
    sendRaw(manyFields);
    std::string longField;
    // The 12 bytes are the field count, the field length and four characters, so the frame is
    // whole while its one field claims 1000 bytes.
    TX10WirePutU32(longField, 12);
    TX10WirePutU32(longField, 1);
    TX10WirePutU32(longField, 1000);
    longField += "DEV_";
    sendRaw(longField);
    std::string unknown;
    TX10WireEncode({"INIT_connectToServer", "x", "", ""}, unknown);
    std::string more;
    // The device number is negative and also beyond the range of 64 bits, so the server has to
    // cope with a number it can't convert.
    TX10WireEncode({"DEV_getTrayInfo", "-99999999999999999999"}, more);
    std::string empty;
    TX10WireEncode({}, empty);
    // Sent over one connection, so each request follows on from whatever the server made of the
    // one before.
    sendRaw(unknown + more + empty);
    // The explicit size of 6 keeps the zero bytes, where a plain C string would end at the first.
    // The body of two bytes is too short even for a field count.
    sendRaw(std::string("\x00\x00\x00\x02zz", 6));

    Connected c;
    ASSERT_EQ(c.status, 0);
    int n = 0;
    EXPECT_EQ(DEV_getNumDevices(&c.record, &n, 0), 0);
    EXPECT_EQ(n, 2);
}

TEST_F(Framework, AllocationFailureIsAStatus)
{
    TestServer server;
    ASSERT_TRUE(server.Start(TestServer::Fixture("printer.txt")));
    Connected c;
    ASSERT_EQ(c.status, 0);
    char* first = NULL;
    char* second = NULL;
    // Armed only after the connect, so that the failure falls into the call under test. Both
    // outputs must then be null, with no half result for the caller to free.
    tessary_debugFailNextAllocations(1);
    EXPECT_EQ(DEV_getMessages(&c.record, 0, &first, &second, 0), kTX10MemoryErr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // Disarms a failure that was not used up, so it can't strike in a later test.
    tessary_debugFailNextAllocations(0);
}

// Stands outside the fixture because it makes no client calls and judges the server program by its
// exit status alone.
TEST(PrintServer, RejectsBadDataAndNonLoopbackListen)
{
    std::string bin = TestServer::Binary();
    // The process id keeps test runs at the same time from writing each other's file.
    std::string bad = "/tmp/printserver-bad-" + std::to_string(getpid());
    FILE* f = fopen(bad.c_str(), "w");
    fputs("tray 0 1 x\n", f);
    fclose(f);
    // Each command has one thing to object to: here bad data with a loopback address, below good
    // data with an address open to other machines. Port 0 lets the system choose, so a port in use
    // can't be the cause of a failure.
    std::string cmd = bin + " --data " + bad + " --listen 127.0.0.1:0 >/dev/null 2>&1";
    EXPECT_NE(system(cmd.c_str()), 0);
    cmd = bin + " --data " + TestServer::Fixture("printer.txt") + " --listen 0.0.0.0:0 >/dev/null 2>&1";
    EXPECT_NE(system(cmd.c_str()), 0);
    unlink(bad.c_str());
}

} // namespace
