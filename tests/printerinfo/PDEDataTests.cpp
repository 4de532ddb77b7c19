// The pane's model: the printer's name, its address from the per-user printer
// list (in a HOME of the test's own), the two display flags of the PPD.
#include <gtest/gtest.h>

#include "NUVPPD.h"
#include "PDEData.h"
#include "PrinterInfoTestSupport.h"

using namespace pinfo;

namespace {

// The caller owns the returned document and deletes it. Path and URL are released here, so the
// document must not depend on the caller keeping the URL alive.
NUVPPD* Parse(std::string const& name)
{
    CFStringRef path = Str(Fixture(name));
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    CFRelease(url);
    return ppd;
}

}

TEST(PrinterInfoData, DisplayFlagsFromTheSpecialOptions)
{
    ASSERT_NE(TheBundle(), (CFBundleRef)NULL);
    // The model reads the printer list below HOME, so the test gets a home of its own and the
    // user's list stays out of it.
    TempHome home;
    struct Case {
        const char* ppd;
        bool hideToner, binPaper;
    };
    // HideTonerOnly.ppd shows that the two flags are independent. NearMisses.ppd must set neither.
    const Case cases[] = { { "Consumables.ppd", true, true },
                           { "HideTonerOnly.ppd", true, false },
                           { "NearMisses.ppd", false, false },
                           { "ArdexSample.ppd", false, false } };
    for (const Case& c : cases) {
        // The leading slash picks the sample by another path form than the plain fixture names;
        // c.ppd itself stays unchanged for the failure messages.
        NUVPPD* document = Parse(std::string(c.ppd) == "ArdexSample.ppd" ? "/ArdexSample.ppd" : c.ppd);
        // The session names Consumables.ppd in every round, whose flags are both true. The rows
        // that expect false therefore prove that the flags come from the document passed in, not
        // from the session.
        PMPrintSession session = Session("Consumables.ppd");
        PDEData model(session, document);
        EXPECT_TRUE(model.Valid()) << c.ppd;
        EXPECT_EQ(c.hideToner, model.HideToner()) << c.ppd;
        EXPECT_EQ(c.binPaper, model.BinPaperLevel()) << c.ppd;
        // The document belongs to the test, not to the model. The model leaves scope after this
        // line, so its destructor must not touch the document.
        delete document;
        PMRelease(session);
    }
}

TEST(PrinterInfoData, NameAndStoredAddressFromThePrinterList)
{
    TempHome home;
    // The wanted printer comes second and in capitals, so neither taking the first entry nor an
    // exact comparison would find it.
    home.WriteList({ { "Other Printer", "10.0.0.9" }, { "ARDEX 9500", "printhost.example" } });
    PMPrintSession session = Session("Consumables.ppd");
    // A model without a document is valid; what it needs is the printer's name, as
    // WithoutPrinterNameOrHome shows.
    PDEData model(session, NULL);
    ASSERT_TRUE(model.Valid());
    EXPECT_EQ("Ardex 9500", Text(model.GetPrinterName()));
    // Names are matched without regard to case.
    EXPECT_EQ("printhost.example", Text(model.GetStoredAddress()));
    CFStringRef other = Str("other printer");
    EXPECT_EQ("10.0.0.9", Text(model.GetTessaryPrinterAddress(other)));
    CFRelease(other);
    CFStringRef missing = Str("Nobody");
    // An unknown name yields NULL, not an empty string and not the session printer's address.
    EXPECT_EQ((CFStringRef)NULL, model.GetTessaryPrinterAddress(missing));
    CFRelease(missing);

    // The remembered address outlives a fresh read of the list.
    EXPECT_NE((CFStringRef)NULL, model.GetTessaryPrinterAddress(model.GetPrinterName()));
    ASSERT_TRUE(model.ResetTessaryPrinterList());
    EXPECT_EQ("printhost.example", Text(model.GetStoredAddress()));
    PMRelease(session);
}

TEST(PrinterInfoData, EnteredAddressIsStoredWithTwoWayOff)
{
    TempHome home;
    PMPrintSession session = Session("Consumables.ppd");
    PDEData model(session, NULL);
    ASSERT_TRUE(model.Valid());
    EXPECT_EQ((CFStringRef)NULL, model.GetStoredAddress());
    CString address("127.0.0.1");
    // With NULL for the name the address is stored under the session's printer, as the "Ardex
    // 9500" entry in the list confirms.
    ASSERT_TRUE(model.SetTessaryPrinterAddress(NULL, &address));
    // The file is read back at once, so the setter must have written it to disk by the time it
    // returns true.
    std::string list = home.ReadList();
    EXPECT_NE(std::string::npos, list.find("<string>Ardex 9500</string>"));
    EXPECT_NE(std::string::npos, list.find("<string>127.0.0.1</string>"));
    EXPECT_NE(std::string::npos, list.find("<false/>"));
    // Another model of the same printer reads it back.
    PDEData second(session, NULL);
    EXPECT_EQ("127.0.0.1", Text(second.GetStoredAddress()));
    // Replacing keeps one entry.
    CString next("10.1.1.1");
    ASSERT_TRUE(model.SetTessaryPrinterAddress(NULL, &next));
    list = home.ReadList();
    // Looking for the old address as well as the new one tells a replacement from a second entry
    // added behind the first.
    EXPECT_EQ(std::string::npos, list.find("127.0.0.1"));
    EXPECT_NE(std::string::npos, list.find("10.1.1.1"));
    PMRelease(session);
}

TEST(PrinterInfoData, WithoutPrinterNameOrHome)
{
    TempHome home;
    PMPrintSession unnamed = NULL;
    ASSERT_EQ(noErr, HarnessCreatePrintSession(NULL, Fixture("Consumables.ppd").c_str(), NULL, kPMPortrait, &unnamed));
    PDEData model(unnamed, NULL);
    EXPECT_FALSE(model.Valid());
    // An invalid model can still be asked: the getter answers NULL and the setter false.
    EXPECT_EQ((CFStringRef)NULL, model.GetStoredAddress());
    CString address("127.0.0.1");
    EXPECT_FALSE(model.SetTessaryPrinterAddress(NULL, &address));
    PMRelease(unnamed);

    // No HOME: an empty list, and nothing can be saved.
    unsetenv("HOME");
    PMPrintSession session = Session("Consumables.ppd");
    PDEData homeless(session, NULL);
    // Validity depends on the name alone; a missing home costs the stored address and the ability
    // to save, not the model.
    EXPECT_TRUE(homeless.Valid());
    EXPECT_EQ((CFStringRef)NULL, homeless.GetStoredAddress());
    EXPECT_FALSE(homeless.SetTessaryPrinterAddress(NULL, &address));
    PMRelease(session);
}

TEST(PrinterInfoData, DummySummaryAndNoPostScript)
{
    TempHome home;
    PMPrintSession session = Session("Consumables.ppd");
    PDEData model(session, NULL);
    // The caller creates both strings, with 0 for no length limit, and the model writes its text
    // into them. They remain the caller's to release.
    CFMutableStringRef title = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFMutableStringRef value = CFStringCreateMutable(kCFAllocatorDefault, 0);
    EXPECT_TRUE(model.ReportDummySummaryData(title, value));
    EXPECT_EQ("Place your C String TITLE here", Text(title));
    EXPECT_EQ("Place your C String data here", Text(value));
    CFRelease(title);
    CFRelease(value);
    PMRelease(session);
}
