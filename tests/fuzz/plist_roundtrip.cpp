// XML property-list bytes: read (with each mutability), written back and read
// again, the two readings equal and the second writing the same bytes as the
// first. The same bytes then serve as a plug-in's PrinterList.plist and as the
// per-user printer list, read through the support library's file classes.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <Carbon/Carbon.h>

#include "FuzzSupport.h"
#include "NUVTessaryPrinterPList.h"
#include "PrinterListFile.h"
#include "PropertyListFile.h"

namespace {

// Called once for each mutability. Bytes the reader refuses end the run early without a failure,
// so the checks below bind only input that was accepted.
void RoundTrip(CFDataRef bytes, CFOptionFlags mutability)
{
    CFStringRef error = NULL;
    CFPropertyListRef first = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, bytes, mutability, &error);
    if (first == NULL) {
        // The reader hands the error string over to its caller, so it is released here on refusal
        // and below on success.
        if (error != NULL)
            CFRelease(error);
        return;
    }
    if (error != NULL)
        CFRelease(error);
    FUZZ_CHECK(CFPropertyListIsValid(first, kCFPropertyListXMLFormat_v1_0));
    // What the reader accepted, the writer can write.
    CFDataRef written = CFPropertyListCreateXMLData(kCFAllocatorDefault, first);
    FUZZ_CHECK(written != NULL);
    // The second reading uses the same mutability as the first, so the two trees are compared like
    // with like.
    CFPropertyListRef second = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, written, mutability, NULL);
    FUZZ_CHECK(second != NULL);
    FUZZ_CHECK(CFEqual(first, second));
    CFDataRef again = CFPropertyListCreateXMLData(kCFAllocatorDefault, second);
    FUZZ_CHECK(again != NULL);
    // Equal trees alone would not show that the writer is stable. Comparing the bytes also catches
    // output that changes from one pass to the next.
    FUZZ_CHECK(CFEqual(written, again));
    CFPropertyListRef copy = CFPropertyListCreateDeepCopy(kCFAllocatorDefault, first, mutability);
    FUZZ_CHECK(copy != NULL && CFEqual(copy, first));
    CFRelease(copy);
    CFRelease(again);
    CFRelease(second);
    CFRelease(written);
    CFRelease(first);
}

void PrinterLists(uint8_t const* data, size_t size)
{
    // Both files get the same bytes. The second path lies below "home", where LLVMFuzzerInitialize
    // has pointed HOME.
    std::string const list = FuzzWriteScratchFile("Contents/PrinterList.plist", data, size);
    std::string const prefs =
        FuzzWriteScratchFile("home/Library/Preferences/NUV.TessaryPrinter.plist", data, size);
    FUZZ_CHECK(!list.empty() && !prefs.empty());

    CFURLRef contents = FuzzFileURL(FuzzScratchFolder() + "/Contents");
    {
        // The inner block destroys the reader before its folder URL is released.
        PrinterListFile printers(contents, kCFPropertyListImmutable);
        if (printers.Valid() && printers.Get() != NULL) {
            CFArrayRef names = printers.Get();
            for (CFIndex i = 0; i < CFArrayGetCount(names); ++i)
                (void)CFArrayGetValueAtIndex(names, i);
        }
    }
    CFRelease(contents);

    NUVTessaryPrinterPList users;
    // The root of a property list may be a dictionary, a string or another type, so its type is
    // checked before the cast to an array.
    if (users.Valid() && users.Get() != NULL && CFGetTypeID(users.Get()) == CFArrayGetTypeID()) {
        CFArrayRef entries = (CFArrayRef)users.Get();
        // Each entry costs three lookups, so 64 entries bound the time a long list can take.
        for (CFIndex i = 0; i < CFArrayGetCount(entries) && i < 64; ++i) {
            CFTypeRef entry = CFArrayGetValueAtIndex(entries, i);
            // The order matters: NULL is ruled out before the type is asked for, and the type and
            // count before item 0 is fetched.
            if (entry == NULL || CFGetTypeID(entry) != CFArrayGetTypeID() || CFArrayGetCount((CFArrayRef)entry) < 1)
                continue;
            CFTypeRef name = CFArrayGetValueAtIndex((CFArrayRef)entry, 0);
            if (name == NULL || CFGetTypeID(name) != CFStringGetTypeID())
                continue;
            // The names come from the list itself, so the lookups search for entries that are
            // there. Their answers are dropped, as arbitrary input has no expected result.
            bool found = false;
            (void)users.Exists((CFStringRef)name, found);
            (void)users.Find((CFStringRef)name);
            (void)users.getIPEnabled((CFStringRef)name);
        }
    }
}

} // namespace

// libFuzzer calls this once before the first input, so HOME is already set when the per-user list
// is first opened.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The per-user printer list lives below HOME: make that the scratch folder.
    setenv("HOME", (FuzzScratchFolder() + "/home").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    CFDataRef bytes = CFDataCreate(kCFAllocatorDefault, data, (CFIndex)size);
    FUZZ_CHECK(bytes != NULL);
    RoundTrip(bytes, kCFPropertyListImmutable);
    RoundTrip(bytes, kCFPropertyListMutableContainers);
    RoundTrip(bytes, kCFPropertyListMutableContainersAndLeaves);
    CFRelease(bytes);
    PrinterLists(data, size);
    return 0;
}
