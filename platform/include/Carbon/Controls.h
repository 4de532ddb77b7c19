// Controls of the substitute Carbon platform: a tree of controls per window,
// rooted in the window's root control, with identifiers, command ids, kinds,
// bounds (window coordinates), titles, 32-bit values clamped to their
// minimum and maximum, references, visibility, enabling, tagged data (texts,
// selections, key filters and draw procedures among them), action
// procedures for tracking, and the keyboard focus.
#ifndef NUV_CARBON_CONTROLS_H
#define NUV_CARBON_CONTROLS_H

#include <CoreFoundation/CoreFoundation.h>
#include <Carbon/Windows.h>

NUV_EXTERN_C_BEGIN

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef ControlHandle;
typedef ControlRef HIViewRef;
typedef struct OpaqueMenuRef* MenuRef;

struct ControlID {
    OSType signature;
    SInt32 id;
};
typedef struct ControlID ControlID;

struct ControlKind {
    OSType signature;
    OSType kind;
};
typedef struct ControlKind ControlKind;

typedef SInt16 ControlPartCode;
enum {
    kControlNoPart = 0,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlEditTextPart = 5,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
    kControlFocusPrevPart = -2
};

enum { kControlKindSignatureApple = 'appl' };
enum {
    kControlKindRoot = 'root',
    kControlKindPushButton = 'push',
    kControlKindCheckBox = 'cbox',
    kControlKindRadioButton = 'rdio',
    kControlKindRadioGroup = 'rgrp',
    kControlKindPopupButton = 'popb',
    kControlKindEditUnicodeText = 'eutx',
    kControlKindStaticText = 'stxt',
    kControlKindLittleArrows = 'larr',
    kControlKindBevelButton = 'bevl',
    kControlKindUserPane = 'upan',
    kControlKindGroupBox = 'grpb',
    kControlKindSeparator = 'sepa',
    kControlKindChasingArrows = 'carr'
};

// Features of a user pane.
enum {
    kControlSupportsEmbedding = (1u << 1),
    kControlSupportsFocus = (1u << 2),
    kControlGetsFocusOnClick = (1u << 8)
};

enum {
    kControlCheckBoxUncheckedValue = 0,
    kControlCheckBoxCheckedValue = 1,
    kControlCheckBoxMixedValue = 2,
    kControlRadioButtonUncheckedValue = 0,
    kControlRadioButtonCheckedValue = 1,
    kControlRadioButtonMixedValue = 2
};

// Control data tags. Any tag can be set and read back as bytes; the tags
// below have a meaning the toolbox knows.
typedef UInt32 ControlDataTag;
enum {
    kControlEntireControl = 0,
    kControlFontStyleTag = 'font',
    // Static and edit texts: the text as bytes in the application text
    // encoding ('text') or as a CFStringRef ('cfst'; reading gives a new
    // reference the caller releases).
    kControlEditTextTextTag = 'text',
    kControlEditTextCFStringTag = 'cfst',
    kControlStaticTextTextTag = 'text',
    kControlStaticTextCFStringTag = 'cfst',
    // Static texts, read only: the height (SInt16) the text takes wrapped
    // to the control's width, its lines times the line height.
    kControlStaticTextTextHeightTag = 'thei',
    // Edit texts: the selection (ControlEditTextSelectionRec) and the key
    // filter (ControlKeyFilterUPP).
    kControlEditTextSelectionTag = 'sele',
    kControlEditTextKeyFilterTag = 'fltr',
    // User panes: the draw procedure (ControlUserPaneDrawUPP).
    kControlUserPaneDrawProcTag = 'draw'
};

// Selection of an edit text in UTF-16 units; start == end is the caret.
struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};
typedef struct ControlEditTextSelectionRec ControlEditTextSelectionRec;

#ifndef NUV_EVENTMODIFIERS_DEFINED
#define NUV_EVENTMODIFIERS_DEFINED
typedef UInt16 EventModifiers;
#endif

// Key filters see each key that reaches an edit text with the focus, and
// may change the codes; a blocked key does not reach the text.
typedef SInt16 ControlKeyFilterResult;
enum {
    kControlKeyFilterBlockKey = 0,
    kControlKeyFilterPassKey = 1
};
typedef ControlKeyFilterResult (*ControlKeyFilterProcPtr)(ControlRef theControl, SInt16* keyCode, SInt16* charCode,
                                                          EventModifiers* modifiers);
typedef ControlKeyFilterProcPtr ControlKeyFilterUPP;

