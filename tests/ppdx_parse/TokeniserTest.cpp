// The tokeniser: tokens, quoted values and PostScript strings, with their
// continuation lines taken from the document's current stream.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "PPDFile.h"
#include "PPDFileStream.h"
#include "PPDStream.h"
#include "PPDTestSupport.h"
#include "PPDX.h"
#include "PPDXErrors.h"

namespace {

// A document base whose current stream is a text in memory.
class Tokeniser : public PPDX {
public:
    explicit Tokeniser(std::string const& rest = "") : mRest(rest), mRestStream(mRest.data(), (long)mRest.size())
    {
        mErrors = new PPDXErrors;
        mStream = mRest.empty() ? NULL : &mRestStream;
    }
    ~Tokeniser() { mStream = NULL; }
    virtual void Parse() {}
    // The next line; its length as reported must be that of the C string.
    std::string NextLine()
    {
        char line[256];
        bool tooLong;
        unsigned long length = 9999;
        if (!NextStreamLine(line, sizeof line, &tooLong, &length))
            return "(end)";
        EXPECT_EQ(strlen(line), length) << line;
        return line;
    }
    bool NextStreamLineForTest(char* line, unsigned long capacity, bool* tooLong, unsigned long* length = NULL)
    {
        return NextStreamLine(line, capacity, tooLong, length);
    }
    // Reads from another stream from now on.
    void UseStream(PPDStream* stream) { mStream = stream; }

private:
    std::string mRest;
    PPDStream mRestStream;
};

std::string Token(Tokeniser& t, PPDStream& s, char const* delimiters, bool strip, bool* got = NULL)
{
    char token[256];
    bool ok = t.NextToken(s, token, delimiters, strip);
    if (got)
        *got = ok;
    return ok ? token : "(none)";
}

} // namespace

TEST(TokeniserTest, NextToken)
{
    Tokeniser t;
    std::string text = " *Key: value";
    PPDStream s(text.data(), (long)text.size());
    EXPECT_EQ("(none)", Token(t, s, " \t:", true)); // a leading delimiter is consumed, no token
    EXPECT_EQ("*Key", Token(t, s, " \t:", true));
    EXPECT_EQ("value", Token(t, s, ":", true));

    std::string colon = "  spaced words :rest";
    PPDStream c(colon.data(), (long)colon.size());
    EXPECT_EQ("spaced words", Token(t, c, ":", true));
    EXPECT_EQ("rest", Token(t, c, NULL, false)); // no delimiters: the rest of the line

    std::string blanks = "   ";
    PPDStream b(blanks.data(), (long)blanks.size());
    bool got = false;
    EXPECT_EQ("", Token(t, b, ":", true, &got));
    EXPECT_TRUE(got);

    std::string crlf = "abc\r\nx";
    PPDStream l(crlf.data(), (long)crlf.size());
    EXPECT_EQ("abc", Token(t, l, NULL, false));
    EXPECT_EQ("x", Token(t, l, NULL, false));

    std::string cr = "ab\rcd";
    PPDStream r(cr.data(), (long)cr.size());
    EXPECT_EQ("ab", Token(t, r, NULL, false));

    // Stripped at both ends; a NUL inside ends the token as a C string.
    std::string padded = " \t a b \t:";
    PPDStream p(padded.data(), (long)padded.size());
    EXPECT_EQ("a b", Token(t, p, ":", true));
    std::string nul(" ab\0 cd :x", 11);
    PPDStream z(nul.data(), (long)nul.size());
    EXPECT_EQ("ab", Token(t, z, ":", true));
    EXPECT_EQ("x", Token(t, z, ":", true));

    // The stream reports its end once a token ran into it, and stays good
    // after a token that a delimiter ended.
    std::string two = "a:b";
    PPDStream e(two.data(), (long)two.size());
    EXPECT_EQ("a", Token(t, e, ":", true));
    EXPECT_TRUE(e.Good());
    EXPECT_EQ("b", Token(t, e, ":", true));
    EXPECT_TRUE(e.EndOfFile());
}

