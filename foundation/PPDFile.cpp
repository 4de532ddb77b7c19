/*
 * Finds the file a URL names and can read its first kPPDChunkSize bytes before any stream exists.
 * Work done early is held until claimed: a fork opened by the constructor waits for the first
 * openDataFork call, and the first piece waits for TakeFirstPiece. closeDataFork drops both, and
 * the failure paths of ReadFirstPiece that come after the open end there. A stream therefore has
 * to take the piece while the fork is still open.
 */
#include "PPDFile.h"

#include "PPDFileStream.h"

PPDFile::PPDFile(short volume, long directory, char* name)
    : FileMac(volume, directory, name), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0),
      mFirstPieceEnded(false), mOpenedAhead(false)
{
    // FileMac's constructor may have set this for a non-empty name; the body runs after it and
    // clears the flag again.
    mValid = false;
}

PPDFile::PPDFile(unsigned char)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false),
      mOpenedAhead(false)
{
    mValid = false;
}

PPDFile::PPDFile(__CFURL const* url)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false),
      mOpenedAhead(false)
{
    FindFile(url, false);
}

PPDFile::PPDFile(__CFURL const* url, bool openForRead)
    : FileMac(), mFirstPiece(NULL), mFirstPieceTemporary(true), mFirstPieceCount(0), mFirstPieceEnded(false),
      mOpenedAhead(false)
{
    FindFile(url, openForRead);
}

void PPDFile::FindFile(__CFURL const* url, bool openForRead)
{
    // The FSSpec and the fork come from one look at the file, as
    // CFURLGetFSRef, FSGetCatalogInfo and FSpOpenDF give them one by one.
    bool found = false;
    if (url != NULL && openForRead) {
        SInt16 refNum = -1;
        OSErr opened = noErr;
        found = NUVCFURLGetFSSpecAndOpenDF(url, fsRdPerm, &mSpec, &refNum, &opened);
        if (found) {
            mOpenedAhead = true;
            // A failed open still counts as opened ahead: the file was found, so mSpec holds, and
            // the status waits here for openDataFork to return it.
            mError = opened;
            mDataForkOpen = opened == noErr;
            mDataRefNum = mDataForkOpen ? refNum : -1;
        }
    } else if (url != NULL) {
        found = NUVCFURLGetFSSpec(url, &mSpec);
    }
    if (!found) {
        static unsigned char const kNoName[1] = {0};
        FSMakeFSSpec(0, 0, kNoName, &mSpec);
    }
    mValid = false;
}

PPDFile::~PPDFile()
{
    // FileMac's destructor closes the fork but knows nothing of the piece.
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
    // A short file is no failure: with 4000 bytes the read gives eofErr and count 4000, and the
    // piece is kept with mFirstPieceEnded true.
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
    // The caller owns the buffer from here on; were the member kept, the next closeDataFork would
    // dispose it a second time.
    mFirstPiece = NULL;
    return piece;
}

void PPDFile::DropFirstPiece()
{
    if (mFirstPiece != NULL)
        closeDataFork();
}

short PPDFile::openDataFork(char permission)
{
    if (mOpenedAhead && permission == fsRdPerm) {
        mOpenedAhead = false;
        return mError;
    }
    if (mOpenedAhead) {
        // Not the fork asked for: it is closed and the file opened anew.
        mOpenedAhead = false;
        if (mDataForkOpen)
            closeDataFork();
    }
    return FileMac::openDataFork(permission);
}

short PPDFile::closeDataFork()
{
    // Left set, this would make the next read-only open return the old status for a fork that is
    // now closed.
    mOpenedAhead = false;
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
