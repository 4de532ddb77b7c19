#include "PPDFile.h"

PPDFile::PPDFile(short volume, long directory, char* name)
    : FileMac(volume, directory, name)
{
    mValid = false;
}

PPDFile::PPDFile(unsigned char)
    : FileMac()
{
    mValid = false;
}

PPDFile::PPDFile(__CFURL const* url)
    : FileMac()
{
    FSRef ref;
    bool found = url != NULL && CFURLGetFSRef(url, &ref) &&
                 FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &mSpec, NULL) == noErr;
    if (!found) {
        static unsigned char const kNoName[1] = {0};
        FSMakeFSSpec(0, 0, kNoName, &mSpec);
    }
    mValid = false;
}

PPDFile::~PPDFile()
{
}