TEST(TokeniserTest, TokensHold255Characters)
{
    Tokeniser t;
    std::string text(300, 'a');
    PPDStream s(text.data(), (long)text.size());
    EXPECT_EQ(std::string(255, 'a'), Token(t, s, ":", false));
    EXPECT_EQ(std::string(45, 'a'), Token(t, s, ":", false));
    char token[4];
    EXPECT_FALSE(t.NextToken(s, NULL, ":", false));
    (void)token;
}

TEST(TokeniserTest, StripWhiteSpace)
{
    Tokeniser t;
    char a[] = " \t x y \t";
    t.StripLeadingWhiteSpace(a);
    EXPECT_STREQ("x y \t", a);
    t.StripTrailingWhiteSpace(a);
    EXPECT_STREQ("x y", a);
    char blanks[] = " \t ";
    t.StripLeadingWhiteSpace(blanks);
    EXPECT_STREQ("", blanks);
    char empty[] = "";
    t.StripTrailingWhiteSpace(empty);
    EXPECT_STREQ("", empty);
}

TEST(TokeniserTest, QuotedString)
{
    Tokeniser t;
    char buffer[256];
    std::string text = " \"4.3\" ";
    PPDStream s(text.data(), (long)text.size());
    EXPECT_EQ(4u, t.GetQuotedString(s, buffer, 256));
    EXPECT_STREQ("4.3", buffer);

    std::string empty = "\"\"";
    PPDStream e(empty.data(), (long)empty.size());
    EXPECT_EQ(0u, t.GetQuotedString(e, buffer, 256));

    std::string longValue = "\"" + std::string(300, 'v') + "\"";
    PPDStream l(longValue.data(), (long)longValue.size());
    EXPECT_EQ(255u, t.GetQuotedString(l, buffer, 256));
    EXPECT_EQ(std::string(255, 'v'), buffer);
    EXPECT_EQ(0u, t.GetQuotedString(l, NULL, 256));
}

TEST(TokeniserTest, QuotedStringContinuesOnLaterLines)
{
    Tokeniser t("second\n\nthird\"\n*Next: x\n");
    char buffer[256];
    std::string text = "\"first";
    PPDStream s(text.data(), (long)text.size());
    unsigned long n = t.GetQuotedString(s, buffer, 256);
    EXPECT_EQ(std::string("first"), buffer); // as a C string: the first line only
    EXPECT_EQ(5u + 1 + 6 + 1 + 5 + 1, n);
    EXPECT_EQ(0, memcmp(buffer, "first\0second\0third", 18));
    EXPECT_EQ("*Next: x", t.NextLine());

    Tokeniser stop("*Keyword line\nafter\n");
    PPDStream s2(text.data(), (long)text.size());
    EXPECT_EQ(6u, stop.GetQuotedString(s2, buffer, 256)); // the keyword line ends it
    EXPECT_EQ("*Keyword line", stop.NextLine());          // and is still read as a line
    EXPECT_EQ("after", stop.NextLine());

    Tokeniser none("");
    PPDStream s3(text.data(), (long)text.size());
    EXPECT_EQ(0u, none.GetQuotedString(s3, buffer, 256));
}

TEST(TokeniserTest, PostScriptString)
{
    Tokeniser t;
    char buffer[4096];
    std::string one = "*X: \"0123456789\" trailing";
    PPDStream s(one.data(), (long)one.size());
    unsigned long n = t.GetPostscriptString(s, buffer, 4096);
    ASSERT_EQ(11u, n);
    EXPECT_EQ("0123456789\n", std::string(buffer, n));

    std::string empty = "\"\"";
    PPDStream e(empty.data(), (long)empty.size());
    EXPECT_EQ(0u, t.GetPostscriptString(e, buffer, 4096));
    std::string noQuote = "no quote here";
    PPDStream q(noQuote.data(), (long)noQuote.size());
    EXPECT_EQ(0u, t.GetPostscriptString(q, buffer, 4096));
}

