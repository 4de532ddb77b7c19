// The control tree of the headless toolbox, and the toolbox's own handling
// of a click that no handler consumed.
#include "hitoolbox/ToolboxInternal.h"

#include <string.h>

#include <algorithm>
#include <unordered_set>

namespace {

// The set holds the address of each control from NUVNewControl until DisposeControl. It is
// allocated once and never destroyed, so look-ups still work while other static objects are torn
// down at exit.
std::unordered_set<ControlRef>& LiveControls()
{
    static std::unordered_set<ControlRef>* live = new std::unordered_set<ControlRef>;
    return *live;
}

// Looks the address up without following it, so a handle to a disposed control can be tested. The
// public calls below start with this test, and code that has just run handlers repeats it before
// touching the control again.
bool Live(ControlRef c)
{
    return c != NULL && LiveControls().count(c) != 0;
}

// The maximum is applied first and the minimum last, so the minimum wins when the range is
// inverted: Clamp(5, 3, 1) goes to 1 and then to 3. New popups rely on this, as they start with
// minimum 1 and maximum 0.
SInt32 Clamp(SInt32 value, SInt32 minimum, SInt32 maximum)
{
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    return value;
}

// Climbs from c through the parents, so the cost is the depth of c and not the size of the tree. A
// NULL c gives false.
bool IsAncestorOrSelf(ControlRef ancestor, ControlRef c)
{
    for (; c != NULL; c = c->mParent) {
        if (c == ancestor)
            return true;
    }
    return false;
}

// A control and its descendants must agree on their window, because focus, default button and
// disposal all go through mWindow. EmbedControl calls this after moving a subtree.
void SetWindowOfTree(ControlRef c, WindowRef w)
{
    c->mWindow = w;
    for (ControlRef child : c->mChildren)
        SetWindowOfTree(child, w);
}

// Children are shifted by the same amount as their container, because the bounds of a whole tree
// share one coordinate space and are not relative to the parent.
void OffsetTree(ControlRef c, int dh, int dv)
{
    c->mBounds.left = (short)(c->mBounds.left + dh);
    c->mBounds.right = (short)(c->mBounds.right + dh);
    c->mBounds.top = (short)(c->mBounds.top + dv);
    c->mBounds.bottom = (short)(c->mBounds.bottom + dv);
    for (ControlRef child : c->mChildren)
        OffsetTree(child, dh, dv);
}

// The window's default and cancel buttons are forgotten when they leave it.
void ForgetWindowButtons(WindowRef w, ControlRef subtree)
{
    if (w == NULL)
        return;
    // The button may sit deep inside the departing subtree, so the test climbs from the button
    // instead of comparing it with the subtree's top alone.
    if (w->mDefaultButton != NULL && IsAncestorOrSelf(subtree, w->mDefaultButton))
        w->mDefaultButton = NULL;
    if (w->mCancelButton != NULL && IsAncestorOrSelf(subtree, w->mCancelButton))
        w->mCancelButton = NULL;
    NUVForgetFocus(w, subtree);
}

// To be called after the children of a group change. The maximum follows the number of children,
// the choice is pulled back into range, and the buttons' own values are rewritten to match. It
// does nothing for NULL or for other kinds of control, so callers need not check first.
void RadioGroupChanged(ControlRef group)
{
    if (group == NULL || group->mKind != kControlKindRadioGroup)
        return;
    // Children of every kind are counted, not just radio buttons, since the group's value is a
    // 1-based position among all its children.
    group->mMaximum = (SInt32)group->mChildren.size();
    group->mValue = Clamp(group->mValue, group->mMinimum, group->mMaximum);
    NUVSyncRadioGroup(group);
}

// Unlinks c from its parent but leaves its mWindow and its own children alone. The caller then
// embeds it elsewhere or deletes it. A control without a parent is left as it is.
void Detach(ControlRef c)
{
    ControlRef parent = c->mParent;
    if (parent == NULL)
        return;
    // A group whose chosen button leaves it has no choice any more.
    if (parent->mKind == kControlKindRadioGroup) {
        // The position has to be found before the erase. With children A, B, C and value 3 (C
        // chosen), removing A gives index 0; 1 is less than 3, so the value drops to 2, which is
        // where C ends up. Removing C itself gives 3 == 3 and the value becomes 0.
        size_t index = std::find(parent->mChildren.begin(), parent->mChildren.end(), c) - parent->mChildren.begin();
        if ((SInt32)index + 1 == parent->mValue)
            parent->mValue = 0;
        else if ((SInt32)index + 1 < parent->mValue)
            --parent->mValue;
    }
    parent->mChildren.erase(std::remove(parent->mChildren.begin(), parent->mChildren.end(), c), parent->mChildren.end());
    c->mParent = NULL;
    // Comes after the erase so that the new maximum counts the remaining children only.
    RadioGroupChanged(parent);
}

// Searches depth first, testing each child before its descendants, so with duplicate IDs the first
// in that order wins. The control passed in is not tested itself, which means a search from the
// root never returns the root.
ControlRef FindByID(ControlRef c, const ControlID& id)
{
    for (ControlRef child : c->mChildren) {
        if (child->mID.signature == id.signature && child->mID.id == id.id)
            return child;
        ControlRef found = FindByID(child, id);
        if (found != NULL)
            return found;
    }
    return NULL;
}

// Used by StandardClick when the click event carries no part. Kinds that only display or contain
// things answer kControlNoPart; kinds not listed, such as push and bevel buttons, count as one
// button part.
ControlPartCode DefaultPart(ControlRef c)
{
    switch (c->mKind) {
    case kControlKindCheckBox:
        return kControlCheckBoxPart;
    case kControlKindRadioButton:
        return kControlRadioButtonPart;
    case kControlKindPopupButton:
        return kControlMenuPart;
    case kControlKindEditUnicodeText:
        return kControlEditTextPart;
    case kControlKindLittleArrows:
        return kControlUpButtonPart;
    case kControlKindUserPane:
    case kControlKindGroupBox:
    case kControlKindRadioGroup:
    case kControlKindStaticText:
    case kControlKindSeparator:
    case kControlKindChasingArrows:
        return kControlNoPart;
    default:
        return kControlButtonPart;
    }
}

// The item the next click on that popup chooses (NUVSetMenuChoice).
struct MenuChoice {
    // Only compared with the clicked control, never followed. NULL means that no choice is
    // waiting.
    ControlRef popup;
    // The 1-based menu item; it has meaning only while popup is set.
    SInt32 index;
};
// There is one slot for the whole toolbox, so a second NUVSetMenuChoice before the click replaces
// the first.
MenuChoice gMenuChoice = { NULL, 0 };

// The end of a popup's tracking when an item was picked: the value
// changes, then the hit, then the menu's command: the item's command id,
// else the popup's own, sent from the menu with the menu and the item
// chosen (also when the id is 0).
void ChooseMenuItem(ControlRef popup, SInt32 index)
{
    // The value is clamped to the popup's range, while the command below reports the index as it
    // was picked.
    SetControl32BitValue(popup, index);
    NUVSendControlEvent(popup, kEventControlHit, kControlMenuPart);
    // A hit handler may have disposed the popup, and the lines below read its command, menu and
    // target.
    if (!Live(popup))
        return;
    HICommand command;
    // Zeroing first leaves the menu reference NULL and the item index 0 when the popup has no live
    // menu.
    memset(&command, 0, sizeof(command));
    command.attributes = kHICommandFromMenu;
    command.commandID = popup->mCommand;
    MenuRef menu = popup->mMenu;
    if (menu != NULL && NUVMenuIsLive(menu)) {
        MenuCommand itemCommand = 0;
        // The item's id replaces the popup's only if it can be read and is not 0. With popup
        // command 7, an item with id 9 sends 9 and an item with id 0 sends 7.
        if (GetMenuItemCommandID(menu, (MenuItemIndex)index, &itemCommand) == noErr && itemCommand != 0)
            command.commandID = itemCommand;
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = (MenuItemIndex)index;
    }
    EventRef event = NULL;
    if (CreateEvent(NULL, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), kEventAttributeNone, &event) == noErr) {
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(command), &command);
        // The handlers run here may dispose the popup, so nothing after this line touches it; only
        // the event is still ours to release.
        SendEventToEventTarget(event, popup->mTarget);
        ReleaseEvent(event);
    }
}

