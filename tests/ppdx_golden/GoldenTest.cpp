// What the PPD library builds from every fixture PPD (under both parse
// options) and from the corpus sample must stay what it was: the dumps are
// kept as files and compared byte for byte. With NUV_GOLDEN_WRITE=1 in the
// environment the test writes them anew instead, for a change that is meant
// to move them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GoldenFiles.h"

namespace {

using ppdgolden::ReadFile;
using ppdgolden::ScratchFolder;
using ppdgolden::WriteFile;
using ppdgolden::Writing;

std::string const kFixtures = std::string(NUV_FIXTURES_DIR) + "/ppd";
std::string const kGolden = std::string(NUV_FIXTURES_DIR) + "/ppd-golden";

std::string FixtureDump(std::string const& relative)
{
    std::string path = kFixtures + "/" + relative;
    std::string out;
    for (_PARSE_OPTIONS_ options : {kParseAll, kParseDefault}) {
        out += "=== parse options " + std::to_string((int)options) + "\n";
        out += ppdgolden::Dump(path, options);
    }
    return out;
}

class GoldenTest : public testing::Test {
protected:
    void SetUp() override
    {
        NUVPPD::Options(kDisplayDefault);
        NUVPPD::SetExtensions(kExtensionsAll);
    }
};

} // namespace

TEST_F(GoldenTest, FixturePPDsBuildWhatTheyBuilt)
{
    std::vector<ppdcorpus::File> fixtures = ppdcorpus::Files(kFixtures);
    ASSERT_FALSE(fixtures.empty());
    for (ppdcorpus::File const& fixture : fixtures) {
        std::string const& relative = fixture.relative;
        SCOPED_TRACE(relative);
        std::string dump = FixtureDump(relative);
        // Two parses of one file give one dump: nothing in it depends on
        // addresses or on what the process did before.
        EXPECT_EQ(dump, FixtureDump(relative));
        std::string expectation = kGolden + "/" + relative + ".dump";
        if (Writing()) {
            EXPECT_TRUE(WriteFile(expectation, dump));
            continue;
        }
        std::string kept;
        ASSERT_TRUE(ReadFile(expectation, kept)) << "no dump kept for " << relative
                                                 << " (write the dumps with NUV_GOLDEN_WRITE=1)";
        EXPECT_EQ(kept, dump);
    }
}

TEST_F(GoldenTest, CorpusBuildsWhatItBuilt)
{
    // One line per file: the hash of its bytes, the hashes of the dumps of
    // the file as it is and annotated, and its name.
    ppdgolden::CheckCorpus(kGolden + "/corpus.txt", "dump",
                           [](std::string const& path) { return ppdgolden::HashOf(ppdgolden::Dump(path, kParseAll)); });
}

TEST_F(GoldenTest, LineEndsAndPiecesDoNotChangeWhatIsBuilt)
{
    // The file is read in pieces of 10000 bytes. Whatever byte of the sample
    // falls on a piece boundary, and whichever line end the file uses, the
    // document is the same. Comment lines in front move the sample across
    // the boundary.
    std::string original;
    ASSERT_TRUE(ReadFile(kFixtures + "/ArdexSample.ppd", original));
    std::string sample; // with LF line ends
    for (size_t i = 0; i < original.size(); ++i) {
        if (original[i] != '\r')
            sample += original[i];
        else if (i + 1 == original.size() || original[i + 1] != '\n')
            sample += '\n';
    }
    size_t header = sample.find('\n') + 1;
    auto withEnds = [](std::string const& text, char const* end) {
        std::string out;
        for (char c : text) {
            if (c == '\n')
                out += end;
            else
                out += c;
        }
        return out;
    };
    std::string const folder = ScratchFolder();
    std::string const path = folder + "/golden-pieces.ppd";
    ASSERT_TRUE(WriteFile(path, sample));
    std::string const expected = ppdgolden::Dump(path, kParseAll);
    for (char const* end : {"\n", "\r\n", "\r"}) {
        std::string first = withEnds(sample.substr(0, header), end);
        std::string rest = withEnds(sample.substr(header), end);
        for (size_t window : {10000 - 2000, 10000 - 6000}) {
            for (size_t shift = 0; shift < 120; ++shift) {
                size_t padding = window + shift - first.size();
                // Comment lines of at most 100 bytes, `padding` bytes in all.
                std::string pad;
                size_t const endLength = strlen(end);
                while (pad.size() < padding) {
                    size_t left = padding - pad.size();
                    size_t line = left > 200 ? 100 : left > 100 ? left / 2 : left;
                    pad += "*%" + std::string(line - 2 - endLength, 'p') + end;
                }
                ASSERT_TRUE(WriteFile(path, first + pad + rest));
                std::string dump = ppdgolden::Dump(path, kParseAll);
                if (dump != expected) {
                    ADD_FAILURE() << "line end " << (end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF")
                                  << ", sample byte " << 10000 - padding - first.size() << " at the boundary";
                    EXPECT_EQ(expected, dump);
                    return;
                }
            }
        }
    }
    remove(path.c_str());
    rmdir(folder.c_str());
}

namespace {

// A name the file's "*PCFileName" check accepts: the first bytes of the
// entry's value, as the check finds it in the file's first 4096 bytes; ""
// when the file has no such entry there.
std::string AcceptedName(std::string const& bytes)
{
    std::string head = bytes.substr(0, 4096);
    size_t found = head.find("*PCFileName");
    if (found == std::string::npos)
        return "";
    size_t start = found + 12;
    while (start < head.size() && (head[start] == ' ' || head[start] == '\t'))
        ++start;
    if (start >= head.size())
        return "";
    std::string name = head.substr(start, 4);
    return name.find('\0') == std::string::npos ? name : "";
}

// "" when the dumps are one; else the first line where they part.
std::string FirstDifference(std::string const& expected, std::string const& dump)
{
    std::istringstream a(expected), b(dump);
    std::string left, right;
    for (int line = 1;; ++line) {
        bool more = (bool)std::getline(a, left);
        bool other = (bool)std::getline(b, right);
        if (!more && !other)
            return "";
        if (more != other || left != right)
            return "line " + std::to_string(line) + ": " + (more ? left : "(end)") + " | " + (other ? right : "(end)");
    }
}

CFArrayRef NameList(std::string const& name)
{
    CFStringRef string = CFStringCreateWithBytes(kCFAllocatorDefault, (UInt8 const*)name.data(), (CFIndex)name.size(),
                                                 kCFStringEncodingMacRoman, false);
    CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, (void const**)&string, 1, &kCFTypeArrayCallBacks);
    CFRelease(string);
    return list;
}

} // namespace