// Called with the part while the toolbox tracks a click on the control.
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;

// A user pane's drawing, called by Draw1Control with the window's port set.
typedef void (*ControlUserPaneDrawProcPtr)(ControlRef control, SInt16 part);
typedef ControlUserPaneDrawProcPtr ControlUserPaneDrawUPP;

typedef ControlPartCode ControlFocusPart;

// The font style record and the flags that say which of its fields count.
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
typedef struct ControlFontStyleRec ControlFontStyleRec;
enum {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
    kControlUseAllMask = 0x00FF,
    kControlAddFontSizeMask = 0x0100
};

// Control Manager statuses.
enum {
    errMessageNotSupported = -30580,
    errDataNotSupported = -30581,
    errControlDoesntSupportFocus = -30582,
    errUnknownControl = -30584,
    errNoRootControl = -30586,
    errRootAlreadyExists = -30587,
    errControlIsNotEmbedder = -30590,
    errDataSizeMismatch = -30591,
    errControlHiddenOrDisabled = -30592,
    errCantEmbedIntoSelf = -30594,
    errCantEmbedRoot = -30595,
    errItemNotControl = -30596,
    controlHandleInvalidErr = -30599
};

// --- creation and the tree ------------------------------------------------

NUV_EXPORT OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
NUV_EXPORT OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
NUV_EXPORT HIViewRef HIViewGetRoot(WindowRef window);

NUV_EXPORT OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
NUV_EXPORT OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
NUV_EXPORT OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                                          Boolean autoToggle, ControlRef* outControl);
NUV_EXPORT OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                                             Boolean autoToggle, ControlRef* outControl);
NUV_EXPORT OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
NUV_EXPORT OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text,
                                            const ControlFontStyleRec* style, ControlRef* outControl);
NUV_EXPORT OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword,
                                                 const ControlFontStyleRec* style, ControlRef* outControl);
NUV_EXPORT OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
NUV_EXPORT OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, Boolean primary,
                                          ControlRef* outControl);
NUV_EXPORT OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
NUV_EXPORT OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
                                              SInt32 maximum, SInt32 increment, ControlRef* outControl);

// Disposes of the control, its sub-controls and their handlers.
NUV_EXPORT void DisposeControl(ControlRef control);

// Moves the control (with its sub-controls) into the container, also from
// another window; the container must accept embedding.
NUV_EXPORT OSStatus EmbedControl(ControlRef control, ControlRef container);
NUV_EXPORT OSStatus GetSuperControl(ControlRef control, ControlRef* outParent);
NUV_EXPORT OSStatus CountSubControls(ControlRef control, UInt16* outCount);
// index counts from 1.
NUV_EXPORT OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSubControl);
NUV_EXPORT WindowRef GetControlOwner(ControlRef control);

// --- identity --------------------------------------------------------------

// Searches the window's tree depth first, from the root control.
NUV_EXPORT OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
NUV_EXPORT OSStatus SetControlID(ControlRef control, const ControlID* id);
NUV_EXPORT OSStatus GetControlID(ControlRef control, ControlID* outID);
NUV_EXPORT OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
NUV_EXPORT OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
NUV_EXPORT OSStatus GetControlKind(ControlRef control, ControlKind* outKind);

// --- geometry --------------------------------------------------------------

NUV_EXPORT Rect* GetControlBounds(ControlRef control, Rect* outBounds);
NUV_EXPORT void SetControlBounds(ControlRef control, const Rect* bounds);
// Moves the top-left corner to (h, v); sub-controls move with it.
NUV_EXPORT void MoveControl(ControlRef control, SInt16 h, SInt16 v);
NUV_EXPORT void SizeControl(ControlRef control, SInt16 width, SInt16 height);

// --- titles ----------------------------------------------------------------

NUV_EXPORT OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
NUV_EXPORT OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
// The title as a length-prefixed string in the application text encoding.
NUV_EXPORT void SetControlTitle(ControlRef control, ConstStr255Param title);
NUV_EXPORT void GetControlTitle(ControlRef control, Str255 title);

// --- values ----------------------------------------------------------------

