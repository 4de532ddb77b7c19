/*
 * Postfix steps that move the iterator and return its old position.
 */
#include "PointerListItr.h"

PointerListItr PointerListItr::operator++(int)
{
    PointerListItr old(*this);
    ++*this;
    return old;
}

PointerListItr PointerListItr::operator--(int)
{
    PointerListItr old(*this);
    --*this;
    return old;
}
