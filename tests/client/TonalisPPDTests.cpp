// Colour defaults of the print server turned into popups of a PPD document.
#include "../support/TestServer.h"

#include "Corvanta.h"
#include "Localization.h"
#include "StResyncTonalisToPPDManager.h"
#include "StTonalisToPPDManager.h"
#include "TonalisSession.h"

#include "NUVPPD.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"

#include <gtest/gtest.h>
#include <tx10/tx10_debug.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies a CFString into a std::string for comparison. A null string, or one whose UTF-8 form
// doesn't fit the 512-byte buffer with its terminator, becomes "<null>", so a mismatch prints
// instead of crashing.
std::string Text(CFStringRef s)
{
    char buf[512];
    if (!s || !CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8))
        return "<null>";
    return buf;
}

// Collects the keywords in menu order. NextItem takes no argument, so the popup itself holds the
// position, and two walks over one popup must not be nested.
std::vector<std::string> ItemKeywords(PPDXPopupControl* popup)
{
    std::vector<std::string> keys;
    for (_PopupItem* item = popup->FirstItem(); item; item = popup->NextItem())
        keys.push_back(item->mKeyword ? (char const*)*item->mKeyword : "<null>");
    return keys;
}

// Gives null both when no control has the keyword and when the one found isn't a popup, since
// dynamic_cast yields null in either case.
PPDXPopupControl* FindPopup(NUVPPD* ppd, char const* keyword)
{
    CNTL_TYPE type;
    return dynamic_cast<PPDXPopupControl*>(ppd->GetControls()->Find(keyword, type, true));
}

// Follows colour defaults from the server through a TonalisSession into popups of a parsed PPD,
// then resyncs them. Settings are read while the session is open; the managers run after it is
// closed and work from what the session object kept.
TEST(TonalisToPPD, ServerKeywordsBecomeBidiPopupsInTheRollDown)
{
    size_t blocks = tessary_debugLiveBlocks();
    std::ifstream in(TestServer::Fixture("colour.txt"));
    std::stringstream data;
    data << in.rdbuf();
    // The pair straddles the length limit: 1 + 250 + 4 for "Bidi" is 255 and gets a popup, while 1
    // + 251 + 4 is 256 and gets none.
    std::string fits = "*" + std::string(250, 'L'); // 251 characters: 255 with "Bidi"
    std::string tooLong = "*" + std::string(251, 'M');
    data << "colordefault 0 " << fits << " A A B\n";
    data << "colordefault 0 " << tooLong << " A A B\n";
    TestServer server;
    ASSERT_TRUE(server.StartWithText(data.str()));

    {
        Corvanta c("127.0.0.1", 0);
        ASSERT_TRUE(c.ConnectToServer(false, false));
        c.GetLanguages();
        c.GetLocalizationObject()->OpenSession(0);
        TonalisSession* ts = c.GetTonalisObject(NULL);
        ASSERT_NE(ts, nullptr);
        ASSERT_EQ(ts->OpenSession("Ardex Colour 9000"), 0);
        ts->GetColorSettings();
        ts->CloseSession();

        std::string path = std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (UInt8 const*)path.c_str(), CFIndex(path.size()),
                                                               false);
        NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
        CFRelease(url);
        ASSERT_NE(ppd->GetControls(), nullptr);

        { StTonalisToPPDManager create(ts, ppd); }
        // The manager lived only inside the braces above, so whatever is found from here on
        // belongs to the PPD and doesn't depend on the manager.
        PPDXPopupControl* rgb = FindPopup(ppd, "*NVRGBOverrideBidi");
        ASSERT_NE(rgb, nullptr);
        ASSERT_NE(rgb->GetParent(), nullptr);
        EXPECT_STREQ(rgb->GetParent()->Keyword(), "RZTonalis");
        EXPECT_EQ(ItemKeywords(rgb), (std::vector<std::string>{"sRGB", "AdobeRGB", "AppleRGB"}));
        EXPECT_STREQ(rgb->GetDefaultKeyword(), "sRGB");
        // The keyword identifies the item and the local name is what the user reads; here they
        // differ, which shows that the server's text was carried over.
        EXPECT_EQ(Text(rgb->GetKeywordCFLocalName("AdobeRGB")), "Adobe RGB (1998)");
        EXPECT_STREQ(rgb->UserName(), "RGB Source");
        EXPECT_NE(FindPopup(ppd, "*NVRGBOverride"), rgb) << "the PPD's own popup stays";
        PPDXPopupControl* out = FindPopup(ppd, "*NVOutProfileBidi");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(ItemKeywords(out), (std::vector<std::string>{"Glossy", "Matte"}));
        EXPECT_NE(FindPopup(ppd, (fits + "Bidi").c_str()), nullptr);
        CNTL_TYPE type;
        EXPECT_EQ(ppd->GetControls()->Find("*MMMMMMMM", type, false), nullptr)
            << "a keyword too long to carry Bidi is skipped, not cut";

        // A later walk and rebuild leave the popups as they were built.
        ASSERT_EQ(ts->OpenSession(), 0);
        ts->GetColorSettings();
        ts->CloseSession();
        { StResyncTonalisToPPDManager resync(ts, ppd); }
        // Compares pointers, not just contents: the resync has to keep the existing popup object,
        // and the unchanged item list shows that no entries were added twice.
        EXPECT_EQ(FindPopup(ppd, "*NVRGBOverrideBidi"), rgb);
        EXPECT_EQ(ItemKeywords(rgb), (std::vector<std::string>{"sRGB", "AdobeRGB", "AppleRGB"}));
        EXPECT_STREQ(rgb->GetDefaultKeyword(), "sRGB");

        // Rebuilding a document that lacks the popups changes nothing and leaks nothing.
        NUVPPD* empty = new NUVPPD(kParseAll);
        { StResyncTonalisToPPDManager resync(ts, empty); }
        EXPECT_EQ(FindPopup(empty, "*NVRGBOverrideBidi"), nullptr);
        delete empty;
        delete ppd;
    }
    // Checked after the inner scope, when the Corvanta object and both documents are gone and
    // their blocks should have been returned.
    EXPECT_EQ(tessary_debugLiveBlocks(), blocks);
    EXPECT_EQ(tessary_debugBadFrees(), 0u);
}

} // namespace
