/*
 * Checks the ticket wrappers on print sessions, both ones the harness fills and bare ones filled
 * by hand. A wrapper made from a session finds its ticket through a number stored in the session's
 * data, and then reads and writes that same ticket; one made from a type string owns a new ticket.
 * The tests compare wrapper results with direct ticket calls, and use retain counts and handle
 * lookups to see who releases what. Outputs are often preset to odd values, so that a failed read
 * must be seen to overwrite them or leave them alone.
 */
#include <gtest/gtest.h>

#include <Harness/Harness.h>

#include "JobTicket.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"

#include <string.h>

namespace {

const CFStringRef kClient = CFSTR("com.nuv.test.client");

// The caller owns the number and must release it.
CFNumberRef MakeNumber(SInt32 value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(noErr, HarnessCreatePrintSession("Ardex", "/tmp/ARDEX.PPD", "ipp://127.0.0.1/q", kPMPortrait, &mSession));
        ASSERT_EQ(noErr, HarnessGetPrintSettingsTicket(mSession, &mSettings));
        ASSERT_EQ(noErr, HarnessGetPrinterInfoTicket(mSession, &mInfo));
    }
    // The session is the one thing released here; mSettings and mInfo are borrowed from it and
    // must not be used afterwards.
    void TearDown() override { PMRelease(mSession); }

    PMPrintSession mSession = NULL;
    PMTicketRef mSettings = NULL;
    PMTicketRef mInfo = NULL;
};

TEST_F(SessionTest, PrintSettingsWrapperReadsAndWritesTheSessionTicket)
{
    PrintSettingsTicket ticket(mSession);
    ASSERT_TRUE(ticket.Valid());
    // The same pointer, not a copy: writes through the wrapper reach the session directly.
    EXPECT_EQ(mSettings, ticket.GetTicket());

    const UInt8 bytes[] = { 9, 8, 7 };
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, 3);
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    const void* values[] = { CFSTR("x") };
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("s"), CFSTR("text")));
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("d"), data));
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("dict"), (CFDictionaryRef)dict));
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("a"), array));
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("n"), 2L));
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("zero"), 0L));

    CFStringRef s = NULL;
    CFDataRef d = NULL;
    CFDictionaryRef di = NULL;
    long n = -1;
    EXPECT_EQ(noErr, ticket.Get(CFSTR("s"), s));
    EXPECT_TRUE(CFEqual(CFSTR("text"), s));
    EXPECT_EQ(noErr, ticket.Get(CFSTR("d"), d));
    // Compares identity, not contents: the ticket hands back the very object that was stored.
    EXPECT_EQ(data, d);
    EXPECT_EQ(noErr, ticket.Get(CFSTR("dict"), di));
    EXPECT_EQ((CFDictionaryRef)dict, di);
    EXPECT_EQ(noErr, ticket.GetInt(CFSTR("n"), n));
    EXPECT_EQ(2, n);
    // A stored zero comes with noErr. An absent key also sets the number to 0, so the status is
    // what tells them apart.
    EXPECT_EQ(noErr, ticket.GetInt(CFSTR("zero"), n));
    EXPECT_EQ(0, n);

    // What the wrapper wrote is in the session's ticket itself.
    CFTypeRef item = NULL;
    EXPECT_EQ(noErr, PMTicketGetItem(mSettings, kPMTopLevel, kPMTopLevel, CFSTR("a"), &item));
    EXPECT_EQ((CFTypeRef)array, item);
    CFStringRef client = NULL;
    PMTicketGetItemClient(mSettings, CFSTR("n"), &client);
    EXPECT_TRUE(CFEqual(kClient, client));
    // Starts as true so that a false result must have come from the call.
    Boolean locked = true;
    PMTicketGetLockedState(mSettings, kPMTopLevel, kPMTopLevel, CFSTR("n"), &locked);
    EXPECT_FALSE(locked) << "items are written unlocked unless asked";

    // Release takes the item out of the ticket. The read that follows must also clear s, which
    // still points to the old string.
    EXPECT_EQ(noErr, ticket.Release(CFSTR("s")));
    EXPECT_EQ(kPMKeyNotFound, ticket.Get(CFSTR("s"), s));
    EXPECT_EQ(nullptr, s);
    CFRelease(data);
    CFRelease(dict);
    CFRelease(array);
}