TEST(TokeniserTest, PostScriptOverSeveralLines)
{
    Tokeniser t("line two\n\n*% comment text\nlast\" ignored\n*Next\n");
    char buffer[4096];
    std::string first = "\"line one";
    PPDStream s(first.data(), (long)first.size());
    unsigned long n = t.GetPostscriptString(s, buffer, 4096);
    EXPECT_EQ("line one\nline two\n comment text\nlast\n", std::string(buffer, n));
    EXPECT_EQ("*Next", t.NextLine());
}

TEST(TokeniserTest, KeywordLineInsidePostScriptDropsTheSnippet)
{
    // The string goes on after a keyword line: none of the code may reach a
    // job, and the keyword line is left for the next reader.
    Tokeniser t("code 2\n*Stray keyword\ncode 3\"\n*Next: y\n");
    char buffer[4096];
    std::string first = "\"code 1";
    PPDStream s(first.data(), (long)first.size());
    EXPECT_EQ(0u, t.GetPostscriptString(s, buffer, 4096));
    EXPECT_EQ("*Stray keyword", t.NextLine());
    EXPECT_EQ("code 3\"", t.NextLine());
    PPDXErrorObj* error = t.GetErrors()->First();
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(kPPDXErrPostScriptBroken, error->Code());
    EXPECT_FALSE(error->IsFatal());
    EXPECT_STREQ("*Stray", error->Keyword());
    EXPECT_EQ(nullptr, t.GetErrors()->Next());
    EXPECT_TRUE(t.IsValidPPD() == false); // not marked valid: no header was read
}

