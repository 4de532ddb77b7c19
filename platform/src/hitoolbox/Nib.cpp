// NIB files: our XML description of windows and their controls (grammar in
// docs/hitoolbox.md). The whole file is read and checked when the reference
// is made, so that a window is either made completely or not at all.
#include "hitoolbox/ToolboxInternal.h"

#include "cf/CFRuntime.h"
#include "posix/RegularFile.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <expat.h>

#include <memory>

namespace {

// The limit also keeps the size within the int that ParseNib hands to XML_Parse.
const long kMaxNibBytes = 4 * 1024 * 1024;
// Counts all open elements, nib and window included, so controls nest at most 30 deep. That also
// bounds the recursion in BuildControl.
const size_t kMaxDepth = 32;

// One control as described, with its nested controls by value. A kind of 0 means that none has
// been given, and the has flags tell an absent number from a written 0.
struct NibControl {
    OSType kind = 0;
    ControlID id = { 0, 0 };
    UInt32 command = 0;
    Rect bounds = { 0, 0, 0, 0 };
    std::string title;
    std::string text;
    bool hasValue = false, hasMin = false, hasMax = false;
    SInt32 value = 0, minimum = 0, maximum = 0;
    bool visible = true;
    bool enabled = true;
    bool isDefault = false;
    bool isCancel = false;
    std::vector<std::string> items;
    std::vector<NibControl> children;
};

// The initial values are what a window gets when the attribute is left out: a document window,
// hidden, without a title. Name and bounds have no such fallback and must be given.
struct NibWindow {
    std::string name;
    WindowClass windowClass = kDocumentWindowClass;
    std::string title;
    Rect bounds = { 0, 0, 0, 0 };
    bool visible = false;
    std::vector<NibControl> controls;
};

// The embedder flag says whether control elements may be nested in this kind. The items of a popup
// are not controls and are checked separately in Start.
struct KindInfo {
    const char* name;
    OSType kind;
    bool embedder;
};

const KindInfo kKinds[] = {
    { "pushbutton", kControlKindPushButton, false },
    { "checkbox", kControlKindCheckBox, false },
    { "radio", kControlKindRadioButton, false },
    { "radiogroup", kControlKindRadioGroup, true },
    { "popup", kControlKindPopupButton, false },
    { "edittext", kControlKindEditUnicodeText, false },
    { "statictext", kControlKindStaticText, false },
    { "littlearrows", kControlKindLittleArrows, false },
    { "bevelbutton", kControlKindBevelButton, false },
    { "userpane", kControlKindUserPane, true },
    { "groupbox", kControlKindGroupBox, true },
    { "separator", kControlKindSeparator, false },
    { "chasingarrows", kControlKindChasingArrows, false },
};

struct ClassInfo {
    const char* name;
    WindowClass windowClass;
};

const ClassInfo kClasses[] = {
    { "alert", kAlertWindowClass },       { "movablealert", kMovableAlertWindowClass },
    { "modal", kModalWindowClass },       { "movablemodal", kMovableModalWindowClass },
    { "floating", kFloatingWindowClass }, { "document", kDocumentWindowClass },
    { "utility", kUtilityWindowClass },   { "help", kHelpWindowClass },
    { "sheet", kSheetWindowClass },       { "toolbar", kToolbarWindowClass },
    { "plain", kPlainWindowClass },       { "overlay", kOverlayWindowClass },
    { "sheetalert", kSheetAlertWindowClass }, { "altplain", kAltPlainWindowClass },
    { "simple", kSimpleWindowClass },     { "drawer", kDrawerWindowClass },
};

const KindInfo* FindKind(const char* name)
{
    for (const KindInfo& k : kKinds) {
        if (strcmp(k.name, name) == 0)
            return &k;
    }
    return NULL;
}

// Used for controls that are already open. Their kind came from this same table, so Start can use
// the result without a NULL check.
const KindInfo* FindKind(OSType kind)
{
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind)
            return &k;
    }
    return NULL;
}

// The first test also keeps out what strtol itself would accept, namely leading blanks and a plus
// sign. On failure, out is left alone.
bool ParseLong(const char* s, long minimum, long maximum, long* out)
{
    // Plain decimal only: an optional minus sign and digits.
    if (!(isdigit((unsigned char)s[0]) || (s[0] == '-' && isdigit((unsigned char)s[1]))))
        return false;
    // strtol reports overflow only through errno, which it does not clear on success, so it is
    // reset first. The end pointer then rejects trailing characters such as the "px" in "12px".
    errno = 0;
    char* end = NULL;
    long v = strtol(s, &end, 10);
    if (errno != 0 || *end != '\0' || v < minimum || v > maximum)
        return false;
    *out = v;
    return true;
}

