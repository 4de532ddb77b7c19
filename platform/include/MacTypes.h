// Basic scalar and record types of the substitute Mac platform.
//
// The code above this layer was written where `long` was 32 bits. Here it is
// 64, so every quantity that is stored, flattened, put in a ticket, a file or
// on the wire is one of the fixed-width types below, never `long`.
#ifndef NUV_PLATFORM_MACTYPES_H
#define NUV_PLATFORM_MACTYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define NUV_EXTERN_C_BEGIN extern "C" {
#define NUV_EXTERN_C_END }
#else
#define NUV_EXTERN_C_BEGIN
#define NUV_EXTERN_C_END
#endif

// Everything the platform library offers is exported from it.
#define NUV_EXPORT __attribute__((visibility("default")))

typedef uint8_t  UInt8;
typedef int8_t   SInt8;
typedef uint16_t UInt16;
typedef int16_t  SInt16;
typedef uint32_t UInt32;
typedef int32_t  SInt32;
typedef uint64_t UInt64;
typedef int64_t  SInt64;

typedef float  Float32;
typedef double Float64;

typedef unsigned char Boolean;

typedef int16_t  OSErr;
typedef int32_t  OSStatus;
typedef uint32_t FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef uint32_t OptionBits;
typedef uint32_t ItemCount;
typedef uint32_t ByteCount;
typedef uint32_t UTF32Char;
typedef uint16_t UniChar;
typedef uint32_t UniCharCount;
typedef int16_t  ScriptCode;
typedef int16_t  LangCode;
typedef int16_t  RegionCode;
typedef SInt16   ResID;

typedef char*   Ptr;
typedef Ptr*    Handle;
typedef long    Size;

typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char Str32[33];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;

typedef void* LogicalAddress;

struct Point {
    short v;
    short h;
};
typedef struct Point Point;

struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};
typedef struct Rect Rect;

typedef double EventTime;  // seconds

enum {
    noErr = 0,
    kNoErr = 0
};

#ifndef __cplusplus
#ifndef true
#define true 1
#define false 0
#endif
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Status codes the platform answers with; each layer adds its own beside these.
enum {
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    fnfErr = -43,
    eofErr = -39,
    fnOpnErr = -38,
    ioErr = -36,
    dupFNErr = -48,
    opWrErr = -49,
    permErr = -54,
    wrPermErr = -61,
    bdNamErr = -37,
    dirNFErr = -120,
    resNotFound = -192,
    resFNotFound = -193,
    unimpErr = -4
};

#endif