// What the toolbox does with a click no handler consumed: tracking, the
// value change of self-toggling controls, the hit and the command.
OSStatus StandardClick(ControlRef control, EventRef event)
{
    // The order is focus, menu choice, tracking, value, hit, command. Focus, tracking and the hit
    // can each run client code that disposes the control, so liveness is tested again after each
    // of them. Such a disposal ends the click with noErr, because the click has been dealt with.
    ControlPartCode part = 0;
    if (GetEventParameter(event, kEventParamControlPart, typeControlPartCode, NULL, sizeof(part), NULL, &part) != noErr)
        part = DefaultPart(control);

    // A click in a field gives it the keyboard focus (a pane that takes
    // clicks may also ask for the focus on click).
    if ((control->mKind == kControlKindEditUnicodeText ||
         (control->mKind == kControlKindUserPane && (control->mFeatures & kControlGetsFocusOnClick) != 0)) &&
        control->mWindow != NULL && control->mWindow->mFocus != control) {
        // A pane clicked outside any part of its own would pass kControlNoPart, so the edit text
        // part is passed instead to name something that can be focused.
        SetKeyboardFocus(control->mWindow, control, part != kControlNoPart ? part : (ControlPartCode)kControlEditTextPart);
        if (!Live(control))
            return noErr;
    }
    // A popup's menu choice is this click's, taken before anything the
    // click sets off can click again.
    bool choosing = control->mKind == kControlKindPopupButton && gMenuChoice.popup == control;
    // Copied out before tracking, because an action procedure may set a new choice for a later
    // click.
    SInt32 chosen = gMenuChoice.index;
    if (choosing)
        gMenuChoice.popup = NULL;
    // Tracking: the action procedure runs per tick while the part is held.
    NUVTrackControl(control, part);
    if (!Live(control))
        return noErr;
    // A popup clicked with no choice waiting skips this and goes on to the plain hit and command
    // below, with its value unchanged.
    if (choosing) {
        ChooseMenuItem(control, chosen);
        return noErr;
    }

    // The control that reports the hit: the clicked one, unless it is a radio button inside a
    // group.
    ControlRef hitControl = control;
    if (control->mKind == kControlKindCheckBox && control->mAutoToggle) {
        // Any value other than checked becomes checked, so a mixed box turns checked on the first
        // click and unchecked on the second.
        SetControl32BitValue(control, control->mValue == kControlCheckBoxCheckedValue ? kControlCheckBoxUncheckedValue
                                                                                      : kControlCheckBoxCheckedValue);
    } else if (control->mKind == kControlKindRadioButton) {
        // Setting the button also moves the group's choice and clears its siblings, through
        // SetControl32BitValue. The group's value is therefore already current when its hit is
        // sent.
        if (control->mAutoToggle)
            SetControl32BitValue(control, kControlRadioButtonCheckedValue);
        // Within a radio group the group reports the hit: its value is the choice.
        if (control->mParent != NULL && control->mParent->mKind == kControlKindRadioGroup)
            hitControl = control->mParent;
    }

    NUVSendControlEvent(hitControl, kEventControlHit, part);
    if (!Live(hitControl))
        return noErr;
    // The group's command takes precedence, and the button's own is used only if the group has
    // none. With group command 0 and button command 5, 5 is sent, still to the group's target. The
    // button is tested separately because the hit may have disposed it while the group lives on.
    UInt32 command = hitControl->mCommand;
    if (command == 0 && hitControl != control && Live(control))
        command = control->mCommand;
    if (command != 0)
        NUVSendCommand(hitControl->mTarget, command, kHICommandFromControl);
    return noErr;
}

}  // namespace

