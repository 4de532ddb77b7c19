/*
 * Checks the print ticket calls: typed items stored under keys, integer handles that lead back to
 * a ticket, use from several threads, and saving to and loading from an XML property list. The
 * item tests work on a ticket that the fixture creates and releases around each test, while the
 * handle and thread tests make their own. Outputs are often preset to a value the call must
 * overwrite, so that the status alone does not decide. The XML tests fill a ticket first and then
 * compare whole saved documents.
 */
#include <gtest/gtest.h>

#include "PrintTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

const UInt32 kTop = kPMTopLevel;

class TicketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can use mTicket
        // without checking it. TearDown still runs in that case, which is why it tests for null.
        ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, kPMPrintSettingsTicketType, &mTicket));
        ASSERT_NE(nullptr, mTicket);
    }
    void TearDown() override
    {
        if (mTicket != NULL)
            PMTicketRelease(mTicket);
    }

    PMTicketRef mTicket = NULL;
    CFStringRef mClient = CFSTR("com.nuv.test");
};

TEST_F(TicketTest, TypedItemsRoundTripAndAreHeldByTheTicket)
{
    // The retain counts are read from this string made at run time, since the count of a CFSTR
    // literal says nothing about references.
    CFHolder text(MakeString("hello"));
    const UInt8 bytes[] = { 0, 1, 2, 255 };
    CFHolder data(CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes));
    CFHolder dict(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dict.as<CFMutableDictionaryRef>(), CFSTR("k"), CFSTR("v"));
    const void* values[] = { CFSTR("a"), CFSTR("b") };
    CFHolder array(CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks));

    // Reference arithmetic of the test: the first set gives before + 1, the get leaves it there,
    // and replacing the item under the same key brings it back to before.
    CFIndex before = CFGetRetainCount(text.get());
    ASSERT_EQ(noErr, PMTicketSetCFString(mTicket, mClient, CFSTR("s"), text.as<CFStringRef>(), kPMUnlocked));
    EXPECT_EQ(before + 1, CFGetRetainCount(text.get()));
    ASSERT_EQ(noErr, PMTicketSetCFData(mTicket, mClient, CFSTR("d"), data.as<CFDataRef>(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetCFDictionary(mTicket, mClient, CFSTR("dict"), dict.as<CFDictionaryRef>(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetCFArray(mTicket, mClient, CFSTR("a"), array.as<CFArrayRef>(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("n"), -7, kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("zero"), 0, kPMUnlocked));

    CFStringRef s = NULL;
    CFDataRef d = NULL;
    CFDictionaryRef di = NULL;
    CFArrayRef a = NULL;
    SInt32 n = 99;
    EXPECT_EQ(noErr, PMTicketGetCFString(mTicket, kTop, kTop, CFSTR("s"), &s));
    // Comparing pointers, not contents, shows that the ticket returns the very object it was given
    // and not a copy. The same goes for the data, dictionary and array below.
    EXPECT_EQ(text.get(), s);
    EXPECT_EQ(before + 1, CFGetRetainCount(text.get())) << "a get adds no reference";
    EXPECT_EQ(noErr, PMTicketGetCFData(mTicket, kTop, kTop, CFSTR("d"), &d));
    EXPECT_EQ(data.get(), d);
    EXPECT_EQ(noErr, PMTicketGetCFDictionary(mTicket, kTop, kTop, CFSTR("dict"), &di));
    EXPECT_EQ(dict.get(), di);
    EXPECT_EQ(noErr, PMTicketGetCFArray(mTicket, kTop, kTop, CFSTR("a"), &a));
    EXPECT_EQ(array.get(), a);
    EXPECT_EQ(noErr, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("n"), &n));
    EXPECT_EQ(-7, n);
    // n still holds -7 from the get above, so reading 0 shows that a stored zero is written out
    // and is not taken for a missing item.
    EXPECT_EQ(noErr, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("zero"), &n));
    EXPECT_EQ(0, n);

    CFStringRef client = NULL;
    EXPECT_EQ(noErr, PMTicketGetItemClient(mTicket, CFSTR("s"), &client));
    EXPECT_EQ("com.nuv.test", ToUTF8(client));

    // Replacing and removing let go of the old value.
    ASSERT_EQ(noErr, PMTicketSetCFString(mTicket, mClient, CFSTR("s"), CFSTR("other"), kPMUnlocked));
    EXPECT_EQ(before, CFGetRetainCount(text.get()));
    ASSERT_EQ(noErr, PMTicketRemoveItem(mTicket, kTop, kTop, CFSTR("d")));
    Boolean contains = true;
    EXPECT_EQ(noErr, PMTicketContainsItem(mTicket, kTop, kTop, CFSTR("d"), &contains));
    EXPECT_FALSE(contains);
    EXPECT_EQ(kPMKeyNotFound, PMTicketRemoveItem(mTicket, kTop, kTop, CFSTR("d")));
}

TEST_F(TicketTest, TypedGetOfAnotherTypeFailsAndClearsTheOutput)
{
    ASSERT_EQ(noErr, PMTicketSetCFString(mTicket, mClient, CFSTR("s"), CFSTR("text"), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("n"), 5, kPMUnlocked));

    // The ticket never held 42. A get that fails because the item is a string must still write 0,
    // so a caller that ignores the status does not go on with an old number.
    SInt32 n = 42;
    EXPECT_EQ(kPMInvalidValue, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("s"), &n));
    EXPECT_EQ(0, n);
    CFDataRef d = (CFDataRef)CFSTR("junk");
    EXPECT_EQ(kPMInvalidValue, PMTicketGetCFData(mTicket, kTop, kTop, CFSTR("s"), &d));
    EXPECT_EQ(nullptr, d);
    CFStringRef s = CFSTR("junk");
    EXPECT_EQ(kPMInvalidValue, PMTicketGetCFString(mTicket, kTop, kTop, CFSTR("n"), &s));
    EXPECT_EQ(nullptr, s);
    CFArrayRef a = NULL;
    EXPECT_EQ(kPMKeyNotFound, PMTicketGetCFArray(mTicket, kTop, kTop, CFSTR("missing"), &a));

    // A typed set refuses a value of another type.
    EXPECT_EQ(kPMInvalidValue, PMTicketSetCFData(mTicket, mClient, CFSTR("x"), (CFDataRef)CFSTR("not data"), kPMUnlocked));
    Boolean contains = true;
    PMTicketContainsItem(mTicket, kTop, kTop, CFSTR("x"), &contains);
    EXPECT_FALSE(contains);
}

TEST_F(TicketTest, NumbersThatDoNotFitThirtyTwoBitsAreInvalid)
{
    // 1 << 40 is 1099511627776, far above the SInt32 maximum of 2147483647. The get has to refuse
    // it and not cut it to its low 32 bits, which would be 0.
    SInt64 big = (SInt64)1 << 40;
    CFHolder bigNumber(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big));
    double fraction = 2.5;
    CFHolder real(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &fraction));
    // Stored as 64 bits but small in value: the get for "wide" succeeds, so the value decides and
    // not the width of the CFNumber.
    SInt64 small = -12;
    CFHolder wide(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &small));
    ASSERT_EQ(noErr, PMTicketSetItem(mTicket, mClient, CFSTR("big"), bigNumber.get(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetItem(mTicket, mClient, CFSTR("real"), real.get(), kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketSetItem(mTicket, mClient, CFSTR("wide"), wide.get(), kPMUnlocked));

    SInt32 n = 1;
    EXPECT_EQ(kPMInvalidValue, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("big"), &n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(kPMInvalidValue, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("real"), &n));
    EXPECT_EQ(noErr, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("wide"), &n));
    EXPECT_EQ(-12, n);
}

TEST_F(TicketTest, LockedItemsCannotBeChangedOrRemoved)
{
    ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("copies"), 3, kPMLocked));
    Boolean locked = false;
    EXPECT_EQ(noErr, PMTicketGetLockedState(mTicket, kTop, kTop, CFSTR("copies"), &locked));
    EXPECT_TRUE(locked);

    // The lock does not depend on the client: another client is refused here, and the one that set
    // the item is refused on the next line, even with a value of another type.
    EXPECT_EQ(kPMItemIsLocked, PMTicketSetSInt32(mTicket, CFSTR("other.client"), CFSTR("copies"), 9, kPMUnlocked));
    EXPECT_EQ(kPMItemIsLocked, PMTicketSetCFString(mTicket, mClient, CFSTR("copies"), CFSTR("x"), kPMUnlocked));
    EXPECT_EQ(kPMItemIsLocked, PMTicketRemoveItem(mTicket, kTop, kTop, CFSTR("copies")));
    SInt32 n = 0;
    // Reading stays possible under the lock, and 3 rather than 9 shows that the refused sets
    // changed nothing.
    EXPECT_EQ(noErr, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("copies"), &n));
    EXPECT_EQ(3, n);

    ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("open"), 1, kPMUnlocked));
    EXPECT_EQ(noErr, PMTicketGetLockedState(mTicket, kTop, kTop, CFSTR("open"), &locked));
    EXPECT_FALSE(locked);
    EXPECT_EQ(kPMKeyNotFound, PMTicketGetLockedState(mTicket, kTop, kTop, CFSTR("missing"), &locked));
}

