/*
 * Binds the PPD options of a pane item list to the controls of numbered slots and carries values
 * both ways. At build time the controls are moved out of the NIB window and filled; after a model
 * rebuild the same controls are looked up in the dialog window and tied to the new items. A user
 * change takes two calls: HandleTonalisControl records which item was hit, then
 * ProcessTonalisCommand writes the control's value to that item. The link between item and control
 * is the item's reference slot 0, which the other methods read back through ItemControl.
 */
#include "UI_TonalisControls.h"

#include <string.h>

#include <string>

#include "PPDXBooleanControl.h"
#include "PPDXPopupControl.h"
#include "TonalisBooleanItem.h"
#include "TonalisPPDItem.h"
#include "TonalisPaneItemList.h"
#include "ControlUtils.h"
#include "MenuUtils.h"

namespace {

// The two options of which only one may be on.
char const* const kSubstColorsKeyword = "*NVSubstColors";
char const* const kMultiColorMapKeyword = "*NVMltClrPrntMap";

ControlRef SlotControl(WindowRef window, SInt32 id)
{
    // A missing window and a failed lookup both give NULL, so callers have one case to test and
    // can skip the slot.
    if (window == NULL)
        return NULL;
    ControlID controlID = { kTonalisControlSignature, id };
    ControlRef control = NULL;
    if (GetControlByID(window, &controlID, &control) != noErr)
        return NULL;
    return control;
}

// Moves the NIB control into the parent user pane. The NIB window stands
// for the pane: the control keeps its place relative to the pane's corner.
void EmbedInPane(ControlRef control, ControlRef parentUserPane)
{
    Rect parent;
    GetControlBounds(parentUserPane, &parent);
    if (EmbedControl(control, parentUserPane) != noErr)
        return;
    Rect bounds;
    GetControlBounds(control, &bounds);
    // The pane's corner is added to the NIB position: a control at left 20, top 30 in a pane at
    // left 100, top 50 lands at 120, 80. A failed embedding returns earlier and leaves the control
    // unmoved.
    MoveControl(control, (SInt16)(bounds.left + parent.left), (SInt16)(bounds.top + parent.top));
}

// Call this after EmbedInPane, because it takes the control's bounds as they are now; before the
// move they would still be NIB positions.
void GrowTo(Rect& rect, ControlRef control)
{
    Rect bounds;
    GetControlBounds(control, &bounds);
    UnionRect(&rect, &bounds, &rect);
}

}

UI_TonalisControls::UI_TonalisControls(TonalisPaneItemList* list)
    : mList(list), mValid(false), mClickedControl(NULL), mClickedItem(NULL)
{
}

ControlRef UI_TonalisControls::ItemControl(TonalisItem* item)
{
    return item != NULL ? reinterpret_cast<ControlRef>(item->GetRefCon(0)) : NULL;
}

bool UI_TonalisControls::MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& rect)
{
    if (mList == NULL || !mList->isValid())
        return false;
    TonalisItem* item = mList->getFirstFeature();
    // The slot number advances with every item, even one whose control is missing or whose kind is
    // neither popup nor check box. The item at k = 2 therefore looks for popup 105 or check box
    // 305, whatever happened to the items before it.
    for (SInt32 k = 0; k < kTonalisSlotCount && item != NULL; ++k, item = mList->getNextFeature()) {
        PPDXControl* option = item->getPPDXControl();
        if (PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(option)) {
            ControlRef control = SlotControl(nibWindow, kTonalisFirstPopupID + k);
            if (control == NULL)
                continue;
            item->SetRefCon(0, reinterpret_cast<unsigned long>(control));
            EmbedInPane(control, parentUserPane);
            GrowTo(rect, control);
            std::string title = popup->UserName() != NULL ? popup->UserName() : "";
            title += ": ";
            ControlUtils::SetControlTitle(control, title.c_str());
            ControlUtils::setControlFontInfo(control, -1, -1, -1, 0);
            MenuRef menu = GetControlPopupMenuHandle(control);
            long maximum = menu != NULL ? SetupMenuFromPPDControl(*popup, menu) : 0;
            // A maximum of 0 means there was no menu or nothing was put in it, and the control
            // then keeps its NIB range and value. Otherwise the maximum goes first, because the
            // Control Manager limits a value to the current range.
            if (maximum != 0) {
                SetControl32BitMaximum(control, (SInt32)maximum);
                SetControl32BitValue(control, (SInt32)popup->GetValue());
            }
        } else if (PPDXBooleanControl* checkBox = dynamic_cast<PPDXBooleanControl*>(option)) {
            ControlRef control = SlotControl(nibWindow, kTonalisFirstCheckBoxID + k);
            if (control == NULL)
                continue;
            ControlUtils::SetControlTitle(control, checkBox->UserName());
            SetControl32BitValue(control, checkBox->IsTrue() ? 1 : 0);
            item->SetRefCon(0, reinterpret_cast<unsigned long>(control));
            EmbedInPane(control, parentUserPane);
            GrowTo(rect, control);
            SetControlVisibility(control, true, true);
        }
    }
    mValid = true;
    return true;
}