// Arms the choice for the next click on this popup. It changes no value by itself; StandardClick
// takes the choice and ChooseMenuItem applies it.
void NUVSetMenuChoice(ControlRef popup, SInt32 index)
{
    gMenuChoice.popup = popup;
    gMenuChoice.index = index;
}

bool NUVControlIsLive(ControlRef c)
{
    return Live(c);
}

// Tells whether EmbedControl may put children into c. User panes decide by the feature bits they
// were created with; the other kinds are fixed. It reads c directly, so c must be live.
bool NUVControlIsEmbedder(ControlRef c)
{
    switch (c->mKind) {
    case kControlKindRoot:
    case kControlKindRadioGroup:
    case kControlKindGroupBox:
        return true;
    case kControlKindUserPane:
        return (c->mFeatures & kControlSupportsEmbedding) != 0;
    default:
        return false;
    }
}

// Derives the buttons' values from the group's value, which is the authority. It writes mValue
// directly, because SetControl32BitValue would come back here for each button.
void NUVSyncRadioGroup(ControlRef group)
{
    SInt32 index = 1;
    for (ControlRef child : group->mChildren) {
        if (child->mKind == kControlKindRadioButton)
            child->mValue = (index == group->mValue) ? kControlRadioButtonCheckedValue : kControlRadioButtonUncheckedValue;
        // Counts non-button children too. In a group holding a label and then two buttons, value 2
        // checks the first button.
        ++index;
    }
}

// Builds a control with defaults for its kind, registers it as live and hangs it under the
// window's root if there is one. It checks nothing; Create and CreateRootControl test the window
// first. The caller gets a raw pointer that is freed through DisposeControl.
OpaqueControlRef* NUVNewControl(WindowRef window, OSType kind, const Rect& bounds)
{
    OpaqueControlRef* c = new OpaqueControlRef;
    c->mWindow = window;
    c->mParent = NULL;
    c->mID.signature = 0;
    c->mID.id = 0;
    c->mCommand = 0;
    c->mKind = kind;
    c->mFeatures = 0;
    c->mBounds = bounds;
    // Title and text always hold a string the control owns, never NULL: the setters release the
    // old one without a test, and so does DisposeControl.
    c->mTitle = NUVCFStringFromUTF8("");
    c->mText = NUVCFStringFromUTF8("");
    c->mValue = 0;
    c->mMinimum = 0;
    // Kinds not listed in the switch below keep the range 0 to 0, so their value is pinned to 0
    // until the maximum is raised.
    c->mMaximum = 0;
    c->mReference = NULL;
    c->mVisible = true;
    c->mEnabled = true;
    c->mActive = true;
    c->mAutoToggle = true;
    c->mSelStart = 0;
    c->mSelEnd = 0;
    c->mKeyFilter = NULL;
    c->mAction = NULL;
    c->mDrawProc = NULL;
    c->mHilite = 0;
    c->mMenu = NULL;
    switch (kind) {
    case kControlKindCheckBox:
    case kControlKindRadioButton:
    case kControlKindPushButton:
    case kControlKindBevelButton:
        c->mMaximum = 1;
        break;
    case kControlKindPopupButton:
        // Menu items count from 1. Until the maximum is raised the range is 1 to 0, for which
        // Clamp gives 1.
        c->mMinimum = 1;
        c->mValue = 1;
        break;
    default:
        break;
    }
    // The target stores the control as its owner, which NUVStandardBehaviour casts back when an
    // event ends there.
    c->mTarget = new OpaqueEventTargetRef(OpaqueEventTargetRef::kControl, c);
    // Must happen before a public setter is used on the control, since those refuse handles that
    // are not in the set.
    LiveControls().insert(c);
    // A control made before the window has a root stays without a parent, and GetControlByID does
    // not find it until it is embedded in the tree.
    if (kind != kControlKindRoot && window != NULL && window->mRoot != NULL) {
        c->mParent = window->mRoot;
        window->mRoot->mChildren.push_back(c);
    }
    return c;
}

// ---- creation ----------------------------------------------------------------

