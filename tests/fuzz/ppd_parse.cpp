// PPD bytes through the whole life of a document: parsed with each parse
// option, with and without the plug-ins' list of accepted names; every element
// walked under each display option; every control set to its default and its
// PostScript made; the document saved, passed through the byte stream the
// print ticket carries, rebuilt and walked again. A rebuilt document must
// describe the same layout and values as the one that was saved.
#include <stddef.h>
#include <stdint.h>

#include "CFDataStream.h"
#include "DocumentWalk.h"
#include "FuzzSupport.h"
#include "NUVPPD.h"
#include "PPDXErrors.h"
#include "Settings.h"

namespace {

CFArrayRef gNames = NULL;

// The saved state as the ticket keeps it: flattened into a data object and
// read back from it.
bool ThroughStream(Settings& saved, Settings& restored)
{
    CFDataStream out;
    if (!out.valid() || saved.Save(&out) != noErr)
        return false;
    CFDataStream in(out.getCFData());
    return in.valid() && restored.Read(&in, 0) == noErr;
}

void OneDocument(CFURLRef url, _PARSE_OPTIONS_ options, CFArrayRef names)
{
    NUVPPD* document = new NUVPPD(url, options, names);
    FUZZ_CHECK(document->GetErrors() != NULL || !document->IsValidPrinterName());
    FuzzWalkDocument(*document);
    FuzzResetToDefaults(*document);
    std::string const before = FuzzDescribeDocument(*document);

    Settings saved;
    if (document->Save(saved)) {
        Settings restored;
        FUZZ_CHECK(ThroughStream(saved, restored));
        NUVPPD copy(restored, url, names);
        FuzzWalkDocument(copy);
        if (copy.IsValidPPD() && copy.IsValidPrinterName())
            FuzzCheckSameDocument(before, FuzzDescribeDocument(copy), "saved and rebuilt");
        FuzzResetToDefaults(copy);
    }
    delete document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (gNames == NULL)
        gNames = FuzzAcceptedNames();
    FuzzResetModelState();
    std::string const path = FuzzWriteScratchFile("input.ppd", data, size);
    FUZZ_CHECK(!path.empty());
    CFURLRef url = FuzzFileURL(path);
    static _PARSE_OPTIONS_ const kOptions[] = { kParseDefault, kParseOrphans, kParseHidden, kParseAll };
    for (_PARSE_OPTIONS_ options : kOptions)
        OneDocument(url, options, NULL);
    OneDocument(url, kParseAll, gNames);
    CFRelease(url);
    FuzzResetModelState();
    return 0;
}