// A name check that accepts the file reads its start once for the check and
// the parse: what is built is what a parse without the check builds, for
// every fixture, and wherever the piece boundaries fall in the sample.
TEST_F(GoldenTest, AnAcceptedNameBuildsWhatNoCheckBuilds)
{
    int checked = 0;
    for (ppdcorpus::File const& fixture : ppdcorpus::Files(kFixtures)) {
        SCOPED_TRACE(fixture.relative);
        std::string path = kFixtures + "/" + fixture.relative;
        std::string bytes;
        ASSERT_TRUE(ReadFile(path, bytes));
        std::string name = AcceptedName(bytes);
        if (name.empty())
            continue;
        CFArrayRef names = NameList(name);
        for (_PARSE_OPTIONS_ options : {kParseAll, kParseDefault})
            EXPECT_EQ("", FirstDifference(ppdgolden::Dump(path, options), ppdgolden::Dump(path, options, names)));
        CFRelease(names);
        ++checked;
    }
    EXPECT_GT(checked, 10);

    std::string sample;
    ASSERT_TRUE(ReadFile(kFixtures + "/ArdexSample.ppd", sample));
    // After the entry the check looks for, which stays in its 4096 bytes.
    size_t header = sample.find('\n', sample.find("*PCFileName")) + 1;
    std::string const folder = ScratchFolder();
    std::string const path = folder + "/golden-accepted.ppd";
    CFArrayRef names = NameList("ARDEX.PPD");
    CFArrayRef others = NameList("OTHER.PPD");
    // Comment lines in front: the file ends before, at and after the
    // end of the first piece, and runs over two and three pieces.
    for (size_t padding : {0, 400, 892, 893, 894, 895, 990, 5000, 10893, 10894, 15000}) {
        SCOPED_TRACE(padding);
        std::string pad;
        while (pad.size() + 100 <= padding)
            pad += "*%" + std::string(97, 'p') + "\n";
        if (pad.size() < padding)
            pad += "*%" + std::string(padding - pad.size() - 3, 'q') + "\n";
        std::string text = sample.substr(0, header) + pad + sample.substr(header);
        ASSERT_EQ(text.size(), sample.size() + (padding == 0 ? 0 : padding));
        ASSERT_TRUE(WriteFile(path, text));
        std::string plain = ppdgolden::Dump(path, kParseAll);
        EXPECT_EQ("", FirstDifference(plain, ppdgolden::Dump(path, kParseAll, names)));
        // A refused name builds nothing and leaves the file for the next parse.
        std::string refused = ppdgolden::Dump(path, kParseAll, others);
        EXPECT_NE(refused.find("valid ppd=0 name=0"), std::string::npos);
        EXPECT_EQ("", FirstDifference(plain, ppdgolden::Dump(path, kParseAll, names)));
    }
    CFRelease(names);
    CFRelease(others);
    remove(path.c_str());
    rmdir(folder.c_str());
}
