/*
 * Names a file by FSSpec and works on its data and resource forks through the classic File and
 * Resource Managers. A constructor fills mSpec, on which the other calls depend. The data fork
 * must be opened before it is read or written, while its size and the file's existence can be
 * asked at any time. Use makes the opened resource fork current and Restore brings back the one
 * before it. Most operations leave their result in mError.
 */
#include "FileMac.h"

#include "StringUtils.h"

#include <Carbon/MacMemory.h>

#include <cstring>

namespace {

void ClearSpec(FSSpec& spec)
{
    // Zeroing also makes the name's length byte 0, so an object without a file has an empty name.
    std::memset(&spec, 0, sizeof(spec));
}

}  // namespace

FileMac::FileMac(short volume, long directory, char* name)
    : mError(noErr), mValid(false), mResourceForkOpen(false), mResourceRefNum(-1), mSavedResFile(-1),
      mDataForkOpen(false), mDataRefNum(-1)
{
    ClearSpec(mSpec);
    // An empty name is not an error: mError stays noErr, but mValid stays false.
    if (name == NULL || name[0] == '\0')
        return;
    // An FSSpec holds 63 bytes of name: a longer one names no file.
    if (std::strlen(name) > 63) {
        mError = bdNamErr;
        return;
    }
    mSpec.vRefNum = volume;
    mSpec.parID = static_cast<SInt32>(directory);
    // An FSSpec name starts with a length byte, hence the conversion from a C string.
    ctoPStr(name, mSpec.name);
    mValid = true;
}

FileMac::FileMac()
    : mError(noErr), mValid(false), mResourceForkOpen(false), mResourceRefNum(-1), mSavedResFile(-1),
      mDataForkOpen(false), mDataRefNum(-1)
{
    ClearSpec(mSpec);
}

FileMac::FileMac(FSSpec const& spec)
    : mError(noErr), mValid(true), mSpec(spec), mResourceForkOpen(false), mResourceRefNum(-1),
      mSavedResFile(-1), mDataForkOpen(false), mDataRefNum(-1)
{
}

FileMac::~FileMac()
{
    if (mDataForkOpen)
        closeDataFork();
}

void FileMac::getFileInfo(FSSpec* spec)
{
    if (spec != NULL)
        *spec = mSpec;
}

void FileMac::getFileInfo(short* volume, long* directory, char* name)
{
    if (volume != NULL)
        *volume = mSpec.vRefNum;
    if (directory != NULL)
        *directory = mSpec.parID;
    if (name != NULL)
        getFileName(name);
}

FSSpec const* FileMac::getFileInfo()
{
    return &mSpec;
}

void FileMac::getFileName(char* name)
{
    if (name == NULL)
        return;
    // The length byte of an FSSpec counts at most 63 bytes.
    unsigned char bounded[64];
    // Works on a copy so that the length can be limited without touching mSpec. The caller's
    // buffer needs room for 63 bytes and the terminator.
    std::memcpy(bounded, mSpec.name, sizeof(bounded));
    if (bounded[0] > 63)
        bounded[0] = 63;
    ptoCStr(bounded, name);
}

bool FileMac::exists()
{
    FInfo info;
    // Any failure counts as absent, not just a missing file; mError is left alone.
    return FSpGetFInfo(&mSpec, &info) == noErr;
}

short FileMac::openDataFork(char permission)
{
    // Reopening closes the earlier fork first, as its reference number would otherwise be lost.
    if (mDataForkOpen)
        closeDataFork();
    SInt16 refNum = -1;
    mError = FSpOpenDF(&mSpec, static_cast<SInt8>(permission), &refNum);
    mDataForkOpen = mError == noErr;
    mDataRefNum = mDataForkOpen ? refNum : -1;
    return mError;
}

short FileMac::closeDataFork()
{
    if (!mDataForkOpen) {
        mError = fnOpnErr;
        return fnOpnErr;
    }
    mError = FSClose(mDataRefNum);
    // Counts as closed even when FSClose fails, so the destructor does not close it again.
    mDataForkOpen = false;
    mDataRefNum = 0;
    return mError;
}

