// Internal layout of the headless toolbox: windows, controls, event targets,
// handlers and events, shared by the toolbox and harness sources.
//
// Windows, controls and handlers live on the main thread only. Events are
// reference counted atomically and may be built and posted on any thread.
#ifndef NUV_HITOOLBOX_TOOLBOXINTERNAL_H
#define NUV_HITOOLBOX_TOOLBOXINTERNAL_H

#include <Carbon/Carbon.h>
#include <Harness/HarnessToolbox.h>

#include "hitoolbox/TextMetric.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct OpaqueEventHandlerRef;

struct OpaqueEventTargetRef {
    enum Kind { kApplication, kDispatcher, kWindow, kControl };
    OpaqueEventTargetRef(Kind kind, void* owner);
    ~OpaqueEventTargetRef();

    Kind mKind;
    void* mOwner;  // WindowRef or ControlRef
    // Newest first.
    std::vector<OpaqueEventHandlerRef*> mHandlers;
};

struct OpaqueEventHandlerRef {
    OpaqueEventTargetRef* mTarget;  // NULL once removed
    EventHandlerUPP mProc;
    void* mUserData;
    std::vector<EventTypeSpec> mTypes;
    int mUses;  // 1 while installed, +1 for each dispatch holding it
    bool Wants(EventClass c, EventKind k) const;
};

struct OpaqueEventRef {
    struct Param {
        EventParamType type;
        std::vector<UInt8> bytes;
    };
    std::atomic<long> mCount;
    EventClass mClass;
    EventKind mKind;
    EventTime mTime;
    EventAttributes mAttributes;
    std::mutex mLock;
    std::map<EventParamName, Param> mParams;
    std::atomic<bool> mQueued;
};

// A decoded picture: premultiplied 32-bit ARGB pixels, row after row.
struct NUVImage {
    int mWidth;
    int mHeight;
    std::vector<UInt32> mPixels;
};

// One recorded drawing operation (see HarnessDrawOp).
struct NUVDrawOp {
    UInt32 mOp;
    Rect mRect;
    Point mFrom;
    Point mTo;
    RGBColor mFore;
    RGBColor mBack;
    // The port's back colour was never set: an erase shows the window's
    // own background, as a themed window erases to it.
    bool mWindowBack = false;
    SInt16 mPenWidth;
    SInt16 mPenHeight;
    SInt16 mFont;
    SInt16 mSize;
    SInt16 mFace;
    SInt16 mJust;
    bool mWrap = false;  // a theme text box that wraps its text to the box
    SInt32 mMode;
    ControlRef mControl;
    std::string mText;  // UTF-8
    std::shared_ptr<const NUVImage> mImage;
    std::vector<Point> mPoints;  // polygons
};

struct OpaqueGrafPtr {
    OpaqueWindowPtr* mWindow;
    Point mPen;
    SInt16 mPenWidth;
    SInt16 mPenHeight;
    RGBColor mFore;
    RGBColor mBack;
    bool mBackSet;  // the program chose a back colour
    SInt16 mFont;
    SInt16 mSize;
    SInt16 mFace;
    std::vector<NUVDrawOp> mOps;
    UInt32 mDropped;  // operations dropped to keep the record bounded
};

// One text as the window's last rendering painted it (see
// HarnessRenderedText).
struct NUVRenderedText {
    OpaqueControlRef* mControl;  // NULL for the port's own drawing
    Rect mBox;                   // the room it was given (it is clipped to it)
    Rect mExtent;                // where it was painted, one line high
    SInt16 mMeasured;            // its width by the platform's metric
    SInt16 mDrawn;               // the advance as painted, in device pixels
    SInt16 mSize;
    std::string mText;           // UTF-8
};

struct OpaqueControlRef {
    OpaqueWindowPtr* mWindow;
    OpaqueControlRef* mParent;
    std::vector<OpaqueControlRef*> mChildren;
    ControlID mID;
    UInt32 mCommand;
    OSType mKind;
    UInt32 mFeatures;
    Rect mBounds;
    CFStringRef mTitle;  // never NULL
    CFStringRef mText;   // static and edit text; never NULL
    SInt32 mValue;
    SInt32 mMinimum;
    SInt32 mMaximum;
    SRefCon mReference;
    bool mVisible;
    bool mEnabled;
    bool mActive;
    bool mAutoToggle;
    OpaqueEventTargetRef* mTarget;
    std::map<std::pair<ControlPartCode, ResType>, std::vector<UInt8>> mData;
    OpaqueMenuRef* mMenu;  // a popup's menu (one reference held), or NULL
    SInt16 mSelStart;                 // edit text selection, UTF-16 units
    SInt16 mSelEnd;
    ControlKeyFilterUPP mKeyFilter;
    ControlActionUPP mAction;
    ControlUserPaneDrawUPP mDrawProc;
    UInt16 mHilite;
};

struct OpaqueMenuRef {
    struct Item {
        CFStringRef mText;  // never NULL
        bool mEnabled;
        bool mChecked;
        MenuCommand mCommand;
    };
    MenuID mID;
    CFStringRef mTitle;  // never NULL
    bool mEnabled;       // the whole menu
    long mRefs;
    std::vector<Item> mItems;
    std::vector<OpaqueControlRef*> mPopups;  // popups showing this menu
};

