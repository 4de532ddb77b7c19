// The headless toolbox: NIB loading, the control tree, event dispatch, the
// main queue and run loop, and the harness's click sequence.
#include <Harness/Harness.h>

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The ids, values and bounds that the tests below expect are those of this NIB, so a change to it
// has to be matched in them.
const std::string kToolboxNib = std::string(NUV_FIXTURES_DIR) + "/nib/Toolbox.nib";

// The buffer starts out empty, so NULL gives an empty string. It holds up to 511 bytes of text.
std::string Utf8(CFStringRef s)
{
    char buffer[512] = "";
    if (s != NULL)
        CFStringGetCString(s, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

// The title comes back as a copy the caller owns, hence the release. If no title is delivered, s
// stays NULL and the result is empty.
std::string Title(ControlRef c)
{
    CFStringRef s = NULL;
    CopyControlTitleAsCFString(c, &s);
    std::string text = Utf8(s);
    if (s != NULL)
        CFRelease(s);
    return text;
}

// Windows, the main event queue and the beep count belong to the whole process. The fixture
// therefore opens the NIB anew for each test and afterwards disposes of all windows and empties
// the queue, so that no test sees what another one left.
class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taking the count also sets it back to zero, so beeps of earlier tests do not count.
        HarnessTakeBeepCount();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use mNib
        // without checking it.
        ASSERT_EQ(noErr, HarnessCreateNibReferenceFromFile(kToolboxNib.c_str(), &mNib));
    }
    void TearDown() override
    {
        // The reference can go first because windows do not need the NIB any more once they are
        // made.
        DisposeNibReference(mNib);
        HarnessDisposeAllWindows();
        // The pump returns how many events it took from the queue. It is repeated until a turn
        // finds none, which also covers events posted while others are handled. The windows are
        // gone by now, so events aimed at them are dropped.
        while (HarnessPumpOnce() != 0) {
        }
    }
    // Each call makes a new window, which TearDown disposes of if the test has not done so. A
    // failure is recorded without stopping the test and NULL is returned.
    WindowRef MakeWindow(const char* name = "Main")
    {
        WindowRef w = NULL;
        CFStringRef s = CFStringCreateWithCString(NULL, name, kCFStringEncodingUTF8);
        EXPECT_EQ(noErr, CreateWindowFromNib(mNib, s, &w));
        CFRelease(s);
        return w;
    }
    IBNibRef mNib = NULL;
};

// ---- NIB files --------------------------------------------------------------

TEST_F(ToolboxTest, NibWindowCarriesItsAttributesAndControls)
{
    // This window starts out hidden and has to be shown by its user, while the sheet made at the
    // end of the test is visible at once; the NIB decides which.
    WindowRef w = MakeWindow();
    ASSERT_NE(nullptr, w);
    EXPECT_FALSE(IsWindowVisible(w));
    WindowClass cls = 0;
    GetWindowClass(w, &cls);
    EXPECT_EQ((WindowClass)kDocumentWindowClass, cls);
    CFStringRef title = NULL;
    ASSERT_EQ(noErr, CopyWindowTitleAsCFString(w, &title));
    EXPECT_EQ("Main Window", Utf8(title));
    CFRelease(title);
    Rect content;
    ASSERT_EQ(noErr, GetWindowBounds(w, kWindowContentRgn, &content));
    EXPECT_EQ(40, content.top);
    EXPECT_EQ(585, content.right);

    ControlRef box = HarnessFindControl(w, 'Test', 1);
    ASSERT_NE(nullptr, box);
    ControlKind kind;
    GetControlKind(box, &kind);
    EXPECT_EQ((OSType)kControlKindCheckBox, kind.kind);
    EXPECT_EQ(1, GetControl32BitValue(box));
    EXPECT_EQ("Align", Title(box));
    UInt32 command = 0;
    GetControlCommandID(box, &command);
    EXPECT_EQ((UInt32)'alig', command);
    ControlRef pane = NULL;
    // The check box does not sit in the root control but in the user pane, which later tests use
    // to hide, disable and move it along with its neighbours.
    GetSuperControl(box, &pane);
    EXPECT_EQ(HarnessFindControl(w, 'UseR', 1000), pane);

    ControlRef group = HarnessFindControl(w, 'Test', 2);
    UInt16 count = 0;
    ASSERT_EQ(noErr, CountSubControls(group, &count));
    EXPECT_EQ(3, count);
    // The value of a radio group is the one-based index of the chosen radio and its maximum is the
    // number of radios. With value 2 of 3, the second radio has the value 1 and the others 0.
    EXPECT_EQ(2, GetControl32BitValue(group));
    EXPECT_EQ(3, GetControl32BitMaximum(group));
    for (UInt16 i = 1; i <= 3; ++i) {
        ControlRef radio = NULL;
        GetIndexedSubControl(group, i, &radio);
        EXPECT_EQ(i == 2 ? 1 : 0, GetControl32BitValue(radio)) << i;
    }

    // Popup items count from 1 as well, so three items give the range 1 to 3.
    ControlRef popup = HarnessFindControl(w, 'Cntl', 103);
    EXPECT_EQ(1, GetControl32BitMinimum(popup));
    EXPECT_EQ(3, GetControl32BitMaximum(popup));
    ControlRef arrows = HarnessFindControl(w, 'Test', 4);
    EXPECT_EQ(-10, GetControl32BitMinimum(arrows));
    EXPECT_EQ(3, GetControl32BitValue(arrows));

    ControlRef defaultButton = NULL;
    GetWindowDefaultButton(w, &defaultButton);
    EXPECT_EQ(HarnessFindControl(w, 'ok  ', 0), defaultButton);
    EXPECT_FALSE(IsControlVisible(HarnessFindControl(w, 'Test', 5)));
    EXPECT_FALSE(IsControlEnabled(HarnessFindControl(w, 'Test', 6)));

    WindowRef sheet = MakeWindow("Sheet");
    EXPECT_TRUE(IsWindowVisible(sheet));
    GetWindowClass(sheet, &cls);
    EXPECT_EQ((WindowClass)kSheetWindowClass, cls);
}

TEST_F(ToolboxTest, EachCreateWindowFromNibMakesAnIndependentWindow)
{
    WindowRef a = MakeWindow();
    WindowRef b = MakeWindow();
    ASSERT_NE(a, b);
    ControlRef boxA = HarnessFindControl(a, 'Test', 1);
    ControlRef boxB = HarnessFindControl(b, 'Test', 1);
    ASSERT_NE(boxA, boxB);
    // The controls are made anew for each window. Changing the box of one must leave the value 1
    // from the NIB in the other.
    SetControl32BitValue(boxA, 0);
    EXPECT_EQ(1, GetControl32BitValue(boxB));
    EXPECT_EQ(b, GetControlOwner(boxB));
    DisposeWindow(a);
    EXPECT_EQ(1u, HarnessGetOpenWindows(NULL, 0, false));
    // With the first window gone, a search through all windows must end at the box of the second
    // one.
    EXPECT_EQ(boxB, HarnessFindControlAnywhere('Test', 1, NULL));
}

