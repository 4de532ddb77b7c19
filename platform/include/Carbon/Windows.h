// Windows of the substitute Carbon platform (headless: a window is its content
// rectangle, its class, title, visibility and root control).
#ifndef NUV_CARBON_WINDOWS_H
#define NUV_CARBON_WINDOWS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/QuickDraw.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;

// Application reference values (window and control references) are
// pointer-sized, so a C++ object can be kept in them.
typedef void* SRefCon;
typedef void* URefCon;

typedef UInt32 WindowClass;
enum {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kSimpleWindowClass = 18,
    kDrawerWindowClass = 20
};

typedef UInt32 WindowAttributes;
enum {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = (1u << 0),
    kWindowCompositingAttribute = (1u << 19),
    kWindowStandardHandlerAttribute = (1u << 25)
};

typedef UInt16 WindowRegionCode;
enum {
    kWindowTitleBarRgn = 0,
    kWindowTitleTextRgn = 1,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
    kWindowOpaqueRgn = 35,
    kWindowGlobalPortRgn = 40
};

enum {
    errInvalidWindowRef = -5600,
    errWindowRegionCodeInvalid = -5604
};

// A new, hidden window whose content has the given global bounds; it has a
// root control from the start.
NUV_EXPORT OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                                    WindowRef* outWindow);
// Disposes of the window, its controls and its handlers.
NUV_EXPORT void DisposeWindow(WindowRef window);
NUV_EXPORT OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);

NUV_EXPORT OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
// A new reference to the title (the caller releases it).
NUV_EXPORT OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);

// Headless windows have no frame: the structure and content regions coincide.
NUV_EXPORT OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* outBounds);
NUV_EXPORT OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds);

// Moves the window so that its content's top-left corner is at the global
// point (`front` is ignored: nothing is stacked).
NUV_EXPORT void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
// The same for the structure's corner (the same rectangle here).
NUV_EXPORT OSStatus MoveWindowStructure(WindowRef window, SInt16 hGlobal, SInt16 vGlobal);

// Sheets: ShowSheetWindow shows the sheet attached to its parent until
// HideSheetWindow. GetSheetWindowParent gives the parent of a shown sheet
// (NULL otherwise); errInvalidWindowRef for a window that is not a sheet.
NUV_EXPORT OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
NUV_EXPORT OSStatus HideSheetWindow(WindowRef sheet);
NUV_EXPORT OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent);

NUV_EXPORT void ShowWindow(WindowRef window);
NUV_EXPORT void HideWindow(WindowRef window);
NUV_EXPORT Boolean IsWindowVisible(WindowRef window);
NUV_EXPORT void SelectWindow(WindowRef window);

NUV_EXPORT CGrafPtr GetWindowPort(WindowRef window);
// The window whose port it is (NULL for none).
NUV_EXPORT WindowRef GetWindowFromPort(CGrafPtr port);
// Marks the rectangle (window coordinates) for redrawing; the port records
// it as an invalidation.
NUV_EXPORT OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
// Draws every visible control of the window (user panes call their draw
// procedures) with the window's port current.
NUV_EXPORT void DrawControls(WindowRef window);

NUV_EXTERN_C_END

#endif
