#include "PPDFile.h"

#include "PPDFileStream.h"

PPDFile::PPDFile(short volume, long directory, char* name)
    : FileMac(volume, directory, name), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0),
      mFirstPieceEnded(false), mFirstPieceRefNum(-1)
{
    mValid = false;
}

PPDFile::PPDFile(unsigned char)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false),
      mFirstPieceRefNum(-1)
{
    mValid = false;
}

PPDFile::PPDFile(__CFURL const* url)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false),
      mFirstPieceRefNum(-1)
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
    if (mFirstPiece != NULL)
        PPDFileStream::DisposePieceBuffer(mFirstPiece, mFirstPieceTemporary);
}

bool PPDFile::ReadFirstPiece()
{
    if (mFirstPiece != NULL)
        DropFirstPiece();
    bool temporary = true;
    Handle buffer = PPDFileStream::NewPieceBuffer(kPPDChunkSize, temporary);
    if (buffer == NULL)
        return false;
    if (openDataFork(fsRdPerm) != noErr) {
        PPDFileStream::DisposePieceBuffer(buffer, temporary);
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
    mFirstPieceRefNum = getDataForkRefNum();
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
    if (!dataForkOpen() || getDataForkRefNum() != mFirstPieceRefNum) {
        // The fork was closed (and maybe opened again) since: its position no
        // longer follows the piece.
        PPDFileStream::DisposePieceBuffer(mFirstPiece, mFirstPieceTemporary);
        mFirstPiece = NULL;
        return NULL;
    }
    Handle piece = mFirstPiece;
    temporary = mFirstPieceTemporary;
    count = mFirstPieceCount;
    ended = mFirstPieceEnded;
    mFirstPiece = NULL;
    return piece;
}

void PPDFile::DropFirstPiece()
{
    if (mFirstPiece == NULL)
        return;
    PPDFileStream::DisposePieceBuffer(mFirstPiece, mFirstPieceTemporary);
    mFirstPiece = NULL;
    if (dataForkOpen() && getDataForkRefNum() == mFirstPieceRefNum)
        closeDataFork();
}
