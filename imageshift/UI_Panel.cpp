/*
 * Moves the controls of a nib window into a host user pane, answers their Carbon events and keeps
 * the field texts, the steppers and the model in step. The constructor builds and fills the
 * controls; Show installs the event handlers and Hide takes them away, after copying the field
 * texts into the model. A field shows two decimals while the model's mCurrent holds the unrounded
 * number, so editing code has to decide which of the two it works from. Per-offset arrays share
 * one index order: front X, front Y, back X, back Y. With alignment on, a change on one side is
 * mirrored to the other, with the sign turned for X and kept for Y.
 */
#include "UI_Panel.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "ImageShiftData.h"
#include "PDEBundle.h"

namespace {

// Registered on the window and again on eight single controls, which is why EventHandler has to
// recognise an event it has already seen.
const EventTypeSpec kPaneEvents[] = {
    { kEventClassControl, kEventControlHit },
    { kEventClassControl, kEventControlClick },
    { kEventClassControl, kEventControlSetFocusPart },
    { kEventClassCommand, kEventCommandProcess },
};
const ItemCount kPaneEventCount = sizeof(kPaneEvents) / sizeof(kPaneEvents[0]);

// Both times are in seconds: a held arrow waits half a second before its first timer move and then
// moves ten times a second.
const EventTimerInterval kRepeatDelay = 0.5;
const EventTimerInterval kRepeatInterval = 0.1;

// The largest URL text handed to the graphics importer.
const size_t kMaxURLBytes = 2000;

// The caller releases the result, whether it is the translated text or the key itself.
CFStringRef Localized(CFStringRef key, CFBundleRef bundle)
{
    CFStringRef text = PDEBundle::GetLocalizedCFString(key, bundle);
    // A missing translation falls back to the key. The retain balances the release that the
    // callers make in either case.
    if (text == NULL)
        text = (CFStringRef)CFRetain(key);
    return text;
}

// Tells labels from other controls, because CacheOneControl sets a label's text through a
// different call than a title. A control whose kind cannot be read counts as not static.
bool IsStaticText(ControlRef control)
{
    ControlKind kind = { 0, 0 };
    return GetControlKind(control, &kind) == noErr && kind.kind == kControlKindStaticText;
}

// The caller releases the new string. The width of 5 pads short numbers with a blank in front, so
// 1.5 becomes " 1.50"; code that looks at the first character has to skip blanks.
CFStringRef CreateFormatted(double value)
{
    char text[64];
    snprintf(text, sizeof(text), "%5.2f", value);
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

// Whole hundredths, used to compare two numbers as closely as the fields show them: 12.336 and
// 12.344 both give 1234 and so count as the same.
long Rounded100(double value)
{
    return (long)round(value * 100.0);
}

// Only grows the first rectangle, so it has to start as a real area in the same coordinates as the
// second one.
void UnionInto(Rect& into, Rect const& other)
{
    if (other.top < into.top)
        into.top = other.top;
    if (other.left < into.left)
        into.left = other.left;
    if (other.bottom > into.bottom)
        into.bottom = other.bottom;
    if (other.right > into.right)
        into.right = other.right;
}

}

// Keeps the model and the bundle as plain pointers: they are neither retained nor deleted here, so
// both have to outlive the pane or, for the model, be replaced through ResetUI.
UI_Panel::UI_Panel(OpaqueIBNibRef* nib, OpaqueControlRef* parentUserPane, ImageShiftData* model, __CFBundle* bundle)
    : mModel(model), mWindow(NULL), mEventHandlerUPP(NULL), mActionUPP(NULL), mWindowHandler(NULL),
      mKeyFilterUPP(NULL), mParentUserPane(parentUserPane), mEnableBox(NULL), mAlignBox(NULL), mUnitsGroup(NULL),
      mFrontLabel(NULL), mBackLabel(NULL), mUnitsLabel(NULL), mDefaultsButton(NULL), mDefaultButton(NULL),
      mFocusedField(NULL), mPortrait(true), mBuilt(false), mBundle(bundle), mLastStatus(noErr), mNextSeen(0), mRepeat(NULL), mTrackingAtBound(false)
{
    // A slot stays NULL when the nib has no such control, and the later code tests for that before
    // using it.
    for (int i = 0; i < 4; ++i) {
        mFields[i] = mSteppers[i] = mRangeFields[i] = NULL;
    }
    for (int i = 0; i < 8; ++i) {
        mArrows[i] = NULL;
        mControlHandlers[i] = NULL;
    }
    mPictures[0] = mPictures[1] = NULL;
    for (int i = 0; i < kSeenEvents; ++i) {
        mSeenEvents[i] = NULL;
        mSeenAnswers[i] = eventNotHandledErr;
    }

    mWindow = parentUserPane != NULL ? GetControlOwner(parentUserPane) : NULL;
    // Has to exist before BuildUI runs, since CacheOneControl hands it to the steppers and arrows
    // as it meets them.
    mActionUPP = NewControlActionUPP((ControlActionProcPtr)ArrowActionProcPtr);
    BuildUI(nib);
}

// The handlers go first, because they still refer to the UPP disposed of next and to this object.
// The events kept for the repeat check were retained by EventHandler and are released here.
UI_Panel::~UI_Panel()
{
    RemoveHandlers();
    if (mEventHandlerUPP != NULL)
        DisposeEventHandlerUPP(mEventHandlerUPP);
    if (mKeyFilterUPP != NULL)
        DisposeControlKeyFilterUPP(mKeyFilterUPP);
    if (mActionUPP != NULL)
        DisposeControlActionUPP(mActionUPP);
    for (int i = 0; i < kSeenEvents; ++i)
        if (mSeenEvents[i] != NULL)
            ReleaseEvent(mSeenEvents[i]);
}

// --- building -----------------------------------------------------------------

void UI_Panel::BuildUI(OpaqueIBNibRef* nib)
{
    // Without a host pane or a nib nothing is built; mLastStatus then tells why and mBuilt stays
    // false.
    if (mParentUserPane == NULL || nib == NULL) {
        mLastStatus = paramErr;
        return;
    }
    Rect bounds;
    GetControlBounds(mParentUserPane, &bounds);

    WindowRef nibWindow = NULL;
    mLastStatus = CreateWindowFromNib(nib, CFSTR("ImageShift"), &nibWindow);
    if (mLastStatus != noErr || nibWindow == NULL)
        return;

    // On return bounds covers the host pane's former area and the embedded controls. The host pane
    // is enlarged to that area plus 20 below it.
    if (MergeEmbedUI(nibWindow, mParentUserPane, bounds)) {
        bounds.bottom += 20;
        SetControlBounds(mParentUserPane, &bounds);
    }

    if (mModel != NULL) {
        if (mUnitsGroup != NULL)
            SetControl32BitValue(mUnitsGroup, mModel->Units());
        if (mEnableBox != NULL) {
            if (!mModel->FlagPresent())
                HideControl(mEnableBox);
            SetControl32BitValue(mEnableBox, mModel->FlagOn() ? 1 : 0);
        }
    }
    // The arrows are placed from the bounds of their pictures, so this has to follow the embedding
    // that fills mPictures and mArrows.
    ArrangeArrows();
    // Comes after the merge, since the embedded controls belong to the host pane by now; disposing
    // of the window earlier would take them with it.
    DisposeWindow(nibWindow);
    mBuilt = mLastStatus == noErr;
}

// Moves the nib window's top-level controls one by one into the user pane, caches them and their
// direct sub-controls, and widens bounds to hold them. The result is false when the root control
// could not be had or an embedding failed.
bool UI_Panel::MergeEmbedUI(OpaqueWindowPtr* nibWindow, OpaqueControlRef* parentUserPane, Rect& bounds)
{
    ControlRef root = NULL;
    mLastStatus = GetRootControl(nibWindow, &root);
    if (mLastStatus != noErr)
        return false;

    // NIB bounds are relative to the NIB window, which stands for the pane:
    // the controls keep their layout inside the parent user pane.
    Rect parentBounds;
    GetControlBounds(parentUserPane, &parentBounds);
    UInt16 count = 0;
    // Embedding a control elsewhere takes it out of this root, so the next one moves up to index 1
    // and the count falls until it is 0. A failed embedding has to leave the loop, as the same
    // control would otherwise come up again and again.
    while (CountSubControls(root, &count) == noErr && count > 0) {
        ControlRef control = NULL;
        if (GetIndexedSubControl(root, 1, &control) != noErr || control == NULL)
            break;
        mLastStatus = EmbedControl(control, parentUserPane);
        if (mLastStatus != noErr)
            break;
        Rect r;
        GetControlBounds(control, &r);
        // Shifts the nib position by the pane's corner: a control at left 30 lands at 130 in a
        // pane whose left edge is at 100. The bounds are read again afterwards, so that the union
        // is made in the host window's coordinates.
        MoveControl(control, (SInt16)(r.left + parentBounds.left), (SInt16)(r.top + parentBounds.top));
        GetControlBounds(control, &r);
        UnionInto(bounds, r);
        CacheOneControl(control);

        UInt16 subCount = 0;
        CountSubControls(control, &subCount);
        // One level of nesting is walked. Counting down to 1 keeps the unsigned index from passing
        // below 0, and a count of 0 skips the loop.
        for (UInt16 i = subCount; i >= 1; --i) {
            ControlRef sub = NULL;
            if (GetIndexedSubControl(control, i, &sub) != noErr || sub == NULL)
                continue;
            GetControlBounds(sub, &r);
            UnionInto(bounds, r);
            CacheOneControl(sub);
        }
    }

    // Fields the walk did not meet are looked up by their ID. The slot is set back to NULL when
    // the lookup fails, so that it does not hold a leftover value.
    for (int i = 0; i < 4; ++i) {
        ControlID id = { kImageShiftSignature, kFrontXFieldID + i };
        if (mFields[i] == NULL && GetControlByID(nibWindow, &id, &mFields[i]) != noErr)
            mFields[i] = NULL;
        ControlID rangeID = { kImageShiftSignature, kFrontRangeMinID + i };
        if (mRangeFields[i] == NULL && GetControlByID(nibWindow, &rangeID, &mRangeFields[i]) != noErr)
            mRangeFields[i] = NULL;
    }

    // One filter serves the offset fields and the range fields. It has to live as long as they can
    // receive keys, which is why the destructor disposes of it and not this method.
    mKeyFilterUPP = NewControlKeyFilterUPP((ControlKeyFilterProcPtr)NumericKeyFilterProcPtr);
    for (int i = 0; i < 4; ++i) {
        if (mFields[i] != NULL)
            SetControlData(mFields[i], kControlEntireControl, kControlEditTextKeyFilterTag, sizeof(mKeyFilterUPP),
                           &mKeyFilterUPP);
        if (mRangeFields[i] != NULL)
            SetControlData(mRangeFields[i], kControlEntireControl, kControlEditTextKeyFilterTag,
                           sizeof(mKeyFilterUPP), &mKeyFilterUPP);
    }
    SetInitialValues();
    return mLastStatus == noErr;
}

// Files a control under its ID, gives steppers and arrows their action procedure and sets the
// localised text where the ID has one. Controls with another signature get no slot.
void UI_Panel::CacheOneControl(OpaqueControlRef* control)
{
    if (control == NULL)
        return;
    // The action procedure and the key filter receive nothing but the control, and find their way
    // back to the pane through this reference. It is set before the signature test, so foreign
    // controls carry it too.
    SetControlReference(control, (SRefCon)this);
    ControlID id = { 0, 0 };
    if (GetControlID(control, &id) != noErr || id.signature != (OSType)kImageShiftSignature)
        return;

    CFStringRef key = NULL;
    switch (id.id) {
    case kAlignBoxID:
        mAlignBox = control;
        key = CFSTR("Align front and back images");
        break;
    case kUnitsGroupID:
        mUnitsGroup = control;
        LocalizeRadioGroup(control);
        break;
    case kFrontXFieldID:
    case kFrontYFieldID:
    case kBackXFieldID:
    case kBackYFieldID:
        // The index is the distance from the first ID, so the four field IDs have to stay
        // consecutive and in the order front X, front Y, back X, back Y. The steppers below follow
        // the same rule.
        mFields[id.id - kFrontXFieldID] = control;
        break;
    case kFrontXStepperID:
    case kFrontYStepperID:
    case kBackXStepperID:
    case kBackYStepperID:
        mSteppers[id.id - kFrontXStepperID] = control;
        SetControlAction(control, mActionUPP);
        break;
    case kFrontPictureID:
    case kBackPictureID:
        mPictures[id.id - kFrontPictureID] = control;
        break;
    case kFrontLabelID:
        mFrontLabel = control;
        key = CFSTR("Front");
        break;
    case kBackLabelID:
        mBackLabel = control;
        key = CFSTR("Back");
        break;
    case kDefaultsButtonID:
        mDefaultsButton = control;
        key = CFSTR("Defaults");
        break;
    case kUnitsLabelID:
        mUnitsLabel = control;
        key = CFSTR("Units");
        break;
    case kEnableBoxID:
        mEnableBox = control;
        key = CFSTR("Enable Image Shift");
        break;
    case kFrontRangeMinID:
    case kFrontRangeMaxID:
        mRangeFields[id.id - kFrontRangeMinID] = control;
        key = CFSTR("FrontRange");
        break;
    case kBackRangeMinID:
    case kBackRangeMaxID:
        // Counts from the front minimum as well, so the back fields land in slots 2 and 3; the
        // four range IDs have to run on without a gap.
        mRangeFields[id.id - kFrontRangeMinID] = control;
        key = CFSTR("BackRange");
        break;
    default:
        // Arrow slots 0 to 3 are up, down, left and right of the front, 4 to 7 the same for the
        // back. ArrangeArrows and the direction formulas depend on this order.
        if (id.id >= kFrontUpArrowID && id.id <= kBackRightArrowID) {
            mArrows[id.id - kFrontUpArrowID] = control;
            SetControlAction(control, mActionUPP);
        }
        break;
    }
    // Fields, steppers, pictures and arrows have no text to translate and are finished here.
    if (key == NULL)
        return;
    CFStringRef text = Localized(key, mBundle);
    if (text == NULL)
        return;
    // Labels show a text of their own rather than a title.
    if (IsStaticText(control))
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(text), &text);
    else
        SetControlTitleWithCFString(control, text);
    CFRelease(text);
}