struct OpaqueWindowPtr {
    WindowClass mClass;
    WindowAttributes mAttributes;
    CFStringRef mTitle;  // never NULL
    Rect mBounds;        // content, global coordinates
    bool mVisible;
    OpaqueControlRef* mRoot;
    OpaqueControlRef* mDefaultButton;
    OpaqueControlRef* mCancelButton;
    OpaqueEventTargetRef* mTarget;
    OpaqueGrafPtr mPort;
    UInt64 mSelectStamp;
    OpaqueControlRef* mFocus;  // keyboard focus, NULL for none
    UInt64 mFocusStamp;        // when the focus was last given
    OpaqueWindowPtr* mSheetParent;  // a shown sheet's parent
    std::vector<NUVRenderedText> mRendered;  // the texts the last rendering painted
};

// --- shared helpers ---------------------------------------------------------

bool NUVIsMainThread();

bool NUVControlIsLive(ControlRef c);
bool NUVWindowIsLive(WindowRef w);
bool NUVTargetIsLive(EventTargetRef t);
void NUVRegisterTarget(EventTargetRef t);
void NUVUnregisterTarget(EventTargetRef t);

// Every open window, oldest first. The list changes on the main thread
// only, which may read it without a lock; any other thread takes
// NUVWindowListLock() for as long as it looks at the list or at a window it
// found there (NUVWindowIsLive and GetWindowEventTarget do).
const std::vector<OpaqueWindowPtr*>& NUVOpenWindows();
std::mutex& NUVWindowListLock();

// Menus behind popups (main thread). The popup takes a reference to the menu
// (NULL: none) and its limits follow the menu's items.
bool NUVMenuIsLive(MenuRef m);
void NUVSetPopupMenu(ControlRef popup, MenuRef menu);
// The title of the popup's item (NULL when there is none; no new reference).
CFStringRef NUVPopupItemText(ControlRef popup, SInt32 index);

// A new control of the kind in the window, embedded in the root control
// (not in any container when the window has none); NULL without memory.
OpaqueControlRef* NUVNewControl(WindowRef window, OSType kind, const Rect& bounds);
// Keeps the values of a radio group's buttons in step with its value.
void NUVSyncRadioGroup(ControlRef group);
bool NUVControlIsEmbedder(ControlRef c);

// Removes every handler of the target and frees it. A dispatch under way
// keeps the handlers it collected alive and skips the removed ones.
void NUVDisposeTarget(EventTargetRef t);
// The toolbox's own behaviour for an event that no handler consumed (the
// end of every dispatch chain); eventNotHandledErr when there is none.
OSStatus NUVStandardBehaviour(EventTargetRef origin, EventRef event);
// Wakes a pump waiting on the main run loop (thread-safe).
void NUVNotifyMainLoop();

// Sends {'cntl', kind} about the control to it, with the part.
OSStatus NUVSendControlEvent(ControlRef control, EventKind kind, ControlPartCode part);
// The menu item that the next click on the popup chooses, as a person's
// click on a popup opens its menu and picks from it; taken by that click's
// tracking (a handler that consumes the click chooses nothing). NULL clears it.
void NUVSetMenuChoice(ControlRef popup, SInt32 index);
// Sends {'cmds',1} carrying the command to the target.
OSStatus NUVSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes);

// The CF string from UTF-8 (the empty string for NULL).
CFStringRef NUVCFStringFromUTF8(const char* utf8);

// Tagged data the toolbox interprets (texts, selection, key filter, draw
// procedure). True when the tag was taken; the status goes to *outStatus.
bool NUVSetSpecialData(ControlRef c, ControlPartCode part, ResType tag, Size size, const void* data, OSErr* outStatus);
bool NUVGetSpecialData(ControlRef c, ControlPartCode part, ResType tag, Size bufferSize, void* buffer, Size* outActualSize,
                       OSErr* outStatus);
// Forgets the window's focus when it lies in the subtree (no events).
void NUVForgetFocus(WindowRef w, ControlRef subtree);
bool NUVTakesFocus(ControlRef c);
// A key pressed in the window: tab moves the focus, return and enter click
// the default button, escape the cancel button, anything else goes to the
// focused control (through an edit text's key filter).
OSStatus NUVPressKey(WindowRef w, SInt16 charCode, SInt16 keyCode, UniChar character);
// The window the user types into: the one whose focus was given last while
// it still has one, else the frontmost visible window; NULL if none.
WindowRef NUVKeyWindow();
// The toolbox's own answer to a command that reached the end of the chain
// from a control (paste into a focused edit text).
OSStatus NUVStandardCommand(ControlRef c, EventRef event);
// Inserts text at an edit text's selection (no key filter).
void NUVInsertText(ControlRef c, CFStringRef text);

// The scrap's text (UTF-16 or application encoding), a new reference or
// NULL; putting text replaces the scrap with both text flavours.
CFStringRef NUVCopyScrapText();
void NUVPutScrapText(CFStringRef text);

