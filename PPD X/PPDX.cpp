// The document base: construction, header values, validity, the saved header
// and the "*PCFileName" check.
#include "PPDX.h"

#include <string.h>

#include <new>

#include "BoyerMoore.h"
#include "PPDFile.h"
#include "PPDStream.h"
#include "PPDXErrors.h"
#include "PPDXErrorObj.h"
#include "PPDXStateRecord.h"
#include "Settings.h"
#include "StringUtils.h"
#include "TextConverter.h"

namespace {

const unsigned long kPCFileNameScan = 4096; // bytes of the PPD looked at
const long kPCFileNameWindow = 32;         // bytes of the entry's value looked at
const unsigned long kHeaderValueLimit = 256;

} // namespace

PPDX::PPDX()
{
    Initialize();
}

PPDX::PPDX(FSSpec const& spec, __CFArray const* acceptedNames)
{
    Initialize();
    mAcceptedNames = acceptedNames;
    Build(spec);
}

PPDX::PPDX(__CFURL const* url, __CFArray const* acceptedNames)
{
    Initialize();
    mAcceptedNames = acceptedNames;
    Build(url);
}

PPDX::PPDX(Settings& settings, __CFURL const* url, __CFArray const* acceptedNames)
{
    Initialize();
    mAcceptedNames = acceptedNames;
    BuildFromSettings(settings, url);
}

PPDX::~PPDX()
{
    // The file, the errors and the header strings belong to the document, so pointers handed out
    // by its getters end here.
    delete mFile;
    if (mErrors != NULL) {
        for (PPDXErrorObj* error = mErrors->First(); error != NULL; error = mErrors->Next())
            delete error;
        delete mErrors;
    }
    delete mFormatVersion;
    delete mFileVersion;
    delete mPCFileName;
    delete mLanguageVersion;
    delete mLanguageEncoding;
    delete mModelName;
    delete mConverter;
    ReleaseBuffers();
}

// Sets the fields without freeing anything, so it is meant for a fresh object; on a built document
// it would lose the file, errors and strings.
void PPDX::Initialize()
{
    mValidPPD = false;
    // Starts true so that a document built without a list of accepted names counts as accepted.
    mValidPrinterName = true;
    mFile = NULL;
    mErrors = NULL;
    mAllErrorsFatal = false;
    mFormatVersion = NULL;
    mFileVersion = NULL;
    mPCFileName = NULL;
    mLanguageVersion = NULL;
    mLanguageEncoding = NULL;
    mModelName = NULL;
    mConverter = NULL;
    mStream = NULL;
    mAcceptedNames = NULL;
    // A new document has no holder yet; the first Retain brings the count to 1.
    mRefCount = 0;
    mPendingLine[0] = 0;
    mHasPendingLine = false;
    mPendingTooLong = false;
    mPostScriptBuffer = NULL;
    mContinuationLine = NULL;
}

void PPDX::Build(FSSpec const& spec)
{
    mErrors = new PPDXErrors;
    Str63 pname;
    memcpy(pname, spec.name, sizeof pname);
    if (pname[0] > 63) // an FSSpec never names more than 63 bytes
        pname[0] = 63;
    // Room for 63 characters and a NUL, which is why the length byte is capped before the
    // conversion.
    char name[64];
    ptoCStr(pname, name);
    mFile = new PPDFile(spec.vRefNum, spec.parID, name);
    if (mAcceptedNames != NULL) {
        // The parse that follows an accepted name starts from the bytes the
        // check reads, through the same open fork.
        mFile->ReadFirstPiece();
        mValidPrinterName = ValidateAgainstPCFilename(mAcceptedNames, mFile);
        if (!mValidPrinterName)
            mFile->DropFirstPiece();
        // The array is neither retained nor released here; it is used during construction and then
        // forgotten.
        mAcceptedNames = NULL;
    }
}