TEST(TokeniserTest, WhereAnOpenPostScriptStringEnds)
{
    struct Case {
        char const* what;
        std::string rest;      // the lines after the string's first line
        std::string code;      // what the string gives; empty: dropped
        std::string error;     // the keyword of error 38; "-" for none
        std::string nextLine;  // what the next reader gets
    } const cases[] = {
        {"a plain comment is code", "*% note\nend\"\n*After\n", "begin\n note\nend\n", "-", "*After"},
        {"a vendor line is not", "*%NUVFlags *K: Command\nend\"\n", "", "*%NUVFlags", "*%NUVFlags *K: Command"},
        {"nor a vendor line with a colon", "*%NVShortcut: *NVDuplex\n", "", "*%NVShortcut", "*%NVShortcut: *NVDuplex"},
        {"a word that merely begins like one is code", "*%NUVFlagsAndMore\n\"\n", "begin\nNUVFlagsAndMore\n\n",
         "-", "(end)"},
        {"a keyword line", "more\n*OpenUI *PageSize/Size: PickOne\n", "", "*OpenUI",
         "*OpenUI *PageSize/Size: PickOne"},
        {"the end of the data", "more code\n", "", "*%NVA", "(end)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Tokeniser t(c.rest);
        char buffer[4096];
        std::string first = "*%NVA: \"begin";
        PPDStream s(first.data(), (long)first.size());
        unsigned long n = t.GetPostscriptString(s, buffer, 4096);
        EXPECT_EQ(c.code, std::string(buffer, n));
        PPDXErrorObj* error = t.GetErrors()->First();
        if (c.error == "-") {
            EXPECT_EQ(nullptr, error);
        } else {
            ASSERT_NE(nullptr, error);
            EXPECT_EQ(kPPDXErrPostScriptBroken, error->Code());
            EXPECT_FALSE(error->IsFatal());
            EXPECT_STREQ(c.error.c_str(), error->Keyword());
        }
        EXPECT_EQ(c.nextLine, t.NextLine());
    }
}

TEST(TokeniserTest, KeywordLineThatIsTooLongIsReportedOnce)
{
    std::string keyword = "*Stray" + std::string(300, 'k');
    Tokeniser t(keyword + "\n*Next\n");
    char buffer[4096];
    std::string first = "\"code";
    PPDStream s(first.data(), (long)first.size());
    EXPECT_EQ(0u, t.GetPostscriptString(s, buffer, 4096));
    // The line goes back marked as too long: the reader that takes it
    // reports its length, so the error is not given twice.
    int errors = 0;
    for (PPDXErrorObj* e = t.GetErrors()->First(); e != NULL; e = t.GetErrors()->Next()) {
        EXPECT_EQ(kPPDXErrPostScriptBroken, e->Code());
        ++errors;
    }
    EXPECT_EQ(1, errors);
    EXPECT_EQ(std::string(keyword, 0, 255), t.NextLine());
    EXPECT_EQ("*Next", t.NextLine());
}

TEST(TokeniserTest, PostScriptLimit)
{
    std::string rest;
    for (int i = 0; i < 60; ++i)
        rest += std::string(99, 'p') + "\n";
    rest += "end\"\n*After\n";
    Tokeniser t(rest);
    char buffer[4096];
    std::string first = "\"start";
    PPDStream s(first.data(), (long)first.size());
    unsigned long n = t.GetPostscriptString(s, buffer, 4096);
    ASSERT_EQ(4096u, n);
    EXPECT_EQ('\n', buffer[4095]);
    EXPECT_EQ(0, memcmp(buffer, "start\n", 6));
}

TEST(TokeniserTest, LongContinuationLinesAreReadWhole)
{
    std::string code(400, 'c');
    Tokeniser t(code + "\"\n*After\n");
    char buffer[4096];
    std::string first = "\"";
    PPDStream s(first.data(), (long)first.size());
    unsigned long n = t.GetPostscriptString(s, buffer, 4096);
    EXPECT_EQ("\n" + code + "\n", std::string(buffer, n));
    EXPECT_EQ("*After", t.NextLine());
    ASSERT_NE(nullptr, t.GetErrors()->First());
    EXPECT_EQ(kPPDXErrLineTooLong, t.GetErrors()->First()->Code());
}

namespace {

// The tokeniser's rules read one byte at a time, as a model to hold the real
// one against: a token ends at LF, at a CR not followed by LF, at a
// delimiter (each consumed), at the end of the range, or after 255 stored
// bytes; a CR before an LF is taken off; then the blanks at both ends of the
// C string are stripped.
bool IsModelDelimiter(char c, char const* delimiters)
{
    for (; delimiters != NULL && *delimiters != 0; ++delimiters)
        if (*delimiters == c)
            return true;
    return false;
}

bool ModelToken(PPDStream& s, char* token, char const* delimiters, bool strip)
{
    unsigned long n = 0;
    bool lineFeed = false;
    while (n < 255) {
        char c;
        if (!s.GetChar(c))
            break;
        if (c == '\n') {
            lineFeed = true;
            break;
        }
        if (c == '\r') {
            if (s.PeekChar() == '\n' && !IsModelDelimiter('\r', delimiters)) {
                token[n++] = c;
                continue;
            }
            break;
        }
        if (IsModelDelimiter(c, delimiters))
            break;
        token[n++] = c;
    }
    token[n] = 0;
    if (lineFeed && n > 0 && token[n - 1] == '\r')
        token[--n] = 0;
    if (n == 0)
        return false;
    if (strip) {
        size_t skip = 0;
        while (token[skip] == ' ' || token[skip] == '\t')
            ++skip;
        memmove(token, token + skip, strlen(token + skip) + 1);
        for (size_t i = strlen(token); i > 1 && (token[i - 1] == ' ' || token[i - 1] == '\t'); --i)
            token[i - 1] = 0;
    }
    return true;
}

// The same rules for whole lines from a stream in memory.
bool ModelLine(PPDStream& s, char* line, unsigned long capacity, bool* tooLong)
{
    unsigned long stored = 0, total = 0;
    bool any = false;
    char c;
    while (s.GetChar(c)) {
        any = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            if (s.PeekChar() == '\n')
                s.GetChar(c);
            break;
        }
        if (stored < capacity - 1)
            line[stored++] = c;
        ++total;
    }
    line[stored] = 0;
    *tooLong = any && total > 254;
    return any;
}

// Texts made of the bytes that matter to the tokeniser, in runs of every
// length around the 16-byte steps and the 255-byte limit.
std::vector<std::string> ScanTexts()
{
    static char const kBytes[] = {'a', 'b', ' ', '\t', ':', '/', '|', '"', ';', '(', ')', '\r', '\n', '\0', '\xff', '<'};
    std::vector<std::string> texts;
    unsigned long seed = 12345;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ul + 1442695040888963407ul;
        return (unsigned)(seed >> 33);
    };
    for (int length = 0; length <= 70; ++length)
        for (int round = 0; round < 12; ++round) {
            std::string text;
            for (int i = 0; i < length; ++i) {
                // Mostly letters, so that runs of plain bytes occur.
                unsigned r = next() % 40;
                text += r < 16 ? kBytes[r] : (char)('a' + r % 26);
            }
            texts.push_back(text);
        }
    for (int length : {240, 253, 254, 255, 256, 257, 270, 300, 600}) {
        texts.push_back(std::string(length, 'x'));
        texts.push_back(std::string(length, ' '));
        texts.push_back(std::string(length - 1, 'y') + "\r\n" + "tail");
        texts.push_back(" \t" + std::string(length, 'z') + ":rest\n");
        texts.push_back(std::string(length - 2, ' ') + "ab:cd");
        texts.push_back(std::string(length, 'w') + "\r");
    }
    texts.push_back(std::string("ab\0cd\r\n", 7));
    texts.push_back(std::string(" \0 x :y", 7));
    texts.push_back("\r\r\n\n\r");
    return texts;
}

