/*
 * Builds an error whose description is looked up in the resources at construction. The
 * constructors with a code pass CError an empty description and then let LookUpDescription set it;
 * copying reads no resource again.
 */
#include "PPDXErrorObj.h"

#include <string.h>

#include <Carbon/Carbon.h>

PPDXErrorObj::PPDXErrorObj() : CError(), mKeyword() {}

PPDXErrorObj::PPDXErrorObj(short const& code, CString const& keyword, bool const& fatal)
    : CError(code, CString(), fatal), mKeyword(keyword)
{
    LookUpDescription();
}

PPDXErrorObj::PPDXErrorObj(short const& code, bool const& fatal) : CError(code, CString(), fatal), mKeyword()
{
    LookUpDescription();
}

PPDXErrorObj::PPDXErrorObj(PPDXErrorObj const& other) : CError(other), mKeyword(other.mKeyword) {}

PPDXErrorObj& PPDXErrorObj::operator=(PPDXErrorObj const& other)
{
    if (this != &other) {
        CError::operator=(other);
        mKeyword = other.mKeyword;
    }
    return *this;
}

PPDXErrorObj::~PPDXErrorObj() {}

char const* PPDXErrorObj::Keyword() const
{
    return mKeyword.Empty() ? NULL : (char const*)mKeyword;
}

void PPDXErrorObj::LookUpDescription()
{
    if (mCode < 1)
        return;
    // The current resource file is global to the process, so it is noted here and set again at the
    // end.
    ResFileRefNum const saved = CurResFile();
    Str255 text;
    text[0] = 0;
    GetIndString(text, kPPDXErrorStringsID, mCode);
    if (ResError() == noErr && text[0] > 0) {
        // A Str255 holds at most 255 characters after its length byte, so the text and its
        // terminator fit.
        char description[256];
        memcpy(description, text + 1, text[0]);
        description[text[0]] = 0;
        Description(description);
    }
    UseResFile(saved);
}