void PPDX::Build(__CFURL const* url)
{
    FSRef ref;
    FSSpec spec;
    if (url != NULL && CFURLGetFSRef(url, &ref) &&
        FSGetCatalogInfo(&ref, kFSCatInfoNone, NULL, NULL, &spec, NULL) == noErr) {
        Build(spec);
        return;
    }
    // No usable file: the parse reports it as unreadable.
    mErrors = new PPDXErrors;
    // The cast selects the constructor, since a bare 0 is also a null pointer constant.
    mFile = new PPDFile((unsigned char)0);
    if (mAcceptedNames != NULL) {
        mValidPrinterName = ValidateAgainstPCFilename(mAcceptedNames, mFile);
        mAcceptedNames = NULL;
    }
}

void PPDX::BuildFromSettings(Settings& settings, __CFURL const* url)
{
    long size = 0;
    // The first call asks for the size, the second fetches the data. If the version item is
    // missing or not 4 bytes long, the document is left with no file and no error list.
    if (settings.Get(kPPDStateHeader, kPPDStateHeaderVersion, NULL, size) != noErr || size != 4)
        return;
    SInt32 version = 0;
    if (settings.Get(kPPDStateHeader, kPPDStateHeaderVersion, &version, size) != noErr)
        return;

    mErrors = new PPDXErrors;

    size = 0;
    FSSpec spec;
    // The size must match exactly before the item is copied into the local FSSpec.
    if (settings.Get(kPPDStateHeader, kPPDStateHeaderFileSpec, NULL, size) == noErr && size == (long)sizeof spec &&
        settings.Get(kPPDStateHeader, kPPDStateHeaderFileSpec, &spec, size) == noErr) {
        if (spec.name[0] > 63)
            spec.name[0] = 63;
        char name[64];
        ptoCStr(spec.name, name);
        mFile = new PPDFile(spec.vRefNum, spec.parID, name);
        // The saved location may no longer hold the file; the URL is the fallback.
        if (!mFile->valid() || !mFile->exists()) {
            delete mFile;
            // The check of the file's start follows: the look that finds
            // the file opens it too.
            mFile = new PPDFile(url, mAcceptedNames != NULL);
        }
    }

    // Read before the check, so PCFileName can answer even for a refused printer name; the other
    // five values are read only after acceptance.
    mPCFileName = GetSettingsString(settings, kPPDStateHeader, kPPDStatePCFileName);
    if (mAcceptedNames != NULL) {
        // mFile is NULL when the state held no usable file item; with names to check, that counts
        // as a refusal.
        mValidPrinterName = mFile != NULL && ValidateAgainstPCFilename(mAcceptedNames, mFile);
        mAcceptedNames = NULL;
    }
    if (!mValidPrinterName)
        return;
    mFormatVersion = GetSettingsString(settings, kPPDStateHeader, kPPDStateFormatVersion);
    mFileVersion = GetSettingsString(settings, kPPDStateHeader, kPPDStateFileVersion);
    mLanguageVersion = GetSettingsString(settings, kPPDStateHeader, kPPDStateLanguageVersion);
    mLanguageEncoding = GetSettingsString(settings, kPPDStateHeader, kPPDStateLanguageEncoding);
    mModelName = GetSettingsString(settings, kPPDStateHeader, kPPDStateModelName);
}

PPDX* PPDX::Retain()
{
    ++mRefCount;
    return this;
}

bool PPDX::Release()
{
    // A Release without a Retain takes the count to -1 and deletes the document too. After true
    // the pointer must not be used.
    if (--mRefCount <= 0) {
        delete this;
        return true;
    }
    return false;
}

long PPDX::PPDXManagerVersion()
{
    return 7;
}

// Needs mValidPPD and then looks at the errors: with mAllErrorsFatal set a single error of any
// kind is enough to fail, otherwise it takes a fatal one.
bool PPDX::IsValidPPD()
{
    if (!mValidPPD)
        return false;
    if (mErrors == NULL)
        return true;
    if (mAllErrorsFatal && !mErrors->Empty())
        return false;
    // First and Next keep their position in the list itself, so calling this in the middle of
    // another walk over the same list would disturb that walk.
    for (PPDXErrorObj* error = mErrors->First(); error != NULL; error = mErrors->Next())
        if (error->IsFatal())
            return false;
    return true;
}

