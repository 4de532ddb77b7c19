// LinkElement_Dual: the base of objects that carry their own links in a
// PtrLinkList.
#ifndef NUV_LINKELEMENT_DUAL_H
#define NUV_LINKELEMENT_DUAL_H

class LinkElement_Dual {
public:
    LinkElement_Dual();
    virtual ~LinkElement_Dual();

    LinkElement_Dual*& next() { return mNext; }
    LinkElement_Dual*& prev() { return mPrev; }

private:
    LinkElement_Dual* mNext;
    LinkElement_Dual* mPrev;
};

#endif
