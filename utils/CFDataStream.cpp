/*
 * Reads and writes a Core Foundation data object as a byte stream. A stream starts either empty
 * and writable or as a reader over a copy of given data, and the first write to a reader swaps in
 * a mutable copy. Writes go to the end of the data, while in() and lend() share one read position
 * that moves only on success. A stream without a data object refuses both reads and writes.
 */
#include "CFDataStream.h"

#include <string.h>

CFDataStream::CFDataStream() : DataStream(), mData(NULL), mWritable(true)
{
    mData = CFDataCreateMutable(kCFAllocatorDefault, 0);
    if (mData == NULL) {
        mError = memFullErr;
        return;
    }
    mError = noErr;
    mValid = true;
}

CFDataStream::CFDataStream(__CFData const* data) : DataStream(), mData(NULL), mWritable(false)
{
    if (data == NULL)
        return;
    CFIndex length = CFDataGetLength(data);
    // The stream's size is a 32-bit quantity; larger data cannot be a saved state.
    if (length <= 0 || (unsigned long)length > 0xFFFFFFFFul)
        return;
    mSize = (UInt32)length;
    // An immutable object is shared (it cannot change under the reader); a
    // mutable one is copied. The first write makes the bytes writable.
    mData = const_cast<__CFData*>(CFDataCreateCopy(kCFAllocatorDefault, data));
    if (mData == NULL) {
        mSize = 0;
        mError = memFullErr;
        return;
    }
    mValid = true;
}

CFDataStream::~CFDataStream()
{
    // CFRelease does not accept NULL, which mData is after a failed or refused construction.
    if (mData != NULL)
        CFRelease(mData);
}

bool CFDataStream::out(void* bytes, unsigned long count)
{
    mError = noErr;
    if (mData == NULL || (bytes == NULL && count > 0)) {
        mError = paramErr;
        return false;
    }
    // Subtracting keeps the test from wrapping: at size 4294967290 five bytes still fit and six
    // are refused. The second bound keeps the cast to CFIndex positive where that type is 32 bits
    // wide.
    if (count > 0xFFFFFFFFul - mSize || count > 0x7FFFFFFFul) {
        mError = memFullErr;
        return false;
    }
    // Replacing or growing the object can invalidate bytes from lend() and the pointer from
    // getCFData(), so neither may be held across a write.
    if (!mWritable) {
        __CFData* copy = CFDataCreateMutableCopy(kCFAllocatorDefault, 0, mData);
        if (copy == NULL) {
            mError = memFullErr;
            return false;
        }
        CFRelease(mData);
        mData = copy;
        mWritable = true;
    }
    CFDataAppendBytes(mData, (const UInt8*)bytes, (CFIndex)count);
    mSize += (UInt32)count;
    return true;
}

bool CFDataStream::in(void* buffer, unsigned long count, unsigned long* countRead, short* status)
{
    mError = noErr;
    if (status != NULL)
        *status = noErr;
    if (countRead != NULL)
        *countRead = 0;
    if (mData == NULL)
        return false;
    // Bound the read by the bytes the data object really holds, whatever the
    // size field says.
    unsigned long length = (unsigned long)CFDataGetLength(mData);
    unsigned long remaining = mPosition < length ? length - mPosition : 0;
    // All or nothing: with 10 bytes and position 8, a request for 3 fails and the position stays
    // 8.
    if (count > remaining) {
        mError = eofErr;
        if (status != NULL)
            *status = eofErr;
        return false;
    }
    if (count > 0) {
        if (buffer == NULL) {
            mError = paramErr;
            if (status != NULL)
                *status = paramErr;
            return false;
        }
        memcpy(buffer, CFDataGetBytePtr(mData) + mPosition, count);
    }
    if (countRead != NULL)
        *countRead = count;
    mPosition += (UInt32)count;
    return true;
}

void const* CFDataStream::lend(unsigned long count)
{
    if (mData == NULL || count == 0)
        return NULL;
    unsigned long length = (unsigned long)CFDataGetLength(mData);
    unsigned long remaining = mPosition < length ? length - mPosition : 0;
    if (count > remaining)
        return NULL;
    mError = noErr;
    void const* bytes = CFDataGetBytePtr(mData) + mPosition;
    mPosition += (UInt32)count;
    return bytes;
}