char const* const kDelimiterSets[] = {" \t:", "/:", ":", "|:\"", ";()", "\n\r", " \t", NULL, "", "\r", "a:", "x\t/"};

} // namespace

// Every way a token can end, in texts of every length, holds to the model:
// the token, the result, where the stream stands and its status.
TEST(TokeniserTest, TokensFollowTheByteRules)
{
    Tokeniser t;
    for (std::string const& text : ScanTexts()) {
        // A buffer of the text's exact size, so that a read past its end shows.
        std::unique_ptr<char[]> bytes(new char[text.size() + 1]);
        memcpy(bytes.get(), text.data(), text.size());
        for (char const* delimiters : kDelimiterSets)
            for (bool strip : {true, false}) {
                PPDStream real(bytes.get(), (long)text.size());
                PPDStream model(bytes.get(), (long)text.size());
                for (int step = 0; step < 400; ++step) {
                    char got[256], want[256];
                    memset(got, 'G', sizeof got);
                    bool const gotOk = t.NextToken(real, got, delimiters, strip);
                    bool const wantOk = ModelToken(model, want, delimiters, strip);
                    ASSERT_EQ(wantOk, gotOk) << "text of " << text.size() << " bytes, set "
                                             << (delimiters ? delimiters : "(none)") << ", step " << step;
                    if (wantOk) {
                        ASSERT_STREQ(want, got) << "step " << step;
                    }
                    ASSERT_EQ(model.Cursor(), real.Cursor()) << "step " << step;
                    ASSERT_EQ(model.Status(), real.Status()) << "step " << step;
                    if (model.Cursor() == NULL || model.Cursor() >= model.End())
                        break;
                }
            }
    }
}

