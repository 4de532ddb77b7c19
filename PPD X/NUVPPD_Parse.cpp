// The parse: the line loop, the header test and the dispatch of each line to
// the handler its first token names.
#include "NUVPPD.h"

#include <string.h>

#include <new>


#include "KeywordTo_PPDControl.h"
#include "PPDFile.h"
#include "PPDFileStream.h"
#include "PPDStream.h"
#include "PPDXErrorObj.h"
#include "PPDXErrors.h"
#include "PPDXGroups.h"
#include "PPDXParseIndex.h"
#include "PPDXRollDown.h"
#include "TextConverter.h"

namespace {

// Reads a PPD file line by line and hands each line to the handler its first token names. The
// header must be accepted first, or no other line is handled. Each line gets a small stream of its
// own, while handlers of multi-line blocks pull further lines through ReadLine() from the
// document's stream, so the loop resumes after the block. Errors are collected as they come, and a
// fatal one ends the loop but not the closing steps.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Gives a long line's keyword for its error report: "*PageSize Letter: ..." yields "*PageSize". A
// word of 255 characters or more is cut to fit the buffer.
CString FirstWord(char const* line)
{
    char word[256];
    unsigned long n = 0;
    while (line[n] != 0 && !IsBlank(line[n]) && line[n] != ':' && n < sizeof word - 1) {
        word[n] = line[n];
        ++n;
    }
    word[n] = 0;
    return CString(word);
}

// A line's first token, as NextToken(stream, token, " \t:", true) reads it
// from a stream over the whole line, in one scan of the bytes: the bytes up
// to the first blank or ':' (which is taken too), none when the line starts
// with one; `word` and `length` say where they lie in the stream's range.
// False, with nothing read, for a line the scan leaves to the tokeniser: one
// with a line end or a NUL in its first word, or a word as long as a token
// gets.
bool FirstToken(PPDStream& stream, char const*& word, size_t& length)
{
    char const* const begin = stream.Cursor();
    char const* const end = stream.End();
    if (begin == NULL)
        return false;
    char const* const p = PPDX::FindWordEnd(begin, end, begin, true);
    if (p < end && (*p == '\n' || *p == '\r' || *p == 0))
        return false;
    length = (size_t)(p - begin);
    if (length >= 255)
        return false;
    word = begin;
    if (p < end) {
        stream.Skip((long)(length + 1));
    } else {
        stream.Skip((long)length);
        char c;
        stream.GetChar(c); // the read that finds the end of the range
    }
    return true;
}

// Whether the `length` bytes of a word are those of `name`, as strcmp finds
// a token of that length equal to it; the bytes are read where they lie.
template <size_t N>
bool Is(char const* word, size_t length, char const (&name)[N])
{
    return length == N - 1 && memcmp(word, name, N - 1) == 0;
}

} // namespace

bool NUVPPD::ReadLine(char* line, unsigned long& length)
{
    bool tooLong = false;
    while (NextStreamLine(line, 256, &tooLong, &length)) {
        if (!tooLong)
            return true;
        ReportLongLine(line);
    }
    return false;
}

// Kept out of line, so that the reading loop stays small.
__attribute__((noinline)) void NUVPPD::ReportLongLine(char const* line)
{
    // A PPD line holds at most 254 characters: this one was read to its end
    // and is not handled, but what follows still is.
    AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrLineTooLong, FirstWord(line), false));
}

void NUVPPD::Parse()
{
    if (mProperties == NULL || mGroups == NULL || mControls == NULL) {
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrCannotMake, true));
        return;
    }
    if (mFile == NULL) {
        if (mKeywordIndex != NULL)
            mKeywordIndex->EndInsertion();
        return;
    }
    PPDFileStream* file = new (std::nothrow) PPDFileStream(mFile, true);
    if (file == NULL || file->Bad()) {
        AddError(new (std::nothrow) PPDXErrorObj(kPPDXErrCannotReadFile, true));
        delete file;
        if (mFile->dataForkOpen())
            mFile->closeDataFork();
        if (mKeywordIndex != NULL)
            mKeywordIndex->EndInsertion();
        return;
    }
    mStream = file;
    // Look-ups by name while the lists fill; without memory for it the
    // lists are walked, to the same result.
    mParseIndex = new (std::nothrow) PPDXParseIndex;

    char token[256];
    char line[256];
    PPDXErrorObj* headerError = NULL;
    if (NextToken(*file, token, " \t:", true))
        headerError = TestPPDFile(*file, token);

    if (headerError != NULL) {
        bool tooLong;
        NextStreamLine(line, sizeof line, &tooLong); // the rest of the first line
    } else {
        unsigned long length;
        while (ReadLine(line, length)) {
            PPDStream stream(line, (long)length);
            // The first token is looked at where it lies in the line; it is
            // copied out only for a handler that takes it.
            char const* word = token;
            size_t wordLength = 0;
            bool found;
            if (FirstToken(stream, word, wordLength)) {
                found = wordLength > 0;
            } else {
                found = NextToken(stream, token, " \t:", true);
                word = token;
                wordLength = strlen(token);
            }
            if (!found)
                continue;
            PPDXErrorObj* error;
            if (Is(word, wordLength, "*UIConstraints") || Is(word, wordLength, "*%NUVUIConstraints")) {
                error = ParseUIConstraint(stream, false);
            } else if (Is(word, wordLength, "*%NUVPropPage")) {
                error = ParsePropertyPage(stream);
            } else if (Is(word, wordLength, "*%NUVGroupName")) {
                error = ParseGroupName(stream);
            } else if (Is(word, wordLength, "*%NUVParent")) {
                error = ParseParent(stream);
            } else if (Is(word, wordLength, "*%NUVFlags")) {
                error = ParseControl(stream);
            } else if (Is(word, wordLength, "*%NVShortcut")) {
                error = ParseShortcut(stream);
            } else if (Is(word, wordLength, "*%NUVSpecialOption")) {
                error = ParseSpecialOption(stream);
            } else if (Is(word, wordLength, "*%NUVJobNote")) {
                error = ParseJobNote(stream);
            } else if (Is(word, wordLength, "*%NUVUIRequires")) {
                error = ParseUIConstraint(stream, true);
            } else {
                if (word != token) {
                    memcpy(token, word, wordLength);
                    token[wordLength] = 0;
                }
                error = ParsePSKeywords(stream, token);
            }
            if (error == NULL)
                continue;
            bool stop = error->IsFatal() || mAllErrorsFatal;
            AddError(error);
            if (stop)
                break;
        }
    }

    ResolveShortcuts();
    CollectOrphanGroups();
    ClearGroupNameList();
    delete mParseIndex;
    mParseIndex = NULL;
    ReleaseBuffers();
    mStream = NULL;
    mHasPendingLine = false;
    delete file;
    if (mFile->dataForkOpen())
        mFile->closeDataFork();
    if (headerError != NULL)
        AddError(headerError);
    if (mKeywordIndex != NULL)
        mKeywordIndex->EndInsertion();
}

