// Alerts and wait dialogs answered through the harness's modal script: the
// window chosen (sheet or dialog), the texts and buttons, OK, Cancel and
// 'canc', every alert text of the bundles wrapped whole inside its alert,
// validation that keeps a dialog open, and the progress dialog following
// progress events posted by a worker.
#include <gtest/gtest.h>

#include "CustomCarbonEvent.h"
#include "DialogTestBundle.h"
#include "PDEBundle.h"
#include "ProgressHandler.h"
#include "UI_NUVAlert.h"
#include "UI_ProgressDialog.h"

#include <string.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Scripted modal actions are queued before a call that runs a modal loop, and the loop then works
// through the queue in order while the window is up. An observing action copies what is on screen
// into a struct on the test's stack. A command or key press after it ends the loop, so the call
// returns and the answer and the copy can be compared. The order matters: an observer does not
// close anything, so something that does must be queued behind it. The bundle set in PDEBundle is
// shared by the tests, and the fixture puts it back after those that clear it.
const ControlID kOK = { 'ok  ', 0 };
const ControlID kCancel = { 'canc', 0 };

// Common frame of the tests: SetUp needs a test bundle before the body runs, and TearDown checks
// that the script was used up.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogTestEnvironment::SetUp();
        ASSERT_NE(nullptr, DialogTestBundle());
    }
    void TearDown() override
    {
        // An action left over means that a modal loop the test counted on did not run, or ended
        // early. It is checked before the environment is torn down, while the queue still belongs
        // to this test.
        EXPECT_EQ(0u, HarnessScriptedModalActionsLeft());
        DialogTestEnvironment::TearDown();
        // Two tests set the bundle to NULL to make construction fail. Without this line the next
        // test in the process would start with no bundle and get 'canc' for its alerts.
        PDEBundle::InitBundle(DialogTestBundle());
    }
};

// What the user saw when the alert came up.
struct Seen {
    // The starting values stand for "not seen": if the observing action did not run, visible stays
    // false and the class stays 0, so the expectations on a shown alert fail. A size of -1 means
    // that the control's style sets no size of its own.
    WindowClass windowClass = 0;
    WindowRef sheetParent = NULL;
    bool visible = false;
    std::string message, explanation, okTitle;
    bool cancelVisible = false;
    SInt16 messageSize = -1, explanationSize = -1;
};

// Runs inside the alert's modal loop, with context pointing to the caller's Seen. It reads the
// window without answering it.
void Look(WindowRef w, void* context)
{
    Seen* seen = static_cast<Seen*>(context);
    GetWindowClass(w, &seen->windowClass);
    // Other classes have no sheet parent to ask for, so sheetParent stays NULL for them.
    if (seen->windowClass == kSheetWindowClass)
        GetSheetWindowParent(w, &seen->sheetParent);
    seen->visible = IsWindowVisible(w);
    ControlRef message = HarnessFindControl(w, 'alrt', 1);
    ControlRef explanation = HarnessFindControl(w, 'alrt', 2);
    // The marker keeps a control that is absent apart from one that is there with an empty text.
    seen->message = message != NULL ? TextOf(message) : "<none>";
    seen->explanation = explanation != NULL ? TextOf(explanation) : "<none>";
    ControlFontStyleRec style;
    // The size field means something only when its mask bit is set, so an unset size leaves the -1
    // in place instead of copying a stray number.
    if (message != NULL && GetControlData(message, 0, kControlFontStyleTag, sizeof(style), &style, NULL) == noErr &&
        (style.flags & kControlUseSizeMask))
        seen->messageSize = style.size;
    if (explanation != NULL && GetControlData(explanation, 0, kControlFontStyleTag, sizeof(style), &style, NULL) == noErr &&
        (style.flags & kControlUseSizeMask))
        seen->explanationSize = style.size;
    seen->okTitle = TitleOf(HarnessFindControl(w, kOK.signature, kOK.id));
    seen->cancelVisible = IsControlVisible(HarnessFindControl(w, kCancel.signature, kCancel.id));
}

