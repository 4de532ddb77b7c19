// The errors of one parse, in the order they were found. The list does not
// own them; the document deletes each, then the list.
#ifndef PPDX_ERRORS_H
#define PPDX_ERRORS_H

#include "PPDXErrorObj.h"
#include "PointerList.h"

class PPDXErrors {
public:
    PPDXErrors();
    virtual ~PPDXErrors();

    void Add(PPDXErrorObj* error);
    UInt32 Count() const { return (UInt32)mErrors.Size(); }
    bool Empty() const { return mErrors.Empty(); }
    PPDXErrorObj* First();
    PPDXErrorObj* Next();

private:
    PPDXErrors(PPDXErrors const&) = delete;
    PPDXErrors& operator=(PPDXErrors const&) = delete;

    PointerList mErrors;
    PointerListItr mCursor;
};

#endif
