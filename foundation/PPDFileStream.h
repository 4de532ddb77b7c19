// PPDFileStream: the PPDStream over a PPD file's data fork, read whole or in
// 10000-byte pieces; a line split across two pieces is joined. A chunked
// stream starts from the first piece the file read ahead, when it holds one.
#ifndef NUV_FOUNDATION_PPDFILESTREAM_H
#define NUV_FOUNDATION_PPDFILESTREAM_H

#include <Carbon/MacMemory.h>

#include "PPDStream.h"
#include "PPDFile.h"

enum { kPPDChunkSize = 10000 };

class PPDFileStream : public PPDStream {
public:
    // A NULL file sets status 1. The file is neither closed nor deleted.
    // The file's piece read ahead is taken when chunked, given back when not.
    PPDFileStream(PPDFile* file, bool chunked);
    virtual ~PPDFileStream();

    // The buffer of a piece: from temporary memory first, from the
    // application heap when that fails (temporary then false); NULL when
    // neither has room.
    static Handle NewPieceBuffer(Size size, bool& temporary);
    static void DisposePieceBuffer(Handle buffer, bool temporary);

    using PPDStream::Setup;
    // Reads the next piece of the file into the buffer.
    void Setup();
    virtual bool GetLine(char* line);
    // Reads one more line and appends it to line (bounded to 255 bytes);
    // returns whether that line ended with a line end.
    bool FixLine(char* line);

private:
    Handle mBuffer;
    bool mTempMemory;
    bool mChunked;
    PPDFile* mFile;
    // The last line ended at a CR that was the last byte of a piece.
    bool mPendingCR;
    // The last FixLine had to cut the joined line.
    bool mLineCut;
    // The last read found no more bytes.
    bool mFileEnded;
    // The last read met the end of the file: the next one finds nothing.
    bool mReadEnded;
};

#endif