TEST_F(SessionTest, TypedReadsOfMissingOrOtherTypedItems)
{
    PrintSettingsTicket ticket(mSession);
    ASSERT_EQ(noErr, ticket.Set(kClient, CFSTR("s"), CFSTR("text")));

    long n = 77;
    // The preset 77 shows that a failed read stores 0 instead of leaving the caller's value.
    EXPECT_EQ(kPMKeyNotFound, ticket.GetInt(CFSTR("missing"), n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(kPMKeyNotFound, ticket.GetLastError());
    n = 77;
    // An item of another type gives a different status from an absent one, but the number is set
    // to 0 in both cases.
    EXPECT_EQ(kPMInvalidValue, ticket.GetInt(CFSTR("s"), n));
    EXPECT_EQ(0, n);
    // A non-null marker, so that the null below proves the failed read cleared it.
    CFDataRef d = (CFDataRef)CFSTR("junk");
    EXPECT_EQ(kPMInvalidValue, ticket.Get(CFSTR("s"), d));
    EXPECT_EQ(nullptr, d);
}

TEST_F(SessionTest, LockedItemsAndOutOfRangeNumbersAreRefused)
{
    PrintSettingsTicket ticket(mSession);
    // The last argument locks the item. After that it can be neither replaced nor removed, and the
    // value stays 4.
    ASSERT_EQ(noErr, ticket.Set(kClient, CFSTR("copies"), 4L, true));
    EXPECT_EQ(kPMItemIsLocked, ticket.Set(kClient, CFSTR("copies"), 5L));
    EXPECT_EQ(kPMItemIsLocked, ticket.Release(CFSTR("copies")));
    long n = 0;
    EXPECT_EQ(noErr, ticket.GetInt(CFSTR("copies"), n));
    EXPECT_EQ(4, n);

    // A long beyond 32 bits is not cut down to another number.
    EXPECT_EQ(kPMInvalidValue, ticket.Set(kClient, CFSTR("big"), (long)1 << 33));
    // The low 32 bits of 1 << 33 are all zero, so cutting the number down would have stored 0. The
    // absent key shows that nothing was written.
    EXPECT_EQ(kPMKeyNotFound, ticket.GetInt(CFSTR("big"), n));
    // The smallest 32-bit number, -2147483648, is still in range and must survive the round trip.
    EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("min"), (long)INT32_MIN));
    EXPECT_EQ(noErr, ticket.GetInt(CFSTR("min"), n));
    EXPECT_EQ(INT32_MIN, n);
}

TEST_F(SessionTest, DestroyingSessionWrappersLeavesTheSessionTickets)
{
    // Taken before any wrapper exists, so that the comparison after the block shows whether the
    // wrappers kept or dropped a reference.
    CFIndex settingsCount = CFGetRetainCount(mSettings);
    CFIndex infoCount = CFGetRetainCount(mInfo);
    {
        PrintSettingsTicket settings(mSession);
        PrinterInfoTicket info(mSession);
        // Built from a session, a plain JobTicket picks the print-settings ticket, not the printer
        // information.
        JobTicket plain(mSession);
        JobTicket copy(settings);
        ASSERT_TRUE(settings.Valid());
        ASSERT_TRUE(info.Valid());
        EXPECT_EQ(mInfo, info.GetTicket());
        EXPECT_EQ(mSettings, plain.GetTicket());
        EXPECT_EQ(mSettings, copy.GetTicket());
    }
    EXPECT_EQ(settingsCount, CFGetRetainCount(mSettings));
    EXPECT_EQ(infoCount, CFGetRetainCount(mInfo));
    SInt32 handle = 0;
    // The handle can still be obtained, so the ticket outlived the four wrappers.
    EXPECT_EQ(noErr, PMTicketGetHandle(mSettings, &handle));
}

