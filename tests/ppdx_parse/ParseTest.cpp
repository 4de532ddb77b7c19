// The parse: the worked example under both display options, the error codes
// with their fatal flags and keywords, header variants, line and PostScript
// limits, lines across the file's 10000-byte pieces, and the encodings.
#include <gtest/gtest.h>

#include "PPDTestSupport.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXGroup.h"
#include "PPDXGroups.h"
#include "PPDXJobNote.h"
#include "PPDXPopupControl.h"
#include "PPDXProperties.h"
#include "PPDXProperty.h"
#include "PPDXRangeControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PPDXShortcuts.h"
#include "PPDXSpecialOption.h"

#include <string>
#include <vector>

using namespace ppdtest;

namespace {

// A complete block for a roll-down RZColor that it names but does not declare; the tests decide
// what stands before it. CMYK is both the default and the first option, so a good parse gives
// value 1.
std::string const kColorBlock = "*%NUVFlags *NVColorMode: Command\n"
                                "*%NUVGroup *NVColorMode: RZColor\n"
                                "*OpenUI *NVColorMode/Colour Mode: PickOne\n"
                                "*DefaultNVColorMode: CMYK\n"
                                "*NVColorMode CMYK/Colour: \"<< /ProcessColorModel /DeviceCMYK >> setpagedevice\"\n"
                                "*NVColorMode Grayscale/Grey: \"<< /ProcessColorModel /DeviceGray >> setpagedevice\"\n"
                                "*CloseUI: *NVColorMode\n";

// The code is taken by mPSLength and not as a terminated string. An item can exist without code,
// as after a string that does not close; that gives (none).
std::string ItemCode(_PopupItem* item)
{
    return item && item->mPostScript ? std::string((char*)item->mPostScript, (size_t)item->mPSLength) : "(none)";
}

// The display option and the extension level are static and outlive a document, so they are reset
// around each test. A test that stops early on an ASSERT still passes through TearDown().
class ParseTest : public testing::Test {
protected:
    void SetUp() override { NUVPPD::Options(kDisplayDefault); }
    void TearDown() override
    {
        NUVPPD::Options(kDisplayDefault);
        NUVPPD::SetExtensions(kExtensionsAll);
    }
};

} // namespace

// The block sits in a declared roll-down, so nothing is dropped or orphaned and both parse options
// must give the same model without errors.
TEST_F(ParseTest, WorkedExampleUnderARollDown)
{
    for (_PARSE_OPTIONS_ options : {kParseDefault, kParseAll}) {
        NUVPPD* ppd = ParseText(Header() + Layout() + kColorBlock, options);
        EXPECT_TRUE(ppd->IsValidPPD());
        EXPECT_EQ("", Describe(Errors(ppd))) << options;
        // The option is read when lists are walked and not when the file is parsed, so one
        // document is examined under both settings.
        for (_DISPLAY_OPTIONS_ display : {kDisplayDefault, kDisplayAll}) {
            NUVPPD::Options(display);
            CNTL_TYPE type;
            PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(ppd->GetControls()->First(type));
            ASSERT_NE(nullptr, popup);
            EXPECT_EQ(kPopupControl, type);
            EXPECT_EQ(nullptr, ppd->GetControls()->Next(type));
            EXPECT_STREQ("*NVColorMode", popup->Keyword());
            EXPECT_EQ("Colour Mode", UTF8(popup->CFStringUserName()));
            EXPECT_FALSE(popup->CanSelectMultipleItems());
            EXPECT_TRUE(popup->IsCommand());
            EXPECT_EQ(1, popup->ControlFlagCount());
            ASSERT_EQ(2, popup->ItemCount());
            // FirstItem() has to come first: it sets the place from which NextItem() goes on.
            _PopupItem* cmyk = popup->FirstItem();
            _PopupItem* gray = popup->NextItem();
            EXPECT_STREQ("CMYK", *cmyk->mKeyword);
            EXPECT_STREQ("Grayscale", *gray->mKeyword);
            EXPECT_EQ("Grey", UTF8(gray->mLocalName));
            // The line in the file has no line end inside its quotes; the parser adds one to the
            // stored code.
            EXPECT_EQ("<< /ProcessColorModel /DeviceGray >> setpagedevice\n", ItemCode(gray));
            EXPECT_EQ(1, popup->GetValue());
            ASSERT_NE(nullptr, popup->GetParent());
            EXPECT_STREQ("RZColor", popup->GetParent()->Keyword());
            PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(ppd->GetGroups()->Find("RZColor", true));
            ASSERT_NE(nullptr, rollDown);
            // The roll-down's list and the document's list hold the same object, not two copies.
            EXPECT_EQ(popup, rollDown->Controls()->FindPopup("*NVColorMode", true));
        }
        delete ppd;
    }
}

// The block names RZColor, which is not a roll-down here. What becomes of the control depends on
// the parse option: dropped with 21 under kParseDefault, kept without a parent with 29 under
// kParseAll.
TEST_F(ParseTest, WorkedExampleWithoutARollDown)
{
    std::string noGroup = Header() + "*%NUVPropPage P/Page: \"True\"\n" + kColorBlock;
    NUVPPD* dropped = ParseText(noGroup, kParseDefault);
    EXPECT_EQ("21(*NVColorMode) ", Describe(ParseErrors(dropped)));
    EXPECT_TRUE(dropped->GetControls()->Empty());
    delete dropped;

    NUVPPD* orphan = ParseText(noGroup, kParseAll);
    EXPECT_EQ("29(*NVColorMode) ", Describe(ParseErrors(orphan)));
    // The orphan is walked only under a display option that includes orphans.
    CNTL_TYPE type;
    NUVPPD::Options(kDisplayDefault);
    EXPECT_EQ(nullptr, orphan->GetControls()->First(type));
    NUVPPD::Options(kDisplayAll);
    PPDXControl* control = orphan->GetControls()->First(type);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(nullptr, control->GetParent());
    delete orphan;

    // A declared group name becomes a plain group; the control stays outside.
    NUVPPD* named = ParseText(Header() + "*%NUVGroupName RZColor/Colour: \"True\"\n" + kColorBlock, kParseAll);
    EXPECT_EQ("29(*NVColorMode) ", Describe(ParseErrors(named)));
    // The name line alone makes a plain group. It takes a parent line with Rolldown to make a
    // PPDXRollDown, the class that holds controls.
    PPDXGroup* plain = named->GetGroups()->Find("RZColor", true);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, dynamic_cast<PPDXRollDown*>(plain));
    delete named;
}

