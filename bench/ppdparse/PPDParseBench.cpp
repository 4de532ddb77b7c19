// Parse time and peak heap of our PPD parser (NUVPPD) against libcups on the
// same files, and how the parse grows with its input. One run prints a table
// of ratios at the end (see bench/README.md):
//   corpus  the corpus of real PPDs (scripts/ppd-corpus, or $NUV_PPD_CORPUS),
//           each annotated in memory so that every standard option becomes a
//           control: parse, the PostScript of every control's default and the
//           saved state as the job ticket keeps it, against libcups'
//           ppdOpenFile + ppdMarkDefaults + ppdEmitString, and against a
//           bare memchr line scan of the same files; the same on the raw
//           corpus; and file by file, the worst ratio to libcups;
//   series  the largest corpus file copied 1, 2, 4 and 8 times with renamed
//           keys (so every copy brings new controls and constraints);
//   groups, pages  the vendor sample followed by 1000 and 8000 (2000 and
//           16000) group names with their parents, or property pages;
//   vendor  the vendor sample parsed, against ppdOpenFile;
//   heap    the peak heap of a parse of the largest corpus files, plain and
//           annotated, against ppdOpenFile's; and with the save, over every
//           7th corpus file, the median and the worst ratio.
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
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CFDataStream.h"
#include "NUVPPD.h"
#include "PPDAnnotate.h"
#include "PPDCorpus.h"
#include "PPDXControl.h"
#include "PPDXControls.h"
#include "Settings.h"

// ---- heap accounting: every malloc of the process passes through here ----
//
// Counting costs an atomic update and a size query per call, which would
// weigh on whichever side allocates more; so it is on only while a peak is
// measured, and the timed rows run the plain allocator.

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {

std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};
std::atomic<bool> gCounting{false};

bool Counting()
{
    return gCounting.load(std::memory_order_relaxed);
}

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
    if (p && Counting())
        Count((long long)malloc_usable_size(p));
    return p;
}

extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    if (p && Counting())
        Count((long long)malloc_usable_size(p));
    return p;
}

extern "C" void* realloc(void* old, size_t size)
{
    if (!Counting())
        return __libc_realloc(old, size);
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
    if (p && Counting())
        Count(-(long long)malloc_usable_size(p));
    __libc_free(p);
}

