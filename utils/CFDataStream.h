// CFDataStream: the byte stream over a Core Foundation data object through
// which a Settings store passes into and out of a print ticket.
#ifndef NUV_CFDATASTREAM_H
#define NUV_CFDATASTREAM_H

#include <CoreFoundation/CoreFoundation.h>

#include "DataStream.h"

class CFDataStream : public DataStream {
public:
    // A new, empty stream to write into; not valid (error -108) when the data
    // object cannot be made.
    CFDataStream();
    // A stream that reads a private copy of the bytes (an immutable data
    // object is shared, as it cannot change); not valid for NULL or empty
    // data.
    explicit CFDataStream(__CFData const* data);
    virtual ~CFDataStream();

    // Appends the bytes; false when there is no data object or the stream
    // would outgrow its 32-bit size.
    virtual bool out(void* bytes, unsigned long count);
    // Copies exactly `count` bytes from the read position. A request for more
    // bytes than remain reads nothing and fails with eofErr, so a saved state
    // that claims more than it holds is never read past its end.
    virtual bool in(void* buffer, unsigned long count, unsigned long* countRead, short* status);
    // The next `count` bytes of the data object in place; NULL (nothing read)
    // for none, or more than remain, which in() then reports.
    virtual void const* lend(unsigned long count);

    // The data object, without an added reference.
    __CFData const* getCFData() const { return mData; }

private:
    CFDataStream(CFDataStream const&) = delete;
    CFDataStream& operator=(CFDataStream const&) = delete;

    __CFData* mData;
    // False while mData may be a shared immutable object.
    bool mWritable;
};

#endif