// Answers through the keyboard, so the test also covers that the default button reacts to Return,
// which a command sent directly would bypass.
void PressReturn(WindowRef w, void*)
{
    HarnessPressKey(w, HarnessKeyCharCode("return"));
}

TEST_F(AlertTest, OneLineAlertWithOnlyOKAnswersOK)
{
    // The flags 0x1 and the missing parent decide what is expected below: a movable modal window,
    // no Cancel button, and a message without a font size of its own.
    Seen seen;
    HarnessScriptModalAction(Look, &seen);
    HarnessScriptModalAction(PressReturn, NULL);  // the default button: OK
    // The answer is the command ID of the button as a four-character number, hence the cast on the
    // literal.
    EXPECT_EQ((unsigned long)'ok  ', UI_NUVAlert::TellUser("The server did not answer.", 0x1, NULL));
    EXPECT_EQ((WindowClass)kMovableModalWindowClass, seen.windowClass) << "no parent: a dialog window";
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ("The server did not answer.", seen.message);
    EXPECT_EQ("<none>", seen.explanation);
    EXPECT_EQ("Okay", seen.okTitle) << "the title from the \"Dialogs\" table";
    EXPECT_FALSE(seen.cancelVisible);
    EXPECT_EQ(-1, seen.messageSize);
    EXPECT_EQ(0u, HarnessGetOpenWindows(NULL, 0, false)) << "the alert is gone when TellUser returns";
}

TEST_F(AlertTest, TwoLineAlertBecomesASheetOnAPlainParentButNeverOnASheet)
{
    WindowRef parent = MakeDocumentWindow();
    Seen seen;
    HarnessScriptModalAction(Look, &seen);
    // 'not!' is the Carbon command ID for Cancel. It differs from the signature 'canc' of the
    // Cancel button and from the answer 'canc', which stands for an alert that was not shown.
    HarnessScriptModalCommand('not!');
    CFStringRef message = CFStringCreateWithCString(NULL, "Server error", kCFStringEncodingUTF8);
    CFStringRef explanation = CFStringCreateWithCString(NULL, "The profile is missing.", kCFStringEncodingUTF8);
    // Both strings are handed over to TellUser, which releases them, so the test must not release
    // them afterwards.
    EXPECT_EQ((unsigned long)'not!', UI_NUVAlert::TellUser(message, explanation, 0x300, parent, NULL, NULL));
    EXPECT_EQ((WindowClass)kSheetWindowClass, seen.windowClass);
    EXPECT_EQ(parent, seen.sheetParent);
    EXPECT_EQ("Server error", seen.message);
    EXPECT_EQ("The profile is missing.", seen.explanation);
    EXPECT_EQ(11, seen.messageSize);
    EXPECT_EQ(11, seen.explanationSize);
    EXPECT_TRUE(seen.cancelVisible);

    Rect sheetBounds = { 0, 0, 100, 200 };
    WindowRef sheet = NULL;
    // The second half needs a parent that is itself a sheet, so one is created and shown on the
    // document window first. With it as the parent the alert has to fall back to a dialog window.
    ASSERT_EQ(noErr, CreateNewWindow(kSheetWindowClass, 0, &sheetBounds, &sheet));
    ShowSheetWindow(sheet, parent);
    Seen overSheet;
    HarnessScriptModalAction(Look, &overSheet);
    HarnessScriptModalCommand('ok  ');
    CFStringRef okTitle = CFSTR("Retry");
    // The flags are 0 here, and the given title takes the place of "Okay" from the strings table.
    EXPECT_EQ((unsigned long)'ok  ',
              UI_NUVAlert::TellUser(CFStringCreateWithCString(NULL, "Again?", kCFStringEncodingUTF8), 0, sheet, okTitle));
    EXPECT_EQ((WindowClass)kMovableModalWindowClass, overSheet.windowClass);
    EXPECT_EQ("Retry", overSheet.okTitle) << "a given OK title replaces the standard one";
}

