// The colour pane's model: the PPD check, the colour mode, its ticket item,
// the PostScript-data entries of a commit, the summary and the printer list.
#include "TonalisTestSupport.h"

#include <string.h>

#include "DeliverableConfig.h"
#include "DeliverableIdentity.h"
#include "ExpertColorFeatures.h"
#include "NUVJobTicket.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"
#include "PrintSettingsTicket.h"
#include "TonalisBIDIItemList.h"
#include "TonalisData.h"
#include "TonalisItem.h"
#include "TonalisItemList.h"

namespace {

// A colour mode with keywords that differ from the displayed names, such as GRAY and Grey, and a
// default entry with empty code. ColorMode below cannot produce either of these.
char const* const kFullColorMode =
    "*%NUVFlags *NVColorMode: Command\n"
    "*%NUVGroup *NVColorMode: RZTonalis\n"
    "*OpenUI *NVColorMode/Print Mode: PickOne\n"
    "*DefaultNVColorMode: CMYK\n"
    "*NVColorMode CMYK/Standard: \"/NVMode (CMYK) def\"\n"
    "*NVColorMode GRAY/Grey: \"/NVMode (Gray) def\"\n"
    "*NVColorMode Expert/Expert: \"/NVMode (Expert) def\"\n"
    "*NVColorMode NVColorModeDEF/Default: \"\"\n"
    "*CloseUI: *NVColorMode\n";

// Builds a colour mode from bare keywords. The first entry becomes the default, so the list must
// not be empty.
std::string ColorMode(std::vector<std::string> const& entries)
{
    std::string block = "*%NUVFlags *NVColorMode: Command\n*%NUVGroup *NVColorMode: RZTonalis\n*OpenUI *NVColorMode/Print Mode: PickOne\n"
                        "*DefaultNVColorMode: " +
                        entries[0] + "\n";
    for (std::string const& entry : entries)
        block += "*NVColorMode " + entry + "/" + entry + " name: \"/NVMode (" + entry + ") def\"\n";
    return block + "*CloseUI: *NVColorMode\n";
}

// One model over a document with its session, NUVJobTicket and cleanup.
struct Model {
    // The session and the document are both made from the same PPD path. The model itself is
    // created in the body, because it needs all the other members.
    explicit Model(std::string const& ppdPath, bool useServer = false, char const* server = NULL)
        : mSession(tonm::Session(ppdPath)), mPPD(tonm::ParsePath(ppdPath)), mSettings(mSession),
          mKey(CreatePostscriptDataFileKey()), mTicket(&mSettings, mKey)
    {
        mData = new TonalisData(mSession, mPPD, mTicket, useServer, server);
    }
    // The model goes first, since it was given the document and the session, which are let go
    // after it.
    ~Model()
    {
        delete mData;
        delete mPPD;
        CFRelease(mKey);
        PMRelease(mSession);
    }
    // The expert list may not be there yet when the constructor returns, so this polls for it.
    // Tests that look at expert features have to wait here before they commit or read the list.
    bool WaitForList()
    {
        return tonm::WaitFor([&] { return mData->GetExpertColorFeaturesList() != NULL; });
    }
    // Runs a commit as far as the file: the model puts its entries into the ticket, Save writes
    // them out, and the entries are read back from the path recorded in the session. The file is
    // then removed, so a later commit starts without it.
    tonm::Entries Commit()
    {
        mData->OutPostscriptData(mTicket);
        mTicket.Save(GetBundleID());
        std::string path = tonm::PSDataPath(mSession, mKey);
        tonm::Entries entries = tonm::ReadEntries(path);
        if (!path.empty())
            unlink(path.c_str());
        return entries;
    }

