// HarnessToolbox: how tests and the host play the user and the machine on
// the headless toolbox. Everything here runs on the main thread (the thread
// that loaded the platform), except where a function says otherwise.
#ifndef NUV_HARNESS_HARNESSTOOLBOX_H
#define NUV_HARNESS_HARNESSTOOLBOX_H

#include <Carbon/Carbon.h>

NUV_EXTERN_C_BEGIN

// --- finding things --------------------------------------------------------

// The control with that signature and id in the window (depth first), or NULL.
NUV_EXPORT ControlRef HarnessFindControl(WindowRef window, OSType signature, SInt32 id);
// The same search over every open window, newest window first; the window
// that holds the control goes to outWindow (may be NULL).
NUV_EXPORT ControlRef HarnessFindControlAnywhere(OSType signature, SInt32 id, WindowRef* outWindow);
// Open windows, oldest first. Fills at most `capacity` entries of `windows`
// (may be NULL) and returns how many windows there are.
NUV_EXPORT UInt32 HarnessGetOpenWindows(WindowRef* windows, UInt32 capacity, Boolean visibleOnly);
// The window with that title (the first, oldest first), or NULL.
NUV_EXPORT WindowRef HarnessFindWindowByTitle(CFStringRef title);

// Opens a NIB file by its path, as CreateNibReferenceWithCFBundle would.
NUV_EXPORT OSStatus HarnessCreateNibReferenceFromFile(const char* path, IBNibRef* outNibRef);

// --- playing the user ------------------------------------------------------

// Clicks the control as a user would: {'cntl',13} to the control, and unless
// a handler consumes it, the toolbox's tracking (a check box toggles, a radio
// button turns on and within a radio group becomes the group's choice), then
// {'cntl',1} to the control (the group, for a radio button in a group), then
// {'cmds',1} with its command id (when not 0). Returns the click's answer,
// or errControlHiddenOrDisabled when the control is not visible or enabled
// (nothing is sent), or controlHandleInvalidErr.
NUV_EXPORT OSStatus HarnessClickControl(ControlRef control);
// The same with the part clicked (for example kControlUpButtonPart).
NUV_EXPORT OSStatus HarnessClickControlPart(ControlRef control, ControlPartCode part);
// Chooses item `index` (from 1) as a person does: for a radio group clicks
// its index-th sub-control; for a popup button clicks it ({'cntl',13} with
// kControlMenuPart, so that handlers see the click), and unless a handler
// consumes the click the tracking is the menu: the value becomes index, the
// hit follows, then {'cmds',1} as the menu sends it: HICommand
// {kHICommandFromMenu, the item's command id or else the popup's own (also
// 0), {the menu, index}}. Returns the click's answer. paramErr for an index
// out of range or another kind of control; errControlHiddenOrDisabled for a
// popup (or an item of its menu) that is hidden or disabled (nothing sent).
NUV_EXPORT OSStatus HarnessSelectItem(ControlRef control, SInt32 index);
// Sends {'cmds',1} with an HICommand {attributes, commandID} to the target
// (the dispatch walks up from there). Returns the event's answer.
NUV_EXPORT OSStatus HarnessSendCommand(EventTargetRef target, UInt32 commandID, UInt32 attributes);

// Gives the field the keyboard focus (SetKeyboardFocus: the focus events,
// all its text selected). errControlHiddenOrDisabled when the field is not
// visible and enabled through its embedders.
NUV_EXPORT OSStatus HarnessFocusControl(ControlRef field);
// Types UTF-8 text key by key. With a field: focuses it first unless it has
// the focus, then types into it; with NULL: types into the key window (see
// HarnessPressKey). Each key goes through the field's key filter; tab,
// return, enter and escape act as keys (HarnessPressKey).
NUV_EXPORT OSStatus HarnessTypeText(ControlRef field, const char* utf8);
// One key in the window (NULL: the window whose focus was given last while
// it still has one, else the frontmost visible window): tab (9) moves the
// focus on, return (13) and enter (3) click the default button, escape (27)
// the cancel button; any other key goes to the focused field through its
// key filter: backspace 8, forward delete 127, left 28, right 29, up 30
// (start), down 31 (end), printable characters replace the selection.
// errInvalidWindowRef without a window; eventNotHandledErr when no field
// has the focus.
NUV_EXPORT OSStatus HarnessPressKey(WindowRef window, SInt16 charCode);
// The character code of a key name: "tab", "return", "enter", "escape",
// "backspace" (or "delete"), "forwarddelete", "left", "right", "up", "down",
// "home", "end", "space", or a single ASCII character; -1 for anything else.
NUV_EXPORT SInt16 HarnessKeyCharCode(const char* name);
// Puts the UTF-8 text on the scrap (both text flavours) and sends the paste
// command 'past' as the Edit menu would: to the key window's focused
// control, from where it walks up to its window and the application (an
// edit text pastes at its selection when no handler takes the command);
// without a focused field, to the key window; without a window, to the
// application. Returns the command's answer.
NUV_EXPORT OSStatus HarnessPaste(const char* utf8);
// Clicks the part and holds it for `seconds` of virtual time: the toolbox's
// tracking calls the control's action procedure at once and then every
// tenth of a second while held (ceil(seconds / 0.1) calls, at least one),
// advancing the clock, so timers fire in between; the clock ends `seconds`
// later, also when a handler consumed the click. Then the hit and the
// command, as for a click.
NUV_EXPORT OSStatus HarnessHoldControlPart(ControlRef control, ControlPartCode part, EventTime seconds);

