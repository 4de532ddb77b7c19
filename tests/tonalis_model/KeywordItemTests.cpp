// The colour keyword table and its index, the error texts, colour items,
// the PPD-built expert and pane lists and the settings snapshot.
#include "TonalisTestSupport.h"

#include <string.h>

#include "ExpertColorKeywords.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBooleanItem.h"
#include "TonalisErrors.h"
#include "TonalisItem.h"
#include "TonalisPPDItem.h"
#include "TonalisPPDItemList.h"
#include "TonalisPaneItemList.h"

namespace {

::testing::Environment* const gHome = ::testing::AddGlobalTestEnvironment(new tonm::PrivateHome);

std::vector<std::string> Keywords(TonalisItemList* list)
{
    std::vector<std::string> out;
    for (TonalisItem* item = list->firstItem(); item != NULL; item = TonalisItemList::nextItem(item))
        out.push_back(item->getFeatureKeyword() ? item->getFeatureKeyword() : "<none>");
    return out;
}

// Gives each item's row in the keyword table, in list order. Items of a pane list are expected to
// answer -1.
std::vector<int> Rows(TonalisItemList* list)
{
    std::vector<int> out;
    for (TonalisItem* item = list->firstItem(); item != NULL; item = TonalisItemList::nextItem(item))
        out.push_back(item->getIndex());
    return out;
}

// Two lookups share one table. getTonalisKeywordIdx searches all of it, while
// findTonalisKeywordIdx answers only for the expert rows, so *NVColorMode is row 19 for the first
// and -1 for the second. isTonalisKeyword must agree with the second lookup, and its test is
// "greater than 0" because row 0 is no keyword's row.
TEST(ColourKeywords, RowsOfTheTableAndOfItsExpertPart)
{
    // The misses show that a match must be exact: another letter case, the bare prefix *NVColor, a
    // longer keyword ending in Bidi, the empty text and NULL all give -1.
    struct Case {
        char const* keyword;
        int any;
        int expert;
    } const cases[] = {
        { "*NVRGBOverride", 1, 1 },
        { "*NVOutProfile", 4, 4 },
        { "*NVOutProfileBidi", -1, -1 },
        { "*NVKOnlyGrayCMYK", 18, 18 },
        { "*NVColorMode", 19, -1 },
        { "*NVHPBlack", 24, -1 },
        { "*nvcolormode", -1, -1 },
        { "*NVColor", -1, -1 },
        { "", -1, -1 },
        { NULL, -1, -1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keyword ? c.keyword : "NULL");
        EXPECT_EQ(ExpertColorKeywords::getTonalisKeywordIdx(c.keyword), c.any);
        EXPECT_EQ(ExpertColorKeywords::findTonalisKeywordIdx(c.keyword), c.expert);
        EXPECT_EQ(ExpertColorKeywords::isTonalisKeyword(c.keyword), c.expert > 0);
    }
    // This test makes no call of initializeTonalis itself, yet expects the flag to be set once
    // lookups have run.
    EXPECT_TRUE(ExpertColorKeywords::isInitialized);
}

// The hash adds up the characters, so "*NV" gives 42 + 78 + 86 = 206. Different keywords can share
// a sum, which is why a lookup has to compare the text as well.
TEST(ColourKeywords, HashIsTheSignedByteSumAndOnlyFilters)
{
    EXPECT_EQ(ExpertColorKeywords::hashFunction("*NV"), 206u);
    EXPECT_EQ(ExpertColorKeywords::hashFunction(NULL), 0u);
    // As a signed byte 0xff is -1, which wraps to 0xFFFFFFFF in the unsigned sum. Unsigned bytes
    // would give 255 and other hashes for non-ASCII text.
    EXPECT_EQ(ExpertColorKeywords::hashFunction("\xff"), 0xFFFFFFFFu);
    // The index is read directly below and not through a lookup, so it has to be built first.
    ExpertColorKeywords::initializeTonalis();
    // Entry 0 is a zero placeholder, so the loop over the real keywords starts at 1. From there
    // entry n describes row n: the index stays in table order and is not sorted by hash.
    EXPECT_EQ(gKeywordsIndex[0].hash, 0u);
    EXPECT_EQ(gKeywordsIndex[0].row, 0u);
    for (int row = 1; row < kTonalisKeywordCount; ++row) {
        EXPECT_EQ(gKeywordsIndex[row].row, row);
        EXPECT_EQ(gKeywordsIndex[row].hash, ExpertColorKeywords::hashFunction(gTonalisKeywords[row]));
    }
    // A keyword of the same byte sum as a row is told apart by its text.
    std::string anagram = "*NVOutProfile";
    // Swapping two letters gives "*NVuOtProfile", with the same sum as row 4. The equal hash is
    // asserted first, since without a collision the last check would prove nothing about the text
    // comparison.
    std::swap(anagram[3], anagram[4]);
    ASSERT_EQ(ExpertColorKeywords::hashFunction(anagram.c_str()), gKeywordsIndex[4].hash);
    EXPECT_EQ(ExpertColorKeywords::getTonalisKeywordIdx(anagram.c_str()), -1);
}

// TonalisErrorString hands over a string that the caller releases, or NULL for a code without a
// text, such as 25 and 101.
TEST(ColourErrors, TextsOfTheCodesFromTheBundleTable)
{
    CFStringRef cancel = TonalisErrors::TonalisErrorString(1001);
    EXPECT_EQ(tonm::Text(cancel), "The request was cancelled.");
    // EXPECT_EQ does not leave the test on failure, and CFRelease must not be given NULL, hence
    // the guard.
    if (cancel != NULL)
        CFRelease(cancel);
    EXPECT_EQ(TonalisErrors::TonalisErrorString(25), (CFStringRef)NULL);
    EXPECT_EQ(TonalisErrors::TonalisErrorString(101), (CFStringRef)NULL);
    for (unsigned long code : { 0ul, 4ul, 24ul, 1002ul }) {
        CFStringRef text = TonalisErrors::TonalisErrorString(code);
        ASSERT_NE(text, (CFStringRef)NULL) << code;
        // A key that is missing from the table comes back as its own text, as the last check of
        // this test shows. A result equal to the key would therefore mean that the table has no
        // entry for the code.
        EXPECT_NE(tonm::Text(text), TonalisErrors::TonalisErrorKey(code)) << "the table has a text for " << code;
        CFRelease(text);
    }
    CFStringRef unknown = TonalisErrors::TonalisErrorString(CFSTR("kNoSuchKey"));
    EXPECT_EQ(tonm::Text(unknown), "kNoSuchKey");
    CFRelease(unknown);
}

// What the user saw in the alert: its window, message, explanation and buttons.
struct SeenAlert {
    // Counts the calls of LookAtAlert. One report must lead to exactly one look, so that the other
    // fields describe a single alert.
    int count = 0;
    WindowClass windowClass = 0;
    // Stays NULL unless the alert is a sheet, so an alert without a parent can be compared with
    // NULL.
    WindowRef sheetParent = NULL;
    std::string message, explanation;
    bool okVisible = false, cancelVisible = false;
};

std::string StaticTextOf(ControlRef control)
{
    if (control == NULL)
        return "<none>";
    CFStringRef text = NULL;
    if (GetControlData(control, 0, kControlStaticTextCFStringTag, sizeof(text), &text, NULL) != noErr)
        return "<none>";
    std::string out = tonm::Text(text);
    CFRelease(text);
    return out;
}

// Runs inside the alert's modal loop and copies what it sees into the SeenAlert passed as context.
// It has to copy, because the window is gone by the time ReportTonalisError returns.
void LookAtAlert(WindowRef window, void* context)
{
    SeenAlert* seen = static_cast<SeenAlert*>(context);
    ++seen->count;
    GetWindowClass(window, &seen->windowClass);
    if (seen->windowClass == kSheetWindowClass)
        GetSheetWindowParent(window, &seen->sheetParent);
    seen->message = StaticTextOf(HarnessFindControl(window, 'alrt', 1));
    seen->explanation = StaticTextOf(HarnessFindControl(window, 'alrt', 2));
    ControlRef ok = HarnessFindControl(window, 'ok  ', 0);
    ControlRef cancel = HarnessFindControl(window, 'canc', 0);
    // The NULL test comes first, so a missing button counts as not visible and IsControlVisible is
    // not asked about it.
    seen->okVisible = ok != NULL && IsControlVisible(ok);
    seen->cancelVisible = cancel != NULL && IsControlVisible(cancel);
}

// With a parent window the error appears as a sheet on it, and without one as a movable modal
// window. Either way the report returns only after its modal loop has ended.
TEST(ColourErrors, ReportShowsTheTextInAnAlertWithOnlyOK)
{
    ASSERT_NE(tonm::TheBundle(), (CFBundleRef)NULL);
    Rect bounds = { 40, 40, 400, 600 };
    WindowRef document = NULL;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &bounds, &document), noErr);
    ShowWindow(document);
    struct Case {
        unsigned long code;
        WindowRef parent;
        WindowClass windowClass;
        char const* message;
    } const cases[] = {
        { kTonalisConnErr, document, kSheetWindowClass, "The print server could not be reached." },
        { kTonalisUserCancelErr, NULL, kMovableModalWindowClass, "The request was cancelled." },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        // Clears actions and counters left by the previous case, since both are compared with
        // exact numbers below.
        HarnessResetModalScript();
        SeenAlert seen;
        // The order of the script matters: the look is queued before the OK command, so the alert
        // is examined while it is still open.
        HarnessScriptModalAction(LookAtAlert, &seen);
        HarnessScriptModalCommand('ok  ');
        // Called without a buffer, this only counts the open windows. The same count after the
        // report shows that the alert was closed.
        UInt32 windows = HarnessGetOpenWindows(NULL, 0, false);
        TonalisErrors::ReportTonalisError(c.code, c.parent);
        EXPECT_EQ(HarnessScriptedModalActionsLeft(), 0u) << "the alert ran its modal loop";
        // A modal loop beyond the scripted one would be counted here, for example a second alert
        // for the same error.
        EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.windowClass, c.windowClass);
        EXPECT_EQ(seen.sheetParent, c.windowClass == kSheetWindowClass ? c.parent : (WindowRef)NULL);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.explanation, "<none>") << "a one-line alert";
        EXPECT_TRUE(seen.okVisible);
        EXPECT_FALSE(seen.cancelVisible);
        EXPECT_EQ(HarnessGetOpenWindows(NULL, 0, false), windows) << "the alert is gone when the report returns";
    }

    // A code without a text shows nothing: no loop runs, the script stays.
    HarnessResetModalScript();
    // One command is queued as bait. An alert for code 77 or 101 would consume it, so one action
    // left means that no loop ran.
    HarnessScriptModalCommand('ok  ');
    TonalisErrors::ReportTonalisError(77, document);
    TonalisErrors::ReportTonalisError(101, NULL);
    EXPECT_EQ(HarnessScriptedModalActionsLeft(), 1u);
    EXPECT_EQ(HarnessUnscriptedModalLoopCount(), 0u);
    HarnessResetModalScript();
    DisposeWindow(document);
}