// The button order has to match the unit constants: a radio group's value is the number of its
// chosen button, and the pane reads that value as the unit (1 points, 2 inches, 3 millimetres).
void UI_Panel::LocalizeRadioGroup(OpaqueControlRef* group)
{
    CFStringRef const keys[3] = { CFSTR("Points"), CFSTR("Inches"), CFSTR("MM") };
    for (UInt16 i = 1; i <= 3; ++i) {
        ControlRef button = NULL;
        if (GetIndexedSubControl(group, i, &button) != noErr || button == NULL)
            continue;
        CFStringRef title = Localized(keys[i - 1], mBundle);
        if (title != NULL) {
            SetControlTitleWithCFString(button, title);
            CFRelease(title);
        }
    }
}

// The stepper ranges are set before the values, because the Control Manager holds a control's
// value within its minimum and maximum.
void UI_Panel::SetInitialValues()
{
    if (mModel != NULL) {
        for (int i = 0; i < 4; ++i) {
            if (mSteppers[i] == NULL)
                continue;
            // Steppers hold whole numbers, so the fraction is cut towards 0: a range of -18.5 to
            // 18.5 becomes -18 to 18. The exact limits are applied in MoveOffset and not by the
            // stepper.
            SetControl32BitMinimum(mSteppers[i], (SInt32)trunc(mModel->GetMinAtIndex(i)));
            SetControl32BitMaximum(mSteppers[i], (SInt32)trunc(mModel->GetMaxAtIndex(i)));
        }
    }
    ResetUIFromCurrentData();
}

// Carries the model's state into the controls: offsets, range fields, alignment, unit and flag,
// and from the last ones what is enabled. Without a model the controls stay as they are.
OSStatus UI_Panel::ResetUIFromCurrentData()
{
    if (mModel == NULL)
        return noErr;
    for (int i = 0; i < 4; ++i) {
        CFStringRef text = mModel->OffsetString(i);
        double value = ImageShiftTextValue(text);
        if (mFields[i] != NULL)
            SetFieldText(mFields[i], text);
        if (mSteppers[i] != NULL)
            SetControl32BitValue(mSteppers[i], (SInt32)trunc(value));
        // Current and previous both start from the number in the text, so ClampControlWithinLimits
        // can tell by comparison whether the user has typed something since.
        mModel->mCurrent[i] = value;
        mModel->mPrevious[i] = value;
    }
    for (int i = 0; i < 4; ++i) {
        if (mRangeFields[i] == NULL)
            continue;
        CFStringRef text = mModel->RangeFieldString(i);
        SetFieldText(mRangeFields[i], text);
        SetControl32BitValue(mRangeFields[i], (SInt32)trunc(ImageShiftTextValue(text)));
    }
    if (mAlignBox != NULL)
        SetControl32BitValue(mAlignBox, mModel->Aligned() ? 1 : 0);
    // The back controls are usable only with the flag on and alignment off; an aligned back side
    // follows the front and is not edited on its own.
    if (mModel->Aligned() || !mModel->FlagOn())
        DisableBackPageControls();
    else
        EnableBackPageControls();
    if (mUnitsGroup != NULL)
        SetControl32BitValue(mUnitsGroup, mModel->Units());
    if (mEnableBox != NULL) {
        if (mModel->FlagPresent())
            ShowControl(mEnableBox);
        else
            HideControl(mEnableBox);
        SetControl32BitValue(mEnableBox, mModel->FlagOn() ? 1 : 0);
    }
    if (mModel->FlagOn()) {
        EnableAlignUnitsDefaults();
        EnableFrontPageControls();
    } else {
        DisableAlignUnitsDefaults();
        DisableFrontPageControls();
    }
    return noErr;
}