// Three causes are tried: a NULL message as a CFString, a NULL message as a C string, and no
// bundle to load the window from.
TEST_F(AlertTest, AnAlertThatCannotBeBuiltAnswersCancWithoutShowingAnything)
{
    CFStringRef explanation = CFStringCreateWithCString(NULL, "lost", kCFStringEncodingUTF8);
    // The extra retain keeps the string alive so that its count can be read after the call: 1 from
    // creation, 2 after this line, and 1 again once TellUser has released its share. The CFRelease
    // below gives up the last one.
    CFRetain(explanation);
    EXPECT_EQ((unsigned long)'canc', UI_NUVAlert::TellUser((CFStringRef)NULL, explanation, 0, NULL, NULL, NULL));
    EXPECT_EQ(1, CFGetRetainCount(explanation)) << "the explanation handed over is still released";
    CFRelease(explanation);
    EXPECT_EQ((unsigned long)'canc', UI_NUVAlert::TellUser((const char*)NULL, 0, NULL));

    PDEBundle::InitBundle(NULL);
    EXPECT_EQ((unsigned long)'canc', UI_NUVAlert::TellUser("No bundle", "none", 0, NULL));
    // Nothing was scripted in this test, so a loop run by one of the three calls would have been
    // counted here.
    EXPECT_EQ(0u, HarnessUnscriptedModalLoopCount());
}

TEST_F(AlertTest, ALoopThatEndsWithoutAnswerIsACancelNotAnOK)
{
    // Nothing scripted: the harness ends the loop with an error.
    EXPECT_EQ((unsigned long)'not!', UI_NUVAlert::TellUser("Nobody answers", 0, NULL));
    // The single counted loop proves that the alert was really up. Its 'not!' is the same answer
    // as a pressed Cancel, while 'canc' would mean that no alert was built.
    EXPECT_EQ(1u, HarnessUnscriptedModalLoopCount());
}

// ---- every alert text, whole, inside its alert --------------------------------------

// The texts of a strings table of one of the deliverables' bundles (in the
// source tree), each read through the bundle as the plug-in reads it;
// `keys` limits them to those keys (all when empty).
std::vector<std::string> TableTexts(const char* deliverable, const char* table, std::vector<std::string> keys = {})
{
    std::string dir = std::string(NUV_SOURCE_DIR) + "/bundles/" + deliverable;
    // The file is read as plain text just to list its keys. If it cannot be opened, the text and
    // the keys stay empty and an empty list is returned, which the caller must check for.
    std::ifstream in(dir + "/Contents/Resources/English.lproj/" + table + ".strings");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    if (keys.empty()) {
        // A quoted string counts as a key when an equals sign follows it. From the entry "A" =
        // "B"; this takes A, while B is followed by a semicolon and is passed over.
        std::regex entry("\"([^\"]+)\"\\s*=");
        for (std::sregex_iterator it(all.begin(), all.end(), entry), end; it != end; ++it)
            keys.push_back((*it)[1]);
    }
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)dir.data(), (CFIndex)dir.size(), true);
    CFBundleRef bundle = CFBundleCreate(NULL, url);
    CFRelease(url);
    CFStringRef tableName = CFStringCreateWithCString(NULL, table, kCFStringEncodingUTF8);
    std::vector<std::string> texts;
    // The texts come back in the order of the keys, so a caller that names its keys can pick the
    // results by index.
    for (const std::string& key : keys) {
        CFStringRef k = CFStringCreateWithCString(NULL, key.c_str(), kCFStringEncodingUTF8);
        // With NULL as the default value, a missing entry comes back as the key itself. That is
        // what the comparison below relies on to find a key without text.
        CFStringRef value = CFBundleCopyLocalizedString(bundle, k, NULL, tableName);
        std::string utf8 = TakeUtf8(value);
        EXPECT_NE(key, utf8) << deliverable << " " << table << " has no text for " << key;
        texts.push_back(utf8);
        CFRelease(k);
    }
    CFRelease(tableName);
    if (bundle != NULL)
        CFRelease(bundle);
    return texts;
}

// Shared edges count as inside: a box whose right edge is 440 fits an alert 440 wide, and one
// ending at 441 does not.
bool Inside(const Rect& inner, const Rect& outer)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// The comparisons are strict, so neighbours that merely touch do not overlap: with a right edge at
// 100 and the next left edge at 100, the test 100 < 100 fails.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What the alert is asked to show, and the picture's folder.
struct ShownAlert {
    // The caller fills in the texts and the folder. The check counts itself in shown, which stays
    // 0 if TellUser answers without bringing up an alert.
    std::string message, explanation;
    std::string dir;
    int shown = 0;
};

