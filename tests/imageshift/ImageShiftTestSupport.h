// The image-shift tests' own helpers: this deliverable's bundle and fixture
// folder, and sessions in a page orientation. The rest is the shared test
// support.
#ifndef NUV_TESTS_IMAGESHIFTTESTSUPPORT_H
#define NUV_TESTS_IMAGESHIFTTESTSUPPORT_H

#include <string>

#include "../support/DeliverableTestSupport.h"

namespace imsh {

using namespace nuvtest;

inline std::string BundlePath()
{
    return nuvtest::BundlePath("ImageShiftPlugin");
}

inline CFBundleRef TheBundle()
{
    return nuvtest::BuiltBundle("ImageShiftPlugin");
}

inline std::string Fixture(std::string const& name)
{
    return nuvtest::PPDFixture("imageshift", name);
}

inline NUVPPD* Parse(std::string const& name)
{
    return nuvtest::ParsePPD(Fixture(name));
}

// A session for the printer with the fixture PPD and the orientation.
inline PMPrintSession Session(std::string const& ppd, PMOrientation orientation = kPMPortrait)
{
    return nuvtest::CreateSession("Ardex 9500", ppd.empty() ? NULL : Fixture(ppd).c_str(), orientation);
}

// The path of the PostScript-data file named in the print-settings ticket,
// empty when there is none.
inline std::string PSDataPath(PMPrintSession session, CFStringRef key)
{
    return nuvtest::TicketString(session, key);
}

}

#endif
