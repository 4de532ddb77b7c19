#include "PPDFileStream.h"

#include <cstring>

PPDFileStream::PPDFileStream(PPDFile* file, bool chunked)
    : PPDStream(), mBuffer(NULL), mTempMemory(true), mChunked(false), mFile(file), mPendingCR(false), mLineCut(false), mFileEnded(false)
{
    if (file == NULL) {
        mStatus = kPPDStreamBad;
        return;
    }
    if (chunked) {
        OSErr err = noErr;
        mBuffer = TempNewHandle(kPPDChunkSize, &err);
        if (mBuffer == NULL) {
            mBuffer = NewHandle(kPPDChunkSize);
            mTempMemory = false;
        }
        mChunked = true;
    } else {
        unsigned long size = file->dataForkSize();
        if (size == 0)
            return;
        while (mBuffer == NULL) {
            OSErr err = noErr;
            mBuffer = TempNewHandle(static_cast<Size>(size), &err);
            if (mBuffer == NULL) {
                mBuffer = NewHandle(static_cast<Size>(size));
                if (mBuffer != NULL)
                    mTempMemory = false;
            }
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
    if (mBuffer == NULL)
        return;
    if (mTempMemory) {
        OSErr err = noErr;
        TempDisposeHandle(mBuffer, &err);
    } else {
        DisposeHandle(mBuffer);
    }
}

void PPDFileStream::Setup()
{
    if (mBuffer == NULL || mFile == NULL)
        return;
    unsigned long request = static_cast<unsigned long>(GetHandleSize(mBuffer));
    if (!mFile->dataForkOpen() && mFile->openDataFork(fsRdPerm) != noErr) {
        mStatus = kPPDStreamBad;
        return;
    }
    unsigned long count = request;
    short err = mFile->dataForkRead(*mBuffer, &count);
    if (err != noErr && err != eofErr) {
        mStatus = kPPDStreamBad;
        return;
    }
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