bool ParseSInt32(const char* s, SInt32* out)
{
    long v;
    if (!ParseLong(s, INT32_MIN, INT32_MAX, &v))
        return false;
    *out = (SInt32)v;
    return true;
}

// Four characters, first in the most significant byte; spaces count.
bool ParseCode(const char* s, OSType* out)
{
    // The length is in bytes, so a character outside ASCII cannot pass as one of the four.
    if (strlen(s) != 4)
        return false;
    OSType code = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x20 || c > 0x7E)
            return false;
        // Each step moves the earlier characters up a byte: "ok" followed by two spaces becomes
        // 0x6F6B2020.
        code = (code << 8) | c;
    }
    *out = code;
    return true;
}

// "top left bottom right", single spaces, each a 16-bit number, not inverted.
bool ParseBounds(const char* s, Rect* out)
{
    // "10 20 110 220" gives top 10, left 20, bottom 110 and right 220. A doubled space produces an
    // empty part, which ParseLong refuses.
    long v[4];
    const char* p = s;
    for (int i = 0; i < 4; ++i) {
        const char* end = strchr(p, ' ');
        std::string part = end != NULL ? std::string(p, end - p) : std::string(p);
        if (!ParseLong(part.c_str(), SHRT_MIN, SHRT_MAX, &v[i]))
            return false;
        if (i < 3) {
            if (end == NULL)
                return false;
            p = end + 1;
        } else if (end != NULL) {
            // Anything after the fourth number, even a single trailing space, is an error.
            return false;
        }
    }
    // Equal edges pass, so an empty rectangle is allowed.
    if (v[2] < v[0] || v[3] < v[1])
        return false;
    out->top = (short)v[0];
    out->left = (short)v[1];
    out->bottom = (short)v[2];
    out->right = (short)v[3];
    return true;
}

bool ParseBool(const char* s, bool* out)
{
    if (strcmp(s, "true") == 0)
        *out = true;
    else if (strcmp(s, "false") == 0)
        *out = false;
    else
        return false;
    return true;
}

// State of one parse. Expat calls Start and End for each element; mOpen tracks the nesting, while
// mControls points at the open controls, innermost last, with one entry for each 'c' in mOpen. The
// first error sets mFailed, which makes the whole file malformed.
struct Parser {
    XML_Parser mXML;
    bool mFailed = false;
    bool mSawRoot = false;
    std::vector<NibWindow> mWindows;
    // What is open: 'n' nib, 'w' window, 'c' control, 'i' item.
    std::vector<char> mOpen;
    std::vector<NibControl*> mControls;

    void Fail()
    {
        if (!mFailed) {
            mFailed = true;
            // XML_FALSE makes the stop final, so XML_Parse returns an error. Expat may still
            // deliver an end callback after it, which is why Start and End test mFailed.
            XML_StopParser(mXML, XML_FALSE);
        }
    }

    void StartWindow(const char** attrs)
    {
        NibWindow w;
        bool hasBounds = false;
        // Expat passes names and values alternately, ended by a NULL name, hence the step of two.
        for (int i = 0; attrs[i] != NULL; i += 2) {
            const char* name = attrs[i];
            const char* value = attrs[i + 1];
            if (strcmp(name, "name") == 0) {
                w.name = value;
            } else if (strcmp(name, "class") == 0) {
                bool known = false;
                for (const ClassInfo& c : kClasses) {
                    if (strcmp(c.name, value) == 0) {
                        w.windowClass = c.windowClass;
                        known = true;
                    }
                }
                if (!known)
                    return Fail();
            } else if (strcmp(name, "title") == 0) {
                w.title = value;
            } else if (strcmp(name, "bounds") == 0) {
                if (!ParseBounds(value, &w.bounds))
                    return Fail();
                hasBounds = true;
            } else if (strcmp(name, "visible") == 0) {
                if (!ParseBool(value, &w.visible))
                    return Fail();
            } else {
                // Unknown attributes are errors, so a misspelt name is noticed and not silently
                // ignored.
                return Fail();
            }
        }
        if (w.name.empty() || !hasBounds)
            return Fail();
        // Names must be unique within the file, since CreateWindowFromNib finds a window by name
        // alone.
        for (const NibWindow& other : mWindows) {
            if (other.name == w.name)
                return Fail();
        }
        mWindows.push_back(w);
    }

