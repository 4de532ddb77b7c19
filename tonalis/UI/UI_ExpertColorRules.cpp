// The expert colour sheet's commands, the rules between its rows, the
// constraints applied on showing, Defaults, Update, OK and Cancel, the
// Custom Setup button and the display of device links.
#include "UI_ExpertColor.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "ControlUtils.h"
#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "MenuUtils.h"
#include "NUVPPD.h"
#include "PDEBundle.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBIDIItemList.h"
#include "TonalisErrors.h"
#include "TonalisItem.h"
#include "TonalisPPDItemList.h"
#include "UI_CustomRGBDialog.h"
#include "UI_NUVAlert.h"
#include "UI_TonalisControls.h"

// Turns clicks and commands in the sheet into item values and keeps the rows consistent with one
// another. A control event records the control and its item in globals, and the command that
// follows applies the new value to them; updateUIControl then runs the rule of the changed row,
// which may lock, reset or release others. Flags remember which rule locked a row, so that it is
// released once. Items hold option positions counted from 1, while radio groups hold button
// numbers, so the button references translate between them. Cancel restores the snapshot first and
// shows the values afterwards.
static bool SameIgnoringCase(const char* a, const char* b)
{
    return a[0] != '\0' && b[0] != '\0' && strcasecmp(a, b) == 0;
}

// Recording the click answers eventNotHandledErr on purpose: the control's normal handling goes
// on, and the command it sends finds gClickedControl and gClickedItem set.
OSStatus UI_ExpertColor::WindowEventHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    UI_ExpertColor* sheet = (UI_ExpertColor*)userData;
    if (sheet == NULL)
        return eventNotHandledErr;
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassControl && kind == 13) {
        ControlRef control = NULL;
        if (GetEventParameter(event, kEventParamDirectObject, typeControlRef, NULL, sizeof(control), NULL, &control) !=
                noErr ||
            control == NULL)
            return noErr;
        // The buttons of a server-fed radio group carry option positions as
        // their references, not items: a click on one stands for its group,
        // which carries the item.
        if (ControlKindOf(control) == 'rdio') {
            ControlRef group = NULL;
            if (GetSuperControl(control, &group) == noErr && group != NULL && ControlKindOf(group) == kTonalisRadioGroupKind)
                control = group;
        }
        gClickedControl = control;
        // The reference of a row's control is its TonalisItem. For controls cleared by
        // resetControls it is 0, which leaves gClickedItem NULL and makes ApplyClicked do nothing.
        gClickedItem = (TonalisItem*)GetControlReference(control);
        return eventNotHandledErr;
    }
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command;
        memset(&command, 0, sizeof(command));
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, NULL, sizeof(command), NULL, &command) != noErr)
            return eventNotHandledErr;
        return sheet->HandleCommand(command);
    }
    return eventNotHandledErr;
}

void UI_ExpertColor::ApplyClicked(int value)
{
    if (gClickedControl == NULL || gClickedItem == NULL)
        return;
    setPPDFromControl(gClickedControl, gClickedItem, value);
}

OSStatus UI_ExpertColor::HandleCommand(const HICommand& command)
{
    switch (command.commandID) {
    // The window is destroyed after onOK or onCancel has finished, because cancelling still writes
    // the restored values into its controls. Destroying it also forgets the last click.
    case 'ok  ':
        onOK();
        destroyTonalisWindow();
        return noErr;
    case 'not!':
        onCancel();
        destroyTonalisWindow();
        return noErr;
    case 'cust':
        ShowCustomRGBDialog();
        return noErr;
    case 'rvrt':
        onRevert();
        return noErr;
    case 'upda': {
        TonalisBIDIItemList* list = mServerFed ? dynamic_cast<TonalisBIDIItemList*>(mList) : NULL;
        if (list != NULL) {
            // The server is asked again before the rows change. After a successful read, onRevert
            // sets the items to their defaults, so choices the user made in the sheet before
            // Update are replaced.
            unsigned long code = list->refreshCorvantaData();
            if (code != kTonalisNoErr) {
                // Nothing new was read: the user is told, and the rows keep
                // what they show rather than pass old data off as fresh.
                handleTonalisError(code);
                return noErr;
            }
        }
        onRevert();
        return noErr;
    }
    case 'ovrp':
    case 'simu':
        ApplyClicked(0);
        return noErr;
    case 'psim':
    case 'bid1':
    case 'bid2':
    case 'bid3':
    case 'bid4':
        if (gClickedControl != NULL)
            ApplyClicked(GetControl32BitValue(gClickedControl));
        return noErr;
    case 'mdpr':
        ApplyOutputProfileChoice();
        return noErr;
    default:
        break;
    }
    if ((command.attributes & kHICommandFromMenu) != 0 && gClickedControl != NULL && gClickedItem != NULL) {
        int value = command.menu.menuItemIndex;
        // The menu of row 4 lacks the two media entries that the item still counts. Menu item 3 is
        // therefore option 5. A server-fed menu was left whole and needs no shift.
        if (gClickedItem->getIndex() == 4 && mMediaDefinedProfiles && !mServerFed)
            value += 2;
        setPPDFromControl(gClickedControl, gClickedItem, value);
    }
    // Answering eventNotHandledErr lets the popup's own handling of the menu choice continue.
    return eventNotHandledErr;
}

