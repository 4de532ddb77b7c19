// The support functions every pane uses: bundle strings, the bundle cache,
// identity values, embedding, debug messages, session tickets and the
// printer's connection type.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include <Harness/Harness.h>

#include <stdlib.h>

#include <string>

#include "BundleCopy.h"
#include "DeliverableIdentity.h"
#include "PDEBundle.h"
#include "PDEUtilities.h"

namespace {

std::string ToString(CFStringRef string)
{
    char buffer[512] = { 0 };
    if (string == NULL || !CFStringGetCString(string, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return "<none>";
    return buffer;
}

// The image-shift bundle, registered under the identifier this test's
// identity functions answer with.
class PDEUtilitiesTest : public ::testing::Test {
public:
    // Runs once before the first test of the suite. The guard keeps a second call from making
    // another copy and another bundle object.
    static void SetUpTestSuite()
    {
        if (sCopy != NULL)
            return;
        sCopy = new BundleCopy("ImageShiftPlugin");
        CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, sCopy->Path().c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        // This reference is kept and not given back in the teardown. Tests compare bundles by
        // pointer, so they need the very object that a lookup by identifier finds.
        sBundle = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        CFRelease(path);
    }

    static void TearDownTestSuite()
    {
        // The bundle stays registered; only its folder goes.
        delete sCopy;
        sCopy = NULL;
    }

protected:
    // Owns the copied bundle folder; non-NULL only between suite setup and teardown.
    static BundleCopy* sCopy;
    static CFBundleRef sBundle;
};

BundleCopy* PDEUtilitiesTest::sCopy = NULL;
CFBundleRef PDEUtilitiesTest::sBundle = NULL;

TEST_F(PDEUtilitiesTest, IdentityValuesAreBuiltFromTheBundleIdentifier)
{
    // Stops the test here, since asking a NULL bundle for its identifier would crash.
    ASSERT_NE(nullptr, sBundle);
    EXPECT_TRUE(CFEqual(GetBundleID(), CFBundleGetIdentifier(sBundle)));
    EXPECT_EQ(sBundle, GetBundleRef());

    // A NULL suffix gives the bare identifier, as a new object that the caller releases.
    CFMutableStringRef plain = CreateClientIdentifier(NULL);
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(CFEqual(plain, GetBundleID()));
    // Equal text but a different object: if the bundle's own string were handed out, the append
    // below would alter the identifier for everyone else.
    EXPECT_NE((CFTypeRef)plain, (CFTypeRef)GetBundleID());
    CFStringAppend(plain, CFSTR(".more"));  // a separate, mutable object
    EXPECT_FALSE(CFEqual(plain, GetBundleID()));
    CFRelease(plain);

    CFMutableStringRef mode = CreateClientIdentifier(CFSTR(".ColorMode"));
    // The suffix is joined as it stands, so the dot has to come with it.
    EXPECT_EQ(ToString(GetBundleID()) + ".ColorMode", ToString(mode));
    CFRelease(mode);

    CFStringRef key = CreatePostscriptDataFileKey();
    EXPECT_EQ("NUV.PSData." + ToString(GetBundleID()), ToString(key));
    CFRelease(key);

    CFStringRef nib = CreateNIBFileName();
    EXPECT_EQ("ImageShift", ToString(nib));
    CFRelease(nib);

    // Starts at 0, so a call that stores nothing fails the comparison.
    unsigned long creator = 0;
    GetCreatorID(creator);
    EXPECT_EQ((unsigned long)'NUV1', creator);
}

TEST_F(PDEUtilitiesTest, LocalizedStringsComeFromTheRecordedBundle)
{
    // The lookups below take no bundle argument; they read from the one recorded here, so this
    // call has to come first.
    PDEBundle::InitBundle(sBundle);
    EXPECT_TRUE(PDEBundle::isInitialized());

    CFStringRef title = PDEBundle::GetLocalizedCFString(CFSTR("PDE Panel Title"));
    EXPECT_EQ("Image Shift", ToString(title));
    CFRelease(title);

    // A key without a translation comes back as its own text, still as a reference the caller
    // releases. The same holds below for a table that does not exist.
    CFStringRef missing = PDEBundle::GetLocalizedCFString(CFSTR("No Such Key"));
    EXPECT_EQ("No Such Key", ToString(missing));
    CFRelease(missing);

    CFStringRef fromTable = PDEBundle::GetLocalizedCFStringFromFile(CFSTR("OK"), CFSTR("NoSuchTable"));
    EXPECT_EQ("OK", ToString(fromTable));
    CFRelease(fromTable);

    char buffer[64];
    // Drops beeps counted by earlier tests; otherwise the count of 0 expected after the lookup
    // could fail for no fault of its own.
    HarnessTakeBeepCount();
    // The result is the text's length without the terminating zero: 5 + 1 + 5 = 11 for "Image
    // Shift".
    EXPECT_EQ(11u, PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), buffer, sizeof(buffer)));
    EXPECT_STREQ("Image Shift", buffer);
    EXPECT_EQ(0u, HarnessTakeBeepCount());

    // Too small for the text: a beep, 0 and an empty buffer.
    char small[6] = "xxxxx";
    // The text needs 12 bytes with its terminator and the buffer has 6. It was filled with x
    // beforehand, so reading it as empty proves that the call wrote the terminator.
    EXPECT_EQ(0u, PDEBundle::GetLocalizedString(CFSTR("PDE Panel Title"), small, sizeof(small)));
    EXPECT_STREQ("", small);
    EXPECT_EQ(1u, HarnessTakeBeepCount());
}

TEST_F(PDEUtilitiesTest, BundleCacheAddsOneReferenceAndFreesIt)
{
    // Empties the cache first, so that a reference left by an earlier test is not part of the
    // count taken next.
    MyFreeBundle(NULL);
    CFIndex before = CFGetRetainCount(sBundle);
    CFBundleRef first = MyGetBundle(GetBundleID());
    CFBundleRef second = MyGetBundle(GetBundleID());
    EXPECT_EQ(sBundle, first);
    EXPECT_EQ(first, second);
    // Two lookups raise the count by one, not two: the second is answered from the cache without
    // another retain. Callers therefore do not release what they get; MyFreeBundle drops the
    // single reference.
    EXPECT_EQ(before + 1, CFGetRetainCount(sBundle));
    MyFreeBundle(NULL);
    EXPECT_EQ(before, CFGetRetainCount(sBundle));

    EXPECT_EQ(nullptr, MyGetBundle(CFSTR("com.nuv.no.such.bundle")));

    CFURLRef contents = CreatePDEContentsURL(GetBundleID());
    ASSERT_NE(nullptr, contents);
    char path[1024];
    // Passing true resolves the URL against its base, so even a relative URL yields the full path
    // compared below.
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(contents, true, (UInt8*)path, sizeof(path)));
    EXPECT_EQ(sCopy->Path() + "/Contents", std::string(path));
    CFRelease(contents);
    MyFreeBundle(NULL);
}