namespace {

// ---- the work measured ----

NUVPPD* OpenOurs(std::string const& path)
{
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
    NUVPPD* ppd = new NUVPPD(url, kParseAll, NULL);
    CFRelease(url);
    return ppd;
}

void ParseOurs(std::string const& path)
{
    NUVPPD* ppd = OpenOurs(path);
    benchmark::DoNotOptimize(ppd->GetControls());
    delete ppd;
}

// Parse, the PostScript of every control's default, and the saved state as
// the job ticket keeps it (the store flattened, then as property-list XML).
void DialogOurs(std::string const& path)
{
    NUVPPD* ppd = OpenOurs(path);
    _DISPLAY_OPTIONS_ display = NUVPPD::Options();
    NUVPPD::Options(kDisplayAll);
    std::vector<unsigned char> code;
    if (PPDXControls* controls = ppd->GetControls()) {
        CNTL_TYPE type;
        for (PPDXControl* c = controls->First(type); c != NULL; c = controls->Next(type)) {
            long length = c->PostScript(NULL);
            if (length > 0) {
                code.resize((size_t)length);
                c->PostScript(code.data());
            }
        }
    }
    NUVPPD::Options(display);
    // As NUVJobTicket::SavePPD: the store goes once flattened, before the
    // stream copies the bytes and the XML is made.
    CFDataStream stream;
    bool saved = false;
    {
        Settings store;
        saved = ppd->Save(store) && store.SaveLast(&stream) == noErr;
    }
    if (saved) {
        CFDataRef xml = CFPropertyListCreateXMLData(kCFAllocatorDefault, stream.getCFData());
        benchmark::DoNotOptimize(xml);
        if (xml != NULL)
            CFRelease(xml);
    }
    delete ppd;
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

void DialogCups(std::string const& path)
{
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    if (ppd == NULL)
        return;
    ppdMarkDefaults(ppd);
    for (ppd_section_t section : {PPD_ORDER_EXIT, PPD_ORDER_JCL, PPD_ORDER_DOCUMENT, PPD_ORDER_PROLOG,
                                  PPD_ORDER_ANY, PPD_ORDER_PAGE}) {
        char* code = ppdEmitString(ppd, section, 0.0f);
        benchmark::DoNotOptimize(code);
        free(code);
    }
    ppdClose(ppd);
}
#pragma GCC diagnostic pop

// ---- inputs ----

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string gScratch; // a directory of our own for the files made here

std::string WriteScratch(std::string const& name, std::string const& bytes)
{
    std::string path = gScratch + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

void RemoveScratch()
{
    DIR* d = opendir(gScratch.c_str());
    if (d == NULL)
        return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            unlink((gScratch + "/" + name).c_str());
    }
    closedir(d);
    rmdir(gScratch.c_str());
}

std::vector<std::string> gAnnotated; // the annotated corpus
std::vector<std::string> gRaw;       // the corpus as it is

// The floor any parse stands on: the file read in pieces and every line
// found with memchr, nothing done with it.
void ScanLines(std::string const& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (f == NULL)
        return;
    static char buffer[1 << 16];
    size_t lines = 0, got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) {
        char const* end = buffer + got;
        for (char const* p = buffer; (p = (char const*)memchr(p, '\n', (size_t)(end - p))) != NULL; ++p)
            ++lines;
    }
    fclose(f);
    benchmark::DoNotOptimize(lines);
}

void Corpus(benchmark::State& state, void (*work)(std::string const&), std::vector<std::string> const* files)
{
    for (auto _ : state)
        for (std::string const& path : *files)
            work(path);
    state.counters["files"] = (double)files->size();
}

void OneFile(benchmark::State& state, void (*work)(std::string const&), std::string path)
{
    for (auto _ : state)
        work(path);
}

// ---- results ----

// The best real time of each benchmark over its repetitions, in ms, and the
// ratios benchmarks report as counters (the lowest of their runs).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            double ms = run.GetAdjustedRealTime();
            auto found = mBest.find(name);
            if (found == mBest.end() || ms < found->second)
                mBest[name] = ms;
            for (auto const& counter : run.counters) {
                std::string key = name + "/" + counter.first;
                auto known = mCounters.find(key);
                if (known == mCounters.end() || counter.second.value < known->second)
                    mCounters[key] = counter.second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Best(std::string const& name) const
    {
        auto found = mBest.find(name);
        return found == mBest.end() ? NAN : found->second;
    }
    double Counter(std::string const& benchmark, std::string const& counter) const
    {
        auto found = mCounters.find(benchmark + "/" + counter);
        return found == mCounters.end() ? NAN : found->second;
    }
    std::map<std::string, double> mBest;
    std::map<std::string, double> mCounters;
};

template <typename Parse>
long long PeakOf(Parse parse)
{
    long long base = gLive.load();
    gPeak.store(base);
    gCounting.store(true);
    parse();
    gCounting.store(false);
    return gPeak.load() - base;
}

void Row(char const* what, double ratio, char const* goal)
{
    printf("  %-58s %8.2f   %s\n", what, ratio, goal);
}

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The best time of one call of work on the file over `rounds` rounds, each
// call repeated until the round lasts a millisecond at least.
struct PairTime {
    double ours = INFINITY, cups = INFINITY;
};

PairTime TimePair(std::string const& path, int rounds)
{
    PairTime best;
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            // Which side goes first alternates, so neither always gets the
            // warmer cache.
            bool ours = (side == 0) == (r % 2 == 0);
            int calls = 0;
            double start = Seconds(), took;
            do {
                if (ours)
                    DialogOurs(path);
                else
                    DialogCups(path);
                ++calls;
                took = Seconds() - start;
            } while (took < 1e-3);
            double one = took / calls;
            double& keep = ours ? best.ours : best.cups;
            keep = std::min(keep, one);
        }
    }
    return best;
}