// Exchanges the model without deleting the former one, then refills the controls. NULL is
// accepted: the methods that need a model then return early.
OSStatus UI_Panel::ResetUI(ImageShiftData* model)
{
    mModel = model;
    ResetUIFromCurrentData();
    return noErr;
}

// --- showing ------------------------------------------------------------------

void UI_Panel::Show()
{
    // The window handler marks whether the pane is already listening, so a second Show without a
    // Hide between installs nothing twice. The UPP is made once and kept for later Show calls.
    if (mWindowHandler == NULL && mWindow != NULL) {
        if (mEventHandlerUPP == NULL)
            mEventHandlerUPP = NewEventHandlerUPP((EventHandlerProcPtr)EventHandler);
        mLastStatus = InstallWindowEventHandler(mWindow, mEventHandlerUPP, kPaneEventCount, kPaneEvents, this,
                                                &mWindowHandler);
        // With no window handler EventHandler turns every event away, even if some control
        // handlers were installed.
        if (mLastStatus != noErr)
            mWindowHandler = NULL;
        // The position in this list is the slot in mControlHandlers. Steppers and arrows are not
        // in it; their events reach the pane through the window's handler.
        ControlRef const targets[8] = { mFields[0], mFields[1], mFields[2], mFields[3],
                                        mDefaultsButton, mUnitsGroup, mAlignBox, mEnableBox };
        for (int i = 0; i < 8; ++i) {
            if (targets[i] == NULL || mControlHandlers[i] != NULL)
                continue;
            if (InstallControlEventHandler(targets[i], mEventHandlerUPP, kPaneEventCount, kPaneEvents, this,
                                           &mControlHandlers[i]) != noErr)
                mControlHandlers[i] = NULL;
        }
    }
    // Asked again at each Show. ProcessControlClick compares against this button to hold back a
    // confirmation while an offset is out of range.
    if (mWindow != NULL && GetWindowDefaultButton(mWindow, &mDefaultButton) != noErr)
        mDefaultButton = NULL;
    DrawTiffImages();
}

void UI_Panel::Hide()
{
    // Validation comes before the copying, so that the first text found outside its range has been
    // replaced by its bound, and the user told, by the time the model takes the texts.
    ValidateUISettings(0);
    // What the user typed survives a Close and the next Open, which refills
    // the fields from the model.
    TakeFieldsIntoModel();
    RemoveHandlers();
}

// References are cleared as they are removed, so the destructor can call this again after a Hide
// without removing a handler twice.
void UI_Panel::RemoveHandlers()
{
    if (mWindowHandler != NULL) {
        RemoveEventHandler(mWindowHandler);
        mWindowHandler = NULL;
    }
    for (int i = 0; i < 8; ++i) {
        if (mControlHandlers[i] != NULL) {
            RemoveEventHandler(mControlHandlers[i]);
            mControlHandlers[i] = NULL;
        }
    }
}

// --- pictures -------------------------------------------------------------------

void UI_Panel::DrawTiffImages()
{
    if (mPortrait) {
        ShowOnePageIcon(CFSTR("portrait_f"), mPictures[0]);
        ShowOnePageIcon(CFSTR("portrait_b"), mPictures[1]);
    } else {
        ShowOnePageIcon(CFSTR("landscape_f"), mPictures[0]);
        ShowOnePageIcon(CFSTR("landscape_b"), mPictures[1]);
    }
    // Showing a picture may change its control's size and left edge, so the arrows around it have
    // to be placed afresh.
    ArrangeArrows();
}

// Finds the TIFF in the bundle, opens it through QuickTime by its URL, fits the control to the
// image and draws it. Failure at any step leaves without a message; until the natural size is
// known, the control keeps its bounds.
void UI_Panel::ShowOnePageIcon(__CFString const* name, OpaqueControlRef* picture)
{
    if (picture == NULL || mBundle == NULL)
        return;
    CFURLRef url = CFBundleCopyResourceURL(mBundle, name, CFSTR("tif"), NULL);
    if (url == NULL)
        return;
    // A URL text that does not fit makes the conversion fail, and the picture is then left out
    // rather than looked up under a cut-off address.
    char urlText[kMaxURLBytes + 1] = "";
    CFStringRef urlString = CFURLGetString(url);
    bool haveText = urlString != NULL &&
                    CFStringGetCString(urlString, urlText, sizeof(urlText), kCFStringEncodingUTF8);
    // The URL string belongs to the URL object, so the release has to wait until its bytes have
    // been copied.
    CFRelease(url);
    if (!haveText)
        return;

    Size length = (Size)strlen(urlText);
    // A URL data reference is a handle holding the text with its closing NUL, hence the extra byte
    // here and in the copy.
    Handle dataRef = NewHandle(length + 1);
    if (dataRef == NULL)
        return;
    BlockMoveData(urlText, *dataRef, length + 1);
    ComponentInstance importer = NULL;
    OSErr status = GetGraphicsImporterForDataRef(dataRef, URLDataHandlerSubType, &importer);
    DisposeHandle(dataRef);
    if (status != noErr || importer == NULL)
        return;

    Rect natural = { 0, 0, 0, 0 };
    if (GraphicsImportGetNaturalBounds(importer, &natural) == noErr) {
        Rect former;
        GetControlBounds(picture, &former);
        int width = natural.right - natural.left;
        int height = natural.bottom - natural.top;
        // Centres the image on the control's former middle and keeps the top edge. A control from
        // 100 to 200 with an image 60 wide gives 100 + 50 - 30 = 120, so the new bounds run from
        // 120 to 180.
        int left = former.left + (former.right - former.left) / 2 - width / 2;
        Rect bounds = { former.top, (SInt16)left, (SInt16)(former.top + height), (SInt16)(left + width) };
        SetControlBounds(picture, &bounds);
        if (mWindow != NULL) {
            // The image goes straight into the window's port, not through the control. Without a
            // window the control is still resized but nothing is drawn.
            GraphicsImportSetGWorld(importer, GetWindowPort(mWindow), NULL);
            GraphicsImportSetBoundsRect(importer, &bounds);
            GraphicsImportSetGraphicsMode(importer, graphicsModeStraightAlpha, NULL);
            GraphicsImportDraw(importer);
        }
    }
    CloseComponent(importer);
}

// Places the four arrows around each picture, centred on its sides, and keeps their sizes. With a
// picture from 120 to 180 and an arrow 16 wide, the up arrow's left is 120 + 30 - 8 = 142. The gap
// is 3 above and 2 on the other sides.
void UI_Panel::ArrangeArrows()
{
    for (int side = 0; side < 2; ++side) {
        ControlRef picture = mPictures[side];
        if (picture == NULL)
            continue;
        Rect p;
        GetControlBounds(picture, &p);
        int pw = p.right - p.left;
        int ph = p.bottom - p.top;
        for (int a = 0; a < 4; ++a) {
            ControlRef arrow = mArrows[side * 4 + a];
            if (arrow == NULL)
                continue;
            Rect r;
            GetControlBounds(arrow, &r);
            int aw = r.right - r.left;
            int ah = r.bottom - r.top;
            int top = 0;
            int left = 0;
            switch (a) {
            case 0: // up
                left = p.left + pw / 2 - aw / 2;
                top = p.top - ah - 3;
                break;
            case 1: // down
                left = p.left + pw / 2 - aw / 2;
                top = p.bottom + 2;
                break;
            case 2: // left
                top = p.top + ph / 2 - ah / 2;
                left = p.left - aw - 2;
                break;
            default: // right
                top = p.top + ph / 2 - ah / 2;
                left = p.right + 2;
                break;
            }
            Rect moved = { (SInt16)top, (SInt16)left, (SInt16)(top + ah), (SInt16)(left + aw) };
            SetControlBounds(arrow, &moved);
        }
    }
}

// --- enabling -------------------------------------------------------------------

void UI_Panel::SetControlsEnabled(ControlRef const* controls, int count, bool enabled)
{
    // Empty slots are skipped, so the callers can list controls that the nib may lack. The count
    // has to match the length of the list.
    for (int i = 0; i < count; ++i) {
        if (controls[i] == NULL)
            continue;
        if (enabled)
            EnableControl(controls[i]);
        else
            DisableControl(controls[i]);
    }
}