// Standard alerts run so far, oldest first.
struct NUVAlertRecord {
    AlertType type;
    CFStringRef message;
    CFStringRef explanation;  // NULL for none
    DialogItemIndex answer;
    bool scripted;
};
void NUVScriptAlertAnswer(DialogItemIndex answer);
void NUVResetAlerts();
const std::vector<NUVAlertRecord>& NUVAlertRecords();
UInt32 NUVUnscriptedAlertCount();
void NUVSetAlertObserver(void (*observer)(UInt32 index, void* context), void* context);
bool NUVTakeScriptedAlertAnswer(DialogItemIndex* answer);
UInt32 NUVScriptedAnswersLeft();

// Tracking of a click: the harness says how long the part is held; the
// toolbox calls the action procedure per tick while the clock advances.
void NUVSetHoldDuration(EventTime seconds);
// The hold not yet taken by a tracking (0 when none), cleared.
EventTime NUVTakeHoldDuration();
void NUVTrackControl(ControlRef c, ControlPartCode part);
// Fires the timers due at the clock's time, moving the clock to each one's
// fire time, up to `until`; then the clock is `until`.
void NUVRunClockTo(EventTime until);
UInt32 NUVFireDueTimers();
UInt32 NUVTimerCount();
void NUVRemoveAllTimers();

// Drawing.
void NUVInitPort(OpaqueGrafPtr* port, OpaqueWindowPtr* window);
// Forgets the port if it is the current one (its window goes away).
void NUVForgetPort(GrafPtr port);
// A new operation carrying the current port's pen, colours and text state.
NUVDrawOp NUVMakeOp(GrafPtr port, UInt32 op);
void NUVRecordOp(GrafPtr port, NUVDrawOp op);
GrafPtr NUVCurrentPort();
bool NUVPortIsLive(GrafPtr port);
// The port a Core Graphics context draws into (NULL for none).
GrafPtr NUVContextPort(CGContextRef context);
// UTF-8 of a CF string.
std::string NUVUTF8(CFStringRef s);
// Copies the UTF-8 text into the buffer, NUL-terminated, cut at a character
// boundary when it does not fit.
void NUVCopyUTF8(const std::string& text, char* out, size_t size);
// Pictures: a TIFF or PNG from its bytes (NULL when it is neither or
// damaged); a whole file (fnfErr, ioErr).
std::shared_ptr<NUVImage> NUVDecodePicture(const std::vector<UInt8>& bytes);
std::shared_ptr<NUVImage> NUVDecodePNG(const std::vector<UInt8>& bytes);
OSErr NUVReadFile(const char* path, std::vector<UInt8>* out);
// The toolbox's answer to a failed posixfiles::ReadRegularFile (an errno
// value): tooLarge for a file beyond the reader's bound, memFullErr, ioErr
// for a failed read, fnfErr for anything else (no such file, or no regular
// file: refused unopened).
OSErr NUVReadFailure(int error, OSErr tooLarge);
// Where a text is shown: the text, the box it is drawn in and clipped to
// (window coordinates), its size and face, its lines with their widths by
// the metric (the widest as mWidth, all of them mHeight high), the first
// line's baseline (each next one a line lower) and the justification
// (teFlushLeft, teCenter, teFlushRight), by which each line is placed.
struct NUVTextLayout {
    std::string mText;
    Rect mBox;
    SInt16 mSize;
    bool mBold;
    SInt16 mWidth;
    SInt16 mHeight;
    SInt16 mBaseline;
    SInt16 mJust;
    bool mTopAligned;  // the lines start at the top of the box, else they are centred in it
    std::vector<NUVTextLine> mLines;
};
// Lays the text out in the box: one line, or lines wrapped to the box's
// width.
void NUVLayOutText(const std::string& text, const Rect& box, SInt16 size, bool bold, SInt16 just, bool topAligned,
                   bool wrap, NUVTextLayout& out);
// Where a control shows its text; false for a control that shows none.
bool NUVControlTextLayout(ControlRef c, NUVTextLayout& out);
// The text size of a control: its font style record's, else 13; and
// whether its face is bold (the bold face, or the small bold meta font).
SInt16 NUVControlTextSize(ControlRef c);
bool NUVControlTextIsBold(ControlRef c);
// The theme fonts drawn in the bold face.
bool NUVThemeFontIsBold(ThemeFontID font);
// Paints the window (recorded drawing, then its controls) into a PNG file.
OSStatus NUVRenderWindow(WindowRef w, const char* path);

// Pumping (run loop and main queue), used by the harness.
UInt32 NUVPerformSignalledSources();
UInt32 NUVDispatchQueuedEvents();
void NUVWaitForActivity(double seconds);
UInt32 NUVDroppedEventCount();
void NUVAdvanceClock(EventTime seconds);
void NUVSetClockTime(EventTime when);
UInt32 NUVBeepCount(bool reset);
void NUVSetSystemVersion(SInt32 version);
OSStatus NUVCreateNibReferenceFromPath(const std::string& path, IBNibRef* outNibRef);

#endif