namespace {

// The shared front half of the Create calls. The result is cleared before anything can fail, so
// after an error the caller holds NULL and not an old handle. The window is checked before the
// other arguments.
OSStatus Create(WindowRef window, const Rect* bounds, OSType kind, ControlRef* outControl)
{
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (bounds == NULL || outControl == NULL)
        return paramErr;
    *outControl = NUVNewControl(window, kind, *bounds);
    return noErr;
}

// A NULL title keeps the blank one from NUVNewControl. If the title cannot be copied the creation
// still succeeds, also with the blank title.
void TakeTitle(ControlRef c, CFStringRef title)
{
    if (title != NULL)
        SetControlTitleWithCFString(c, title);
}

void TakeText(ControlRef c, CFStringRef text)
{
    if (text == NULL)
        return;
    // The copy is made before the old text is released, so a failed copy leaves the control with a
    // valid string.
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
    if (copy != NULL) {
        CFRelease(c->mText);
        c->mText = copy;
    }
}

}  // namespace

// A window has at most one root; a second call fails and returns NULL instead of the existing one.
// The result pointer may be NULL here, unlike in the other Create calls. Controls created earlier
// are not moved under the new root.
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl)
{
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (window->mRoot != NULL)
        return errRootAlreadyExists;
    // A Rect lists top, left, bottom, right, so the height comes before the width. A window at top
    // 40, left 100, bottom 340, right 500 gets a root of 0, 0, 300, 400.
    Rect bounds = { 0, 0, (short)(window->mBounds.bottom - window->mBounds.top),
                    (short)(window->mBounds.right - window->mBounds.left) };
    window->mRoot = NUVNewControl(window, kControlKindRoot, bounds);
    window->mRoot->mFeatures = kControlSupportsEmbedding;
    if (outControl != NULL)
        *outControl = window->mRoot;
    return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* outControl)
{
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (outControl == NULL)
        return paramErr;
    if (window->mRoot == NULL)
        return errNoRootControl;
    *outControl = window->mRoot;
    return noErr;
}

// NULL stands both for a window that is not live and for one without a root; GetRootControl tells
// the two apart.
HIViewRef HIViewGetRoot(WindowRef window)
{
    return NUVWindowIsLive(window) ? window->mRoot : NULL;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindUserPane, outControl);
    // The features decide whether the pane may hold children and whether a click gives it the
    // focus.
    if (status == noErr)
        (*outControl)->mFeatures = features;
    return status;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindPushButton, outControl);
    if (status == noErr)
        TakeTitle(*outControl, title);
    return status;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue, Boolean autoToggle,
                               ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindCheckBox, outControl);
    if (status == noErr) {
        ControlRef c = *outControl;
        TakeTitle(c, title);
        // The mixed state is within range only if the box starts out mixed. Otherwise a later
        // attempt to set it is clamped to checked, unless the maximum has been raised.
        c->mMaximum = initialValue == kControlCheckBoxMixedValue ? kControlCheckBoxMixedValue : kControlCheckBoxCheckedValue;
        c->mValue = Clamp(initialValue, c->mMinimum, c->mMaximum);
        c->mAutoToggle = autoToggle;
    }
    return status;
}

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindRadioButton, outControl);
    if (status == noErr) {
        ControlRef c = *outControl;
        TakeTitle(c, title);
        c->mMaximum = initialValue == kControlRadioButtonMixedValue ? kControlRadioButtonMixedValue
                                                                    : kControlRadioButtonCheckedValue;
        // Sets the button's own value only. The button starts under the root or without a parent,
        // and a group learns of its state when EmbedControl moves it in.
        c->mValue = Clamp(initialValue, c->mMinimum, c->mMaximum);
        c->mAutoToggle = autoToggle;
    }
    return status;
}

OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds, ControlRef* outControl)
{
    // The group starts with value 0, meaning no choice, and maximum 0; the maximum grows as
    // children are embedded.
    return Create(window, bounds, kControlKindRadioGroup, outControl);
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const ControlFontStyleRec* style,
                                 ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindStaticText, outControl);
    if (status == noErr) {
        TakeText(*outControl, text);
        if (style != NULL)
            SetControlFontStyle(*outControl, style);
    }
    return status;
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean,
                                      const ControlFontStyleRec* style, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindEditUnicodeText, outControl);
    if (status == noErr) {
        TakeText(*outControl, text);
        if (style != NULL)
            SetControlFontStyle(*outControl, style);
    }
    return status;
}

OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl)
{
    return Create(window, bounds, kControlKindSeparator, outControl);
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, CFStringRef title, Boolean, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindGroupBox, outControl);
    if (status == noErr)
        TakeTitle(*outControl, title);
    return status;
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl)
{
    return Create(window, bounds, kControlKindChasingArrows, outControl);
}

OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                   SInt32 increment, ControlRef* outControl)
{
    OSStatus status = Create(window, bounds, kControlKindLittleArrows, outControl);
    if (status == noErr) {
        ControlRef c = *outControl;
        c->mMinimum = minimum;
        // An inverted range collapses to the minimum: minimum 10 with maximum 5 gives 10 to 10,
        // and any starting value becomes 10.
        c->mMaximum = maximum < minimum ? minimum : maximum;
        c->mValue = Clamp(value, c->mMinimum, c->mMaximum);
        // The step has no field of its own here; it is handed over as tagged data under 'incr' for
        // the entire control.
        SetControlData(c, kControlEntireControl, 'incr', sizeof(increment), &increment);
    }
    return status;
}