void UI_Panel::EnableFrontPageControls()
{
    // Fields and steppers 0 and 1 and arrows 0 to 3 belong to the front.
    ControlRef const c[] = { mFields[0], mFields[1], mSteppers[0], mSteppers[1],
                             mArrows[0], mArrows[1], mArrows[2], mArrows[3] };
    SetControlsEnabled(c, 8, true);
}

void UI_Panel::DisableFrontPageControls()
{
    ControlRef const c[] = { mFields[0], mFields[1], mSteppers[0], mSteppers[1],
                             mArrows[0], mArrows[1], mArrows[2], mArrows[3] };
    SetControlsEnabled(c, 8, false);
}

void UI_Panel::EnableBackPageControls()
{
    // Fields and steppers 2 and 3 and arrows 4 to 7 belong to the back.
    ControlRef const c[] = { mFields[2], mFields[3], mSteppers[2], mSteppers[3],
                             mArrows[4], mArrows[5], mArrows[6], mArrows[7] };
    SetControlsEnabled(c, 8, true);
}

void UI_Panel::DisableBackPageControls()
{
    ControlRef const c[] = { mFields[2], mFields[3], mSteppers[2], mSteppers[3],
                             mArrows[4], mArrows[5], mArrows[6], mArrows[7] };
    SetControlsEnabled(c, 8, false);
}

void UI_Panel::EnableAlignUnitsDefaults()
{
    ControlRef const c[] = { mAlignBox, mUnitsGroup, mDefaultsButton };
    SetControlsEnabled(c, 3, true);
}

void UI_Panel::DisableAlignUnitsDefaults()
{
    // The enable box is left out on purpose of use: it has to stay clickable, or the flag could
    // not be turned on again.
    ControlRef const c[] = { mAlignBox, mUnitsGroup, mDefaultsButton };
    SetControlsEnabled(c, 3, false);
}

// --- events ---------------------------------------------------------------------

OSStatus UI_Panel::EventHandler(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event, void* context)
{
    // Answering noErr ends an event's journey; eventNotHandledErr lets it go on to the standard
    // handling. The pane keeps the event for itself only where it has done the work or has to stop
    // a confirmation.
    UI_Panel* pane = static_cast<UI_Panel*>(context);
    if (pane == NULL || event == NULL || pane->mWindowHandler == NULL)
        return eventNotHandledErr;

    // A control's handler and the window's both see an event sent to one of
    // the pane's controls; it is acted on once.
    // (The events are retained, so their addresses are not reused meanwhile.)
    for (int i = 0; i < kSeenEvents; ++i)
        if (pane->mSeenEvents[i] == event)
            return pane->mSeenAnswers[i] == noErr ? (OSStatus)noErr : (OSStatus)eventNotHandledErr;
    // The remembered events form a ring: the new one takes the place of the oldest, which is
    // released once the new one is retained.
    int slot = pane->mNextSeen;
    pane->mNextSeen = (slot + 1) % kSeenEvents;
    RetainEvent(event);
    if (pane->mSeenEvents[slot] != NULL)
        ReleaseEvent(pane->mSeenEvents[slot]);
    pane->mSeenEvents[slot] = event;
    // Set before the event is worked on: if it turns up again during the processing, for example
    // through CallNextEventHandler, that second sight answers "not handled" and the standard
    // handling goes on.
    pane->mSeenAnswers[slot] = eventNotHandledErr;

    OSStatus answer = eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        memset(&command, 0, sizeof(command));
        pane->mLastStatus = GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command),
                                              NULL, &command);
        // A paste belongs to the pane only while one of its fields has the
        // focus; otherwise it is another field's of the dialog.
        if (pane->mLastStatus == noErr && command.commandID == kHICommandPaste && pane->mFocusedField != NULL) {
            pane->DoPaste(pane->mFocusedField);
            answer = noErr;
        }
    } else if (eventClass == kEventClassControl) {
        ControlRef control = NULL;
        pane->mLastStatus = GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control),
                                              NULL, &control);
        if (pane->mLastStatus == noErr && control != NULL) {
            if (kind == kEventControlHit) {
                answer = pane->ProcessControlHit(event, control);
            } else if (kind == kEventControlClick) {
                answer = pane->ProcessControlClick(call, event, control);
            } else if (kind == kEventControlSetFocusPart) {
                ControlPartCode part = 0;
                pane->mLastStatus = GetEventParameter(event, kEventParamControlPart, typeControlPartCode, NULL,
                                                      sizeof(part), NULL, &part);
                // These two parts mean that the control gives up the focus. The note of the
                // focused field is dropped before the field's text is checked; gaining the focus
                // sets it for the pane's own fields alone.
                if (part == kControlFocusNoPart || part == kControlFocusNextPart) {
                    if (control == pane->mFocusedField)
                        pane->mFocusedField = NULL;
                    pane->ProcessControlLoseFocus(event, control);
                } else {
                    pane->mFocusedField = pane->IsPaneField(control) ? control : NULL;
                }
                // The standard handler still has to carry out the focus change, so the event is
                // passed on whatever the check found.
                answer = eventNotHandledErr;
            }
        }
    }
    // Events handled in between may have turned the ring far enough to reuse this slot; the answer
    // is then not written to another event's entry.
    if (pane->mSeenEvents[slot] == event)
        pane->mSeenAnswers[slot] = answer;
    return answer;
}

// An offset field gives 0 to 3 and a range field its control ID. A result of 0 stands for the
// front X field and also for a control that is neither.
long UI_Panel::GetIndexOfControl(OpaqueControlRef* control)
{
    int index = OffsetIndexOfField(control);
    if (index >= 0)
        return index;
    index = RangeIndexOfField(control);
    if (index >= 0)
        return kFrontRangeMinID + index;
    return 0;
}

// The reverse of CacheOneControl, from ID to control. NULL comes back for an unknown ID and for a
// control the nib did not have.
ControlRef UI_Panel::CachedControl(SInt32 id) const
{
    if (id >= kFrontXFieldID && id <= kBackYFieldID)
        return mFields[id - kFrontXFieldID];
    if (id >= kFrontXStepperID && id <= kBackYStepperID)
        return mSteppers[id - kFrontXStepperID];
    if (id >= kFrontUpArrowID && id <= kBackRightArrowID)
        return mArrows[id - kFrontUpArrowID];
    if (id >= kFrontRangeMinID && id <= kBackRangeMaxID)
        return mRangeFields[id - kFrontRangeMinID];
    switch (id) {
    case kAlignBoxID:
        return mAlignBox;
    case kUnitsGroupID:
        return mUnitsGroup;
    case kFrontPictureID:
        return mPictures[0];
    case kBackPictureID:
        return mPictures[1];
    case kFrontLabelID:
        return mFrontLabel;
    case kBackLabelID:
        return mBackLabel;
    case kDefaultsButtonID:
        return mDefaultsButton;
    case kUnitsLabelID:
        return mUnitsLabel;
    case kEnableBoxID:
        return mEnableBox;
    default:
        return NULL;
    }
}

int UI_Panel::OffsetIndexOfField(ControlRef control) const
{
    // A NULL control has to be refused here: it would otherwise match the first slot that was
    // never filled and pass for a field.
    if (control == NULL)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (mFields[i] == control)
            return i;
    return -1;
}

int UI_Panel::RangeIndexOfField(ControlRef control) const
{
    if (control == NULL)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (mRangeFields[i] == control)
            return i;
    return -1;
}

// Decides whether a focused control may receive the pane's paste; steppers, buttons and other
// fields of the dialog do not count.
bool UI_Panel::IsPaneField(ControlRef control) const
{
    return OffsetIndexOfField(control) >= 0 || RangeIndexOfField(control) >= 0;
}

void UI_Panel::SetFieldText(ControlRef field, CFStringRef text)
{
    if (field == NULL)
        return;
    // No text is shown as an empty field, so callers can pass on a NULL string.
    CFStringRef value = text != NULL ? text : CFSTR("");
    SetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof(value), &value);
}

// Compares the characters and not the numbers, so a plain "2" is rewritten as " 2.00" as well. The
// field is left alone when the clamped text is already the same.
void UI_Panel::ShowJobText(ControlRef field, int index)
{
    if (mModel == NULL)
        return;
    CFStringRef text = CopyFieldText(field);
    if (text == NULL)
        return;
    // What the commit makes of the text (the model's offset setters): a
    // number the field shows otherwise ("1,5" is 1) is shown as the job has it.
    CFStringRef shown = ClampStringValue(text, mModel->GetMaxAtIndex(index), mModel->GetMinAtIndex(index));
    if (shown != NULL && CFStringCompare(text, shown, 0) != kCFCompareEqualTo) {
        SetFieldText(field, shown);
        Draw1Control(field);
    }
    if (shown != NULL)
        CFRelease(shown);
    CFRelease(text);
}

