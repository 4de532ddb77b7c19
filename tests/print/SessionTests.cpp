/*
 * Checks the life of a print session, the values stored in it, and the printer that a harness
 * session carries. Sessions made with PMCreateSession have no printer, so the printer tests use
 * HarnessCreatePrintSession. Results of Get calls are borrowed and results of Copy calls are
 * owned, which is why only the latter go into a CFHolder.
 */
#include <gtest/gtest.h>

#include "PrintTestSupport.h"

namespace {

TEST(PrintSession, SessionDataKeepsValuesAndReportsMissingOnes)
{
    PMPrintSession session = NULL;
    ASSERT_EQ(noErr, PMCreateSession(&session));
    EXPECT_EQ(noErr, PMSessionError(session));

    // Filled with something other than NULL, so the check shows that a failed lookup clears the
    // result.
    CFTypeRef data = CFSTR("junk");
    EXPECT_EQ(kPMInvalidPrintSettings, PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data));
    EXPECT_EQ(nullptr, data);

    CFHolder number(MakeSInt32(0));
    // Later counts are compared with this one and not with 1, because CoreFoundation may share one
    // object for small numbers.
    CFIndex before = CFGetRetainCount(number.get());
    ASSERT_EQ(noErr, PMSessionSetDataInSession(session, kPDE_PMPrintSettingsRef, number.get()));
    EXPECT_EQ(before + 1, CFGetRetainCount(number.get()));
    ASSERT_EQ(noErr, PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data));
    EXPECT_EQ(number.get(), data);
    // Storing NULL removes the entry and drops the session's reference. The count is back at its
    // start, so the Get above added none.
    ASSERT_EQ(noErr, PMSessionSetDataInSession(session, kPDE_PMPrintSettingsRef, NULL));
    EXPECT_EQ(before, CFGetRetainCount(number.get()));
    EXPECT_EQ(kPMInvalidPrintSettings, PMSessionGetDataFromSession(session, kPDE_PMPrintSettingsRef, &data));

    // A made-up pointer that is never followed; the failed call must overwrite it with NULL.
    PMPrinter printer = (PMPrinter)1;
    EXPECT_EQ(kPMInvalidPrinter, PMSessionGetCurrentPrinter(session, &printer));
    EXPECT_EQ(nullptr, printer);

    EXPECT_EQ(noErr, PMSessionSetError(session, -128));
    EXPECT_EQ(-128, PMSessionError(session));
    EXPECT_EQ(noErr, PMRelease(session));
}

TEST(PrintSession, DeadOrMissingSessionsAreInvalid)
{
    PMPrintSession session = NULL;
    ASSERT_EQ(noErr, PMCreateSession(&session));
    ASSERT_EQ(noErr, PMRelease(session));

    CFTypeRef data = NULL;
    PMPrinter printer = NULL;
    // The second round uses the pointer after its release, and the calls must answer with an error
    // as they do for NULL. The cast gives both list entries the same type.
    for (PMPrintSession s : { (PMPrintSession)NULL, session }) {
        EXPECT_EQ(kPMInvalidPrintSession, PMSessionError(s));
        EXPECT_EQ(kPMInvalidPrintSession, PMSessionGetDataFromSession(s, kPDE_PMPrintSettingsRef, &data));
        EXPECT_EQ(kPMInvalidPrintSession, PMSessionSetDataInSession(s, kPDE_PMPrintSettingsRef, CFSTR("x")));
        EXPECT_EQ(kPMInvalidPrintSession, PMSessionGetCurrentPrinter(s, &printer));
    }
    // A second release reports an invalid session, while releasing NULL is a parameter error.
    EXPECT_EQ(kPMInvalidPrintSession, PMRelease(session));
    EXPECT_EQ(paramErr, PMRelease(NULL));
    EXPECT_EQ(nullptr, PMPrinterGetName(NULL));
    CFURLRef url = NULL;
    EXPECT_EQ(kPMInvalidPrinter, PMPrinterCopyDeviceURI(NULL, &url));
}

TEST(PrintSession, PrinterOfAHarnessSession)
{
    PMPrintSession session = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession("Ardex C9", "/tmp/printers/ARDEXC.PPD", "ipp://10.0.0.5/queue",
                                               kPMPortrait, &session));
    // Borrowed from the session, so it is used only before the release at the end.
    PMPrinter printer = NULL;
    ASSERT_EQ(noErr, PMSessionGetCurrentPrinter(session, &printer));
    EXPECT_EQ("Ardex C9", ToUTF8(PMPrinterGetName(printer)));

    CFURLRef uri = NULL;
    ASSERT_EQ(noErr, PMPrinterCopyDeviceURI(printer, &uri));
    // Takes ownership before the checks that follow, so the URL is released even if a later
    // assertion leaves the test.
    CFHolder uriHolder(uri);
    CFHolder scheme(CFURLCopyScheme(uri));
    EXPECT_EQ("ipp", ToUTF8(scheme.as<CFStringRef>()));

    CFURLRef ppd = NULL;
    ASSERT_EQ(noErr, PMPrinterCopyDescriptionURL(printer, CFSTR("PMPPDDescriptionType"), &ppd));
    CFHolder ppdHolder(ppd);
    UInt8 path[1024];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(ppd, true, path, sizeof path));
    EXPECT_STREQ("/tmp/printers/ARDEXC.PPD", (const char*)path);

    // Not a real URL, only a value that an unknown description type must replace with NULL.
    CFURLRef other = (CFURLRef)CFSTR("junk");
    EXPECT_EQ(paramErr, PMPrinterCopyDescriptionURL(printer, CFSTR("PMOtherDescriptionType"), &other));
    EXPECT_EQ(nullptr, other);
    PMRelease(session);
}

TEST(PrintSession, PrinterWithoutPPDOrURI)
{
    // NULL and an empty string must both count as no PPD and no URI. The printer still exists, but
    // each missing part has its own error: fnfErr for the PPD and kPMInvalidPrinter for the URI.
    for (const char* none : { (const char*)NULL, "" }) {
        PMPrintSession session = NULL;
        ASSERT_EQ(noErr, HarnessCreatePrintSession(NULL, none, none, kPMLandscape, &session));
        PMPrinter printer = NULL;
        ASSERT_EQ(noErr, PMSessionGetCurrentPrinter(session, &printer));
        EXPECT_EQ(nullptr, PMPrinterGetName(printer));
        CFURLRef url = NULL;
        EXPECT_EQ(fnfErr, PMPrinterCopyDescriptionURL(printer, kPMPPDDescriptionType, &url));
        EXPECT_EQ(kPMInvalidPrinter, PMPrinterCopyDeviceURI(printer, &url));
        PMRelease(session);
    }
}

} // namespace