// Paints the alert and checks what it painted: each text shown whole, line
// by line, each line inside its box and every box inside the alert, drawn
// as wide as measured; the texts and buttons do not overlap.
void CheckAlertTexts(WindowRef w, void* context)
{
    ShownAlert* alert = static_cast<ShownAlert*>(context);
    // Counted before the first assertion, because a failed ASSERT returns from this function at
    // once and the caller would otherwise take the alert for one not shown.
    alert->shown++;
    std::string where = "\"" + alert->message + "\" / \"" + alert->explanation + "\"";
    Rect content;
    ASSERT_EQ(noErr, GetWindowBounds(w, kWindowContentRgn, &content));
    // The content bounds are in screen coordinates, while controls and drawn lines are placed
    // relative to the window. Moving the rectangle to 0, 0 makes them comparable: a content area
    // from 100 to 300 becomes 0 to 200.
    Rect window = { 0, 0, (short)(content.bottom - content.top), (short)(content.right - content.left) };
    // NUV_LAYOUT_PICTURES keeps the pictures to look at.
    static int count = 0;
    // With the variable set, the pictures are numbered and stay. Otherwise each alert overwrites
    // the same file in the temporary folder, which the caller deletes at the end.
    const char* keep = getenv("NUV_LAYOUT_PICTURES");
    std::string picture = keep != NULL ? std::string(keep) + "/alert-" + std::to_string(++count) + ".png"
                                       : alert->dir + "/alert.png";
    // This has to come before the text checks, since the lines examined below are those recorded
    // by the rendering.
    ASSERT_EQ(noErr, HarnessRenderWindow(w, picture.c_str())) << where;
    ControlRef message = HarnessFindControl(w, 'alrt', 1);
    ControlRef explanation = HarnessFindControl(w, 'alrt', 2);
    ASSERT_NE(nullptr, message) << where;
    struct Text {
        ControlRef control;
        std::string expected;
    } const texts[] = { { message, alert->message }, { explanation, alert->explanation } };
    for (const Text& t : texts) {
        if (t.control == NULL || t.expected.empty())
            continue;
        EXPECT_TRUE(Inside(BoundsOf(t.control), window)) << where << ": the text box leaves the alert";
        std::string shown;
        // The record covers the whole window, button titles included, so lines of other controls
        // are skipped.
        for (UInt32 i = 0; i < HarnessRenderedTextCount(w); ++i) {
            HarnessRenderedText line;
            ASSERT_TRUE(HarnessGetRenderedText(w, i, &line));
            if (line.control != t.control)
                continue;
            // Wrapped lines are joined with one blank, which restores the text if it was broken at
            // blanks: "The server" and "did not answer." give "The server did not answer." again.
            // A lost line, or a word split as "ser" and "ver", makes the comparison after the loop
            // fail.
            shown += (shown.empty() ? "" : " ") + std::string(line.text);
            EXPECT_TRUE(Inside(line.extent, line.box)) << where << ": the line \"" << line.text << "\" is cut";
            EXPECT_TRUE(Inside(line.box, window)) << where;
            EXPECT_EQ(line.measuredWidth, line.drawnWidth) << where << ": \"" << line.text << "\"";
        }
        EXPECT_EQ(t.expected, shown) << where;
    }
    // Nothing covers another: texts and the buttons shown.
    std::vector<ControlRef> shownControls = { message };
    if (explanation != NULL)
        shownControls.push_back(explanation);
    for (OSType button : { (OSType)'ok  ', (OSType)'canc' }) {
        ControlRef c = HarnessFindControl(w, button, 0);
        // A hidden Cancel button still has bounds but covers nothing the user sees, so it is left
        // out.
        if (c != NULL && IsControlVisible(c)) {
            EXPECT_TRUE(Inside(BoundsOf(c), window)) << where << ": a button leaves the alert";
            shownControls.push_back(c);
        }
    }
    // Starting j behind i compares each pair once and no control with itself. Two texts and two
    // buttons make six pairs.
    for (size_t i = 0; i < shownControls.size(); ++i)
        for (size_t j = i + 1; j < shownControls.size(); ++j)
            EXPECT_FALSE(Overlap(BoundsOf(shownControls[i]), BoundsOf(shownControls[j]))) << where;
}

