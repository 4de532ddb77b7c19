#include "PPDFileStream.h"

#include <cstring>

Handle PPDFileStream::NewPieceBuffer(Size size, bool& temporary)
{
    OSErr err = noErr;
    Handle buffer = TempNewHandle(size, &err);
    temporary = buffer != NULL;
    if (buffer == NULL)
        buffer = NewHandle(size);
    return buffer;
}

void PPDFileStream::DisposePieceBuffer(Handle buffer, bool temporary)
{
    if (buffer == NULL)
        return;
    if (temporary) {
        OSErr err = noErr;
        TempDisposeHandle(buffer, &err);
    } else {
        DisposeHandle(buffer);
    }
}

PPDFileStream::PPDFileStream(PPDFile* file, bool chunked)
    : PPDStream(), mBuffer(NULL), mTempMemory(true), mChunked(false), mFile(file), mPendingCR(false), mLineCut(false), mFileEnded(false),
      mReadEnded(false)
{
    if (file == NULL) {
        mStatus = kPPDStreamBad;
        return;
    }
    if (chunked) {
        mChunked = true;
        unsigned long count = 0;
        mBuffer = file->TakeFirstPiece(mTempMemory, count, mReadEnded);
        if (mBuffer != NULL) {
            // The piece read ahead is this stream's first.
            mFileEnded = count == 0;
            PPDStream::Setup(*mBuffer, static_cast<long>(count));
            return;
        }
        mBuffer = NewPieceBuffer(kPPDChunkSize, mTempMemory);
    } else {
        // Read whole, from the start of the file.
        file->DropFirstPiece();
        unsigned long size = file->dataForkSize();
        if (size == 0)
            return;
        while (mBuffer == NULL) {
            mBuffer = NewPieceBuffer(static_cast<Size>(size), mTempMemory);
            if (mBuffer == NULL)
                mTempMemory = true;
            if (mBuffer != NULL)
                break;
            // Not enough room for the whole file: read it in smaller pieces.
            if (size <= 256)
                break;
            size /= 2;
            mChunked = true;
        }
    }
    if (mBuffer == NULL) {
        // No memory for any buffer: the file cannot be read.
        mStatus = kPPDStreamBad;
        return;
    }
    Setup();
}

PPDFileStream::~PPDFileStream()
{
    DisposePieceBuffer(mBuffer, mTempMemory);
}

void PPDFileStream::Setup()
{
    if (mBuffer == NULL || mFile == NULL)
        return;
    unsigned long request = static_cast<unsigned long>(GetHandleSize(mBuffer));
    bool opened = false;
    if (!mFile->dataForkOpen()) {
        if (mFile->openDataFork(fsRdPerm) != noErr) {
            mStatus = kPPDStreamBad;
            return;
        }
        opened = true;
    }
    unsigned long count = request;
    short err = noErr;
    if (mReadEnded && !opened) {
        // What another read at the end would give.
        count = 0;
        err = eofErr;
    } else {
        err = mFile->dataForkRead(*mBuffer, &count);
    }
    if (err != noErr && err != eofErr) {
        mStatus = kPPDStreamBad;
        return;
    }
    mReadEnded = err == eofErr;
    mFileEnded = count == 0;
    PPDStream::Setup(*mBuffer, static_cast<long>(count));
}

bool PPDFileStream::GetLine(char* line)
{
    if (!mChunked)
        return PPDStream::GetLine(line);
    bool ended = PPDStream::GetLine(line);
    mLineCut = false;
    for (;;) {
        if (ended) {
            // A CR that ends the piece may have its LF at the start of the next.
            mPendingCR = mCursor == mEnd && mCursor > mBegin && mCursor[-1] == '\r';
            return true;
        }
        // Cut at 255 bytes, or the file could not be read.
        if (mStatus != kPPDStreamEnd || mLineCut)
            return false;
        // The piece ended inside the line (or right after the last one): read
        // the next piece and finish the line there.
        Setup();
        if (mStatus != kPPDStreamGood) {
            // No bytes left: the end of the data. A failed read stays bad.
            if (mFileEnded)
                mStatus = kPPDStreamEnd;
            return false;
        }
        if (mPendingCR) {
            mPendingCR = false;
            if (mCursor < mEnd && *mCursor == '\n')
                ++mCursor;
        }
        ended = FixLine(line);
    }
}

bool PPDFileStream::FixLine(char* line)
{
    char rest[kPPDLineBufferSize];
    bool ended = PPDStream::GetLine(rest);
    size_t have = std::strlen(line);
    size_t more = std::strlen(rest);
    size_t room = kPPDLineBufferSize - 1 - have;
    if (more > room) {
        // Together the parts exceed a line: cut it at 255 bytes.
        std::memcpy(line + have, rest, room);
        line[kPPDLineBufferSize - 1] = '\0';
        mLineCut = true;
        return false;
    }
    std::memcpy(line + have, rest, more + 1);
    return ended;
}