TEST_F(TicketTest, BadArgumentsGiveStatusesNotCrashes)
{
    SInt32 n = 0;
    CFTypeRef item = NULL;
    EXPECT_EQ(kPMInvalidTicket, PMTicketGetSInt32(NULL, kTop, kTop, CFSTR("k"), &n));
    EXPECT_EQ(kPMInvalidTicket, PMTicketSetSInt32(NULL, mClient, CFSTR("k"), 1, kPMUnlocked));
    EXPECT_EQ(kPMInvalidTicket, PMTicketRemoveItem(NULL, kTop, kTop, CFSTR("k")));
    EXPECT_EQ(kPMInvalidTicket, PMTicketRelease(NULL));
    // Something that is no ticket at all.
    EXPECT_EQ(kPMInvalidTicket, PMTicketGetItem((PMTicketRef)CFSTR("not a ticket"), kTop, kTop, CFSTR("k"), &item));

    EXPECT_EQ(paramErr, PMTicketGetItem(mTicket, 0, kTop, CFSTR("k"), &item)) << "only the top level exists";
    EXPECT_EQ(paramErr, PMTicketSetSInt32(mTicket, NULL, CFSTR("k"), 1, kPMUnlocked));
    EXPECT_EQ(paramErr, PMTicketSetSInt32(mTicket, mClient, NULL, 1, kPMUnlocked));
    EXPECT_EQ(paramErr, PMTicketSetItem(mTicket, mClient, CFSTR("k"), NULL, kPMUnlocked));
    EXPECT_EQ(paramErr, PMTicketCreate(kCFAllocatorDefault, NULL, NULL));
}