    // Members are initialised in this order, and later ones use earlier ones: the settings need
    // the session, and the ticket needs the settings and the key. Reordering them would hand over
    // members that are not ready.
    PMPrintSession mSession;
    NUVPPD* mPPD;
    PrintSettingsTicket mSettings;
    CFStringRef mKey;
    NUVJobTicket mTicket;
    TonalisData* mData;
};

// Reads the selection marks of the entries instead of asking the model, so it checks the model's
// answer independently. FirstItem and NextItem share a position in the popup, so two walks of one
// popup must not be mixed.
std::string SelectedKeyword(PPDXPopupControl* popup)
{
    for (_PopupItem* entry = popup->FirstItem(); entry != NULL; entry = popup->NextItem())
        if (entry->mSelected)
            return (char const*)*entry->mKeyword;
    return "<none>";
}

// Cuts out the word after the opening comment: "%%BeginFeature: *NVColorMode CMYK" gives
// "*NVColorMode". Text that does not begin with this comment gives "<not framed>", so it cannot
// pass for a feature.
std::string FeatureKeyword(std::string const& postScript)
{
    std::string const begin = "%%BeginFeature: ";
    if (postScript.compare(0, begin.size(), begin) != 0)
        return "<not framed>";
    size_t end = postScript.find(' ', begin.size());
    return postScript.substr(begin.size(), end - begin.size());
}

TEST(ColourModel, ColourModeOfTheSample)
{
    Model model(tonm::Sample());
    TonalisData& data = *model.mData;
    ASSERT_TRUE(data.Valid());
    EXPECT_STREQ(data.GetStandardColorKeyword(), "CMYK");
    EXPECT_STREQ(data.GetGrayscaleColorKeyword(), "GRAY");
    EXPECT_STREQ(data.GetExpertColorKeyword(), "Expert");
    EXPECT_STREQ(data.GetDefaultColorKeyword(), "NVColorModeDEF");
    EXPECT_TRUE(data.ExpertColorDefinedInPPD());
    EXPECT_EQ(tonm::Text(data.GetCurrentPrinterName()), "Ardex 9500");
    EXPECT_NE(data.GetColorSeparationPPDControl(), (PPDXPopupControl*)NULL);
    EXPECT_EQ(data.GetBrightNess(), 2);
    // Starts at 0 so that the -1 must come from the call. A mode that was never chosen reads as
    // -1, even though the popup already has its default entry.
    int value = 0;
    data.GetColorModeValue(value);
    EXPECT_EQ(value, -1);

    PPDXPopupControl* popup = data.GetColorModePPDControl();
    ASSERT_NE(popup, (PPDXPopupControl*)NULL);
    // The positions are those of the entries in the PPD and not the numbers of the modes. The last
    // row passes a bare number as the mode and expects the standard entry.
    struct Case {
        TonalisData::ColorModeValues mode;
        char const* selected;
        int position;
    } const cases[] = {
        { TonalisData::kColorModeGrayscale, "GRAY", 2 },
        { TonalisData::kColorModeExpert, "Expert", 3 },
        { TonalisData::kColorModeStandard, "CMYK", 1 },
        { (TonalisData::ColorModeValues)3, "CMYK", 1 },
    };
    for (Case const& c : cases) {
        data.SetColorMode(c.mode);
        EXPECT_EQ(SelectedKeyword(popup), c.selected);
        // Cleared in each round, so text left from the previous mode cannot satisfy the
        // comparison.
        char keyword[256] = "";
        EXPECT_EQ(data.GetColorModeValueKeyword(keyword), c.position);
        EXPECT_STREQ(keyword, c.selected);
    }
}

// The colour mode needs CMYK and a gray entry, spelled GRAY or Grayscale, and no entry that the
// check does not know. The *Tonalis option makes a document valid even if this fails, but the
// model then has no colour mode popup.
TEST(ColourModel, ThePPDCheck)
{
    std::string const tonalis = "*%NUVSpecialOption *Tonalis: True\n";
    // The two results are kept apart because a document can be valid without a popup, as in the
    // two rows with *Tonalis.
    struct Case {
        char const* name;
        std::string block;
        bool valid;
        bool popup;
    } const cases[] = {
        { "all five entries", kFullColorMode, true, true },
        { "long gray keyword", ColorMode({ "CMYK", "Grayscale" }), true, true },
        { "no gray entry", ColorMode({ "CMYK", "Expert" }), false, false },
        { "no gray entry, *Tonalis", ColorMode({ "CMYK", "Expert" }) + tonalis, true, false },
        { "one entry", ColorMode({ "CMYK" }), false, false },
        { "unknown entry", ColorMode({ "CMYK", "GRAY", "Sepia" }), false, false },
        { "no colour mode", "", false, false },
        { "no colour mode, *Tonalis", tonalis, true, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        tonm::TempFile file(tonm::CustomWithColorMode(c.block));
        Model model(file.Path());
        EXPECT_EQ(model.mData->Valid(), c.valid);
        EXPECT_EQ(model.mData->GetColorModePPDControl() != NULL, c.popup);
        // In this state the model must tolerate being used: SetColorMode finds nothing to change,
        // and the position stays 0.
        if (c.valid && !c.popup) {
            EXPECT_FALSE(model.mData->ExpertColorDefinedInPPD()) << "a failed check records no entries";
            model.mData->SetColorMode(TonalisData::kColorModeExpert);
            char keyword[256] = "";
            EXPECT_EQ(model.mData->GetColorModeValueKeyword(keyword), 0);
        }
    }

    std::string custom = tonm::ReadFile(tonm::Fixture("TonalisCustom.ppd"));
    std::string colorOnly = custom;
    size_t at;
    // Each occurrence is renamed, so groups and the features that refer to them still fit
    // together. The text RZTonalis has nine characters.
    while ((at = colorOnly.find("RZTonalis")) != std::string::npos)
        colorOnly.replace(at, 9, "RZColor");
    // Adds a second roll-down beside the existing one. RZTonalis must win when both are present,
    // and RZColor is used only when it stands alone.
    std::string both = tonm::Replace(custom, "*% ---- colour mode ----\n",
                                     "*%NUVGroupName RZColor/Other: \"True\"\n"
                                     "*%NUVParent RZColor/NVPPArdexPrint: \"True|Rolldown\"\n"
                                     "*% ---- colour mode ----\n");
    std::string noPane = custom;
    while ((at = noPane.find("NVPPArdexPrint")) != std::string::npos)
        noPane.replace(at, 14, "NVPPOtherPrint");
    // NULL as roll-down means that the document is expected to be refused, and the roll-down is
    // then not asked for.
    struct Layout {
        char const* name;
        std::string text;
        char const* rollDown;
    } const layouts[] = {
        { "RZColor only", colorOnly, "RZColor" },
        { "both roll-downs", both, "RZTonalis" },
        { "no scroll pane", noPane, NULL },
    };
    for (Layout const& l : layouts) {
        SCOPED_TRACE(l.name);
        tonm::TempFile file(l.text);
        Model model(file.Path());
        EXPECT_EQ(model.mData->Valid(), l.rollDown != NULL);
        if (l.rollDown != NULL) {
            EXPECT_STREQ(model.mData->GetColorRollDown()->Keyword(), l.rollDown);
        }
    }
}

// Several models are made one after the other over the same session and ticket, to show that the
// chosen mode travels through the ticket. The Model helper would make a new session each time.
TEST(ColourModel, ColourModeTicketItem)
{
    PMPrintSession session = tonm::Session(tonm::Sample());
    NUVPPD* ppd = tonm::ParsePath(tonm::Sample());
    PrintSettingsTicket settings(session);
    CFStringRef key = CreatePostscriptDataFileKey();
    NUVJobTicket ticket(&settings, key);
    CFMutableStringRef itemKey = CreateClientIdentifier(CFSTR(".ColorMode"));
    EXPECT_EQ(tonm::Text(itemKey), std::string(NUV_BUNDLE_ID_STRING) + ".ColorMode");

    {
        // The block ends the first model before others read the ticket, so they can only know what
        // was stored there.
        TonalisData data(session, ppd, ticket, false, NULL);
        EXPECT_EQ(data.SaveSettingsToJobTicket(&settings, GetBundleID()), noErr);
        long stored = 0;
        EXPECT_NE(settings.GetInt(itemKey, stored), noErr) << "no mode chosen, nothing written";
        // The second call replaces the first, so 3 is the value to be stored. A NULL title is
        // accepted.
        data.SetColorModeValue(NULL, 2);
        data.SetColorModeValue(CFSTR("Greyscale"), 3);
        EXPECT_EQ(data.SaveSettingsToJobTicket(&settings, GetBundleID()), noErr);
        // Saving into no ticket is an error of its own, and the value saved just before must
        // survive it.
        EXPECT_EQ(data.SaveSettingsToJobTicket(NULL, GetBundleID()), kPMInvalidTicket);
        ASSERT_EQ(settings.GetInt(itemKey, stored), noErr);
        EXPECT_EQ(stored, 3);
        // Reads the item past the wrapper class to make sure that it is stored under this key as a
        // signed 32-bit number.
        PMTicketRef raw = NULL;
        HarnessGetPrintSettingsTicket(session, &raw);
        SInt32 exact = 0;
        EXPECT_EQ(PMTicketGetSInt32(raw, kPMTopLevel, kPMTopLevel, itemKey, &exact), noErr);
        EXPECT_EQ(exact, 3);
    }
    // A new model takes the mode from the ticket as it is built. Only 1 to 3 are accepted; 0, 7
    // and -4 are treated as if no mode had been chosen and read as -1.
    for (long value : { 1l, 2l, 3l, 0l, 7l, -4l }) {
        SCOPED_TRACE(value);
        ASSERT_EQ(settings.Set(GetBundleID(), itemKey, value), noErr);
        TonalisData data(session, ppd, ticket, false, NULL);
        int restored = 0;
        data.GetColorModeValue(restored);
        EXPECT_EQ(restored, value >= 1 && value <= 3 ? (int)value : -1);
    }
    CFRelease(itemKey);
    CFRelease(key);
    delete ppd;
    PMRelease(session);
}

// A commit writes all keywords first and then all features in the same order: the colour mode, the
// six pane items and the five expert items. That makes 12 of each and 24 entries, so the feature
// for keyword i stands at 12 + i.
TEST(ColourModel, PostScriptEntriesInCommitOrder)
{
    Model model(tonm::Sample());
    ASSERT_TRUE(model.WaitForList());
    tonm::Entries entries = model.Commit();
    std::vector<std::string> const order = { "*NVColorMode",    "*NVSeparations", "*NVBrightness",
                                             "*NVImageSmooth",  "*NVSubstColors", "*NVCompOverprint",
                                             "*NVHPBlack",      "*NVRGBOverride", "*NVSimulation",
                                             "*NVOutProfile",   "*NVPureBlack",   "*NVSpotColors" };
    // Asserted before the loop, which reads entries by position and would run past the end of a
    // shorter list.
    ASSERT_EQ(entries.size(), 2 * order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(entries[i].first, kPSKeywordSite);
        EXPECT_EQ(entries[i].second, order[i]);
        EXPECT_EQ(entries[order.size() + i].first, kPSFeatureSite);
        EXPECT_EQ(FeatureKeyword(entries[order.size() + i].second), order[i]);
    }
    // The first feature is checked in full, to show that the PPD's code arrives inside its frame
    // and not just its keyword.
    EXPECT_EQ(entries[order.size()].second,
              "%%BeginFeature: *NVColorMode CMYK\n<< /ProcessColorModel /DeviceCMYK >> setpagedevice\n"
              "%%EndFeature\n");
}

TEST(ColourModel, AFeatureWithoutPostScriptDoesNotEndTheEntries)
{
    Model model(tonm::Fixture("TonalisCustom.ppd"));
    ASSERT_TRUE(model.WaitForList());
    TonalisItemList* expert = model.mData->GetExpertColorFeaturesList();
    // With no entry chosen, *NVPureBlack has no PostScript. It stands in the middle of the expert
    // list, so the features after it show that the commit goes on.
    expert->findByKeyword("*NVPureBlack")->setValue(0);
    tonm::Entries entries = model.Commit();
    std::vector<std::string> features;
    for (auto const& entry : entries)
        if (entry.first == kPSFeatureSite)
            features.push_back(FeatureKeyword(entry.second));
    EXPECT_EQ(features, (std::vector<std::string>{ "*NVColorMode", "*NVSeparations", "*NVBrightness",
                                                   "*NVMltClrPrntMap", "*NVCompOverprint", "*NVRGBOverride",
                                                   "*NVOutProfile", "*NVPaperSim", "*NVRGBOtherGamma" }));
    // The stepped paper simulation is longer than the fixed buffer.
    PPDXPopupControl* paper = model.mPPD->GetControls()->FindPopup("*NVPaperSim", true);
    // The control is asked directly for the expected text, first for the size and then for the
    // bytes. It must exceed 1024 bytes, or the case would not go past the fixed buffer.
    std::vector<unsigned char> own((size_t)paper->PostScript(NULL));
    ASSERT_GT(own.size(), 1024u);
    paper->PostScript(own.data());
    // Without this flag the loop would pass silently if the feature were missing altogether.
    bool found = false;
    for (auto const& entry : entries)
        if (entry.first == kPSFeatureSite && FeatureKeyword(entry.second) == "*NVPaperSim") {
            EXPECT_EQ(entry.second, std::string((char*)own.data(), own.size()));
            found = true;
        }
    EXPECT_TRUE(found);
}

// PostScript code of exactly `length` bytes, in lines of at most 64.
std::string CodeOfLength(size_t length)
{
    // Each line is a PostScript comment of 64 characters followed by a line break. The length is
    // 64 after the first line and 129 after the second, and both leave 64 when divided by 65,
    // which is where the inner loop stops.
    std::string code;
    while (code.size() < length) {
        if (!code.empty())
            code += '\n';
        code += '%';
        while (code.size() < length && code.size() % 65 != 64)
            code += 'x';
    }
    // A new line adds a break and a percent sign together and so can overshoot by one. For length
    // 65 the text grows from 64 to 66 and is cut back here.
    return code.substr(0, length);
}

// The custom fixture with the code of each given option line (up to its
// opening quote) replaced by code of the given length.
std::string CustomWithCodes(std::vector<std::pair<std::string, size_t> > const& codes)
{
    // The replaced code runs from the opening quote, which is part of the given option text, to
    // the next quote. An option that is not found gives an empty document, which later fails the
    // test instead of measuring unchanged code.
    std::string text = tonm::ReadFile(tonm::Fixture("TonalisCustom.ppd"));
    for (auto const& code : codes) {
        size_t at = text.find(code.first);
        if (at == std::string::npos)
            return "";
        size_t open = at + code.first.size();
        size_t close = text.find('"', open);
        text.replace(open, close - open, CodeOfLength(code.second));
    }
    return text;
}

// Expert features just below, at and above the 1024 bytes the commit keeps
// without allocating, and well above: each reaches the job whole.
TEST(ColourModel, ExpertFeaturesAroundTheFixedBufferReachTheJobWhole)
{
    // The default options are the ones to resize, because a new model commits the default choice
    // of each feature.
    struct Case {
        char const* keyword;
        char const* option;  // the default option, up to its opening quote
        long total;          // the feature's whole PostScript
    } const cases[] = {
        { "*NVRGBOverride", "*NVRGBOverride sRGB/sRGB: \"", 1023 },
        { "*NVOutProfile", "*NVOutProfile Auto/Automatic: \"", 1024 },
        { "*NVPureBlack", "*NVPureBlack On/On: \"", 1025 },
        { "*NVRGBOtherGamma", "*NVRGBOtherGamma G22/2.2: \"", 4097 },
    };
    // The frame around the code is measured once with short code, then the
    // code is sized so that each feature is exactly as long as wanted.
    std::vector<std::pair<std::string, size_t> > codes;
    // The 100 must match the number subtracted from the measured size below, since the difference
    // is taken as the length of the frame.
    for (Case const& c : cases)
        codes.push_back(std::make_pair(std::string(c.option), (size_t)100));
    std::vector<long> frames;
    {
        tonm::TempFile measured(CustomWithCodes(codes));
        NUVPPD* ppd = tonm::ParsePath(measured.Path());
        for (Case const& c : cases) {
            PPDXPopupControl* popup = ppd->GetControls()->FindPopup(c.keyword, true);
            ASSERT_NE(popup, (PPDXPopupControl*)NULL) << c.keyword;
            frames.push_back(popup->PostScript(NULL) - 100);
        }
        delete ppd;
    }
    // If a frame took 50 bytes, for example, a total of 1023 would call for 973 bytes of code.
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i].second = (size_t)(cases[i].total - frames[i]);
    tonm::TempFile ppd(CustomWithCodes(codes));
    Model model(ppd.Path());
    ASSERT_TRUE(model.WaitForList());
    tonm::Entries entries = model.Commit();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keyword);
        PPDXPopupControl* popup = model.mPPD->GetControls()->FindPopup(c.keyword, true);
        // Checks the sizing itself. If the feature missed its length, the case would no longer
        // test the edge it is meant for.
        ASSERT_EQ(popup->PostScript(NULL), c.total);
        std::vector<unsigned char> own((size_t)c.total);
        popup->PostScript(own.data());
        int found = 0;
        for (auto const& entry : entries)
            if (entry.first == kPSFeatureSite && FeatureKeyword(entry.second) == c.keyword) {
                // The length is compared on its own, so a cut text shows as a number. The content
                // check below avoids printing thousands of bytes on failure.
                EXPECT_EQ(entry.second.size(), (size_t)c.total);
                EXPECT_TRUE(entry.second == std::string((char*)own.data(), own.size()));
                ++found;
            }
        // Exactly one, so that a feature sent twice is noticed as well as a missing one.
        EXPECT_EQ(found, 1);
    }
    // Every expert feature is still there, in list order.
    std::vector<std::string> features;
    for (auto const& entry : entries)
        if (entry.first == kPSFeatureSite)
            features.push_back(FeatureKeyword(entry.second));
    EXPECT_EQ(features, (std::vector<std::string>{ "*NVColorMode", "*NVSeparations", "*NVBrightness",
                                                   "*NVMltClrPrntMap", "*NVCompOverprint", "*NVRGBOverride",
                                                   "*NVOutProfile", "*NVPureBlack", "*NVPaperSim",
                                                   "*NVRGBOtherGamma" }));
}

