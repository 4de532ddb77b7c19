// The tokeniser of the document base: tokens, quoted values and PostScript
// strings, and the reading of whole lines from the document's current stream.
//
// Quoted values and PostScript strings may run past the line they were given;
// their further lines come from the current stream (through NextStreamLine),
// so the main loop goes on after the last line they took.
#include "PPDX.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "CString.h"
#include "PPDFileStream.h"
#include "PPDStream.h"
#include "PPDXErrorObj.h"

namespace {

const unsigned long kTokenMax = 255;
const unsigned long kPPDLineMax = 254; // characters a PPD line may hold
const unsigned long kContinuationBuffer = 4096;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A delimiter set holds a few characters; a plain walk beats a library call.
bool IsDelimiter(char c, char const* delimiters)
{
    for (; *delimiters != 0; ++delimiters)
        if (*delimiters == c)
            return true;
    return false;
}

// The first word of a line, for the keyword of an error about it.
CString FirstWord(char const* line, char const* end = NULL)
{
    char word[256];
    unsigned long n = 0;
    while ((end == NULL || line + n < end) && line[n] != 0 && !IsBlank(line[n]) && line[n] != ':' &&
           n < sizeof word - 1) {
        word[n] = line[n];
        ++n;
    }
    word[n] = 0;
    return CString(word);
}

// The vendor's own "*%" lines. They are never PostScript comments: inside a
// string that did not close they start the next element of the PPD.
char const* const kVendorLines[] = {
    "*%NUVUIConstraints", "*%NUVUIRequires", "*%NUVPropPage", "*%NUVGroupName", "*%NUVParent",
    "*%NUVFlags",         "*%NUVGroup",      "*%NUVRange",    "*%NUVUnitRange", "*%NUVJobNote",
    "*%NUVSpecialOption", "*%NVShortcut",    "*%NVFileVersion", "*%NVVersion",
};

// A line at which a PostScript string that is still open cannot go on: a
// keyword line, other than a "*%" comment that is not one of the vendor's.
bool EndsPostScript(char const* line)
{
    if (line[0] != '*')
        return false;
    if (line[1] != '%')
        return true;
    CString word = FirstWord(line);
    for (char const* vendor : kVendorLines)
        if (strcmp(word, vendor) == 0)
            return true;
    return false;
}

} // namespace

bool PPDX::NextToken(PPDStream& stream, char* token, char const* delimiters, bool strip)
{
    if (token == NULL)
        return false;
    // The bytes are taken straight from the stream's range: the token ends
    // at LF, at a CR not followed by LF, at a delimiter (each consumed), at
    // the end of the range, or after 255 stored bytes (the rest stays).
    char const* const begin = stream.Cursor();
    char const* const end = stream.End();
    char const* p = begin;
    unsigned long n = 0;
    bool endedAtLineFeed = false;
    bool terminated = false;
    if (p != NULL) {
        // The bytes that may end the token, as a set of 256 bits.
        uint64_t stops[4] = {0, 0, 0, 0};
        stops['\n' >> 6] |= 1ull << ('\n' & 63);
        stops['\r' >> 6] |= 1ull << ('\r' & 63);
        if (delimiters != NULL)
            for (char const* d = delimiters; *d != 0; ++d) {
                unsigned char const u = (unsigned char)*d;
                stops[u >> 6] |= 1ull << (u & 63);
            }
        while (n < kTokenMax && p < end) {
            // A run of bytes that end nothing, copied at once.
            char const* const limit = end - p > (long)(kTokenMax - n) ? p + (kTokenMax - n) : end;
            char const* q = p;
            while (q < limit) {
                unsigned char const u = (unsigned char)*q;
                if (stops[u >> 6] >> (u & 63) & 1)
                    break;
                ++q;
            }
            memcpy(token + n, p, (size_t)(q - p));
            n += (unsigned long)(q - p);
            p = q;
            if (q == limit)
                continue; // the token is full, or the range is used up
            unsigned char const u = (unsigned char)*p++;
            if (u == '\n') {
                endedAtLineFeed = true;
            } else if (u == '\r' && p < end && *p == '\n' &&
                       (delimiters == NULL || !IsDelimiter('\r', delimiters))) {
                // A CR before an LF is kept; the LF ends the token and the CR
                // is taken off below.
                token[n++] = (char)u;
                continue;
            }
            terminated = true;
            break;
        }
    }
    if (p != begin)
        stream.Skip((long)(p - begin));
    if (!terminated && n < kTokenMax) {
        char c;
        stream.GetChar(c); // the read that finds the end of the range
    }
    token[n] = 0;
    if (endedAtLineFeed && n > 0 && token[n - 1] == '\r')
        token[--n] = 0;
    if (n == 0)
        return false;
    if (!strip)
        return true;
    if (memchr(token, 0, n) != NULL) {
        // A NUL inside: the token is stripped as the C string it reads as.
        StripLeadingWhiteSpace(token);
        StripTrailingWhiteSpace(token);
        return true;
    }
    // The same stripping, with the length known.
    unsigned long skip = 0;
    while (skip < n && IsBlank(token[skip]))
        ++skip;
    if (skip > 0) {
        memmove(token, token + skip, n - skip + 1);
        n -= skip;
    }
    while (n > 1 && IsBlank(token[n - 1]))
        token[--n] = 0;
    return true;
}