PPDXErrorObj* NUVPPD::TestPPDFile(PPDStream& stream, char const* token)
{
    if (token != NULL && strcmp(token, "*PPD-Adobe") == 0) {
        char value[256];
        // The version must be exactly "4.3": a quoted "4.2" gives the fatal header error and
        // leaves mValidPPD untouched.
        if (GetQuotedString(stream, value, sizeof value) != 0 && strcmp(value, "4.3") == 0) {
            mValidPPD = true;
            return NULL;
        }
    }
    return new (std::nothrow) PPDXErrorObj(kPPDXErrBadHeader, true);
}

PPDXErrorObj* NUVPPD::ParsePSKeywords(PPDStream& stream, char const* keyword)
{
    if (keyword == NULL)
        return NULL;
    // Most lines name none of the keywords below: their second byte says so.
    char const second = keyword[0] == '*' ? keyword[1] : 0;
    if (second != '%' && second != 'O' && second != 'C')
        return PPDX::ParsePSKeywords(stream, keyword);
    // Of the many "*%" comments, only the two versions go on past "*%N".
    bool const versionLine = second == '%' && keyword[2] == 'N';
    bool fileVersion = versionLine && strcmp(keyword, "*%NVFileVersion") == 0;
    if (fileVersion || (versionLine && strcmp(keyword, "*%NVVersion") == 0)) {
        char value[256];
        if (NextToken(stream, value, "\n\r", true) && value[0] != 0) {
            CString*& field = fileVersion ? mNVFileVersion : mNVVersion;
            CString* replacement = new (std::nothrow) CString(value);
            if (replacement != NULL) {
                delete field;
                field = replacement;
            }
        }
        return NULL;
    }
    if (second == '%')
        return PPDX::ParsePSKeywords(stream, keyword);
    if (strcmp(keyword, "*OpenGroup") == 0) {
        char name[256];
        if (!NextToken(stream, name, "/:", true) || strcmp(name, "InstallableOptions") != 0)
            return NULL;
        mInstallableOptions = true;
        char translation[256];
        bool translated = NextToken(stream, translation, "/:", true);
        if (mInstallableRollDown == NULL && mGroups != NULL) {
            __CFString const* title = LocalizedName(translated ? translation : name);
            mInstallableRollDown = new (std::nothrow) PPDXRollDown("InstallableOptions", title, true);
            if (title != NULL)
                CFRelease(title);
            AddGroup(mInstallableRollDown);
        }
        return NULL;
    }
    if (strcmp(keyword, "*CloseGroup") == 0) {
        char name[256];
        if (NextToken(stream, name, "/:", true) && strcmp(name, "InstallableOptions") == 0)
            mInstallableOptions = false;
        return NULL;
    }
    return PPDX::ParsePSKeywords(stream, keyword);
}

// The caller owns the returned string and must release it. NULL comes back only when even an empty
// string cannot be made, so callers test before CFRelease.
__CFString const* NUVPPD::LocalizedName(char const* translation)
{
    if (translation == NULL)
        translation = "";
    __CFString const* name = NULL;
    if (mConverter != NULL)
        name = mConverter->ConvertToCFString(translation, 256);
    if (name != NULL)
        return name;
    // No converter yet (the language lines come later or never), or bytes
    // that are not valid in the declared encoding: every byte is a character
    // in Mac Roman, so the element still gets a readable name.
    size_t length = strlen(translation);
    char* decoded = new (std::nothrow) char[length + 1];
    if (decoded == NULL)
        return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
    memcpy(decoded, translation, length + 1);
    char* work = new (std::nothrow) char[length + 1];
    if (work != NULL) {
        TextConverter::DehexBufferFill(decoded, work);
        // The length is measured again on the decoded text, which need not be as long as the
        // input.
        name = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(work),
                                       (CFIndex)strlen(work), kCFStringEncodingMacRoman, false);
        delete[] work;
    }
    delete[] decoded;
    if (name == NULL)
        name = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingMacRoman);
    return name;
}