TEST_F(ToolboxTest, UnknownWindowNameFailsAndCreatesNothing)
{
    // Starts as something other than NULL, so the check below shows that the failing call itself
    // clears the result. The name differs from "Main" in its first letter alone, so names are
    // compared with regard to case.
    WindowRef w = (WindowRef)1;
    EXPECT_EQ(kIBCarbonRuntimeCantFindObject, CreateWindowFromNib(mNib, CFSTR("main"), &w));
    EXPECT_EQ(nullptr, w);
    EXPECT_EQ(0u, HarnessGetOpenWindows(NULL, 0, false));
}

// The ASSERT leaves just this helper, not the calling test, and needs a function that returns
// nothing. After such a failure the copy is missing and the caller's own checks report it.
void CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    ASSERT_TRUE(in != NULL && out != NULL);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), in)) > 0)
        fwrite(buffer, 1, n, out);
    fclose(in);
    fclose(out);
}

// Builds a small bundle on disk with the same NIB under two names, one directly in Resources and
// one in the folder of a language. Each name exists in one place, so opening both shows that both
// places are searched.
TEST(NibBundle, OpensNibsFromTheResourcesAndTheirLocalisedFolders)
{
    // mkdtemp replaces the six X in place with a unique ending, so this has to be an array that
    // can be written to.
    char root[] = "/tmp/nibbundleXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(root));
    std::string bundlePath = std::string(root) + "/Test.plugin";
    std::string resources = bundlePath + "/Contents/Resources";
    ASSERT_EQ(0, system(("mkdir -p '" + resources + "/English.lproj'").c_str()));
    // The property list names English as the development region, which matches the folder
    // English.lproj made above.
    FILE* info = fopen((bundlePath + "/Contents/Info.plist").c_str(), "w");
    fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
          "<key>CFBundleIdentifier</key><string>com.example.nibtest</string>"
          "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>",
          info);
    fclose(info);
    CopyFile(kToolboxNib, resources + "/Plain.nib");
    CopyFile(kToolboxNib, resources + "/English.lproj/Localized.nib");

    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)bundlePath.c_str(),
                                                           (CFIndex)bundlePath.size(), true);
    CFBundleRef bundle = CFBundleCreate(NULL, url);
    CFRelease(url);
    ASSERT_NE(nullptr, bundle);
    for (const char* name : { "Plain", "Localized" }) {
        CFStringRef s = CFStringCreateWithCString(NULL, name, kCFStringEncodingUTF8);
        IBNibRef nib = NULL;
        EXPECT_EQ(noErr, CreateNibReferenceWithCFBundle(bundle, s, &nib)) << name;
        WindowRef w = NULL;
        EXPECT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("Main"), &w)) << name;
        DisposeWindow(w);
        DisposeNibReference(nib);
        CFRelease(s);
    }
    // Again a value other than NULL, to see that a NIB that cannot be found also clears the
    // result. A missing NIB and a missing bundle give different errors.
    IBNibRef nib = (IBNibRef)1;
    EXPECT_EQ(fnfErr, CreateNibReferenceWithCFBundle(bundle, CFSTR("Missing"), &nib));
    EXPECT_EQ(nullptr, nib);
    EXPECT_EQ(paramErr, CreateNibReferenceWithCFBundle(NULL, CFSTR("Plain"), &nib));
    CFRelease(bundle);
    system(("rm -rf '" + std::string(root) + "'").c_str());
}

// Every NIB the deliverables carry must be one the toolbox can read.
TEST(NibBundle, EveryNibOfTheDeliverablesParses)
{
    // Without this count the test would pass if the folder held no NIB at all, for example after
    // the bundles had moved.
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(NUV_SOURCE_DIR) + "/bundles")) {
        if (entry.path().extension() != ".nib")
            continue;
        ++seen;
        IBNibRef nib = NULL;
        EXPECT_EQ(noErr, HarnessCreateNibReferenceFromFile(entry.path().c_str(), &nib)) << entry.path();
        DisposeNibReference(nib);
    }
    EXPECT_GT(seen, 0);
}

// The description serves twice: as the message of a failure and, through NibCaseName, as the name
// of the test. It has to be unique and made of letters, digits and blanks, because GoogleTest
// takes nothing else in a name.
struct BadNib {
    const char* what;
    std::string text;  // "<none>": no file at all
    OSStatus status;
};

// A control that is valid by itself, so that when it stands inside a check box the nesting is what
// gets refused.
const char kGoodControl[] = "<control kind=\"checkbox\" bounds=\"0 0 10 10\"/>";

// Wraps controls in a window that is valid, so a row made with it can fail over nothing but the
// control.
std::string InWindow(const std::string& controls)
{
    return "<nib><window name=\"W\" bounds=\"0 0 100 100\">" + controls + "</window></nib>";
}

class NibErrorTest : public ::testing::TestWithParam<BadNib> {};

// Runs once for each row of kBadNibs: writes the text to a temporary file, loads it and expects
// both the status of the row and a cleared reference.
TEST_P(NibErrorTest, FailsWithAStatusAndNoReference)
{
    const BadNib& c = GetParam();
    char path[] = "/tmp/nibtestXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    if (c.text != "<none>") {
        FILE* f = fopen(path, "wb");
        fputs(c.text.c_str(), f);
        fclose(f);
    } else {
        unlink(path);
    }
    IBNibRef nib = (IBNibRef)1;
    EXPECT_EQ(c.status, HarnessCreateNibReferenceFromFile(path, &nib)) << c.what;
    EXPECT_EQ(nullptr, nib);
    unlink(path);
}