// Both documents are parsed anew for each test, because the tests change choices, add popups and
// rebuild them. The fixture owns the documents, and the lists are only given a pointer to them.
class ColourLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        mCustom = tonm::ParsePath(tonm::Fixture("TonalisCustom.ppd"));
        mSample = tonm::ParsePath(tonm::Sample());
    }
    void TearDown() override
    {
        delete mCustom;
        delete mSample;
    }
    // Fetches the document's own popup, which lets a test check that a change made through an item
    // reached the control behind it.
    PPDXPopupControl* Popup(NUVPPD* ppd, char const* keyword) { return ppd->GetControls()->FindPopup(keyword, true); }

    NUVPPD* mCustom = NULL;
    NUVPPD* mSample = NULL;
};

// One roll-down is split into two lists: features with an expert row go to the expert list, the
// others to the pane list.
TEST_F(ColourLists, ExpertAndPaneListsOfTheColourRollDown)
{
    TonalisPPDItemList expert(mSample, true, NULL);
    ASSERT_TRUE(expert.isValid());
    EXPECT_EQ(expert.getTonalisErr(), 0u);
    EXPECT_EQ(Keywords(&expert), (std::vector<std::string>{ "*NVRGBOverride", "*NVSimulation", "*NVOutProfile",
                                                              "*NVPureBlack", "*NVSpotColors" }));
    // The rows follow the order of the list and not of the table, which is why 8 stands before 7.
    EXPECT_EQ(Rows(&expert), (std::vector<int>{ 1, 3, 4, 8, 7 }));

    TonalisPaneItemList pane(mSample);
    ASSERT_TRUE(pane.isValid());
    EXPECT_EQ(Keywords(&pane), (std::vector<std::string>{ "*NVSeparations", "*NVBrightness", "*NVImageSmooth",
                                                            "*NVSubstColors", "*NVCompOverprint", "*NVHPBlack" }));
    // The parentheses matter: this is six times -1, while braces would make the two numbers 6 and
    // -1. Even *NVHPBlack, which has row 24 in the full table, carries no row as a pane item.
    EXPECT_EQ(Rows(&pane), (std::vector<int>(6, -1)));
    // The colour mode is left out of the pane list, although it is a popup of the same group in
    // the PPD.
    EXPECT_EQ(pane.findByKeyword("*NVColorMode"), (TonalisItem*)NULL);
    EXPECT_NE(dynamic_cast<TonalisBooleanItem*>(pane.findByKeyword("*NVHPBlack")), (TonalisBooleanItem*)NULL);
    // This search goes by the displayed name, which comes from the PPD and may be in its language,
    // while findByKeyword uses the keyword.
    EXPECT_EQ(pane.findByItemName("Helligkeit"), pane.findByKeyword("*NVBrightness"));
    EXPECT_TRUE(pane.featureIsAvailable("*NVSeparations"));
    EXPECT_FALSE(pane.featureIsAvailable("*NVRGBOverride"));
}

