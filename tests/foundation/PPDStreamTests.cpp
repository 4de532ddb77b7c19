#include "PPDFileStream.h"
#include "PPDStream.h"
#include "TempFiles.h"

#include <Harness/HarnessMemory.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, bool>> Lines;

// Reads until the stream stops (a false line ends it, as in the parser).
template <class Stream>
Lines ReadAll(Stream& stream, size_t limit = 100000)
{
    Lines lines;
    char line[kPPDLineBufferSize + 16];
    std::memset(line, 'Z', sizeof(line));
    for (size_t i = 0; i < limit; ++i) {
        bool ended = stream.GetLine(line);
        // The reader never writes past the 256-byte buffer.
        EXPECT_EQ(line[kPPDLineBufferSize], 'Z');
        lines.push_back(std::make_pair(std::string(line), ended));
        if (!ended)
            break;
    }
    return lines;
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

struct LineCase {
    char const* name;
    std::string bytes;
    Lines expected;
};

std::vector<LineCase> LineCases()
{
    return {
        {"LF", "abc\ndef\n", {{"abc", true}, {"def", true}, {"", false}}},
        {"CR", "abc\rdef\r", {{"abc", true}, {"def", true}, {"", false}}},
        {"CRLF", "abc\r\ndef\r\n", {{"abc", true}, {"def", true}, {"", false}}},
        {"empty line", "\nx\n", {{"", true}, {"x", true}, {"", false}}},
        {"no final line end", "abc\nlast", {{"abc", true}, {"last", false}}},
        {"0xFF is data", "a\xFF" "b\nc\n", {{"a\xFF" "b", true}, {"c", true}, {"", false}}},
        {"254 characters", Repeat('a', 254) + "\n", {{Repeat('a', 254), true}, {"", false}}},
        {"255 characters", Repeat('b', 255) + "\r\nx\n", {{Repeat('b', 255), true}, {"x", true}, {"", false}}},
        {"256 characters", Repeat('c', 256) + "\n", {{Repeat('c', 255), false}}},
        {"255 without line end", Repeat('d', 255), {{Repeat('d', 255), false}}},
        {"300 without line end", Repeat('e', 300), {{Repeat('e', 255), false}}},
    };
}

class PPDFileStreamTest : public ::testing::Test {
protected:
    void TearDown() override { HarnessPlanAllocations(nullptr); }

    Lines ReadFile(std::string const& bytes, bool chunked)
    {
        mDir.Write("test.ppd", bytes);
        FSSpec spec = mDir.Spec("test.ppd");
        char name[] = "test.ppd";
        PPDFile file(spec.vRefNum, spec.parID, name);
        PPDFileStream stream(&file, chunked);
        return ReadAll(stream);
    }

    // The same, from the piece a look at the file's start read ahead;
    // closed: the fork is closed between that look and the stream.
    Lines ReadFileAhead(std::string const& bytes, bool chunked, bool closed = false)
    {
        mDir.Write("test.ppd", bytes);
        FSSpec spec = mDir.Spec("test.ppd");
        char name[] = "test.ppd";
        PPDFile file(spec.vRefNum, spec.parID, name);
        EXPECT_TRUE(file.ReadFirstPiece());
        EXPECT_TRUE(file.dataForkOpen());
        size_t ahead = bytes.size() < kPPDChunkSize ? bytes.size() : size_t(kPPDChunkSize);
        EXPECT_EQ(file.FirstPieceCount(), ahead);
        EXPECT_EQ(std::string(file.FirstPiece(), file.FirstPieceCount()), bytes.substr(0, ahead));
        if (closed)
            file.closeDataFork();
        PPDFileStream stream(&file, chunked);
        // The stream took the piece, or gave it back.
        EXPECT_EQ(file.FirstPiece(), nullptr);
        return ReadAll(stream);
    }

    TempDir mDir;
};

}  // namespace

TEST(PPDStream, ReadsLinesFromMemory)
{
    for (LineCase const& c : LineCases()) {
        SCOPED_TRACE(c.name);
        PPDStream stream(c.bytes.data(), static_cast<long>(c.bytes.size()));
        EXPECT_EQ(ReadAll(stream), c.expected);
    }
}

TEST(PPDStream, CharactersPeekAndEnd)
{
    PPDStream bad;
    bad.Setup(nullptr, 4);
    EXPECT_TRUE(bad.Bad());
    char const bytes[] = " \t\xFFz";
    PPDStream stream(bytes, 4);
    EXPECT_EQ(stream.PeekChar(), ' ');
    stream.SkipWhiteSpace();
    // 0xFF is a character, not the end.
    EXPECT_EQ(stream.PeekChar(), 0xFF);
    char c = 0;
    EXPECT_TRUE(stream.GetChar(c));
    EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
    PPDStream copy(stream);
    EXPECT_TRUE(stream.GetChar(c));
    EXPECT_EQ(c, 'z');
    EXPECT_EQ(stream.PeekChar(), -1);
    EXPECT_FALSE(stream.GetChar(c));
    EXPECT_TRUE(stream.EndOfFile());
    // The copy reads on from where it was made.
    EXPECT_EQ(copy.PeekChar(), 'z');
}