    void StartControl(const char** attrs)
    {
        NibControl c;
        bool hasBounds = false;
        // The kind is found in a pass of its own, because whether "text" is allowed depends on it
        // and attributes may come in any order.
        for (int i = 0; attrs[i] != NULL; i += 2) {
            if (strcmp(attrs[i], "kind") == 0) {
                const KindInfo* k = FindKind(attrs[i + 1]);
                if (k == NULL)
                    return Fail();
                c.kind = k->kind;
            }
        }
        if (c.kind == 0)
            return Fail();
        for (int i = 0; attrs[i] != NULL; i += 2) {
            const char* name = attrs[i];
            const char* value = attrs[i + 1];
            bool ok = true;
            // Nothing to do for "kind", already handled above; the empty branch keeps it from
            // being refused as unknown.
            if (strcmp(name, "kind") == 0) {
            } else if (strcmp(name, "sig") == 0) {
                ok = ParseCode(value, &c.id.signature);
            } else if (strcmp(name, "id") == 0) {
                ok = ParseSInt32(value, &c.id.id);
            } else if (strcmp(name, "command") == 0) {
                ok = ParseCode(value, &c.command);
            } else if (strcmp(name, "bounds") == 0) {
                // Sets both flags from one result: a bad value fails at once, a good one also
                // records that the required bounds were seen.
                ok = hasBounds = ParseBounds(value, &c.bounds);
            } else if (strcmp(name, "title") == 0) {
                c.title = value;
            } else if (strcmp(name, "text") == 0) {
                ok = c.kind == kControlKindStaticText || c.kind == kControlKindEditUnicodeText;
                c.text = value;
            } else if (strcmp(name, "value") == 0) {
                ok = c.hasValue = ParseSInt32(value, &c.value);
            } else if (strcmp(name, "min") == 0) {
                ok = c.hasMin = ParseSInt32(value, &c.minimum);
            } else if (strcmp(name, "max") == 0) {
                ok = c.hasMax = ParseSInt32(value, &c.maximum);
            } else if (strcmp(name, "visible") == 0) {
                ok = ParseBool(value, &c.visible);
            } else if (strcmp(name, "enabled") == 0) {
                ok = ParseBool(value, &c.enabled);
            } else if (strcmp(name, "default") == 0) {
                ok = ParseBool(value, &c.isDefault);
            } else if (strcmp(name, "cancel") == 0) {
                ok = ParseBool(value, &c.isCancel);
            } else {
                ok = false;
            }
            if (!ok)
                return Fail();
        }
        // Only a pair of limits can be checked here. A lone min or max is weighed against the
        // control's other limit in BuildControl.
        if (!hasBounds || (c.hasMin && c.hasMax && c.maximum < c.minimum))
            return Fail();
        std::vector<NibControl>& siblings = mControls.empty() ? mWindows.back().controls : mControls.back()->children;
        siblings.push_back(c);
        // The pointer leads into a vector, so it holds only while that vector does not grow. It is
        // safe to keep because a sibling can be added only after this control has ended and its
        // pointer has been popped.
        mControls.push_back(&siblings.back());
    }

    void StartItem(const char** attrs)
    {
        NibControl* popup = mControls.back();
        std::string title;
        bool hasTitle = false;
        for (int i = 0; attrs[i] != NULL; i += 2) {
            if (strcmp(attrs[i], "title") != 0)
                return Fail();
            title = attrs[i + 1];
            hasTitle = true;
        }
        // An empty title is accepted; a missing one is not.
        if (!hasTitle)
            return Fail();
        popup->items.push_back(title);
    }

    void Start(const char* element, const char** attrs)
    {
        if (mFailed)
            return;
        char parent = mOpen.empty() ? 0 : mOpen.back();
        // Tested before anything is pushed, so at most 32 elements are ever open.
        if (mOpen.size() >= kMaxDepth)
            return Fail();
        if (strcmp(element, "nib") == 0) {
            if (parent != 0 || mSawRoot || attrs[0] != NULL)
                return Fail();
            mSawRoot = true;
            mOpen.push_back('n');
        } else if (strcmp(element, "window") == 0) {
            if (parent != 'n')
                return Fail();
            mOpen.push_back('w');
            StartWindow(attrs);
        } else if (strcmp(element, "control") == 0) {
            if (parent != 'w' && parent != 'c')
                return Fail();
            // With a control as parent, mControls cannot be empty, so back() is valid here and for
            // the item check below.
            if (parent == 'c' && !FindKind(mControls.back()->kind)->embedder)
                return Fail();
            mOpen.push_back('c');
            StartControl(attrs);
        } else if (strcmp(element, "item") == 0) {
            if (parent != 'c' || mControls.back()->kind != kControlKindPopupButton)
                return Fail();
            mOpen.push_back('i');
            StartItem(attrs);
        } else {
            Fail();
        }
    }