TEST_F(ColourLists, ServerFedPopupsAreNeverPaneItems)
{
    // Built before the server popups are added. Comparing the later list with it shows that
    // nothing was added, and the literal list further down shows that the two are not merely both
    // empty.
    TonalisPaneItemList before(mCustom);
    PointerList items;
    _PopupItem* entry = new _PopupItem();
    entry->mKeyword = new CString("Glossy");
    items.PushBack(entry);
    // The popups are put into the group the pane list is built from, so only their keywords can
    // keep them out. Both creations are asserted, since the test would otherwise pass with nothing
    // added.
    ASSERT_NE(mCustom->PPDCreatePopupMenu("RZTonalis", "*NVOutProfileBidi", "Output Profile", items,
                                          new CString("Glossy")),
              (PPDXPopupControl*)NULL);
    ASSERT_NE(mCustom->PPDCreatePopupMenu("RZTonalis", "*NVScreeningBidi", "Screening", items, NULL),
              (PPDXPopupControl*)NULL);
    TonalisPaneItemList after(mCustom);
    EXPECT_EQ(Keywords(&after), Keywords(&before));
    EXPECT_EQ(Keywords(&after), (std::vector<std::string>{ "*NVSeparations", "*NVBrightness", "*NVMltClrPrntMap",
                                                             "*NVCompOverprint" }));
    TonalisPPDItemList expert(mCustom, true, NULL);
    EXPECT_EQ(expert.findByKeyword("*NVOutProfileBidi"), (TonalisItem*)NULL);
}