void PPDX::StripLeadingWhiteSpace(char* text)
{
    if (text == NULL)
        return;
    size_t skip = 0;
    while (IsBlank(text[skip]))
        ++skip;
    if (skip > 0)
        memmove(text, text + skip, strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text)
{
    if (text == NULL || text[0] == 0)
        return;
    for (size_t i = strlen(text) - 1; i > 0 && IsBlank(text[i]); --i)
        text[i] = 0;
}

unsigned long PPDX::GetQuotedString(PPDStream& stream, char* buffer, unsigned long const& limit)
{
    if (buffer == NULL || limit < 1)
        return 0;
    if (limit == 1) {
        buffer[0] = 0;
        return 0;
    }
    char c;
    bool opened = false;
    while (stream.GetChar(c)) {
        if (c == '"') {
            opened = true;
            break;
        }
    }
    unsigned long n = 0;
    if (opened) {
        while (stream.GetChar(c)) {
            if (c == '"') {
                buffer[n] = 0;
                return n ? n + 1 : 0;
            }
            buffer[n++] = c;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
        }
    }
    // The value goes on on the following lines.
    char line[256];
    bool tooLong = false;
    for (;;) {
        if (!NextStreamLine(line, sizeof line, &tooLong))
            return 0;
        if (line[0] == '*') {
            // A keyword line ends the value. It is a line of its own: it goes
            // back to the stream, so whoever reads next still sees it.
            PushBackLine(line, tooLong);
            buffer[n++] = 0;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
            return n;
        }
        if (tooLong)
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrLineTooLong, FirstWord(line), false));
        if (line[0] == 0)
            continue;
        buffer[n++] = 0;
        if (n >= limit - 1) {
            buffer[limit - 1] = 0;
            return limit - 1;
        }
        for (char const* p = line; *p != 0; ++p) {
            if (*p == '"') {
                buffer[n] = 0;
                return n + 1;
            }
            buffer[n++] = *p;
            if (n >= limit - 1) {
                buffer[limit - 1] = 0;
                return limit - 1;
            }
        }
    }
}

unsigned long PPDX::GetPostscriptString(PPDStream& stream, char* buffer, unsigned long const& limit)
{
    if (buffer == NULL || limit < 2)
        return 0;
    char c;
    bool opened = false;
    while (stream.GetChar(c)) {
        if (c == '"') {
            opened = true;
            break;
        }
    }
    if (!opened)
        return 0;
    unsigned long n = 0;
    while (stream.GetChar(c)) {
        if (c == '"') {
            if (n == 0)
                return 0;
            buffer[n++] = '\n';
            return n;
        }
        buffer[n++] = c;
        if (n >= limit - 1) {
            buffer[limit - 1] = '\n';
            return limit;
        }
    }
    // The string goes on on the following lines. They are read whole, so
    // that a line longer than a PPD allows is not cut into the job's code.
    if (mContinuationLine == NULL)
        mContinuationLine = new (std::nothrow) char[kContinuationBuffer];
    char* line = mContinuationLine;
    if (line == NULL) {
        buffer[n++] = '\n';
        return n;
    }
    unsigned long result = 0;
    bool tooLong = false;
    for (;;) {
        if (!NextStreamLine(line, kContinuationBuffer, &tooLong)) {
            // The data ends inside the string: the code is incomplete, so
            // none of it may reach the job.
            AddError(new (std::nothrow)
                         PPDXErrorObj(kPPDXErrPostScriptBroken, FirstWord(stream.Begin(), stream.End()), false));
            result = 0;
            break;
        }
        if (EndsPostScript(line)) {
            // The string should go on where a keyword line stands: the code is
            // incomplete and is dropped. The line itself goes back to the
            // stream, so that the block or the main loop still reads it.
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrPostScriptBroken, FirstWord(line), false));
            PushBackLine(line, tooLong);
            result = 0;
            break;
        }
        if (tooLong)
            AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrLineTooLong, FirstWord(line), false));
        if (line[0] == 0)
            continue;
        buffer[n++] = '\n';
        if (n >= limit - 1) {
            buffer[limit - 1] = '\n';
            result = limit;
            break;
        }
        char const* p = line;
        if (line[0] == '*')
            p = line + 2; // a "*%" comment: its text without the "*%"
        bool done = false;
        for (; *p != 0; ++p) {
            if (*p == '"') {
                buffer[n++] = '\n';
                result = n;
                done = true;
                break;
            }
            buffer[n++] = *p;
            if (n >= limit - 1) {
                buffer[limit - 1] = '\n';
                result = limit;
                done = true;
                break;
            }
        }
        if (done)
            break;
    }
    return result;
}

