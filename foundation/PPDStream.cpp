#include "PPDStream.h"

#include <cstddef>

void PPDStream::SkipWhiteSpace()
{
    while (mCursor != NULL && mCursor < mEnd && (*mCursor == ' ' || *mCursor == '\t'))
        ++mCursor;
}

bool PPDStream::GetLine(char* line)
{
    size_t stored = 0;
    char c;
    for (;;) {
        if (!GetChar(c)) {
            line[stored] = '\0';
            return false;
        }
        if (c == '\n') {
            line[stored] = '\0';
            return true;
        }
        if (c == '\r') {
            if (mCursor < mEnd && *mCursor == '\n')
                ++mCursor;
            line[stored] = '\0';
            return true;
        }
        if (stored == kPPDLineBufferSize - 1) {
            // The 256th byte is not a line end: the line is cut, and the byte
            // stays unread.
            --mCursor;
            line[stored] = '\0';
            return false;
        }
        line[stored++] = c;
    }
}
