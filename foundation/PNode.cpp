#include "PNode.h"

#include <cstddef>

PNode::PNode()
    : mData(NULL), mPrevious(NULL), mNext(NULL)
{
}

PNode::PNode(void const* data, PNode* previous, PNode* next)
    : mData(data), mPrevious(previous), mNext(next)
{
}

PNode::~PNode()
{
    mPrevious = NULL;
    mNext = NULL;
}