// --- pumping ---------------------------------------------------------------

typedef Boolean (*HarnessConditionProc)(void* context);

// Pumping happens on the main thread only; called elsewhere the pump does
// nothing (HarnessPumpOnce returns 0, HarnessPumpUntil false unless the
// condition already holds).
//
// Delivers what is pending now: fires the timers due at the clock's time,
// performs every signalled source of the main run loop, then dispatches the
// events queued at this moment. Returns how
// many sources and events it handled.
NUV_EXPORT UInt32 HarnessPumpOnce(void);
// Pumps until condition(context) is true (checked first, then after each
// pass) or `seconds` of real time have passed, sleeping in between until a
// post or a wake-up. A NULL condition pumps for the whole time. Returns
// whether the condition held.
NUV_EXPORT Boolean HarnessPumpUntil(HarnessConditionProc condition, void* context, double seconds);
// Events dropped because their post target was disposed while they waited.
NUV_EXPORT UInt32 HarnessDroppedEventCount(void);

// --- the machine -------------------------------------------------------------

// The virtual clock of GetCurrentEventTime (starts at 1000 seconds).
// Advancing it fires the event-loop timers due on the way, in order.
NUV_EXPORT EventTime HarnessGetClock(void);
NUV_EXPORT void HarnessAdvanceClock(EventTime seconds);

// Event-loop timers installed, and removing them all (between tests: a
// timer left by a failed test would fire into freed data later).
NUV_EXPORT UInt32 HarnessTimerCount(void);
NUV_EXPORT void HarnessRemoveAllTimers(void);

// System beeps since the last take.
NUV_EXPORT UInt32 HarnessBeepCount(void);
NUV_EXPORT UInt32 HarnessTakeBeepCount(void);

// --- alerts ----------------------------------------------------------------------

// Queues the answer (the button index, kAlertStdAlertOKButton = 1, Cancel 2,
// Other 3) the next standard alert returns. An alert with no answer left is
// recorded as an error (HarnessUnscriptedAlertCount, a line on stderr) and
// answers OK.
NUV_EXPORT void HarnessScriptAlertAnswer(DialogItemIndex answer);
// Answers still queued.
NUV_EXPORT UInt32 HarnessScriptedAnswersLeft(void);
// Alerts run since the last reset, oldest first.
NUV_EXPORT UInt32 HarnessAlertCount(void);
// The alert's type, answer and whether the answer was scripted; false for an
// index out of range.
NUV_EXPORT Boolean HarnessGetAlert(UInt32 index, AlertType* outType, DialogItemIndex* outAnswer, Boolean* outScripted);
// New references to the alert's message and explanation (NULL when none or
// out of range).
NUV_EXPORT CFStringRef HarnessCopyAlertMessage(UInt32 index);
NUV_EXPORT CFStringRef HarnessCopyAlertExplanation(UInt32 index);
// The message as UTF-8 into the buffer (truncated to fit, always
// terminated); false for an index out of range.
NUV_EXPORT Boolean HarnessGetAlertMessageUTF8(UInt32 index, char* buffer, UInt32 size);
// Alerts that found no scripted answer.
NUV_EXPORT UInt32 HarnessUnscriptedAlertCount(void);
// Forgets the records, the count and the queued answers.
NUV_EXPORT void HarnessResetAlerts(void);

// --- modal loops -----------------------------------------------------------------

// What the user does inside an application-modal loop, in order: each
// action runs once, in the innermost loop running when its turn comes.
typedef void (*HarnessModalActionProc)(WindowRef modalWindow, void* context);
NUV_EXPORT void HarnessScriptModalAction(HarnessModalActionProc action, void* context);
// An action that sends {'cmds',1} with the command (kHICommandFromControl)
// to the loop's window, as pressing its button would.
NUV_EXPORT void HarnessScriptModalCommand(UInt32 commandID);
// Actions still queued; loops that ran out of them; forgetting both.
NUV_EXPORT UInt32 HarnessScriptedModalActionsLeft(void);
NUV_EXPORT UInt32 HarnessUnscriptedModalLoopCount(void);
NUV_EXPORT void HarnessResetModalScript(void);

// The value Gestalt gives for gestaltSystemVersion (kNUVGestaltSystemVersion
// until set).
NUV_EXPORT void HarnessSetSystemVersion(SInt32 version);

// --- drawing ---------------------------------------------------------------------