// The caller releases the text. NULL means that there is no field or that the control gave no
// text; an empty field gives an empty string instead.
CFStringRef UI_Panel::CopyFieldText(ControlRef field)
{
    if (field == NULL)
        return NULL;
    CFStringRef text = NULL;
    if (GetControlData(field, kControlEntireControl, kControlEditTextCFStringTag, sizeof(text), &text, NULL) != noErr)
        return NULL;
    return text;
}

// Copies what the controls show into the model through its setters. A control the nib lacks leaves
// the model's own value untouched, and the steppers are not read because the texts carry the
// offsets.
void UI_Panel::TakeFieldsIntoModel()
{
    if (mModel == NULL)
        return;
    for (int i = 0; i < 4; ++i) {
        CFStringRef text = CopyFieldText(mFields[i]);
        if (text != NULL) {
            switch (i) {
            case 0:
                mModel->setFrontXString(text);
                break;
            case 1:
                mModel->setFrontYString(text);
                break;
            case 2:
                mModel->setBackXString(text);
                break;
            default:
                mModel->setBackYString(text);
                break;
            }
            CFRelease(text);
        }
        text = CopyFieldText(mRangeFields[i]);
        if (text != NULL) {
            switch (i) {
            case 0:
                mModel->setFrontRangeMinBoxStr(text);
                break;
            case 1:
                mModel->setFrontRangeMaxBoxStr(text);
                break;
            case 2:
                mModel->setBackRangeMinBoxStr(text);
                break;
            default:
                mModel->setBackRangeMaxBoxStr(text);
                break;
            }
            CFRelease(text);
        }
    }
    if (mUnitsGroup != NULL)
        mModel->setUnitsIndex(GetControl32BitValue(mUnitsGroup));
    if (mAlignBox != NULL)
        mModel->SetAligned(GetControl32BitValue(mAlignBox) == 1);
    if (mEnableBox != NULL)
        mModel->SetFlagOn(GetControl32BitValue(mEnableBox) == 1);
}

// --- editing --------------------------------------------------------------------

double UI_Panel::truncDoubleNDecimalPlaces(double value, int places)
{
    // Cuts towards 0 instead of rounding: 8.4667 with two places goes to 846.67, then 846, then
    // 8.46, and -8.4667 gives -8.46. A bound cut this way stays inside a range that spans 0.
    for (int i = 0; i < places; ++i)
        value *= 10.0;
    value = trunc(value);
    for (int i = 0; i < places; ++i)
        value /= 10.0;
    return value;
}

// Puts a number into a field as two-decimal text. What is clamped below is the text; the stored
// value keeps the number as it was passed in.
void UI_Panel::SetTextDoubleValue(double* stored, OpaqueControlRef* control, double value)
{
    if (control == NULL)
        return;
    if (stored != NULL)
        *stored = value;
    int index = OffsetIndexOfField(control);
    if (index >= 0 && mModel != NULL) {
        // A number that matches the previous one to the hundredth is shown from the previous one,
        // so callers that set mPrevious do so before coming here.
        if (Rounded100(value) == Rounded100(mModel->mPrevious[index]))
            value = mModel->mPrevious[index];
        // The limits for the text are cut to two decimals. With a maximum of 8.4667 the text
        // becomes " 8.46"; plain rounding would show 8.47, which read back would lie above the
        // maximum.
        double minimum = truncDoubleNDecimalPlaces(mModel->GetMinAtIndex(index), 2);
        double maximum = truncDoubleNDecimalPlaces(mModel->GetMaxAtIndex(index), 2);
        if (value < minimum)
            value = minimum;
        if (value > maximum)
            value = maximum;
    } else if (RangeIndexOfField(control) >= 0) {
        // A range field shows its bound cut in the same manner, so that a user who types the
        // displayed limit is not refused for a rounded-up hundredth.
        value = truncDoubleNDecimalPlaces(value, 2);
    }
    CFStringRef text = CreateFormatted(value);
    if (text != NULL) {
        SetFieldText(control, text);
        CFRelease(text);
    }
    Draw1Control(control);
}

// Multiplies and divides a field's number and shows the result. With a stored value it works from
// the exact number, so changing units back and forth does not pile up the rounding of the texts;
// without one it has to read the field.
void UI_Panel::MultiplyTextField(double* stored, OpaqueControlRef* control, double multiplier, double divisor)
{
    if (control == NULL)
        return;
    double number;
    if (stored != NULL) {
        number = *stored;
    } else {
        CFStringRef text = CopyFieldText(control);
        number = ImageShiftTextValue(text);
        if (text != NULL)
            CFRelease(text);
    }
    // 0 is the same in each unit, so both text and value stay as they are.
    if (number == 0.0)
        return;
    // A factor of 0 counts as "none", which also keeps the division away from 0.
    if (multiplier != 0.0)
        number *= multiplier;
    if (divisor != 0.0)
        number /= divisor;
    SetTextDoubleValue(stored, control, number);
}

// Checks one offset field. It first settles whether the text or the exact number behind it counts,
// then tests that against the range. Inside, the text stays and the result is true; outside, the
// field gets the nearer bound, the user is told and the result is false. It is also false without
// a model, field or text.
bool UI_Panel::ClampControlWithinLimits(double* stored, OpaqueControlRef* field, int index)
{
    if (mModel == NULL || field == NULL || index < 0 || index > 3)
        return false;
    CFStringRef text = CopyFieldText(field);
    if (text == NULL)
        return false;
    double value = ImageShiftTextValue(text);
    CFRelease(text);

    ImageShiftData& m = *mModel;
    // The field was last edited in the unit now in force. A text equal to mPrevious means that
    // nothing was typed, so the exact mCurrent is tested; any other number is a new entry and
    // replaces both.
    if (m.mEditUnits[index] == m.mUnitAtLastChange) {
        if (value == m.mPrevious[index])
            value = m.mCurrent[index];
        else
            m.mPrevious[index] = m.mCurrent[index] = value;
    } else {
        // The unit has changed since the last edit, and the text may be the exact number either
        // rounded or cut. Only if it differs both ways has the user typed it. For 0.257 the text
        // may be 0.26 (rounds alike) or 0.25 (cuts alike, 25 hundredths); neither counts as an
        // edit.
        bool roundedDiffer = Rounded100(value) != Rounded100(m.mCurrent[index]);
        bool truncatedDiffer = (long)trunc(value * 100.0) != (long)trunc(m.mCurrent[index] * 100.0);
        if (roundedDiffer && truncatedDiffer) {
            m.mPrevious[index] = m.mCurrent[index] = value;
            m.mEditUnits[index] = m.mUnitAtLastChange;
        } else if (m.mEditUnits[index] != m.mUnitAtLastHit) {
            // The text is just a shortened display here, so the exact number is tested in its
            // place; a value on the bound is then not refused for the way it was rounded.
            value = m.mCurrent[index];
        }
    }

    double minimum = m.GetMinAtIndex(index);
    double maximum = m.GetMaxAtIndex(index);
    if (value >= minimum && value <= maximum)
        return true;
    double bound = value > maximum ? maximum : minimum;
    // The field is corrected before the alert, which waits for the user. A stored value, where one
    // was passed, receives the bound cut to two decimals like the text.
    SetTextDoubleValue(stored, field, truncDoubleNDecimalPlaces(bound, 2));
    ShowOutOfRangeErr();
    return false;
}

// A plain test with both bounds included. It corrects nothing and shows no alert, unlike
// ClampControlWithinLimits, and reads the field only when no number is passed.
bool UI_Panel::ControlIsWithinLimits(double* value, OpaqueControlRef* field, int index)
{
    if (mModel == NULL || index < 0 || index > 3)
        return false;
    double number;
    if (value != NULL) {
        number = *value;
    } else {
        CFStringRef text = CopyFieldText(field);
        if (text == NULL)
            return false;
        number = ImageShiftTextValue(text);
        CFRelease(text);
    }
    return number >= mModel->GetMinAtIndex(index) && number <= mModel->GetMaxAtIndex(index);
}

// Checks the offsets in index order and stops at the first one refused, so a call shows at most
// one alert. Only the field whose ID was passed has its stored value replaced by the bound;
// callers with no such field pass 0.
bool UI_Panel::ValidateUISettings(long hitID)
{
    if (mModel == NULL)
        return true;
    for (int i = 0; i < 4; ++i) {
        double* stored = hitID == kFrontXFieldID + i ? &mModel->mCurrent[i] : NULL;
        if (!ClampControlWithinLimits(stored, mFields[i], i))
            return false;
    }
    return true;
}

