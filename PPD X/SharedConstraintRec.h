// One record of a constraint query: the control concerned and the 1-based
// popup item, or kAnyConstraintItem for any option.
#ifndef SHARED_CONSTRAINT_REC_H
#define SHARED_CONSTRAINT_REC_H

#include <MacTypes.h>

class PPDXControl;

enum : UInt16 { kAnyConstraintItem = 0xFFFF };

struct __attribute__((packed)) SharedConstraintRec {
    PPDXControl* mControl;
    UInt16 mItem;
};

static_assert(sizeof(SharedConstraintRec) == sizeof(void*) + 2, "the record is packed without gaps");

#endif