TEST_F(ParseTest, ErrorCodes)
{
    // Opens a block for *K and places it in the declared roll-down. The cases add the third line
    // or leave it out, so the code shows how far the block came: a stray line gives 16 straight
    // after the flags line and 5 after this pair, and an open line without keyword gives 8.
    std::string const flags = "*%NUVFlags *K: Command\n*%NUVGroup *K: RZColor\n";
    // A body is parsed after the header and the layout, so P, S, RZColor and RZNVNotes are known
    // to it. The errors are in the form Describe() writes: the exclamation mark stands for a fatal
    // error, and an empty string expects no error. The options matter where a group is missing, as
    // 21 appears under kParseDefault and 29 under kParseAll.
    struct Case {
        char const* what;
        std::string body;
        std::string errors;
        _PARSE_OPTIONS_ options;
    } const cases[] = {
        {"page without name", "*%NUVPropPage :x\n", "4() ", kParseAll},
        {"page twice", "*%NUVPropPage P/Again: \"True\"\n", "23() ", kParseAll},
        {"group name without name", "*%NUVGroupName /x: \"True\"\n", "12() ", kParseAll},
        {"group name of a group", "*%NUVGroupName RZColor/x: \"True\"\n", "23(RZColor) ", kParseAll},
        {"parent without child", "*%NUVParent /S: \"True\"\n", "15() ", kParseAll},
        {"parent without parent", "*%NUVParent Child\n", "15(Child) ", kParseAll},
        {"scroll pane without page", "*%NUVGroupName X/x: \"True\"\n*%NUVParent X/NoPage: \"True|Scrollpane\"\n",
         "14(NoPage) ", kParseAll},
        {"roll-down under a plain group",
         "*%NUVGroupName G/g: \"True\"\n*%NUVGroupName X/x: \"True\"\n*%NUVFlags *B: C\n*%NUVGroup *B: G\n"
         "*OpenUI *B/B: Boolean\n*DefaultB: True\n*CloseUI: *B\n*%NUVParent X/G: \"True|Rolldown\"\n",
         "29(*B) 14(G) ", kParseAll},
        {"undeclared child", "*%NUVParent Nobody/S: \"True|Rolldown\"\n", "", kParseAll},
        {"flags without key", "*%NUVFlags :\n", "16() ", kParseAll},
        {"flags then a stray line", "*%NUVFlags *K: C\n*PageSize A4: \"x\"\n", "16(*K) ", kParseAll},
        {"flags then an empty line", "*%NUVFlags *K: C\n\n", "", kParseAll},
        {"group without keyword", "*%NUVFlags *K: C\n*%NUVGroup :\n", "5() ", kParseAll},
        {"group then a stray line", flags + "*Stray: x\n", "5(*K) ", kParseAll},
        {"group of another key", "*%NUVFlags *K: C\n*%NUVGroup *Other: RZColor\n", "", kParseAll},
        {"open line without keyword", flags + "*OpenUI :PickOne\n", "8(*K) ", kParseAll},
        {"unknown UI type", flags + "*OpenUI *K/T: PickSome\n", "31(*K) ", kParseAll},
        {"no translation", flags + "*OpenUI *K: PickOne\n", "31(*K) ", kParseAll},
        {"second default", flags + "*OpenUI *K/T: PickOne\n*DefaultK: A\n*DefaultK: B\n*K A/A: \"a\"\n*CloseUI: *K\n",
         "11!(*K) ", kParseAll},
        {"end inside a popup", flags + "*OpenUI *K/T: PickOne\n*DefaultK: A\n", "11!(*K) ", kParseAll},
        {"end inside a Boolean", flags + "*OpenUI *K/T: Boolean\n*DefaultK: True\n", "", kParseAll},
        {"popup without default", flags + "*OpenUI *K/T: PickOne\n*K A/A: \"a\"\n*CloseUI: *K\n", "33(*K) ",
         kParseAll},
        {"Boolean without default", flags + "*OpenUI *K/T: Boolean\n*K True/On: \"t\"\n*CloseUI: *K\n", "33(*K) ",
         kParseAll},
        {"popup without group", "*%NUVFlags *K: C\n*OpenUI *K/T: PickOne\n*DefaultK: A\n*K A/A: \"a\"\n*CloseUI: *K\n",
         "21(*K) ", kParseDefault},
        {"Boolean option neither True nor False",
         flags + "*OpenUI *K/T: Boolean\n*DefaultK: True\n*K Maybe/M: \"m\"\n*CloseUI: *K\n", "9(*K) ", kParseAll},
        {"range of another keyword", flags + "*%NUVRange *J/T: (0;1;1;0) \"x\"\n",
         "7(*J) ", kParseAll},
        {"range without values", flags + "*%NUVRange *K/T: 0;1;1;0 \"x\"\n", "7(*K) ", kParseAll},
        {"range with three values", flags + "*%NUVRange *K/T: (0;1;1\n", "7(*K) ", kParseAll},
        {"range without PostScript", flags + "*%NUVRange *K/T: (0;100;5;50)\n", "35(*K) ", kParseAll},
        {"range without group", "*%NUVFlags *K: C\n*%NUVGroup *K: Nowhere\n*%NUVRange *K/T: (0;1;1;0) \"x\"\n",
         "21(*K) ", kParseDefault},
        {"job note of another keyword", flags + "*%NUVJobNote *J/T: 10\n", "6(*J) ", kParseAll},
        {"job note without keyword", "*%NUVJobNote :x\n", "6() ", kParseAll},
        {"reserved shortcut", "*%NVShortcut: *NV_PROP_WATERMARK\n", "19(*NV_PROP_WATERMARK) ", kParseAll},
        {"shortcut to nothing", "*%NVShortcut: *NVNothing\n", "19(*NVNothing) ", kParseAll},
        {"constraint without second keyword", "*UIConstraints: *A X\n", "36() ", kParseAll},
        {"duplicate flags key", kColorBlock + "*%NUVFlags *NVColorMode: Command\n", "23() ", kParseAll},
    };
    // Worked through for the fatal case of a second default: the flags, group and open lines are
    // accepted, *DefaultK: A is taken, and *DefaultK: B makes 11 with the keyword *K. A file that
    // ends inside the popup gives the same 11, while one that ends inside a Boolean gives no
    // error.
    for (Case const& c : cases) {
        std::string text = Header() + Layout() + kColorBlock.substr(0, 0) + c.body;
        NUVPPD* ppd = ParseText(text, c.options);
        EXPECT_EQ(c.errors, Describe(ParseErrors(ppd))) << c.what;
        delete ppd;
    }
}

TEST_F(ParseTest, FlagLevelRefusesLaterRows)
{
    std::string text = Header() + Layout() + "*%NUVJobNote *NVNote/Note: 10|Alpha|OnOfSwitch\n";
    // The level takes effect while a file is parsed, so it is set before each ParseText(). At
    // level 0 the flag OnOfSwitch is refused with 32, and that one flag costs the whole note: none
    // is made.
    NUVPPD::SetExtensions(kExtensionsLevel0);
    NUVPPD* refused = ParseText(text);
    EXPECT_EQ("32(*NVNote) ", Describe(ParseErrors(refused)));
    EXPECT_TRUE(refused->GetControls()->NoJobNotes());
    delete refused;
    NUVPPD::SetExtensions(kExtensionsLevel1);
    NUVPPD* accepted = ParseText(text);
    EXPECT_EQ("", Describe(ParseErrors(accepted)));
    PPDXJobNote* note = accepted->GetControls()->FindJobNote("*NVNote", true);
    ASSERT_NE(nullptr, note);
    EXPECT_TRUE(note->IsOnOffSwitch());
    // Flags add up: the switch does not replace Alpha, which comes before it on the line.
    EXPECT_TRUE(note->IsAlpha());
    delete accepted;
}