// What a window's port recorded, in the order drawn (port coordinates).
enum {
    kHarnessDrawErase = 1,       // EraseRect: rect, backColor
    kHarnessDrawPaint = 2,       // PaintRect: rect, foreColor
    kHarnessDrawFrame = 3,       // FrameRect: rect, foreColor, pen
    kHarnessDrawInvert = 4,      // InvertRect: rect
    kHarnessDrawEraseOval = 5,   // rect, backColor
    kHarnessDrawPaintOval = 6,   // rect, foreColor
    kHarnessDrawFrameOval = 7,   // rect, foreColor, pen
    kHarnessDrawLine = 8,        // LineTo/Line: from, to, foreColor, pen
    kHarnessDrawText = 9,        // DrawString/DrawText: from (baseline start), to (pen after),
                                 // rect (the text's box by the metric), text, font, size, face
    kHarnessDrawTextBox = 10,    // DrawThemeTextBox: rect, text, textFont (theme font id),
                                 // textSize (by the metric), textJust
    kHarnessDrawImage = 11,      // graphics importer or CGContextDrawImage: rect, graphicsMode
    kHarnessDrawInvalidate = 12, // InvalWindowRect: rect
    kHarnessDrawControl = 13,    // Draw1Control/DrawControls: control, rect (its bounds)
    kHarnessDrawPaintPoly = 14,  // PaintPoly: points, rect (their bounds), foreColor
    kHarnessDrawFramePoly = 15,  // FramePoly: points, rect, foreColor, pen
    kHarnessDrawErasePoly = 16   // ErasePoly: points, rect, backColor
};
enum { kHarnessMaxDrawOpPoints = 64 };

struct HarnessDrawOp {
    UInt32 operation;
    Rect rect;
    Point from;
    Point to;
    RGBColor foreColor;
    RGBColor backColor;
    SInt16 penWidth;
    SInt16 penHeight;
    SInt16 textFont;
    SInt16 textSize;
    SInt16 textFace;
    SInt16 textJust;
    SInt32 graphicsMode;
    ControlRef control;
    char text[256];  // UTF-8, cut to fit
    UInt32 pointCount;  // polygons: all their points (only the first 64 copied)
    Point points[kHarnessMaxDrawOpPoints];
};
typedef struct HarnessDrawOp HarnessDrawOp;

// A port keeps at most this many operations; beyond it the oldest half is
// dropped.
enum { kHarnessMaxDrawOps = 100000 };

NUV_EXPORT UInt32 HarnessDrawOpCount(WindowRef window);
// False for an index out of range or a window not open.
NUV_EXPORT Boolean HarnessGetDrawOp(WindowRef window, UInt32 index, HarnessDrawOp* outOp);
NUV_EXPORT void HarnessClearDrawOps(WindowRef window);
// Paints the window to a PNG file of the window's content size: a light
// background, what its port recorded, then its visible controls, drawn
// simply (frames, titles, values, edit texts with their focus, arrows,
// check and radio marks). ioErr when cairo cannot write the file.
NUV_EXPORT OSStatus HarnessRenderWindow(WindowRef window, const char* pngPath);

// noErr when the text face (DejaVu Sans and its bold, loaded by path) is
// there to measure and draw with; fnfErr when not, and then the measuring
// calls answer fnfErr and nothing is rendered.
NUV_EXPORT OSStatus HarnessTextFaceStatus(void);

// The texts the window's last rendering painted, in the order painted: the
// port's recorded texts, then the controls' (a static text that wraps gives
// one per line). Each says what the platform's metric measured and what
// the painter drew, so that a test can see a text condensed, cut or drawn
// with another face than it was measured with.
struct HarnessRenderedText {
    ControlRef control;    // the control whose text it is; NULL for the port's drawing
    Rect box;              // the room the text was given; it is clipped to it
    Rect extent;           // where it was painted: from its start to the end of its
                           // advance, from the line's top to its bottom
    SInt16 measuredWidth;  // its width by the platform's metric
    SInt16 drawnWidth;     // its advance as painted, in pixels of the picture
    SInt16 textSize;
    char text[256];        // UTF-8, cut to fit
};
typedef struct HarnessRenderedText HarnessRenderedText;
NUV_EXPORT UInt32 HarnessRenderedTextCount(WindowRef window);
// False for an index out of range or a window not open.
NUV_EXPORT Boolean HarnessGetRenderedText(WindowRef window, UInt32 index, HarnessRenderedText* outText);

// Disposes of every open window (between tests).
NUV_EXPORT void HarnessDisposeAllWindows(void);

// --- for the print-dialog host: reporting alerts as they are shown ---------------

// Called once for each standard alert, when its answer has been given
// (scripted or not), with the alert's index for HarnessGetAlert and the
// calls beside it. One observer at a time; NULL removes it.
typedef void (*HarnessAlertObserverProc)(UInt32 index, void* context);
NUV_EXPORT void HarnessSetAlertObserver(HarnessAlertObserverProc observer, void* context);
// Takes the next queued alert answer (HarnessScriptAlertAnswer) for an alert
// that is not a standard alert, such as a plug-in's own alert window in a
// modal loop, which the caller answers itself; false when none is queued.
NUV_EXPORT Boolean HarnessTakeScriptedAlertAnswer(DialogItemIndex* outAnswer);

NUV_EXTERN_C_END

#endif
