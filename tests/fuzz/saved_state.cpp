// Saved-state bytes, as the print-settings ticket hands them back: read into a
// Settings store through the ticket's byte stream, a document rebuilt from it
// (on the sample PPD, with and without the plug-ins' accepted names), every
// element walked, every control reset and its PostScript made. A store that
// reads back must also save and read again to the same document.
#include <stddef.h>
#include <stdint.h>

#include "CFDataStream.h"
#include "DocumentWalk.h"
#include "FuzzSupport.h"
#include "NUVPPD.h"
#include "Settings.h"

namespace {

CFArrayRef gNames = NULL;
CFURLRef gPPD = NULL;

void Rebuild(Settings& store, CFArrayRef names)
{
    NUVPPD document(store, gPPD, names);
    FuzzWalkDocument(document);
    if (!document.IsValidPPD() || !document.IsValidPrinterName())
        return;
    std::string const before = FuzzDescribeDocument(document);
    // What was rebuilt saves again, and that state rebuilds the same document.
    Settings again;
    if (document.Save(again)) {
        NUVPPD copy(again, gPPD, names);
        if (copy.IsValidPPD())
            FuzzCheckSameDocument(before, FuzzDescribeDocument(copy), "rebuilt and saved again");
    }
    FuzzResetToDefaults(document);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (gNames == NULL) {
        gNames = FuzzAcceptedNames();
        std::string const path = std::string(NUV_FIXTURES_DIR) + "/ppd/ArdexSample.ppd";
        gPPD = FuzzFileURL(path);
    }
    FuzzResetModelState();
    CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, (CFIndex)size);
    FUZZ_CHECK(bytes != NULL);
    CFDataStream stream(bytes);
    CFRelease(bytes);
    Settings store;
    if (store.Read(&stream, 0) == noErr) {
        // The store's own walk of its items.
        unsigned long tag = 0;
        long id = 0, length = 0, attributes = 0;
        for (OSStatus s = store.First(tag, id, length, attributes); s == noErr;
             s = store.Next(tag, id, length, attributes))
            FUZZ_CHECK(length >= 0);
        Rebuild(store, NULL);
        Rebuild(store, gNames);
    }
    FuzzResetModelState();
    return 0;
}
