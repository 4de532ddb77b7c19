/*
 * The postfix steps copy the position, move this iterator by the prefix form and return the copy.
 */
#include "ConstPointerListItr.h"

ConstPointerListItr ConstPointerListItr::operator++(int)
{
    ConstPointerListItr old(*this);
    ++*this;
    return old;
}

ConstPointerListItr ConstPointerListItr::operator--(int)
{
    ConstPointerListItr old(*this);
    --*this;
    return old;
}