char const* PPDX::PCFileName() const
{
    // The text belongs to the stored string and lasts until ReplaceHeader swaps that string or the
    // document is deleted.
    return mPCFileName ? (char const*)*mPCFileName : NULL;
}

char const* PPDX::LanguageVersion() const
{
    return mLanguageVersion ? (char const*)*mLanguageVersion : NULL;
}

char const* PPDX::LanguageEncoding() const
{
    return mLanguageEncoding ? (char const*)*mLanguageEncoding : NULL;
}

char const* PPDX::ModelName() const
{
    return mModelName ? (char const*)*mModelName : NULL;
}

unsigned long PPDX::GetStringTextEncoding()
{
    return mConverter ? mConverter->GetOutputEncoding() : 0;
}

// Splits at the first slash: "A4/Plain" gives "Plain" and "a/b/c" gives "b/c". No size is passed,
// so output must have room for the rest of the text and its NUL.
long PPDX::ParseMainKeyword(char const* text, char* output)
{
    if (output == NULL)
        return 0;
    output[0] = 0;
    if (text == NULL)
        return 0;
    char const* slash = strchr(text, '/');
    if (slash != NULL)
        strcpy(output, slash + 1);
    return 0;
}

void PPDX::ReplaceHeader(CString*& field, char const* value)
{
    // The new string is made before the old one goes, so a failed allocation keeps the previous
    // value. When a keyword occurs twice, the later value wins.
    CString* replacement = new (std::nothrow) CString(value);
    if (replacement == NULL)
        return;
    delete field;
    field = replacement;
}

void PPDX::MakeConverter()
{
    delete mConverter;
    // If this allocation fails, mConverter is NULL and GetStringTextEncoding answers 0.
    mConverter = new (std::nothrow) TextConverter(this);
}

PPDXErrorObj* PPDX::ParsePSKeywords(PPDStream& stream, char const* keyword)
{
    if (keyword == NULL)
        return NULL;
    // Most lines name none of the header keywords, and their second and third
    // bytes say so: a keyword is compared in full only when both match.
    if (keyword[0] != '*' || keyword[1] == 0)
        return NULL;
    struct Quoted {
        char const* keyword;
        CString* PPDX::*field;
    } const quoted[] = {
        {"*PCFileName", &PPDX::mPCFileName},
        {"*FormatVersion", &PPDX::mFormatVersion},
        {"*FileVersion", &PPDX::mFileVersion},
        {"*ModelName", &PPDX::mModelName},
    };
    for (Quoted const& q : quoted) {
        if (keyword[1] == q.keyword[1] && keyword[2] == q.keyword[2] && strcmp(keyword, q.keyword) == 0) {
            char value[kHeaderValueLimit];
            if (GetQuotedString(stream, value, kHeaderValueLimit) != 0)
                ReplaceHeader(this->*q.field, value);
            return NULL;
        }
    }
    if (keyword[1] != 'L' || keyword[2] != 'a')
        return NULL;
    bool version = strcmp(keyword, "*LanguageVersion") == 0;
    bool encoding = strcmp(keyword, "*LanguageEncoding") == 0;
    if (version || encoding) {
        char value[256];
        if (!NextToken(stream, value, "\n\r", true))
            return NULL;
        ReplaceHeader(version ? mLanguageVersion : mLanguageEncoding, value);
        if ((version ? mLanguageEncoding : mLanguageVersion) != NULL)
            MakeConverter();
    }
    return NULL;
}

