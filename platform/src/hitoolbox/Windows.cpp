// Windows of the headless toolbox.
#include "hitoolbox/ToolboxInternal.h"

#include <algorithm>

namespace {

// The vector is allocated once and not deleted, so code that still runs during static destruction
// at exit finds it intact. CreateNewWindow appends, so entries stand in creation order.
std::vector<OpaqueWindowPtr*>& Windows()
{
    static std::vector<OpaqueWindowPtr*>* windows = new std::vector<OpaqueWindowPtr*>;
    return *windows;
}

// Counts up on each hidden-to-visible ShowWindow and each SelectWindow, so a larger stamp means a
// more recently raised window. New windows start at 0, below any stamp handed out.
UInt64 gSelectStamp = 0;

bool ValidClass(WindowClass c)
{
    switch (c) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kFloatingWindowClass:
    case kDocumentWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kSheetWindowClass:
    case kToolbarWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetAlertWindowClass:
    case kAltPlainWindowClass:
    case kSimpleWindowClass:
    case kDrawerWindowClass:
        return true;
    default:
        return false;
    }
}

// A window keeps a single rectangle, so the bounds calls check the code and then treat all three
// regions alike.
bool ValidRegion(WindowRegionCode region)
{
    return region == kWindowStructureRgn || region == kWindowContentRgn || region == kWindowGlobalPortRgn;
}

}  // namespace

const std::vector<OpaqueWindowPtr*>& NUVOpenWindows()
{
    return Windows();
}

std::mutex& NUVWindowListLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Compares the address with the list and does not dereference it, so a reference to a disposed
// window can be tested too. The calls below rely on this before they touch a field.
bool NUVWindowIsLive(WindowRef w)
{
    if (w == NULL)
        return false;
    // Only the main thread changes the list; it reads it freely, any other
    // thread (a worker posting to a window) under the lock.
    std::unique_lock<std::mutex> lock(NUVWindowListLock(), std::defer_lock);
    if (!NUVIsMainThread())
        lock.lock();
    const std::vector<OpaqueWindowPtr*>& all = Windows();
    return std::find(all.begin(), all.end(), w) != all.end();
}

// The caller owns the result. NULL text gives an empty string, and so do bytes that are not valid
// UTF-8, for which the first create returns NULL.
CFStringRef NUVCFStringFromUTF8(const char* utf8)
{
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, utf8 != NULL ? utf8 : "", kCFStringEncodingUTF8);
    if (s == NULL)
        s = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    return s;
}

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds, WindowRef* outWindow)
{
    // Cleared before the checks, so a refused call leaves NULL and not a stale reference.
    if (outWindow != NULL)
        *outWindow = NULL;
    if (outWindow == NULL || contentBounds == NULL || !ValidClass(windowClass))
        return paramErr;
    OpaqueWindowPtr* w = new OpaqueWindowPtr;
    w->mClass = windowClass;
    w->mAttributes = attributes;
    w->mTitle = NUVCFStringFromUTF8("");
    w->mBounds = *contentBounds;
    w->mVisible = false;
    w->mRoot = NULL;
    w->mDefaultButton = NULL;
    w->mCancelButton = NULL;
    w->mTarget = new OpaqueEventTargetRef(OpaqueEventTargetRef::kWindow, w);
    NUVInitPort(&w->mPort, w);
    w->mSelectStamp = 0;
    w->mFocus = NULL;
    w->mFocusStamp = 0;
    w->mSheetParent = NULL;
    {
        // The fields are filled in before the window is listed, because another thread can find it
        // as soon as the lock is released.
        std::lock_guard<std::mutex> lock(NUVWindowListLock());
        Windows().push_back(w);
    }
    ControlRef root = NULL;
    CreateRootControl(w, &root);
    *outWindow = w;
    return noErr;
}

// A window that is NULL or no longer listed is ignored. The struct itself is deleted last, since
// every earlier step still reads it.
void DisposeWindow(WindowRef window)
{
    if (!NUVWindowIsLive(window))
        return;
    // The window goes out of the list first, so that nothing finds it while
    // its controls are torn down.
    std::vector<OpaqueWindowPtr*>& all = Windows();
    {
        std::lock_guard<std::mutex> lock(NUVWindowListLock());
        all.erase(std::find(all.begin(), all.end(), window));
    }
    // Sheets attached to this window stay open but lose the link. Otherwise GetSheetWindowParent
    // would hand out a pointer to freed memory.
    for (OpaqueWindowPtr* other : all) {
        if (other->mSheetParent == window)
            other->mSheetParent = NULL;
    }
    if (window->mRoot != NULL)
        DisposeControl(window->mRoot);
    NUVDisposeTarget(window->mTarget);
    NUVForgetPort(&window->mPort);
    CFRelease(window->mTitle);
    delete window;
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (outClass == NULL)
        return paramErr;
    *outClass = window->mClass;
    return noErr;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    // The new title is made before the old one is released, so a failed copy leaves the window
    // with its old title, and passing the window's own title works. NULL sets an empty title.
    CFStringRef copy = title != NULL ? CFStringCreateCopy(kCFAllocatorDefault, title) : NUVCFStringFromUTF8("");
    if (copy == NULL)
        return memFullErr;
    CFRelease(window->mTitle);
    window->mTitle = copy;
    return noErr;
}

