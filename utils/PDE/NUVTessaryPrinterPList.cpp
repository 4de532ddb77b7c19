/*
 * Keeps the list in memory as one flat array with three elements per printer: name, address, flag.
 * The constructor fills it from the file's root array. Find, Add, setIPEnabled and getIPEnabled
 * use Exists to turn a name into an index, then reach the address at index + 1 and the flag at
 * index + 2. Changes stay in memory until Save hands the whole array to the base class.
 */
#include "NUVTessaryPrinterPList.h"

namespace {

const char kPrinterListPath[] = "/Library/Preferences/NUV.TessaryPrinter.plist";

bool IsType(CFTypeRef value, CFTypeID type)
{
    return value != NULL && CFGetTypeID(value) == type;
}

// Copies the well-formed (name string, address string, Boolean) triples of
// the file's array; a malformed triple, or a last one cut short, is left out.
// Triples keep their places at indexes 0, 3, 6 and so on, as the file has them.
void CopyValidTriples(CFArrayRef source, CFMutableArrayRef list)
{
    CFIndex count = CFArrayGetCount(source);
    // With 7 elements i takes 0 and 3; at 6, i + 2 is 8, so the lone seventh element is left
    // alone.
    for (CFIndex i = 0; i + 2 < count; i += 3) {
        CFTypeRef name = CFArrayGetValueAtIndex(source, i);
        CFTypeRef address = CFArrayGetValueAtIndex(source, i + 1);
        CFTypeRef flag = CFArrayGetValueAtIndex(source, i + 2);
        if (IsType(name, CFStringGetTypeID()) && IsType(address, CFStringGetTypeID())
            && IsType(flag, CFBooleanGetTypeID())) {
            // Appending only after all three checks keeps the list's length a multiple of three,
            // which the index arithmetic elsewhere relies on.
            CFArrayAppendValue(list, name);
            CFArrayAppendValue(list, address);
            CFArrayAppendValue(list, flag);
        }
    }
}

} // namespace

NUVTessaryPrinterPList::NUVTessaryPrinterPList()
    : PropertyListFile(kPrinterListPath, false, kCFPropertyListImmutable), mPrinterList(NULL), mDirty(false), mValid(false)
{
    // These callbacks make the array retain what it is given, so entries outlive the file's root
    // array and Add can release its own strings.
    mPrinterList = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    CFArrayRef root = GetAsArray();
    if (mPrinterList != NULL && root != NULL)
        CopyValidTriples(root, mPrinterList);
    // Depends on the array alone: an empty list is still valid.
    mValid = mPrinterList != NULL;
}

NUVTessaryPrinterPList::~NUVTessaryPrinterPList()
{
    if (mPrinterList != NULL)
        CFRelease(mPrinterList);
}

// Scans from the front and stops at the first match. With two printers listed, an unknown name
// gives 6; index 0 can be a real entry, so callers must test found and not the index.
long NUVTessaryPrinterPList::Exists(__CFString const* name, bool& found)
{
    found = false;
    if (mPrinterList == NULL || name == NULL)
        return 0;
    CFIndex count = CFArrayGetCount(mPrinterList);
    CFIndex i = 0;
    for (; i + 2 < count; i += 3) {
        CFTypeRef entry = CFArrayGetValueAtIndex(mPrinterList, i);
        if (!IsType(entry, CFStringGetTypeID()))
            return 0;
        if (CFStringCompare((CFStringRef)entry, name, kCFCompareCaseInsensitive) == kCFCompareEqualTo) {
            found = true;
            return i;
        }
    }
    return i;
}

// The string belongs to the array. A caller that needs it after the entry's address is replaced,
// or after this object is gone, must retain it.
__CFString const* NUVTessaryPrinterPList::Find(__CFString const* name)
{
    bool found = false;
    long index = Exists(name, found);
    if (!found)
        return NULL;
    CFTypeRef address = CFArrayGetValueAtIndex(mPrinterList, index + 1);
    return IsType(address, CFStringGetTypeID()) ? (CFStringRef)address : NULL;
}

bool NUVTessaryPrinterPList::Add(CString* name, CString* address, bool enabled)
{
    if (mPrinterList == NULL || name == NULL || address == NULL)
        return false;
    char const* nameText = *name;
    char const* addressText = *address;
    if (nameText == NULL || addressText == NULL)
        return false;
    CFStringRef nameString = CFStringCreateWithCString(kCFAllocatorDefault, nameText, NUVGetApplicationEncoding());
    CFStringRef addressString = CFStringCreateWithCString(kCFAllocatorDefault, addressText, NUVGetApplicationEncoding());
    bool done = false;
    if (nameString != NULL && addressString != NULL) {
        CFBooleanRef flag = enabled ? kCFBooleanTrue : kCFBooleanFalse;
        bool found = false;
        long index = Exists(nameString, found);
        // For an entry at index 3 this writes 4 and 5 and leaves the name at 3 alone.
        if (found) {
            CFArraySetValueAtIndex(mPrinterList, index + 1, addressString);
            CFArraySetValueAtIndex(mPrinterList, index + 2, flag);
        } else {
            CFArrayAppendValue(mPrinterList, nameString);
            CFArrayAppendValue(mPrinterList, addressString);
            CFArrayAppendValue(mPrinterList, flag);
        }
        mDirty = true;
        done = true;
    }
    if (nameString != NULL)
        CFRelease(nameString);
    if (addressString != NULL)
        CFRelease(addressString);
    return done;
}

// An unlisted printer is not added. A NULL name also ends here with false, because Exists leaves
// found false.
bool NUVTessaryPrinterPList::setIPEnabled(__CFString const* name, bool enabled)
{
    bool found = false;
    long index = Exists(name, found);
    if (!found)
        return false;
    CFArraySetValueAtIndex(mPrinterList, index + 2, enabled ? kCFBooleanTrue : kCFBooleanFalse);
    mDirty = true;
    return true;
}

// False means either switched off or not listed; Exists tells the two apart.
bool NUVTessaryPrinterPList::getIPEnabled(__CFString const* name)
{
    bool found = false;
    long index = Exists(name, found);
    if (!found)
        return false;
    CFTypeRef flag = CFArrayGetValueAtIndex(mPrinterList, index + 2);
    return IsType(flag, CFBooleanGetTypeID()) && CFBooleanGetValue((CFBooleanRef)flag);
}

bool NUVTessaryPrinterPList::Save()
{
    if (mPrinterList == NULL || mFileURL == NULL) {
        mError = fnfErr;
        return false;
    }
    // Two plug-ins share the list; whichever runs first on a new account
    // makes the preferences folder.
    CreateParentFolders();
    // The class name is needed because this class's own Save hides the base one that takes the
    // list.
    return PropertyListFile::Save(mPrinterList);
}