// Bounds are top, left, bottom, right, so "10 0 1 1" has its bottom above its top. Coordinates are
// signed 16-bit numbers, which end at 32767, so 40000 is refused. The id 4294967296 is one more
// than 32 bits can hold. Texts are checked as strictly as structure: an unknown attribute or a
// boolean other than the known words fails the whole NIB.
const BadNib kBadNibs[] = {
    { "missing file", "<none>", fnfErr },
    { "empty file", "", kIBCarbonRuntimeMalformedNib },
    { "not XML", "this is no nib", kIBCarbonRuntimeMalformedNib },
    { "unclosed element", "<nib><window name=\"W\" bounds=\"0 0 1 1\"></nib>", kIBCarbonRuntimeMalformedNib },
    { "wrong root", "<plist/>", kIBCarbonRuntimeMalformedNib },
    { "unknown element", "<nib><menu/></nib>", kIBCarbonRuntimeMalformedNib },
    { "window without bounds", "<nib><window name=\"W\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "window without name", "<nib><window bounds=\"0 0 1 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "duplicate window name",
      "<nib><window name=\"W\" bounds=\"0 0 1 1\"/><window name=\"W\" bounds=\"0 0 1 1\"/></nib>",
      kIBCarbonRuntimeMalformedNib },
    { "unknown class", "<nib><window name=\"W\" class=\"fancy\" bounds=\"0 0 1 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "three numbers", "<nib><window name=\"W\" bounds=\"0 0 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "five numbers", "<nib><window name=\"W\" bounds=\"0 0 1 1 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "letters in bounds", "<nib><window name=\"W\" bounds=\"0 0 1 x\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "inverted bounds", "<nib><window name=\"W\" bounds=\"10 0 1 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "bounds beyond 16 bits", "<nib><window name=\"W\" bounds=\"0 0 1 40000\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "unknown kind", InWindow("<control kind=\"slider\" bounds=\"0 0 1 1\"/>"), kIBCarbonRuntimeMalformedNib },
    { "control without kind", InWindow("<control bounds=\"0 0 1 1\"/>"), kIBCarbonRuntimeMalformedNib },
    { "control without bounds", InWindow("<control kind=\"checkbox\"/>"), kIBCarbonRuntimeMalformedNib },
    { "short signature", InWindow("<control kind=\"checkbox\" sig=\"abc\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "long command", InWindow("<control kind=\"checkbox\" command=\"abcde\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "id not a number", InWindow("<control kind=\"checkbox\" id=\"4x\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "id beyond 32 bits", InWindow("<control kind=\"checkbox\" id=\"4294967296\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "unknown attribute", InWindow("<control kind=\"checkbox\" colour=\"red\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "bad boolean", InWindow("<control kind=\"checkbox\" visible=\"yes\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "text on a check box", InWindow("<control kind=\"checkbox\" text=\"t\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "maximum below minimum", InWindow("<control kind=\"littlearrows\" min=\"5\" max=\"1\" bounds=\"0 0 1 1\"/>"),
      kIBCarbonRuntimeMalformedNib },
    { "control in a check box",
      InWindow(std::string("<control kind=\"checkbox\" bounds=\"0 0 1 1\">") + kGoodControl + "</control>"),
      kIBCarbonRuntimeMalformedNib },
    { "item outside a popup",
      InWindow("<control kind=\"checkbox\" bounds=\"0 0 1 1\"><item title=\"a\"/></control>"),
      kIBCarbonRuntimeMalformedNib },
    { "control outside a window", "<nib><control kind=\"checkbox\" bounds=\"0 0 1 1\"/></nib>", kIBCarbonRuntimeMalformedNib },
    { "document type", "<!DOCTYPE nib [<!ENTITY a \"aaaa\">]><nib/>", kIBCarbonRuntimeMalformedNib },
};

// "missing file" names its test MissingFile.
std::string NibCaseName(const ::testing::TestParamInfo<BadNib>& info)
{
    // Drops the blanks and turns the letter after each into a capital: "id beyond 32 bits" becomes
    // IdBeyond32Bits. Letters that are capitals already stay so, as in NotXML.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p != 0; ++p) {
        if (*p == ' ') {
            upper = true;
            continue;
        }
        // toupper is defined for the values of an unsigned char and EOF, so a plain char, which
        // may be negative, is converted first.
        name += upper ? (char)toupper((unsigned char)*p) : *p;
        upper = false;
    }
    return name;
}

// kBadNibs has to be defined above this line: objects in one file are initialised from top to
// bottom, and the rows contain strings built at start-up.
INSTANTIATE_TEST_SUITE_P(Malformed, NibErrorTest, ::testing::ValuesIn(kBadNibs), NibCaseName);

// ---- the control tree -------------------------------------------------------

TEST_F(ToolboxTest, GetControlByIDSearchesDepthFirst)
{
    WindowRef w = MakeWindow();
    // 'Same'/7 exists twice: deep inside the user pane's group box, and later
    // at the top level. Depth first finds the nested one.
    ControlRef found = HarnessFindControl(w, 'Same', 7);
    ASSERT_NE(nullptr, found);
    ControlRef groupBox = NULL;
    // Both controls carry the same signature and id, so they can be told apart by their embedder
    // alone: the one found has to sit in the group box.
    GetSuperControl(found, &groupBox);
    EXPECT_EQ(HarnessFindControl(w, 'Grup', 1), groupBox);
    ControlID missing = { 'Test', 99 };
    ControlRef none = (ControlRef)1;
    EXPECT_EQ(errUnknownControl, GetControlByID(w, &missing, &none));
    EXPECT_EQ(nullptr, none);
}

// Checks the rule minimum <= value <= maximum after each change. A value outside is moved to the
// nearer limit, and a limit moved past the value or past the other limit takes them along.
TEST_F(ToolboxTest, ValuesStayWithinMinimumAndMaximum)
{
    WindowRef w = MakeWindow();
    ControlRef arrows = HarnessFindControl(w, 'Test', 4);  // -10 .. 10, value 3
    // The steps build on each other, each starting from what the one before left behind, so their
    // order matters. Setting the maximum to -5 when value and minimum are 0 pulls both down to -5;
    // raising it to 100 afterwards does not bring them back.
    struct Step {
        const char* what;
        int op;  // 0 value, 1 minimum, 2 maximum
        SInt32 argument;
        SInt32 value, minimum, maximum;
    } steps[] = {
        { "inside", 0, 7, 7, -10, 10 },
        { "above", 0, 11, 10, -10, 10 },
        { "below", 0, -2000000000, -10, -10, 10 },
        { "minimum above value", 1, 0, 0, 0, 10 },
        { "maximum below value", 2, -5, -5, -5, -5 },
        { "maximum raised", 2, 100, -5, -5, 100 },
        { "large value", 0, 99, 99, -5, 100 },
    };
    for (const Step& s : steps) {
        if (s.op == 0)
            SetControl32BitValue(arrows, s.argument);
        else if (s.op == 1)
            SetControl32BitMinimum(arrows, s.argument);
        else
            SetControl32BitMaximum(arrows, s.argument);
        EXPECT_EQ(s.value, GetControl32BitValue(arrows)) << s.what;
        EXPECT_EQ(s.minimum, GetControl32BitMinimum(arrows)) << s.what;
        EXPECT_EQ(s.maximum, GetControl32BitMaximum(arrows)) << s.what;
    }
    SetControl32BitMaximum(arrows, 100000);
    SetControl32BitValue(arrows, 70000);
    // The 32-bit value stays at 70000; the old call returns the largest number it can express.
    EXPECT_EQ(32767, GetControlValue(arrows));  // the 16-bit form pins
}

