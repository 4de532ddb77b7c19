// Rebuilding the vendor sample from its saved state against parsing it
// afresh, the two ways a pane gets its document. The state is the ticket item
// NUVJobTicket::SavePPD stores (an XML property list holding the flattened
// Settings store), and the restore takes the steps of RestorePPD: read the
// property list, stream its data into a store, build the document from the
// store. Both sides get the printer list of the image-shift bundle.
//
// "restore/ArdexSample.ppd vs parse" times both sides interleaved, in rounds,
// and reports the best round of each and their ratio (restore_over_parse,
// below 1 means the restore is faster).
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "CFDataStream.h"
#include "NUVPPD.h"
#include "Settings.h"

namespace {

struct RestoreInput {
    CFURLRef url = NULL;
    CFArrayRef names = NULL;
    CFDataRef item = NULL; // the ticket item
};

// The sample, its accepted names and its saved state, made once.
RestoreInput const& Input()
{
    static RestoreInput input = [] {
        RestoreInput made;
        std::string path = std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
        made.url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, (UInt8 const*)path.c_str(),
                                                           (CFIndex)path.size(), false);
        CFStringRef names[] = {CFSTR("ARDEX.PPD"), CFSTR("ARDEXC.PPD")};
        made.names = CFArrayCreate(kCFAllocatorDefault, (void const**)names, 2, &kCFTypeArrayCallBacks);

        _PARSE_OPTIONS_ options = kParseAll;
        NUVPPD document(made.url, options, made.names);
        Settings store;
        CFDataStream stream;
        if (!document.IsValidPrinterName() || !document.IsValidPPD() || !document.Save(store) ||
            store.Save(&stream) != noErr) {
            fprintf(stderr, "restore bench: the sample cannot be saved\n");
            return made;
        }
        made.item = CFPropertyListCreateXMLData(kCFAllocatorDefault, stream.getCFData());
        return made;
    }();
    return input;
}

bool Parse(RestoreInput const& input)
{
    _PARSE_OPTIONS_ options = kParseAll;
    NUVPPD* document = new NUVPPD(input.url, options, input.names);
    bool valid = document->IsValidPrinterName() && document->IsValidPPD();
    benchmark::DoNotOptimize(document->GetControls());
    delete document;
    return valid;
}

bool Restore(RestoreInput const& input)
{
    CFPropertyListRef parsed = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, input.item,
                                                               kCFPropertyListImmutable, NULL);
    if (parsed == NULL)
        return false;
    if (CFGetTypeID(parsed) != CFDataGetTypeID()) {
        CFRelease(parsed);
        return false;
    }
    CFDataStream stream((CFDataRef)parsed);
    CFRelease(parsed);
    Settings store;
    if (store.Read(&stream, 0) != noErr)
        return false;
    NUVPPD* document = new NUVPPD(store, input.url, input.names);
    bool valid = document->IsValidPrinterName() && document->IsValidPPD() && document->GetControls() != NULL;
    benchmark::DoNotOptimize(document->GetControls());
    delete document;
    return valid;
}

void BM_Parse(benchmark::State& state)
{
    RestoreInput const& input = Input();
    for (auto _ : state)
        if (!Parse(input))
            state.SkipWithError("the parse failed");
}

void BM_Restore(benchmark::State& state)
{
    RestoreInput const& input = Input();
    if (input.item == NULL) {
        state.SkipWithError("no saved state");
        return;
    }
    for (auto _ : state)
        if (!Restore(input))
            state.SkipWithError("the restore failed");
}

// The three steps of a restore on their own: reading the property list,
// reading the store from its data, building the document from the store.
void BM_RestoreStep(benchmark::State& state, int step)
{
    RestoreInput const& input = Input();
    if (input.item == NULL) {
        state.SkipWithError("no saved state");
        return;
    }
    CFPropertyListRef data = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, input.item,
                                                             kCFPropertyListImmutable, NULL);
    CFDataStream stream((CFDataRef)data);
    Settings store;
    if (data == NULL || store.Read(&stream, 0) != noErr) {
        state.SkipWithError("the saved state does not read");
        return;
    }
    for (auto _ : state) {
        if (step == 0) {
            CFPropertyListRef parsed = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, input.item,
                                                                       kCFPropertyListImmutable, NULL);
            benchmark::DoNotOptimize(parsed);
            if (parsed != NULL)
                CFRelease(parsed);
        } else if (step == 1) {
            CFDataStream in((CFDataRef)data);
            Settings read;
            benchmark::DoNotOptimize(read.Read(&in, 0));
        } else {
            NUVPPD* document = new NUVPPD(store, input.url, input.names);
            benchmark::DoNotOptimize(document->GetControls());
            delete document;
        }
    }
    CFRelease(data);
}

// Seconds of `count` calls of `work`.
template <typename Work>
double Batch(int count, Work work)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration is one round: a batch of parses, then a batch of restores.
// The best round of each side counts, so that a busy machine slows both
// alike or neither.
void BM_RestoreOverParse(benchmark::State& state)
{
    RestoreInput const& input = Input();
    if (input.item == NULL) {
        state.SkipWithError("no saved state");
        return;
    }
    const int kBatch = 200;
    double bestParse = 1e30, bestRestore = 1e30;
    for (auto _ : state) {
        bestParse = std::min(bestParse, Batch(kBatch, [&] { Parse(input); }));
        bestRestore = std::min(bestRestore, Batch(kBatch, [&] { Restore(input); }));
    }
    state.counters["parse_us"] = bestParse / kBatch * 1e6;
    state.counters["restore_us"] = bestRestore / kBatch * 1e6;
    state.counters["restore_over_parse"] = bestRestore / bestParse;
    char label[64];
    snprintf(label, sizeof label, "restore/parse %.2f", bestRestore / bestParse);
    state.SetLabel(label);
}

} // namespace

BENCHMARK(BM_Parse)->Name("restore/ArdexSample.ppd parse")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Restore)->Name("restore/ArdexSample.ppd restore")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RestoreStep, plist, 0)->Name("restore/ArdexSample.ppd step: property list")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RestoreStep, store, 1)->Name("restore/ArdexSample.ppd step: store")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RestoreStep, model, 2)->Name("restore/ArdexSample.ppd step: document")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestoreOverParse)
    ->Name("restore/ArdexSample.ppd vs parse")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
