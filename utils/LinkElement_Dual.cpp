/*
 * Both links start null, and destruction does not unlink the element.
 */
#include "LinkElement_Dual.h"

#include <cstddef>

LinkElement_Dual::LinkElement_Dual()
    : mNext(NULL), mPrev(NULL)
{
}

LinkElement_Dual::~LinkElement_Dual()
{
}