TEST_F(PDEUtilitiesTest, EmbeddingCentresThePaneInItsParent)
{
    // Rect lists top, left, bottom, right. In the first case the parent is 600 wide and the pane
    // 525, so the spare 75 halves to 37 and left becomes 20 + 37 = 57. In the second, (300 - 200)
    // / 2 gives a top of 50. In the third the spare space is negative and counts as 0, which
    // leaves the parent's own corner.
    struct Case {
        Rect parent;       // bounds of the dialog's user pane
        Rect paneWindow;   // content bounds of the pane's own window
        short top, left;   // where the pane lands
    };
    const Case cases[] = {
        { { 10, 20, 210, 620 }, { 0, 0, 200, 525 }, 10, 57 },   // wider parent: centred across
        { { 0, 0, 300, 525 }, { 0, 0, 200, 525 }, 50, 0 },      // taller parent: centred down
        { { 5, 5, 100, 100 }, { 0, 0, 200, 525 }, 5, 5 },       // smaller parent: never above or left of it
    };
    for (const Case& c : cases) {
        WindowRef dialog = NULL, paneWindow = NULL;
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &c.parent, &dialog));
        ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &c.paneWindow, &paneWindow));
        ControlRef parent = NULL, pane = NULL, root = NULL;
        ASSERT_EQ(noErr, CreateUserPaneControl(dialog, &c.parent, kControlSupportsEmbedding, &parent));
        ASSERT_EQ(noErr, GetRootControl(paneWindow, &root));
        ASSERT_EQ(noErr, CreateUserPaneControl(paneWindow, &c.paneWindow, 0, &pane));
        // Hidden beforehand, so that the visibility check further down shows that embedding itself
        // reveals the pane.
        SetControlVisibility(pane, false, false);

        ControlRef out = NULL;
        EXPECT_EQ(noErr, MyEmbedControl(paneWindow, parent, pane, &out));
        EXPECT_EQ(pane, out);
        Rect bounds;
        GetControlBounds(pane, &bounds);
        // The expected corner is in the same coordinates as the parent's bounds, not relative to
        // the parent's corner.
        EXPECT_EQ(c.top, bounds.top);
        EXPECT_EQ(c.left, bounds.left);
        ControlRef super = NULL;
        GetSuperControl(pane, &super);
        EXPECT_EQ(parent, super);
        EXPECT_TRUE(IsControlVisible(pane));

        // By now the pane hangs under the dialog's control, so it goes with the dialog and not
        // with the window it was created in.
        DisposeWindow(paneWindow);
        DisposeWindow(dialog);
    }
}