// Every text the deliverables' alerts can show: the colour pane's error
// texts, alone (over the pane, or over nothing) and as the explanation
// below the server error (the expert sheet's form), and the address
// dialog's messages with their explanation in the small font (over the
// dialog, a sheet); and a message far longer than the alert's box, for
// which the alert grows.
TEST_F(AlertTest, EveryAlertTextIsShownWholeInsideItsAlert)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char dir[] = "/tmp/nuv-alerts-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    std::vector<std::string> errors = TableTexts("TonalisPlugin", "TonalisErr");
    // Guards against a table that was not found or not parsed, with which the loop below would
    // pass after showing hardly anything.
    ASSERT_GT(errors.size(), 20u);
    const std::string serverError = TableTexts("TonalisPlugin", "TonalisErr", { "kTonalisServerErr" })[0];
    std::vector<std::pair<std::string, std::string>> addressTexts;
    for (const char* deliverable : { "TonalisPlugin", "PrinterInfoPlugin" }) {
        // The order of these keys fixes the indexes: 0 and 1 are the two messages, 2 is the
        // explanation both share.
        std::vector<std::string> bidi =
            TableTexts(deliverable, "BidiStrings", { "INVALID_IP_ADDRESS", "IP_NOT_CONFIG", "PRESS_OKAY" });
        addressTexts.push_back({ bidi[0], bidi[2] });
        addressTexts.push_back({ bidi[1], bidi[2] });
    }
    // The finished text is 603 characters long: 68 here, six times 89 from the loop, and the full
    // stop.
    std::string longText = "The colour settings could not be read from the print server, because";
    for (int i = 0; i < 6; ++i)
        longText += " the print server answered with a colour list that does not match the printer description";
    longText += ".";

    WindowRef pane = MakeDocumentWindow();
    Rect sheetBounds = { 0, 0, 210, 440 };
    WindowRef sheet = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kSheetWindowClass, 0, &sheetBounds, &sheet));
    ShowSheetWindow(sheet, pane);

    struct Shown {
        std::string message, explanation;
        unsigned long flags;
        WindowRef parent;
    };
    std::vector<Shown> all;
    // Added to the table's errors so that the long text also goes through the three forms built in
    // the loop below.
    errors.push_back(longText);
    for (const std::string& error : errors) {
        all.push_back({ error, "", 0x1, pane });
        all.push_back({ error, "", 0x1, NULL });
        all.push_back({ serverError, error, 0x201, pane });
    }
    for (const auto& texts : addressTexts)
        all.push_back({ texts.first, texts.second, 0x202, sheet });
    all.push_back({ longText, longText, 0x200, NULL });
    all.push_back({ longText, "", 0x101, pane });

    for (const Shown& a : all) {
        ShownAlert alert{ a.message, a.explanation, dir };
        // The check must be queued ahead of the OK command, which closes the alert. Both are
        // queued anew in each round, because a loop uses them up.
        HarnessScriptModalAction(CheckAlertTexts, &alert);
        HarnessScriptModalCommand('ok  ');
        CFStringRef message = CFStringCreateWithCString(NULL, a.message.c_str(), kCFStringEncodingUTF8);
        CFStringRef explanation =
            a.explanation.empty() ? NULL : CFStringCreateWithCString(NULL, a.explanation.c_str(), kCFStringEncodingUTF8);
        EXPECT_EQ((unsigned long)'ok  ', UI_NUVAlert::TellUser(message, explanation, a.flags, a.parent, NULL, NULL));
        EXPECT_EQ(1, alert.shown) << a.message;
        // A failed ASSERT inside the check leaves only the check itself. Stopping here avoids
        // repeating the failure for the remaining texts, and break rather than return lets the
        // cleanup below still run.
        if (HasFatalFailure())
            break;
    }
    unlink((std::string(dir) + "/alert.png").c_str());
    rmdir(dir);
}

