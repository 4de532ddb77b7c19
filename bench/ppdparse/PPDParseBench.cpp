// Parse time and peak heap of our PPD parser (NUVPPD) against libcups'
// ppdOpenFile on the same files: the largest vendor fixture and the largest
// real PPDs of the corpus that scripts/ppd-corpus extracts (or of
// $NUV_PPD_CORPUS). Prints the time and memory ratios at the end.
#include <benchmark/benchmark.h>

// The PPD interface of libcups is deprecated in favour of destination
// queries, but it is the parser to compare against.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop

#include <dirent.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "NUVPPD.h"

// ---- heap accounting: every malloc of the process passes through here ----

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Count(long long delta)
{
    long long now = gLive.fetch_add(delta) + delta;
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

extern "C" void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    if (p)
        Count((long long)malloc_usable_size(p));
    return p;
}

extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p)
        Count((long long)malloc_usable_size(p));
    return p;
}

extern "C" void* realloc(void* old, size_t size)
{
    long long before = old ? (long long)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    if (p)
        Count((long long)malloc_usable_size(p) - before);
    else if (size == 0 && old)
        Count(-before);
    return p;
}

extern "C" void free(void* p)
{
    if (p)
        Count(-(long long)malloc_usable_size(p));
    __libc_free(p);
}

namespace {

struct Input {
    std::string name;
    std::string path;
};

std::vector<Input> gInputs;
std::map<std::string, double> gPeakBytes; // per benchmark name

// The peak heap above the level at the start of one parse.
template <typename Parse>
long long PeakOf(Parse parse)
{
    long long base = gLive.load();
    gPeak.store(base);
    parse();
    return gPeak.load() - base;
}

void ParseOurs(std::string const& path)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    benchmark::DoNotOptimize(ppd->GetControls());
    delete ppd;
    CFRelease(url);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void ParseCups(std::string const& path)
{
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    benchmark::DoNotOptimize(ppd);
    if (ppd)
        ppdClose(ppd);
}
#pragma GCC diagnostic pop

void BM_Ours(benchmark::State& state, Input input)
{
    for (auto _ : state)
        ParseOurs(input.path);
    double peak = (double)PeakOf([&] { ParseOurs(input.path); });
    state.counters["peak_bytes"] = peak;
    gPeakBytes["ours/" + input.name] = peak;
}

void BM_Cups(benchmark::State& state, Input input)
{
    for (auto _ : state)
        ParseCups(input.path);
    double peak = (double)PeakOf([&] { ParseCups(input.path); });
    state.counters["peak_bytes"] = peak;
    gPeakBytes["cups/" + input.name] = peak;
}

std::string CorpusDirectory()
{
    if (char const* dir = getenv("NUV_PPD_CORPUS"))
        return dir;
    char const* cache = getenv("XDG_CACHE_HOME");
    char const* home = getenv("HOME");
    if (cache != NULL)
        return std::string(cache) + "/nuv-ppd-corpus";
    return home ? std::string(home) + "/.cache/nuv-ppd-corpus" : "";
}

void Collect(std::string const& dir, std::vector<std::pair<off_t, std::string>>& out, int depth = 0)
{
    DIR* d = opendir(dir.c_str());
    if (d == NULL)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth < 4)
            Collect(path, out, depth + 1);
        else if (S_ISREG(st.st_mode) && st.st_size > 0)
            out.push_back({st.st_size, path});
    }
    closedir(d);
}

// Collects the real time of every run, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs)
            if (run.run_type == Run::RT_Iteration)
                mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    gInputs.push_back({"ArdexSample.ppd", std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd"});
    std::vector<std::pair<off_t, std::string>> corpus;
    Collect(CorpusDirectory(), corpus);
    std::sort(corpus.rbegin(), corpus.rend());
    for (size_t i = 0; i < corpus.size() && i < 5; ++i) {
        std::string path = corpus[i].second;
        gInputs.push_back({path.substr(path.rfind('/') + 1), path});
    }
    if (corpus.empty())
        fprintf(stderr, "ppdparse_bench: no corpus (run scripts/ppd-corpus); the vendor fixture only\n");

    for (Input const& input : gInputs) {
        benchmark::RegisterBenchmark(("ours/" + input.name).c_str(), BM_Ours, input)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("cups/" + input.name).c_str(), BM_Cups, input)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printf("\nours / libcups (time ratio, peak heap ratio; below 1 means ours is faster or smaller):\n");
    double timeProduct = 1, memProduct = 1;
    int n = 0;
    for (Input const& input : gInputs) {
        std::string ours = "ours/" + input.name, cups = "cups/" + input.name;
        if (!reporter.mTimes.count(ours) || !reporter.mTimes.count(cups) || reporter.mTimes[cups] <= 0)
            continue;
        double t = reporter.mTimes[ours] / reporter.mTimes[cups];
        double m = gPeakBytes[cups] > 0 ? gPeakBytes[ours] / gPeakBytes[cups] : 0;
        printf("  %-60s time %6.2f  memory %6.2f\n", input.name.c_str(), t, m);
        timeProduct *= t;
        memProduct *= m > 0 ? m : 1;
        ++n;
    }
    if (n > 0)
        printf("  %-60s time %6.2f  memory %6.2f\n", "geometric mean", pow(timeProduct, 1.0 / n),
               pow(memProduct, 1.0 / n));
    benchmark::Shutdown();
    return 0;
}