TEST_F(ToolboxTest, VisibilityAndEnablingFollowTheEmbedders)
{
    WindowRef w = MakeWindow();
    ControlRef pane = HarnessFindControl(w, 'UseR', 1000);
    ControlRef text = HarnessFindControl(w, 'Test', 3);  // pane > group box > text
    EXPECT_TRUE(IsControlVisible(text));
    // The text has a visibility of its own as well as that of its embedders. Hiding the pane makes
    // it read as hidden without touching its own state, so showing the pane is enough to bring it
    // back.
    HideControl(pane);
    EXPECT_FALSE(IsControlVisible(text));
    ShowControl(pane);
    EXPECT_TRUE(IsControlVisible(text));
    // This works downwards only: hiding the text does not hide the pane around it.
    SetControlVisibility(text, false, false);
    EXPECT_FALSE(IsControlVisible(text));
    EXPECT_TRUE(IsControlVisible(pane));

    // Enabling and activity are asked for in the same way: the answer for the text also depends on
    // the pane two levels up.
    DisableControl(pane);
    EXPECT_FALSE(IsControlEnabled(text));
    EnableControl(pane);
    EXPECT_TRUE(IsControlEnabled(text));
    DeactivateControl(pane);
    EXPECT_FALSE(IsControlActive(text));
}

TEST_F(ToolboxTest, EmbedControlMovesASubtreeBetweenWindows)
{
    WindowRef a = MakeWindow();
    WindowRef b = MakeWindow("Sheet");
    ControlRef pane = HarnessFindControl(a, 'UseR', 1000);
    ControlRef rootB = NULL;
    ASSERT_EQ(noErr, GetRootControl(b, &rootB));
    // The whole subtree changes windows with the pane: the text two levels below is no longer
    // found in the first window, is found in the second, and names the second as its owner.
    ASSERT_EQ(noErr, EmbedControl(pane, rootB));
    EXPECT_EQ(nullptr, HarnessFindControl(a, 'Test', 3));
    ControlRef text = HarnessFindControl(b, 'Test', 3);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(b, GetControlOwner(text));
    ControlRef parent = NULL;
    GetSuperControl(pane, &parent);
    EXPECT_EQ(rootB, parent);

    // A container cannot go into itself or its own contents, nor into a
    // control that takes no sub-controls; the root goes nowhere.
    ControlRef group = HarnessFindControl(b, 'Grup', 1);
    // The group box is inside the pane, so this would close a circle in the tree and no walk up or
    // down would end.
    EXPECT_EQ(errCantEmbedIntoSelf, EmbedControl(pane, group));
    EXPECT_EQ(errCantEmbedIntoSelf, EmbedControl(pane, pane));
    EXPECT_EQ(errControlIsNotEmbedder, EmbedControl(HarnessFindControl(b, 'ok  ', 0), text));
    EXPECT_EQ(errCantEmbedRoot, EmbedControl(rootB, pane));

    // The default button leaves with its window's tree and is forgotten.
    ControlRef ok = HarnessFindControl(a, 'ok  ', 0);
    // The pane is in the second window by now, so the button leaves the first one. A window must
    // not keep a default button that is not in it, as that would point to a control it no longer
    // owns.
    ASSERT_EQ(noErr, EmbedControl(ok, pane));
    ControlRef defaultButton = (ControlRef)1;
    GetWindowDefaultButton(a, &defaultButton);
    EXPECT_EQ(nullptr, defaultButton);

    // Disposing of the window disposes of what was moved out of it only once.
    DisposeWindow(a);
    // The moved text belongs to the second window, so it has to be the same control as before when
    // the first one is gone.
    EXPECT_EQ(text, HarnessFindControl(b, 'Test', 3));
}

TEST_F(ToolboxTest, MoveControlCarriesTheSubControls)
{
    WindowRef w = MakeWindow();
    ControlRef group = HarnessFindControl(w, 'Grup', 1);  // 110 10 190 260
    ControlRef text = HarnessFindControl(w, 'Test', 3);   // 120 20 136 200
    // The arguments are the new left and top, in that order. The group goes from top 110, left 10
    // to top 10, left 50, that is up by 100 and right by 40. The text moves by the same distance:
    // 120 20 136 200 becomes 20 60 36 240.
    MoveControl(group, 50, 10);
    Rect r;
    GetControlBounds(text, &r);
    EXPECT_EQ(20, r.top);
    EXPECT_EQ(60, r.left);
    EXPECT_EQ(36, r.bottom);
    EXPECT_EQ(240, r.right);
}

TEST_F(ToolboxTest, ReferencesArePointerSized)
{
    WindowRef w = MakeWindow();
    ControlRef box = HarnessFindControl(w, 'Test', 1);
    // The value needs more than 32 bits, so a reference kept in a 32-bit integer would not come
    // back the same.
    void* far = (void*)(uintptr_t)0x123456789abcULL;
    SetControlReference(box, far);
    EXPECT_EQ(far, GetControlReference(box));
}

TEST_F(ToolboxTest, ControlDataKeepsBytesByTag)
{
    WindowRef w = MakeWindow();
    ControlRef text = HarnessFindControl(w, 'Test', 3);
    ControlFontStyleRec style = {};
    Size size = 0;
    // A style that has not been set can be read too: the call succeeds with the full size and no
    // flags set.
    ASSERT_EQ(noErr, GetControlData(text, 0, kControlFontStyleTag, sizeof(style), &style, &size));
    EXPECT_EQ((Size)sizeof(style), size);
    EXPECT_EQ(0, style.flags);
    style.flags = kControlUseSizeMask;
    style.size = 10;
    // This call and GetControlData with the font style tag reach the same record, so what one
    // stores the other must return.
    ASSERT_EQ(noErr, SetControlFontStyle(text, &style));
    ControlFontStyleRec back = {};
    ASSERT_EQ(noErr, GetControlData(text, 0, kControlFontStyleTag, sizeof(back), &back, NULL));
    EXPECT_EQ(10, back.size);
    // The size has to be that of the record; four bytes are refused and do not overwrite a part of
    // it.
    EXPECT_EQ(errDataSizeMismatch, SetControlData(text, 0, kControlFontStyleTag, 4, &style));
    UInt32 x = 0;
    EXPECT_EQ(errDataNotSupported, GetControlData(text, 0, 'nope', sizeof(x), &x, NULL));
}

// ---- events -------------------------------------------------------------------

struct Recorder {
    // The names in the order in which the handlers ran. All handlers of a test write to one
    // recorder, so the list shows the path of the event.
    std::vector<std::string> calls;
};

// Handed to a handler as its user data. The handler reads it through the pointer at each call, so
// a test can change answer and callNext between two dispatches without installing it again. It has
// to live as long as the handler is installed.
struct HandlerSpec {
    Recorder* recorder;
    std::string name;
    OSStatus answer;
    bool callNext;
};

// Writes its name on entry and, if it calls on, a second entry with the result of the rest of the
// chain. It then returns its own answer, whatever the rest said.
OSStatus RecordingHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    HandlerSpec* spec = static_cast<HandlerSpec*>(data);
    spec->recorder->calls.push_back(spec->name);
    if (spec->callNext) {
        OSStatus next = CallNextEventHandler(call, event);
        spec->recorder->calls.push_back(spec->name + " after " + std::to_string(next));
    }
    return spec->answer;
}

// A class and a kind made up for these tests, so that the events do not mean anything else to the
// toolbox.
const EventTypeSpec kCustom = { 'Tst1', 'Knd1' };