// The reverse of initializeMediaDefinedProfiles. Buttons 1 and 2 are options by themselves and
// lock the profile popup. Button 3 unlocks it and takes the option from the popup's item: item 3
// becomes option 5 with a PPD list. With a server-fed list the item takes the popup's number
// unshifted, and the PPD popup, if there is one, is set to 3. Without a popup control, item 1 is
// assumed.
void UI_ExpertColor::ApplyOutputProfileChoice()
{
    ControlRef choice = getControlByID('mdpr', 100);
    if (choice == NULL)
        return;
    SInt32 v = GetControl32BitValue(choice);
    TonalisItem* item = getRowItem(4);
    ControlRef row4 = getTonalisUIControl(4);
    PPDXControls* controls = GetPPDControls();
    bool exact = true;
    PPDXPopupControl* popup = controls != NULL ? controls->FindPopup("*NVOutProfile", exact) : NULL;
    if (v == 1 || v == 2) {
        if (row4 != NULL)
            DisableControl(row4);
        if (item != NULL)
            item->setValue((unsigned long)v);
        if (mServerFed && popup != NULL)
            popup->SetValue(v);
        return;
    }
    if (row4 != NULL)
        EnableControl(row4);
    SInt32 shown = row4 != NULL ? GetControl32BitValue(row4) : 1;
    if (mServerFed) {
        if (popup != NULL)
            popup->SetValue(3);
        if (item != NULL)
            item->setValue((unsigned long)shown);
    } else if (item != NULL) {
        item->setValue((unsigned long)(shown + 2));
    }
}

// Runs the rule of the row that was changed, with the sheet's port current because the rules
// redraw lines in its window. The caller's port is put back afterwards.
void UI_ExpertColor::updateUIControl(TonalisItem* item, ControlRef control, int value)
{
    if (item == NULL)
        return;
    GrafPtr saved = NULL;
    GetPort(&saved);
    if (mWindow != NULL)
        SetPort((GrafPtr)GetWindowPort(mWindow));
    int row = item->getIndex();
    RowRule(row, item, control, value);
    if (saved != NULL)
        SetPort(saved);
    // Rows 1, 3 and 4 choose the profiles that decide whether a device link exists. The check
    // follows the row's rule, so that when a link hides the Custom Setup button, it overrides what
    // the row 1 rule has just done with it.
    if ((row == 1 || row == 3 || row == 4) && mServerFed && mFeatures != NULL && mFeatures->DeviceLinkIsAvailable())
        CheckForDeviceLink(item);
}

// Reaches a check box in the pane and not in the sheet. Note the turned sense:
// DisableTonalisControl takes true to disable. Without pane controls nothing happens.
void UI_ExpertColor::SetPaneCheckBox(const char* keyword, bool enable)
{
    if (mPaneControls != NULL)
        mPaneControls->DisableTonalisControl(keyword, !enable);
}