TEST(OwnedTicket, TypeConstructorOwnsAndReleasesItsTicket)
{
    // Declared outside the block because the handle is looked up again once the owner is gone.
    SInt32 handle = 0;
    {
        JobTicket ticket(CFSTR(kPMPrintSettingsTicketTypeStr));
        ASSERT_TRUE(ticket.Valid());
        EXPECT_EQ(noErr, ticket.GetLastError());
        ASSERT_EQ(noErr, PMTicketGetHandle(ticket.GetTicket(), &handle));
        EXPECT_EQ(noErr, ticket.Set(kClient, CFSTR("n"), 1L));
        {
            // The copy refers to the same ticket and sees its items, but does not release it at
            // the end of its scope.
            JobTicket copy(ticket);
            long n = 0;
            EXPECT_EQ(noErr, copy.GetInt(CFSTR("n"), n));
            EXPECT_EQ(1, n);
        }
        PMTicketRef alive = NULL;
        EXPECT_EQ(noErr, PMTicketFromHandle(handle, &alive)) << "a copy's end keeps the original's ticket";
    }
    PMTicketRef gone = NULL;
    // The owner's destructor released the ticket, so its handle no longer resolves.
    EXPECT_EQ(kPMInvalidTicket, PMTicketFromHandle(handle, &gone));

    // The cast selects the session constructor; a bare NULL could also mean the type string.
    JobTicket bad((OpaquePMPrintSession*)NULL);
    EXPECT_FALSE(bad.Valid());
}

// ---- Sessions with and without the items ------------------------------------

class BareSessionTest : public ::testing::Test {
protected:
    // A new session without ticket numbers; tests add what they need with Put.
    void SetUp() override { ASSERT_EQ(noErr, PMCreateSession(&mSession)); }
    void TearDown() override { PMRelease(mSession); }

    // Callers release their value after this, in one test before any wrapper reads it, so the
    // session has to hold its own reference. An existing item under the key is replaced.
    void Put(CFStringRef key, CFTypeRef value)
    {
        ASSERT_EQ(noErr, PMSessionSetDataInSession(mSession, key, value));
    }

    PMPrintSession mSession = NULL;
};

TEST_F(BareSessionTest, WithoutItemsTheWrappersAreInvalidAndHoldNoTicket)
{
    JobTicket plain(mSession);
    EXPECT_TRUE(plain.Valid()) << "a session was given";
    EXPECT_EQ(nullptr, plain.GetTicket());
    long value = 5;
    // An absent session item is reported as kPMInvalidPrintSettings, while the ticket reads and
    // writes below report kPMInvalidTicket.
    EXPECT_EQ(kPMInvalidPrintSettings, plain.Get(kPDE_PMPrintSettingsRef, value));
    CFStringRef s = CFSTR("junk");
    EXPECT_EQ(kPMInvalidTicket, plain.Get(CFSTR("k"), s));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(noErr, plain.GetLastError()) << "a read without a ticket clears the last error";
    EXPECT_EQ(kPMInvalidTicket, plain.Set(kClient, CFSTR("k"), 1L));
    EXPECT_EQ(kPMInvalidTicket, plain.Release(CFSTR("k")));

    PrintSettingsTicket settings(mSession);
    // The plain wrapper is valid with just a session, but this one also needs its ticket.
    EXPECT_FALSE(settings.Valid());
    EXPECT_EQ(kPMInvalidPrintSettings, settings.GetLastError());
    PrinterInfoTicket info(mSession);
    EXPECT_FALSE(info.Valid());
    EXPECT_EQ(kPMInvalidPrintSettings, info.GetError());
    EXPECT_FALSE(info.PPDKeyExists());
}