TEST_F(ParseTest, HeaderVariants)
{
    std::string body = "*%NUVPropPage P/Page: \"True\"\n";
    NUVPPD* good = ParseText(Header() + body);
    EXPECT_TRUE(good->IsValidPPD());
    delete good;

    NUVPPD* old = ParseText("*PPD-Adobe: \"4.2\"\n" + body);
    // Compared through Errors(), so the three codes of an empty model are visible next to the
    // fatal 28. They follow from it, because the page line after the refused header makes no page.
    EXPECT_EQ("28!() 25() 26() 27() ", Describe(Errors(old)));
    EXPECT_FALSE(old->IsValidPPD());
    EXPECT_TRUE(old->GetProperties()->Empty()); // no line is handled
    delete old;

    NUVPPD* unquoted = ParseText("*PPD-Adobe: 4.3\n" + body);
    EXPECT_EQ(28, Errors(unquoted).front().code);
    delete unquoted;

    // A first line that gives no token: no header test, the lines are parsed.
    NUVPPD* blank = ParseText("\n*PPD-Adobe: \"4.3\"\n" + body);
    // The page was parsed, yet the document is not valid: the two results are independent, and a
    // caller has to ask IsValidPPD() even when the lists are filled.
    EXPECT_FALSE(blank->IsValidPPD());
    EXPECT_FALSE(blank->GetProperties()->Empty());
    for (Error const& e : Errors(blank))
        EXPECT_NE(28, e.code);
    delete blank;

    NUVPPD* missing = ParseFile("/nonexistent/dir/file.ppd");
    EXPECT_EQ("18!() 25() 26() 27() ", Describe(Errors(missing)));
    delete missing;
    // An empty file opens but has nothing to read, and is reported with the same 18 as a missing
    // one.
    NUVPPD* empty = ParseText("");
    EXPECT_EQ(18, Errors(empty).front().code);
    delete empty;
}

TEST_F(ParseTest, LineLimits)
{
    // Makes a page line of exactly length bytes without its line end. The frame for a one-letter
    // name takes 24 bytes, so length 254 gets 230 filler letters; a length below 24 would wrap
    // around in the unsigned subtraction.
    auto page = [](char const* name, size_t length) {
        std::string line = std::string("*%NUVPropPage ") + name + "/";
        std::string tail = ": \"True\"";
        line += std::string(length - line.size() - tail.size(), 'n') + tail;
        return line;
    };
    // Page A has the longest line that is taken, B is one byte over and C far over with a CR LF
    // end. The literal is split after 0xFF because the d would otherwise be read as another hex
    // digit.
    std::string text = Header() + page("A", 254) + "\n" + page("B", 255) + "\n" + page("C", 600) + "\r\n" +
                       "*%NUVPropPage D/\xff" "d: \"True\"\n" + "*%NUVPropPage E/Last: \"True\"";
    NUVPPD* ppd = ParseText(text);
    // The long lines are reported and skipped; the parse goes on to the last
    // line, which has no line end, and takes 0xFF as a character.
    EXPECT_EQ("37(*%NUVPropPage) 37(*%NUVPropPage) ", Describe(ParseErrors(ppd)));
    EXPECT_TRUE(ppd->IsValidPPD());
    PPDXProperties* pages = ppd->GetProperties();
    ASSERT_EQ(3u, pages->Count());
    EXPECT_NE(nullptr, pages->Find("A", true));
    EXPECT_EQ(nullptr, pages->Find("B", true));
    EXPECT_EQ(nullptr, pages->Find("C", true));
    PPDXProperty* d = pages->Find("D", true);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ("\xc3\xbf" "d", UTF8(d->CFStringUserName())); // y diaeresis in ISO Latin 1
    EXPECT_NE(nullptr, pages->Find("E", true));
    delete ppd;
}

TEST_F(ParseTest, PostScriptLimits)
{
    std::string code;
    // A line is 2 blanks, 100 letters and 5 bytes for pop with its blank and line end, so 50 lines
    // make 5350 bytes, well over the limit of 4096.
    for (int i = 0; i < 50; ++i)
        code += "  " + std::string(100, 'x') + " pop\n";
    std::string text = Header() + Layout() + "*%NUVFlags *K: C\n*%NUVGroup *K: RZColor\n*OpenUI *K/T: PickOne\n"
                                             "*DefaultK: Big\n*K Big/Big: \"\n" +
                       code + "\"\n*K Small/Small: \"small\"\n*CloseUI: *K\n";
    NUVPPD* ppd = ParseText(text);
    PPDXPopupControl* popup = ppd->GetControls()->FindPopup("*K", true);
    ASSERT_NE(nullptr, popup);
    _PopupItem* big = popup->FirstItem();
    ASSERT_NE(nullptr, big);
    // Code over the limit is cut to 4096 bytes and the item is kept; the last byte kept is a line
    // end.
    EXPECT_EQ(4096, big->mPSLength);
    EXPECT_EQ('\n', big->mPostScript[4095]);
    delete ppd;

    // A snippet broken by a keyword line reaches no job.
    std::string broken = Header() + Layout() + "*%NUVFlags *K: C\n*%NUVGroup *K: RZColor\n*OpenUI *K/T: PickOne\n"
                                               "*DefaultK: A\n*K A/A: \"part one\n*Stray line\npart three\"\n"
                                               "*K B/B: \"b\"\n*CloseUI: *K\n";
    // The string of option A is still open when a line with a keyword comes. That line ends the
    // string and is named in the error; the code gathered so far is given up while the item stays,
    // and option B is read as usual.
    NUVPPD* cut = ParseText(broken);
    EXPECT_EQ("38(*Stray) ", Describe(ParseErrors(cut)));
    PPDXPopupControl* p = cut->GetControls()->FindPopup("*K", true);
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(2, p->ItemCount());
    EXPECT_EQ("(none)", ItemCode(p->FirstItem()));
    EXPECT_EQ("b\n", ItemCode(p->NextItem()));
    delete cut;
}