// The caller owns the event and has to release it. It can be sent several times before that.
EventRef MakeCustomEvent()
{
    EventRef e = NULL;
    CreateEvent(NULL, kCustom.eventClass, kCustom.eventKind, GetCurrentEventTime(), kEventAttributeUserEvent, &e);
    return e;
}

// The text lies in the group box, which lies in the pane, so an event sent to the text goes
// through text, group, pane, window and application. Two handlers on the text show the order
// within one target.
TEST_F(ToolboxTest, DispatchRunsNewestFirstAndPassesUpWhileNotHandled)
{
    WindowRef w = MakeWindow();
    ControlRef group = HarnessFindControl(w, 'Grup', 1);
    ControlRef text = HarnessFindControl(w, 'Test', 3);
    ControlRef pane = HarnessFindControl(w, 'UseR', 1000);
    Recorder r;
    HandlerSpec specs[] = {
        { &r, "text old", eventNotHandledErr, false }, { &r, "text new", eventNotHandledErr, false },
        { &r, "group", eventNotHandledErr, false },    { &r, "pane", eventNotHandledErr, false },
        { &r, "window", eventNotHandledErr, false },   { &r, "application", eventNotHandledErr, false },
    };
    // Parallel to specs: entry i is the target for handler i. The first two are the same control,
    // and "text new" is installed after "text old".
    EventTargetRef targets[] = { GetControlEventTarget(text), GetControlEventTarget(text), GetControlEventTarget(group),
                                 GetControlEventTarget(pane), GetWindowEventTarget(w),     GetApplicationEventTarget() };
    EventHandlerRef refs[6];
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(noErr, InstallEventHandler(targets[i], RecordingHandler, 1, &kCustom, &specs[i], &refs[i]));

    EventRef e = MakeCustomEvent();
    EXPECT_EQ(eventNotHandledErr, SendEventToEventTarget(e, GetControlEventTarget(text)));
    EXPECT_EQ((std::vector<std::string>{ "text new", "text old", "group", "pane", "window", "application" }), r.calls);

    // A handler that answers anything else ends the dispatch.
    r.calls.clear();
    // The pane answers noErr from here on, so the window and the application above it hear nothing
    // and the sender gets noErr.
    specs[3].answer = noErr;
    EXPECT_EQ(noErr, SendEventToEventTarget(e, GetControlEventTarget(text)));
    EXPECT_EQ((std::vector<std::string>{ "text new", "text old", "group", "pane" }), r.calls);

    // Sent to the window, the event starts there.
    r.calls.clear();
    SendEventToEventTarget(e, GetWindowEventTarget(w));
    EXPECT_EQ((std::vector<std::string>{ "window", "application" }), r.calls);

    // CallNextEventHandler runs the rest of the chain and returns its answer.
    r.calls.clear();
    // The newest handler first runs the others from inside itself. The pane still answers noErr,
    // so the entry reads "after 0"; the sender gets 7, the answer of the outer handler.
    specs[1].callNext = true;
    specs[1].answer = 7;
    EXPECT_EQ(7, SendEventToEventTarget(e, GetControlEventTarget(text)));
    EXPECT_EQ((std::vector<std::string>{ "text new", "text old", "group", "pane", "text new after 0" }), r.calls);

    // Removed handlers are not called; other event types do not reach them.
    r.calls.clear();
    specs[1].callNext = false;
    specs[1].answer = eventNotHandledErr;
    specs[3].answer = eventNotHandledErr;
    // Takes out 0, 2 and 4: the older text handler, the group and the window. One handler is left
    // on the text, one on the pane and one on the application.
    for (int i = 0; i < 6; i += 2)
        RemoveEventHandler(refs[i]);
    SendEventToEventTarget(e, GetControlEventTarget(text));
    EXPECT_EQ((std::vector<std::string>{ "text new", "pane", "application" }), r.calls);
    ReleaseEvent(e);

    r.calls.clear();
    // A command has another class and kind than kCustom, so it passes all remaining handlers by
    // and comes back as not handled.
    EXPECT_EQ(eventNotHandledErr, HarnessSendCommand(GetControlEventTarget(text), 'abcd', 0));
    EXPECT_TRUE(r.calls.empty());
    // The rest has to go before the function ends, because specs is a local. The handler on the
    // application would outlive the window otherwise.
    for (int i = 1; i < 6; i += 2)
        RemoveEventHandler(refs[i]);
}

// User data for RemoveMyself. InstallEventHandler gets the address of the whole struct and fills
// in ref, so the handler can find its own registration.
struct SelfRemover {
    EventHandlerRef ref = NULL;
    int calls = 0;
};

// Ends its own registration while the toolbox is still running it. It answers not handled, so the
// dispatch has to find its way on from a handler that is no longer there.
OSStatus RemoveMyself(EventHandlerCallRef, EventRef, void* data)
{
    SelfRemover* s = static_cast<SelfRemover*>(data);
    ++s->calls;
    RemoveEventHandler(s->ref);
    return eventNotHandledErr;
}

// Takes the window from a parameter of the event and disposes of it in the middle of the dispatch.
OSStatus DisposeOwnWindow(EventHandlerCallRef, EventRef event, void*)
{
    WindowRef w = NULL;
    GetEventParameter(event, 'wind', typeWindowRef, NULL, sizeof(w), NULL, &w);
    DisposeWindow(w);
    return eventNotHandledErr;
}

TEST_F(ToolboxTest, HandlersMayRemoveThemselvesAndDisposeTheirWindowDuringDispatch)
{
    WindowRef w = MakeWindow();
    ControlRef box = HarnessFindControl(w, 'Test', 1);
    SelfRemover first, second;
    InstallEventHandler(GetControlEventTarget(box), RemoveMyself, 1, &kCustom, &first, &first.ref);
    EventHandlerRef disposer = NULL;
    InstallEventHandler(GetWindowEventTarget(w), DisposeOwnWindow, 1, &kCustom, NULL, &disposer);
    // Installed last, so it runs before the disposer on the same window. The event then goes
    // through three changes: the box loses its handler, the window loses its newest one, and then
    // the window itself disappears.
    InstallEventHandler(GetWindowEventTarget(w), RemoveMyself, 1, &kCustom, &second, &second.ref);
    EventRef e = MakeCustomEvent();
    SetEventParameter(e, 'wind', typeWindowRef, sizeof(w), &w);
    EXPECT_EQ(eventNotHandledErr, SendEventToEventTarget(e, GetControlEventTarget(box)));
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(1, second.calls);
    EXPECT_EQ(0u, HarnessGetOpenWindows(NULL, 0, false));
    ReleaseEvent(e);
    // The window took its handlers with it: removing one now is refused.
    EXPECT_EQ(paramErr, RemoveEventHandler(disposer));
    // This one has removed itself already, so a second removal is refused, just as one for a
    // window that is gone.
    EXPECT_EQ(paramErr, RemoveEventHandler(second.ref));
}

