// One problem found while reading a PPD: a code, a description read from the
// plug-in's resources, a fatal flag and the keyword concerned.
#ifndef PPDX_ERROR_OBJ_H
#define PPDX_ERROR_OBJ_H

#include "CError.h"
#include "CString.h"

// The string list whose n-th string describes error code n.
enum { kPPDXErrorStringsID = -8900 };

// Codes raised by the parse and the constraint reader.
enum {
    kPPDXErrCannotMake = 1,
    kPPDXErrNoPageName = 4,
    kPPDXErrBadGroupLine = 5,
    kPPDXErrBadJobNoteKeyword = 6,
    kPPDXErrBadRange = 7,
    kPPDXErrNoOpenUIKey = 8,
    kPPDXErrBadBooleanOption = 9,
    kPPDXErrOpenUINUVAtEnd = 10,
    kPPDXErrBadPopupBlock = 11,
    kPPDXErrNoGroupName = 12,
    kPPDXErrParentNotFound = 14,
    kPPDXErrBadParentLine = 15,
    kPPDXErrBadFlagsLine = 16,
    kPPDXErrCannotReadFile = 18,
    kPPDXErrBadShortcut = 19,
    kPPDXErrNoGroup = 21,
    kPPDXErrAlreadyDefined = 23,
    kPPDXErrNoPages = 25,
    kPPDXErrNoGroups = 26,
    kPPDXErrNoControls = 27,
    kPPDXErrBadHeader = 28,
    kPPDXErrNotInRollDown = 29,
    kPPDXErrBadUIType = 31,
    kPPDXErrFlagBeyondLevel = 32,
    kPPDXErrNoDefault = 33,
    kPPDXErrOpenUINUV = 34,
    kPPDXErrRangeWithoutPostScript = 35,
    kPPDXErrConstraintWithoutKeyword = 36,
    // A line of 255 characters or more: read to its end, the parse goes on.
    kPPDXErrLineTooLong = 37,
    // A PostScript string that does not close before a keyword line or the
    // end of the data: the string is dropped; the keyword line is read as usual.
    kPPDXErrPostScriptBroken = 38,
    kPPDXErrLastCode = 38
};

class PPDXErrorObj : public CError {
public:
    PPDXErrorObj();
    PPDXErrorObj(short const& code, CString const& keyword, bool const& fatal);
    PPDXErrorObj(short const& code, bool const& fatal);
    PPDXErrorObj(PPDXErrorObj const& other);
    PPDXErrorObj& operator=(PPDXErrorObj const& other);
    virtual ~PPDXErrorObj();

    // NULL when the error concerns no keyword.
    char const* Keyword() const;
    short Code() const { return mCode; }

private:
    void LookUpDescription();

    CString mKeyword;
};

#endif