// The value is first translated into its PPD keyword, on which most rules decide. Without a
// keyword, hasKeyword is false and many of the flags keep their earlier state. Rows without a case
// here have no influence on others.
void UI_ExpertColor::RowRule(int row, TonalisItem* item, ControlRef control, int value)
{
    char keyword[kExpertKeywordSize];
    keyword[0] = '\0';
    bool hasKeyword = getIndKeyword(item, keyword, value) > 0;
    PPDXControls* controls = GetPPDControls();
    bool exact = true;
    switch (row) {
    case 1: {
        if (hasKeyword)
            mRGBSourceNone = false;
        ControlRef custom = getControlByID('cust', 0);
        if (hasKeyword && strcasecmp(keyword, "OTHER") == 0) {
            if (custom != NULL) {
                SetControlVisibility(custom, true, false);
                EnableControl(custom);
            }
            // The custom rows 14 to 16 are usable with OTHER alone. Any other choice hides the
            // button, disables those rows and puts them back to their defaults.
            enableRGBCustomSettings(true);
        } else {
            if (hasKeyword && strcasecmp(keyword, "NONE") == 0)
                mRGBSourceNone = true;
            if (custom != NULL)
                SetControlVisibility(custom, false, false);
            enableRGBCustomSettings(false);
        }
        static const short kLines[] = {5, 6, 7, 101, 102};
        for (short line : kLines)
            RedrawLine(line);
        break;
    }
    case 3: {
        bool none = hasKeyword && (strcmp(keyword, "MATCHCOPY") == 0 || strcmp(keyword, "NONE") == 0);
        if (none) {
            // Without a CMYK simulation its speed has no meaning. A PPD list gets row 6 set to its
            // default as the single choice, while a server-fed one has the row disabled.
            mCMYKSimulationNone = true;
            if (!mServerFed)
                setUIControlToDefault(6, true);
            else
                DisableUIControl(6);
        } else if (mCMYKSimulationNone) {
            // Row 6 is released only if this rule had locked it. Going from NONE to one profile
            // and then to another resets row 6 at the first step and leaves the user's choice
            // there alone at the second.
            mCMYKSimulationNone = false;
            if (!mServerFed)
                setUIControlToDefault(6, false);
            else
                EnableUIControl(6);
        }
        // The map check box goes together with NONE or the printer's default simulation.
        // initalizeSpecialConstraints applies the same pairing the other way round, limiting row 3
        // to these two while the check box is on.
        bool mapAllowed = hasKeyword && (strcmp(keyword, "NONE") == 0 || strcmp(keyword, "NVSimulationDEF") == 0);
        SetPaneCheckBox("*NVMltClrPrntMap", mapAllowed);
        break;
    }
    case 5: {
        if (mServerFed) {
            // The group's value is a button number, and the option position is in that button's
            // reference, where LabelRadioButton stored it. No selected button, or a reference
            // below 1, leaves the item unchanged.
            SInt32 selected = control != NULL && ControlKindOf(control) == kTonalisRadioGroupKind
                                  ? GetControl32BitValue(control)
                                  : 0;
            ControlRef button = NULL;
            if (selected >= 1 && GetIndexedSubControl(control, (UInt16)selected, &button) == noErr && button != NULL) {
                long position = (long)(intptr_t)GetControlReference(button);
                if (position >= 1)
                    item->setValue((unsigned long)position);
            }
            if (selected == 1) {
                mRGBSimulationOn = true;
                mRGBOutputOn = false;
            } else if (selected == 2) {
                mRGBSimulationOn = false;
                mRGBOutputOn = true;
            }
        } else if (hasKeyword) {
            // A special keyword that the list does not offer is empty and matches nothing, so such
            // a list ends up in the last branch with both flags on.
            if (SameIgnoringCase(keyword, kRGBSepSimulation)) {
                mRGBSimulationOn = true;
                mRGBOutputOn = false;
            } else if (SameIgnoringCase(keyword, kRGBSepOutput)) {
                mRGBSimulationOn = false;
                mRGBOutputOn = true;
            } else {
                mRGBSimulationOn = true;
                mRGBOutputOn = true;
            }
        }
        PPDXPopupControl* gray = controls != NULL ? controls->FindPopup("*NVKOnlyGrayRGB", exact) : NULL;
        if (hasKeyword && gray != NULL) {
            if (SameIgnoringCase(keyword, kRGBSepSimulation)) {
                // A gray setting of OFF is kept, and any other returns to its default, before the
                // row is disabled. Leaving simulation enables the row again but does not bring
                // back the earlier value.
                if (!gray->IsKeywordSelected("OFF"))
                    setUIControlToDefault(17, false);
                DisableUIControl(17);
            } else {
                EnableUIControl(17);
            }
        }
        static const short kLines[] = {8, 9, 10, 1, 2, 3, 4, 22, 23};
        for (short line : kLines)
            RedrawLine(line);
        break;
    }
    case 6:
        if (hasKeyword) {
            if (SameIgnoringCase(keyword, kCMYKSimSpeedQuick) || SameIgnoringCase(keyword, kCMYKSimSpeedSourceGCR)) {
                DisableUIControl(11);
                // Disabling does not change an item's value, so row 11 is also set to off here.
                // With another speed the row becomes available again and stays off until the user
                // changes it.
                setUIControlOnOff(11, false, false);
            } else {
                EnableUIControl(11);
            }
        }
        RedrawLine(11);
        RedrawLine(12);
        RedrawLine(13);
        break;
    case 7: {
        if (mServerFed)
            mSpotColorsOn = value == 1;
        else if (hasKeyword)
            mSpotColorsOn = !checkForBooleanValue(keyword, false);
        // The line is erased while it still has its old bounds; after they change, the old drawing
        // could no longer be covered.
        EraseLine(15);
        ControlRef line = getLine(15);
        if (mSpotColorsOn) {
            if (line != NULL) {
                Rect r;
                GetControlBounds(line, &r);
                // Shortens the line to its lowest 15 pixels: with a bottom of 300 the top becomes
                // 285. setControlRect undoes this when spot colours are turned off.
                r.top = (short)(r.bottom - 15);
                SetControlBounds(line, &r);
            }
            SetPaneCheckBox("*NVSeparations", true);
        } else {
            setControlRect(15, false);
            SetPaneCheckBox("*NVSeparations", false);
        }
        RedrawLine(15);
        RedrawLine(16);
        break;
    }
    case 8: {
        mPureBlackHandled = true;
        bool forced = hasKeyword && (strcmp(keyword, "BLACKRICHON") == 0 || strcmp(keyword, "BLACKNORMAL") == 0);
        PPDXBooleanControl* separations = controls != NULL ? controls->FindBoolean("*NVSeparations", exact) : NULL;
        // Separations that are switched on force overprint off whatever keyword row 8 has.
        if (separations != NULL && separations->IsTrue()) {
            forced = true;
            mBlackOverprintOn = false;
        }
        PPDXPopupControl* control12 = controls != NULL ? controls->FindPopup("*NVBlkOvpCtrl", exact) : NULL;
        if (forced) {
            // Both sides are brought to OFF: the PPD popup by keyword, and the sheet's item and
            // control through enableOffValue, which also leaves OFF as the one enabled menu entry.
            if (control12 != NULL)
                control12->SetKeywordSelect("OFF", true);
            enableOffValue(12);
            mBlackOverprintOn = false;
            mOverprintForcedOff = true;
        } else if (mOverprintForcedOff) {
            if (control12 != NULL && !control12->IsKeywordSelected("NVBlkOvpCtrlDEF") && !control12->IsKeywordSelected("OFF"))
                setUIControlToDefault(12, false);
            enableAllItems(12);
            mBlackOverprintOn = true;
            mOverprintForcedOff = false;
        }
        for (short line = 17; line <= 21; ++line)
            RedrawLine(line);
        break;
    }
    case 9:
        // Works like row 5 for the server's radio group. With a PPD list the row influences no
        // other and needs nothing here.
        if (mServerFed && control != NULL && ControlKindOf(control) == kTonalisRadioGroupKind) {
            SInt32 selected = GetControl32BitValue(control);
            ControlRef button = NULL;
            if (selected >= 1 && GetIndexedSubControl(control, (UInt16)selected, &button) == noErr && button != NULL) {
                long position = (long)(intptr_t)GetControlReference(button);
                if (position >= 1)
                    item->setValue((unsigned long)position);
            }
        }
        break;
    // Rows 10 and 12 both switch black overprint, so they share one rule. Row 9, the overprint
    // style, can be used only while overprint is on.
    case 10:
    case 12: {
        if (row == 10 && mServerFed)
            mBlackOverprintOn = value == 1;
        else if (hasKeyword)
            mBlackOverprintOn = !checkForBooleanValue(keyword, false);
        mOverprintHandled = true;
        if (mBlackOverprintOn)
            EnableUIControl(9);
        else
            DisableUIControl(9);
        if (controls != NULL && controls->FindBoolean("*NVSeparations", exact) != NULL) {
            // Separations may be turned on only while overprint is OFF or at its default entry.
            // The other direction is in initalizeSpecialConstraints, which holds row 12 to its
            // default while separations are on.
            bool allowed = hasKeyword && (strcmp(keyword, "NVBlkOvpCtrlDEF") == 0 || strcmp(keyword, "OFF") == 0);
            SetPaneCheckBox("*NVSeparations", allowed);
        }
        RedrawLine(18);
        RedrawLine(20);
        break;
    }
    default:
        break;
    }
}