TEST_F(ColourLists, ErrorsOfDocumentsWithoutTheColourRollDown)
{
    TonalisPPDItemList none(NULL, true, NULL);
    EXPECT_FALSE(none.isValid());

    // A missing document and a missing roll-down have different codes: NULL gives
    // kTonalisPPDInitErr, while the empty document at the end gives kTonalisRolldownNotFoundErr.
    TonalisPPDItemList noDocument(NULL, false, NULL);
    EXPECT_EQ(noDocument.getPPDControlList(), (PPDXControls*)NULL);
    EXPECT_EQ(noDocument.getTonalisErr(), (unsigned long)kTonalisPPDInitErr);

    // Both roll-down entries are renamed, so no RZTonalis roll-down is left to find while the rest
    // of the document stays intact. That is reported as not supported.
    tonm::TempFile renamed(tonm::Replace(tonm::Replace(tonm::ReadFile(tonm::Fixture("TonalisCustom.ppd")),
                                                       "RZTonalis/Colour", "RZOther/Colour"),
                                         "RZTonalis/NVPPArdexPrint", "RZOther/NVPPArdexPrint"));
    NUVPPD* other = tonm::ParsePath(renamed.Path());
    TonalisPPDItemList list(other, true, NULL);
    EXPECT_FALSE(list.isValid());
    EXPECT_EQ(list.getTonalisErr(), (unsigned long)kTonalisNotSupportedErr);
    delete other;

    NUVPPD empty(kParseAll);
    TonalisPPDItemList bare(&empty, false, NULL);
    EXPECT_EQ(bare.getPPDControlList(), (PPDXControls*)NULL);
    EXPECT_EQ(bare.getTonalisErr(), (unsigned long)kTonalisRolldownNotFoundErr);
}