namespace {

// The framed PostScript a control gives for its present value.
std::string FeatureCode(PPDXControl* control)
{
    // The first call measures and the second one writes. One byte more than the length keeps the
    // buffer from being empty when the control gives no code.
    long length = control->PostScript(NULL);
    std::vector<unsigned char> code((size_t)length + 1);
    control->PostScript(code.data());
    return std::string((char*)code.data(), (size_t)length);
}

// Two whole blocks, a popup and a Boolean, and a page line after them.
std::string const kWholeBlocks = "*%NUVFlags *NVB: Command\n*%NUVGroup *NVB: RZColor\n*OpenUI *NVB/B: PickOne\n"
                                 "*DefaultNVB: Off\n*NVB On/On: \"b on\"\n*NVB Off/Off: \"b off\"\n*CloseUI: *NVB\n"
                                 "*%NUVFlags *NVC: Command\n*%NUVGroup *NVC: RZColor\n*OpenUI *NVC/C: Boolean\n"
                                 "*DefaultNVC: True\n*NVC True/Yes: \"c true\"\n*NVC False/No: \"c false\"\n"
                                 "*CloseUI: *NVC\n*%NUVPropPage Later/Later: \"True\"\n";

// Looks at the two blocks and returns nothing, because ASSERT macros need a void function. A
// failed ASSERT leaves this helper but not the test that called it.
void ExpectWholeBlocks(NUVPPD* ppd)
{
    PPDXPopupControl* b = ppd->GetControls()->FindPopup("*NVB", true);
    ASSERT_NE(nullptr, b);
    ASSERT_NE(nullptr, b->GetParent());
    EXPECT_STREQ("RZColor", b->GetParent()->Keyword());
    ASSERT_EQ(2, b->ItemCount());
    EXPECT_EQ("b on\n", ItemCode(b->FirstItem()));
    EXPECT_EQ("b off\n", ItemCode(b->NextItem()));
    EXPECT_STREQ("Off", b->GetDefaultKeyword());
    // The frame names the feature and the chosen option. The default Off is the second item, so
    // its code is the one given.
    EXPECT_EQ("%%BeginFeature: *NVB Off\nb off\n%%EndFeature\n", FeatureCode(b));
    PPDXBooleanControl* c = ppd->GetControls()->FindBoolean("*NVC", true);
    ASSERT_NE(nullptr, c);
    ASSERT_NE(nullptr, c->GetParent());
    EXPECT_STREQ("RZColor", c->GetParent()->Keyword());
    EXPECT_TRUE(c->DefaultState());
    EXPECT_STREQ("Yes", c->TrueDisplayText());
    EXPECT_STREQ("No", c->FalseDisplayText());
    EXPECT_NE(std::string::npos, FeatureCode(c).find("c true\n"));
}

} // namespace

// An unclosed string is ended by the next keyword line, and that line is then handled in the
// normal way. The first case shows it: *CloseUI stops the code of X, is named in error 38, and
// still closes the popup, so the next block starts in order.
TEST_F(ParseTest, BrokenPostScriptStringsLoseNothingAfterThem)
{
    std::string const popupA = "*%NUVFlags *NVA: Command\n*%NUVGroup *NVA: RZColor\n*OpenUI *NVA/A: PickOne\n"
                               "*DefaultNVA: X\n";
    std::string const booleanA = "*%NUVFlags *NVA: Command\n*%NUVGroup *NVA: RZColor\n*OpenUI *NVA/A: Boolean\n"
                                 "*DefaultNVA: False\n";
    // A range is expected to have code, so a broken string gives two errors: 38 for the string and
    // 35 for the range, which is kept without code.
    std::string const rangeA = "*%NUVFlags *NVA: Command\n*%NUVGroup *NVA: RZColor\n"
                               "*%NUVRange *NVA/A: (0;10;1;5) \"/a 5 def\n";
    std::string const noteA = "*%NUVJobNote *NVA/A: 10|Alpha\n*%NVA: \"(x) setnote\n";
    struct Case {
        char const* what;
        std::string broken; // block A with the string that does not close
        bool atEnd;         // A is the last thing in the file, after the whole blocks
        std::string errors;
        bool valid;
        std::string items; // what A holds: its items' or options' codes
    } const cases[] = {
        {"popup, then its close word", popupA + "*NVA X/X: \"x code\n*CloseUI: *NVA\n", false, "38(*CloseUI) ",
         true, "X=(none) "},
        {"popup, then another option", popupA + "*NVA X/X: \"x code\n*NVA Y/Y: \"y code\"\n*CloseUI: *NVA\n",
         false, "38(*NVA) ", true, "X=(none) Y=y code\n "},
        {"popup, then a code line with a quote after the keyword line",
         popupA + "*NVA X/X: \"x code\n*NVA Y/Y: \"y code\n\" pop\n*CloseUI: *NVA\n", false, "38(*NVA) ", true,
         "X=(none) Y=y code\n\n "},
        {"Boolean, then its other option",
         booleanA + "*NVA True/On: \"on code\n*NVA False/Off: \"off code\"\n*CloseUI: *NVA\n", false, "38(*NVA) ",
         true, "True=(none) False=off code\n "},
        {"range, then a new block", rangeA, false, "38(*%NUVFlags) 35(*NVA) ", true, "range=(none) "},
        {"range, then the installable group",
         rangeA + "*OpenGroup: InstallableOptions/Options\n*%NUVSpecialOption *NVTrays: 4\n"
                  "*CloseGroup: InstallableOptions\n",
         false, "38(*OpenGroup) 35(*NVA) ", true, "range=(none) "},
        {"range, then a vendor line with a quote of its own", rangeA + "*%NUVPropPage Mid/Mid: \"True\"\n", false,
         "38(*%NUVPropPage) 35(*NVA) ", true, "range=(none) "},
        {"job note, then a new block", noteA, false, "38(*%NUVFlags) ", true, "note=(none) "},
        {"job note, then another job note", noteA + "*%NUVJobNote *NVOther/Other: 10\n", false,
         "38(*%NUVJobNote) ", true, "note=(none) "},
        {"popup at the end of the file", popupA + "*NVA X/X: \"x code\n", true, "38(*NVA) 11!(*NVA) ", false, ""},
        {"range at the end of the file", rangeA, true, "38(*%NUVRange) 35(*NVA) ", true, "range=(none) "},
        {"job note at the end of the file", noteA, true, "38(*%NVA) ", true, "note=(none) "},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Placed before the whole blocks, A shows that they survive it. Placed after them, its
        // string runs to the end of the file, where no next keyword line exists; error 38 then
        // names the line with the string itself, such as *%NUVRange, and an open popup adds the
        // fatal 11.
        std::string text = Header() + Layout() + (c.atEnd ? kWholeBlocks + c.broken : c.broken + kWholeBlocks);
        NUVPPD* ppd = ParseText(text);
        EXPECT_EQ(c.errors, Describe(ParseErrors(ppd)));
        EXPECT_EQ(c.valid, ppd->IsValidPPD());
        ExpectWholeBlocks(ppd);
        EXPECT_NE(nullptr, ppd->GetProperties()->Find("Later", true));
        std::string items;
        PPDXControls* controls = ppd->GetControls();
        // The kind of control decides how its code is read, so the keyword is looked for as one
        // kind after the other. For the popup cut off by the end of the file nothing is found and
        // items stays empty.
        if (PPDXPopupControl* popup = controls->FindPopup("*NVA", true)) {
            for (_PopupItem* item = popup->FirstItem(); item != NULL; item = popup->NextItem())
                items += std::string(*item->mKeyword) + "=" + ItemCode(item) + " ";
        } else if (PPDXBooleanControl* b = controls->FindBoolean("*NVA", true)) {
            // PostScript() gives the code for the present value, so the Boolean has to be switched
            // to see both options.
            b->SetValue(true);
            items += "True=" + std::string(FeatureCode(b).find("on code") == std::string::npos ? "(none)" : "on") + " ";
            b->SetValue(false);
            std::string off = FeatureCode(b);
            items += "False=" + std::string(off.find("off code\n") == std::string::npos ? "(none)" : "off code\n") + " ";
        } else if (PPDXRangeControl* r = controls->FindRangeControl("*NVA", true)) {
            items += "range=" + std::string(FeatureCode(r).find("/a 5 def") == std::string::npos ? "(none)" : "code") + " ";
        } else if (PPDXJobNote* n = controls->FindJobNote("*NVA", true)) {
            n->SetNotes("text");
            items += "note=" + std::string(FeatureCode(n).find("setnote") == std::string::npos ? "(none)" : "code") + " ";
        }
        EXPECT_EQ(c.items, items);
        // One side is a std::string so that the text is compared and not the pointers. This case
        // and the two after it have something of their own between A and the whole blocks that
        // must have been read as well.
        if (c.what == std::string("range, then the installable group")) {
            PPDXSpecialOption* trays = controls->FindSpecialOption("*NVTrays", true);
            ASSERT_NE(nullptr, trays);
            ASSERT_NE(nullptr, trays->GetParent());
            EXPECT_STREQ("InstallableOptions", trays->GetParent()->Keyword());
        }
        if (c.what == std::string("range, then a vendor line with a quote of its own")) {
            EXPECT_NE(nullptr, ppd->GetProperties()->Find("Mid", true));
        }
        if (c.what == std::string("job note, then another job note")) {
            EXPECT_NE(nullptr, controls->FindJobNote("*NVOther", true));
        }
        delete ppd;
    }
}

