// UI_Panel: the image-shift pane in the print dialog. It borrows the
// controls of the NIB window "ImageShift", keeps them in step with the model,
// draws the front and back page pictures with their move arrows, and edits
// the four offsets by typing, pasting, arrows with auto-repeat and steppers.
#ifndef NUV_IMAGESHIFT_UI_PANEL_H
#define NUV_IMAGESHIFT_UI_PANEL_H

#include <Carbon/Carbon.h>

class ImageShiftData;

// Control identifiers of the pane (signature 'ImSh').
enum {
    kImageShiftSignature = 'ImSh',
    kAlignBoxID = 4201,
    kUnitsGroupID = 4202,
    kFrontXFieldID = 4203,
    kFrontYFieldID = 4204,
    kBackXFieldID = 4205,
    kBackYFieldID = 4206,
    kFrontXStepperID = 4207,
    kFrontYStepperID = 4208,
    kBackXStepperID = 4209,
    kBackYStepperID = 4210,
    kFrontPictureID = 4211,
    kBackPictureID = 4212,
    kFrontUpArrowID = 4213,
    kFrontDownArrowID = 4214,
    kFrontLeftArrowID = 4215,
    kFrontRightArrowID = 4216,
    kBackUpArrowID = 4217,
    kBackDownArrowID = 4218,
    kBackLeftArrowID = 4219,
    kBackRightArrowID = 4220,
    kFrontLabelID = 4221,
    kBackLabelID = 4222,
    kDefaultsButtonID = 4223,
    kUnitsLabelID = 4224,
    kEnableBoxID = 4225,
    kFrontRangeMinID = 4226,
    kFrontRangeMaxID = 4227,
    kBackRangeMinID = 4228,
    kBackRangeMaxID = 4229
};

// Sides and directions of a move.
enum {
    kFrontSide = 1,
    kBackSide = 2
};
enum {
    kMoveUp = 1,
    kMoveDown = 2,
    kMoveLeft = 3,
    kMoveRight = 4
};

class UI_Panel;

// What one held arrow repeats.
struct ImageShiftRepeat {
    UI_Panel* mPane;
    int mSide;
    int mDirection;
    ControlRef mField;
    EventLoopTimerRef mTimer;
};

class UI_Panel {
public:
    UI_Panel(OpaqueIBNibRef* nib, OpaqueControlRef* parentUserPane, ImageShiftData* model, __CFBundle* bundle);
    virtual ~UI_Panel();

    bool Built() const { return mBuilt; }
    OSStatus LastStatus() const { return mLastStatus; }

    void BuildUI(OpaqueIBNibRef* nib);
    bool MergeEmbedUI(OpaqueWindowPtr* nibWindow, OpaqueControlRef* parentUserPane, Rect& bounds);
    void CacheOneControl(OpaqueControlRef* control);
    void LocalizeRadioGroup(OpaqueControlRef* group);

    void SetInitialValues();
    OSStatus ResetUIFromCurrentData();
    OSStatus ResetUI(ImageShiftData* model);

    void Show();
    void Hide();
    void SetIconsSEFOrLEF(bool portrait) { mPortrait = portrait; }

    void DrawTiffImages();
    void ShowOnePageIcon(__CFString const* name, OpaqueControlRef* picture);
    void ArrangeArrows();

    void EnableFrontPageControls();
    void DisableFrontPageControls();
    void EnableBackPageControls();
    void DisableBackPageControls();
    void EnableAlignUnitsDefaults();
    void DisableAlignUnitsDefaults();

    static OSStatus EventHandler(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event, void* pane);
    long GetIndexOfControl(OpaqueControlRef* control);