// Frees a control and its whole subtree, children first. A handle that is NULL or already disposed
// is ignored, so a second call does no harm.
void DisposeControl(ControlRef control)
{
    if (!Live(control))
        return;
    // Each recursive call detaches its control from this list, which is what ends the loop. Taking
    // the last child first avoids shifting the others.
    while (!control->mChildren.empty())
        DisposeControl(control->mChildren.back());
    Detach(control);
    WindowRef w = control->mWindow;
    if (w != NULL) {
        // The window must drop its pointers to the control while the control can still be read.
        // The children have cleared their own entries by now.
        ForgetWindowButtons(w, control);
        if (w->mFocus == control)
            w->mFocus = NULL;
        // With the pointer cleared, CreateRootControl can give the window a new root.
        if (w->mRoot == control)
            w->mRoot = NULL;
    }
    // From here on the handle counts as dead for every public call, before its target and strings
    // are released.
    LiveControls().erase(control);
    NUVDisposeTarget(control->mTarget);
    CFRelease(control->mTitle);
    CFRelease(control->mText);
    NUVSetPopupMenu(control, NULL);
    delete control;
}

// ---- the tree ----------------------------------------------------------------

OSStatus EmbedControl(ControlRef control, ControlRef container)
{
    // All checks come before the first change, so a refused call leaves both trees as they were.
    if (!Live(control) || !Live(container))
        return controlHandleInvalidErr;
    if (control->mKind == kControlKindRoot)
        return errCantEmbedRoot;
    // Embedding a control into its own descendant would close a loop, and the walks up the parents
    // and down the children would not end.
    if (IsAncestorOrSelf(control, container))
        return errCantEmbedIntoSelf;
    if (!NUVControlIsEmbedder(container))
        return errControlIsNotEmbedder;
    // Moving within one window keeps its default and cancel buttons and its focus; only a change
    // of window drops them.
    if (control->mWindow != container->mWindow)
        ForgetWindowButtons(control->mWindow, control);
    // Also runs when the container is already the parent. The control then moves to the end of the
    // child list, which changes its index in GetIndexedSubControl and its position in a radio
    // group.
    Detach(control);
    container->mChildren.push_back(control);
    control->mParent = container;
    SetWindowOfTree(control, container->mWindow);
    // A checked button becomes the choice of a group that has none: as third child it sets the
    // value to 3. If the group already has a choice, that choice stays and the sync below unchecks
    // the newcomer.
    if (control->mKind == kControlKindRadioButton && control->mValue == kControlRadioButtonCheckedValue &&
        container->mKind == kControlKindRadioGroup && container->mValue == 0)
        container->mValue = (SInt32)container->mChildren.size();
    RadioGroupChanged(container);
    return noErr;
}

OSStatus GetSuperControl(ControlRef control, ControlRef* outParent)
{
    if (outParent != NULL)
        *outParent = NULL;
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outParent == NULL)
        return paramErr;
    // True of a root and of a control that was never embedded.
    if (control->mParent == NULL)
        return errControlIsNotEmbedder;
    *outParent = control->mParent;
    return noErr;
}

OSStatus CountSubControls(ControlRef control, UInt16* outCount)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outCount == NULL)
        return paramErr;
    *outCount = (UInt16)control->mChildren.size();
    // The count is written even when the result is errControlIsNotEmbedder, so a caller that
    // ignores the status still reads a valid number.
    return NUVControlIsEmbedder(control) ? (OSStatus)noErr : (OSStatus)errControlIsNotEmbedder;
}

OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSubControl)
{
    if (outSubControl != NULL)
        *outSubControl = NULL;
    if (!Live(control))
        return controlHandleInvalidErr;
    // Indexes run from 1 to the number of children; index 1 is mChildren[0], the one embedded
    // earliest. 0 is refused, as it would read before the start.
    if (outSubControl == NULL || index < 1 || index > control->mChildren.size())
        return paramErr;
    *outSubControl = control->mChildren[index - 1];
    return noErr;
}

WindowRef GetControlOwner(ControlRef control)
{
    return Live(control) ? control->mWindow : NULL;
}

// ---- identity ----------------------------------------------------------------

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl)
{
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (id == NULL || outControl == NULL)
        return paramErr;
    // Only controls linked under the root are searched, and a window without a root gives
    // errUnknownControl.
    ControlRef found = window->mRoot != NULL ? FindByID(window->mRoot, *id) : NULL;
    if (found == NULL)
        return errUnknownControl;
    *outControl = found;
    return noErr;
}

OSStatus SetControlID(ControlRef control, const ControlID* id)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    if (id == NULL)
        return paramErr;
    control->mID = *id;
    return noErr;
}

OSStatus GetControlID(ControlRef control, ControlID* outID)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outID == NULL)
        return paramErr;
    *outID = control->mID;
    return noErr;
}

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    // 0 means no command: StandardClick then sends none, except that a button in a radio group can
    // supply its own when the group has 0.
    control->mCommand = commandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outCommandID == NULL)
        return paramErr;
    *outCommandID = control->mCommand;
    return noErr;
}

OSStatus GetControlKind(ControlRef control, ControlKind* outKind)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outKind == NULL)
        return paramErr;
    outKind->signature = kControlKindSignatureApple;
    outKind->kind = control->mKind;
    return noErr;
}

// ---- geometry ----------------------------------------------------------------

Rect* GetControlBounds(ControlRef control, Rect* outBounds)
{
    if (outBounds == NULL)
        return NULL;
    if (Live(control))
        *outBounds = control->mBounds;
    else
        memset(outBounds, 0, sizeof(*outBounds));
    return outBounds;
}

