// The colour pane's feature controls: the PPD options of the colour
// roll-down that are neither expert features, server-fed options nor the
// colour mode (the pane item list). The NIB window "PDEMain" offers seven
// slots, each with a popup 'Cntl' 103+k and a check box 'Cntl' 303+k; the
// k-th item of the list takes slot k and uses its popup or its check box by
// its kind. The item keeps its control in its reference slot 0.
//
// Every control writes through to the document as soon as it changes;
// "*NVSubstColors" and "*NVMltClrPrntMap" exclude one another. The pane and
// the expert sheet switch single check boxes on or off. Main thread only.
#ifndef TONALIS_UI_TONALISCONTROLS_H
#define TONALIS_UI_TONALISCONTROLS_H

#include <Carbon/Carbon.h>

class PPDXBooleanControl;
class TonalisItem;
class TonalisPaneItemList;

enum {
    kTonalisControlSignature = 'Cntl',
    kTonalisFirstPopupID = 103,
    kTonalisFirstCheckBoxID = 303,
    kTonalisSlotCount = 7
};

class UI_TonalisControls {
public:
    // Keeps the list (not owned).
    explicit UI_TonalisControls(TonalisPaneItemList* list);
    ~UI_TonalisControls() {}

    // True once the controls were placed or rebound.
    bool isValid() const { return mValid; }

    // Build time: moves the slots' controls of the NIB window into the
    // parent user pane, titles and fills them; rect grows to cover them.
    bool MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& rect);
    // After the model was rebuilt: binds the controls already in the dialog
    // window to the items of the new list and shows their values.
    bool RefreshUIControls(WindowRef dialogWindow, TonalisPaneItemList* list);

    // Records the control when it is one of the feature controls.
    bool HandleTonalisControl(ControlRef control);
    // Applies the recorded control's value to its item, once.
    bool ProcessTonalisCommand();

    // The first check-box item of that keyword among the first seven items:
    // its control is disabled (true) or enabled (false).
    void DisableTonalisControl(char const* keyword, bool disable);
    void DisableTonalisControl(PPDXBooleanControl* checkBox, bool disable);
    // The same search: the PPD check box and its control are set.
    void MarkTonalisControl(char const* keyword, bool on);

    TonalisPaneItemList* getItemList() const { return mList; }
    // The control an item is shown in (its reference slot 0), or NULL.
    static ControlRef ItemControl(TonalisItem* item);

private:
    UI_TonalisControls(UI_TonalisControls const&);
    UI_TonalisControls& operator=(UI_TonalisControls const&);

    // The first check-box item of the keyword among the slotted items.
    TonalisItem* FindCheckBoxItem(char const* keyword);

    TonalisPaneItemList* mList;
    bool mValid;
    ControlRef mClickedControl;
    TonalisItem* mClickedItem;
};

#endif
