// A small in-memory DataStream for the store's tests, with knobs that make
// it refuse bytes, deliver fewer than asked or lend its bytes in place.
#ifndef NUV_TESTS_MEMORYSTREAM_H
#define NUV_TESTS_MEMORYSTREAM_H

#include "DataStream.h"

#include <algorithm>
#include <cstring>
#include <string>

class MemoryStream : public DataStream {
public:
    explicit MemoryStream(std::string bytes = std::string())
        : mBytes(bytes)
    {
        mValid = true;
        mSize = static_cast<UInt32>(mBytes.size());
    }

    bool out(void* bytes, unsigned long count) override
    {
        if (mRefuseOut)
            return false;
        mBytes.append(static_cast<char const*>(bytes), count);
        mSize = static_cast<UInt32>(mBytes.size());
        return true;
    }

    bool in(void* buffer, unsigned long count, unsigned long* countRead, short* status) override
    {
        if (mPosition >= mBytes.size()) {
            *countRead = 0;
            *status = mInStatus;
            return false;
        }
        unsigned long available = mBytes.size() - mPosition;
        unsigned long n = std::min(count, available);
        if (mDeliverShort > 0 && n > mDeliverShort)
            n -= mDeliverShort;
        std::memcpy(buffer, mBytes.data() + mPosition, n);
        mPosition += static_cast<UInt32>(n);
        *countRead = n;
        *status = 0;
        return true;
    }

    // With mLend, the bytes are lent in place as a stream over memory lends
    // them (never when it is set to deliver short).
    void const* lend(unsigned long count) override
    {
        if (!mLend || mDeliverShort > 0 || count == 0 || mPosition > mBytes.size() ||
            count > mBytes.size() - mPosition)
            return nullptr;
        void const* bytes = mBytes.data() + mPosition;
        mPosition += static_cast<UInt32>(count);
        return bytes;
    }

    void setValid(bool valid) { mValid = valid; }

    std::string mBytes;
    bool mRefuseOut = false;
    unsigned long mDeliverShort = 0;
    short mInStatus = 0;
    bool mLend = false;
};

#endif
