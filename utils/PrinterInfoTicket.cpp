/*
 * Finds the session's printer-information ticket at construction and answers each question by
 * reading one item from it. The public accessors pair a key with a typed reader, and the reads go
 * through ReadItem, which checks the ticket, fetches the item and compares its type. PPDKeyExists
 * is the exception, as it asks only whether an item is present. Every read overwrites mError, so
 * GetError has to be called right after the accessor whose status matters.
 */
#include "PrinterInfoTicket.h"

namespace {

const char kLongNameKey[] = "com.apple.print.PrinterInfo.PMPrinterLongName";
const char kMakeAndModelKey[] = "com.apple.print.PrinterInfo.PMMakeAndModelName";
const char kAddressKey[] = "com.apple.print.PrinterInfo.PMPrinterAddress";
const char kSupportsColorKey[] = "com.apple.print.PrinterInfo.PMSupportsColor";
const char kDoesCopiesKey[] = "com.apple.print.PrinterInfo.PMDoesCopies";
const char kDoesCopyCollateKey[] = "com.apple.print.PrinterInfo.PMDoesCopyCollate";
const char kDoesReverseOrderKey[] = "com.apple.print.PrinterInfo.PMDoesReverseOrder";
const char kInputFileTypeListKey[] = "com.apple.print.PrinterInfo.PMInputFileTypeList";
const char kOutputTypeListKey[] = "com.apple.print.PrinterInfo.PMOutputTypeList";
const char kPostScriptLevelKey[] = "com.apple.print.PrinterInfo.PMPostScriptLevel";
const char kPSVersionKey[] = "com.apple.print.PrinterInfo.PMPSVersion";
const char kPSRevisionKey[] = "com.apple.print.PrinterInfo.PMPSRevision";
const char kTTRasterizerKey[] = "com.apple.print.PrinterInfo.PMPSTTRasterizer";
const char kTotalMemKey[] = "com.apple.print.PrinterInfo.PMTotalMemInstalled";
const char kDescriptionFileKey[] = "com.apple.print.PrinterInfo.PMDescriptionFile";
const char kColorDeviceIDKey[] = "com.apple.print.PrinterInfo.PMColorDeviceID";
const char kCompiledPPDKey[] = "com.apple.print.PrinterInfo.PMCompiledPPD";

// A number's value as a signed 32-bit number, -1 when it is none.
long NumberOrMinusOne(CFTypeRef item)
{
    SInt32 value = 0;
    // CFNumberGetValue also fails when the value does not fit: 3000000000 is beyond a signed
    // 32-bit number and gives -1. A stored -1 cannot be told apart from these cases.
    if (item == NULL || CFGetTypeID(item) != CFNumberGetTypeID()
        || !CFNumberGetValue((CFNumberRef)item, kCFNumberSInt32Type, &value))
        return -1;
    return value;
}

} // namespace

PrinterInfoTicket::PrinterInfoTicket(OpaquePMPrintSession* session)
    : JobTicket(session), mError(noErr)
{
    mValid = false;
    // The status is kept, so GetError explains an invalid object until the first read replaces it.
    mError = LookUpSessionTicket(kPDE_PMPrinterInfoRef);
    if (mError == noErr && mTicket != NULL)
        mValid = true;
}

PrinterInfoTicket::~PrinterInfoTicket()
{
}

// Common path of the value accessors. The item comes back as the ticket's own reference, so
// callers must not release it, and should retain it if they need it beyond the ticket's life.
CFTypeRef PrinterInfoTicket::ReadItem(char const* key, CFTypeID type)
{
    if (mTicket == NULL) {
        mError = kPMInvalidTicket;
        return NULL;
    }
    CFStringRef keyString = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingASCII);
    if (keyString == NULL) {
        mError = memFullErr;
        return NULL;
    }
    CFTypeRef item = NULL;
    mError = PMTicketGetItem(mTicket, kPMTopLevel, kPMTopLevel, keyString, &item);
    // The key string is needed only for the look-up and is released before the status is tested,
    // so that no return below leaks it.
    CFRelease(keyString);
    if (mError != noErr)
        return NULL;
    // A type of 0 skips the comparison, for callers that want to judge the item themselves.
    // Otherwise a mismatch is reported as kPMInvalidValue, which makes the casts in the callers
    // valid.
    if (type != 0 && CFGetTypeID(item) != type) {
        mError = kPMInvalidValue;
        return NULL;
    }
    return item;
}

__CFString const* PrinterInfoTicket::ReadString(char const* key)
{
    return (CFStringRef)ReadItem(key, CFStringGetTypeID());
}

// When the item is missing or is no string, text keeps its previous contents; callers that want it
// empty have to clear it first.
bool PrinterInfoTicket::ReadString(char const* key, CString& text)
{
    CFStringRef string = ReadString(key);
    if (string == NULL)
        return false;
    text = string;
    return true;
}

bool PrinterInfoTicket::ReadTrue(char const* key)
{
    // False stands both for a stored false and for a missing or mistyped item; GetError tells them
    // apart, being noErr only for the stored value.
    CFTypeRef item = ReadItem(key, CFBooleanGetTypeID());
    return item != NULL && CFBooleanGetValue((CFBooleanRef)item);
}