TEST(EventParameters, AreTypedAndSizedBySizeof)
{
    static_assert(sizeof(HICommand) == 24, "HICommand with a 64-bit menu reference");
    EventRef e = NULL;
    // The time is given here instead of being taken from the clock. 12.5 is exact in binary, so
    // the value read back can be compared for equality.
    ASSERT_EQ(noErr, CreateEvent(NULL, kEventClassCommand, kEventCommandProcess, 12.5, kEventAttributeUserEvent, &e));
    EXPECT_EQ((EventClass)kEventClassCommand, GetEventClass(e));
    EXPECT_EQ((EventKind)kEventCommandProcess, GetEventKind(e));
    EXPECT_EQ(12.5, GetEventTime(e));
    HICommand command = {};
    command.attributes = 100;
    command.commandID = 'tApp';
    ASSERT_EQ(noErr, SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof(command), &command));
    UInt32 code = 8;
    SetEventParameter(e, 'kcod', typeUInt32, sizeof(code), &code);

    HICommand back = {};
    EventParamType type = 0;
    ByteCount size = 0;
    // The call also reports the type and the size of what is stored, which a reader needs if it
    // asks with a wild card or does not know the length.
    ASSERT_EQ(noErr, GetEventParameter(e, kEventParamDirectObject, typeHICommand, &type, sizeof(back), &size, &back));
    EXPECT_EQ((UInt32)'tApp', back.commandID);
    EXPECT_EQ(100u, back.attributes);
    EXPECT_EQ((EventParamType)typeHICommand, type);
    EXPECT_EQ((ByteCount)sizeof(HICommand), size);

    // A wrong type and a missing name are different errors. Types have to match by name, not by
    // size: a UInt32 is not handed out as an SInt32. The wild card accepts whatever is stored.
    struct Read {
        EventParamName name;
        EventParamType type;
        OSStatus status;
    } reads[] = {
        { kEventParamDirectObject, typeUInt32, errAEWrongDataType },
        { 'kcod', typeSInt32, errAEWrongDataType },
        { 'kcod', typeUInt32, noErr },
        { 'kcod', typeWildCard, noErr },
        { 'kerc', typeUInt32, eventParameterNotFoundErr },
    };
    for (const Read& r : reads) {
        UInt32 value = 0;
        EXPECT_EQ(r.status, GetEventParameter(e, r.name, r.type, NULL, sizeof(value), NULL, &value));
        if (r.status == noErr) {
            EXPECT_EQ(8u, value);
        }
    }
    // A short buffer takes only what fits.
    UInt16 half = 0xFFFF;
    EXPECT_EQ(noErr, GetEventParameter(e, 'kcod', typeUInt32, NULL, sizeof(half), &size, &half));
    // The size is that of the stored parameter, 4, not the 2 bytes that fitted, so a caller can
    // see that something was left out.
    EXPECT_EQ(4u, size);

    // RetainEvent returns the event it was given. The count goes from 1 to 2, so two releases
    // follow.
    EXPECT_EQ(2u, GetEventRetainCount(RetainEvent(e)));
    ReleaseEvent(e);
    ReleaseEvent(e);
}

// ---- the queue and the run loop ------------------------------------------

struct Delivery {
    std::vector<UInt32> commands;
    std::vector<bool> onMainThread;
};

// Notes the command and answers not handled, so the event goes on to the handlers above and
// several recorders can see the same command.
OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* data)
{
    Delivery* d = static_cast<Delivery*>(data);
    HICommand command = {};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) == noErr)
        d->commands.push_back(command.commandID);
    return eventNotHandledErr;
}

// Makes a command event and puts it in the main queue. With a window the event carries its target
// as a parameter, and delivery goes there; with NULL it has none.
void PostCommand(WindowRef w, UInt32 commandID, EventPriority priority)
{
    EventRef e = NULL;
    CreateEvent(NULL, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeUserEvent, &e);
    HICommand command = {};
    command.commandID = commandID;
    SetEventParameter(e, kEventParamDirectObject, typeHICommand, sizeof(command), &command);
    if (w != NULL) {
        EventTargetRef target = GetWindowEventTarget(w);
        SetEventParameter(e, kEventParamPostTarget, typeEventTargetRef, sizeof(target), &target);
    }
    PostEventToQueue(GetMainEventQueue(), e, priority);
    // The queue holds its own reference to a posted event, so the one from CreateEvent can be
    // given up here, long before the event is delivered.
    ReleaseEvent(e);
}

// The condition for HarnessPumpUntil. Three is the number of commands the worker posts.
Boolean HasCommands(void* data)
{
    return static_cast<Delivery*>(data)->commands.size() >= 3;
}

TEST_F(ToolboxTest, EventsPostedFromAWorkerReachTheirTargetOnThePump)
{
    WindowRef w = MakeWindow();
    Delivery toWindow, toApplication;
    const EventTypeSpec command = { kEventClassCommand, kEventCommandProcess };
    InstallWindowEventHandler(w, RecordCommand, 1, &command, &toWindow, NULL);
    EventHandlerRef appHandler = NULL;
    InstallApplicationEventHandler(RecordCommand, 1, &command, &toApplication, &appHandler);

    // The worker just posts; the handlers run in the pump on this thread. The lists are therefore
    // filled and read by one thread and need no lock.
    std::thread worker([w] {
        PostCommand(w, 'NVFe', kEventPriorityHigh);
        PostCommand(w, 'IPcm', kEventPriorityHigh);
        PostCommand(w, 'IPcb', kEventPriorityHigh);
        // Wakes a pump that is already waiting for something to do.
        CFRunLoopWakeUp(CFRunLoopGetMain());
    });
    // Returns false if the condition is not met within 10 seconds, so a lost event makes the test
    // fail instead of hanging.
    EXPECT_TRUE(HarnessPumpUntil(HasCommands, &toWindow, 10.0));
    worker.join();
    // The three events have the same priority, so they must arrive in the order of posting.
    EXPECT_EQ((std::vector<UInt32>{ 'NVFe', 'IPcm', 'IPcb' }), toWindow.commands);
    // The window's events pass on to the application like any others.
    EXPECT_EQ(3u, toApplication.commands.size());
    // The handler on the application does not go away with a window, and its data is a local of
    // this test.
    RemoveEventHandler(appHandler);
}