TEST_F(BareSessionTest, ItemsHoldingZeroOrNoTicketNumberMakeTheWrappersInvalid)
{
    // The cases fail at successive steps: a zero counts as no ticket, a string is not a number,
    // and the last is a number that no ticket answers to. Each value is owned by the table, which
    // is why the constant string is retained, and is released at the end of its pass.
    struct Case {
        const char* what;
        CFTypeRef value;
        OSStatus status;
    } cases[] = {
        { "zero", MakeNumber(0), kPMInvalidPrintSettings },
        { "a string", CFRetain(CFSTR("12")), kPMInvalidValue },
        { "a handle of no ticket", MakeNumber(0x7FFFFFF0), kPMInvalidTicket },
    };
    for (Case& c : cases) {
        // Both keys get the same bad value, so both wrappers must report the same status.
        Put(kPDE_PMPrintSettingsRef, c.value);
        Put(kPDE_PMPrinterInfoRef, c.value);
        PrintSettingsTicket settings(mSession);
        EXPECT_FALSE(settings.Valid()) << c.what;
        EXPECT_EQ(c.status, settings.GetLastError()) << c.what;
        EXPECT_EQ(nullptr, settings.GetTicket()) << c.what;
        PrinterInfoTicket info(mSession);
        EXPECT_FALSE(info.Valid()) << c.what;
        EXPECT_EQ(c.status, info.GetError()) << c.what;
        CFRelease(c.value);
    }
}

TEST_F(BareSessionTest, PrinterInfoWrapperWithoutItsItemDoesNotFallBackToPrintSettings)
{
    // Only a print-settings ticket, and it even carries the compiled-PPD key.
    PMTicketRef settings = NULL;
    ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, CFSTR(kPMPrintSettingsTicketTypeStr), &settings));
    ASSERT_EQ(noErr, PMTicketSetCFString(settings, kClient, CFSTR(kPMCompiledPPDKeyStr), CFSTR("/x.ppd"), kPMUnlocked));
    // Sessions refer to tickets by number, so the handle is what gets stored, not the ticket
    // pointer.
    SInt32 handle = 0;
    PMTicketGetHandle(settings, &handle);
    CFNumberRef number = MakeNumber(handle);
    Put(kPDE_PMPrintSettingsRef, number);
    CFRelease(number);

    PrinterInfoTicket info(mSession);
    EXPECT_FALSE(info.Valid());
    EXPECT_EQ(nullptr, info.GetTicket());
    // A fallback to print settings would find the key set above and answer true.
    EXPECT_FALSE(info.PPDKeyExists());
    // PPDKeyExists has just run without a ticket and left this status. Straight after construction
    // the error for an absent item is kPMInvalidPrintSettings.
    EXPECT_EQ(kPMInvalidTicket, info.GetError());
    // This ticket was created by the test and not by the session, so the test releases it, after
    // the last use of the wrapper.
    PMTicketRelease(settings);
}

TEST(NoSession, WrappersAreInvalid)
{
    JobTicket plain((OpaquePMPrintSession*)NULL);
    PrintSettingsTicket settings(NULL);
    PrinterInfoTicket info(NULL);
    EXPECT_FALSE(plain.Valid());
    EXPECT_FALSE(settings.Valid());
    EXPECT_FALSE(info.Valid());
    EXPECT_EQ(nullptr, info.GetTicket());
    // Without a ticket the accessor answers null, so callers can ask before checking Valid.
    EXPECT_EQ(nullptr, info.PPDFile());
}

// ---- Printer-information accessors ------------------------------------------