void UI_ExpertColor::EnableUIControl(short row)
{
    ControlRef control = getTonalisUIControl(row);
    ControlRef title = getTonalisUITitle(row);
    if (control != NULL)
        EnableControl(control);
    if (title != NULL)
        EnableControl(title);
    // The item is enabled even when the row has no control in the window, so that its state does
    // not depend on what the sheet shows.
    TonalisItem* item = getRowItem(row);
    if (item != NULL)
        item->setFeatureEnabled();
}

// Takes away the use of the row but leaves the item's value in force. A rule that also wants
// another value has to set it itself.
void UI_ExpertColor::DisableUIControl(short row)
{
    ControlRef control = getTonalisUIControl(row);
    ControlRef title = getTonalisUITitle(row);
    if (control != NULL)
        DisableControl(control);
    if (title != NULL)
        DisableControl(title);
    TonalisItem* item = getRowItem(row);
    if (item != NULL)
        item->setFeatureDisabled();
}

// The item takes the value first and the control follows if the row has one, so items without a
// control are set as well. The value is an option position counted from 1. Pass true for onlyOne
// when this value is to be the single enabled choice. A NULL item is accepted, which lets callers
// hand over the result of getRowItem unchecked.
void UI_ExpertColor::setUIControlToValue(TonalisItem* item, long value, bool onlyOne)
{
    if (item == NULL)
        return;
    item->setValue((unsigned long)value);
    ControlRef control = getTonalisUIControl(item->getIndex());
    if (control != NULL)
        setTonalisControl(control, item, (short)value, onlyOne);
}