TEST_F(ParseTest, UnclosedHeaderValueKeepsTheNextLine)
{
    // Two header values, one with only an opening quote and one with no quotes. A header value
    // ends with its line, unlike PostScript code, so neither can swallow the page line that
    // follows and neither is an error.
    std::string text = Header() + "*ModelName: \"No closing quote\n*%NUVPropPage Next/Next: \"True\"\n" +
                       "*PCFileName: NOQUOTES.PPD\n*%NUVPropPage After/After: \"True\"\n";
    NUVPPD* ppd = ParseText(text);
    EXPECT_EQ("", Describe(ParseErrors(ppd)));
    EXPECT_STREQ("No closing quote", ppd->ModelName());
    EXPECT_NE(nullptr, ppd->GetProperties()->Find("Next", true));
    EXPECT_NE(nullptr, ppd->GetProperties()->Find("After", true));
    delete ppd;
}

namespace {

// Comment lines that bring the text to exactly `length` bytes.
void PadTo(std::string& text, size_t length)
{
    while (text.size() < length) {
        size_t left = length - text.size();
        // A short rest is filled with percent signs and a line end: 3 bytes left give two signs
        // and the end.
        if (left <= 3) {
            text += std::string(left - 1, '%') + "\n";
            break;
        }
        // A rest of 250 becomes lines of 100, 100 and 50. Cutting 100 only from more than 120
        // leaves at least 21 bytes for the last line, and no line comes near the 255 bytes at
        // which lines are refused.
        size_t line = left > 120 ? 100 : left;
        text += "*%" + std::string(line - 3, 'p') + "\n";
    }
}

} // namespace

TEST_F(ParseTest, LinesAcrossTheFilePieces)
{
    // A page line and then a job note's default line each cross the
    // 10000-byte boundary between the pieces the file is read in.
    std::string text = Header() + Layout();
    // The page line starts at byte 9980 and is 51 bytes long, so the first piece holds 20 of its
    // bytes and the second the rest.
    PadTo(text, 10000 - 20);
    text += "*%NUVPropPage Straddle/Across the boundary: \"True\"\n";
    std::string note = "*%NUVJobNote *NVNote/Note: 20|Alpha\n";
    // The padding leaves room for the note line, which then ends at byte 19990, so the default
    // line starts 10 bytes before the second boundary.
    PadTo(text, 20000 - 10 - note.size());
    text += note;
    size_t defaultAt = text.size();
    text += "*%DefaultNVNote: Across\n*%NUVPropPage After/After: \"True\"\n";
    ASSERT_LT(defaultAt, 20000u);
    ASSERT_GT(defaultAt + 20, 20000u);

    NUVPPD* ppd = ParseText(text);
    EXPECT_EQ("", Describe(ParseErrors(ppd)));
    EXPECT_NE(nullptr, ppd->GetProperties()->Find("Straddle", true));
    EXPECT_NE(nullptr, ppd->GetProperties()->Find("After", true));
    PPDXJobNote* j = ppd->GetControls()->FindJobNote("*NVNote", true);
    ASSERT_NE(nullptr, j);
    EXPECT_STREQ("Across", j->GetDefaultNotes());
    delete ppd;
}

// After a job note line the parser looks at the next line for the note's code or default. A line
// with another keyword must be left for the normal reading: after *NVC it is a page line, and page
// Q exists in the end.
TEST_F(ParseTest, JobNoteLookAhead)
{
    std::string text = Header() + Layout() +
                       "*%NUVJobNote *NVA/A: 10|Alpha\n*%NVA: \"(<x>) NVSetA\"\n"
                       "*%NUVJobNote *NVB/B: 10\n*\n"                     // a one-character token
                       "*%NUVJobNote *NVC/C: 10\n*%NUVPropPage Q/Q: \"True\"\n" // not the note's line
                       "*%NUVFlags *NVD: Command\n*%NUVGroup *NVD: RZNVNotes\n"
                       "*%NUVJobNote *NVD/D: 40|MinLength12|Numeric\n*%DefaultNVD: 42\n";
    NUVPPD* ppd = ParseText(text);
    EXPECT_EQ("", Describe(ParseErrors(ppd)));
    PPDXControls* c = ppd->GetControls();
    PPDXJobNote* a = c->FindJobNote("*NVA", true);
    ASSERT_NE(nullptr, a);
    // The code holds (<x>) as the place for the text, so hello comes out as (hello) in front of
    // NVSetA.
    a->SetNotes("hello");
    long length = a->PostScript(NULL);
    std::vector<unsigned char> ps((size_t)length + 1);
    a->PostScript(ps.data());
    EXPECT_NE(std::string::npos, std::string((char*)ps.data(), (size_t)length).find("(hello) NVSetA"));
    EXPECT_NE(nullptr, ppd->GetProperties()->Find("Q", true)); // left to the main loop
    // The line after *NVB holds just an asterisk; the look-ahead must cope with it, and the note
    // is made without an error.
    ASSERT_NE(nullptr, c->FindJobNote("*NVB", true));
    PPDXJobNote* d = c->FindJobNote("*NVD", true);
    ASSERT_NE(nullptr, d);
    // The number is written into the flag word itself: MinLength12 gives 12.
    EXPECT_EQ(12, d->MinLength());
    EXPECT_TRUE(d->IsNumeric());
    EXPECT_STREQ("42", d->GetDefaultNotes());
    EXPECT_STREQ("RZNVNotes", d->GetParent()->Keyword());
    // Stand-alone notes land in the RZNVNotes roll-down too.
    EXPECT_STREQ("RZNVNotes", a->GetParent()->Keyword());
    delete ppd;
}