// Replaces this control's rectangle only; children stay where they are. MoveControl is the call
// that takes them along.
void SetControlBounds(ControlRef control, const Rect* bounds)
{
    if (Live(control) && bounds != NULL)
        control->mBounds = *bounds;
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v)
{
    // The target position is turned into a distance from the current corner and applied to the
    // whole subtree. Moving a box from left 10 to left 30 shifts a child at left 15 to 35.
    if (Live(control))
        OffsetTree(control, h - control->mBounds.left, v - control->mBounds.top);
}

void SizeControl(ControlRef control, SInt16 width, SInt16 height)
{
    if (!Live(control))
        return;
    // The top left corner stays fixed and the children are neither moved nor resized.
    control->mBounds.right = (short)(control->mBounds.left + width);
    control->mBounds.bottom = (short)(control->mBounds.top + height);
}

// ---- titles ------------------------------------------------------------------

OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    // Copying protects the control from later changes to a mutable string. As the copy is made
    // before the old title is released, passing the control's own title works, and a failure keeps
    // the old one. NULL asks for a blank title.
    CFStringRef copy = title != NULL ? CFStringCreateCopy(kCFAllocatorDefault, title) : NUVCFStringFromUTF8("");
    if (copy == NULL)
        return memFullErr;
    CFRelease(control->mTitle);
    control->mTitle = copy;
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle)
{
    if (outTitle != NULL)
        *outTitle = NULL;
    if (!Live(control))
        return controlHandleInvalidErr;
    if (outTitle == NULL)
        return paramErr;
    *outTitle = (CFStringRef)CFRetain(control->mTitle);
    return noErr;
}

void SetControlTitle(ControlRef control, ConstStr255Param title)
{
    if (!Live(control) || title == NULL)
        return;
    CFStringRef s = CFStringCreateWithPascalString(kCFAllocatorDefault, title, NUVGetApplicationEncoding());
    if (s == NULL)
        return;
    // The setter takes its own copy, so the temporary string is released here whatever the result.
    SetControlTitleWithCFString(control, s);
    CFRelease(s);
}

void GetControlTitle(ControlRef control, Str255 title)
{
    if (title == NULL)
        return;
    title[0] = 0;
    // 256 bytes are the length byte plus up to 255 characters. If the title does not fit or cannot
    // be encoded, the length is set back to 0 and the caller gets an empty string.
    if (Live(control) && !CFStringGetPascalString(control->mTitle, title, 256, NUVGetApplicationEncoding()))
        title[0] = 0;
}

// ---- values --------------------------------------------------------------------

void SetControl32BitValue(ControlRef control, SInt32 value)
{
    if (!Live(control))
        return;
    control->mValue = Clamp(value, control->mMinimum, control->mMaximum);
    if (control->mKind == kControlKindRadioGroup) {
        NUVSyncRadioGroup(control);
    } else if (control->mKind == kControlKindRadioButton && control->mParent != NULL &&
               control->mParent->mKind == kControlKindRadioGroup) {
        // Checking a button makes its 1-based position the group's value. Unchecking the chosen
        // one leaves the group at 0, while unchecking another leaves the choice alone. The group's
        // field is written directly so that this does not recurse.
        ControlRef group = control->mParent;
        SInt32 index = (SInt32)(std::find(group->mChildren.begin(), group->mChildren.end(), control) - group->mChildren.begin()) + 1;
        if (control->mValue == kControlRadioButtonCheckedValue)
            group->mValue = index;
        else if (group->mValue == index)
            group->mValue = 0;
        NUVSyncRadioGroup(group);
    }
}

SInt32 GetControl32BitValue(ControlRef control)
{
    return Live(control) ? control->mValue : 0;
}

void SetControl32BitMinimum(ControlRef control, SInt32 minimum)
{
    if (!Live(control))
        return;
    control->mMinimum = minimum;
    // The newest limit wins and pushes the other one along: on a range of 0 to 1, a minimum of 5
    // gives 5 to 5.
    if (control->mMaximum < minimum)
        control->mMaximum = minimum;
    // Setting the value to itself clamps it to the new range and brings a radio group's buttons
    // into line.
    SetControl32BitValue(control, control->mValue);
}

SInt32 GetControl32BitMinimum(ControlRef control)
{
    return Live(control) ? control->mMinimum : 0;
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum)
{
    if (!Live(control))
        return;
    // A popup cannot offer more choices than its menu has items.
    if (control->mKind == kControlKindPopupButton && control->mMenu != NULL &&
        maximum > (SInt32)control->mMenu->mItems.size())
        maximum = (SInt32)control->mMenu->mItems.size();
    control->mMaximum = maximum;
    // The counterpart of the rule for the minimum: on a range of 5 to 10, a maximum of 3 gives 3
    // to 3. For a popup with a three-item menu, a maximum of 10 has already been cut to 3 by this
    // point.
    if (control->mMinimum > maximum)
        control->mMinimum = maximum;
    SetControl32BitValue(control, control->mValue);
}

SInt32 GetControl32BitMaximum(ControlRef control)
{
    return Live(control) ? control->mMaximum : 0;
}

// The 16-bit forms read values outside the 16-bit range pinned to it.
namespace {
// Only what is read gets pinned. A stored value of 40000 reads as 32767 here and still as 40000
// through GetControl32BitValue.
SInt16 Pin16(SInt32 v)
{
    return (SInt16)Clamp(v, -32768, 32767);
}
}  // namespace