// Popup values are positions counted from 1, and 0 means that no entry is chosen. Here the entries
// are Auto, DEFAULT_MEDIA, NVOutProfileDEF and Glossy, so NVOutProfileDEF is 3, and positions 0
// and 5 have no name.
TEST_F(ColourLists, PopupItemValuesNamesAndKeywords)
{
    TonalisPPDItemList expert(mCustom, true, NULL);
    TonalisItem* out = expert.findByKeyword("*NVOutProfile");
    ASSERT_NE(out, (TonalisItem*)NULL);
    EXPECT_EQ(out->itemCount(), 4);
    EXPECT_EQ(out->getValue(), 1u);
    EXPECT_EQ(out->getDefaultValue(), 1u);
    EXPECT_STREQ(out->getFeatureDisplayName(), "Output Profile");
    EXPECT_STREQ(out->getNthItemName(4), "Glossy");
    EXPECT_EQ(out->getNthItemName(0), (char const*)NULL);
    EXPECT_EQ(out->getNthItemName(5), (char const*)NULL);
    EXPECT_STREQ(out->getNthKeyword(2), "DEFAULT_MEDIA");
    EXPECT_EQ(out->getValueByKeyword("NVOutProfileDEF"), 3u);
    // An unknown keyword gives 0, the same value as no choice.
    EXPECT_EQ(out->getValueByKeyword("Matte"), 0u);

    // setValue writes through to the PPD's popup, which is asked directly here to prove it.
    out->setValue(4);
    EXPECT_STREQ(Popup(mCustom, "*NVOutProfile")->GetKeywordLocalName("Glossy"), "Glossy");
    EXPECT_TRUE(Popup(mCustom, "*NVOutProfile")->IsKeywordSelected("Glossy"));
    char keyword[256];
    char name[256];
    // The first keyword is that of entry 1, whichever entry is chosen; Glossy is the current
    // choice at this point.
    EXPECT_STREQ(out->getFirstKeyword(keyword, name), "Auto");
    EXPECT_STREQ(name, "Automatic");
    EXPECT_STREQ(out->getValueKeyword(), "Glossy");
    CFStringRef cfKeyword = out->getValueKeywordCFString();
    EXPECT_EQ(tonm::Text(cfKeyword), "Glossy");
    CFRelease(cfKeyword);

    // There are two forms of the summary call. This one hands over strings that the caller
    // releases, the later one fills character buffers.
    CFStringRef title = NULL;
    CFStringRef value = NULL;
    bool enabled = false;
    ASSERT_TRUE(out->getFeatureSummaryInfo(title, value, enabled));
    EXPECT_EQ(tonm::Text(title), "Output Profile");
    EXPECT_EQ(tonm::Text(value), "Glossy");
    EXPECT_TRUE(enabled);
    CFRelease(title);
    CFRelease(value);
    // Disabling changes only the enabled flag. The chosen value stays and is still reported.
    out->setFeatureDisabled();
    char titleText[256];
    char valueText[256];
    ASSERT_TRUE(out->getFeatureSummaryInfo(titleText, valueText, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_STREQ(valueText, "Glossy");

    EXPECT_EQ(out->setDefaultValue(), 1u);
    EXPECT_EQ(out->getValue(), 1u);
    out->setValue(0);
    EXPECT_EQ(out->getValue(), 0u);
    EXPECT_FALSE(out->getFeatureSummaryInfo(title, value, enabled)) << "no entry chosen, no summary line";
}

// A check box has the values 0 and 1, named Off and On, and its own feature keyword stands for 1.
// Its itemCount is 0 all the same, so a loop up to itemCount would not reach these names.
TEST_F(ColourLists, CheckBoxItemValuesAndTexts)
{
    TonalisPaneItemList pane(mCustom);
    TonalisItem* overprint = pane.findByKeyword("*NVCompOverprint");
    ASSERT_NE(overprint, (TonalisItem*)NULL);
    EXPECT_EQ(overprint->getValue(), 1u);
    EXPECT_STREQ(overprint->getValueItemName(NULL), "On");
    EXPECT_STREQ(overprint->getNthItemName(0), "Off");
    EXPECT_STREQ(overprint->getNthKeyword(1), "*NVCompOverprint");
    EXPECT_EQ(overprint->getNthKeyword(2), (char const*)NULL);
    EXPECT_EQ(overprint->getValueByKeyword("*NVCompOverprint"), 1u);
    EXPECT_EQ(overprint->itemCount(), 0);
    // Any nonzero value is taken as on, so 7 must leave the PPD's control true.
    overprint->setValue(7);
    EXPECT_TRUE(mCustom->GetControls()->FindBoolean("*NVCompOverprint", true)->IsTrue());
    overprint->setValue(0);
    EXPECT_STREQ(overprint->getValueItemName(NULL), "Off");
    EXPECT_EQ(overprint->setDefaultValue(), 1u);
    EXPECT_TRUE(pane.setToDefaults());
}

// A negative result is the size needed and means that nothing was written, a positive one is the
// number of bytes written, and 0 means that there is no PostScript.
TEST_F(ColourLists, PostScriptInTwoPasses)
{
    TonalisPPDItemList expert(mCustom, true, NULL);
    TonalisItem* rgb = expert.findByKeyword("*NVRGBOverride");
    ASSERT_NE(rgb, (TonalisItem*)NULL);
    long size = Popup(mCustom, "*NVRGBOverride")->PostScript(NULL);
    // The feature must be longer than 16 bytes, or the small buffer below would be large enough.
    ASSERT_GT(size, 16);
    EXPECT_EQ(rgb->getFeaturePostScript(NULL, 0), -size);
    // The fill pattern shows whether a refused call has touched the buffer.
    std::vector<unsigned char> small(16, 0xAA);
    EXPECT_EQ(rgb->getFeaturePostScript(small.data(), 16), -size) << "too small a buffer is a size answer";
    EXPECT_EQ(small, std::vector<unsigned char>(16, 0xAA));
    std::vector<unsigned char> big(256, 0);
    ASSERT_EQ(rgb->getFeaturePostScript(big.data(), 256), size);
    EXPECT_EQ(std::string((char*)big.data(), (size_t)size),
              "%%BeginFeature: *NVRGBOverride sRGB\n/NVRGB (sRGB) def\n%%EndFeature\n");

    // An item without a control gives neutral answers instead of failing. Its 0 is not a size
    // request, so a caller must not allocate for it.
    TonalisPPDItem orphan(NULL);
    EXPECT_EQ(orphan.getFeaturePostScript(big.data(), 256), 0);
    EXPECT_EQ(orphan.getValue(), 0u);
    EXPECT_EQ(orphan.getFirstItem(), (char const*)NULL);
    // A popup item does not take a check box control: it ends up with no control at all.
    TonalisPPDItem wrongKind(mCustom->GetControls()->FindBoolean("*NVCompOverprint", true));
    EXPECT_EQ(wrongKind.getPPDXControl(), (PPDXControl*)NULL);
}

// Slots 0 to 11 exist. Writing to 12 or -1 is ignored, and reading them gives 0.
TEST_F(ColourLists, ReferenceSlotsAndCursors)
{
    TonalisPaneItemList pane(mCustom);
    TonalisItem* first = pane.getFirstFeature();
    ASSERT_NE(first, (TonalisItem*)NULL);
    unsigned long pointer = (unsigned long)(uintptr_t)&pane;
    first->SetRefCon(0, pointer);
    first->SetRefCon(11, 5);
    first->SetRefCon(12, 9);
    first->SetRefCon(-1, 9);
    EXPECT_EQ(first->GetRefCon(0), pointer) << "a slot holds a whole pointer";
    EXPECT_EQ(first->GetRefCon(11), 5u);
    EXPECT_EQ(first->GetRefCon(12), 0u);
    EXPECT_EQ(first->GetRefCon(-1), 0u);

    // Starts at 1 because getFirstFeature has already delivered the first item. The cursor then
    // stays at the end and keeps giving NULL until getFirstFeature rewinds it.
    int count = 1;
    while (pane.getNextFeature() != NULL)
        ++count;
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pane.getNextFeature(), (TonalisItem*)NULL);
    EXPECT_EQ(pane.getNextFeature(), (TonalisItem*)NULL);
    EXPECT_EQ(pane.getFirstFeature(), first);

    pane.saveSettings();
    pane.resetFeatureList();
    EXPECT_EQ(pane.count(), 0);
    EXPECT_EQ(pane.firstItem(), (TonalisItem*)NULL);
    EXPECT_FALSE(pane.restoreSettings()) << "the snapshot went with the items";
}

// The snapshot remembers entries by keyword and not by position, so it still works after a popup
// has been rebuilt in another order.
TEST_F(ColourLists, SnapshotPutsBackTheRecordedEntries)
{
    TonalisPPDItemList expert(mCustom, true, NULL);
    EXPECT_FALSE(expert.restoreSettings());
    TonalisItem* rgb = expert.findByKeyword("*NVRGBOverride");
    TonalisItem* out = expert.findByKeyword("*NVOutProfile");
    TonalisItem* gamma = expert.findByKeyword("*NVRGBOtherGamma");
    // Moves one item away from its default before saving, so restoring the snapshot can be told
    // from resetting to the defaults.
    out->setValue(3);
    ASSERT_TRUE(expert.saveSettings());
    rgb->setValue(2);
    out->setValue(4);
    gamma->setValue(1);
    ASSERT_TRUE(expert.restoreSettings());
    EXPECT_STREQ(rgb->getValueKeyword(), "sRGB");
    EXPECT_STREQ(out->getValueKeyword(), "NVOutProfileDEF");
    EXPECT_STREQ(gamma->getValueKeyword(), "G22");

    // An entry the popup no longer offers gives value 0; moved entries are
    // found by keyword.
    PPDXPopupControl* popup = Popup(mCustom, "*NVOutProfile");
    // The new popup has Glossy at 1 and NVOutProfileDEF at 2. The recorded NVOutProfileDEF was
    // entry 3, so a restore by keyword must now give 2.
    PointerList items;
    for (char const* keyword : { "Glossy", "NVOutProfileDEF" }) {
        _PopupItem* entry = new _PopupItem();
        entry->mKeyword = new CString(keyword);
        items.PushBack(entry);
    }
    ASSERT_TRUE(popup->Rebuild("Output Profile", items, NULL));
    PointerList rgbItems;
    _PopupItem* only = new _PopupItem();
    only->mKeyword = new CString("AdobeRGB");
    rgbItems.PushBack(only);
    ASSERT_TRUE(Popup(mCustom, "*NVRGBOverride")->Rebuild("RGB Source", rgbItems, NULL));
    // Chooses the only entry left, so the 0 found after the restore comes from the missing sRGB
    // and not from the rebuild.
    rgb->setValue(1);
    ASSERT_TRUE(expert.restoreSettings());
    EXPECT_EQ(out->getValue(), 2u);
    EXPECT_EQ(rgb->getValue(), 0u);

    TonalisPPDItemList invalid(NULL, true, NULL);
    EXPECT_FALSE(invalid.saveSettings());
}

}