TEST_F(ToolboxTest, HigherPrioritiesComeFirstAndDeadTargetsAreDropped)
{
    WindowRef w = MakeWindow();
    WindowRef gone = MakeWindow();
    Delivery d;
    const EventTypeSpec command = { kEventClassCommand, kEventCommandProcess };
    InstallWindowEventHandler(w, RecordCommand, 1, &command, &d, NULL);
    PostCommand(w, 'low ', kEventPriorityLow);
    PostCommand(w, 'std1', kEventPriorityStandard);
    PostCommand(gone, 'gone', kEventPriorityHigh);
    PostCommand(w, 'hig1', kEventPriorityHigh);
    PostCommand(w, 'std2', kEventPriorityStandard);
    EXPECT_EQ(5u, GetNumEventsInQueue(GetMainEventQueue()));
    // The count keeps running from test to test, so it is compared as a difference.
    UInt32 dropped = HarnessDroppedEventCount();
    // The window goes while an event for it is in the queue. The event stays there, as the pump
    // still counts five; it is dropped when its turn comes.
    DisposeWindow(gone);
    EXPECT_EQ(5u, HarnessPumpOnce());
    // The high priority event overtakes the two posted before it, the standard ones keep their
    // order, and the low one, posted first, comes last.
    EXPECT_EQ((std::vector<UInt32>{ 'hig1', 'std1', 'std2', 'low ' }), d.commands);
    EXPECT_EQ(dropped + 1, HarnessDroppedEventCount());
    EXPECT_EQ(0u, GetNumEventsInQueue(GetMainEventQueue()));

    EventRef e = MakeCustomEvent();
    EXPECT_EQ(noErr, PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard));
    // An event can be in the queue once at a time. The attempt after it uses 3, which is none of
    // the priorities, and is refused with another error.
    EXPECT_EQ(eventAlreadyPostedErr, PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard));
    EXPECT_EQ(paramErr, PostEventToQueue(GetMainEventQueue(), e, 3));
    ReleaseEvent(e);
    // Takes the remaining event out of the queue.
    HarnessPumpOnce();
}

// Counts what the run loop does with a source. The two plain counters follow the references to
// this object that the source holds: one when it is made, given back when it is invalidated.
struct SourceState {
    std::atomic<int> performed{ 0 };
    int retained = 0;
    int released = 0;
};

void Perform(void* info)
{
    ++static_cast<SourceState*>(info)->performed;
}

// The source stores the pointer returned here, so it has to be passed through. The cast drops the
// const of the callback type to reach the counter.
const void* RetainInfo(const void* info)
{
    ++static_cast<SourceState*>((void*)info)->retained;
    return info;
}

void ReleaseInfo(const void* info)
{
    ++static_cast<SourceState*>((void*)info)->released;
}

// The condition for HarnessPumpUntil: true as soon as the source has run once.
Boolean Performed(void* info)
{
    return static_cast<SourceState*>(info)->performed > 0;
}

TEST(RunLoop, SignalledSourceIsPerformedByThePumpOnTheMainThread)
{
    SourceState state;
    CFRunLoopSourceContext context = {};
    context.info = &state;
    context.retain = RetainInfo;
    context.release = ReleaseInfo;
    context.perform = Perform;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(NULL, 0, &context);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(CFRunLoopGetMain(), CFRunLoopGetCurrent());
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes);
    CFRelease(source);  // the run loop keeps it
    EXPECT_TRUE(CFRunLoopContainsSource(CFRunLoopGetMain(), source, kCFRunLoopCommonModes));

    // Adding a source does not run it. The pump has to pass it by until somebody signals it.
    HarnessPumpOnce();
    EXPECT_EQ(0, state.performed.load());  // not signalled yet

    // The worker has a run loop of its own, so it names the main one. The signal only marks the
    // source; the wake-up is what makes a waiting loop look at it.
    std::thread worker([source] {
        EXPECT_NE(CFRunLoopGetMain(), CFRunLoopGetCurrent());
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(CFRunLoopGetMain());
    });
    EXPECT_TRUE(HarnessPumpUntil(Performed, &state, 10.0));
    worker.join();
    EXPECT_EQ(1, state.performed.load());

    // Running the source uses up the signal, so another turn of the pump does not run it again.
    HarnessPumpOnce();
    EXPECT_EQ(1, state.performed.load());  // one signal, one perform

    CFRunLoopSourceSignal(source);
    // The info was retained once when the source was made and has to be released once now, so that
    // its owner can let go of it. The test must not use source after this, as the loop held the
    // last reference.
    CFRunLoopSourceInvalidate(source);  // drops the loop's reference too
    EXPECT_EQ(1, state.retained);
    EXPECT_EQ(1, state.released);

    // Creating a source from a version 1 context is refused; sources that are signalled by hand
    // use version 0.
    CFRunLoopSourceContext version1 = {};
    version1.version = 1;
    EXPECT_EQ(nullptr, CFRunLoopSourceCreate(NULL, 0, &version1));
}

// ---- the click sequence ------------------------------------------------------

struct ClickLog {
    std::vector<std::string> events;
    // The control whose value is noted when the tracking has ended. It has to be set before
    // callNextOnClick is turned on.
    ControlRef watched = NULL;
    bool consumeClick = false;
    // Tested before consumeClick, so it decides if both are set.
    bool callNextOnClick = false;
};

// Turns each event into one line of text. A control event shows the id and the value of the
// control at that moment, so the list also tells whether a value changed before or after the
// event.
OSStatus LogControlEvents(EventHandlerCallRef call, EventRef event, void* data)
{
    ClickLog* log = static_cast<ClickLog*>(data);
    std::string entry;
    if (GetEventClass(event) == kEventClassCommand) {
        HICommand command = {};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command);
        // Takes the command apart from the highest byte down, which is the order in which a
        // four-character literal is read: 'alig' gives "alig".
        char code[5] = { (char)(command.commandID >> 24), (char)(command.commandID >> 16), (char)(command.commandID >> 8),
                         (char)command.commandID, 0 };
        entry = std::string("command ") + code;
    } else {
        ControlRef c = NULL;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(c), NULL, &c);
        ControlID id = {};
        GetControlID(c, &id);
        entry = (GetEventKind(event) == kEventControlClick ? "click " : "hit ") + std::to_string(id.id) + " value " +
                std::to_string(GetControl32BitValue(c));
        if (GetEventKind(event) == kEventControlClick && log->callNextOnClick) {
            // Written before calling on, so that the entries made inside CallNextEventHandler, the
            // hit and the command, stand between the click and "after tracking".
            log->events.push_back(entry);
            OSStatus next = CallNextEventHandler(call, event);
            log->events.push_back("after tracking " + std::to_string(next) + " value " +
                                  std::to_string(GetControl32BitValue(log->watched)));
            return noErr;
        }
        // Answering noErr ends the dispatch at the click, so the tracking that would change the
        // value does not take place.
        if (GetEventKind(event) == kEventControlClick && log->consumeClick) {
            log->events.push_back(entry);
            return noErr;
        }
    }
    log->events.push_back(entry);
    return eventNotHandledErr;
}

// The three stages of a click in the order in which they are expected. The handlers are installed
// with the count 3.
const EventTypeSpec kControlEvents[] = {
    { kEventClassControl, kEventControlClick },
    { kEventClassControl, kEventControlHit },
    { kEventClassCommand, kEventCommandProcess },
};

