// Server-fed items and lists and the device links, against the real print
// server on loopback with the colour fixture.
#include "TonalisTestSupport.h"

#include <string.h>

#include "Corvanta.h"
#include "DeviceLinkItem.h"
#include "DeviceLinkList.h"
#include "ExpertColorKeywords.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "ProgressHandler.h"
#include "TonalisBIDIItem.h"
#include "TonalisBIDIItemList.h"
#include "TonalisErrors.h"

namespace {

// A popup made as the server's colour defaults make them.
PPDXPopupControl* MakePopup(char const* keyword, std::vector<std::string> const& values)
{
    PointerList items;
    for (std::string const& value : values) {
        _PopupItem* entry = new _PopupItem();
        entry->mKeyword = new CString(value.c_str());
        items.PushBack(entry);
    }
    PointerList flags;
    // The first value serves as the default, so the list of values must not be empty. The caller
    // deletes the popup.
    PPDXPopupControl* popup = new PPDXPopupControl(keyword, CFSTR("Server option"), flags, true, false, items,
                                                   new CString(values[0].c_str()));
    // Entry 1 is chosen explicitly, since the items write the PostScript of the current choice.
    popup->SetValue(1);
    return popup;
}

// Asks for the size first and then fetches the text into a buffer of exactly that size. A first
// answer that is not negative is returned as "<size n>", so a failed comparison shows the number.
std::string BidiPostScript(TonalisBIDIItem& item)
{
    int size = item.getBidiPostScript(NULL, 0);
    if (size >= 0)
        return "<size " + std::to_string(size) + ">";
    std::vector<unsigned char> buffer((size_t)-size);
    int written = item.getBidiPostScript(buffer.data(), -size);
    // A negative result would turn into a huge length when cast to size_t, so only a positive
    // count is used.
    return std::string((char*)buffer.data(), (size_t)(written > 0 ? written : 0));
}

// A server option is sent as a call of ZPZsetDynamicOption instead of code from the PPD. The call
// names the plain feature keyword, although the popup itself is kept under the keyword with Bidi
// at its end.
TEST(ServerItems, ZPZsetDynamicOptionCallWithTheValueEscaped)
{
    // The value appears twice and is treated differently. In the comment line parentheses and
    // backslashes stay as they are, but a line break must become \012, because it would end the
    // comment. In the PostScript string all of these are escaped.
    struct Case {
        char const* value;
        char const* comment;
        char const* escaped;
    } const cases[] = {
        { "Glossy", "Glossy", "Glossy" },
        { "Stochastic (FM)", "Stochastic (FM)", "Stochastic \\(FM\\)" },
        { "Back\\slash", "Back\\slash", "Back\\\\slash" },
        { "Line\nFeed\r", "Line\\012Feed\\015", "Line\\012Feed\\015" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        PPDXPopupControl* popup = MakePopup("*NVOutProfileBidi", { c.value });
        TonalisBIDIItem item(popup);
        EXPECT_STREQ(item.getFeatureKeyword(), "*NVOutProfile");
        EXPECT_STREQ(item.getBidiFeatureKeyword(), "*NVOutProfileBidi");
        EXPECT_TRUE(item.isSpecialBidiKeyword());
        std::string expected = std::string("%%BeginFeature: *NVOutProfile ") + c.comment +
                               "\n /ZPZsetDynamicOption where\n        { pop (*NVOutProfile) (" + c.escaped +
                               ") ZPZsetDynamicOption } if\n%%EndFeature\n";
        EXPECT_EQ(BidiPostScript(item), expected);
        // For such an item the general call leads to the same text as the Bidi one, so the size is
        // the same.
        EXPECT_EQ(item.getFeaturePostScript(NULL, 0), -(int)expected.size());
        // One byte too few is the closest case that must be refused. The answer is again the full
        // size, and the buffer stays untouched.
        std::vector<unsigned char> tooSmall(expected.size() - 1, 0xAA);
        EXPECT_EQ(item.getBidiPostScript(tooSmall.data(), (int)tooSmall.size()), -(int)expected.size());
        EXPECT_EQ(tooSmall, std::vector<unsigned char>(expected.size() - 1, 0xAA));
        delete popup;
    }
}

TEST(ServerItems, LimitsOtherRowsAndKeywordHelpers)
{
    // A value whose escaped form would pass the limit gives no PostScript
    // rather than a cut one.
    PPDXPopupControl* huge = MakePopup("*NVRGBOverrideBidi", { std::string(300, '(') });
    TonalisBIDIItem hugeItem(huge);
    // Each parenthesis takes two bytes when escaped, so the 300 become 600. The answer is 0 and
    // not a negative size, which would invite the caller to allocate and ask again.
    EXPECT_EQ(hugeItem.getBidiPostScript(NULL, 0), 0);
    delete huge;

    // Not every server option uses the call. This one keeps its Bidi keyword in the feature
    // comment and has an empty code line.
    PPDXPopupControl* other = MakePopup("*NVPureBlackBidi", { "On", "Off" });
    TonalisBIDIItem otherItem(other);
    EXPECT_FALSE(otherItem.isSpecialBidiKeyword());
    std::vector<unsigned char> buffer(256);
    int size = otherItem.getFeaturePostScript(buffer.data(), 256);
    EXPECT_EQ(std::string((char*)buffer.data(), (size_t)size), "%%BeginFeature: *NVPureBlackBidi On\n\n%%EndFeature\n");
    delete other;

    // A Bidi keyword must begin with an asterisk and end in Bidi. Text after the ending, a missing
    // asterisk and NULL are all refused.
    EXPECT_TRUE(isBidiKeyword("*XBidi"));
    EXPECT_FALSE(isBidiKeyword("Bidi"));
    EXPECT_FALSE(isBidiKeyword("*NVBidiX"));
    EXPECT_FALSE(isBidiKeyword(NULL));

    NUVPPD empty(kParseAll);
    // The list is not valid without a server, but Keyword works all the same, since it only cuts
    // the ending off the text it is given. Text without an asterisk gives an empty string.
    TonalisBIDIItemList list(&empty, NULL, NULL, false);
    EXPECT_STREQ(list.Keyword("*NVOutProfileBidi"), "*NVOutProfile");
    EXPECT_STREQ(list.Keyword("*NVOutProfile"), "*NVOutProfile");
    EXPECT_STREQ(list.Keyword("Bidi"), "");
    EXPECT_FALSE(list.isValid());
}

// Records every report the list makes.
class RecordingHandler : public ProgressHandler {
public:
    RecordingHandler() : ProgressHandler(NULL, NULL) {}
    OSStatus updateImp(unsigned long code, void*, int) override { return Note("update", code); }
    OSStatus startImp(unsigned long code, void*, int) override { return Note("start", code); }
    OSStatus endImp(unsigned long code, void*, int) override { return Note("end", code); }
    // Of the two numbers only the first, the error code, is recorded.
    OSStatus errorImp(unsigned long error, unsigned long, void*, int) override { return Note("error", error); }
    OSStatus initImp() override { return Note("init", 0); }
    std::vector<std::string> mReports;

private:
    // Turns each report into text such as "start 4", so a whole run can be compared in one step.
    // It returns noErr, so the handler itself gives the list no reason to stop.
    OSStatus Note(char const* what, unsigned long code)
    {
        mReports.push_back(std::string(what) + " " + std::to_string(code));
        return noErr;
    }
};

// The server is a member but is not started by SetUp. A test starts it with its own data, or
// leaves it alone and uses another one.
class ServerLists : public ::testing::Test {
protected:
    void SetUp() override { mPPD = tonm::ParsePath(tonm::Sample()); }
    void TearDown() override { delete mPPD; }

    // Extra lines go after the standard colour data, so a test can add one server option without a
    // fixture of its own.
    bool StartServer(std::string const& extra = "")
    {
        return mServer.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt")) + extra);
    }

    NUVPPD* mPPD = NULL;
    TestServer mServer;
};

// Joins keyword and table row, as in "*NVOutProfile:4". Each item must have a keyword here,
// because NULL is not replaced.
std::vector<std::string> Keywords(TonalisItemList* list)
{
    std::vector<std::string> out;
    for (TonalisItem* item = list->firstItem(); item != NULL; item = TonalisItemList::nextItem(item))
        out.push_back(std::string(item->getFeatureKeyword()) + ":" + std::to_string(item->getIndex()));
    return out;
}

TEST_F(ServerLists, ListOfServerPopupsWithReportsAndDeviceLinks)
{
    ASSERT_TRUE(StartServer());
    RecordingHandler handler;
    // The last argument asks for the device links; with false, getDeviceLinks gives NULL.
    TonalisBIDIItemList list(mPPD, "127.0.0.1", &handler, true);
    ASSERT_TRUE(list.isValid()) << list.getTonalisErr();
    EXPECT_EQ(list.getTonalisErr(), 0u);
    EXPECT_STREQ(list.getDeviceName(), "Ardex Colour 9000");
    // The server popups come in the order of the server's keywords.
    EXPECT_EQ(Keywords(&list),
              (std::vector<std::string>{ "*NVOutProfile:4", "*NVRGBOverride:1", "*NVSimulation:3" }));
    for (TonalisItem* item = list.firstItem(); item != NULL; item = TonalisItemList::nextItem(item))
        EXPECT_NE(dynamic_cast<TonalisBIDIItem*>(item), (TonalisBIDIItem*)NULL);
    // The whole sequence is compared, so a missing, additional or misplaced report fails the test.
    // The update with code 4 is expected twice.
    EXPECT_EQ(handler.mReports, (std::vector<std::string>{ "init 0", "start 4", "update 1", "update 2", "update 3",
                                                           "update 4", "update 4", "end 5" }));

    // Each expert row keeps the PPD's own popup; the server one is the item.
    CNTL_TYPE type;
    // The PPD popup stays reachable by its table row, although the list's item for that row is the
    // server's popup. Row 8 has no server popup and is found as well. Row 2 is not in this PPD and
    // row 19 lies outside the expert part, so both give NULL.
    EXPECT_EQ(list.getIndexPPDControl(4), mPPD->GetControls()->Find("*NVOutProfile", type, true));
    EXPECT_EQ(list.getIndexPPDControl(8), mPPD->GetControls()->Find("*NVPureBlack", type, true));
    EXPECT_EQ(list.getIndexPPDControl(2), (PPDXControl*)NULL);
    EXPECT_EQ(list.getIndexPPDControl(19), (PPDXControl*)NULL);
    EXPECT_TRUE(list.itemIsAvailable("*NVOutProfileBidi"));
    TonalisItem* output = list.findByKeyword("*NVOutProfile");
    ASSERT_NE(output, (TonalisItem*)NULL);
    EXPECT_STREQ(output->getFeatureDisplayName(), "Output Profile");
    // Keyword and displayed name differ here, Glossy against Glossy Coated, which would reveal a
    // mix-up of the two.
    EXPECT_STREQ(output->getValueKeyword(), "Glossy");
    EXPECT_STREQ(output->getNthItemName(1), "Glossy Coated");

    // Links: the untranslated one is left out; a profile without id asks with the empty id.
    DeviceLinkList* links = list.getDeviceLinks();
    ASSERT_NE(links, (DeviceLinkList*)NULL);
    EXPECT_EQ(links->count(), 5);
    // A link is addressed by the position of the source profile, the position of the output
    // profile and the kind. The kinds are kept apart: (2, 2) has a CMYK link but no RGB link.
    EXPECT_EQ(tonm::Text(links->getDeviceLink(1, 1, kRGBDeviceLink)), "sRGB to Glossy");
    EXPECT_EQ(links->getDeviceLink(1, 2, kRGBDeviceLink), (CFStringRef)NULL);
    EXPECT_EQ(tonm::Text(links->getDeviceLink(2, 1, kRGBDeviceLink)), "Adobe RGB to Glossy");
    EXPECT_EQ(tonm::Text(links->getDeviceLink(3, 1, kRGBDeviceLink)), "Unprofiled to Glossy");
    EXPECT_EQ(tonm::Text(links->getDeviceLink(2, 2, kCMYKDeviceLink)), "Euroscale to Matte");
    EXPECT_EQ(links->getDeviceLink(2, 2, kRGBDeviceLink), (CFStringRef)NULL);

    TonalisPPDItem* rgb = dynamic_cast<TonalisPPDItem*>(list.findByKeyword("*NVRGBOverride"));
    TonalisPPDItem* sim = dynamic_cast<TonalisPPDItem*>(list.findByKeyword("*NVSimulation"));
    TonalisPPDItem* out = dynamic_cast<TonalisPPDItem*>(output);
    EXPECT_EQ(tonm::Text(list.RGBDeviceLinkExists(rgb, out)), "sRGB to Glossy");
    EXPECT_EQ(tonm::Text(list.CMYKDeviceLinkExists(sim, out)), "SWOP to Glossy");
    // The lookup follows the current choice. Moving the output to entry 2 asks for link (1, 2),
    // which was seen above not to exist.
    out->setValue(2);
    EXPECT_EQ(list.RGBDeviceLinkExists(rgb, out), (CFStringRef)NULL);
    EXPECT_EQ(list.RGBDeviceLinkExists(NULL, out), (CFStringRef)NULL);
    // Without an RGB item there is nothing to ask the server for, and the call reports a parameter
    // error.
    EXPECT_EQ(list.GetRGBProfileDeviceLinks(NULL, out, NULL), (unsigned long)kTonalisParamErr);

    // The sheet's Update reads the defaults again into the same popups.
    PPDXControl* before = mPPD->GetControls()->Find("*NVOutProfileBidi", type, true);
    EXPECT_EQ(list.refreshCorvantaData(), 0u);
    EXPECT_EQ(mPPD->GetControls()->Find("*NVOutProfileBidi", type, true), before);
    // Both flags start as false, so the true values must have been set by the call.
    bool expert = false;
    bool server = false;
    list.verifyTonalisKeywords(mPPD, expert, server);
    EXPECT_TRUE(expert);
    EXPECT_TRUE(server);
}

TEST_F(ServerLists, ASecondListRebuildsTheServerPopupsAndAddsCustomRGBRows)
{
    // The additional line makes *NVPureBlack a server option too, so it must appear in the second
    // list with row 8.
    ASSERT_TRUE(StartServer("colordefault 0 *NVPureBlack Off On Off\n"));
    // Replaces the document made by SetUp. TearDown then deletes the new one.
    delete mPPD;
    mPPD = tonm::ParsePath(tonm::Fixture("TonalisCustom.ppd"));
    {
        // The first list ends with this block, but the popups it added stay in the document. The
        // second list has to deal with them.
        TonalisBIDIItemList first(mPPD, "localhost", NULL, false);
        ASSERT_TRUE(first.isValid());
        EXPECT_EQ(first.getDeviceLinks(), (DeviceLinkList*)NULL);
    }
    int popups = (int)mPPD->GetControls()->PopupCount();
    TonalisBIDIItemList second(mPPD, "127.0.0.1", NULL, false);
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ((int)mPPD->GetControls()->PopupCount(), popups) << "the server popups are rebuilt, not added again";
    EXPECT_EQ(Keywords(&second), (std::vector<std::string>{ "*NVRGBOtherGamma:14", "*NVOutProfile:4",
                                                              "*NVPureBlack:8", "*NVRGBOverride:1",
                                                              "*NVSimulation:3" }));
    // The gamma row comes from the PPD and stands in front of the server's options as an ordinary
    // item, not a server item.
    EXPECT_EQ(dynamic_cast<TonalisBIDIItem*>(second.findByKeyword("*NVRGBOtherGamma")), (TonalisBIDIItem*)NULL);
}

// Each case has its own server and document, so nothing recorded for one failure can influence the
// next.
TEST_F(ServerLists, FailuresGiveTheirCodesToTheHandler)
{
    struct Case {
        char const* name;
        std::string data;
        bool start;
        unsigned long code;
    } const cases[] = {
        { "nothing listens", "", false, kTonalisConnErr },
        { "no colour feature", "feature Other 1\ndevice 0 \"P\"\n", true, kTonalisNotSupportedErr },
        { "no device", "feature Tonalis 1\n", true, kTonalisDeviceErr },
        { "drops after connecting", "drop-after 1\n", true, kTonalisDeviceErr },
        { "no colour defaults", "feature Tonalis 1\ndevice 0 \"P\"\n", true, kTonalisNotSupportedErr },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        if (c.start) {
            std::string data = c.data;
            // This case needs the full colour data, so that the failure comes from the lost
            // connection and not from missing entries.
            if (std::string(c.name) == "drops after connecting")
                data = tonm::ReadFile(TestServer::Fixture("colour.txt")) + c.data;
            ASSERT_TRUE(server.StartWithText(data));
        } else {
            // Points the client at a port where nobody listens, so the connection itself fails.
            setenv("TX10_PORT", std::to_string(UnusedPort()).c_str(), 1);
        }
        NUVPPD* ppd = tonm::ParsePath(tonm::Sample());
        RecordingHandler handler;
        TonalisBIDIItemList list(ppd, "127.0.0.1", &handler, true);
        EXPECT_FALSE(list.isValid());
        EXPECT_EQ(list.getTonalisErr(), c.code);
        // Asserted because back() must not be called on an empty vector.
        ASSERT_FALSE(handler.mReports.empty());
        // The error must be the last report: no end report may follow a failed fetch.
        EXPECT_EQ(handler.mReports.back(), "error " + std::to_string(c.code));
        delete ppd;
    }
}

TEST_F(ServerLists, AnEmptyFeatureListStillBuildsAndACancelledFetchRecordsNothing)
{
    std::string data = tonm::ReadFile(TestServer::Fixture("colour.txt"));
    size_t at;
    // Takes out each feature line for the colour option. The replacement does not contain the
    // searched text, so the loop ends. A server that lists no features is accepted, whereas one
    // that lists only other features is refused in the test above.
    while ((at = data.find("feature Tonalis")) != std::string::npos)
        data.replace(at, 15, "# no feature  ");
    ASSERT_TRUE(mServer.StartWithText(data));
    {
        TonalisBIDIItemList list(mPPD, "127.0.0.1", NULL, false);
        EXPECT_TRUE(list.isValid());
    }
    RecordingHandler cancelled;
    // The handler is cancelled before the list is built. The list then stays invalid with error 0
    // and not even an init report, so a caller has to check isValid as well as the error code.
    cancelled.user_cancel();
    TonalisBIDIItemList list(mPPD, "127.0.0.1", &cancelled, false);
    EXPECT_FALSE(list.isValid());
    EXPECT_EQ(list.getTonalisErr(), 0u);
    EXPECT_TRUE(cancelled.mReports.empty());

    TonalisBIDIItemList noName(mPPD);
    EXPECT_FALSE(noName.isValid());
    EXPECT_EQ(noName.getTonalisErr(), (unsigned long)kTonalisServerNameErr);
}

}