void UI_ExpertColor::setUIControlToDefaultValue(TonalisItem* item, bool onlyOne)
{
    if (item == NULL)
        return;
    item->setDefaultValue();
    // The value is read back from the item after the reset, so the control shows what the item
    // really holds.
    ControlRef control = getTonalisUIControl(item->getIndex());
    if (control != NULL)
        setTonalisControl(control, item, (short)item->getValue(), onlyOne);
}

void UI_ExpertColor::setUIControlToDefault(short row, bool onlyOne)
{
    setUIControlToDefaultValue(getRowItem(row), onlyOne);
}

// Tries ON or OFF first and then True or False, because option lists name their two states either
// way. If neither is offered, position stays 0 and the row keeps its value.
void UI_ExpertColor::setUIControlOnOff(short row, bool on, bool onlyOne)
{
    TonalisItem* item = getRowItem(row);
    if (item == NULL)
        return;
    unsigned long position = item->getValueByKeyword(on ? "ON" : "OFF");
    if (position == 0)
        position = item->getValueByKeyword(on ? "True" : "False");
    if (position != 0)
        setUIControlToValue(item, (long)position, onlyOne);
}

void UI_ExpertColor::setUIControlByKeyword(short row, const char* keyword)
{
    TonalisItem* item = getRowItem(row);
    unsigned long position = item != NULL && keyword != NULL ? item->getValueByKeyword(keyword) : 0;
    if (position != 0)
        setUIControlToValue(item, (long)position, false);
}

void UI_ExpertColor::setUIControl(short row, long value)
{
    setUIControlToValue(getRowItem(row), value, false);
}

// Undoes a restriction to a single entry. It affects popups only; a control without a menu is left
// as it is, and the selected value does not change.
void UI_ExpertColor::enableAllItems(short row)
{
    ControlRef control = getTonalisUIControl(row);
    MenuRef menu = control != NULL ? GetControlPopupMenuHandle(control) : NULL;
    if (menu == NULL)
        return;
    UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i)
        EnableMenuItem(menu, i);
}

// Selects the value as well as restricting the menu to it. If the item does not know the keyword,
// both the value and the menu stay as they were.
void UI_ExpertColor::enableSpecificValue(short row, const char* keyword)
{
    TonalisItem* item = getRowItem(row);
    unsigned long position = item != NULL && keyword != NULL ? item->getValueByKeyword(keyword) : 0;
    if (position != 0)
        setUIControlToValue(item, (long)position, true);
}

void UI_ExpertColor::enableOffValue(short row)
{
    enableSpecificValue(row, "OFF");
}

// Selects the first value and leaves both enabled, even if the second was selected before. The
// second entry must be enabled after setUIControlToValue, whose restriction would otherwise
// disable it again. If the first is not offered nothing changes; if just the second is missing,
// the first remains alone.
void UI_ExpertColor::enableSpecificValues(short row, const char* first, const char* second)
{
    TonalisItem* item = getRowItem(row);
    if (item == NULL || first == NULL || second == NULL)
        return;
    unsigned long a = item->getValueByKeyword(first);
    unsigned long b = item->getValueByKeyword(second);
    if (a == 0)
        return;
    setUIControlToValue(item, (long)a, true);
    ControlRef control = getTonalisUIControl(row);
    MenuRef menu = control != NULL ? GetControlPopupMenuHandle(control) : NULL;
    if (menu != NULL && b != 0)
        EnableMenuItem(menu, (MenuItemIndex)b);
}