TEST_F(ToolboxTest, ClickOnACheckBoxTogglesItThenHitsThenCommands)
{
    WindowRef w = MakeWindow();
    ControlRef box = HarnessFindControl(w, 'Test', 1);  // value 1, command 'alig'
    ClickLog log;
    log.watched = box;
    InstallWindowEventHandler(w, LogControlEvents, 3, kControlEvents, &log, NULL);

    EXPECT_EQ(noErr, HarnessClickControl(box));
    // The value is still 1 at the click and already 0 at the hit: the box toggles between the two,
    // and the command is sent last.
    EXPECT_EQ((std::vector<std::string>{ "click 1 value 1", "hit 1 value 0", "command alig" }), log.events);
    EXPECT_EQ(0, GetControl32BitValue(box));

    // A handler that consumes the click stops everything the toolbox does.
    log.events.clear();
    log.consumeClick = true;
    // The harness still reports noErr: the click was delivered, even though the box did not
    // change.
    EXPECT_EQ(noErr, HarnessClickControl(box));
    EXPECT_EQ((std::vector<std::string>{ "click 1 value 0" }), log.events);
    EXPECT_EQ(0, GetControl32BitValue(box));

    // Passing the click on runs the tracking inside CallNextEventHandler.
    log.events.clear();
    log.consumeClick = false;
    log.callNextOnClick = true;
    EXPECT_EQ(noErr, HarnessClickControl(box));
    // Tracking starts from 0 this time and sets the value to 1. By the time the call returns, the
    // hit and the command have been sent and the handler can read the new value.
    EXPECT_EQ((std::vector<std::string>{ "click 1 value 0", "hit 1 value 1", "command alig", "after tracking 0 value 1" }),
              log.events);

    // Hidden or disabled controls cannot be clicked.
    log.events.clear();
    // The box lies in this pane, so it is disabled through its embedder; the second control tried
    // is the one that is hidden in the NIB. In both cases no event is sent.
    DisableControl(HarnessFindControl(w, 'UseR', 1000));
    EXPECT_EQ(errControlHiddenOrDisabled, HarnessClickControl(box));
    EXPECT_EQ(errControlHiddenOrDisabled, HarnessClickControl(HarnessFindControl(w, 'Test', 5)));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ToolboxTest, ClickOnARadioButtonMakesItTheGroupsChoice)
{
    WindowRef w = MakeWindow();
    ControlRef group = HarnessFindControl(w, 'Test', 2);  // value 2, command 'unit'
    ClickLog log;
    InstallControlEventHandler(group, LogControlEvents, 3, kControlEvents, &log, NULL);
    ControlRef third = NULL;
    GetIndexedSubControl(group, 3, &third);
    EXPECT_EQ(noErr, HarnessClickControl(third));
    // The click reaches the group as the radio's embedder; the hit names the group.
    EXPECT_EQ((std::vector<std::string>{ "click 0 value 0", "hit 2 value 3", "command unit" }), log.events);
    EXPECT_EQ(3, GetControl32BitValue(group));
    for (UInt16 i = 1; i <= 3; ++i) {
        ControlRef radio = NULL;
        GetIndexedSubControl(group, i, &radio);
        EXPECT_EQ(i == 3 ? 1 : 0, GetControl32BitValue(radio)) << i;
    }
    // Items count from 1, so 4 is outside a group of three and is refused.
    EXPECT_EQ(noErr, HarnessSelectItem(group, 1));
    EXPECT_EQ(1, GetControl32BitValue(group));
    EXPECT_EQ(paramErr, HarnessSelectItem(group, 4));

    // Setting the value from the program has to move the mark as well: the second radio becomes
    // the chosen one without any click.
    SetControl32BitValue(group, 2);
    ControlRef second = NULL;
    GetIndexedSubControl(group, 2, &second);
    EXPECT_EQ(1, GetControl32BitValue(second));
}

TEST_F(ToolboxTest, ChoosingAPopupItemClicksItThenSetsTheValueAndSendsItsCommand)
{
    WindowRef w = MakeWindow();
    ControlRef popup = HarnessFindControl(w, 'Cntl', 103);
    ClickLog log;
    log.watched = popup;
    InstallWindowEventHandler(w, LogControlEvents, 3, kControlEvents, &log, NULL);
    // The click on the popup comes first, with the old value; its tracking
    // is the menu, from which the item is picked.
    EXPECT_EQ(noErr, HarnessSelectItem(popup, 3));
    EXPECT_EQ((std::vector<std::string>{ "click 103 value 1", "hit 103 value 3", "command Brit" }), log.events);
    // 0 is below the first item and is refused.
    EXPECT_EQ(paramErr, HarnessSelectItem(popup, 0));

    // Passing the click on: the choice happens inside CallNextEventHandler.
    log.events.clear();
    log.callNextOnClick = true;
    EXPECT_EQ(noErr, HarnessSelectItem(popup, 2));
    EXPECT_EQ((std::vector<std::string>{ "click 103 value 3", "hit 103 value 2", "command Brit", "after tracking 0 value 2" }),
              log.events);

    // A handler that consumes the click: no menu, no choice; a later plain
    // click chooses nothing either.
    log.events.clear();
    log.callNextOnClick = false;
    log.consumeClick = true;
    // The call succeeds although nothing was chosen, because the click itself was delivered.
    // Whether the choice was made has to be read from the value, which is still 2.
    EXPECT_EQ(noErr, HarnessSelectItem(popup, 1));
    EXPECT_EQ((std::vector<std::string>{ "click 103 value 2" }), log.events);
    EXPECT_EQ(2, GetControl32BitValue(popup));
    log.events.clear();
    log.consumeClick = false;
    // The item asked for in the consumed attempt, 1, must not be left over for this click. The
    // value stays 2, although the hit and the command are sent as usual.
    EXPECT_EQ(noErr, HarnessClickControl(popup));
    EXPECT_EQ(2, GetControl32BitValue(popup));
    EXPECT_EQ((std::vector<std::string>{ "click 103 value 2", "hit 103 value 2", "command Brit" }), log.events);
}

// ---- the machine -------------------------------------------------------------

TEST(Machine, BeepsAreCountedAndTheClockIsVirtual)
{
    // Clears what other tests have left, since this test does not use the fixture.
    HarnessTakeBeepCount();
    SysBeep(1);
    // The argument is different, but each call counts as one beep. HarnessBeepCount reads the
    // count and leaves it; HarnessTakeBeepCount reads it and sets it to zero.
    SysBeep(30);
    EXPECT_EQ(2u, HarnessBeepCount());
    EXPECT_EQ(2u, HarnessTakeBeepCount());
    EXPECT_EQ(0u, HarnessBeepCount());

    EventTime before = GetCurrentEventTime();
    // Two milliseconds of real time pass without moving the event clock. It moves when it is told
    // to, so tests with times do not depend on the speed of the machine.
    usleep(2000);
    EXPECT_EQ(before, GetCurrentEventTime());
    HarnessAdvanceClock(0.5);
    EXPECT_DOUBLE_EQ(before + 0.5, GetCurrentEventTime());
}

}  // namespace
