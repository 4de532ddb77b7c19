// PtrLinkList: an owning, doubly linked list of LinkElement_Dual objects; the
// elements carry the links, the list deletes them.
#ifndef NUV_PTRLINKLIST_H
#define NUV_PTRLINKLIST_H

#include <MacTypes.h>

#include "LinkElement_Dual.h"
#include "LinkElementDualIterator.h"

class PtrLinkList {
public:
    PtrLinkList(LinkElement_Dual* first = 0);
    virtual ~PtrLinkList();
    virtual void dumpEntireList(char* text);

    // Takes ownership; false for null.
    bool add(LinkElement_Dual* element);
    LinkElement_Dual* first() const { return mHead; }
    long count() const { return mCount; }
    // The element at zero-based position i; null past the end.
    LinkElement_Dual* index(unsigned short i);
    bool valid() const { return mValid; }

protected:
    LinkElementDualIterator mCursor;
    LinkElement_Dual* mHead;
    LinkElement_Dual* mTail;
    SInt32 mCount;
    bool mValid;

private:
    PtrLinkList(PtrLinkList const&);
    PtrLinkList& operator=(PtrLinkList const&);
};

#endif