NUV_EXPORT void SetControl32BitValue(ControlRef control, SInt32 value);
NUV_EXPORT SInt32 GetControl32BitValue(ControlRef control);
NUV_EXPORT void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
NUV_EXPORT SInt32 GetControl32BitMinimum(ControlRef control);
NUV_EXPORT void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
NUV_EXPORT SInt32 GetControl32BitMaximum(ControlRef control);
NUV_EXPORT void SetControlValue(ControlRef control, SInt16 value);
NUV_EXPORT SInt16 GetControlValue(ControlRef control);
NUV_EXPORT void SetControlMinimum(ControlRef control, SInt16 minimum);
NUV_EXPORT SInt16 GetControlMinimum(ControlRef control);
NUV_EXPORT void SetControlMaximum(ControlRef control, SInt16 maximum);
NUV_EXPORT SInt16 GetControlMaximum(ControlRef control);

// --- reference -------------------------------------------------------------

NUV_EXPORT void SetControlReference(ControlRef control, SRefCon data);
NUV_EXPORT SRefCon GetControlReference(ControlRef control);

// --- visibility, enabling, activation ------------------------------------

NUV_EXPORT OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
// True only when the control and all its embedders are visible.
NUV_EXPORT Boolean IsControlVisible(ControlRef control);
NUV_EXPORT void ShowControl(ControlRef control);
NUV_EXPORT void HideControl(ControlRef control);
NUV_EXPORT OSStatus EnableControl(ControlRef control);
NUV_EXPORT OSStatus DisableControl(ControlRef control);
// True only when the control and all its embedders are enabled.
NUV_EXPORT Boolean IsControlEnabled(ControlRef control);
NUV_EXPORT OSStatus ActivateControl(ControlRef control);
NUV_EXPORT OSStatus DeactivateControl(ControlRef control);
NUV_EXPORT Boolean IsControlActive(ControlRef control);
NUV_EXPORT void Draw1Control(ControlRef control);

// --- window buttons -------------------------------------------------------

NUV_EXPORT OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control);
NUV_EXPORT OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl);
NUV_EXPORT OSStatus SetWindowCancelButton(WindowRef window, ControlRef control);
NUV_EXPORT OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl);

// --- tagged data ------------------------------------------------------------

NUV_EXPORT OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size size, const void* data);
// Reading a tag never set fails with errDataNotSupported, except the font
// style, which reads as an empty record (no flags) until one is set.
NUV_EXPORT OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size bufferSize, void* buffer,
                                Size* outActualSize);
NUV_EXPORT OSErr GetControlDataSize(ControlRef control, ControlPartCode part, ResType tagName, Size* outMaxSize);
NUV_EXPORT OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);

// --- procedures ---------------------------------------------------------------

// The UPP constructors return the procedure itself; disposing does nothing.
NUV_EXPORT ControlKeyFilterUPP NewControlKeyFilterUPP(ControlKeyFilterProcPtr proc);
NUV_EXPORT void DisposeControlKeyFilterUPP(ControlKeyFilterUPP upp);
NUV_EXPORT ControlActionUPP NewControlActionUPP(ControlActionProcPtr proc);
NUV_EXPORT void DisposeControlActionUPP(ControlActionUPP upp);
NUV_EXPORT ControlUserPaneDrawUPP NewControlUserPaneDrawUPP(ControlUserPaneDrawProcPtr proc);
NUV_EXPORT void DisposeControlUserPaneDrawUPP(ControlUserPaneDrawUPP upp);

// The action procedure the toolbox's tracking calls (NULL: none).
NUV_EXPORT void SetControlAction(ControlRef control, ControlActionUPP action);
NUV_EXPORT ControlActionUPP GetControlAction(ControlRef control);

// The highlighted part (0 none, 255 inactive); kept, shown when rendered.
NUV_EXPORT void HiliteControl(ControlRef control, ControlPartCode part);
NUV_EXPORT UInt16 GetControlHilite(ControlRef control);

// --- keyboard focus ---------------------------------------------------------

// Edit texts and user panes made with kControlSupportsFocus take the focus.
// The control losing it gets {'cntl',7} with part kControlFocusNoPart, then
// the control gaining it gets {'cntl',7} with its part (an edit text:
// kControlEditTextPart, whatever part was asked). An edit text gaining the
// focus has all its text selected. Part kControlFocusNoPart clears.
NUV_EXPORT OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part);
NUV_EXPORT OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl);
NUV_EXPORT OSErr ClearKeyboardFocus(WindowRef window);
// Moves the focus to the next (previous) visible, enabled control that takes
// it, in tree order, wrapping around.
NUV_EXPORT OSErr AdvanceKeyboardFocus(WindowRef window);
NUV_EXPORT OSErr ReverseKeyboardFocus(WindowRef window);

NUV_EXTERN_C_END

#endif
