// CError: a 16-bit error code with a description and a fatal flag.
#ifndef NUV_FOUNDATION_CERROR_H
#define NUV_FOUNDATION_CERROR_H

#include "CString.h"

class CError {
public:
    CError();
    CError(short const& code, CString const& description, bool const& fatal);
    CError(CError const& other);
    CError& operator=(CError const& other);
    ~CError();

    bool operator==(short const& code) const { return mCode == code; }
    bool operator!=(short const& code) const { return mCode != code; }

    // NULL when the description is empty.
    char const* Description() const;
    void Description(char const* text);
    bool IsFatal() const { return mFatal; }

protected:
    SInt16 mCode;
    CString mDescription;
    bool mFatal;
};

#endif
