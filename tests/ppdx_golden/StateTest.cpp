// The saved state a dialog leaves in the job ticket (the flattened store as
// property-list XML) must stay byte for byte what it was, for every fixture
// PPD under both parse options and for the corpus sample, plain and
// annotated: a later dialog, or an older one, reads those bytes. The hashes
// are kept in tests/fixtures/ppd-golden; NUV_GOLDEN_WRITE=1 writes them anew.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "GoldenFiles.h"

namespace {

std::string const kFixtures = std::string(NUV_FIXTURES_DIR) + "/ppd";
std::string const kGolden = std::string(NUV_FIXTURES_DIR) + "/ppd-golden";

class StateTest : public testing::Test {
protected:
    void SetUp() override
    {
        NUVPPD::Options(kDisplayDefault);
        NUVPPD::SetExtensions(kExtensionsAll);
    }
};

std::string StateHash(std::string const& path, _PARSE_OPTIONS_ options)
{
    std::string state = ppdgolden::TicketState(path, options);
    return state.empty() ? "none" : ppdgolden::HashOf(state);
}

} // namespace

TEST_F(StateTest, FixturePPDsSaveWhatTheySaved)
{
    // One line per fixture: the state's hash under each parse option, and
    // the fixture's name.
    std::string const expectation = kGolden + "/state.txt";
    std::map<std::string, std::string> kept;
    if (!ppdgolden::Writing()) {
        std::string text;
        ASSERT_TRUE(ppdgolden::ReadFile(expectation, text)) << "write the state hashes with NUV_GOLDEN_WRITE=1";
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            size_t name = line.find(' ', line.find(' ') + 1);
            if (name != std::string::npos)
                kept[line.substr(name + 1)] = line.substr(0, name);
        }
    }
    std::string written;
    int saved = 0;
    for (ppdcorpus::File const& fixture : ppdcorpus::Files(kFixtures)) {
        SCOPED_TRACE(fixture.relative);
        std::string path = kFixtures + "/" + fixture.relative;
        std::string all = StateHash(path, kParseAll);
        std::string hashes = all + " " + StateHash(path, kParseDefault);
        // Nothing in the state depends on what the process did before.
        EXPECT_EQ(all, StateHash(path, kParseAll));
        saved += all != "none";
        if (ppdgolden::Writing()) {
            written += hashes + " " + fixture.relative + "\n";
            continue;
        }
        auto found = kept.find(fixture.relative);
        ASSERT_NE(found, kept.end()) << "no state hash kept (write them with NUV_GOLDEN_WRITE=1)";
        EXPECT_EQ(found->second, hashes);
    }
    EXPECT_GT(saved, 10);
    if (ppdgolden::Writing()) {
        EXPECT_TRUE(ppdgolden::WriteFile(expectation, written));
    }
}

TEST_F(StateTest, CorpusSavesWhatItSaved)
{
    ppdgolden::CheckCorpus(kGolden + "/corpus-state.txt", "saved state",
                           [](std::string const& path) { return StateHash(path, kParseAll); });
}