bool PPDX::ValidateAgainstPCFilename(__CFArray const* names, PPDFile* file)
{
    if (names == NULL || file == NULL)
        return false;
    char own[kPCFileNameScan];
    char const* buffer = file->FirstPiece();
    long read = 0;
    if (buffer != NULL) {
        // The file's start was read already and stays for its parse.
        unsigned long count = file->FirstPieceCount();
        // Capped so that a longer first piece is searched no further than the direct read below
        // would reach.
        read = (long)(count < kPCFileNameScan ? count : kPCFileNameScan);
    } else {
        // Only read: a PPD installed read-only must pass the check too.
        if (file->openDataFork(fsRdPerm) != noErr)
            return false;
        memset(own, 0, sizeof own);
        unsigned long count = sizeof own;
        short status = file->dataForkRead(own, &count);
        file->closeDataFork();
        // A file shorter than 4096 bytes ends the read with eofErr although its bytes are valid,
        // so that status is accepted.
        if ((status != noErr && status != eofErr) || count > sizeof own)
            return false;
        buffer = own;
        read = (long)count;
    }

    // The searches only look at the bytes.
    void* data = const_cast<char*>(buffer);
    BoyerMoore keyword("*PCFileName", 11, data, read);
    long found = keyword.Search();
    if (found < 0)
        return false;
    // Skips the 11 characters of the keyword and the one after it, normally the colon. In
    // *PCFileName: "ABC.PPD" found at offset 100, start is 112, and the loop moves it past the
    // blank to 113, the opening quote.
    long start = found + 11 + 1;
    while (start < read && (buffer[start] == ' ' || buffer[start] == '\t'))
        ++start;
    if (start >= read)
        return false;
    // Near the end of the data the window shrinks to the bytes that are left, so the search stays
    // inside the buffer.
    long window = read - start < kPCFileNameWindow ? read - start : kPCFileNameWindow;

    CFIndex n = CFArrayGetCount(names);
    for (CFIndex i = 0; i < n; ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(names, i);
        if (value == NULL || CFGetTypeID(value) != CFStringGetTypeID())
            continue;
        Str255 name;
        // Names that do not fit a Pascal string, or cannot be written in Mac Roman, are passed
        // over rather than failing the check.
        if (!CFStringGetPascalString((CFStringRef)value, name, sizeof name, kCFStringEncodingMacRoman))
            continue;
        BoyerMoore search;
        search.SetSearchData(static_cast<char*>(data) + start, window);
        // A match anywhere in the window is enough: the name "ABC" also accepts "XABC.PPD".
        if (search.Search(0, name) >= 0)
            return true;
    }
    return false;
}

bool PPDX::ValidateFileName(__CFURL const* url, __CFArray const* names, PPDFile* file)
{
    if (names == NULL)
        return true;
    if (file != NULL)
        return ValidateAgainstPCFilename(names, file);
    // A temporary file object for this check alone; it is destroyed on return.
    PPDFile own(url, true);
    return ValidateAgainstPCFilename(names, &own);
}

bool PPDX::Save(Settings& settings)
{
    // Stored as 4 bytes, the size BuildFromSettings insists on.
    SInt32 version = 1024;
    if (settings.Add(kPPDStateHeader, kPPDStateHeaderVersion, &version, sizeof version) != noErr)
        return false;
    if (mFile != NULL) {
        FSSpec spec;
        mFile->getFileInfo(&spec);
        if (settings.Add(kPPDStateHeader, kPPDStateHeaderFileSpec, &spec, sizeof spec) != noErr)
            return false;
    }
    struct Item {
        long id;
        CString* value;
    } const items[] = {
        {kPPDStateFormatVersion, mFormatVersion},     {kPPDStateFileVersion, mFileVersion},
        {kPPDStatePCFileName, mPCFileName},           {kPPDStateLanguageVersion, mLanguageVersion},
        {kPPDStateLanguageEncoding, mLanguageEncoding}, {kPPDStateModelName, mModelName},
    };
    for (Item const& item : items) {
        // A header value the PPD did not supply gets no item.
        if (item.value == NULL)
            continue;
        char const* text = *item.value;
        // A failure ends the save at once; items added before it stay in the settings.
        if (settings.Add(kPPDStateHeader, item.id, (void*)(text ? text : ""), (long)item.value->Size()) != noErr)
            return false;
    }
    return true;
}

void PPDX::AddError(PPDXErrorObj* error)
{
    if (error == NULL)
        return;
    if (mErrors == NULL) {
        // Ownership passes to the document in either case, so callers must not use or delete the
        // error after handing it over.
        delete error;
        return;
    }
    mErrors->Add(error);
}
