// ppddump as a reader of its dump meets it: its command line and help, what
// it refuses to read, a dump that is always text, the facts a PPD is checked
// by, and every error with its code and its text.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunTest.h"

namespace {

std::string Fixture(const char* name)
{
    return std::string(NUV_FIXTURES_DIR) + "/ppd/" + name;
}

std::string ErrorResource()
{
    return std::string(NUV_SOURCE_DIR) + "/bundles/Shared/PPDErrors.rsrc";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

bool HasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

// A PPD with one of each control that carries PostScript, two shortcuts and
// one option of each kind the facts below look at.
const char kFactsPPD[] =
    "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*LanguageVersion: English\n*PCFileName: \"FACTS.PPD\"\n"
    "*%NUVPropPage P/Page: \"True\"\n*%NUVGroupName S/Pane: \"True\"\n"
    "*%NUVGroupName RZ/Options: \"True\"\n*%NUVGroupName RZNVNotes/Notes: \"True\"\n"
    "*%NUVParent S/P: \"True|Scrollpane\"\n*%NUVParent RZ/S: \"True|Rolldown\"\n"
    "*%NUVParent RZNVNotes/S: \"True|Rolldown\"\n"
    "*%NUVFlags *NVTray: Command\n*%NUVGroup *NVTray: RZ\n"
    "*OpenUI *NVTray/Tray: PickOne\n*DefaultNVTray: Lower\n"
    "*NVTray Upper/Upper: \"1 tray\"\n*NVTray Lower/Lower: \"2 tray\"\n*CloseUI: *NVTray\n"
    "*%NUVFlags *NVBin: Command\n*%NUVGroup *NVBin: RZ\n"
    "*OpenUI *NVBin/Bin: PickOne\n*NVBin Top/Top: \"top\"\n*CloseUI: *NVBin\n"
    "*%NUVFlags *NVStaple: Command\n*%NUVGroup *NVStaple: RZ\n"
    "*OpenUI *NVStaple/Staple: Boolean\n*DefaultNVStaple: False\n"
    "*NVStaple True/On: \"1 staple\"\n*NVStaple False/Off: \"0 staple\"\n*CloseUI: *NVStaple\n"
    "*%NUVFlags *NVCount: Spooler\n*%NUVGroup *NVCount: RZ\n"
    "*%NUVRange *NVCount/Count: (1;99;1;3) \"<< /Count <n> >> setpagedevice\"\n"
    "*%NUVJobNote *NVAccount/Account: 12|Numeric\n*%NVAccount: \"(<n>) NVAccount\"\n"
    "*%NVShortcut: *NVTray\n*%NVShortcut: *NVBin\n";

// The PPD library refuses some raw bytes before a line gets far; these go
// into a translation, a PostScript string and an option keyword.
std::string BinaryPPD()
{
    std::string esc(1, '\x1b');
    std::string high = "\xff\x80\xe9";
    return "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*LanguageVersion: English\n"
           "*%NUVPropPage P/Page" + high + ": \"True\"\n*%NUVGroupName S/Pane: \"True\"\n"
           "*%NUVGroupName RZ/Options" + esc + ": \"True\"\n"
           "*%NUVParent S/P: \"True|Scrollpane\"\n*%NUVParent RZ/S: \"True|Rolldown\"\n"
           "*%NUVFlags *NVRaw: Command\n*%NUVGroup *NVRaw: RZ\n"
           "*OpenUI *NVRaw/Raw" + high + ": PickOne\n*DefaultNVRaw: A" + high + "\n"
           "*NVRaw A" + high + "/Name" + esc + high + ": \"" + esc + "[0m" + high + "\x07\"\n"
           "*CloseUI: *NVRaw\n"
           "*%NUVBogus" + esc + high + "\n";
}

class PpdDump : public HostRunTest {
protected:
    // Runs ppddump with the arguments (already quoted for the shell);
    // `status` gets its exit code and `err` what it wrote to stderr. A guard
    // ends a run that would hang, so that a hang fails instead of stalling
    // the suite.
    std::string Dump(const std::string& arguments, int& status, std::string* err = NULL)
    {
        std::string errPath = mDir + "/stderr";
        std::string command = "LSAN_OPTIONS=suppressions='" + std::string(NUV_SOURCE_DIR) +
                              "/tests/lsan.supp' timeout 120 '" NUV_PPDDUMP "' " + arguments + " 2>'" + errPath +
                              "' </dev/null";
        int raw = 0;
        std::string out = RunCommand(command, raw);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (err != NULL) {
            std::ifstream in(errPath);
            *err = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = mDir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }

    static std::string Quote(const std::string& path) { return "'" + path + "'"; }
};

TEST_F(PpdDump, HelpGoesToStandardOutputAndNamesEveryOptionTheUsageOffers)
{
    for (const char* help : { "--help", "-h" }) {
        SCOPED_TRACE(help);
        int status = -1;
        std::string err;
        std::string out = Dump(help, status, &err);
        EXPECT_EQ(0, status);
        EXPECT_EQ("", err);
        ASSERT_EQ(0u, out.find("usage: ppddump")) << out;
        for (const char* option : { "--accept", "--no-accept-list", "--options", "--errors", "--help" })
            EXPECT_NE(std::string::npos, out.find(option)) << option;
        // The error codes are explained, with where their texts come from.
        EXPECT_NE(std::string::npos, out.find("STR# -8900")) << out;
        EXPECT_NE(std::string::npos, out.find("PPDErrors.rsrc")) << out;
        EXPECT_TRUE(HasLine(out, "  28  The first line is not a PPD header of version 4.3.")) << out;
    }

    // Every option the usage offers is taken.
    struct Case {
        std::string arguments;
        int status;
    } cases[] = {
        { Quote(Fixture("ArdexSample.ppd")), 0 },
        { "--no-accept-list " + Quote(Fixture("ArdexSample.ppd")), 0 },
        { "--accept OTHER.PPD --no-accept-list " + Quote(Fixture("ArdexSample.ppd")), 0 },
        { "--accept ARDEX.PPD " + Quote(Fixture("ArdexSample.ppd")), 0 },
        { "--accept OTHER.PPD " + Quote(Fixture("ArdexSample.ppd")), 1 },
        { "--options 0 " + Quote(Fixture("ArdexSample.ppd")), 0 },
        { "--errors " + Quote(ErrorResource()) + " " + Quote(Fixture("ArdexSample.ppd")), 0 },
        { "-- " + Quote(Fixture("ArdexSample.ppd")), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        std::string out = Dump(c.arguments, status);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(0u, out.find("file ")) << out;
    }
}

TEST_F(PpdDump, UsageErrorsExitWithTwoAndSayWhy)
{
    struct Case {
        std::string arguments;
        const char* message;
    } cases[] = {
        { "", "usage: ppddump" },
        { "--bogus " + Quote(Fixture("ArdexSample.ppd")), "unknown option --bogus" },
        { Quote(Fixture("ArdexSample.ppd")) + " --accept", "--accept needs a value" },
        { "--options many " + Quote(Fixture("ArdexSample.ppd")), "--options" },
        { "--options 9 " + Quote(Fixture("ArdexSample.ppd")), "--options" },
        { Quote(Fixture("ArdexSample.ppd")) + " " + Quote(Fixture("Broken_Errors.ppd")), "more than one PPD" },
        { "--errors " + Quote(mDir + "/none.rsrc") + " " + Quote(Fixture("ArdexSample.ppd")), "none.rsrc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        int status = -1;
        std::string err;
        std::string out = Dump(c.arguments, status, &err);
        EXPECT_EQ(2, status);
        EXPECT_EQ("", out);
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

TEST_F(PpdDump, AnythingButARegularFileIsRefusedWithoutWaitingOnIt)
{
    std::string fifo = mDir + "/fifo.ppd";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        { fifo, "not a regular file" },
        { "/dev/zero", "not a regular file" },
        { mDir, "not a regular file" },
        { mDir + "/missing.ppd", "cannot read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int status = -1;
        std::string err;
        std::string out = Dump(Quote(c.path), status, &err);
        EXPECT_EQ(2, status);
        EXPECT_EQ("", out);
        EXPECT_NE(std::string::npos, err.find(c.message)) << err;
    }
}

TEST_F(PpdDump, RawBytesComeOutAsEscapesSoTheDumpIsText)
{
    int status = -1;
    std::string out = Dump(Quote(Write("binary.ppd", BinaryPPD())), status);
    ASSERT_NE(-1, status);
    ASSERT_NE(std::string::npos, out.find("control popup *NVRaw")) << out;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = (unsigned char)out[i];
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << (int)c << " at " << i;
    }
    // The PostScript of the option, escape and high bytes and bell alike.
    EXPECT_NE(std::string::npos, out.find("ps=\"\\x1b[0m\\xff\\x80\\xe9\\x07\\n\"")) << out;
}

TEST_F(PpdDump, TheFactsAPPDIsCheckedByComeOnLinesOfTheirOwn)
{
    int status = -1;
    std::string out = Dump(Quote(Write("facts.ppd", kFactsPPD)), status);
    ASSERT_EQ(0, status) << out;
    std::vector<std::string> lines = Lines(out);

    // Each new fact follows the lines of its control as they were, so that
    // a reader of those lines sees them unchanged.
    struct Case {
        const char* after;  // the line before the fact
        const char* fact;
    } cases[] = {
        { "        option Lower \"Lower\" selected ps=\"2 tray\\n\"",
          "        framed=\"%%BeginFeature: *NVTray Lower\\n2 tray\\n%%EndFeature\\n\"" },
        { "        option Top \"Top\" ps=\"top\\n\"", "        framed=(none)" },  // no default
        { "        min=1 max=99 increment=1 default=3 value=3 "
          "ps=\"%%BeginFeature: *NVCount 3\\n<< /Count 3 >> setpagedevice\\n%%EndFeature\\n\"",
          "        stored=\"<< /Count <n> >> setpagedevice\\n\"" },
        { "shortcut *NVBin", "shortcuts=2" },
        // Both sides of a Boolean: the default's, then the other one's.
        { "        ps=\"%%BeginFeature: *NVStaple False\\n0 staple\\n%%EndFeature\\n\"",
          "        other=\"%%BeginFeature: *NVStaple True\\n1 staple\\n%%EndFeature\\n\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fact);
        size_t at = 0;
        while (at < lines.size() && lines[at] != c.after)
            ++at;
        ASSERT_LT(at + 1, lines.size()) << out;
        EXPECT_EQ(c.fact, lines[at + 1]);
    }
    // A job note's PostScript as the PPD gave it, placeholder and all.
    std::regex note("^        max=12 min=0 flags=0x2 default=\\(none\\) ps=.*$");
    size_t at = 0;
    while (at < lines.size() && !std::regex_match(lines[at], note))
        ++at;
    ASSERT_LT(at + 1, lines.size()) << out;
    EXPECT_EQ("        stored=\"(<n>) NVAccount\\n\"", lines[at + 1]);

    // Without shortcuts the count is still there.
    out = Dump(Quote(Fixture("Broken_Header42.ppd")), status);
    EXPECT_TRUE(HasLine(out, "shortcuts=0")) << out;

    // A name not accepted: the document is not built, but the header line
    // still tells the name the file holds.
    out = Dump("--accept OTHER.PPD " + Quote(Write("facts.ppd", kFactsPPD)), status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(HasLine(out, "valid ppd=0 printer name=0")) << out;
    EXPECT_TRUE(HasLine(out, "PCFileName=FACTS.PPD ModelName=(none) LanguageVersion=(none) LanguageEncoding=(none)"))
        << out;
}

TEST_F(PpdDump, BackslashesAndQuotesAreEscapedSoEachEscapeIsOneByte)
{
    // A translation holding quotes (as hex) and a backslash, and PostScript
    // holding the two characters backslash and n, which a line feed is not.
    const char ppd[] =
        "*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin1\n*LanguageVersion: English\n*PCFileName: \"ESC.PPD\"\n"
        "*%NUVPropPage P/Page: \"True\"\n*%NUVGroupName S/Pane: \"True\"\n*%NUVGroupName RZ/Options: \"True\"\n"
        "*%NUVParent S/P: \"True|Scrollpane\"\n*%NUVParent RZ/S: \"True|Rolldown\"\n"
        "*%NUVFlags *NVText: Command\n*%NUVGroup *NVText: RZ\n"
        "*OpenUI *NVText/Say <22>hi<22> \\: PickOne\n*DefaultNVText: Two\n"
        "*NVText Two/Two <22>lines<22>: \"(a\\nb) show\"\n*CloseUI: *NVText\n";
    int status = -1;
    std::string out = Dump(Quote(Write("escapes.ppd", ppd)), status);
    ASSERT_EQ(0, status) << out;
    for (const char* line : {
             "      control popup *NVText \"Say \\\"hi\\\" \\\\\" flags=Command visible=1 parent=RZ",
             "        option Two \"Two \\\"lines\\\"\" selected ps=\"(a\\\\nb) show\\n\"",
             "        framed=\"%%BeginFeature: *NVText Two\\n(a\\\\nb) show\\n%%EndFeature\\n\"",
         })
        EXPECT_TRUE(HasLine(out, line)) << line << "\n" << out;
}

// The texts a reader compares with: the string list of the error resource.
std::string ErrorText(int code)
{
    static ResFileRefNum file = [] {
        FSRef ref;
        FSSpec spec;
        std::string path = ErrorResource();
        if (FSPathMakeRef((const UInt8*)path.c_str(), &ref, NULL) != noErr ||
            FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &spec, NULL) != noErr)
            return (ResFileRefNum)-1;
        return FSpOpenResFile(&spec, fsRdPerm);
    }();
    if (file <= 0)
        return "<no resource>";
    UseResFile(file);
    Str255 text;
    GetIndString(text, -8900, (SInt16)code);
    return std::string((const char*)text + 1, text[0]);
}

TEST_F(PpdDump, EveryErrorCarriesItsCodeAndTheTextOfThatCode)
{
    struct Case {
        const char* ppd;
        const char* arguments;
    } cases[] = {
        { "Broken_Errors.ppd", "" },
        { "Broken_Header42.ppd", "" },
        { "Broken_Errors.ppd", "--errors '" NUV_SOURCE_DIR "/bundles/Shared/PPDErrors.rsrc' " },
    };
    std::regex form("^error ([0-9]+)( fatal)? keyword=([^ ]+) text=\"(.*)\"$");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + c.ppd);
        int status = -1;
        std::string out = Dump(std::string(c.arguments) + Quote(Fixture(c.ppd)), status);
        EXPECT_EQ(1, status);
        int errors = 0;
        for (const std::string& line : Lines(out)) {
            if (line.compare(0, 6, "error ") != 0)
                continue;
            ++errors;
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, form)) << line;
            int code = atoi(m[1].str().c_str());
            EXPECT_EQ(ErrorText(code), m[4].str()) << line;
            EXPECT_NE("", m[4].str()) << line;
        }
        EXPECT_GT(errors, 0) << out;
    }

    // The header error as it always was, with the text after it.
    int status = -1;
    std::string out = Dump(Quote(Fixture("Broken_Header42.ppd")), status);
    EXPECT_TRUE(HasLine(out, "error 28 fatal keyword=- text=\"" + ErrorText(28) + "\"")) << out;
}

}  // namespace
