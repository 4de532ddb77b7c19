// Real PPDs no one here wrote: every one must parse, save and rebuild without
// a crash, an over-read, a leak or a hang, whatever it builds. The sanitizer
// build of the suite runs this too.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/PPDCorpus.h"
#include "NUVPPD.h"
#include "PPDXControls.h"
#include "PPDXErrors.h"
#include "Settings.h"

namespace {

// The corpus directory: $NUV_PPD_CORPUS when set, else what the extraction
// script prints (it fills its cache on the first run).
std::string CorpusDirectory()
{
    if (char const* dir = getenv("NUV_PPD_CORPUS"))
        return dir;
    std::string command = std::string("\"") + NUV_SOURCE_DIR + "/scripts/ppd-corpus\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == NULL)
        return "";
    char line[4096];
    std::string last;
    while (fgets(line, sizeof line, pipe) != NULL)
        last = line;
    pclose(pipe);
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
        last.pop_back();
    return last;
}

} // namespace

TEST(CorpusTest, RealPPDsParseSafely)
{
    std::string dir = CorpusDirectory();
    std::vector<ppdcorpus::File> found = ppdcorpus::Files(dir);
    std::vector<std::string> files;
    for (ppdcorpus::File const& file : found)
        files.push_back(dir + "/" + file.relative);
    if (files.empty())
        GTEST_SKIP() << "no PPD corpus: install openprinting-ppds or cups-filters (scripts/setup), "
                        "or point NUV_PPD_CORPUS at a directory of PPD files";

    int headers = 0, withControls = 0, rebuilt = 0;
    for (std::string const& path : files) {
        SCOPED_TRACE(path);
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                               (CFIndex)path.size(), false);
        NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
        ASSERT_NE(nullptr, ppd->GetErrors());
        headers += ppd->IsValidPPD() ? 1 : 0;
        if (ppd->GetControls() != NULL && !ppd->GetControls()->Empty())
            ++withControls;
        Settings store;
        if (ppd->Save(store)) {
            NUVPPD copy(store, url, NULL);
            rebuilt += copy.IsValidPPD() ? 1 : 0;
        }
        delete ppd;
        if (url != NULL)
            CFRelease(url);
    }
    // Standard PPDs carry none of the vendor lines, but their header is right.
    EXPECT_GT(headers, 0);
    EXPECT_GT(rebuilt, 0);
    printf("parsed %zu PPDs from %s: %d with a valid header, %d with vendor controls, %d rebuilt\n", files.size(),
           dir.c_str(), headers, withControls, rebuilt);
}