// The title comes back retained. The caller must release it, and it stays valid if the window's
// title is later replaced.
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle)
{
    if (outTitle != NULL)
        *outTitle = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (outTitle == NULL)
        return paramErr;
    *outTitle = (CFStringRef)CFRetain(window->mTitle);
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (outBounds == NULL)
        return paramErr;
    if (!ValidRegion(region))
        return errWindowRegionCodeInvalid;
    *outBounds = window->mBounds;
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    // Empty rectangles pass; only inverted ones are refused.
    if (bounds == NULL || bounds->bottom < bounds->top || bounds->right < bounds->left)
        return paramErr;
    if (!ValidRegion(region))
        return errWindowRegionCodeInvalid;
    window->mBounds = *bounds;
    if (window->mRoot != NULL) {
        // The root control covers the window in local coordinates. Bounds of top 40, left 10,
        // bottom 340, right 510 give a root of 0, 0, 300, 500.
        Rect root = { 0, 0, (short)(bounds->bottom - bounds->top), (short)(bounds->right - bounds->left) };
        window->mRoot->mBounds = root;
    }
    return noErr;
}

void ShowWindow(WindowRef window)
{
    if (!NUVWindowIsLive(window))
        return;
    // A window already on screen is neither restamped nor redrawn; SelectWindow is the call that
    // raises it.
    if (window->mVisible)
        return;
    window->mSelectStamp = ++gSelectStamp;
    window->mVisible = true;
    // Coming on screen is the window's update: its content is erased to the
    // window's background, whatever was drawn while it was hidden, and its
    // controls are drawn as they now are (user panes through their draw
    // procedures).
    NUVDrawOp erase = NUVMakeOp(&window->mPort, kHarnessDrawErase);
    erase.mRect.right = (short)(window->mBounds.right - window->mBounds.left);
    erase.mRect.bottom = (short)(window->mBounds.bottom - window->mBounds.top);
    erase.mWindowBack = true;
    // The erase is recorded before DrawControls runs, so the controls land on the fresh background
    // and are not wiped by it.
    NUVRecordOp(&window->mPort, erase);
    DrawControls(window);
}

void HideWindow(WindowRef window)
{
    if (NUVWindowIsLive(window))
        window->mVisible = false;
}

Boolean IsWindowVisible(WindowRef window)
{
    return NUVWindowIsLive(window) && window->mVisible;
}

// Changes the stamp only: a hidden window stays hidden, and nothing is redrawn.
void SelectWindow(WindowRef window)
{
    if (NUVWindowIsLive(window))
        window->mSelectStamp = ++gSelectStamp;
}

// The port is a member of the window, so the pointer is good only until DisposeWindow.
CGrafPtr GetWindowPort(WindowRef window)
{
    return NUVWindowIsLive(window) ? &window->mPort : NULL;
}

// The last argument is ignored, so a move does not change the window's stamp, and the status is
// dropped.
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean)
{
    MoveWindowStructure(window, hGlobal, vGlobal);
}

OSStatus MoveWindowStructure(WindowRef window, SInt16 hGlobal, SInt16 vGlobal)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    Rect& b = window->mBounds;
    // Bottom and right are worked out first because they need the old top and left. With top 40,
    // bottom 340 and a move to 100, bottom becomes 400; setting top first would give 340 and
    // shrink the height to 240. The size is unchanged, so the root control needs no update.
    b.bottom = (short)(vGlobal + (b.bottom - b.top));
    b.right = (short)(hGlobal + (b.right - b.left));
    b.top = vGlobal;
    b.left = hGlobal;
    return noErr;
}

namespace {

// Reads the class directly, so callers test that the window is live first.
bool IsSheet(WindowRef w)
{
    return w->mClass == kSheetWindowClass || w->mClass == kSheetAlertWindowClass;
}

}  // namespace

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent)
{
    if (!NUVWindowIsLive(sheet) || !NUVWindowIsLive(parent) || sheet == parent || !IsSheet(sheet))
        return errInvalidWindowRef;
    // Showing a visible sheet with another parent moves the link, while ShowWindow then returns
    // early without redrawing.
    sheet->mSheetParent = parent;
    ShowWindow(sheet);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet)
{
    if (!NUVWindowIsLive(sheet) || !IsSheet(sheet))
        return errInvalidWindowRef;
    // A plain HideWindow keeps the parent link; only this call drops it along with the visibility.
    sheet->mSheetParent = NULL;
    HideWindow(sheet);
    return noErr;
}

// A sheet that is not attached gives noErr with a NULL parent.
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent)
{
    if (outParent != NULL)
        *outParent = NULL;
    if (!NUVWindowIsLive(sheet) || !IsSheet(sheet))
        return errInvalidWindowRef;
    if (outParent == NULL)
        return paramErr;
    *outParent = sheet->mSheetParent;
    return noErr;
}