TEST_F(PDEUtilitiesTest, EmbeddingByIDFailsForAMissingControl)
{
    Rect bounds = { 0, 0, 100, 100 };
    WindowRef window = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window));
    ControlRef parent = NULL;
    ASSERT_EQ(noErr, CreateUserPaneControl(window, &bounds, kControlSupportsEmbedding, &parent));
    // No control in the window carries this ID, so the lookup inside MyEmbedControl has to fail,
    // and its status must reach the caller with nothing stored in out.
    ControlID missing = { 'none', 9 };
    ControlRef out = NULL;
    EXPECT_NE(noErr, MyEmbedControl(window, parent, &missing, &out));
    EXPECT_EQ(nullptr, out);
    DisposeWindow(window);
}

TEST_F(PDEUtilitiesTest, DebugMessagesOnlyWithPDEDebugAndWithTheWholeNumber)
{
    char text[] = "offset";
    // The variable may be set in the environment of the test run, so it is removed before silence
    // is expected.
    unsetenv("PDEDebug");
    testing::internal::CaptureStderr();
    MyDebugMessage(text, 5);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    setenv("PDEDebug", "1", 1);
    testing::internal::CaptureStderr();
    // The number does not fit in 32 bits; cut down to them it would print as 705032704. The
    // message also has to appear although the call before was silent, so the variable cannot be
    // read just once.
    MyDebugMessage(text, 5000000000L);
    EXPECT_EQ("offset (5000000000)\n", testing::internal::GetCapturedStderr());
    unsetenv("PDEDebug");
}

TEST_F(PDEUtilitiesTest, HelpHandlerSeesCommandsAndPassesThemOn)
{
    Rect bounds = { 0, 0, 100, 100 };
    WindowRef window = NULL;
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window));
    EventHandlerRef handler = NULL;
    EventHandlerUPP upp = NULL;
    ASSERT_EQ(noErr, MyInstallHelpEventHandler(window, &handler, &upp));
    EXPECT_NE(nullptr, handler);
    EXPECT_NE(nullptr, upp);
    // eventNotHandledErr is the wanted answer: it lets the command travel on to other handlers.
    EXPECT_EQ(eventNotHandledErr, HarnessSendCommand(GetWindowEventTarget(window), 'help', 0));
    // Removal takes addresses because it also clears both variables, which keeps a stale handler
    // from being removed twice. It comes before the window is disposed of.
    EXPECT_EQ(noErr, MyRemoveHelpEventHandler(&handler, &upp));
    EXPECT_EQ(nullptr, handler);
    EXPECT_EQ(nullptr, upp);
    DisposeWindow(window);
}

// A print session for a printer reached through the device URI (none for
// NULL); released with the object.
class PrinterSession {
public:
    // A constructor cannot use the ASSERT macros, so the status is kept and each test asserts it
    // before using the session.
    explicit PrinterSession(const char* deviceURI)
    {
        mStatus = HarnessCreatePrintSession("Ardex 9500", NULL, deviceURI, kPMPortrait, &mSession);
    }
    ~PrinterSession()
    {
        if (mSession != NULL)
            PMRelease(mSession);
    }
    // A copy would release the same session a second time.
    PrinterSession(PrinterSession const&) = delete;
    PrinterSession& operator=(PrinterSession const&) = delete;

    PMPrintSession Get() const { return mSession; }
    OSStatus Status() const { return mStatus; }

private:
    PMPrintSession mSession = NULL;
    OSStatus mStatus = noErr;
};

