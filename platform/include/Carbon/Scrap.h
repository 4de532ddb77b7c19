// The scrap (clipboard) of the substitute Carbon platform: one process-wide
// scrap holding flavours of bytes. The two text flavours stand in for each
// other: asking for 'TEXT' when only 'utxt' was put converts the UTF-16 text
// to the application encoding, and the other way round.
#ifndef NUV_CARBON_SCRAP_H
#define NUV_CARBON_SCRAP_H

#include <CoreFoundation/CoreFoundation.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueScrapRef* ScrapRef;
typedef FourCharCode ScrapFlavorType;
typedef UInt32 ScrapFlavorFlags;

enum {
    kScrapFlavorTypeText = 'TEXT',     // bytes in the application encoding
    kScrapFlavorTypeUnicode = 'utxt'   // UTF-16 in the machine's byte order
};
enum {
    kScrapFlavorMaskNone = 0,
    kScrapFlavorMaskSenderOnly = (1u << 0),
    kScrapFlavorMaskTranslated = (1u << 1)
};
enum {
    noScrapErr = -100,
    noTypeErr = -102,
    scrapFlavorNotFoundErr = -102,
    badScrapRefErr = -4985
};

NUV_EXPORT OSStatus GetCurrentScrap(ScrapRef* outScrap);
// Empties the scrap; the reference stays good.
NUV_EXPORT OSStatus ClearCurrentScrap(void);
// Puts (or replaces) the flavour's bytes.
NUV_EXPORT OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flags, Size flavorSize,
                                   const void* flavorData);
// noTypeErr when the scrap has no such flavour.
NUV_EXPORT OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* outSize);
// *ioByteCount: the buffer's size in, the bytes copied out (at most the
// flavour's size).
NUV_EXPORT OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* ioByteCount, void* destination);

NUV_EXTERN_C_END

#endif
