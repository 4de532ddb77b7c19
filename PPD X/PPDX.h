// PPDX: the abstract base of a PPD document. It owns what every PPD document
// has whatever its vendor extensions: the PPD file, the errors found while
// reading it, the six standard header values, the text converter made from the
// language values, the validity flags and a reference count; it also takes
// each PPD line apart (the tokeniser) and checks a PPD's "*PCFileName" entry
// against the names a plug-in accepts.
#ifndef PPDX_PPDX_H
#define PPDX_PPDX_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Files.h>

#include "CString.h"
#include "PPDXErrorObj.h"

class PPDFile;
class PPDStream;
class PPDXErrors;
class PPDXErrorObj;
class Settings;
class TextConverter;


class PPDX {
public:
    PPDX();
    PPDX(FSSpec const& spec, __CFArray const* acceptedNames);
    PPDX(__CFURL const* url, __CFArray const* acceptedNames);
    PPDX(Settings& settings, __CFURL const* url, __CFArray const* acceptedNames);
    virtual ~PPDX();

    virtual PPDX* Retain();
    // Deletes the document when the count drops to 0 or below; true then.
    virtual bool Release();
    virtual void Parse() = 0;
    // The standard header keywords; always NULL (no error).
    virtual PPDXErrorObj* ParsePSKeywords(PPDStream& stream, char const* keyword);

    // The version tag of the list of shared PPD documents.
    static long PPDXManagerVersion();

    bool IsValidPPD();
    bool IsValidPrinterName() const { return mValidPrinterName; }
    PPDXErrors* GetErrors() { return mErrors; }
    void AllErrorsFatal(bool const& allFatal) { mAllErrorsFatal = allFatal; }

    char const* PCFileName() const;
    char const* LanguageVersion() const;
    char const* LanguageEncoding() const;
    char const* ModelName() const;
    // The destination encoding of the text converter; 0 without one.
    unsigned long GetStringTextEncoding();

    // Copies the part of text after its first '/' (empty when none); 0.
    long ParseMainKeyword(char const* text, char* output);

    // The tokeniser. Buffers: a token holds 255 bytes and a NUL (what lies
    // after the token's NUL in its buffer is not kept); quoted values and
    // PostScript strings the caller's limit.
    bool NextToken(PPDStream& stream, char* token, char const* delimiters, bool strip);
    // The first byte in [p, end) that ends a word as the tokeniser sees it:
    // a space, a tab (and with `colon`, a ':'), a line end or a NUL; or
    // `end`. `begin` is where the range the bytes lie in starts (at most p).
    static char const* FindWordEnd(char const* p, char const* end, char const* begin, bool colon);
    void StripLeadingWhiteSpace(char* text);
    void StripTrailingWhiteSpace(char* text);
    unsigned long GetQuotedString(PPDStream& stream, char* buffer, unsigned long const& limit);
    // An option line's token (what comes before the line's first ':') as the
    // tokeniser reads it: the first word (up to a blank or ':'), then the
    // option keyword (up to '/' or ':'), then, when the token holds a '/',
    // the translation (up to ':'), each stripped; empty when there is none.
    // False when the token names no option. Both buffers hold 256 bytes.
    bool SplitOptionToken(char const* token, char* option, char* translation);
    // A counted string (no NUL) that always ends with a line feed; 0: none.
    unsigned long GetPostscriptString(PPDStream& stream, char* buffer, unsigned long const& limit);
    // A buffer of kPostScriptBufferSize bytes to read one PostScript string
    // into before it is copied out: the document's own, reused from string
    // to string; NULL without memory.
    enum { kPostScriptBufferSize = 4096 };
    char* PostScriptBuffer();

    // True when the file's "*PCFileName" entry holds one of the names.
    static bool ValidateAgainstPCFilename(__CFArray const* names, PPDFile* file);
    // True without names; otherwise the check on the file, or on the file the
    // URL names when no file is given.
    static bool ValidateFileName(__CFURL const* url, __CFArray const* names, PPDFile* file);

    // The header items of the saved state; true when every item was added.
    bool Save(Settings& settings);

protected:
    void Initialize();
    void Build(FSSpec const& spec);
    void Build(__CFURL const* url);
    void BuildFromSettings(Settings& settings, __CFURL const* url);

    // The next whole line of the current stream into a buffer of `capacity`:
    // a line given back with PushBackLine first, else one read from the
    // stream across its pieces. A line of 255 characters or more is read to
    // its end and comes back cut to the buffer with `tooLong` set; the last line of
    // the data counts even without a line end. False at the end of the data.
    // With `length`, the length of what was stored as a C string: up to the
    // line's first NUL byte, found in the same scan as the line's end. The
    // buffer's bytes after the stored line's NUL are not kept.
    bool NextStreamLine(char* line, unsigned long capacity, bool* tooLong, unsigned long* length = NULL);
    // Hands a line read by NextStreamLine back, so that the next reader sees
    // it again (one line at most).
    void PushBackLine(char const* line, bool tooLong);
    void AddError(PPDXErrorObj* error);
    // Frees the buffers the reading of strings keeps between strings.
    void ReleaseBuffers();

    bool mValidPPD;
    bool mValidPrinterName;
    PPDFile* mFile;
    PPDXErrors* mErrors;
    bool mAllErrorsFatal;
    CString* mFormatVersion;
    CString* mFileVersion;
    CString* mPCFileName;
    CString* mLanguageVersion;
    CString* mLanguageEncoding;
    CString* mModelName;
    TextConverter* mConverter;
    PPDStream* mStream;
    __CFArray const* mAcceptedNames;
    SInt32 mRefCount;
    // The line handed back by PushBackLine.
    char mPendingLine[256];
    bool mHasPendingLine;
    bool mPendingTooLong;
    // The reused buffers: a PostScript string, and a continuation line of one.
    char* mPostScriptBuffer;
    char* mContinuationLine;

private:
    PPDX(PPDX const&) = delete;
    PPDX& operator=(PPDX const&) = delete;

    bool StreamGetChar(char& c);
    int StreamPeekChar();
    void ReplaceHeader(CString*& field, char const* value);
    void MakeConverter();

};

#endif
