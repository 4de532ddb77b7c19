/*
 * Appends at the tail and walks from the head; the destructor reads an element's next link before
 * deleting it, because the link lives inside the element.
 */
#include "PtrLinkList.h"

#include <cstddef>

PtrLinkList::PtrLinkList(LinkElement_Dual* first)
    : mCursor(static_cast<LinkElement_Dual*>(NULL)), mHead(NULL), mTail(NULL), mCount(0), mValid(true)
{
    if (first != NULL)
        mValid = add(first);
}

PtrLinkList::~PtrLinkList()
{
    LinkElement_Dual* element = mHead;
    while (element != NULL) {
        LinkElement_Dual* next = element->next();
        delete element;
        element = next;
    }
}

void PtrLinkList::dumpEntireList(char*)
{
}

bool PtrLinkList::add(LinkElement_Dual* element)
{
    if (element == NULL)
        return false;
    if (mHead != NULL) {
        mTail->next() = element;
        element->prev() = mTail;
        element->next() = NULL;
    } else {
        mHead = element;
    }
    mTail = element;
    ++mCount;
    return true;
}

LinkElement_Dual* PtrLinkList::index(unsigned short i)
{
    // Positions run from 0 to mCount - 1: with three elements, 2 takes two steps from the head and
    // 3 answers NULL.
    if (i >= mCount)
        return NULL;
    LinkElement_Dual* element = mHead;
    for (unsigned short k = 0; k < i && element != NULL; ++k)
        element = element->next();
    return element;
}