// SetUp() leaves the display option at its default, under which walks skip orphans. The parser's
// own searches must not follow that option, or the second block would be added and the shortcut
// would find nothing.
TEST_F(ParseTest, SearchesSeeOrphans)
{
    std::string orphanBlock = "*%NUVFlags *NVLoose: Command\n*OpenUI *NVLoose/Loose: PickOne\n*DefaultNVLoose: A\n"
                              "*NVLoose A/A: \"a\"\n*CloseUI: *NVLoose\n";
    std::string text = Header() + Layout() + orphanBlock + orphanBlock + "*%NVShortcut: *NVLoose\n";
    NUVPPD* ppd = ParseText(text, kParseAll);
    // The second block is a duplicate even though the first one is an orphan,
    // and the shortcut finds the orphan.
    EXPECT_EQ("29(*NVLoose) 23() ", Describe(ParseErrors(ppd)));
    ASSERT_NE(nullptr, ppd->GetShortcuts());
    EXPECT_EQ(1u, ppd->GetShortcuts()->Count());
    EXPECT_NE(nullptr, ppd->GetShortcuts()->Find("*NVLoose", true));
    delete ppd;
}

TEST_F(ParseTest, LookUpsByNameFindTheFirstOfThatName)
{
    // Two roll-downs of one name (a second parent line for the same group
    // name) and a group name declared twice: a block's group line takes the
    // first roll-down, and the group made from the name takes the first
    // declaration's translation.
    std::string text = Header() + Layout() +
                       "*%NUVParent RZColor/S: \"True|Rolldown\"\n"
                       "*%NUVGroupName Twice/First: \"True\"\n*%NUVGroupName Twice/Second: \"True\"\n"
                       "*%NUVGroupName P/Named like the page: \"True\"\n" +
                       kColorBlock +
                       "*%NUVFlags *NVT: Command\n*%NUVGroup *NVT: Twice\n*OpenUI *NVT/T: Boolean\n*DefaultNVT: True\n"
                       "*CloseUI: *NVT\n";
    NUVPPD* ppd = ParseText(text, kParseAll);
    // Twice has no parent line and becomes a plain group, so the Boolean that names it stays
    // outside as an orphan.
    EXPECT_EQ("29(*NVT) ", Describe(ParseErrors(ppd)));
    NUVPPD::Options(kDisplayAll);
    // Find() returns one group by name, so the walk is needed to see both RZColor roll-downs in
    // their order.
    std::vector<PPDXGroup*> colour;
    for (PPDXGroup* g = ppd->GetGroups()->First(); g != NULL; g = ppd->GetGroups()->Next())
        if (strcmp(g->Keyword(), "RZColor") == 0)
            colour.push_back(g);
    ASSERT_EQ(2u, colour.size());
    PPDXPopupControl* popup = ppd->GetControls()->FindPopup("*NVColorMode", true);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(colour[0], popup->GetParent());
    PPDXGroup* twice = ppd->GetGroups()->Find("Twice", true);
    ASSERT_NE(nullptr, twice);
    EXPECT_EQ("First", UTF8(twice->CFStringUserName()));
    // Under kParseAll an unused group name becomes a group as well, so a missing P means that the
    // declaration itself was passed over.
    EXPECT_EQ(nullptr, ppd->GetGroups()->Find("P", true)); // the page's name was taken
    delete ppd;
}

// An option line's part before its ':' splits into the option keyword (after
// the first blank) and the translation (after the first '/'), each without
// the blanks around it; a line with no option keyword adds no item.
TEST_F(ParseTest, OptionLinesSplitIntoKeywordAndTranslation)
{
    // A few lines traced: A/B/C splits at the first slash only, giving A and B/C. In /Trans Mode x
    // the slash comes before the first blank, so the keyword is Mode x and there is no
    // translation. With a single blank before /Colour there is no keyword and no item, but a
    // second blank makes an item whose keyword is empty.
    struct Case {
        char const* line;        // the option line, before its ':'
        char const* keyword;     // the item's keyword; NULL: no item
        char const* translation; // its name
    } const cases[] = {
        {"*NVColorMode CMYK/Colour", "CMYK", "Colour"},
        {"*NVColorMode   CMYK  /  Colour  ", "CMYK", "Colour"},
        {"*NVColorMode CMYK", "CMYK", ""},
        {"*NVColorMode CMYK/", "CMYK", ""},
        {"*NVColorMode /Colour", NULL, NULL},  // the blank ends the first word
        {"*NVColorMode  /Colour", "", "Colour"}, // a blank before the '/'
        {"*NVColorMode \t/Colour", "", "Colour"},
        {"*NVColorMode\tA4 Big/Big A4", "A4 Big", "Big A4"},
        {"*NVColorMode", NULL, NULL},
        {"*NVColorMode/Trans Mode x", "Mode x", ""},
        {"*NVColorModeX Y/Z", "Y", "Z"},
        {"*NVColorMode A/B/C", "A", "B/C"},
        {"*NVColorMode  \t ", NULL, NULL}, // the blanks end the line's token
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.line);
        // Plain is an option of known good form, so the popup has an item even when the tested
        // line adds nothing.
        std::string block = "*%NUVFlags *NVColorMode: Command\n"
                            "*%NUVGroup *NVColorMode: RZColor\n"
                            "*OpenUI *NVColorMode/Colour Mode: PickOne\n"
                            "*DefaultNVColorMode: Plain\n"
                            "*NVColorMode Plain/Plain: \"plain\"\n";
        block += std::string(c.line) + ": \"code\"\n*CloseUI: *NVColorMode\n";
        NUVPPD* ppd = ParseText(Header() + Layout() + block, kParseAll);
        CNTL_TYPE type;
        PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(ppd->GetControls()->First(type));
        ASSERT_NE(nullptr, popup);
        ASSERT_EQ(c.keyword ? 2 : 1, popup->ItemCount());
        if (c.keyword != NULL) {
            popup->FirstItem();
            _PopupItem* item = popup->NextItem();
            ASSERT_NE(nullptr, item);
            EXPECT_STREQ(c.keyword, *item->mKeyword);
            EXPECT_EQ(c.translation, UTF8(item->mLocalName));
            EXPECT_EQ("code\n", ItemCode(item));
        }
        delete ppd;
    }
}

