// DataStream: the abstract byte stream a Settings store is saved to and read
// from.
#ifndef NUV_FOUNDATION_DATASTREAM_H
#define NUV_FOUNDATION_DATASTREAM_H

#include <MacTypes.h>

class DataStream {
public:
    DataStream();
    virtual ~DataStream();

    // Appends count bytes; true on success.
    virtual bool out(void* bytes, unsigned long count) = 0;
    // Copies count bytes from the read position into buffer, stores the
    // number copied and a status (0 on success) and advances; false when
    // there is nothing to read.
    virtual bool in(void* buffer, unsigned long count, unsigned long* countRead, short* status) = 0;
    // The next count bytes in place, for a stream that holds them in memory:
    // the read position moves past them, and they stay valid until the
    // stream next changes or goes. NULL, with nothing read, when the stream
    // cannot lend them (the default); in() then copies them, or reports why
    // it cannot.
    virtual void const* lend(unsigned long count);
    virtual bool dataExists() { return mSize != 0; }
    virtual bool valid() { return mValid; }
    virtual unsigned long dataSize() { return mSize; }

protected:
    UInt32 mSize;
    UInt32 mPosition;
    bool mValid;
    SInt16 mError;
};

#endif
