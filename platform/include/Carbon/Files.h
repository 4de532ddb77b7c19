// File Manager of the substitute Carbon platform, over POSIX files.
//
// A volume reference is always kVolumeRefNum; a directory id comes from a
// process-wide table of directory paths (the root is fsRtDirID, 0 means the
// current working directory). An FSSpec names one entry of a directory by its
// byte name (at most 63 bytes, the file system's own bytes). An FSRef holds,
// in its hidden bytes, an index into a process-wide table of absolute paths;
// the table only grows, so an FSRef stays valid for the life of the process.
// Details: platform/docs/carbon.md.
#ifndef NUV_CARBON_FILES_H
#define NUV_CARBON_FILES_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/MacMemory.h>

NUV_EXTERN_C_BEGIN

enum {
    kVolumeRefNum = -100,
    fsRtParID = 1,
    fsRtDirID = 2
};

// Open permissions.
enum {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4
};

enum {
    rfNumErr = -51,
    fsDataTooBigErr = -1310
};

#pragma pack(push, 2)
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
#pragma pack(pop)
typedef struct FSSpec FSSpec;
typedef FSSpec* FSSpecPtr;
#ifdef __cplusplus
static_assert(sizeof(FSSpec) == 70, "FSSpec is a packed 70-byte record");
#else
_Static_assert(sizeof(FSSpec) == 70, "FSSpec is a packed 70-byte record");
#endif

struct FSRef {
    UInt8 hidden[80];
};
typedef struct FSRef FSRef;
typedef FSRef* FSRefPtr;

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};
typedef struct FInfo FInfo;

// The file form of the parameter block of PBHGetFInfoSync: set ioNamePtr,
// ioVRefNum, ioDirID and ioFDirIndex (0: by name); the call fills the rest.
struct HFileParam {
    OSErr ioResult;
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    SInt16 ioFRefNum;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
};
typedef struct HFileParam HFileParam;

union HParamBlockRec {
    HFileParam fileParam;
};
typedef union HParamBlockRec HParamBlockRec;
typedef HParamBlockRec* HParmBlkPtr;

typedef UInt32 FSCatalogInfoBitmap;
enum {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoGettableInfo = 0x0003FFFF
};
enum {
    kFSNodeIsDirectoryMask = 0x0010
};

struct FSCatalogInfo {
    UInt16 nodeFlags;
    SInt16 volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
};
typedef struct FSCatalogInfo FSCatalogInfo;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
typedef struct HFSUniStr255 HFSUniStr255;

// Fills *spec for the entry `fileName` of the directory (vRefNum, dirID).
// A name that exists gives noErr; a name that does not exist in an existing
// directory gives fnfErr with *spec filled (the FSSpec can then be created);
// a missing directory gives dirNFErr; a name over 63 bytes or holding '/'
// gives bdNamErr. An empty or NULL name fills the empty FSSpec
// (0, 0, "") and gives paramErr.
NUV_EXPORT OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
NUV_EXPORT OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
NUV_EXPORT OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The POSIX path, NUL-terminated; paramErr when it does not fit.
NUV_EXPORT OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// catalogInfo, outName, fsSpec and parentRef may each be NULL.
NUV_EXPORT OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                  FSCatalogInfo* catalogInfo, HFSUniStr255* outName,
                                  FSSpec* fsSpec, FSRef* parentRef);

// Creates an empty file; dupFNErr when it exists.
NUV_EXPORT OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator,
                         OSType fileType);
NUV_EXPORT OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
// Fills ioFlLgLen/ioFlPyLen with the data fork's length, ioFlRLgLen/ioFlRPyLen
// with 0, ioFlFndrInfo with the finder information; the status is also left
// in ioResult.
NUV_EXPORT OSErr PBHGetFInfoSync(HParmBlkPtr paramBlock);

// Opens the data fork; fsRdPerm opens read-only, fsCurPerm read/write when
// the file allows it and read-only otherwise, any other permission read/write.
// A folder gives fnfErr; a FIFO, a device or a socket gives permErr and is
// never opened (opening one may wait, or act on it).
NUV_EXPORT OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
// Reads up to *count bytes from the fork's position; at end of file *count
// holds the bytes read and the result is eofErr. fnOpnErr for a fork that is
// not open.
NUV_EXPORT OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
NUV_EXPORT OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
// fnOpnErr for a fork that is not open (or already closed).
NUV_EXPORT OSErr FSClose(SInt16 refNum);

// False for a URL that is not a file URL or names no existing file.
NUV_EXPORT Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
NUV_EXPORT CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
// The FSSpec CFURLGetFSRef and then FSGetCatalogInfo give for the URL, from
// one look at the entry; false, *spec untouched, when the URL names none.
NUV_EXPORT Boolean NUVCFURLGetFSSpec(CFURLRef url, FSSpec* spec);
// The same, and the entry's data fork opened from that look as FSpOpenDF
// opens *spec: *opened gets FSpOpenDF's status (*refNum the fork when it is
// noErr). When the URL names nothing, false and *opened the status
// FSPathMakeRef gives its path (paramErr for a URL without one). Read only,
// a regular file named by a path with no link, ".", ".." or empty component
// is opened by that path. Whatever the route, an entry that is not a regular
// file is never opened.
NUV_EXPORT Boolean NUVCFURLGetFSSpecAndOpenDF(CFURLRef url, SInt8 permission, FSSpec* spec, SInt16* refNum,
                                              OSErr* opened);

NUV_EXTERN_C_END

#endif
