/*
 * Keeps error pointers in the order of adding and walks them with one cursor stored in the object,
 * so two walks cannot run side by side.
 */
#include "PPDXErrors.h"

PPDXErrors::PPDXErrors() : mErrors(), mCursor(mErrors.Begin()) {}

PPDXErrors::~PPDXErrors() {}

void PPDXErrors::Add(PPDXErrorObj* error)
{
    if (error != NULL)
        mErrors.PushBack(error);
}

PPDXErrorObj* PPDXErrors::First()
{
    mCursor = mErrors.Begin();
    return mCursor == mErrors.End() ? NULL : (PPDXErrorObj*)*mCursor;
}

PPDXErrorObj* PPDXErrors::Next()
{
    if (mCursor == mErrors.End())
        return NULL;
    ++mCursor;
    return mCursor == mErrors.End() ? NULL : (PPDXErrorObj*)*mCursor;
}