void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
SInt16 GetControlValue(ControlRef control) { return Pin16(GetControl32BitValue(control)); }
void SetControlMinimum(ControlRef control, SInt16 minimum) { SetControl32BitMinimum(control, minimum); }
SInt16 GetControlMinimum(ControlRef control) { return Pin16(GetControl32BitMinimum(control)); }
void SetControlMaximum(ControlRef control, SInt16 maximum) { SetControl32BitMaximum(control, maximum); }
SInt16 GetControlMaximum(ControlRef control) { return Pin16(GetControl32BitMaximum(control)); }

// ---- reference -------------------------------------------------------------

void SetControlReference(ControlRef control, SRefCon data)
{
    // The value is kept for the client and never interpreted; DisposeControl does not free what it
    // may point to.
    if (Live(control))
        control->mReference = data;
}

SRefCon GetControlReference(ControlRef control)
{
    return Live(control) ? control->mReference : NULL;
}

// ---- visibility, enabling, activation ------------------------------------

OSStatus SetControlVisibility(ControlRef control, Boolean visible, Boolean)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    // Changes this control's own flag only. Its descendants keep theirs, so showing a container
    // again brings back just those that were not hidden themselves.
    control->mVisible = visible != 0;
    return noErr;
}

// A control is visible only if it and all its ancestors are. The walk ends at the top of the
// control tree and does not look at the window.
Boolean IsControlVisible(ControlRef control)
{
    if (!Live(control))
        return false;
    for (ControlRef c = control; c != NULL; c = c->mParent) {
        if (!c->mVisible)
            return false;
    }
    return true;
}

void ShowControl(ControlRef control)
{
    SetControlVisibility(control, true, true);
}

void HideControl(ControlRef control)
{
    SetControlVisibility(control, false, true);
}

OSStatus EnableControl(ControlRef control)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    // This may not be enough to make IsControlEnabled true, as a disabled ancestor still holds the
    // control disabled.
    control->mEnabled = true;
    return noErr;
}

OSStatus DisableControl(ControlRef control)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    control->mEnabled = false;
    return noErr;
}

// Works like IsControlVisible: one disabled ancestor is enough for false, and so is a handle that
// is not live.
Boolean IsControlEnabled(ControlRef control)
{
    if (!Live(control))
        return false;
    for (ControlRef c = control; c != NULL; c = c->mParent) {
        if (!c->mEnabled)
            return false;
    }
    return true;
}

OSStatus ActivateControl(ControlRef control)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    control->mActive = true;
    return noErr;
}

OSStatus DeactivateControl(ControlRef control)
{
    if (!Live(control))
        return controlHandleInvalidErr;
    control->mActive = false;
    return noErr;
}

// The same walk for the active flag, so deactivating the root makes every control under it
// inactive without touching their flags.
Boolean IsControlActive(ControlRef control)
{
    if (!Live(control))
        return false;
    for (ControlRef c = control; c != NULL; c = c->mParent) {
        if (!c->mActive)
            return false;
    }
    return true;
}


// ---- window buttons -------------------------------------------------------

namespace {

// The member pointer picks mDefaultButton or mCancelButton, so both setters share one set of
// checks. NULL clears the button.
OSStatus SetWindowButton(WindowRef window, ControlRef control, OpaqueControlRef* OpaqueWindowPtr::*field)
{
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    // The button must belong to this very window, because ForgetWindowButtons clears the field
    // only in the control's own window when the control is disposed or moved away.
    if (control != NULL && (!Live(control) || control->mWindow != window))
        return controlHandleInvalidErr;
    window->*field = control;
    return noErr;
}

OSStatus GetWindowButton(WindowRef window, ControlRef* outControl, OpaqueControlRef* OpaqueWindowPtr::*field)
{
    if (outControl != NULL)
        *outControl = NULL;
    if (!NUVWindowIsLive(window))
        return errInvalidWindowRef;
    if (outControl == NULL)
        return paramErr;
    *outControl = window->*field;
    return noErr;
}

}  // namespace

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control)
{
    return SetWindowButton(window, control, &OpaqueWindowPtr::mDefaultButton);
}

OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl)
{
    return GetWindowButton(window, outControl, &OpaqueWindowPtr::mDefaultButton);
}

OSStatus SetWindowCancelButton(WindowRef window, ControlRef control)
{
    return SetWindowButton(window, control, &OpaqueWindowPtr::mCancelButton);
}

OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl)
{
    return GetWindowButton(window, outControl, &OpaqueWindowPtr::mCancelButton);
}

// ---- tagged data -------------------------------------------------------------

OSErr SetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size size, const void* data)
{
    if (!Live(control))
        return (OSErr)controlHandleInvalidErr;
    // An empty value may come with a NULL pointer. The size test below then ensures that data is
    // not NULL where the menu is copied out.
    if (size < 0 || (size > 0 && data == NULL))
        return paramErr;
    OSErr special = noErr;
    if (control->mKind == kControlKindPopupButton &&
        (tagName == kControlPopupButtonMenuRefTag || tagName == kControlPopupButtonOwnedMenuRefTag)) {
        if (size != (Size)sizeof(MenuRef))
            return (OSErr)errDataSizeMismatch;
        MenuRef menu = NULL;
        // Copied bytewise because the caller's buffer need not be aligned for a pointer.
        memcpy(&menu, data, sizeof(menu));
        // NULL is accepted and takes the menu away; anything else must be a live menu.
        if (menu != NULL && !NUVMenuIsLive(menu))
            return paramErr;
        NUVSetPopupMenu(control, menu);
        return noErr;
    }
    if (NUVSetSpecialData(control, part, tagName, size, data, &special))
        return special;
    // Readers take this tag as a whole ControlFontStyleRec, so a block of another size is refused.
    // Other tags are stored at whatever size they come.
    if (tagName == kControlFontStyleTag && size != (Size)sizeof(ControlFontStyleRec))
        return (OSErr)errDataSizeMismatch;
    // Keyed by part and tag together; a second call with the same pair replaces the bytes and
    // their length.
    control->mData[std::make_pair(part, tagName)].assign((const UInt8*)data, (const UInt8*)data + size);
    return noErr;
}