// *DefectMode begins with the same four characters as a *Default line. Its options must not be
// taken for a default, and *DefaultDefectMode must still be one: two items are counted, and Mark
// as the first gives value 1.
TEST_F(ParseTest, KeysBeginningWithDef)
{
    std::string text = Header() + Layout() +
                       "*%NUVFlags *DefectMode: Command\n*%NUVGroup *DefectMode: RZColor\n"
                       "*OpenUI *DefectMode/Defects: PickOne\n*DefaultDefectMode: Mark\n"
                       "*DefectMode Mark/Mark: \"mark\"\n*DefectMode Skip/Skip: \"skip\"\n*CloseUI: *DefectMode\n";
    NUVPPD* ppd = ParseText(text);
    EXPECT_EQ("", Describe(ParseErrors(ppd)));
    PPDXPopupControl* popup = ppd->GetControls()->FindPopup("*DefectMode", true);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(2, popup->ItemCount());
    EXPECT_EQ(1, popup->GetValue());
    delete ppd;
}

TEST_F(ParseTest, BooleanDefaults)
{
    auto block = [](char const* defaultLine) {
        return Header() + Layout() + "*%NUVFlags *B: C\n*%NUVGroup *B: RZColor\n*OpenUI *B/B: Boolean\n" +
               defaultLine + "*B True/On: \"t\"\n*B False/Off: \"f\"\n*CloseUI: *B\n";
    };
    // Without a default line the control is still made and starts as False; the parse notes the
    // gap with 33.
    struct Case {
        char const* line;
        bool value;
    } const cases[] = {{"*DefaultB: True\n", true}, {"*DefaultB: False\n", false}, {"", false}};
    for (auto const& c : cases) {
        NUVPPD* ppd = ParseText(block(c.line));
        PPDXBooleanControl* b = ppd->GetControls()->FindBoolean("*B", true);
        ASSERT_NE(nullptr, b) << c.line;
        EXPECT_EQ(c.value, b->IsTrue());
        EXPECT_EQ(c.value, b->DefaultState());
        EXPECT_STREQ("On", b->TrueDisplayText());
        delete ppd;
    }
}

TEST_F(ParseTest, PagesGroupNamesAndSpecialOptions)
{
    std::string text = Header() + "*%NUVPropPage Shown/Shown: \"True|Prop\"\n*%NUVPropPage Hidden/Hidden: \"App\"\n" +
                       "*%NUVGroupName Spare/Spare: \"True\"\n*%NUVSpecialOption *Tonalis: yes please\n" +
                       "*OpenGroup: InstallableOptions/Options\n*%NUVSpecialOption *NVTrays: 4\n" +
                       "*OpenGroup: InstallableOptions/Again\n*CloseGroup: InstallableOptions\n";
    NUVPPD* none = ParseText(text, kParseDefault);
    // kParseDefault leaves out what would not be shown: the page marked App without True is
    // missing, as is the unused group name below.
    EXPECT_EQ(1u, none->GetProperties()->Count());
    PPDXProperty* shown = none->GetProperties()->Find("Shown", true);
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(shown->ShowInPrintProp());
    EXPECT_FALSE(shown->ShowInApp());
    EXPECT_EQ(nullptr, none->GetGroups()->Find("Spare", true)); // unused names vanish
    delete none;

    NUVPPD* all = ParseText(text, kParseAll);
    PPDXProperty* hidden = all->GetProperties()->Find("Hidden", true);
    ASSERT_NE(nullptr, hidden);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(hidden->ShowInPrintProp());
    EXPECT_NE(nullptr, all->GetGroups()->Find("Spare", true));
    PPDXSpecialOption* tonalis = all->GetControls()->FindSpecialOption("*Tonalis", true);
    ASSERT_NE(nullptr, tonalis);
    // The value is the rest of the line after the colon and its blank, with the blank between the
    // words kept.
    EXPECT_STREQ("yes please", *tonalis->GetValue());
    // This line stands before the group is opened, so the option has no parent; *NVTrays comes
    // after the opening and has one.
    EXPECT_EQ(nullptr, tonalis->GetParent());
    PPDXSpecialOption* trays = all->GetControls()->FindSpecialOption("*NVTrays", true);
    ASSERT_NE(nullptr, trays);
    ASSERT_NE(nullptr, trays->GetParent());
    EXPECT_STREQ("InstallableOptions", trays->GetParent()->Keyword());
    // Counts by keyword; a group without a keyword is skipped before strcmp(). A second opening of
    // the group must reuse the first, with its translation Options, and not add another.
    int installable = 0;
    NUVPPD::Options(kDisplayAll);
    for (PPDXGroup* g = all->GetGroups()->First(); g; g = all->GetGroups()->Next())
        installable += g->Keyword() && strcmp(g->Keyword(), "InstallableOptions") == 0;
    EXPECT_EQ(1, installable);
    EXPECT_EQ("Options", UTF8(all->GetGroups()->Find("InstallableOptions", true)->CFStringUserName()));
    delete all;
}

TEST_F(ParseTest, Encodings)
{
    // The same name can arrive as raw bytes or as hex in angle brackets: e acute is 0x8E in Mac
    // Roman and 0xE9 in ISO Latin 1, and both end as C3 A9 in UTF-8. In ISO Latin 5 the byte FD is
    // the dotless i, which takes C4 B1.
    struct Case {
        char const* encoding;
        char const* translation;
        char const* utf8;
    } const cases[] = {
        {"MacStandard", "Caf\x8e", "Caf\xc3\xa9"},
        {"ISOLatin1", "Caf<E9>", "Caf\xc3\xa9"},
        {"ISOLatin2", "Kr<F3>l <B1>", "Kr\xc3\xb3l \xc4\x85"},
        {"ISOLatin5", "I<FD>k", "I\xc4\xb1k"},
        {"WindowsANSI", "5 \x80", "5 \xe2\x82\xac"},
        {"JIS83-RKSJ", "\x93\xfa\x96\x7b", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"UTF-8", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"None", "Caf\x8e", "Caf\xc3\xa9"},       // not in the table: the bytes as Mac Roman
        {"Unicode", "Caf<8E>", "Caf\xc3\xa9"},
    };
    for (auto const& c : cases) {
        // What the parse prints is kept out of the test output. Each capture has to be ended
        // before the next one starts.
        testing::internal::CaptureStdout();
        NUVPPD* ppd = ParseText(Header(c.encoding) + "*%NUVPropPage P/" + c.translation + ": \"True\"\n");
        testing::internal::GetCapturedStdout();
        PPDXProperty* page = ppd->GetProperties()->Find("P", true);
        ASSERT_NE(nullptr, page) << c.encoding;
        EXPECT_EQ(c.utf8, UTF8(page->CFStringUserName())) << c.encoding;
        delete ppd;
    }
    // Translations before the language lines still get a name.
    NUVPPD* early = ParseText("*PPD-Adobe: \"4.3\"\n*%NUVPropPage P/Caf\x8e: \"True\"\n");
    // With no encoding line the bytes are read as Mac Roman, so 0x8E is e acute here as well.
    EXPECT_EQ("Caf\xc3\xa9", UTF8(early->GetProperties()->Find("P", true)->CFStringUserName()));
    delete early;
}