static void EnableDefaultAnd(UI_ExpertColor* sheet, short row, bool on)
{
    TonalisItem* item = sheet->getRowItem(row);
    ControlRef control = sheet->getTonalisUIControl(row);
    if (item == NULL || control == NULL)
        return;
    unsigned long position = item->getValueByKeyword(on ? "ON" : "OFF");
    if (position == 0)
        return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (sheet->isBidiMode()) {
        SetControl32BitValue(control, (SInt32)position);
        if (menu != NULL)
            EnableOnly1MenuItem(menu, (unsigned short)position);
        return;
    }
    if (menu == NULL)
        return;
    // With a PPD list this restricts the menu and leaves the current value alone. If the default
    // is option 1 and ON is option 3, entries 1 and 3 are enabled and the rest are not. The order
    // matters, because EnableOnly1MenuItem disables all other entries.
    EnableOnly1MenuItem(menu, (unsigned short)item->getDefaultValue());
    EnableMenuItem(menu, (MenuItemIndex)position);
}

void UI_ExpertColor::enableDefaultandOnValue(short row)
{
    EnableDefaultAnd(this, row, true);
}

void UI_ExpertColor::enableDefaultandOffValue(short row)
{
    EnableDefaultAnd(this, row, false);
}

int UI_ExpertColor::enableRGBCustomSettings(bool enable)
{
    for (short row = 14; row <= 16; ++row) {
        TonalisItem* item = getRowItem(row);
        if (item == NULL)
            continue;
        if (enable) {
            item->setFeatureEnabled();
        } else {
            item->setFeatureDisabled();
            // Disabled custom rows also return to their defaults, so that no custom gamma or white
            // point stays in force when row 1 is no longer OTHER. The return value is 1 in every
            // case.
            setUIControlToValue(item, (long)item->getDefaultValue(), false);
        }
    }
    return 1;
}

// Carries the state of two pane check boxes into the sheet each time it is shown, since they can
// change while it is closed. Separations limit row 12 to its default and row 7 to its default or
// ON; the map limits row 3 to its default simulation or NONE. Without PPD controls nothing is
// restricted.
void UI_ExpertColor::initalizeSpecialConstraints()
{
    PPDXControls* controls = GetPPDControls();
    if (mList == NULL || controls == NULL)
        return;
    bool exact = true;
    PPDXBooleanControl* separations = controls->FindBoolean("*NVSeparations", exact);
    if (separations != NULL && separations->IsTrue()) {
        mBlackOverprintOn = false;
        setUIControlToDefault(12, true);
        enableDefaultandOnValue(7);
    }
    PPDXBooleanControl* map = controls->FindBoolean("*NVMltClrPrntMap", exact);
    if (map != NULL && map->IsTrue())
        enableSpecificValues(3, "NVSimulationDEF", "NONE");
    RedrawLine(18);
    RedrawLine(20);
}

void UI_ExpertColor::setExpertColorDefaults()
{
    if (mList != NULL)
        mList->setToDefaults();
    if (mCustomRGB != NULL)
        mCustomRGB->restoreDefaults();
    syncFeatureSettingsToUI();
    // syncFeatureSettingsToUI has written the plain option position into the row 4 popup, whose
    // menu may be two entries shorter. This call corrects it, for example from 5 to 3, and sets
    // the radio buttons. It passes true because the media entries must not be deleted a second
    // time.
    initializeMediaDefinedProfiles(true);
}

void UI_ExpertColor::onRevert()
{
    setExpertColorDefaults();
}

// Sets the list to its defaults and does not touch the controls, which show the new values only
// after syncFeatureSettingsToUI.
void UI_ExpertColor::setValuesFromItemList()
{
    if (mList != NULL)
        mList->setToDefaults();
}

// Writes each item's own value back through setUIControlToValue, which leaves the value as it is
// and brings the control up to date. The result is 0 without a list and 1 otherwise.
int UI_ExpertColor::syncFeatureSettingsToUI()
{
    if (mList == NULL)
        return 0;
    for (TonalisItem* item = mList->firstItem(); item != NULL; item = TonalisItemList::nextItem(item))
        setUIControlToValue(item, (long)item->getValue(), false);
    return 1;
}

// Restores the snapshot that saveSettings took, in the items alone; the controls need
// syncFeatureSettingsToUI afterwards. It returns 1 even when there is no list.
int UI_ExpertColor::revertUserSettings()
{
    if (mList != NULL)
        mList->restoreSettings();
    return 1;
}