TEST(ColourModel, ServerFedCommitUsesTheFeatureKeywordsAndTheServerCall)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt"))));
    Model model(tonm::Fixture("TonalisCustom.ppd"), true, "127.0.0.1");
    ASSERT_TRUE(model.WaitForList());
    // Makes sure that the list really is the server's. One built from the PPD would also give a
    // commit, but without the server calls.
    ASSERT_NE(dynamic_cast<TonalisBIDIItemList*>(model.mData->GetExpertColorFeaturesList()),
              (TonalisBIDIItemList*)NULL);
    tonm::Entries entries = model.Commit();
    std::vector<std::string> keywords;
    std::vector<std::string> calls;
    for (auto const& entry : entries) {
        // All keywords are collected, but only those features that contain the server call.
        // *NVRGBOtherGamma is therefore in the first list and not in the second: it comes from the
        // PPD and brings its own code. No keyword shows the Bidi ending.
        if (entry.first == kPSKeywordSite)
            keywords.push_back(entry.second);
        else if (entry.second.find("ZPZsetDynamicOption") != std::string::npos)
            calls.push_back(FeatureKeyword(entry.second));
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{ "*NVColorMode", "*NVSeparations", "*NVBrightness",
                                                   "*NVMltClrPrntMap", "*NVCompOverprint", "*NVRGBOtherGamma",
                                                   "*NVOutProfile", "*NVRGBOverride", "*NVSimulation" }));
    EXPECT_EQ(calls, (std::vector<std::string>{ "*NVOutProfile", "*NVRGBOverride", "*NVSimulation" }));
}