TEST(TicketHandles, MapBackToTheirTicketAndDieWithIt)
{
    PMTicketRef first = NULL;
    PMTicketRef second = NULL;
    ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, kPMPageFormatTicketType, &first));
    ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, kPMPageFormatTicketType, &second));
    SInt32 h1 = 0;
    SInt32 h2 = 0;
    ASSERT_EQ(noErr, PMTicketGetHandle(first, &h1));
    ASSERT_EQ(noErr, PMTicketGetHandle(second, &h2));
    // A handle of 0 stands for no ticket: PMTicketFromHandle refuses it further down.
    EXPECT_NE(0, h1);
    EXPECT_NE(h1, h2);

    PMTicketRef back = NULL;
    EXPECT_EQ(noErr, PMTicketFromHandle(h2, &back));
    EXPECT_EQ(second, back);
    CFHolder number(MakeSInt32(h1));
    EXPECT_EQ(noErr, PMTicketFromSessionData(number.as<CFNumberRef>(), &back));
    EXPECT_EQ(first, back);
    EXPECT_EQ(kPMInvalidValue, PMTicketFromSessionData((CFNumberRef)CFSTR("12"), &back));
    EXPECT_EQ(nullptr, back);
    EXPECT_EQ(kPMInvalidTicket, PMTicketFromHandle(0, &back));

    // Retain/release count like CF objects; the handle goes with the last one.
    EXPECT_EQ(noErr, PMTicketRetain(first));
    // Starting from the one reference of PMTicketCreate, the count goes 2, 1, 2, 1 over the two
    // retain and release pairs. Both pairs act on the same ticket, so the handle must still
    // resolve until the last release takes the count to 0.
    EXPECT_EQ(noErr, PMTicketRelease(first));
    EXPECT_EQ(noErr, PMRetain(first));
    EXPECT_EQ(noErr, PMRelease(first));
    EXPECT_EQ(noErr, PMTicketFromHandle(h1, &back));
    EXPECT_EQ(noErr, PMTicketRelease(first));
    EXPECT_EQ(kPMInvalidTicket, PMTicketFromHandle(h1, &back));
    // back held first until now; the failed lookup must not leave a pointer to the destroyed
    // ticket in it.
    EXPECT_EQ(nullptr, back);
    EXPECT_EQ(kPMInvalidTicket, PMTicketRelease(first)) << "a released ticket is recognised";
    PMTicketRelease(second);
}

