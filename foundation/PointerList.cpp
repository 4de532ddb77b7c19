/*
 * Keeps an ordered list of the caller's pointers between a head and a tail sentinel, so that
 * linking and unlinking a node needs no special case at either end. Nodes come from
 * PNode::Allocate and go back through PNode::Release; the data they point to is left alone. mCount
 * has to match the nodes between the sentinels, because the tests for an empty list read it and
 * not the links.
 */
#include "PointerList.h"

#include <cstddef>
#include <new>

PointerList::PointerList()
    : mCount(0), mHead(&mHeadNode), mTail(&mTailNode)
{
    Link();
}

PointerList::PointerList(PointerList const& other)
    : mCount(0), mHead(&mHeadNode), mTail(&mTailNode)
{
    Link();
    for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it)
        PushBack(*it);
}

PointerList& PointerList::operator=(PointerList const& other)
{
    // Without this test, MakeEmpty would drop the entries about to be copied.
    if (this == &other)
        return *this;
    MakeEmpty();
    for (ConstPointerListItr it = other.Begin(); it != other.End(); ++it)
        PushBack(*it);
    return *this;
}

void PointerList::Link()
{
    mHead->mNext = mTail;
    mTail->mPrevious = mHead;
}

void* PointerList::Front()
{
    return mCount > 0 ? const_cast<void*>(mHead->mNext->mData) : NULL;
}

void const* PointerList::Front() const
{
    return mCount > 0 ? mHead->mNext->mData : NULL;
}

void* PointerList::Back()
{
    return mCount > 0 ? const_cast<void*>(mTail->mPrevious->mData) : NULL;
}

void const* PointerList::Back() const
{
    return mCount > 0 ? mTail->mPrevious->mData : NULL;
}

PointerListItr PointerList::InsertBefore(PointerListItr position, void const* data)
{
    PNode* at = position.Node();
    // Nothing can go before the head sentinel.
    if (at == NULL || at == mHead)
        return PointerListItr(NULL);
    PNode* node = PNode::Allocate(data, at->mPrevious, at);
    if (node == NULL)
        return PointerListItr(NULL);
    at->mPrevious->mNext = node;
    at->mPrevious = node;
    ++mCount;
    return PointerListItr(node);
}

PointerListItr PointerList::PushFront(void const* data)
{
    // In an empty list Begin() is the tail sentinel, so this also places the first entry.
    return InsertBefore(Begin(), data);
}

PointerListItr PointerList::Erase(PointerListItr position)
{
    PNode* node = position.Node();
    if (node == NULL)
        return Begin();
    // The sentinels are not entries: erasing the end position is a no-op.
    if (node == mTail)
        return End();
    if (node == mHead)
        return Begin();
    PNode* next = node->mNext;
    node->mPrevious->mNext = next;
    next->mPrevious = node->mPrevious;
    PNode::Release(node);
    --mCount;
    return PointerListItr(next);
}

PointerListItr PointerList::Erase(PointerListItr first, PointerListItr last)
{
    // The tail stops the loop too, so a last that is never met ends it after the final entry.
    while (first != last && first.Node() != NULL && first.Node() != mTail)
        first = Erase(first);
    return last;
}

void PointerList::PopFront()
{
    if (mCount > 0)
        Erase(Begin());
}

void PointerList::PopBack()
{
    if (mCount > 0)
        Erase(PointerListItr(mTail->mPrevious));
}

void PointerList::ReleaseNodes()
{
    PNode* node = mHead->mNext;
    while (node != mTail) {
        // Read before the release, which clears the node's links.
        PNode* next = node->mNext;
        PNode::Release(node);
        node = next;
    }
    mCount = 0;
    Link();
}

void PointerList::TakeOver(PointerList& other)
{
    // An empty list has no first node to splice: its head links straight to its own tail sentinel.
    if (&other == this || other.mCount == 0)
        return;
    PNode* first = other.mHead->mNext;
    PNode* last = other.mTail->mPrevious;
    // The whole chain is joined by its two ends: A B taking over C D becomes A B C D, and mCount
    // goes from 2 to 4.
    first->mPrevious = mTail->mPrevious;
    mTail->mPrevious->mNext = first;
    last->mNext = mTail;
    mTail->mPrevious = last;
    mCount += other.mCount;
    other.mCount = 0;
    // The moved nodes are no longer reachable from other's sentinels after this.
    other.Link();
}