// A dialog whose OK is refused until the user has tried twice.
class PickyDialog : public UI_DialogWait {
public:
    explicit PickyDialog(WindowRef window)
        : UI_DialogWait(NULL)
    {
        // The base class is constructed with NULL, so the window is put in place here. From then
        // on this object owns it.
        mWindow = window;
    }
    ~PickyDialog() override
    {
        // The handler goes before the window it is installed on. Clearing mWindow then leaves the
        // base destructor, which runs next, no disposed window to work with.
        removeEventHandler();
        DisposeWindow(mWindow);
        mWindow = NULL;
    }
    // The counter walks through the verdicts and stops at 3, after which the last one is repeated.
    // The first OK gets mVerdicts[0], a refusal, and the second gets mVerdicts[1], which accepts.
    int validateInput() override { return mVerdicts[mCalls < 3 ? mCalls++ : 2]; }
    // Counts and then passes on to the base class, so the cancel still takes its normal course.
    void onCancel() override
    {
        ++mCancels;
        UI_DialogWait::onCancel();
    }
    // 0 keeps the dialog open, 1 accepts the OK, and -1 turns the OK into a cancel.
    int mVerdicts[3] = { 0, 1, 1 };
    int mCalls = 0;
    int mCancels = 0;
};

void StillOpen(WindowRef w, void* context)
{
    *static_cast<bool*>(context) = IsWindowVisible(w);
}

TEST_F(AlertTest, ValidationKeepsTheDialogOpenOrCancelsIt)
{
    IBNibRef nib = NULL;
    ASSERT_EQ(noErr, CreateNibReferenceWithCFBundle(DialogTestBundle(), CFSTR("AlertUI"), &nib));
    WindowRef w = NULL;
    ASSERT_EQ(noErr, CreateWindowFromNib(nib, CFSTR("One Line"), &w));
    // The window no longer needs the nib reference once it has been created.
    DisposeNibReference(nib);
    PickyDialog dialog(w);
    EXPECT_EQ(noErr, dialog.installEventHandler(w));
    EXPECT_EQ(noErr, dialog.installEventHandler(w)) << "a second installation does nothing";

    bool open = false;
    // The first OK is refused, the action then looks whether the window is still visible, and the
    // second OK ends the loop. Had the first one been accepted, the other two would be left in the
    // queue.
    HarnessScriptModalCommand('ok  ');
    HarnessScriptModalAction(StillOpen, &open);
    HarnessScriptModalCommand('ok  ');
    dialog.show();
    EXPECT_EQ(noErr, dialog.waitForUser());
    EXPECT_TRUE(open) << "a refused OK leaves the dialog up and the loop running";
    EXPECT_EQ(2, dialog.mCalls);
    EXPECT_EQ((unsigned long)'ok  ', dialog.getResult());
    EXPECT_FALSE(IsWindowVisible(w));

    // Together with mCalls = 2 this makes -1 the next verdict, so an OK command ends with the
    // result 'not!' and one call of onCancel.
    dialog.mVerdicts[2] = -1;
    dialog.mCalls = 2;
    HarnessScriptModalCommand('ok  ');
    dialog.show();
    EXPECT_EQ(noErr, dialog.waitForUser());
    EXPECT_EQ((unsigned long)'not!', dialog.getResult());
    EXPECT_EQ(1, dialog.mCancels) << "one handler only";

    EXPECT_EQ(noErr, dialog.enableOK(false));
    EXPECT_FALSE(IsControlEnabled(dialog.getControlByID('ok  ', 0)));
    EXPECT_EQ(noErr, dialog.enableCancel(false));
    EXPECT_FALSE(IsControlEnabled(dialog.getControlByID('canc', 0)));
    EXPECT_EQ(nullptr, dialog.getControlByID('none', 0));
    // Other commands pass on to the window's other handlers.
    EXPECT_EQ(eventNotHandledErr, HarnessSendCommand(GetWindowEventTarget(w), 'othr', 0));
    // Removing twice must be harmless, as the destructor removes the handler once more.
    dialog.removeEventHandler();
    dialog.removeEventHandler();
}

