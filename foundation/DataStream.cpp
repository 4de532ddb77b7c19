/*
 * Starts a stream empty and not valid, and by default lends nothing, so readers turn to in().
 */
#include "DataStream.h"

#include <cstddef>

DataStream::DataStream()
    : mSize(0), mPosition(0), mValid(false), mError(0)
{
}

DataStream::~DataStream()
{
}

void const* DataStream::lend(unsigned long)
{
    return NULL;
}