long PrinterInfoTicket::ReadSInt32(char const* key)
{
    CFTypeRef item = ReadItem(key, CFNumberGetTypeID());
    SInt32 value = 0;
    if (item == NULL)
        return 0;
    // The type is right here but the value may not fit in 32 bits, so the error is set by hand.
    // That lets GetError separate this 0 from a stored 0.
    if (!CFNumberGetValue((CFNumberRef)item, kCFNumberSInt32Type, &value)) {
        mError = kPMInvalidValue;
        return 0;
    }
    return value;
}

__CFString const* PrinterInfoTicket::GetFullPrinterTypeName()
{
    return ReadString(kLongNameKey);
}

bool PrinterInfoTicket::GetFullPrinterTypeName(CString& name)
{
    return ReadString(kLongNameKey, name);
}

__CFString const* PrinterInfoTicket::GetPrinterMakeAndModel()
{
    return ReadString(kMakeAndModelKey);
}

bool PrinterInfoTicket::GetPrinterMakeAndModel(CString& name)
{
    return ReadString(kMakeAndModelKey, name);
}

__CFString const* PrinterInfoTicket::GetPrinterAddress()
{
    return ReadString(kAddressKey);
}

bool PrinterInfoTicket::SupportColor()
{
    return ReadTrue(kSupportsColorKey);
}

bool PrinterInfoTicket::SupportCopies()
{
    return ReadTrue(kDoesCopiesKey);
}

bool PrinterInfoTicket::SupportCopiesAndCollate()
{
    return ReadTrue(kDoesCopyCollateKey);
}

bool PrinterInfoTicket::SupportReversePrintingOrder()
{
    return ReadTrue(kDoesReverseOrderKey);
}

__CFArray const* PrinterInfoTicket::InputFileList()
{
    return (CFArrayRef)ReadItem(kInputFileTypeListKey, CFArrayGetTypeID());
}

__CFArray const* PrinterInfoTicket::OutputTypeList()
{
    return (CFArrayRef)ReadItem(kOutputTypeListKey, CFArrayGetTypeID());
}

void PrinterInfoTicket::PostscriptVersion(__CFNumber const** level, __CFString const** version, __CFNumber const** revision)
{
    // An output passed as NULL is not read at all. After the call mError holds the status of the
    // last item requested, so an earlier failure shows only as a NULL output.
    if (level != NULL)
        *level = (CFNumberRef)ReadItem(kPostScriptLevelKey, CFNumberGetTypeID());
    if (version != NULL)
        *version = ReadString(kPSVersionKey);
    if (revision != NULL)
        *revision = (CFNumberRef)ReadItem(kPSRevisionKey, CFNumberGetTypeID());
}

// Missing items leave their outputs untouched, so callers should set them beforehand. With level 3
// stored, no version, and a revision stored as a string, level becomes 3, version keeps its old
// text, revision becomes -1 and the result is true.
bool PrinterInfoTicket::PostscriptVersion(long* level, CString* version, long* revision)
{
    bool filled = false;
    if (level != NULL) {
        // Type 0 lets an item of the wrong type through, so it counts as present and yields -1
        // instead of being treated as missing.
        CFTypeRef item = ReadItem(kPostScriptLevelKey, 0);
        if (item != NULL) {
            *level = NumberOrMinusOne(item);
            filled = true;
        }
    }
    if (version != NULL && ReadString(kPSVersionKey, *version))
        filled = true;
    if (revision != NULL) {
        CFTypeRef item = ReadItem(kPSRevisionKey, 0);
        if (item != NULL) {
            *revision = NumberOrMinusOne(item);
            filled = true;
        }
    }
    return filled;
}

long PrinterInfoTicket::TrueTypeFontRasterizer()
{
    return ReadSInt32(kTTRasterizerKey);
}

long PrinterInfoTicket::MemoryInstalled()
{
    return ReadSInt32(kTotalMemKey);
}

__CFString const* PrinterInfoTicket::PPDFile()
{
    return ReadString(kDescriptionFileKey);
}

bool PrinterInfoTicket::PPDFile(CString& path)
{
    // ReadString leaves its output alone on failure, so clearing it here keeps an old path from
    // passing for this printer's.
    path = "";
    return ReadString(kDescriptionFileKey, path);
}

__CFString const* PrinterInfoTicket::GetColorDeviceUUID()
{
    return ReadString(kColorDeviceIDKey);
}

bool PrinterInfoTicket::GetColorDeviceUUID(CString& uuid)
{
    // Cleared for the same reason as in PPDFile.
    uuid = "";
    return ReadString(kColorDeviceIDKey, uuid);
}

bool PrinterInfoTicket::PPDKeyExists()
{
    if (mTicket == NULL) {
        mError = kPMInvalidTicket;
        return false;
    }
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kCompiledPPDKey, kCFStringEncodingASCII);
    if (key == NULL) {
        mError = memFullErr;
        return false;
    }
    Boolean contains = false;
    // Only presence is asked for; the item's type and value are not examined. A false result with
    // mError at noErr means that the item is absent, any other status that the question failed.
    mError = PMTicketContainsItem(mTicket, kPMTopLevel, kPMTopLevel, key, &contains);
    CFRelease(key);
    return mError == noErr && contains;
}