// ---- the progress dialog ----------------------------------------------------------

struct ProgressView {
    UI_ProgressDialog* dialog;
    int events = 0;
};

// Receives the events posted by the worker when the main thread pumps its queue, so the dialog is
// updated on the main thread. Events with another command or without a progress code are passed on
// unhandled.
OSStatus FollowProgress(EventHandlerCallRef, EventRef event, void* data)
{
    ProgressView* view = static_cast<ProgressView*>(data);
    HICommand command;
    UInt32 code = 0;
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr ||
        command.commandID != kProgressCommandID ||
        GetEventParameter(event, kEventParamProgressCode, typeUInt32, NULL, sizeof(code), NULL, &code) != noErr)
        return eventNotHandledErr;
    CFStringRef caption = ProgressHandler::getProgressString(code);
    // A NULL caption leaves the shown text as it is, so it can be passed straight through. Just
    // the release below needs the check.
    view->dialog->update(NULL, caption);
    if (caption != NULL)
        CFRelease(caption);
    // Counted after the update, so once two events are counted the second caption is already on
    // screen.
    ++view->events;
    return noErr;
}

Boolean TwoEvents(void* data)
{
    return static_cast<ProgressView*>(data)->events >= 2;
}

TEST_F(AlertTest, ProgressDialogFollowsProgressEventsAndCancels)
{
    UI_ProgressDialog dialog(CFSTR("Printer status"), CFSTR("Starting"));
    ASSERT_TRUE(dialog.isValid());
    WindowRef w = dialog.getWindow();
    EXPECT_EQ("Printer status", TakeUtf8([&] {
                  CFStringRef t = NULL;
                  CopyWindowTitleAsCFString(w, &t);
                  return t;
              }()));
    ControlRef caption = HarnessFindControl(w, 'capt', 1);
    EXPECT_EQ("Starting", TextOf(caption));
    EXPECT_EQ("Cancel", TitleOf(HarnessFindControl(w, 'canc', 0)));

    ProgressView view{ &dialog };
    // Class and kind must match those the worker gives its events, or the handler is not called.
    EventTypeSpec spec = { 'NVPI', kEventKindNVProgress };
    InstallWindowEventHandler(w, FollowProgress, 1, &spec, &view, NULL);
    std::thread worker([w] {
        for (UInt32 code : { (UInt32)kProgressConnectingCode, (UInt32)kProgressProcessingStatusCode }) {
            HICommand command = { kProgressAttrUpdate, kProgressCommandID, { NULL, 0 } };
            CustomCarbonEvent event(command, w, 'NVPI', kEventKindNVProgress);
            event.addParameter(kEventParamProgressCode, &code, sizeof(code), typeUInt32);
            event.send(NULL, kEventPriorityHigh);
        }
    });
    // The worker finishes before the main thread pumps any event, so send must not wait for
    // delivery. If it did, this join would block for good.
    worker.join();
    // Gives up after 20 seconds. The caption expected next belongs to the second code, so the
    // events must also arrive in the order sent.
    ASSERT_TRUE(HarnessPumpUntil(TwoEvents, &view, 20.0));
    EXPECT_EQ("kProgressProcessingStatus", TextOf(caption)) << "a key the table lacks shows as itself";
    dialog.update(NULL, NULL);
    EXPECT_EQ("kProgressProcessingStatus", TextOf(caption));

    // Its Cancel button ends a wait on it.
    ASSERT_EQ(noErr, dialog.installEventHandler(w));
    HarnessScriptModalCommand('not!');
    dialog.show();
    EXPECT_EQ(noErr, dialog.waitForUser());
    EXPECT_EQ((unsigned long)'not!', dialog.getResult());

    // Without a bundle the dialog cannot load its window, and the object reports this through
    // isValid. TearDown sets the bundle again.
    PDEBundle::InitBundle(NULL);
    UI_ProgressDialog none(CFSTR("x"), CFSTR("y"));
    EXPECT_FALSE(none.isValid());
}

}  // namespace