// Moves one offset by one step, for the arrows, the steppers and the up and down keys. The result
// says whether a further move makes sense: false at a bound and also when there is no model, field
// or text.
bool UI_Panel::MoveOffset(int side, int direction)
{
    if (mModel == NULL)
        return false;
    // Alignment is taken from the check box itself, and the partner is the same axis on the other
    // side: moving the front up changes index 1 and mirrors to index 3.
    bool aligned = mAlignBox != NULL && GetControl32BitValue(mAlignBox) == 1;
    ControlRef focus = NULL;
    if (mWindow != NULL)
        GetKeyboardFocus(mWindow, &focus);

    bool vertical = direction == kMoveUp || direction == kMoveDown;
    int index;
    int partnerIndex;
    if (side == kFrontSide) {
        index = vertical ? 1 : 0;
        partnerIndex = vertical ? 3 : 2;
    } else {
        index = vertical ? 3 : 2;
        partnerIndex = vertical ? 1 : 0;
    }
    ControlRef field = mFields[index];
    ControlRef stepper = mSteppers[index];
    ControlRef partner = aligned ? mFields[partnerIndex] : NULL;
    ControlRef partnerStepper = aligned ? mSteppers[partnerIndex] : NULL;

    // Taking the focus from another field makes that field run its own check, which can rewrite
    // texts and values. It therefore happens before the current value is read below. If the field
    // or its partner has the focus already, it stays there.
    if (field != NULL && mWindow != NULL && focus != field && (partner == NULL || focus != partner))
        SetKeyboardFocus(mWindow, field, kControlEditTextPart);

    double step = mModel->GetIncrementAtIndex(index);
    double minimum = mModel->GetMinAtIndex(index);
    double maximum = mModel->GetMaxAtIndex(index);
    double change = (direction == kMoveUp || direction == kMoveRight) ? step : -step;

    if (field == NULL)
        return false;
    // The text is fetched just to make sure that the field can deliver one; the number itself
    // comes from mCurrent.
    CFStringRef text = CopyFieldText(field);
    if (text == NULL)
        return false;
    CFRelease(text);

    // Steps from the exact value. With a step of 0.0139, three moves from 0 reach 0.0417; starting
    // each time from the two-decimal text they would reach only 0.0339.
    double value = mModel->mCurrent[index] + change;
    // The bound that was crossed, whichever way the step went: a value that
    // already lay above the maximum does not jump to the minimum.
    if (value > maximum) {
        value = maximum;
        ShowOutOfRangeErr();
    } else if (value < minimum) {
        value = minimum;
        ShowOutOfRangeErr();
    }
    // Set ahead of the next call, which compares the number with mPrevious. With both values
    // equal, the next check takes the field as not typed into.
    mModel->mPrevious[index] = value;
    SetTextDoubleValue(&mModel->mCurrent[index], field, value);

    // The partner's text is changed at once, X with the sign turned (5 gives -5) and Y as it is.
    // Its stored value is not passed here; ProcessControlLoseFocus mirrors mCurrent when the field
    // is left.
    if (partner != NULL) {
        bool isX = index == 0 || index == 2;
        SetTextDoubleValue(NULL, partner, isX ? -value : value);
    }
    if (stepper != NULL)
        SetControl32BitValue(stepper, (SInt32)trunc(value));
    if (partnerStepper != NULL)
        SetControl32BitValue(partnerStepper, (SInt32)trunc(value));

    // Landing exactly on a bound ends the tracking as well, though no alert is shown for it.
    return !(value == maximum || value == minimum);
}

// Called by the Control Manager over and over while the mouse is held on a stepper or an arrow. It
// works out side and direction from the control's ID and leaves the move to MoveOffset.
void UI_Panel::ArrowActionProcPtr(OpaqueControlRef* control, short part)
{
    if (control == NULL)
        return;
    UI_Panel* pane = (UI_Panel*)GetControlReference(control);
    if (pane == NULL)
        return;
    ControlID id = { 0, 0 };
    if (GetControlID(control, &id) != noErr || id.signature != (OSType)kImageShiftSignature)
        return;
    // Once a move of this click has reached a bound, the rest of the
    // tracking does nothing: the refusal is shown once.
    if (pane->mTrackingAtBound)
        return;

    int side = 0;
    int direction = 0;
    switch (id.id) {
    case kFrontXStepperID:
    case kBackXStepperID:
        // Part 0 is the mouse dragged off the arrows: nothing moves.
        if (part != kControlUpButtonPart && part != kControlDownButtonPart)
            return;
        side = id.id == kFrontXStepperID ? kFrontSide : kBackSide;
        direction = part == kControlDownButtonPart ? kMoveLeft : kMoveRight;
        break;
    case kFrontYStepperID:
    case kBackYStepperID:
        if (part != kControlUpButtonPart && part != kControlDownButtonPart)
            return;
        side = id.id == kFrontYStepperID ? kFrontSide : kBackSide;
        direction = part == kControlDownButtonPart ? kMoveDown : kMoveUp;
        break;
    default:
        if (id.id < kFrontUpArrowID || id.id > kBackRightArrowID || part == kControlNoPart)
            return;
        side = id.id <= kFrontRightArrowID ? kFrontSide : kBackSide;
        // The arrow IDs repeat up, down, left, right for each side and the directions count from 1
        // in that order. The sixth arrow has distance 5, and 5 % 4 + 1 = 2 is down, on the back.
        direction = (id.id - kFrontUpArrowID) % 4 + 1;
        break;
    }
    if (!pane->MoveOffset(side, direction))
        pane->mTrackingAtBound = true;
}

// Repeats the move of a held arrow. At a bound it marks the tracking as finished and removes its
// own timer; clearing mTimer keeps ProcessControlClick from removing it a second time, and
// clearing mField turns later calls into nothing.
void UI_Panel::TimerMouseDownAction(__EventLoopTimer* timer, void* context)
{
    ImageShiftRepeat* repeat = static_cast<ImageShiftRepeat*>(context);
    if (repeat == NULL || repeat->mPane == NULL || repeat->mField == NULL)
        return;
    if (repeat->mPane->mTrackingAtBound || !repeat->mPane->MoveOffset(repeat->mSide, repeat->mDirection)) {
        repeat->mPane->mTrackingAtBound = true;
        RemoveEventLoopTimer(timer);
        if (repeat->mTimer == timer)
            repeat->mTimer = NULL;
        repeat->mField = NULL;
    }
}

OSStatus UI_Panel::ProcessControlClick(OpaqueEventHandlerCallRef* call, OpaqueEventRef* event,
                                       OpaqueControlRef* control)
{
    // A new click starts a new tracking.
    mTrackingAtBound = false;
    if (control == NULL)
        return eventNotHandledErr;
    // Swallows the click on the dialog's default button while an offset is out of range, so the
    // dialog stays open with the corrected field.
    if (control == mDefaultButton && mDefaultButton != NULL)
        return ValidateUISettings(0) ? (OSStatus)eventNotHandledErr : (OSStatus)noErr;

    ControlID id = { 0, 0 };
    if (GetControlID(control, &id) != noErr || id.signature != (OSType)kImageShiftSignature ||
        id.id < kFrontUpArrowID || id.id > kBackRightArrowID)
        return eventNotHandledErr;

    // This record lives on the stack and the timer holds its address, so the timer has to be gone
    // before the method returns.
    ImageShiftRepeat repeat;
    repeat.mPane = this;
    repeat.mSide = id.id <= kFrontRightArrowID ? kFrontSide : kBackSide;
    repeat.mDirection = (id.id - kFrontUpArrowID) % 4 + 1;
    bool vertical = repeat.mDirection == kMoveUp || repeat.mDirection == kMoveDown;
    // The side gives 0 or 2 and the axis adds 0 or 1: the back's down arrow works on field 2 + 1 =
    // 3.
    repeat.mField = mFields[(repeat.mSide == kFrontSide ? 0 : 2) + (vertical ? 1 : 0)];
    repeat.mTimer = NULL;

    EventLoopTimerUPP timerUPP = NewEventLoopTimerUPP((EventLoopTimerProcPtr)TimerMouseDownAction);
    if (timerUPP == NULL)
        return eventNotHandledErr;
    if (InstallEventLoopTimer(GetMainEventLoop(), kRepeatDelay, kRepeatInterval, timerUPP, &repeat,
                              &repeat.mTimer) != noErr)
        repeat.mTimer = NULL;
    ImageShiftRepeat* outer = mRepeat;
    mRepeat = &repeat;
    // Runs the standard tracking, which comes back when the mouse is released; meanwhile the timer
    // fires. The former mRepeat is put back afterwards, so a click handled inside another one
    // leaves the outer record in place.
    CallNextEventHandler(call, event);
    mRepeat = outer;
    // The timer may have removed itself at a bound, in which case mTimer is NULL. The UPP is
    // disposed of after the timer that calls it.
    if (repeat.mTimer != NULL)
        RemoveEventLoopTimer(repeat.mTimer);
    DisposeEventLoopTimerUPP(timerUPP);
    // The event was already passed on above; any other answer would send it to the standard
    // handling a second time.
    return noErr;
}