short FileMac::createDataFork(unsigned long creator, unsigned long fileType)
{
    mError = HCreate(mSpec.vRefNum, mSpec.parID, mSpec.name, static_cast<OSType>(creator),
                     static_cast<OSType>(fileType));
    return mError;
}

short FileMac::getDataForkRefNum()
{
    return mDataForkOpen ? mDataRefNum : -1;
}

bool FileMac::dataForkOpen()
{
    return mDataForkOpen;
}

short FileMac::dataForkWrite(char* bytes, unsigned long count)
{
    if (!mDataForkOpen)
        return fnOpnErr;
    // The File Manager takes a signed 32-bit count, so larger requests are cut to 0x7FFFFFFF
    // bytes.
    SInt32 n = count > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<SInt32>(count);
    mError = FSWrite(mDataRefNum, &n, bytes);
    return mError;
}

short FileMac::dataForkRead(char* buffer, unsigned long* count)
{
    if (!mDataForkOpen)
        return fnOpnErr;
    if (count == NULL) {
        mError = paramErr;
        return mError;
    }
    SInt32 n = *count > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<SInt32>(*count);
    mError = FSRead(mDataRefNum, &n, buffer);
    *count = n > 0 ? static_cast<unsigned long>(n) : 0;
    return mError;
}

unsigned long FileMac::dataForkSize()
{
    // The size comes from the catalogue, so the fork need not be open. 0 means an empty fork or a
    // failure, and mError tells them apart.
    HParmBlkPtr block = reinterpret_cast<HParmBlkPtr>(NewPtrClear(sizeof(HParamBlockRec)));
    if (block == NULL) {
        mError = memFullErr;
        return 0;
    }
    Str255 name;
    // The call gets its own copy of the name, since it takes a writable pointer.
    std::memcpy(name, mSpec.name, sizeof(mSpec.name));
    block->fileParam.ioNamePtr = name;
    block->fileParam.ioVRefNum = mSpec.vRefNum;
    block->fileParam.ioDirID = mSpec.parID;
    // Index 0 makes the call look the file up by name and directory instead of by its place in the
    // folder.
    block->fileParam.ioFDirIndex = 0;
    mError = PBHGetFInfoSync(block);
    unsigned long size = 0;
    if (mError == noErr && block->fileParam.ioFlLgLen > 0)
        size = static_cast<unsigned long>(block->fileParam.ioFlLgLen);
    DisposePtr(reinterpret_cast<Ptr>(block));
    return size;
}

short FileMac::OpenResourceFork(char permission)
{
    SInt16 refNum = FSpOpenResFile(&mSpec, static_cast<SInt8>(permission));
    OSErr err = ResError();
    if (refNum != -1 && err == noErr) {
        mResourceRefNum = refNum;
        mResourceForkOpen = true;
        mError = noErr;
        return noErr;
    }
    mResourceRefNum = -1;
    mResourceForkOpen = false;
    // A failed open may leave ResError at noErr; resFNotFound then stands in, so failure never
    // returns noErr.
    mError = err != noErr ? err : static_cast<OSErr>(resFNotFound);
    return mError;
}

short FileMac::GetResourceForkRefNum() const
{
    return mResourceForkOpen ? mResourceRefNum : -1;
}

short FileMac::CloseResourceFork()
{
    if (mResourceForkOpen) {
        CloseResFile(mResourceRefNum);
        mResourceForkOpen = false;
        mResourceRefNum = -1;
    }
    return noErr;
}

bool FileMac::Use()
{
    if (mResourceRefNum == -1)
        return false;
    // Only one earlier file is remembered: a second Use before Restore overwrites it.
    mSavedResFile = CurResFile();
    UseResFile(mResourceRefNum);
    return true;
}

bool FileMac::Restore()
{
    if (mSavedResFile == -1)
        return false;
    UseResFile(mSavedResFile);
    // Cleared so that each Use is undone once; a further Restore returns false.
    mSavedResFile = -1;
    return true;
}