TEST_F(ParseTest, TheSample)
{
    NUVPPD* ppd = ParseFile(Fixture("ArdexSample.ppd"), kParseAll);
    EXPECT_TRUE(ppd->IsValidPPD());
    // The sample gives exactly one error: a control without a group, kept under kParseAll.
    EXPECT_EQ("29(*NVOrphan) ", Describe(Errors(ppd)));
    PPDXScrollPane* pane = dynamic_cast<PPDXScrollPane*>(ppd->GetGroups()->Find("NVPPArdexPrint", true));
    ASSERT_NE(nullptr, pane);
    EXPECT_NE(nullptr, ppd->GetGroups()->Find("RZTonalis", true));
    PPDXRollDown* shift = dynamic_cast<PPDXRollDown*>(ppd->GetGroups()->Find("RZImageShift", true));
    ASSERT_NE(nullptr, shift);
    for (char const* k : {"*NVImageFrontX", "*NVImageFrontY", "*NVImageBackX", "*NVImageBackY"}) {
        PPDXRangeControl* r = shift->Controls()->FindRangeControl(k, true);
        ASSERT_NE(nullptr, r) << k;
        EXPECT_EQ(-7200, r->MinVal());
        EXPECT_EQ(7200, r->MaxVal());
    }
    EXPECT_NE(nullptr, shift->Controls()->FindBoolean("*NVImageFlag", true));
    EXPECT_STREQ("MM", shift->Controls()->FindPopup("*NVImageUnit", true)->GetDefaultKeyword());
    EXPECT_NE(nullptr, ppd->GetShortcuts()->Duplex());
    EXPECT_EQ(3u, ppd->GetShortcuts()->Count());
    SharedConstraintRec* records = NULL;
    PPDXPopupControl* mode = ppd->GetControls()->FindPopup("*NVColorMode", true);
    // The call returns the number of records and hands out a list through its last argument. The
    // caller gives it back through ReleaseConstraintList(), which also sets the pointer to null.
    EXPECT_GT(ppd->GetConstraintList(mode, 2, &records), 0);
    ppd->ReleaseConstraintList(records);
    EXPECT_EQ(nullptr, records);
    delete ppd;
}

TEST_F(ParseTest, BrokenFixtures)
{
    // The errors are unfiltered here. In the long list, 11 is the only fatal code and it ends the
    // reading of lines; the last 19 still follows it, so a shortcut that leads nowhere is reported
    // after the lines are done. The reserved shortcut is refused earlier, in its place among the
    // lines.
    struct Case {
        char const* file;
        bool valid;
        std::string errors;
    } const cases[] = {
        {"Broken_Header42.ppd", false, "28!() 25() 26() 27() "},
        {"Broken_LongLines.ppd", true, "37(*%NUVPropPage) 37(*%NUVPropPage) "},
        {"Broken_PieceBoundary.ppd", true, ""},
        {"Broken_MissingQuotes.ppd", true, "38(*NVColorMode) "},
        {"Broken_PostScriptOver4096.ppd", true, ""},
        {"Broken_Errors.ppd", false,
         "4() 23() 12() 15() 14(NoPage) 16() 16(*NVK) 31(*NVT) 9(*NVB) 35(*NVR) 33(*NVN) 19(*NV_PROP_WATERMARK) 36() "
         "23() 11!(*NVP) 19(*NVNothing) "},
    };
    for (auto const& c : cases) {
        NUVPPD* ppd = ParseFile(Fixture(c.file));
        EXPECT_EQ(c.valid, ppd->IsValidPPD()) << c.file;
        EXPECT_EQ(c.errors, Describe(Errors(ppd))) << c.file;
        delete ppd;
    }
    NUVPPD* errors = ParseFile(Fixture("Broken_Errors.ppd"));
    EXPECT_EQ(nullptr, errors->GetProperties()->Find("NeverReached", true)); // after the fatal error
    delete errors;
    NUVPPD* lines = ParseFile(Fixture("Broken_LongLines.ppd"));
    EXPECT_NE(nullptr, lines->GetProperties()->Find("Line254", true));
    EXPECT_EQ(nullptr, lines->GetProperties()->Find("Line255", true));
    EXPECT_NE(nullptr, lines->GetProperties()->Find("LastLine", true));
    delete lines;
    // The option after the one whose string does not close, and the page
    // after the header value that does not close, are both still read.
    NUVPPD* quotes = ParseFile(Fixture("Broken_MissingQuotes.ppd"));
    PPDXPopupControl* mode = quotes->GetControls()->FindPopup("*NVColorMode", true);
    ASSERT_NE(nullptr, mode);
    ASSERT_EQ(2, mode->ItemCount());
    EXPECT_EQ("(none)", ItemCode(mode->FirstItem()));
    EXPECT_EQ("<< /ProcessColorModel /DeviceGray >> setpagedevice\n", ItemCode(mode->NextItem()));
    EXPECT_NE(nullptr, quotes->GetProperties()->Find("Later", true));
    delete quotes;
    NUVPPD* pieces = ParseFile(Fixture("Broken_PieceBoundary.ppd"));
    EXPECT_NE(nullptr, pieces->GetProperties()->Find("Straddle", true));
    PPDXJobNote* note = pieces->GetControls()->FindJobNote("*NVJobName", true);
    ASSERT_NE(nullptr, note);
    EXPECT_STREQ("Across", note->GetDefaultNotes());
    delete pieces;
}

TEST_F(ParseTest, EncodingFixtures)
{
    // One name per file: the popup and its first option carry the same text, so both are compared
    // with it.
    struct Case {
        char const* file;
        char const* name;
    } const cases[] = {
        {"Encoding_MacStandard.ppd", "Caf\xc3\xa9 cr\xc3\xa8me"},
        {"Encoding_UTF8.ppd", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"},
        {"Encoding_JIS83RKSJ.ppd", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"Encoding_ISOLatin2.ppd", "Kr\xc3\xb3l \xc4\x85"},
        {"Encoding_ISOLatin5.ppd", "I\xc4\xb1k"},
        {"Encoding_WindowsANSI.ppd", "Preis 5 \xe2\x82\xac"},
    };
    for (auto const& c : cases) {
        testing::internal::CaptureStdout();
        NUVPPD* ppd = ParseFile(Fixture(c.file));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ppd->IsValidPPD()) << c.file;
        PPDXPopupControl* popup = ppd->GetControls()->FindPopup("*NVColorMode", true);
        ASSERT_NE(nullptr, popup) << c.file;
        EXPECT_EQ(c.name, UTF8(popup->CFStringUserName())) << c.file;
        EXPECT_EQ(c.name, UTF8(popup->FirstItem()->mLocalName)) << c.file;
        EXPECT_NE(nullptr, popup->NextItem()->mLocalName) << c.file; // bytes invalid there still make a name
        delete ppd;
    }
}