// The worst ratio of our time to libcups' over the files, file by file:
// every file timed in 3 interleaved rounds, then the files that come near
// the goal timed again in 15, which is the figure kept for them (a single
// short round on a busy machine says little).
std::pair<double, std::string> WorstFile(std::vector<std::string> const& files, std::vector<std::string> const& names,
                                         int* above)
{
    std::vector<std::pair<double, size_t>> ratios;
    for (size_t i = 0; i < files.size(); ++i) {
        PairTime t = TimePair(files[i], 3);
        ratios.push_back({t.ours / t.cups, i});
    }
    for (auto& r : ratios) {
        if (r.first > 0.75) {
            PairTime t = TimePair(files[r.second], 15);
            r.first = t.ours / t.cups;
        }
    }
    *above = 0;
    std::pair<double, std::string> worst{0, ""};
    for (auto const& r : ratios) {
        *above += r.first > 1;
        if (r.first > worst.first)
            worst = {r.first, names[r.second]};
    }
    return worst;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    char scratch[] = "/tmp/ppdparse-bench-XXXXXX";
    if (mkdtemp(scratch) == NULL) {
        perror("ppdparse_bench: mkdtemp");
        return 1;
    }
    gScratch = scratch;

    std::string const vendor = std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
    std::vector<std::pair<off_t, std::string>> corpus;
    std::string const corpusDir = ppdcorpus::CachedDirectory();
    for (ppdcorpus::File const& file : ppdcorpus::Files(corpusDir))
        if (file.size > 0)
            corpus.push_back({file.size, corpusDir + "/" + file.relative});
    std::vector<std::string> names;
    for (size_t i = 0; i < corpus.size(); ++i) {
        gAnnotated.push_back(
            WriteScratch("corpus-" + std::to_string(i) + ".ppd", ppdannotate::Annotate(ReadFile(corpus[i].second))));
        gRaw.push_back(corpus[i].second);
        names.push_back(corpus[i].second.substr(corpusDir.size() + 1));
    }
    std::vector<std::pair<off_t, std::string>> bySize = corpus;
    std::sort(bySize.rbegin(), bySize.rend());

    // Registration: the pairs compared are interleaved at random.
    auto add = [](std::string const& name, auto work, auto... args) {
        return benchmark::RegisterBenchmark(name.c_str(), work, args...)->Unit(benchmark::kMillisecond)->Repetitions(3);
    };
    if (!gAnnotated.empty()) {
        add("corpus/ours", Corpus, DialogOurs, &gAnnotated)->Iterations(1);
        add("corpus/cups", Corpus, DialogCups, &gAnnotated)->Iterations(1);
        add("corpus/scan", Corpus, ScanLines, &gAnnotated)->Iterations(1);
        add("raw/ours", Corpus, DialogOurs, &gRaw)->Iterations(1);
        add("raw/cups", Corpus, DialogCups, &gRaw)->Iterations(1);
        add("raw/scan", Corpus, ScanLines, &gRaw)->Iterations(1);
        std::string largest = ReadFile(bySize[0].second);
        for (int copies : {1, 2, 4, 8}) {
            std::string path = WriteScratch("series-" + std::to_string(copies) + ".ppd",
                                            ppdannotate::Annotate(ppdannotate::Replicate(largest, copies)));
            add("series/ours/x" + std::to_string(copies), OneFile, DialogOurs, path);
        }
    } else {
        fprintf(stderr, "ppdparse_bench: no corpus (run scripts/ppd-corpus); the vendor sample only\n");
    }
    std::string const sample = ReadFile(vendor);
    for (int count : {1000, 2000, 8000, 16000}) {
        std::string groups = sample, pages = sample;
        for (int i = 0; i < count; ++i) {
            std::string n = std::to_string(i);
            groups += "*%NUVGroupName NVG" + n + "/Group " + n + ": \"True\"\n*%NUVParent NVG" + n +
                      "/NVPPArdexPrint: \"True|Rolldown\"\n";
            pages += "*%NUVPropPage NVP" + n + "/Page " + n + ": \"True\"\n";
        }
        add("groups/ours/" + std::to_string(count), OneFile, ParseOurs,
            WriteScratch("groups-" + std::to_string(count) + ".ppd", groups));
        add("pages/ours/" + std::to_string(count), OneFile, ParseOurs,
            WriteScratch("pages-" + std::to_string(count) + ".ppd", pages));
    }
    add("vendor/ours", OneFile, ParseOurs, vendor);
    add("vendor/cups", OneFile, ParseCups, vendor);

    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!given)
        args.push_back(&interleave[0]);
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // File by file, with the save: the worst time ratio over the whole
    // corpus, annotated and raw; the peak heap over every 7th file.
    // PPDPARSE_PER_FILE=heap measures only the heap file by file, =none
    // neither (the timed rounds take minutes).
    char const* perFileRows = getenv("PPDPARSE_PER_FILE");
    std::string const rows = perFileRows != NULL ? perFileRows : "all";
    bool const perFile = !gAnnotated.empty() && rows != "none";
    bool const perFileTime = perFile && rows != "heap";
    std::pair<double, std::string> worstAnnotated{NAN, ""}, worstRaw{NAN, ""};
    int aboveAnnotated = 0, aboveRaw = 0;
    std::vector<double> heapRatios;
    std::pair<double, std::string> heapWorst{0, ""};
    int heapAbove = 0;
    if (perFileTime) {
        worstAnnotated = WorstFile(gAnnotated, names, &aboveAnnotated);
        worstRaw = WorstFile(gRaw, names, &aboveRaw);
    }
    if (perFile) {
        for (size_t i = 0; i < gAnnotated.size(); i += 7) {
            double cups = (double)PeakOf([&] { DialogCups(gAnnotated[i]); });
            double ours = (double)PeakOf([&] { DialogOurs(gAnnotated[i]); });
            if (cups <= 0)
                continue;
            heapRatios.push_back(ours / cups);
            heapAbove += ours > cups;
            if (ours / cups > heapWorst.first)
                heapWorst = {ours / cups, names[i]};
        }
    }

    // Peak heap of one parse of each of the largest files.
    std::vector<std::pair<std::string, double>> heap;
    for (size_t i = 0; i < bySize.size() && i < 5; ++i) {
        std::string const& path = bySize[i].second;
        std::string annotated = WriteScratch("heap.ppd", ppdannotate::Annotate(ReadFile(path)));
        double cups = (double)PeakOf([&] { ParseCups(path); });
        double plain = (double)PeakOf([&] { ParseOurs(path); });
        double marked = (double)PeakOf([&] { ParseOurs(annotated); });
        std::string name = path.substr(path.rfind('/') + 1);
        if (cups > 0) {
            heap.push_back({name + " (plain)", plain / cups});
            heap.push_back({name + " (annotated)", marked / cups});
        }
    }

    printf("\nratios (best of the repetitions; the goal in the last column):\n");
    if (!gAnnotated.empty()) {
        char what[128];
        snprintf(what, sizeof what, "corpus: ours / libcups (%zu annotated files)", gAnnotated.size());
        Row(what, reporter.Best("corpus/ours") / reporter.Best("corpus/cups"), "<= 0.33");
        Row("corpus: ours / memchr line scan (annotated)", reporter.Best("corpus/ours") / reporter.Best("corpus/scan"),
            "<= 12");
        snprintf(what, sizeof what, "raw corpus: ours / libcups (%zu files)", gRaw.size());
        Row(what, reporter.Best("raw/ours") / reporter.Best("raw/cups"), "");
        Row("raw corpus: ours / memchr line scan", reporter.Best("raw/ours") / reporter.Best("raw/scan"), "");
        if (perFileTime) {
            snprintf(what, sizeof what, "worst annotated file: ours / libcups (%d above 1)", aboveAnnotated);
            Row(what, worstAnnotated.first, "<= 1");
            printf("    (%s)\n", worstAnnotated.second.c_str());
            snprintf(what, sizeof what, "worst raw file: ours / libcups (%d above 1)", aboveRaw);
            Row(what, worstRaw.first, "<= 1");
            printf("    (%s)\n", worstRaw.second.c_str());
        }
        for (int copies : {2, 4, 8}) {
            snprintf(what, sizeof what, "series: x%d / x1 (largest file, %lld bytes)", copies,
                     (long long)bySize[0].first);
            Row(what, reporter.Best("series/ours/x" + std::to_string(copies)) / reporter.Best("series/ours/x1"),
                copies == 8 ? "<= 10" : "");
        }
    }
    for (int count : {8000, 16000}) {
        std::string large = std::to_string(count), small = std::to_string(count / 8);
        Row(("groups: " + large + " / " + small + " group names and parents after the sample").c_str(),
            reporter.Best("groups/ours/" + large) / reporter.Best("groups/ours/" + small), "<= 10");
        Row(("pages: " + large + " / " + small + " property pages after the sample").c_str(),
            reporter.Best("pages/ours/" + large) / reporter.Best("pages/ours/" + small), "<= 10");
    }
    Row("vendor sample: ours / libcups", reporter.Best("vendor/ours") / reporter.Best("vendor/cups"), "<= 1");
    Row("vendor sample: restore from the saved state / parse",
        reporter.Counter("restore/ArdexSample.ppd vs parse", "restore_over_parse"), "<= 0.5");
    for (auto const& h : heap)
        Row(("peak heap: ours / libcups, " + h.first).c_str(), h.second, "<= 0.5");
    if (perFile) {
        char what[128];
        snprintf(what, sizeof what, "peak heap with the save, median of %zu files: ours / libcups", heapRatios.size());
        Row(what, Median(heapRatios), "<= 0.6");
        snprintf(what, sizeof what, "peak heap with the save, worst file (%d above libcups)", heapAbove);
        Row(what, heapWorst.first, "<= 2");
        printf("    (%s)\n", heapWorst.second.c_str());
    }
    RemoveScratch();
    benchmark::Shutdown();
    return 0;
}
