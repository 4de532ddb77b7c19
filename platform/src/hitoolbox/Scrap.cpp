// The process-wide scrap of the headless toolbox.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

// Stores one set of flavoured byte buffers for the whole process; a ScrapRef is the address of
// that set, and calls that take one refuse a different address. Reads go through FlavorBytes,
// which prefers stored bytes and otherwise converts between text and Unicode, so a reader may ask
// for either when one was put. Converted bytes are stored only by NUVPutScrapText. Nothing here
// locks, so callers must not overlap.
struct OpaqueScrapRef {
    std::map<ScrapFlavorType, std::vector<UInt8>> mFlavors;
};

namespace {

OpaqueScrapRef* TheScrap()
{
    // Lives as long as the process, so a ScrapRef stays usable after the scrap is cleared.
    static OpaqueScrapRef* scrap = new OpaqueScrapRef;
    return scrap;
}

// The flavour's bytes, converting between the two text flavours.
bool FlavorBytes(ScrapFlavorType type, std::vector<UInt8>* out)
{
    OpaqueScrapRef* scrap = TheScrap();
    auto it = scrap->mFlavors.find(type);
    if (it != scrap->mFlavors.end()) {
        *out = it->second;
        return true;
    }
    CFStringRef text = NULL;
    if (type == kScrapFlavorTypeText) {
        auto u = scrap->mFlavors.find(kScrapFlavorTypeUnicode);
        if (u == scrap->mFlavors.end())
            return false;
        // The division drops an odd last byte: 5 bytes give 2 units.
        text = CFStringCreateWithCharacters(kCFAllocatorDefault, (const UniChar*)u->second.data(),
                                            (CFIndex)(u->second.size() / sizeof(UniChar)));
        if (text == NULL)
            return false;
        CFIndex length = CFStringGetLength(text), needed = 0;
        // The first call, without a buffer, only measures; the second fills. Characters the
        // application encoding lacks become '?'.
        CFStringGetBytes(text, CFRangeMake(0, length), NUVGetApplicationEncoding(), '?', false, NULL, 0, &needed);
        out->assign((size_t)needed, 0);
        CFStringGetBytes(text, CFRangeMake(0, length), NUVGetApplicationEncoding(), '?', false, out->data(), needed, &needed);
        out->resize((size_t)needed);
    } else if (type == kScrapFlavorTypeUnicode) {
        auto t = scrap->mFlavors.find(kScrapFlavorTypeText);
        if (t == scrap->mFlavors.end())
            return false;
        text = CFStringCreateWithBytes(kCFAllocatorDefault, t->second.data(), (CFIndex)t->second.size(),
                                       NUVGetApplicationEncoding(), false);
        if (text == NULL)
            return false;
        CFIndex length = CFStringGetLength(text);
        // Two bytes per UTF-16 unit, so 3 units need 6 bytes.
        out->assign((size_t)length * sizeof(UniChar), 0);
        if (length > 0)
            CFStringGetCharacters(text, CFRangeMake(0, length), (UniChar*)out->data());
    } else {
        return false;
    }
    CFRelease(text);
    return true;
}

}  // namespace

CFStringRef NUVCopyScrapText()
{
    std::vector<UInt8> bytes;
    // Asking for Unicode also covers a scrap that holds only text, which is converted.
    if (!FlavorBytes(kScrapFlavorTypeUnicode, &bytes))
        return NULL;
    return CFStringCreateWithCharacters(kCFAllocatorDefault, (const UniChar*)bytes.data(),
                                        (CFIndex)(bytes.size() / sizeof(UniChar)));
}

void NUVPutScrapText(CFStringRef text)
{
    // Drops the other flavours too, so no older data stays beside the new text.
    ClearCurrentScrap();
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> chars((size_t)length);
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), chars.data());
    TheScrap()->mFlavors[kScrapFlavorTypeUnicode].assign((const UInt8*)chars.data(),
                                                          (const UInt8*)(chars.data() + chars.size()));
    std::vector<UInt8> bytes;
    // Works only while the Unicode flavour is stored and the text flavour is absent; a text entry
    // already present would be returned as it is instead of being converted.
    FlavorBytes(kScrapFlavorTypeText, &bytes);
    TheScrap()->mFlavors[kScrapFlavorTypeText] = bytes;
}

OSStatus GetCurrentScrap(ScrapRef* outScrap)
{
    if (outScrap == NULL)
        return paramErr;
    *outScrap = TheScrap();
    return noErr;
}

OSStatus ClearCurrentScrap(void)
{
    TheScrap()->mFlavors.clear();
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags, Size flavorSize, const void* flavorData)
{
    if (scrap != TheScrap())
        return badScrapRefErr;
    // NULL data is accepted with size 0, which stores an empty flavour that later reads do find.
    if (flavorSize < 0 || (flavorSize > 0 && flavorData == NULL))
        return paramErr;
    // Replaces earlier bytes of the same flavour; the flags are not kept.
    scrap->mFlavors[flavorType].assign((const UInt8*)flavorData, (const UInt8*)flavorData + flavorSize);
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* outSize)
{
    if (scrap != TheScrap())
        return badScrapRefErr;
    if (outSize == NULL)
        return paramErr;
    *outSize = 0;
    std::vector<UInt8> bytes;
    // Measures the converted form where needed: "abc" stored as text alone reports 6 bytes for
    // Unicode.
    if (!FlavorBytes(flavorType, &bytes))
        return noTypeErr;
    *outSize = (Size)bytes.size();
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* ioByteCount, void* destination)
{
    if (scrap != TheScrap())
        return badScrapRefErr;
    // A NULL destination is allowed when the count is 0.
    if (ioByteCount == NULL || (*ioByteCount > 0 && destination == NULL) || *ioByteCount < 0)
        return paramErr;
    std::vector<UInt8> bytes;
    if (!FlavorBytes(flavorType, &bytes)) {
        *ioByteCount = 0;
        return noTypeErr;
    }
    // A short buffer is not an error: with 10 bytes available and room for 4, 4 are copied, the
    // count becomes 4 and the result is noErr. The full size comes from GetScrapFlavorSize.
    Size copied = *ioByteCount < (Size)bytes.size() ? *ioByteCount : (Size)bytes.size();
    if (copied > 0)
        memcpy(destination, bytes.data(), (size_t)copied);
    *ioByteCount = copied;
    return noErr;
}