// Lets through the characters a number is typed with and a few control codes, and blocks the rest.
// A key is also blocked when the control has no pane behind it.
ControlKeyFilterResult UI_Panel::NumericKeyFilterProcPtr(OpaqueControlRef* control, short*, short* charCode,
                                                         unsigned short*)
{
    if (control == NULL || charCode == NULL)
        return kControlKeyFilterBlockKey;
    UI_Panel* pane = (UI_Panel*)GetControlReference(control);
    if (pane == NULL)
        return kControlKeyFilterBlockKey;
    short c = *charCode;
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == 8 || c == 28 || c == 29)
        return kControlKeyFilterPassKey;
    // Up (30) and down (31) change the value by one step and are then blocked, so they do not
    // reach the text as well. In a range field they do nothing, since its offset index is -1.
    if (c == 30 || c == 31) {
        bool up = c == 30;
        switch (pane->OffsetIndexOfField(control)) {
        case 0:
            pane->MoveOffset(kFrontSide, up ? kMoveRight : kMoveLeft);
            break;
        case 1:
            pane->MoveOffset(kFrontSide, up ? kMoveUp : kMoveDown);
            break;
        case 2:
            pane->MoveOffset(kBackSide, up ? kMoveRight : kMoveLeft);
            break;
        case 3:
            pane->MoveOffset(kBackSide, up ? kMoveUp : kMoveDown);
            break;
        default:
            break;
        }
    }
    return kControlKeyFilterBlockKey;
}

OSStatus UI_Panel::ProcessControlHit(OpaqueEventRef*, OpaqueControlRef* control)
{
    if (mModel == NULL || control == NULL)
        return eventNotHandledErr;
    // Noted before the validation, which compares it with the unit of a field's last edit. On a
    // click in the units group, the group already shows the new unit while the model and the texts
    // still have the former one, so the texts are checked against the right limits.
    if (mUnitsGroup != NULL)
        mModel->mUnitAtLastHit = GetControl32BitValue(mUnitsGroup);
    ControlID id = { 0, 0 };
    GetControlID(control, &id);
    bool ours = id.signature == (OSType)kImageShiftSignature;
    // A stepper's or an arrow's moves keep the offsets within their ranges;
    // validating after them would replace an exact value at a bound by the
    // bound's two-decimal text.
    bool mover = ours && ((id.id >= kFrontXStepperID && id.id <= kBackYStepperID) ||
                          (id.id >= kFrontUpArrowID && id.id <= kBackRightArrowID));
    if (!mover)
        ValidateUISettings(ours ? id.id : 0);
    if (!ours)
        return eventNotHandledErr;

    switch (id.id) {
    case kAlignBoxID: {
        bool on = GetControl32BitValue(control) == 1;
        // The values are brought together only when alignment goes from off to on; a hit that
        // leaves it on does not overwrite anything.
        if (!mModel->Aligned() && on)
            DoInitialAlignment();
        mModel->SetAligned(on);
        if (on)
            DisableBackPageControls();
        else
            EnableBackPageControls();
        return noErr;
    }
    case kUnitsGroupID: {
        if (mUnitsGroup == NULL)
            return eventNotHandledErr;
        // The former unit has to be read before it is replaced, and the model has to have the new
        // one before the texts are converted, because the conversion clamps against the model's
        // current limits. If the model did not take the unit, the texts stay.
        int units = GetControl32BitValue(mUnitsGroup);
        int former = mModel->Units();
        mModel->setUnitsIndex(units);
        if (units != former && mModel->Units() == units)
            ConvertOffsetDisplays(former, units);
        return noErr;
    }
    case kDefaultsButtonID:
        // Alignment goes off first, so the back can have defaults of its own and its controls
        // become usable. The unit is switched before the defaults are fetched, so that the numbers
        // and the unit shown belong together.
        if (mAlignBox != NULL)
            SetControl32BitValue(mAlignBox, 0);
        mModel->SetAligned(false);
        EnableFrontPageControls();
        EnableBackPageControls();
        if (mUnitsGroup != NULL)
            SetControl32BitValue(mUnitsGroup, mModel->PPDDefaultUnits());
        mModel->setUnitsIndex(mModel->PPDDefaultUnits());
        SetOffsetsToDefaults();
        return noErr;
    case kEnableBoxID: {
        bool on = GetControl32BitValue(control) == 1;
        mModel->SetFlagOn(on);
        if (on) {
            EnableAlignUnitsDefaults();
            EnableFrontPageControls();
            // Turning the flag on does not free the back side by itself: while the sides are
            // aligned it stays disabled.
            if (mModel->Aligned())
                DisableBackPageControls();
            else
                EnableBackPageControls();
        } else {
            DisableAlignUnitsDefaults();
            DisableFrontPageControls();
            DisableBackPageControls();
        }
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

namespace {

// The text with its sign turned: blanks in front dropped, then a leading
// "-" dropped, or one put in front of a number that is not 0.
CFStringRef CreateSignTurned(CFStringRef text)
{
    // Returns a new string for the caller to release; a missing text or one that does not fit the
    // buffer gives an empty one. Blanks are skipped because short numbers are padded: " 1.50"
    // becomes "-1.50", "-1.50" becomes "1.50" and " 0.00" becomes "0.00", without a minus.
    char buffer[256] = "";
    if (text == NULL || !CFStringGetCString(text, buffer, sizeof(buffer), kCFStringEncodingUTF8))
        return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    char const* start = buffer;
    while (*start == ' ')
        ++start;
    // Large enough for the longest text of 255 bytes, a sign in front and the closing NUL.
    char turned[260];
    if (*start == '\0')
        turned[0] = '\0';
    else if (*start == '-')
        snprintf(turned, sizeof(turned), "%s", start + 1);
    else if (ImageShiftTextValue(text) != 0.0)
        snprintf(turned, sizeof(turned), "-%s", start);
    else
        snprintf(turned, sizeof(turned), "%s", start);
    return CFStringCreateWithCString(kCFAllocatorDefault, turned, kCFStringEncodingUTF8);
}

}

// Settles an offset field that is being left: it is clamped, shown as the job will have it and,
// when aligned, mirrored to its partner. It answers "not handled" in each case, so the focus
// change itself goes on.
OSStatus UI_Panel::ProcessControlLoseFocus(OpaqueEventRef*, OpaqueControlRef* field)
{
    if (mModel == NULL || field == NULL)
        return eventNotHandledErr;
    int index = OffsetIndexOfField(field);
    if (index < 0)
        return eventNotHandledErr;
    ClampControlWithinLimits(&mModel->mCurrent[index], field, index);
    ShowJobText(field, index);
    bool aligned = mModel->Aligned();
    int partner = index ^ 2; // front X <-> back X, front Y <-> back Y
    if (!aligned || mFields[partner] == NULL)
        return eventNotHandledErr;

    // Read again after the two corrections above, so the partner receives the final text and not
    // what was typed.
    CFStringRef text = CopyFieldText(field);
    if (text == NULL)
        return eventNotHandledErr;
    bool isX = index == 0 || index == 2;
    if (isX) {
        CFStringRef turned = CreateSignTurned(text);
        bool empty = CFStringGetLength(text) == 0;
        SetFieldText(mFields[partner], turned);
        if (turned != NULL)
            CFRelease(turned);
        mModel->mCurrent[partner] = empty ? mModel->mCurrent[index] : -mModel->mCurrent[index];
    } else {
        SetFieldText(mFields[partner], text);
        mModel->mCurrent[partner] = mModel->mCurrent[index];
    }
    Draw1Control(mFields[partner]);
    CFRelease(text);
    return eventNotHandledErr;
}

// Decides per axis which side wins when alignment is turned on: a front value other than 0 goes to
// the back, otherwise the back's goes to the front. Front X 3 with back X 7 gives back X -3; front
// X 0 with back X 5 gives front X -5.
void UI_Panel::DoInitialAlignment()
{
    if (mModel == NULL)
        return;
    double* cur = mModel->mCurrent;
    // The inner test keeps a 0 from being negated into -0.0, which would be shown as "-0.00".
    if (cur[0] == 0.0)
        SetTextDoubleValue(&cur[0], mFields[0], cur[2] == 0.0 ? 0.0 : -cur[2]);
    else
        SetTextDoubleValue(&cur[2], mFields[2], -cur[0]);
    if (cur[1] == 0.0)
        SetTextDoubleValue(&cur[1], mFields[1], cur[3]);
    else
        SetTextDoubleValue(&cur[3], mFields[3], cur[1]);
}

// Rescales the shown numbers from 72 points or 25.4 millimetres to the inch: 36 points become 36 /
// 72 = 0.5 inches, or 36 * 25.4 / 72 = 12.7 millimetres. An unlisted pair of units leaves both
// factors at 1.
void UI_Panel::ConvertOffsetDisplays(int fromUnits, int toUnits)
{
    if (mModel == NULL)
        return;
    double multiplier = 1.0;
    double divisor = 1.0;
    if (fromUnits == kUnitsPoints && toUnits == kUnitsInches) {
        divisor = 72.0;
    } else if (fromUnits == kUnitsPoints && toUnits == kUnitsMM) {
        multiplier = 25.4;
        divisor = 72.0;
    } else if (fromUnits == kUnitsInches && toUnits == kUnitsPoints) {
        multiplier = 72.0;
    } else if (fromUnits == kUnitsInches && toUnits == kUnitsMM) {
        multiplier = 25.4;
    } else if (fromUnits == kUnitsMM && toUnits == kUnitsPoints) {
        multiplier = 72.0;
        divisor = 25.4;
    } else if (fromUnits == kUnitsMM && toUnits == kUnitsInches) {
        divisor = 25.4;
    }
    int const order[4] = { 1, 0, 3, 2 };
    for (int i : order)
        MultiplyTextField(&mModel->mCurrent[i], mFields[i], multiplier, divisor);

    if (toUnits == kUnitsPoints) {
        // The model holds its ranges in points, so going back to points takes them from there
        // instead of converting. The X range of each side stands for that side's two range fields.
        double const exact[4] = { mModel->Range(0).mMinimum, mModel->Range(0).mMaximum, mModel->Range(2).mMinimum,
                                  mModel->Range(2).mMaximum };
        for (int i = 0; i < 4; ++i)
            SetTextDoubleValue(&mModel->mRangeFieldValues[i], mRangeFields[i], exact[i]);
    } else {
        for (int i = 0; i < 4; ++i)
            MultiplyTextField(&mModel->mRangeFieldValues[i], mRangeFields[i], multiplier, divisor);
    }
}

void UI_Panel::SetOffsetsToDefaults()
{
    if (mModel == NULL)
        return;
    for (int i = 0; i < 4; ++i) {
        if (mFields[i] == NULL)
            continue;
        double value = mModel->GetDefaultAtIndex(i);
        // Setting both makes the default count as not edited in the next check. The text is
        // written directly and not through SetTextDoubleValue, so no limit is applied to it here.
        mModel->mCurrent[i] = mModel->mPrevious[i] = value;
        CFStringRef text = CreateFormatted(value);
        SetFieldText(mFields[i], text);
        if (text != NULL)
            CFRelease(text);
        Draw1Control(mFields[i]);
        if (mSteppers[i] != NULL)
            SetControl32BitValue(mSteppers[i], (SInt32)trunc(value));
    }
    for (int i = 0; i < 4; ++i) {
        if (mRangeFields[i] == NULL)
            continue;
        // Indexes 4 to 7 ask the model for the values of the range fields, in the order front
        // minimum, front maximum, back minimum, back maximum.
        double value = mModel->GetDefaultAtIndex(4 + i);
        mModel->mRangeFieldValues[i] = value;
        CFStringRef text = CreateFormatted(value);
        SetFieldText(mRangeFields[i], text);
        if (text != NULL)
            CFRelease(text);
        SetControl32BitValue(mRangeFields[i], (SInt32)trunc(value));
        Draw1Control(mRangeFields[i]);
    }
}

// Builds the text that the paste would give, and writes it to the field only if its number lies in
// the range. Otherwise the field keeps its text and the alert is shown; a refused paste still
// returns noErr, as it has been dealt with.
OSStatus UI_Panel::DoPaste(OpaqueControlRef* field)
{
    if (field == NULL)
        return paramErr;
    ScrapRef scrap = NULL;
    OSStatus status = GetCurrentScrap(&scrap);
    if (status != noErr)
        return status;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr)
        size = 0;
    // Takes 1 to 29 bytes, so the text and its closing NUL fit the buffer below. An empty scrap or
    // one without text ends here too.
    if (size <= 0 || size >= 30) {
        ShowOutOfRangeErr();
        return noErr;
    }
    char pasted[32] = "";
    Size count = size;
    status = GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, pasted);
    if (status != noErr)
        return status;
    if (count < 0 || count >= (Size)sizeof(pasted))
        count = 0;
    pasted[count] = '\0';
    // One foreign character, a blank or line end included, refuses the whole paste; nothing is
    // filtered out of it.
    for (Size i = 0; i < count; ++i) {
        char c = pasted[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) {
            ShowOutOfRangeErr();
            return noErr;
        }
    }

    ControlEditTextSelectionRec selection = { 0, 0 };
    status = GetControlData(field, kControlEntireControl, kControlEditTextSelectionTag, sizeof(selection),
                            &selection, NULL);
    if (status != noErr)
        return status;
    CFStringRef text = CopyFieldText(field);
    if (text == NULL)
        return errDataNotSupported;
    CFIndex length = CFStringGetLength(text);
    // Brings the selection into order and inside the text, since the replacement below needs a
    // valid range. With 3 to 5 selected in "12.50", pasting "75" gives "12.75".
    CFIndex start = selection.selStart < 0 ? 0 : selection.selStart;
    CFIndex end = selection.selEnd < start ? start : selection.selEnd;
    if (start > length)
        start = length;
    if (end > length)
        end = length;

    CFMutableStringRef candidate = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text);
    CFRelease(text);
    if (candidate == NULL)
        return memFullErr;
    CFStringRef insert = CFStringCreateWithCString(kCFAllocatorDefault, pasted, kCFStringEncodingUTF8);
    if (insert != NULL) {
        CFStringReplace(candidate, CFRangeMake(start, end - start), insert);
        CFRelease(insert);
    }

    // A range field checks against the range of its side's X offset.
    int index = OffsetIndexOfField(field);
    int range = RangeIndexOfField(field);
    // Back maximum, range field 3, is checked with index 2. A control that is neither kind of
    // field gives -1 and is refused.
    int checkIndex = index >= 0 ? index : (range >= 0 ? (range < 2 ? 0 : 2) : -1);
    double number = ImageShiftTextValue(candidate);
    // The complete resulting number is tested, not the pasted part. The model is left alone here;
    // a later check of an offset field finds the changed text.
    if (checkIndex >= 0 && mModel != NULL && number >= mModel->GetMinAtIndex(checkIndex) &&
        number <= mModel->GetMaxAtIndex(checkIndex)) {
        SetFieldText(field, candidate);
        Draw1Control(field);
    } else {
        ShowOutOfRangeErr();
    }
    CFRelease(candidate);
    return noErr;
}