void UI_ExpertColor::restoreSettings()
{
    revertUserSettings();
    if (mCustomRGB != NULL)
        mCustomRGB->revertUserSettings();
    // Comes last, so that the controls show the result of both steps, the list's snapshot and the
    // values the custom dialog puts back.
    syncFeatureSettingsToUI();
}

void UI_ExpertColor::onOK()
{
    hide();
    UI_TonalisDialogBase::onOK();
    // The accepted choice stands, so there is nothing left to put back. Clearing the item also
    // lets the next opening record its own starting value.
    gPendingRGBSepItem = NULL;
    gPendingRGBSepValue = 0;
}

void UI_ExpertColor::onCancel()
{
    hide();
    restoreSettings();
    UI_TonalisDialogBase::onCancel();
    // Comes after restoreSettings, so the separation item ends with the position recorded when its
    // buttons were first labelled, whatever the steps before have set.
    if (gPendingRGBSepItem != NULL) {
        gPendingRGBSepItem->setValue((unsigned long)gPendingRGBSepValue);
        gPendingRGBSepItem = NULL;
        gPendingRGBSepValue = 0;
    }
}

// The dialog is created at the first use and kept until resetUI or the destructor deletes it. It
// uses the sheet's nib reference and has the sheet's window as its parent, so neither may go
// before it. The result is true only when the dialog ended with result 1.
bool UI_ExpertColor::ShowCustomRGBDialog()
{
    if (mCustomRGB == NULL)
        mCustomRGB = new UI_CustomRGBDialog(mNib, this, mWindow);
    if (!mCustomRGB->isInitialized())
        return false;
    mCustomRGB->show();
    return mCustomRGB->getResult() == 1;
}

static void SetCaption(ControlRef caption, const char* text)
{
    if (caption != NULL)
        ControlUtils::SetControlTitle(caption, text);
}

static void ShowByID(UI_ExpertColor* sheet, OSType signature, int id, bool visible)
{
    ControlRef control = sheet->getControlByID(signature, id);
    if (control != NULL)
        SetControlVisibility(control, visible, false);
}

// The caption from the localized format: the name is inserted where the
// format's single %s stands, and anything else in the format is taken as
// text, so a translated format cannot make the formatting read arguments
// that are not there.
static void FormatDeviceLink(char* caption, size_t size, const char* name)
{
    char format[256];
    format[0] = '\0';
    CFStringRef key = CFSTR("DevLinkInUse");
    PDEBundle::GetLocalizedString(key, format, sizeof(format));
    const char* slot = strstr(format, "%s");
    if (slot == NULL) {
        // Without a place for the name, it is put after the text, so the user still sees which
        // link is in use.
        snprintf(caption, size, "%s %s", format, name);
        return;
    }
    // With the format "Link %s active" and the name Coated, the precision is 5 and copies "Link ",
    // the name follows, and slot + 2 points at " active". The result is cut to fit size.
    snprintf(caption, size, "%.*s%s%s", (int)(slot - format), format, name, slot + 2);
}