TEST_F(PPDFileStreamTest, ReadsTheSameLinesWholeAndChunked)
{
    for (LineCase const& c : LineCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFile(c.bytes, false), c.expected);
        EXPECT_EQ(ReadFile(c.bytes, true), c.expected);
    }
}

// n bytes (a multiple of 10) of short lines, and the lines they read as.
static std::string Fill(size_t n, Lines& lines)
{
    std::string bytes;
    for (size_t i = 0; i < n / 10; ++i) {
        bytes += "123456789\n";
        lines.push_back({"123456789", true});
    }
    return bytes;
}

struct JoinCase {
    char const* name;
    std::string bytes;
    Lines expected;
};

static std::vector<JoinCase> JoinCases()
{
    typedef JoinCase Case;
    std::vector<Case> cases;
    auto add = [&](char const* name, size_t fill, std::string const& tail, Lines const& tailLines) {
        Case c;
        c.name = name;
        c.bytes = Fill(fill, c.expected) + tail;
        c.expected.insert(c.expected.end(), tailLines.begin(), tailLines.end());
        cases.push_back(c);
    };
    add("line from 30 before to 40 after the chunk end", 9970, Repeat('s', 70) + "\nnext\n",
        {{Repeat('s', 70), true}, {"next", true}, {"", false}});
    add("CR last byte of a chunk, LF first of the next", 9990, Repeat('g', 9) + "\r\nafter\n",
        {{Repeat('g', 9), true}, {"after", true}, {"", false}});
    add("CR LF both in the next chunk", 9990, Repeat('g', 10) + "\r\nafter\r",
        {{Repeat('g', 10), true}, {"after", true}, {"", false}});
    add("255 characters across the chunk end", 9900, Repeat('i', 255) + "\nend\n",
        {{Repeat('i', 255), true}, {"end", true}, {"", false}});
    add("255 characters, line end first in the next chunk", 9740, "abcd\n" + Repeat('i', 255) + "\n",
        {{"abcd", true}, {Repeat('i', 255), true}, {"", false}});
    add("joined line too long", 9900, Repeat('k', 300) + "\n", {{Repeat('k', 255), false}});
    add("last line without line end across the chunk end", 9980, "0123456789tail",
        {{"0123456789tail", false}});
    add("exactly one chunk", 10000, "", {{"", false}});
    add("empty line first in the next chunk", 10000, "\nx\n", {{"", true}, {"x", true}, {"", false}});
    return cases;
}

TEST_F(PPDFileStreamTest, JoinsLinesAcrossChunks)
{
    for (JoinCase const& c : JoinCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFile(c.bytes, true), c.expected);
        EXPECT_EQ(ReadFile(c.bytes, false), c.expected);
    }
}

TEST_F(PPDFileStreamTest, SmallAndEmptyFilesAndMemoryFailures)
{
    EXPECT_EQ(ReadFile("*PPD-Adobe: \"4.3\"\n", false),
              (Lines{{"*PPD-Adobe: \"4.3\"", true}, {"", false}}));
    EXPECT_EQ(ReadFile("", false), (Lines{{"", false}}));

    // Without any memory for a buffer the stream is bad.
    mDir.Write("small.ppd", "abc\n");
    FSSpec spec = mDir.Spec("small.ppd");
    char name[] = "small.ppd";
    PPDFile file(spec.vRefNum, spec.parID, name);
    HarnessFailNextAllocations(2);
    PPDFileStream chunked(&file, true);
    EXPECT_TRUE(chunked.Bad());
    // Whole reading: the size query, then both heaps fail.
    HarnessPlanAllocations(".xx");
    PPDFileStream whole(&file, false);
    EXPECT_TRUE(whole.Bad());
    HarnessPlanAllocations(nullptr);

    // Temporary memory missing, the heap takes over.
    HarnessPlanAllocations(".x");
    PPDFileStream heap(&file, false);
    EXPECT_EQ(ReadAll(heap), (Lines{{"abc", true}, {"", false}}));

    PPDFileStream none(nullptr, true);
    EXPECT_TRUE(none.Bad());
}

// A look at the file's start reads the first piece ahead, and the stream
// over the file starts from it: the lines are those of a fresh stream,
// whether the stream is chunked or whole, and also when the fork was closed
// in between.
TEST_F(PPDFileStreamTest, APieceReadAheadReadsTheSameLines)
{
    std::vector<JoinCase> cases = JoinCases();
    for (LineCase const& c : LineCases())
        cases.push_back({c.name, c.bytes, c.expected});
    Lines lines;
    std::string many = Fill(25000, lines);
    lines.push_back({"", false});
    cases.push_back({"two and a half chunks", many, lines});
    for (JoinCase const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFileAhead(c.bytes, true), c.expected);
        EXPECT_EQ(ReadFileAhead(c.bytes, false), c.expected);
        EXPECT_EQ(ReadFileAhead(c.bytes, true, true), c.expected);
    }
}

