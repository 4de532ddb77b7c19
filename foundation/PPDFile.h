// PPDFile: the FileMac of a PPD file. Every constructor leaves valid() false:
// a document restored from saved state relies on it.
#ifndef NUV_FOUNDATION_PPDFILE_H
#define NUV_FOUNDATION_PPDFILE_H

#include "FileMac.h"

class PPDFile : public FileMac {
public:
    PPDFile(short volume, long directory, char* name);
    // An empty FSSpec.
    PPDFile(unsigned char unused);
    // The file the URL names; an empty FSSpec when it names none.
    PPDFile(__CFURL const* url);
    virtual ~PPDFile();
};

#endif