    void End()
    {
        // After a failure, mOpen may hold a 'c' whose control was never pushed, and popping
        // mControls would then go wrong.
        if (mFailed || mOpen.empty())
            return;
        if (mOpen.back() == 'c')
            mControls.pop_back();
        mOpen.pop_back();
    }

    // Expat is a C library and needs plain functions; data is the Parser given to XML_SetUserData.
    static void XMLCALL OnStart(void* data, const char* element, const char** attrs)
    {
        static_cast<Parser*>(data)->Start(element, attrs);
    }
    static void XMLCALL OnEnd(void* data, const char*)
    {
        static_cast<Parser*>(data)->End();
    }
    // Document types and entity declarations have no place in a NIB; refusing
    // them keeps entity expansion out of reach.
    static void XMLCALL OnDoctype(void* data, const char*, const char*, const char*, int)
    {
        static_cast<Parser*>(data)->Fail();
    }
    static void XMLCALL OnEntity(void* data, const char*, int, const char*, int, const char*, const char*, const char*,
                                 const char*)
    {
        static_cast<Parser*>(data)->Fail();
    }
};

}  // namespace

// Declared outside the unnamed namespace because it is the type behind the public IBNibRef. It
// holds descriptions that have passed all of Parser's checks.
struct OpaqueIBNibRef {
    std::vector<NibWindow> mWindows;
};

namespace {

OSStatus ParseNib(const std::string& bytes, std::vector<NibWindow>* windows)
{
    Parser parser;
    // Naming the encoding overrides whatever the XML declaration in the file says.
    parser.mXML = XML_ParserCreate("UTF-8");
    if (parser.mXML == NULL)
        return memFullErr;
    XML_SetUserData(parser.mXML, &parser);
    // No handler is set for character data, so text between the elements is ignored.
    XML_SetElementHandler(parser.mXML, Parser::OnStart, Parser::OnEnd);
    XML_SetStartDoctypeDeclHandler(parser.mXML, Parser::OnDoctype);
    XML_SetEntityDeclHandler(parser.mXML, Parser::OnEntity);
    // The whole file goes in as one final piece, so an element left open at the end is an error.
    XML_Status status = XML_Parse(parser.mXML, bytes.data(), (int)bytes.size(), XML_TRUE);
    XML_ParserFree(parser.mXML);
    if (status != XML_STATUS_OK || parser.mFailed || !parser.mSawRoot)
        return kIBCarbonRuntimeMalformedNib;
    // Reached only after full success; a failed parse leaves the caller's vector untouched.
    windows->swap(parser.mWindows);
    return noErr;
}

CFStringRef StringFromUTF8(const std::string& utf8)
{
    return NUVCFStringFromUTF8(utf8.c_str());
}

// Makes one control and, by recursion, those inside it. The order matters: the children must exist
// before the limits are set, and the limits before the value.
void BuildControl(WindowRef window, ControlRef container, const NibControl& d)
{
    ControlRef c = NUVNewControl(window, d.kind, d.bounds);
    // The kind table lets a user pane hold controls, so it is marked as an embedder before the
    // recursion below embeds any.
    if (d.kind == kControlKindUserPane)
        c->mFeatures = kControlSupportsEmbedding;
    EmbedControl(c, container);
    c->mID = d.id;
    c->mCommand = d.command;
    if (!d.title.empty()) {
        CFStringRef s = StringFromUTF8(d.title);
        SetControlTitleWithCFString(c, s);
        CFRelease(s);
    }
    if (!d.text.empty()) {
        // The control owns its text, so the old reference is released and the new string is kept
        // without a further retain.
        CFRelease(c->mText);
        c->mText = StringFromUTF8(d.text);
    }
    if (d.kind == kControlKindPopupButton) {
        MenuRef menu = NULL;
        if (CreateNewMenu(0, 0, &menu) == noErr) {
            // The items go in before the menu is attached, so the popup is updated once for the
            // full count and not for every item.
            for (const std::string& item : d.items) {
                CFStringRef s = StringFromUTF8(item);
                AppendMenuItemTextWithCFString(menu, s, 0, 0, NULL);
                CFRelease(s);
            }
            NUVSetPopupMenu(c, menu);
            // CreateNewMenu gave one reference and NUVSetPopupMenu added another; dropping the
            // first leaves the popup as sole owner.
            ReleaseMenu(menu);
        }
    }
    for (const NibControl& child : d.children)
        BuildControl(window, c, child);

    // Limits come from the kind and the contents, then from the NIB; the
    // value is clamped into them.
    if (d.kind == kControlKindPopupButton)
        c->mMaximum = (SInt32)d.items.size();
    // A radio group counts the children just built: with three buttons its maximum is 3, unless
    // the NIB gives another.
    if (d.kind == kControlKindRadioGroup)
        c->mMaximum = (SInt32)c->mChildren.size();
    if (d.hasMin)
        c->mMinimum = d.minimum;
    if (d.hasMax)
        c->mMaximum = d.maximum;
    // A lone limit can cross the other one: a popup with 3 items and min 5 would have maximum 3,
    // which is raised to 5.
    if (c->mMaximum < c->mMinimum)
        c->mMaximum = c->mMinimum;
    // Without a value in the NIB, the current one is set again, so that it too is fitted to the
    // new limits.
    SetControl32BitValue(c, d.hasValue ? d.value : c->mValue);

    c->mVisible = d.visible;
    c->mEnabled = d.enabled;
    // If several controls are marked, the last assignment stands. Children are built first, so a
    // marked container replaces a marked child.
    if (d.isDefault)
        window->mDefaultButton = c;
    if (d.isCancel)
        window->mCancelButton = c;
}

}  // namespace

