// ConstPointerListItr: a position in a PointerList the caller may not change.
#ifndef NUV_FOUNDATION_CONSTPOINTERLISTITR_H
#define NUV_FOUNDATION_CONSTPOINTERLISTITR_H

#include "PointerListItr.h"

class ConstPointerListItr {
public:
    ConstPointerListItr(PNode* node = 0);
    ConstPointerListItr(PointerListItr const& other);
    ~ConstPointerListItr() {}

    void* operator*() const;
    ConstPointerListItr& operator++();
    ConstPointerListItr operator++(int);
    ConstPointerListItr& operator--();
    ConstPointerListItr operator--(int);
    bool operator==(ConstPointerListItr const& other) const { return mNode == other.mNode; }
    bool operator!=(ConstPointerListItr const& other) const { return mNode != other.mNode; }

    PNode* Node() const { return mNode; }

private:
    PNode* mNode;
};

#endif