// The field with the focus has not been left yet, so its closing steps are run by hand before the
// texts are copied. A focused control that is not an offset field is ignored by that call.
void UI_Panel::CommitUserChanges()
{
    if (mModel == NULL)
        return;
    ControlRef focus = NULL;
    if (mWindow != NULL && GetKeyboardFocus(mWindow, &focus) == noErr && focus != NULL)
        ProcessControlLoseFocus(NULL, focus);
    TakeFieldsIntoModel();
}

// Builds "title:detail" from the localised texts and shows it as a caution alert. RunStandardAlert
// returns when the user dismisses it and disposes of the dialog itself, so just the strings are
// released here.
void UI_Panel::ShowOutOfRangeErr()
{
    CFStringRef title = Localized(CFSTR("PDE Panel Title"), mBundle);
    CFStringRef detail = Localized(CFSTR("Value is out of range."), mBundle);
    CFMutableStringRef message = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (message != NULL) {
        if (title != NULL)
            CFStringAppend(message, title);
        CFStringAppend(message, CFSTR(":"));
        if (detail != NULL)
            CFStringAppend(message, detail);
        DialogRef alert = NULL;
        if (CreateStandardAlert(kAlertCautionAlert, message, NULL, NULL, &alert) == noErr && alert != NULL) {
            DialogItemIndex item = 0;
            RunStandardAlert(alert, NULL, &item);
        }
        CFRelease(message);
    }
    if (title != NULL)
        CFRelease(title);
    if (detail != NULL)
        CFRelease(detail);
}

OSStatus UI_Panel::HandlePrintHit(OpaqueEventHandlerCallRef*, OpaqueEventRef*, OpaqueControlRef*)
{
    // noErr stops the event when an offset was out of range, so that printing does not go on with
    // it; otherwise the event takes its normal way.
    return ValidateUISettings(0) ? (OSStatus)eventNotHandledErr : (OSStatus)noErr;
}