// Four workers run 500 rounds each. Workers 0 and 2 write the shared item, 1 and 3 read it, and in
// every round each one also creates, looks up and releases a ticket of its own, so handles come
// and go under the others.
TEST(TicketThreads, WorkersReadAndWriteWhileTicketsComeAndGo)
{
    PMTicketRef shared = NULL;
    ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, kPMPrinterInfoTicketType, &shared));
    ASSERT_EQ(noErr, PMTicketSetSInt32(shared, CFSTR("c"), CFSTR("n"), 0, kPMUnlocked));
    std::atomic<int> failures(0);
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while threads already run. The rest
        // is captured by reference, which holds only because the threads are joined before these
        // locals go out of scope.
        workers.emplace_back([&, w] {
            for (int i = 0; i < 500; ++i) {
                if (w % 2 == 0) {
                    if (PMTicketSetSInt32(shared, CFSTR("c"), CFSTR("n"), i, kPMUnlocked) != noErr)
                        ++failures;
                } else {
                    // Writers store only 0 to 499 and the item starts at 0, so a negative n means
                    // that a successful get wrote nothing or a wrong value.
                    SInt32 n = -1;
                    if (PMTicketGetSInt32(shared, kTop, kTop, CFSTR("n"), &n) != noErr || n < 0)
                        ++failures;
                }
                PMTicketRef own = NULL;
                SInt32 handle = 0;
                PMTicketRef back = NULL;
                if (PMTicketCreate(kCFAllocatorDefault, kPMPageFormatTicketType, &own) != noErr
                    || PMTicketGetHandle(own, &handle) != noErr || PMTicketFromHandle(handle, &back) != noErr || back != own)
                    ++failures;
                PMTicketRelease(own);
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(0, failures.load());
    PMTicketRelease(shared);
}

// ---- XML form -----------------------------------------------------------------

class TicketXMLTest : public TicketTest {
protected:
    // Stores a string, data, a locked negative number and an array holding a Boolean, so the XML
    // form has to carry several value types, the lock and the sign. The ticket must keep the data
    // and the array itself, because the local holders end with this method.
    void Fill()
    {
        const UInt8 bytes[] = { 'P', 'S', 0, 1 };
        CFHolder data(CFDataCreate(kCFAllocatorDefault, bytes, sizeof bytes));
        const void* values[] = { CFSTR("one"), kCFBooleanTrue };
        CFHolder array(CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks));
        ASSERT_EQ(noErr, PMTicketSetCFString(mTicket, mClient, CFSTR("NUV.PSData.x"), CFSTR("/tmp/Ardex.temp12"), kPMUnlocked));
        // Uses a client other than mClient, so a load that gave every item the same client would
        // be noticed.
        ASSERT_EQ(noErr, PMTicketSetCFData(mTicket, CFSTR("com.nuv.bundle"), CFSTR("com.nuv.bundle"), data.as<CFDataRef>(), kPMUnlocked));
        ASSERT_EQ(noErr, PMTicketSetSInt32(mTicket, mClient, CFSTR("units"), -2, kPMLocked));
        ASSERT_EQ(noErr, PMTicketSetCFArray(mTicket, mClient, CFSTR("list"), array.as<CFArrayRef>(), kPMUnlocked));
    }

    static CFDataRef Bytes(const std::string& text)
    {
        return CFDataCreate(kCFAllocatorDefault, (const UInt8*)text.data(), (CFIndex)text.size());
    }
};

TEST_F(TicketXMLTest, SavedTicketLoadsIntoAnotherWithAllItems)
{
    Fill();
    CFDataRef xmlRef = NULL;
    ASSERT_EQ(noErr, PMTicketCreateXMLData(mTicket, &xmlRef));
    CFHolder xml(xmlRef);

    PMTicketRef copy = NULL;
    ASSERT_EQ(noErr, PMTicketCreate(kCFAllocatorDefault, kPMPrintSettingsTicketType, &copy));
    ASSERT_EQ(noErr, PMTicketSetSInt32(copy, mClient, CFSTR("stale"), 1, kPMUnlocked));
    ASSERT_EQ(noErr, PMTicketLoadXMLData(copy, xml.as<CFDataRef>()));

    Boolean contains = true;
    PMTicketContainsItem(copy, kTop, kTop, CFSTR("stale"), &contains);
    EXPECT_FALSE(contains) << "loading replaces the items";
    CFStringRef s = NULL;
    EXPECT_EQ(noErr, PMTicketGetCFString(copy, kTop, kTop, CFSTR("NUV.PSData.x"), &s));
    EXPECT_EQ("/tmp/Ardex.temp12", ToUTF8(s));
    CFDataRef d = NULL;
    ASSERT_EQ(noErr, PMTicketGetCFData(copy, kTop, kTop, CFSTR("com.nuv.bundle"), &d));
    // Fatal, because byte 2 is read next and shorter data would be read past its end. That byte is
    // a zero in the middle of the data, which handling as a C string would cut off.
    ASSERT_EQ(4, CFDataGetLength(d));
    EXPECT_EQ(0, CFDataGetBytePtr(d)[2]);
    SInt32 n = 0;
    EXPECT_EQ(noErr, PMTicketGetSInt32(copy, kTop, kTop, CFSTR("units"), &n));
    EXPECT_EQ(-2, n);
    Boolean locked = false;
    PMTicketGetLockedState(copy, kTop, kTop, CFSTR("units"), &locked);
    EXPECT_TRUE(locked);
    CFStringRef client = NULL;
    PMTicketGetItemClient(copy, CFSTR("com.nuv.bundle"), &client);
    EXPECT_EQ("com.nuv.bundle", ToUTF8(client));
    CFArrayRef a = NULL;
    ASSERT_EQ(noErr, PMTicketGetCFArray(copy, kTop, kTop, CFSTR("list"), &a));
    EXPECT_EQ(2, CFArrayGetCount(a));
    // The CF Boolean values are single shared objects, so the pointer can be compared; a number 1
    // in its place would not match.
    EXPECT_EQ(kCFBooleanTrue, CFArrayGetValueAtIndex(a, 1));

    // The copy saves to the same document.
    CFDataRef againRef = NULL;
    ASSERT_EQ(noErr, PMTicketCreateXMLData(copy, &againRef));
    CFHolder again(againRef);
    // CFEqual on data compares the bytes, so equal items must be written in the same order and
    // form both times.
    EXPECT_TRUE(CFEqual(xml.get(), again.get()));
    PMTicketRelease(copy);
}

TEST_F(TicketXMLTest, MalformedDocumentsLeaveTheTicketAsItWas)
{
    Fill();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::string tail = "</plist>";
    // Carries no PMTicketLocked key. The final load of this item succeeds, so the key may be left
    // out, while a value for it that is not a Boolean is refused.
    const std::string item = "<key>k</key><dict><key>PMTicketClient</key><string>c</string>"
                             "<key>PMTicketValue</key><integer>1</integer></dict>";
    const std::string type = "<key>PMTicketType</key><string>com.apple.print.PrintSettingsTicket</string>";
    // From "no items" on, the cases are put together from the same pieces as the good document at
    // the end, each departing from it in one point, so a refusal can be traced to that point.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        { "not XML", "garbage" },
        { "empty", "" },
        { "truncated", head + "<dict><key>PMTicketType</key><str" },
        { "root is an array", head + "<array/>" + tail },
        { "no items", head + "<dict>" + type + "</dict>" + tail },
        { "no type", head + "<dict><key>PMTicketItems</key><dict>" + item + "</dict></dict>" + tail },
        { "another ticket type", head + "<dict><key>PMTicketType</key><string>com.apple.print.PageFormatTicket</string>"
                                        "<key>PMTicketItems</key><dict>" + item + "</dict></dict>" + tail },
        { "item not a dictionary", head + "<dict>" + type + "<key>PMTicketItems</key><dict><key>k</key><string>v</string></dict></dict>" + tail },
        { "item without client", head + "<dict>" + type + "<key>PMTicketItems</key><dict><key>k</key><dict>"
                                         "<key>PMTicketValue</key><integer>1</integer></dict></dict></dict>" + tail },
        { "item without value", head + "<dict>" + type + "<key>PMTicketItems</key><dict><key>k</key><dict>"
                                        "<key>PMTicketClient</key><string>c</string></dict></dict></dict>" + tail },
        { "locked not a Boolean", head + "<dict>" + type + "<key>PMTicketItems</key><dict><key>k</key><dict>"
                                          "<key>PMTicketClient</key><string>c</string><key>PMTicketValue</key><integer>1</integer>"
                                          "<key>PMTicketLocked</key><string>yes</string></dict></dict></dict>" + tail },
    };
    CFDataRef beforeRef = NULL;
    ASSERT_EQ(noErr, PMTicketCreateXMLData(mTicket, &beforeRef));
    CFHolder before(beforeRef);
    for (const Case& c : cases) {
        CFHolder data(Bytes(c.text));
        EXPECT_EQ(kPMInvalidValue, PMTicketLoadXMLData(mTicket, data.as<CFDataRef>())) << c.what;
        CFDataRef afterRef = NULL;
        ASSERT_EQ(noErr, PMTicketCreateXMLData(mTicket, &afterRef));
        CFHolder after(afterRef);
        EXPECT_TRUE(CFEqual(before.get(), after.get())) << c.what;
    }

    // The well-formed document of the same shape does load.
    CFHolder good(Bytes(head + "<dict>" + type + "<key>PMTicketItems</key><dict>" + item + "</dict></dict>" + tail));
    // Without this load, a loader that refused every document would pass the loop above. It
    // succeeds although Fill left a locked item in the ticket, so a lock does not stop a load.
    EXPECT_EQ(noErr, PMTicketLoadXMLData(mTicket, good.as<CFDataRef>()));
    SInt32 n = 0;
    EXPECT_EQ(noErr, PMTicketGetSInt32(mTicket, kTop, kTop, CFSTR("k"), &n));
    EXPECT_EQ(1, n);
}

} // namespace
