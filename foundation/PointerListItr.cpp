#include "PointerListItr.h"

#include <cstddef>

PointerListItr::PointerListItr(PNode* node)
    : mNode(node)
{
}

void* PointerListItr::operator*() const
{
    return mNode != NULL ? const_cast<void*>(mNode->mData) : NULL;
}

PointerListItr& PointerListItr::operator++()
{
    if (mNode != NULL)
        mNode = mNode->mNext;
    return *this;
}

PointerListItr PointerListItr::operator++(int)
{
    PointerListItr old(*this);
    ++*this;
    return old;
}

PointerListItr& PointerListItr::operator--()
{
    if (mNode != NULL)
        mNode = mNode->mPrevious;
    return *this;
}

PointerListItr PointerListItr::operator--(int)
{
    PointerListItr old(*this);
    --*this;
    return old;
}