    // Editing.
    OSStatus ProcessControlHit(OpaqueEventRef* event, OpaqueControlRef* control);
    OSStatus ProcessControlClick(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event, OpaqueControlRef* control);
    OSStatus ProcessControlLoseFocus(OpaqueEventRef* event, OpaqueControlRef* field);
    bool MoveOffset(int side, int direction);
    static void ArrowActionProcPtr(OpaqueControlRef* control, short part);
    static void TimerMouseDownAction(__EventLoopTimer* timer, void* context);
    static ControlKeyFilterResult NumericKeyFilterProcPtr(OpaqueControlRef* control, short* keyCode, short* charCode,
                                                          unsigned short* modifiers);
    void SetTextDoubleValue(double* stored, OpaqueControlRef* control, double value);
    void MultiplyTextField(double* stored, OpaqueControlRef* control, double multiplier, double divisor);
    bool ClampControlWithinLimits(double* stored, OpaqueControlRef* field, int index);
    bool ValidateUISettings(long hitID);
    bool ControlIsWithinLimits(double* value, OpaqueControlRef* field, int index);
    void DoInitialAlignment();
    void ConvertOffsetDisplays(int fromUnits, int toUnits);
    void SetOffsetsToDefaults();
    OSStatus DoPaste(OpaqueControlRef* field);
    void CommitUserChanges();
    void ShowOutOfRangeErr();
    OSStatus HandlePrintHit(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event, OpaqueControlRef* control);
    static double truncDoubleNDecimalPlaces(double value, int places);

    // The cached control of an identifier 4201 to 4229, or NULL.
    ControlRef CachedControl(SInt32 id) const;
    ControlRef FocusedField() const { return mFocusedField; }

private:
    UI_Panel(UI_Panel const&) = delete;
    UI_Panel& operator=(UI_Panel const&) = delete;

    // The offset index of a field (0 to 3), or -1.
    int OffsetIndexOfField(ControlRef control) const;
    // The range-field index (0 to 3) of a field, or -1.
    int RangeIndexOfField(ControlRef control) const;
    bool IsPaneField(ControlRef control) const;
    // The field texts, unit, alignment and flag become the model's.
    void TakeFieldsIntoModel();
    void SetFieldText(ControlRef field, CFStringRef text);
    // The offset field shows the text the job gets for it: its number
    // clamped to the offset's range, with two decimals.
    void ShowJobText(ControlRef field, int index);
    // A new copy of the field's text, or NULL.
    CFStringRef CopyFieldText(ControlRef field);
    void RemoveHandlers();
    void SetControlsEnabled(ControlRef const* controls, int count, bool enabled);

    ImageShiftData* mModel;
    WindowRef mWindow;
    EventHandlerUPP mEventHandlerUPP;
    ControlActionUPP mActionUPP;
    EventHandlerRef mWindowHandler;
    ControlKeyFilterUPP mKeyFilterUPP;
    ControlRef mParentUserPane;

    ControlRef mEnableBox;
    ControlRef mAlignBox;
    ControlRef mUnitsGroup;
    ControlRef mFields[4];
    ControlRef mSteppers[4];
    ControlRef mArrows[8];
    ControlRef mPictures[2];
    ControlRef mFrontLabel;
    ControlRef mBackLabel;
    ControlRef mUnitsLabel;
    ControlRef mRangeFields[4];
    ControlRef mDefaultsButton;

    ControlRef mDefaultButton;
    ControlRef mFocusedField;
    bool mPortrait;
    bool mBuilt;
    CFBundleRef mBundle;
    OSStatus mLastStatus;

    // Handlers on the fields and on the align, units, defaults and enable
    // controls, removed again on Hide.
    EventHandlerRef mControlHandlers[8];
    // The events this pane handled last, with their answers: the same event
    // comes again through each handler on its way from a control up to the
    // window, also after other events were sent while it was handled.
    enum { kSeenEvents = 8 };
    EventRef mSeenEvents[kSeenEvents];
    OSStatus mSeenAnswers[kSeenEvents];
    int mNextSeen;
    // The arrow repeat of the click being tracked, and whether a move of the
    // current tracking has reached a bound (the refusal is shown once).
    ImageShiftRepeat* mRepeat;
    bool mTrackingAtBound;
};

#endif
