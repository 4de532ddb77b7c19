// Remembers the current resource file and makes it current again when the
// scope ends.
#ifndef NUV_SAVERESTORERESFILE_H
#define NUV_SAVERESTORERESFILE_H

#include <Carbon/Carbon.h>

class SaveRestoreResFile {
public:
    SaveRestoreResFile() : mSaved(CurResFile()) {}
    ~SaveRestoreResFile() { UseResFile(mSaved); }

private:
    SaveRestoreResFile(const SaveRestoreResFile&);
    SaveRestoreResFile& operator=(const SaveRestoreResFile&);

    SInt16 mSaved;
};

#endif