// Looks up the device links that depend on the changed row and rearranges the sheet to match. The
// two captions are emptied first, so no earlier name stays behind when a link has gone. The result
// tells whether a link of either kind is in use.
bool UI_ExpertColor::CheckForDeviceLink(TonalisItem* item)
{
    ControlRef dev1 = getControlByID('dev1', 0);
    ControlRef dev2 = getControlByID('dev2', 0);
    SetCaption(dev1, "");
    SetCaption(dev2, "");
    if (mFeatures == NULL || !mFeatures->DeviceLinkIsAvailable()) {
        if (dev1 != NULL)
            SetControlVisibility(dev1, false, false);
        if (dev2 != NULL)
            SetControlVisibility(dev2, false, false);
        return false;
    }
    if (item == NULL)
        return false;
    TonalisItem* output = getRowItem(4);
    TonalisItem* simulation = getRowItem(3);
    TonalisItem* source = getRowItem(1);
    int row = item->getIndex();
    // The output profile of row 4 belongs to both links, so a change there looks up both. Row 3
    // concerns the CMYK link and row 1 the RGB link; the other one keeps its last result, which is
    // why both are fields. The names are not released here.
    if (row == 3 || row == 4)
        mCMYKDeviceLink = mFeatures->CYMKSimulationDeviceLinkExists(simulation, output);
    if (row == 1 || row == 4)
        mRGBDeviceLink = mFeatures->RGBSeparationDeviceLinkExists(source, output);
    char caption[256];
    if (mRGBDeviceLink != NULL) {
        mRGBSimulationOn = true;
        FormatDeviceLink(caption, sizeof(caption), mRGBDeviceLink);
        SetCaption(dev1, caption);
        if (dev1 != NULL)
            SetControlVisibility(dev1, true, false);
        ShowByID(this, kExpertBidiSignature, 205, false);
        ShowByID(this, kExpertSignature, 105, false);
        ShowByID(this, kExpertSignature, 202, false);
        ShowByID(this, kExpertSignature, 102, false);
        ShowByID(this, 'cust', 0, false);
        HideUIArrow(22);
        HideUIArrow(8);
        HideUIArrow(9);
        HideUIArrow(10);
        setControlRect(4, true);
        setControlRect(23, true);
        setControlRect(24, true);
        joinDialogArrows(23, 4, true, false);
        HideUIArrow(23);
        ShowUIArrow(4);
        ShowUIArrow(24);
        HideUIArrow(2);
    } else {
        ShowByID(this, kExpertSignature, 105, true);
        ShowByID(this, kExpertBidiSignature, 205, true);
        ShowByID(this, kExpertSignature, 202, true);
        ShowByID(this, kExpertSignature, 102, true);
        ShowByID(this, 'cust', 0, true);
        if (dev1 != NULL)
            SetControlVisibility(dev1, false, false);
        // Returns the lines to their normal rectangles before showing them, since an earlier link
        // may have moved them.
        setControlRect(23, false);
        setControlRect(4, false);
        setControlRect(8, false);
        HideUIArrow(24);
        static const short kLines[] = {23, 22, 8, 9, 10, 4, 2};
        for (short line : kLines)
            ShowUIArrow(line);
    }
    // The visibility changes above were made without drawing, so the controls concerned are drawn
    // here, once, in their final state.
    DrawControlByID('dev1', 0);
    DrawControlByID(kExpertBidiSignature, 205);
    DrawControlByID(kExpertSignature, 105);
    DrawControlByID(kExpertSignature, 202);
    DrawControlByID(kExpertSignature, 102);
    if (mCMYKDeviceLink != NULL) {
        FormatDeviceLink(caption, sizeof(caption), mCMYKDeviceLink);
        SetCaption(dev2, caption);
        if (dev2 != NULL)
            SetControlVisibility(dev2, true, false);
        ShowByID(this, kExpertBidiSignature, 206, false);
    } else {
        ShowByID(this, kExpertBidiSignature, 206, true);
        if (dev2 != NULL)
            SetControlVisibility(dev2, false, false);
    }
    DrawControlByID('dev2', 0);
    DrawControlByID(kExpertBidiSignature, 206);
    return mRGBDeviceLink != NULL || mCMYKDeviceLink != NULL;
}

// Returns true for any code but 0, even when there is no text for it and the user sees no alert.
bool UI_ExpertColor::handleTonalisError(unsigned long code)
{
    if (code == 0)
        return false;
    CFStringRef explanation = TonalisErrors::TonalisErrorString(code);
    if (explanation != NULL) {
        CFStringRef message = TonalisErrors::TonalisErrorString((unsigned long)kTonalisServerErr);
        if (message == NULL) {
            message = explanation;
            // TellUser takes over two references. When the explanation also serves as the message,
            // it is one string and needs a second reference of its own.
            CFRetain(message);
        }
        CFStringRef ok = GetDialogsString(CFSTR("OK"));
        CFStringRef cancel = GetDialogsString(CFSTR("Cancel"));
        // TellUser takes over the message and the explanation.
        UI_NUVAlert::TellUser(message, explanation, 0x201, mParentWindow, ok, cancel);
        // The button titles are not taken over by TellUser, so they are released here.
        if (ok != NULL)
            CFRelease(ok);
        if (cancel != NULL)
            CFRelease(cancel);
    }
    return true;
}

void UI_ExpertColor::showTonalisError(unsigned long code)
{
    if (code != 0)
        TonalisErrors::ReportTonalisError(code, mParentWindow);
}

// Takes the choice from the group to the item by way of the selected button's reference. If
// InitializeBidiCMYKSimSpeed found the quick option at position 1, a click on button 3 sets the
// item to 1 and not to 3. With no button selected, or no position stored in it, the item keeps its
// value.
void UI_ExpertColor::setBidiCMYKSimulationtion(TonalisItem* item, ControlRef group)
{
    if (item == NULL || group == NULL)
        return;
    SInt32 selected = GetControl32BitValue(group);
    ControlRef button = NULL;
    if (selected >= 1 && GetIndexedSubControl(group, (UInt16)selected, &button) == noErr && button != NULL) {
        long position = (long)(intptr_t)GetControlReference(button);
        if (position >= 1)
            item->setValue((unsigned long)position);
    }
}
