// PPDStream: reads characters and lines from a byte range in memory.
//
// The end of the data is signalled out of band, by the return value and the
// status, never by a byte value: 0xFF is an ordinary (Latin-1, Windows, Mac
// Roman) character.
#ifndef NUV_FOUNDATION_PPDSTREAM_H
#define NUV_FOUNDATION_PPDSTREAM_H

#include <MacTypes.h>

#include <cstddef>

enum {
    kPPDStreamGood = 0,
    kPPDStreamBad = 1,
    kPPDStreamEnd = 2,
    // Size of the caller's line buffer: at most 255 bytes and a NUL.
    kPPDLineBufferSize = 256
};

class PPDStream {
public:
    // A stream is made for every line read: making one costs no call.
    PPDStream() : mBegin(NULL), mEnd(NULL), mCursor(NULL), mStatus(kPPDStreamGood) {}
    PPDStream(char const* bytes, long length) : mBegin(NULL), mEnd(NULL), mCursor(NULL), mStatus(kPPDStreamGood)
    {
        Setup(bytes, length);
    }
    PPDStream(PPDStream const& other)
        : mBegin(other.mBegin), mEnd(other.mEnd), mCursor(other.mCursor), mStatus(other.mStatus)
    {
    }
    virtual ~PPDStream() {}

    // NULL bytes or a length below 1: status 1, range unchanged.
    void Setup(char const* bytes, long length)
    {
        if (bytes == NULL || length < 1) {
            mStatus = kPPDStreamBad;
            return;
        }
        mBegin = bytes;
        mCursor = bytes;
        mEnd = bytes + length;
        mStatus = kPPDStreamGood;
    }
    // At the end: stores 0xFF, status 2, false.
    bool GetChar(char& c)
    {
        if (mCursor == NULL || mCursor >= mEnd) {
            c = static_cast<char>(0xFF);
            mStatus = kPPDStreamEnd;
            return false;
        }
        c = *mCursor++;
        mStatus = kPPDStreamGood;
        return true;
    }
    // The next byte (0 to 255) without consuming it; -1 only at the end.
    int PeekChar() const
    {
        if (mCursor == NULL || mCursor >= mEnd)
            return -1;
        return static_cast<unsigned char>(*mCursor);
    }
    void SkipWhiteSpace();
    // Reads one line into a 256-byte buffer without its LF, CR or CR LF;
    // true when the line ended with a line end. A line whose 256th byte is
    // not a line end comes back cut at 255 bytes with false; the end of the
    // data returns false with what was gathered.
    virtual bool GetLine(char* line);

    // The whole range, whatever has been read of it.
    char const* Begin() const { return mBegin; }
    char const* End() const { return mEnd; }
    // The next byte to read (NULL without a range), and consuming `count`
    // bytes at once as that many GetChar calls would (at most what is left).
    char const* Cursor() const { return mCursor; }
    void Skip(long count)
    {
        if (mCursor == NULL || count <= 0)
            return;
        if (count > mEnd - mCursor)
            count = mEnd - mCursor;
        if (count <= 0)
            return;
        mCursor += count;
        mStatus = kPPDStreamGood;
    }

    SInt32 Status() const { return mStatus; }
    bool EndOfFile() const { return mStatus == kPPDStreamEnd; }
    bool Good() const { return mStatus == kPPDStreamGood; }
    bool Bad() const { return mStatus == kPPDStreamBad; }

protected:
    char const* mBegin;
    char const* mEnd;
    char const* mCursor;
    SInt32 mStatus;
};

#endif