char* PPDX::PostScriptBuffer()
{
    if (mPostScriptBuffer == NULL)
        mPostScriptBuffer = new (std::nothrow) char[kPostScriptBufferSize];
    return mPostScriptBuffer;
}

void PPDX::ReleaseBuffers()
{
    delete[] mPostScriptBuffer;
    mPostScriptBuffer = NULL;
    delete[] mContinuationLine;
    mContinuationLine = NULL;
}

bool PPDX::StreamGetChar(char& c)
{
    if (mStream->GetChar(c))
        return true;
    // At the end of a piece of a file read in pieces, load the next piece.
    PPDFileStream* file = dynamic_cast<PPDFileStream*>(mStream);
    if (file == NULL || !file->EndOfFile())
        return false;
    file->Setup();
    if (!file->Good())
        return false;
    return file->GetChar(c);
}

int PPDX::StreamPeekChar()
{
    int next = mStream->PeekChar();
    if (next != -1)
        return next;
    PPDFileStream* file = dynamic_cast<PPDFileStream*>(mStream);
    if (file == NULL || file->Bad())
        return -1;
    file->Setup();
    if (!file->Good())
        return -1;
    return file->PeekChar();
}

bool PPDX::NextStreamLine(char* line, unsigned long capacity, bool* tooLong)
{
    if (tooLong != NULL)
        *tooLong = false;
    if (line == NULL || capacity < 1)
        return false;
    if (mHasPendingLine) {
        mHasPendingLine = false;
        strncpy(line, mPendingLine, capacity - 1);
        line[capacity - 1] = 0;
        if (tooLong != NULL)
            *tooLong = mPendingTooLong;
        return true;
    }
    line[0] = 0;
    if (mStream == NULL)
        return false;
    unsigned long stored = 0, total = 0;
    bool any = false;
    for (;;) {
        char const* cursor = mStream->Cursor();
        char const* end = mStream->End();
        if (cursor == NULL || cursor >= end) {
            // The range is used up: a byte read loads the file's next piece
            // (or finds the end of the data).
            char c;
            if (!StreamGetChar(c))
                break;
            any = true;
            if (c == '\n')
                break;
            if (c == '\r') {
                if (StreamPeekChar() == '\n')
                    StreamGetChar(c);
                break;
            }
            if (stored < capacity - 1)
                line[stored++] = c;
            ++total;
            continue;
        }
        // The line's bytes up to its end (LF, or a CR) within this range.
        size_t const left = (size_t)(end - cursor);
        char const* lineFeed = static_cast<char const*>(memchr(cursor, '\n', left));
        size_t span = lineFeed != NULL ? (size_t)(lineFeed - cursor) : left;
        char const* carriageReturn = static_cast<char const*>(memchr(cursor, '\r', span));
        if (carriageReturn != NULL)
            span = (size_t)(carriageReturn - cursor);
        if (stored < capacity - 1) {
            size_t copy = capacity - 1 - stored;
            if (copy > span)
                copy = span;
            memcpy(line + stored, cursor, copy);
            stored += copy;
        }
        total += span;
        if (span > 0)
            any = true;
        if (span == left) {
            mStream->Skip((long)span); // no line end in this range: the next one goes on
            continue;
        }
        any = true;
        bool const atCarriageReturn = cursor[span] == '\r';
        mStream->Skip((long)span + 1);
        if (atCarriageReturn && StreamPeekChar() == '\n') {
            char c;
            StreamGetChar(c);
        }
        break;
    }
    line[stored] = 0;
    if (!any)
        return false;
    if (tooLong != NULL)
        *tooLong = total > kPPDLineMax;
    return true;
}

void PPDX::PushBackLine(char const* line, bool tooLong)
{
    size_t const length = line != NULL ? strnlen(line, sizeof mPendingLine - 1) : 0;
    if (length > 0)
        memcpy(mPendingLine, line, length);
    mPendingLine[length] = 0;
    mHasPendingLine = true;
    mPendingTooLong = tooLong;
}