// One print dialog's fetch runs on its worker while another's commit saves
// its document on the main thread: the save walks its document under a
// display option of its own, and the worker walks the other document under
// the default one, each thread with its own (this runs under the thread
// sanitizer too).
TEST(ColourModel, AFetchOnTheWorkerWhileTheMainThreadCommits)
{
    TestServer server;
    ASSERT_TRUE(server.StartWithText(tonm::ReadFile(TestServer::Fixture("colour.txt"))));
    Model fetching(tonm::Fixture("TonalisCustom.ppd"), true, "127.0.0.1");
    Model committing(tonm::Sample());
    ASSERT_TRUE(committing.WaitForList());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        fetching.mData->UpdateSettings(fetching.mPPD, true, "127.0.0.1", true);
        int commits = 0;
        do {
            EXPECT_TRUE(committing.mTicket.SavePPD(committing.mPPD, GetBundleID(), NULL));
            EXPECT_FALSE(committing.Commit().empty());
            ++commits;
        } while (fetching.mData->GetExpertColorFeaturesList() == NULL && commits < 1000);
        ASSERT_TRUE(fetching.WaitForList());
        TonalisItemList* list = fetching.mData->GetExpertColorFeaturesList();
        ASSERT_NE(dynamic_cast<TonalisBIDIItemList*>(list), (TonalisBIDIItemList*)NULL)
            << fetching.mData->GetTonalisErr();
        EXPECT_EQ(list->count(), 4);
    }
}

