// The files the golden tests keep and the scratch copies they parse: reading
// and writing them, the switch that writes them anew, and the walk over the
// corpus that compares each file's hashes with the ones recorded for it.
#ifndef PPDX_GOLDEN_GOLDENFILES_H
#define PPDX_GOLDEN_GOLDENFILES_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/PPDAnnotate.h"
#include "../support/PPDCorpus.h"
#include "PPDDump.h"

namespace ppdgolden {

// NUV_GOLDEN_WRITE=1: the tests write what they keep instead of comparing.
inline bool Writing()
{
    char const* write = getenv("NUV_GOLDEN_WRITE");
    return write != NULL && write[0] != 0 && write[0] != '0';
}

inline bool ReadFile(std::string const& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return true;
}

inline bool WriteFile(std::string const& path, std::string const& bytes)
{
    std::string dir = path.substr(0, path.rfind('/'));
    std::string command = "mkdir -p '" + dir + "'";
    if (system(command.c_str()) != 0)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return (bool)out;
}

// A new folder of the test's own for the copies it parses: the copies keep
// one name (what is built shows it), and other runs of these tests, in other
// trees on the same machine, write copies of that name too.
inline std::string ScratchFolder()
{
    std::string pattern = testing::TempDir() + "/nuv-golden-XXXXXX";
    return mkdtemp(&pattern[0]) != NULL ? pattern : testing::TempDir();
}

inline std::string HashOf(std::string const& bytes)
{
    return Hex(FNV1a(bytes.data(), bytes.size()));
}

// Every corpus file against the line kept for it in `expectation`: the hash
// of its bytes, then `hashOf` of the file as it is and of the file annotated
// so that every standard option becomes a control, and its name. hashOf gets
// the path of a copy of one name (what is built names the file, and long
// names are shortened in the order the process meets them). A file whose
// bytes differ from the ones recorded (another package version) is not
// compared. `what` names the hashes in the messages.
inline void CheckCorpus(std::string const& expectation, char const* what,
                        std::function<std::string(std::string const& path)> const& hashOf)
{
    std::string dir = ppdcorpus::CachedDirectory();
    std::vector<ppdcorpus::File> files = ppdcorpus::Files(dir);
    if (files.empty())
        GTEST_SKIP() << "no PPD corpus (scripts/ppd-corpus fills it)";

    std::map<std::string, std::vector<std::string>> kept;
    if (!Writing()) {
        std::string keptText;
        ASSERT_TRUE(ReadFile(expectation, keptText)) << "write the corpus hashes with NUV_GOLDEN_WRITE=1";
        std::istringstream lines(keptText);
        std::string line;
        while (std::getline(lines, line)) {
            // Three hashes and the name, which may hold blanks.
            std::istringstream fields(line);
            std::string file, plain, annotated, name;
            if (fields >> file >> plain >> annotated && std::getline(fields >> std::ws, name))
                kept[name] = {file, plain, annotated};
        }
    }
    std::string written;
    int compared = 0;
    std::string const folder = ScratchFolder();
    std::string scratch = folder + "/golden-corpus.ppd";
    for (ppdcorpus::File const& file : files) {
        std::string const& relative = file.relative;
        SCOPED_TRACE(relative);
        std::string bytes;
        ASSERT_TRUE(ReadFile(dir + "/" + relative, bytes));
        std::string fileHash = HashOf(bytes);
        auto found = kept.find(relative);
        if (!Writing() && (found == kept.end() || found->second[0] != fileHash))
            continue;
        ASSERT_TRUE(WriteFile(scratch, bytes));
        std::string plain = hashOf(scratch);
        ASSERT_TRUE(WriteFile(scratch, ppdannotate::Annotate(bytes)));
        std::string annotated = hashOf(scratch);
        if (Writing()) {
            written += fileHash + " " + plain + " " + annotated + " " + relative + "\n";
            continue;
        }
        EXPECT_EQ(found->second[1], plain) << "the plain file's " << what << " moved";
        EXPECT_EQ(found->second[2], annotated) << "the annotated file's " << what << " moved";
        ++compared;
    }
    remove(scratch.c_str());
    rmdir(folder.c_str());
    if (Writing()) {
        EXPECT_TRUE(WriteFile(expectation, written));
        return;
    }
    printf("compared the %s of %d of %zu corpus files with the recorded ones\n", what, compared, files.size());
    if (compared == 0)
        GTEST_SKIP() << "no corpus file matches the recorded ones";
}

} // namespace ppdgolden

#endif