// An unusable list is refused before anything changes, so the earlier list, bindings and valid
// flag stay in force.
bool UI_TonalisControls::RefreshUIControls(WindowRef dialogWindow, TonalisPaneItemList* list)
{
    if (list == NULL || !list->isValid())
        return false;
    mList = list;
    // A click still on record points to an item of the previous list and must not be applied after
    // the switch.
    mClickedControl = NULL;
    mClickedItem = NULL;
    TonalisItem* item = mList->getFirstFeature();
    for (SInt32 k = 0; k < kTonalisSlotCount && item != NULL; ++k, item = mList->getNextFeature()) {
        if (TonalisPPDItem* popupItem = dynamic_cast<TonalisPPDItem*>(item)) {
            ControlRef control = SlotControl(dialogWindow, kTonalisFirstPopupID + k);
            // Stored even when the lookup gave NULL, so that the item holds either a control of
            // this window or none.
            popupItem->SetRefCon(0, reinterpret_cast<unsigned long>(control));
            if (control != NULL)
                SetControl32BitValue(control, (SInt32)popupItem->getValue());
        } else if (TonalisBooleanItem* checkItem = dynamic_cast<TonalisBooleanItem*>(item)) {
            ControlRef control = SlotControl(dialogWindow, kTonalisFirstCheckBoxID + k);
            checkItem->SetRefCon(0, reinterpret_cast<unsigned long>(control));
            if (control != NULL)
                SetControl32BitValue(control, checkItem->getValue() != 0 ? 1 : 0);
        }
    }
    mValid = true;
    return true;
}

bool UI_TonalisControls::HandleTonalisControl(ControlRef control)
{
    if (mList == NULL || !mValid || !mList->isValid())
        return false;
    // The old record is dropped before the search, so a hit on some other control cannot leave an
    // earlier click waiting to be applied.
    mClickedControl = NULL;
    mClickedItem = NULL;
    // A NULL control has to stop here, since it would compare equal to the empty slot 0 of an item
    // that has no control.
    if (control == NULL)
        return false;
    for (TonalisItem* item = mList->getFirstFeature(); item != NULL; item = mList->getNextFeature()) {
        if (dynamic_cast<TonalisPPDItem*>(item) == NULL && dynamic_cast<TonalisBooleanItem*>(item) == NULL)
            continue;
        if (ItemControl(item) == control) {
            mClickedControl = control;
            mClickedItem = item;
            return true;
        }
    }
    return false;
}

bool UI_TonalisControls::ProcessTonalisCommand()
{
    if (mList == NULL || !mValid || !mList->isValid() || mClickedControl == NULL || mClickedItem == NULL) {
        mClickedControl = NULL;
        mClickedItem = NULL;
        return false;
    }
    ControlRef control = mClickedControl;
    TonalisItem* item = mClickedItem;
    // The record is consumed first: a second command without a new click
    // does nothing, whatever the rules below do.
    mClickedControl = NULL;
    mClickedItem = NULL;

    // The control already shows the user's choice at this point: the row counted from 1 for a
    // popup, 0 or 1 for a check box.
    SInt16 value = GetControlValue(control);
    Draw1Control(control);
    item->setValue((unsigned long)(long)value);

    // The partner option is set to off whichever way this one went, so this step can leave both
    // off but not both on. It runs after the item has its own value and goes through
    // MarkTonalisControl, which records no click.
    char const* keyword = item->getFeatureKeyword();
    if (keyword != NULL) {
        if (strcmp(keyword, kSubstColorsKeyword) == 0)
            MarkTonalisControl(kMultiColorMapKeyword, false);
        else if (strcmp(keyword, kMultiColorMapKeyword) == 0)
            MarkTonalisControl(kSubstColorsKeyword, false);
    }
    return true;
}

TonalisItem* UI_TonalisControls::FindCheckBoxItem(char const* keyword)
{
    if (mList == NULL || keyword == NULL)
        return NULL;
    // The list keeps the position of the walk itself, so this search must not be called from
    // inside another loop over the same list.
    TonalisItem* item = mList->getFirstFeature();
    for (int k = 0; k < kTonalisSlotCount && item != NULL; ++k, item = mList->getNextFeature()) {
        TonalisBooleanItem* checkItem = dynamic_cast<TonalisBooleanItem*>(item);
        if (checkItem == NULL || checkItem->getCheckBox() == NULL)
            continue;
        char const* own = checkItem->getCheckBox()->Keyword();
        if (own != NULL && strcmp(own, keyword) == 0)
            return item;
    }
    return NULL;
}

void UI_TonalisControls::DisableTonalisControl(char const* keyword, bool disable)
{
    ControlRef control = ItemControl(FindCheckBoxItem(keyword));
    if (control == NULL)
        return;
    if (disable)
        DisableControl(control);
    else
        EnableControl(control);
}

void UI_TonalisControls::DisableTonalisControl(PPDXBooleanControl* checkBox, bool disable)
{
    if (checkBox != NULL)
        DisableTonalisControl(checkBox->Keyword(), disable);
}

void UI_TonalisControls::MarkTonalisControl(char const* keyword, bool on)
{
    // The cast holds because FindCheckBoxItem returns only items that passed the dynamic cast to
    // TonalisBooleanItem and have a PPD check box.
    TonalisBooleanItem* item = static_cast<TonalisBooleanItem*>(FindCheckBoxItem(keyword));
    if (item == NULL)
        return;
    bool value = on;
    item->getCheckBox()->SetValue(value);
    // The option is set even if the item has no control on screen; only the display step is
    // skipped.
    ControlRef control = ItemControl(item);
    if (control != NULL)
        SetControl32BitValue(control, on ? 1 : 0);
}