TEST(ColourModel, SummaryLines)
{
    Model model(tonm::Sample());
    ASSERT_TRUE(model.WaitForList());
    TonalisData& data = *model.mData;
    // ResetSummary is static, so the position it resets does not belong to one model. It is reset
    // first, so that a walk left unfinished elsewhere cannot shift these lines.
    TonalisData::ResetSummary();
    // The same two strings are filled again by each call, so the lines are copied out inside the
    // loop. They belong to the test, which releases them at the end.
    CFMutableStringRef title = CFStringCreateMutable(NULL, 0);
    CFMutableStringRef value = CFStringCreateMutable(NULL, 0);
    bool enabled = false;
    EXPECT_FALSE(data.GetSummaryLine(title, value, enabled)) << "no print-mode line, no summary";

    // The print mode line comes first and depends on both calls, one for the title and one for the
    // value. Without it the summary gave no line at all.
    data.SetPrintModeTitle(CFSTR("Print Mode"));
    data.SetColorModeValue(CFSTR("Standard Colour"), 1);
    std::vector<std::string> lines;
    while (data.GetSummaryLine(title, value, enabled))
        lines.push_back(tonm::Text(title) + "=" + tonm::Text(value));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Print Mode=Standard Colour");
    EXPECT_EQ(lines[2], "Helligkeit=Normal");
    EXPECT_EQ(lines[11], "Sonderfarben=Ein");
    // After the end was reported, the next call begins again with the first line.
    ASSERT_TRUE(data.GetSummaryLine(title, value, enabled));
    EXPECT_EQ(tonm::Text(title), "Print Mode");
    // Runs to the end once more, so the position is not left in the middle of the list.
    while (data.GetSummaryLine(title, value, enabled)) {
    }

    EXPECT_TRUE(data.ReportColorBrightness(title, value));
    EXPECT_EQ(tonm::Text(value), "Normal");
    // Without a title string there is nowhere to put the result, and the call answers false.
    EXPECT_FALSE(data.ReportColorSubst(NULL, value));
    CFRelease(title);
    CFRelease(value);
}

