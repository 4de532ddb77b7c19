#include "PPDFile.h"

#include "PPDFileStream.h"

PPDFile::PPDFile(short volume, long directory, char* name)
    : FileMac(volume, directory, name), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0),
      mFirstPieceEnded(false)
{
    mValid = false;
}

PPDFile::PPDFile(unsigned char)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false)
{
    mValid = false;
}

PPDFile::PPDFile(__CFURL const* url)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false)
{
    FSRef ref;
    bool found = url != NULL && CFURLGetFSRef(url, &ref) &&
                 FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &mSpec, NULL) == noErr;
    if (!found) {
        static unsigned char const kNoName[1] = {0};
        FSMakeFSSpec(0, 0, kNoName, &mSpec);
    }
    mValid = false;
}

PPDFile::~PPDFile()
{
    ReleaseFirstPiece();
}

bool PPDFile::ReadFirstPiece()
{
    // Opened first: a file that cannot be opened costs no buffer.
    if (openDataFork(fsRdPerm) != noErr)
        return false;
    bool temporary = true;
    Handle buffer = PPDFileStream::NewPieceBuffer(kPPDChunkSize, temporary);
    if (buffer == NULL) {
        closeDataFork();
        return false;
    }
    unsigned long count = kPPDChunkSize;
    short status = dataForkRead(*buffer, &count);
    if (status != noErr && status != eofErr) {
        PPDFileStream::DisposePieceBuffer(buffer, temporary);
        closeDataFork();
        return false;
    }
    mFirstPiece = buffer;
    mFirstPieceTemporary = temporary;
    mFirstPieceCount = count;
    mFirstPieceEnded = status == eofErr;
    return true;
}

char const* PPDFile::FirstPiece() const
{
    return mFirstPiece != NULL ? *mFirstPiece : NULL;
}

Handle PPDFile::TakeFirstPiece(bool& temporary, unsigned long& count, bool& ended)
{
    if (mFirstPiece == NULL)
        return NULL;
    Handle piece = mFirstPiece;
    temporary = mFirstPieceTemporary;
    count = mFirstPieceCount;
    ended = mFirstPieceEnded;
    mFirstPiece = NULL;
    return piece;
}

void PPDFile::DropFirstPiece()
{
    if (mFirstPiece != NULL)
        closeDataFork();
}

short PPDFile::closeDataFork()
{
    ReleaseFirstPiece();
    return FileMac::closeDataFork();
}

void PPDFile::ReleaseFirstPiece()
{
    if (mFirstPiece == NULL)
        return;
    PPDFileStream::DisposePieceBuffer(mFirstPiece, mFirstPieceTemporary);
    mFirstPiece = NULL;
}