// Lines read from a stream in memory hold to the model too, at every
// buffer size a caller gives.
TEST(TokeniserTest, LinesFollowTheByteRules)
{
    for (std::string const& text : ScanTexts()) {
        Tokeniser t(text);
        std::unique_ptr<char[]> bytes(new char[text.size() + 1]);
        memcpy(bytes.get(), text.data(), text.size());
        PPDStream model(bytes.get(), (long)text.size());
        for (int step = 0; step < 400; ++step) {
            static unsigned long const kCapacities[] = {256, 256, 7, 1, 20, 4096};
            unsigned long const capacity = kCapacities[step % 6];
            char got[4096], want[4096];
            bool gotLong = false, wantLong = false;
            unsigned long gotLength = 9999;
            bool const gotOk = t.NextStreamLineForTest(got, capacity, &gotLong, &gotLength);
            bool const wantOk = text.empty() ? false : ModelLine(model, want, capacity, &wantLong);
            ASSERT_EQ(wantOk, gotOk) << "text of " << text.size() << " bytes, step " << step;
            if (!wantOk)
                break;
            ASSERT_STREQ(want, got) << "step " << step;
            ASSERT_EQ(wantLong, gotLong) << "step " << step;
            ASSERT_EQ(strlen(want), gotLength) << "step " << step;
        }
    }
}

// The same for lines of a file read in its 10000-byte pieces, around the
// end of the first: a NUL in the line before, on or after the end of the
// piece (the line's length stops at it; only the first counts), a CR LF
// split by it, and lines too long for the buffer with a NUL past the cut.
TEST(TokeniserTest, LinesAcrossFilePiecesKeepTheirLengthToTheFirstNul)
{
    std::vector<std::string> texts;
    std::string const pad = "*%" + std::string(97, 'p') + "\n"; // 100 bytes
    for (char const* end : {"\n", "\r", "\r\n"})
        for (size_t lineLength : {6ul, 30ul, 300ul})
            for (long start = 10000 - 32; start <= 10000; ++start)
                for (long nul = -1; nul < (long)lineLength; nul += nul < 20 ? 1 : 37) {
                    std::string text;
                    while (text.size() + pad.size() <= (size_t)start)
                        text += pad;
                    text += std::string((size_t)start - text.size(), 'q');
                    std::string line(lineLength, 'a');
                    for (size_t i = 0; i < lineLength; i += 7)
                        line[i] = ':';
                    if (nul >= 0) {
                        line[(size_t)nul] = 0;
                        if ((size_t)nul + 5 < lineLength)
                            line[(size_t)nul + 5] = 0; // a second NUL changes nothing
                    }
                    text += line + end + "*Next: x" + end;
                    texts.push_back(text);
                }
    for (std::string const& text : texts) {
        // The lines as the byte rules cut the whole text.
        std::vector<std::string> lines;
        std::string current;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size()) {
                if (!current.empty())
                    lines.push_back(current);
                break;
            }
            char const c = text[i];
            if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                lines.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        ppdtest::TempFile temp(text);
        CFURLRef url = ppdtest::URL(temp.Path());
        PPDFile file(url);
        CFRelease(url);
        PPDFileStream stream(&file, true);
        ASSERT_FALSE(stream.Bad());
        Tokeniser t;
        t.UseStream(&stream);
        for (size_t i = 0; i <= lines.size(); ++i) {
            char got[256];
            bool gotLong = false;
            unsigned long gotLength = 9999;
            bool const gotOk = t.NextStreamLineForTest(got, sizeof got, &gotLong, &gotLength);
            ASSERT_EQ(i < lines.size(), gotOk) << "line " << i;
            if (!gotOk)
                break;
            std::string const stored = lines[i].substr(0, 255);
            ASSERT_EQ(0, memcmp(stored.data(), got, stored.size())) << "line " << i;
            ASSERT_EQ(0, got[stored.size()]) << "line " << i;
            ASSERT_EQ(lines[i].size() > 254, gotLong) << "line " << i;
            ASSERT_EQ(strlen(stored.c_str()), gotLength) << "line " << i << " of " << lines[i].size() << " bytes";
        }
        t.UseStream(NULL);
        if (file.dataForkOpen())
            file.closeDataFork();
    }
}

