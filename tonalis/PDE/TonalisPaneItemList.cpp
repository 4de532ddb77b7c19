/*
 * Collects the controls the pane shows itself, in two passes over the colour roll-down: popups
 * first, check boxes second. IsPaneKeyword filters out what other parts of the dialog handle. The
 * constructor runs the build, and its result becomes the list's validity.
 */
#include "TonalisPaneItemList.h"

#include <new>

#include "ExpertColorKeywords.h"
#include "NUVPPD.h"
#include "PPDXBooleanControl.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBIDIItem.h"
#include "TonalisBooleanItem.h"
#include "TonalisErrors.h"
#include "TonalisPPDItem.h"

TonalisPaneItemList::TonalisPaneItemList(NUVPPD* document) : TonalisPPDItemList(document, false, NULL)
{
    // The base was told not to build, since its constructor would have run its own initialize and
    // added expert items.
    mListValid = TonalisPaneItemList::initialize();
}

TonalisPaneItemList::~TonalisPaneItemList()
{
}

void TonalisPaneItemList::verifyTonalisKeywords(NUVPPD*, bool&, bool&)
{
}

bool TonalisPaneItemList::IsPaneKeyword(char const* keyword)
{
    if (keyword == NULL || isBidiKeyword(keyword))
        return false;
    // A positive row marks a keyword of the expert table; the colour mode is recognised through
    // the separate look-up below.
    if (ExpertColorKeywords::findTonalisKeywordIdx(keyword) > 0)
        return false;
    return ExpertColorKeywords::getTonalisKeywordIdx(keyword) != kRowColorMode;
}

bool TonalisPaneItemList::initialize()
{
    PPDXControls* controls = getPPDControlList();
    if (controls == NULL) {
        setTonalisErr(kTonalisNotSupportedErr);
        return false;
    }
    bool appended = false;
    // Every control of the roll-down, hidden and orphaned ones included.
    PPDXDisplayOptionScope all(kDisplayAll);
    // A roll-down holding check box A, popup B and check box C, in that order, gives the items B,
    // A, C.
    for (int pass = 0; pass < 2; ++pass) {
        CNTL_TYPE type = kUnknownControl;
        for (PPDXControl* control = controls->First(type); control != NULL; control = controls->Next(type)) {
            if (!IsPaneKeyword(control->Keyword()))
                continue;
            TonalisItem* item = NULL;
            if (pass == 0 && dynamic_cast<PPDXPopupControl*>(control) != NULL)
                item = new (std::nothrow) TonalisPPDItem(control);
            else if (pass == 1 && dynamic_cast<PPDXBooleanControl*>(control) != NULL)
                item = new (std::nothrow) TonalisBooleanItem(control);
            else
                continue;
            if (item == NULL) {
                setTonalisErr(kTonalisMemoryErr);
                // The result tells whether anything was added before memory ran out; the error
                // code tells that the list was cut short.
                return appended;
            }
            // These items have no row in the expert table.
            item->setIndex(-1);
            add(item);
            appended = true;
        }
    }
    mItemsFound = appended;
    return appended;
}