OSStatus NUVCreateNibReferenceFromPath(const std::string& path, IBNibRef* outNibRef)
{
    if (outNibRef == NULL)
        return paramErr;
    *outNibRef = NULL;
    // Only a regular file is read: a FIFO or a device named here is refused
    // unopened, as a file that is not there.
    std::string bytes;
    int error = posixfiles::ReadRegularFile(path, bytes, (size_t)kMaxNibBytes);
    if (error != 0)
        return NUVReadFailure(error, (OSErr)kIBCarbonRuntimeMalformedNib);
    std::unique_ptr<OpaqueIBNibRef> nib(new OpaqueIBNibRef);
    // On a parse error the unique_ptr deletes the half-made reference, and the caller's pointer
    // stays NULL.
    OSStatus status = ParseNib(bytes, &nib->mWindows);
    if (status != noErr)
        return status;
    *outNibRef = nib.release();
    return noErr;
}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNibRef)
{
    // Cleared before the arguments are checked, so the caller sees NULL on the error returns as
    // well.
    if (outNibRef != NULL)
        *outNibRef = NULL;
    if (bundle == NULL || nibName == NULL || outNibRef == NULL)
        return paramErr;
    CFURLRef url = CFBundleCopyResourceURL(bundle, nibName, CFSTR("nib"), NULL);
    if (url == NULL)
        return fnfErr;
    char path[PATH_MAX];
    Boolean ok = CFURLGetFileSystemRepresentation(url, true, (UInt8*)path, sizeof(path));
    // Released before the result is tested, so both outcomes give the URL back.
    CFRelease(url);
    if (!ok)
        return fnfErr;
    return NUVCreateNibReferenceFromPath(path, outNibRef);
}

// A NULL reference is accepted, since deleting NULL does nothing.
void DisposeNibReference(IBNibRef nibRef)
{
    delete nibRef;
}

OSStatus CreateWindowFromNib(IBNibRef nibRef, CFStringRef windowName, WindowRef* outWindow)
{
    if (outWindow != NULL)
        *outWindow = NULL;
    if (nibRef == NULL || windowName == NULL || outWindow == NULL)
        return paramErr;
    // Names are compared as exact UTF-8 bytes, so case matters.
    std::string name = NUVCFStringToUTF8(windowName);
    const NibWindow* found = NULL;
    for (const NibWindow& w : nibRef->mWindows) {
        if (w.name == name)
            found = &w;
    }
    // Nothing has been created yet at this point, so there is nothing to undo.
    if (found == NULL)
        return kIBCarbonRuntimeCantFindObject;
    WindowRef window = NULL;
    OSStatus status = CreateNewWindow(found->windowClass, kWindowStandardHandlerAttribute, &found->bounds, &window);
    if (status != noErr)
        return status;
    CFStringRef title = StringFromUTF8(found->title);
    SetWindowTitleWithCFString(window, title);
    CFRelease(title);
    // Top-level controls go into the window's root control, in file order; BuildControl adds the
    // nested ones.
    for (const NibControl& c : found->controls)
        BuildControl(window, window->mRoot, c);
    // Showing comes last, when title and controls are in place, so a half-built window is not
    // shown.
    if (found->visible)
        ShowWindow(window);
    *outWindow = window;
    return noErr;
}
