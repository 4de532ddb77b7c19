// FileMac: one file named by an FSSpec (volume, directory, name), with access to its data
// fork and resource fork.
#ifndef NUV_FOUNDATION_FILEMAC_H
#define NUV_FOUNDATION_FILEMAC_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>
#include <Carbon/Resources.h>

class FileMac {
public:
    // Valid only for a non-empty name; names over 63 bytes are refused
    // (not valid, error bdNamErr).
    FileMac(short volume, long directory, char* name);
    FileMac();
    FileMac(FSSpec const& spec);
    // Closes the data fork when open (not the resource fork).
    virtual ~FileMac();

    bool valid() const { return mValid; }
    short getError() const { return mError; }

    virtual void getFileInfo(FSSpec* spec);
    // name receives a C string (at least 64 bytes).
    virtual void getFileInfo(short* volume, long* directory, char* name);
    virtual FSSpec const* getFileInfo();
    virtual void getFileName(char* name);
    virtual bool exists();
    virtual short openDataFork(char permission);
    virtual short closeDataFork();
    virtual short createDataFork(unsigned long creator, unsigned long fileType);
    virtual short getDataForkRefNum();
    virtual bool dataForkOpen();
    virtual short dataForkWrite(char* bytes, unsigned long count);
    // count in: bytes wanted; out: bytes read. -39 at end of file.
    virtual short dataForkRead(char* buffer, unsigned long* count);

    // Logical length of the data fork; 0 when it cannot be had.
    unsigned long dataForkSize();

    short OpenResourceFork(char permission);
    bool ResourceForkOpen() const { return mResourceForkOpen; }
    short GetResourceForkRefNum() const;
    short CloseResourceFork();
    bool Use();
    bool Restore();

protected:
    SInt16 mError;
    bool mValid;
    FSSpec mSpec;
    bool mResourceForkOpen;
    SInt16 mResourceRefNum;
    SInt16 mSavedResFile;
    bool mDataForkOpen;
    SInt16 mDataRefNum;
};

#endif