TEST(ColourModel, PrinterAddressInThePerUserList)
{
    Model model(tonm::Sample());
    TonalisData& data = *model.mData;
    bool enabled = true;
    // No address has been stored for the printer so far, and the answer is NULL.
    EXPECT_EQ(data.GetTessaryPrinterAddress(data.GetCurrentPrinterName(), &enabled), (CFStringRef)NULL);
    CString address("10.0.0.5");
    // A NULL name stands for the current printer: the address is read back under the name of that
    // printer.
    EXPECT_TRUE(data.SetTessaryPrinterAddress(NULL, &address, true));
    EXPECT_EQ(tonm::Text(data.GetTessaryPrinterAddress(data.GetCurrentPrinterName(), &enabled)), "10.0.0.5");
    EXPECT_TRUE(enabled);
    CString moved("10.0.0.6");
    // A second address for the same printer replaces the first instead of being added beside it.
    EXPECT_TRUE(data.SetTessaryPrinterAddress(NULL, &moved, true));
    data.SetIPAddressEnabled(false);
    // The entry must survive the reset of the list, including the switch that was turned off just
    // before. The flag was true until here, so the false must come from the lookup.
    EXPECT_TRUE(data.ResetTessaryPrinterList());
    EXPECT_EQ(tonm::Text(data.GetTessaryPrinterAddress(data.GetCurrentPrinterName(), &enabled)), "10.0.0.6");
    EXPECT_FALSE(enabled);
}

}