TEST_F(SessionTest, PrinterInfoAccessors)
{
    PrinterInfoTicket info(mSession);
    ASSERT_TRUE(info.Valid());
    EXPECT_TRUE(info.PPDKeyExists());
    // The old text must be replaced, not appended to.
    CString path("old");
    EXPECT_TRUE(info.PPDFile(path));
    EXPECT_STREQ("/tmp/ARDEX.PPD", (const char*)path);
    CString name;
    EXPECT_TRUE(info.GetFullPrinterTypeName(name));
    EXPECT_STREQ("Ardex", (const char*)name);

    // Items the harness does not write.
    CString uuid("old");
    // On failure this accessor empties its output, whereas GetPrinterMakeAndModel below leaves the
    // caller's text as it was. Callers have to go by the return value.
    EXPECT_FALSE(info.GetColorDeviceUUID(uuid));
    EXPECT_STREQ("", (const char*)uuid);
    EXPECT_EQ(kPMKeyNotFound, info.GetError());
    CString model("kept");
    EXPECT_FALSE(info.GetPrinterMakeAndModel(model));
    EXPECT_STREQ("kept", (const char*)model);
    EXPECT_EQ(nullptr, info.GetPrinterAddress());
    // An absent item reads as 0, so the result does not tell an unknown amount from none.
    EXPECT_EQ(0, info.MemoryInstalled());

    // Writes straight to the session's ticket; the wrapper constructed earlier sees it because it
    // works on the same one.
    PMTicketSetItem(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMSupportsColor"), kCFBooleanTrue, kPMUnlocked);
    PMTicketSetItem(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMDoesCopies"), kCFBooleanFalse, kPMUnlocked);
    PMTicketSetItem(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMDoesCopyCollate"), CFSTR("true"), kPMUnlocked);
    EXPECT_TRUE(info.SupportColor());
    EXPECT_FALSE(info.SupportCopies());
    EXPECT_FALSE(info.SupportCopiesAndCollate()) << "only the true Boolean counts";
    EXPECT_EQ(kPMInvalidValue, info.GetError());
    // This item was not set, and an absent item counts as unsupported.
    EXPECT_FALSE(info.SupportReversePrintingOrder());

    // A string where a string is expected, and a number where it is not.
    PMTicketSetSInt32(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMPrinterAddress"), 5, kPMUnlocked);
    EXPECT_EQ(nullptr, info.GetPrinterAddress());
    PMTicketSetSInt32(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMTotalMemInstalled"), 256, kPMUnlocked);
    EXPECT_EQ(256, info.MemoryInstalled());

    // PostScript version: level convertible, revision not.
    PMTicketSetSInt32(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMPostScriptLevel"), 3, kPMUnlocked);
    PMTicketSetCFString(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMPSVersion"), CFSTR("3011.104"), kPMUnlocked);
    PMTicketSetCFString(mInfo, kClient, CFSTR("com.apple.print.PrinterInfo.PMPSRevision"), CFSTR("n/a"), kPMUnlocked);
    long level = 0;
    long revision = 0;
    CString version;
    // The call succeeds although the revision text is not a number; that part alone comes back as
    // -1.
    EXPECT_TRUE(info.PostscriptVersion(&level, &version, &revision));
    EXPECT_EQ(3, level);
    EXPECT_EQ(-1, revision);
    EXPECT_STREQ("3011.104", (const char*)version);
    CFNumberRef levelNumber = NULL;
    // The marker must be replaced by null, because the stored revision is a string and not a
    // number. The null passed for the version shows that an output can be left out.
    CFNumberRef revisionNumber = (CFNumberRef)CFSTR("junk");
    info.PostscriptVersion(&levelNumber, NULL, &revisionNumber);
    EXPECT_NE(nullptr, levelNumber);
    EXPECT_EQ(nullptr, revisionNumber);
}

TEST(PrinterInfoWithoutPPD, HasNoCompiledPPDItem)
{
    PMPrintSession session = NULL;
    // With no PPD path the harness still makes a printer-information ticket, so the wrapper is
    // valid and just the PPD item is absent.
    ASSERT_EQ(noErr, HarnessCreatePrintSession("Other", NULL, NULL, kPMPortrait, &session));
    PrinterInfoTicket info(session);
    ASSERT_TRUE(info.Valid());
    EXPECT_FALSE(info.PPDKeyExists());
    CString path("x");
    // The failed read empties the path, so a caller does not go on with an old one.
    EXPECT_FALSE(info.PPDFile(path));
    EXPECT_STREQ("", (const char*)path);
    PMRelease(session);
}

} // namespace
