#include "ConstPointerListItr.h"

#include <cstddef>

ConstPointerListItr::ConstPointerListItr(PNode* node)
    : mNode(node)
{
}

void* ConstPointerListItr::operator*() const
{
    return mNode != NULL ? const_cast<void*>(mNode->mData) : NULL;
}

ConstPointerListItr& ConstPointerListItr::operator++()
{
    if (mNode != NULL)
        mNode = mNode->mNext;
    return *this;
}

ConstPointerListItr ConstPointerListItr::operator++(int)
{
    ConstPointerListItr old(*this);
    ++*this;
    return old;
}

ConstPointerListItr& ConstPointerListItr::operator--()
{
    if (mNode != NULL)
        mNode = mNode->mPrevious;
    return *this;
}

ConstPointerListItr ConstPointerListItr::operator--(int)
{
    ConstPointerListItr old(*this);
    --*this;
    return old;
}

ConstPointerListItr::ConstPointerListItr(PointerListItr const& other)
    : mNode(other.Node())
{
}
