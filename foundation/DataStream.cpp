#include "DataStream.h"

DataStream::DataStream()
    : mSize(0), mPosition(0), mValid(false), mError(0)
{
}

DataStream::~DataStream()
{
}
