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
    // The same, and with openForRead the data fork opened read-only from the
    // one look at the file that finds it: the first openDataFork(fsRdPerm)
    // takes that fork (or the status its opening gave) instead of opening
    // the file again, for a read of its start that follows at once.
    PPDFile(__CFURL const* url, bool openForRead);
    virtual ~PPDFile();

    // Opens the data fork read-only and reads the first piece a chunked
    // PPDFileStream reads, for a look at the file's start before the stream
    // over it is made: the stream then starts from these bytes and the fork
    // stays open after them. False with the fork closed when it cannot be
    // opened (the status in getError()); false with the fork closed and
    // nothing kept when no buffer can be had or the read fails.
    bool ReadFirstPiece();
    // The piece read ahead and not yet taken; NULL when there is none.
    char const* FirstPiece() const;
    unsigned long FirstPieceCount() const { return mFirstPieceCount; }
    // Hands the piece to the stream over the file, which then owns the
    // buffer (released the way `temporary` says); NULL when there is none.
    Handle TakeFirstPiece(bool& temporary, unsigned long& count, bool& ended);
    // Gives back a piece that no stream is going to take, and closes the
    // fork it was read from.
    void DropFirstPiece();
    // Closing the fork gives back the piece read from it: the fork's
    // position no longer follows it.
    virtual short closeDataFork();
    // Takes the fork opened by the constructor when there is one, else
    // opens it.
    virtual short openDataFork(char permission);

private:
    void ReleaseFirstPiece();
    void FindFile(__CFURL const* url, bool openForRead);

    Handle mFirstPiece;
    bool mFirstPieceTemporary;
    unsigned long mFirstPieceCount;
    // The read of the piece met the end of the file.
    bool mFirstPieceEnded;
    // The constructor opened the data fork read-only (or tried to: the
    // status is in mError) and no one has taken it yet.
    bool mOpenedAhead;
};

#endif