// The part of a PostScript string on its first line holds to the byte rules
// too: code from after the first '"' to the next, cut at the caller's limit
// (its last byte then a line feed); running out of the range with no more
// lines drops the code. Where the stream stands and its status agree.
TEST(TokeniserTest, PostScriptFirstLinesFollowTheByteRules)
{
    std::vector<std::string> texts = ScanTexts();
    for (std::string const& quoted : {std::string("\"\""), std::string("x\"ab\"y"), std::string("\"" + std::string(50, 'c') + "\"")})
        texts.push_back(quoted);
    for (std::string const& text : texts) {
        std::unique_ptr<char[]> bytes(new char[text.size() + 1]);
        memcpy(bytes.get(), text.data(), text.size());
        for (unsigned long limit : {2ul, 3ul, 5ul, 17ul, 4096ul}) {
            Tokeniser t;
            PPDStream real(bytes.get(), (long)text.size());
            PPDStream model(bytes.get(), (long)text.size());
            std::string want;
            unsigned long wantLength = 0;
            char c;
            bool opened = false;
            while (model.GetChar(c))
                if (c == '"') {
                    opened = true;
                    break;
                }
            if (opened) {
                bool closed = false;
                while (!closed && model.GetChar(c)) {
                    if (c == '"') {
                        closed = true;
                        wantLength = want.empty() ? 0 : want.size() + 1;
                        if (!want.empty())
                            want += '\n';
                        break;
                    }
                    want += c;
                    if (want.size() >= limit - 1) {
                        want += '\n';
                        wantLength = limit;
                        closed = true;
                    }
                }
                if (!closed) {
                    want.clear();
                    wantLength = 0; // no more lines: the code is dropped
                }
            }
            std::vector<char> buffer(limit, 'G');
            unsigned long const got = t.GetPostscriptString(real, buffer.data(), limit);
            ASSERT_EQ(wantLength, got) << "text of " << text.size() << " bytes, limit " << limit;
            ASSERT_EQ(want.substr(0, wantLength), std::string(buffer.data(), got)) << "limit " << limit;
            ASSERT_EQ(model.Cursor(), real.Cursor()) << "limit " << limit;
            ASSERT_EQ(model.Status(), real.Status()) << "limit " << limit;
        }
    }
}

// An option line's token splits as its three tokens read it: the first word,
// the option keyword, and the translation when the token holds a '/'.
TEST(TokeniserTest, OptionTokensSplitAsTheirTokensRead)
{
    std::vector<std::string> tokens;
    for (std::string const& text : ScanTexts())
        tokens.push_back(std::string(text.c_str())); // up to a NUL, as a C string
    for (char const* token : {"*K A/B", "*K A", "*K  A /B ", "*K:A/B", "*K A:B/C", "*K/x A", "*K A/B:C", "*K A/ B/C",
                              "*K \tA\t/\tB\t", "*K A/B\r\nC", "*K A\r/B", "*K\nA/B", "K", " K A/B", "*K  ", "*K /B"})
        tokens.push_back(token);
    for (int length : {253, 254, 255, 256, 300})
        tokens.push_back("*K " + std::string(length, 'o') + "/" + std::string(20, 't'));
    Tokeniser t;
    for (std::string const& token : tokens) {
        char gotOption[256], wantOption[256], gotTranslation[256], wantTranslation[256];
        strcpy(gotOption, "untouched");
        strcpy(wantOption, "untouched");
        strcpy(gotTranslation, "untouched");
        strcpy(wantTranslation, "untouched");
        bool const got = t.SplitOptionToken(token.c_str(), gotOption, gotTranslation);
        wantTranslation[0] = 0;
        PPDStream part(token.c_str(), (long)token.size());
        char word[256];
        bool const want = t.NextToken(part, word, " \t:", true) && t.NextToken(part, wantOption, "/:", true);
        if (want && strchr(token.c_str(), '/') != NULL && !t.NextToken(part, wantTranslation, ":", true))
            wantTranslation[0] = 0;
        ASSERT_EQ(want, got) << "token of " << token.size() << " bytes: " << token.substr(0, 40);
        ASSERT_STREQ(wantOption, gotOption) << token.substr(0, 40);
        ASSERT_STREQ(wantTranslation, gotTranslation) << token.substr(0, 40);
    }
}