// Session data holds a ticket as a number under a key. The cases fail one stage after another: no
// entry under the key, an entry of the wrong type, and a number that belongs to no ticket.
TEST(SessionTickets, MyGetTicketFindsTheTicketANumberHolds)
{
    PrinterSession session("ipp://127.0.0.1/queue");
    ASSERT_EQ(noErr, session.Status());
    PMTicketRef settings = NULL, info = NULL;
    ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(session.Get(), &settings));
    ASSERT_EQ(noErr, HarnessGetPrinterInfoTicket(session.Get(), &info));
    SInt32 gone = 0x7FFF0001;  // no ticket has this handle
    CFNumberRef noTicket = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &gone);
    // A string is refused even when its text reads as a number, because the type of the entry
    // decides.
    ASSERT_EQ(noErr, PMSessionSetDataInSession(session.Get(), CFSTR("NUV.NotANumber"), CFSTR("12")));
    ASSERT_EQ(noErr, PMSessionSetDataInSession(session.Get(), CFSTR("NUV.NoTicket"), noTicket));
    CFRelease(noTicket);

    struct Case {
        CFStringRef key;
        OSStatus status;
        PMTicketRef ticket;
    } cases[] = {
        { CFSTR("PMPrintSettingsTicket"), noErr, settings },
        { CFSTR("PMPrinterInfoTicket"), noErr, info },
        { CFSTR("NUV.Missing"), kPMInvalidPrintSettings, NULL },  // the lookup's own status
        { CFSTR("NUV.NotANumber"), kPMInvalidValue, NULL },
        { CFSTR("NUV.NoTicket"), kPMInvalidTicket, NULL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.key));
        // Starts as a non-NULL junk pointer, so a failing call passes only if it really sets the
        // output to NULL.
        PMTicketRef ticket = (PMTicketRef)&gone;  // cleared before anything else
        EXPECT_EQ(c.status, MyGetTicket(session.Get(), c.key, &ticket));
        EXPECT_EQ(c.ticket, ticket);
    }

    PMTicketRef ticket = (PMTicketRef)&gone;
    EXPECT_NE(noErr, MyGetTicket(NULL, CFSTR("PMPrintSettingsTicket"), &ticket));
    EXPECT_EQ(nullptr, ticket);
    EXPECT_NE(noErr, MyGetTicket(session.Get(), CFSTR("PMPrintSettingsTicket"), NULL));
}

TEST(ConnectionType, TheSchemeOfTheDeviceURIAndTheThreeTests)
{
    // The scheme has to match as a whole: "usbx" is not USB and "ipps" is not IP. Only "ipp"
    // counts as IP here, while "lpd" and "socket" answer false to all three tests.
    struct Case {
        const char* uri;
        const char* scheme;  // NULL: none
        bool usb, appleTalk, ip;
    } cases[] = {
        { "usb://Ardex/9500?serial=42", "usb", true, false, false },
        { "pap://*/Ardex%209500/LaserWriter", "pap", false, true, false },
        { "ipp://127.0.0.1/queue", "ipp", false, false, true },
        { "ipps://127.0.0.1/queue", "ipps", false, false, false },
        { "lpd://printers.example.com/raw", "lpd", false, false, false },
        { "socket://10.0.0.5:9100", "socket", false, false, false },
        { "usbx://Ardex", "usbx", false, false, false },
        { NULL, NULL, false, false, false },  // a printer without device URI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri != NULL ? c.uri : "(no URI)");
        PrinterSession session(c.uri);
        ASSERT_EQ(noErr, session.Status());
        // The caller owns the returned scheme and gets NULL when the printer has no device URI.
        CFStringRef scheme = GetPrinterConnectionType(session.Get());
        EXPECT_EQ(c.scheme != NULL ? c.scheme : "<none>", ToString(scheme));
        if (scheme != NULL)
            CFRelease(scheme);
        EXPECT_EQ(c.usb, isUSBPrinterConnection(session.Get()));
        EXPECT_EQ(c.appleTalk, isAppleTalkPrinterConnection(session.Get()));
        EXPECT_EQ(c.ip, isIPPrinterConnection(session.Get()));
    }

    // No session at all: no type and none of the three.
    EXPECT_EQ(nullptr, GetPrinterConnectionType(NULL));
    EXPECT_FALSE(isUSBPrinterConnection(NULL));
    EXPECT_FALSE(isAppleTalkPrinterConnection(NULL));
    EXPECT_FALSE(isIPPrinterConnection(NULL));
}

}  // namespace