// A file that cannot be read ahead keeps nothing open and the stream reads it
// as it would have; one that goes away after the look is read to its end.
TEST_F(PPDFileStreamTest, ReadingAheadFailsCleanly)
{
    SInt32 live = HarnessLiveHandleCount();
    mDir.Write("small.ppd", "abc\n");
    FSSpec spec = mDir.Spec("small.ppd");
    char name[] = "small.ppd";
    Lines const abc = {{"abc", true}, {"", false}};
    {
        // No memory for the piece.
        PPDFile file(spec.vRefNum, spec.parID, name);
        HarnessFailNextAllocations(2);
        EXPECT_FALSE(file.ReadFirstPiece());
        EXPECT_FALSE(file.dataForkOpen());
        EXPECT_EQ(file.FirstPiece(), nullptr);
        PPDFileStream stream(&file, true);
        EXPECT_EQ(ReadAll(stream), abc);
    }
    {
        // Temporary memory missing: the heap's block serves.
        PPDFile file(spec.vRefNum, spec.parID, name);
        HarnessPlanAllocations("x");
        EXPECT_TRUE(file.ReadFirstPiece());
        PPDFileStream stream(&file, true);
        EXPECT_EQ(ReadAll(stream), abc);
    }
    {
        // Gone after the look: the open fork still reads it.
        mDir.Write("going.ppd", "abc\n");
        FSSpec going = mDir.Spec("going.ppd");
        char goingName[] = "going.ppd";
        PPDFile file(going.vRefNum, going.parID, goingName);
        EXPECT_TRUE(file.ReadFirstPiece());
        ASSERT_EQ(unlink((mDir.Path() + "/going.ppd").c_str()), 0);
        PPDFileStream stream(&file, true);
        EXPECT_EQ(ReadAll(stream), abc);
        // Once closed, it is gone for the next stream.
        file.closeDataFork();
        PPDFileStream after(&file, true);
        EXPECT_TRUE(after.Bad());
    }
    {
        // After the end, a fork closed under the stream is opened again and
        // read from the start.
        PPDFile file(spec.vRefNum, spec.parID, name);
        EXPECT_TRUE(file.ReadFirstPiece());
        PPDFileStream stream(&file, true);
        EXPECT_EQ(ReadAll(stream), abc);
        file.closeDataFork();
        stream.Setup();
        EXPECT_TRUE(stream.Good());
        EXPECT_EQ(ReadAll(stream), abc);
    }
    {
        // A piece no stream takes is given back with the file, fork closed.
        PPDFile file(spec.vRefNum, spec.parID, name);
        EXPECT_TRUE(file.ReadFirstPiece());
        EXPECT_EQ(HarnessLiveHandleCount(), live + 1);
        file.DropFirstPiece();
        EXPECT_FALSE(file.dataForkOpen());
        EXPECT_EQ(HarnessLiveHandleCount(), live);
        EXPECT_TRUE(file.ReadFirstPiece());
        EXPECT_TRUE(file.ReadFirstPiece());
        EXPECT_EQ(HarnessLiveHandleCount(), live + 1);
        // Closing the fork gives the piece back too.
        EXPECT_EQ(file.closeDataFork(), noErr);
        EXPECT_EQ(file.FirstPiece(), nullptr);
        EXPECT_EQ(HarnessLiveHandleCount(), live);
        EXPECT_TRUE(file.ReadFirstPiece());
    }
    EXPECT_EQ(HarnessLiveHandleCount(), live);
    // Nothing to read: missing, a folder, no name.
    ASSERT_EQ(mkdir((mDir.Path() + "/folder.ppd").c_str(), 0755), 0);
    struct Case {
        char const* name;
        OSErr error;
    } const cases[] = {{"missing.ppd", fnfErr}, {"folder.ppd", fnfErr}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FSSpec other = mDir.Spec(c.name);
        std::string copy = c.name;
        PPDFile file(other.vRefNum, other.parID, &copy[0]);
        EXPECT_FALSE(file.ReadFirstPiece());
        EXPECT_EQ(file.getError(), c.error);
        EXPECT_FALSE(file.dataForkOpen());
        PPDFileStream stream(&file, true);
        EXPECT_TRUE(stream.Bad());
    }
    PPDFile none((unsigned char)0);
    EXPECT_FALSE(none.ReadFirstPiece());
    EXPECT_FALSE(none.dataForkOpen());
    EXPECT_EQ(HarnessLiveHandleCount(), live);
}