namespace {

// Data set for the entire control serves as the default for its parts: a tag stored under
// kControlEntireControl is found for any part without an entry of its own. The pointer leads into
// the control's own storage, so use it before that data changes.
const std::vector<UInt8>* FindData(ControlRef control, ControlPartCode part, ResType tagName)
{
    auto it = control->mData.find(std::make_pair(part, tagName));
    if (it == control->mData.end() && part != kControlEntireControl)
        it = control->mData.find(std::make_pair((ControlPartCode)kControlEntireControl, tagName));
    return it != control->mData.end() ? &it->second : NULL;
}

}  // namespace

OSErr GetControlData(ControlRef control, ControlPartCode part, ResType tagName, Size bufferSize, void* buffer, Size* outActualSize)
{
    if (!Live(control))
        return (OSErr)controlHandleInvalidErr;
    OSErr special = noErr;
    if (control->mKind == kControlKindPopupButton &&
        (tagName == kControlPopupButtonMenuRefTag || tagName == kControlPopupButtonOwnedMenuRefTag)) {
        // The size is reported before the buffer is looked at, so a NULL buffer asks for the size
        // alone.
        if (outActualSize != NULL)
            *outActualSize = (Size)sizeof(MenuRef);
        if (buffer == NULL)
            return noErr;
        if (bufferSize < (Size)sizeof(MenuRef))
            return (OSErr)errDataSizeMismatch;
        MenuRef menu = control->mMenu;
        memcpy(buffer, &menu, sizeof(menu));
        return noErr;
    }
    // Asked in the same order as in SetControlData, so a tag is read from the place it was written
    // to.
    if (NUVGetSpecialData(control, part, tagName, bufferSize, buffer, outActualSize, &special))
        return special;
    const std::vector<UInt8>* bytes = FindData(control, part, tagName);
    static const std::vector<UInt8> kEmptyFontStyle(sizeof(ControlFontStyleRec), 0);
    // A control whose font style was never set answers with an all-zero record instead of an
    // error.
    if (bytes == NULL && tagName == kControlFontStyleTag)
        bytes = &kEmptyFontStyle;
    if (bytes == NULL)
        return (OSErr)errDataNotSupported;
    // Written before the size check, so a caller whose buffer is too small learns the size needed
    // and can call again.
    if (outActualSize != NULL)
        *outActualSize = (Size)bytes->size();
    if (buffer == NULL)
        return noErr;
    if (bufferSize < (Size)bytes->size())
        return (OSErr)errDataSizeMismatch;
    // An empty vector may have a NULL data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!bytes->empty())
        memcpy(buffer, bytes->data(), bytes->size());
    return noErr;
}

OSErr GetControlDataSize(ControlRef control, ControlPartCode part, ResType tagName, Size* outMaxSize)
{
    if (outMaxSize == NULL)
        return paramErr;
    // A NULL buffer turns the read into a size query, so both calls agree on which tags exist and
    // how large they are.
    return GetControlData(control, part, tagName, 0, NULL, outMaxSize);
}

OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style)
{
    if (style == NULL)
        return paramErr;
    // The style is stored for the entire control, and FindData lets each part without its own
    // style inherit it.
    return SetControlData(control, kControlEntireControl, kControlFontStyleTag, sizeof(*style), style);
}

// ---- the end of every dispatch -------------------------------------------

OSStatus NUVStandardBehaviour(EventTargetRef origin, EventRef event)
{
    // The kind must be tested before the owner is cast, as only a control's target has a control
    // as its owner.
    if (!NUVTargetIsLive(origin) || origin->mKind != OpaqueEventTargetRef::kControl)
        return eventNotHandledErr;
    ControlRef control = (ControlRef)origin->mOwner;
    // Handlers that ran earlier in the dispatch may have disposed the control.
    if (!Live(control))
        return eventNotHandledErr;
    // Clicks and commands are the only events with a standard behaviour here; the rest are
    // reported as not handled.
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlClick)
        return StandardClick(control, event);
    if (GetEventClass(event) == kEventClassCommand && GetEventKind(event) == kEventCommandProcess)
        return NUVStandardCommand(control, event);
    return eventNotHandledErr;
}

EventTargetRef GetWindowEventTarget(WindowRef window)
{
    if (NUVIsMainThread())
        return NUVWindowIsLive(window) ? window->mTarget : NULL;
    // A worker posting to a window: the window must not go away between the
    // look-up and reading its target, so both happen under the list's lock.
    if (window == NULL)
        return NULL;
    std::lock_guard<std::mutex> lock(NUVWindowListLock());
    const std::vector<OpaqueWindowPtr*>& all = NUVOpenWindows();
    // Only addresses are compared, so the window is not read until it has been found in the list.
    if (std::find(all.begin(), all.end(), window) == all.end())
        return NULL;
    return window->mTarget;
}

EventTargetRef GetControlEventTarget(ControlRef control)
{
    // The target belongs to the control and is disposed with it, so fetch it again instead of
    // keeping it beyond the control's life.
    return Live(control) ? control->mTarget : NULL;
}
