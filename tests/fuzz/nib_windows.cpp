// NIB bytes: the file read (and checked whole) as a NIB, then every window it
// names made, its control tree walked and the window disposed of. A name the
// NIB does not hold makes no window. Window names come from the bytes
// themselves, through a plain XML reading that knows nothing of the NIB
// grammar.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <Harness/HarnessToolbox.h>
#include <expat.h>

#include "FuzzSupport.h"

namespace {

void OnStart(void* context, XML_Char const* name, XML_Char const** attributes)
{
    if (strcmp(name, "window") != 0)
        return;
    std::vector<std::string>* names = static_cast<std::vector<std::string>*>(context);
    for (int i = 0; attributes[i] != NULL && attributes[i + 1] != NULL; i += 2)
        if (strcmp(attributes[i], "name") == 0)
            names->push_back(attributes[i + 1]);
}

// The window names of the bytes as far as they are XML (a broken tail still
// leaves the names before it).
std::vector<std::string> WindowNames(uint8_t const* data, size_t size)
{
    std::vector<std::string> names;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (parser == NULL)
        return names;
    XML_SetUserData(parser, &names);
    XML_SetElementHandler(parser, OnStart, NULL);
    XML_Parse(parser, (char const*)data, (int)size, XML_TRUE);
    XML_ParserFree(parser);
    return names;
}

void WalkControl(ControlRef control, int depth)
{
    FUZZ_CHECK(depth <= 40);
    ControlID id;
    (void)GetControlID(control, &id);
    UInt32 command = 0;
    (void)GetControlCommandID(control, &command);
    ControlKind kind;
    (void)GetControlKind(control, &kind);
    Rect bounds;
    (void)GetControlBounds(control, &bounds);
    (void)IsControlVisible(control);
    SInt32 const value = GetControl32BitValue(control);
    SInt32 const minimum = GetControl32BitMinimum(control);
    SInt32 const maximum = GetControl32BitMaximum(control);
    FUZZ_CHECK(minimum <= maximum);
    FUZZ_CHECK(value >= minimum && value <= maximum);
    CFStringRef title = NULL;
    if (CopyControlTitleAsCFString(control, &title) == noErr && title != NULL)
        CFRelease(title);
    Str255 pascal;
    GetControlTitle(control, pascal);
    if (kind.kind == kControlKindPopupButton) {
        MenuRef menu = GetControlPopupMenuRef(control);
        if (menu != NULL)
            (void)CountMenuItems(menu);
    }
    UInt16 count = 0;
    if (CountSubControls(control, &count) == noErr)
        for (UInt16 i = 1; i <= count; ++i) {
            ControlRef child = NULL;
            if (GetIndexedSubControl(control, i, &child) == noErr && child != NULL)
                WalkControl(child, depth + 1);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string const path = FuzzWriteScratchFile("input.nib", data, size);
    FUZZ_CHECK(!path.empty());
    IBNibRef nib = NULL;
    OSStatus const status = HarnessCreateNibReferenceFromFile(path.c_str(), &nib);
    if (status != noErr) {
        FUZZ_CHECK(nib == NULL);
        return 0;
    }
    FUZZ_CHECK(nib != NULL);
    std::vector<std::string> names = WindowNames(data, size);
    std::set<std::string> tried;
    names.push_back("no window has this name \x01");
    for (std::string const& name : names) {
        if (!tried.insert(name).second || tried.size() > 64)
            continue;
        CFStringRef cfName = CFStringCreateWithBytes(kCFAllocatorDefault, (UInt8 const*)name.data(),
                                                     (CFIndex)name.size(), kCFStringEncodingUTF8, false);
        if (cfName == NULL)
            continue;
        WindowRef window = NULL;
        OSStatus const made = CreateWindowFromNib(nib, cfName, &window);
        CFRelease(cfName);
        if (made != noErr) {
            FUZZ_CHECK(window == NULL);
            continue;
        }
        FUZZ_CHECK(window != NULL);
        CFStringRef title = NULL;
        if (CopyWindowTitleAsCFString(window, &title) == noErr && title != NULL)
            CFRelease(title);
        ControlRef root = NULL;
        if (GetRootControl(window, &root) == noErr && root != NULL)
            WalkControl(root, 0);
        DisposeWindow(window);
    }
    DisposeNibReference(nib);
    return 0;
}
