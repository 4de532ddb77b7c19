/*
 * Stores, copies and replaces an error's code, description and fatal flag, leaving the ownership
 * of the text to CString.
 */
#include "CError.h"

CError::CError()
    : mCode(0), mDescription(), mFatal(false)
{
}

CError::CError(short const& code, CString const& description, bool const& fatal)
    : mCode(code), mDescription(description), mFatal(fatal)
{
}

CError::CError(CError const& other)
    : mCode(other.mCode), mDescription(other.mDescription), mFatal(other.mFatal)
{
}

CError& CError::operator=(CError const& other)
{
    mCode = other.mCode;
    mDescription = other.mDescription;
    mFatal = other.mFatal;
    return *this;
}

CError::~CError()
{
}

char const* CError::Description() const
{
    // The pointer leads into mDescription's own buffer, so changing the description or destroying
    // the error invalidates it.
    return mDescription.Empty() ? NULL : static_cast<char const*>(mDescription);
}

void CError::Description(char const* text)
{
    mDescription = text;
}
