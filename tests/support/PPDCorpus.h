// The corpus of real PPDs that scripts/ppd-corpus extracts into a cache
// outside the clone, for the corpus tests and the parse benchmark.
#ifndef NUV_TESTS_PPDCORPUS_H
#define NUV_TESTS_PPDCORPUS_H

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ppdcorpus {

// $NUV_PPD_CORPUS when set, else where the extraction script keeps its cache
// (which may not be filled yet).
inline std::string CachedDirectory()
{
    if (char const* dir = getenv("NUV_PPD_CORPUS"))
        return dir;
    char const* cache = getenv("XDG_CACHE_HOME");
    char const* home = getenv("HOME");
    if (cache != NULL)
        return std::string(cache) + "/nuv-ppd-corpus";
    return home ? std::string(home) + "/.cache/nuv-ppd-corpus" : "";
}

struct File {
    std::string relative; // to the corpus directory
    off_t size;
};

// Every regular file below dir (four levels at most), sorted by path; the
// extraction's half-written ".part." files are left out.
inline void CollectInto(std::string const& dir, std::string const& prefix, std::vector<File>& out, int depth)
{
    DIR* d = opendir(dir.c_str());
    if (d == NULL)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name.find(".part.") != std::string::npos)
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth < 4)
            CollectInto(path, prefix + name + "/", out, depth + 1);
        else if (S_ISREG(st.st_mode))
            out.push_back({prefix + name, st.st_size});
    }
    closedir(d);
}

inline std::vector<File> Files(std::string const& dir)
{
    std::vector<File> out;
    if (!dir.empty())
        CollectInto(dir, "", out, 0);
    std::sort(out.begin(), out.end(), [](File const& a, File const& b) { return a.relative < b.relative; });
    return out;
}

} // namespace ppdcorpus

#endif
