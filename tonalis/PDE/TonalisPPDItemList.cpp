/*
 * Builds the expert items by walking the popups of the PPD's colour roll-down and keeping those
 * whose keyword has an expert row. getPPDControlList finds the controls and initialize turns them
 * into items; both leave their outcome in mError. The items point at controls of the document, so
 * a change of document empties the list, and rebuildFeatureList fills it again. Progress calls go
 * to the handler when there is one and otherwise return noErr.
 */
#include "TonalisPPDItemList.h"

#include <string.h>

#include <new>

#include "ExpertColorKeywords.h"
#include "NUVPPD.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"
#include "ProgressHandler.h"
#include "TonalisErrors.h"
#include "TonalisPPDItem.h"

namespace {

int TextLength(char const* text)
{
    return text != NULL ? (int)strlen(text) : 0;
}

}

TonalisPPDItemList::TonalisPPDItemList(NUVPPD* document, bool build, ProgressHandler* handler)
    : TonalisItemList(), mPPD(document), mItemsFound(false), mError(kTonalisNoErr), mProgress(handler),
      mFeatureCursor(NULL)
{
    // Without a document the list stays empty and not valid, and the error stays at kTonalisNoErr.
    if (mPPD == NULL)
        return;
    ExpertColorKeywords::initializeTonalis();
    // A virtual call from this constructor could not reach a derived override. A derived class
    // with its own initialize therefore passes false for build and runs it from its own
    // constructor.
    if (build)
        mListValid = TonalisPPDItemList::initialize();
}

TonalisPPDItemList::~TonalisPPDItemList()
{
}

unsigned long TonalisPPDItemList::getTonalisErr()
{
    return mError;
}

void TonalisPPDItemList::setTonalisErr(unsigned long code)
{
    mError = (UInt32)code;
}

bool TonalisPPDItemList::isValid()
{
    return mListValid;
}

bool TonalisPPDItemList::setToDefaults()
{
    for (TonalisItem* item = firstItem(); item != NULL; item = nextItem(item))
        item->setValue(item->getDefaultValue());
    return true;
}

PPDXRollDown* TonalisPPDItemList::FindColorRollDown(NUVPPD* document)
{
    if (document == NULL)
        return NULL;
    PPDXGroups* groups = document->GetGroups();
    if (groups == NULL)
        return NULL;
    // A group of the first name that is no roll-down does not hide a
    // roll-down of the second.
    PPDXRollDown* rollDown = dynamic_cast<PPDXRollDown*>(groups->Find("RZTonalis", true));
    if (rollDown == NULL)
        rollDown = dynamic_cast<PPDXRollDown*>(groups->Find("RZColor", true));
    return rollDown;
}

PPDXControls* TonalisPPDItemList::getPPDControlList()
{
    // The error and the found flag of an earlier build are cleared first, so the result describes
    // this look-up alone.
    setTonalisErr(kTonalisNoErr);
    mItemsFound = false;
    if (mPPD == NULL) {
        setTonalisErr(kTonalisPPDInitErr);
        return NULL;
    }
    PPDXGroups* groups = mPPD->GetGroups();
    if (groups == NULL || groups->Empty()) {
        setTonalisErr(kTonalisRolldownNotFoundErr);
        return NULL;
    }
    PPDXRollDown* rollDown = FindColorRollDown(mPPD);
    if (rollDown == NULL || rollDown->Controls() == NULL) {
        setTonalisErr(kTonalisNotSupportedErr);
        return NULL;
    }
    return rollDown->Controls();
}

bool TonalisPPDItemList::initialize()
{
    PPDXControls* controls = getPPDControlList();
    if (controls == NULL) {
        // This replaces the more exact code set by getPPDControlList: after initialize, a missing
        // document, group or roll-down all read as kTonalisNotSupportedErr.
        setTonalisErr(kTonalisNotSupportedErr);
        return false;
    }
    initializeProgress();
    for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup != NULL;
         popup = controls->NextPopupControl()) {
        // The row found for the keyword both decides whether the popup belongs here and becomes
        // the item's index.
        int row = ExpertColorKeywords::findTonalisKeywordIdx(popup->Keyword());
        if (row < kTonalisFirstExpertRow)
            continue;
        TonalisPPDItem* item = new (std::nothrow) TonalisPPDItem(popup);
        // Items added before the allocation failed stay on the list, although the build returns
        // false.
        if (item == NULL) {
            setTonalisErr(kTonalisMemoryErr);
            return false;
        }
        item->setIndex(row);
        add(item);
        mItemsFound = true;
    }
    // A roll-down without a single expert popup counts as not supported, not as an empty success.
    setTonalisErr(mItemsFound ? kTonalisNoErr : kTonalisNotSupportedErr);
    return mItemsFound;
}

void TonalisPPDItemList::setPPD(NUVPPD* document)
{
    // The old items refer to controls of the previous document, so they go now; the list stays
    // empty until rebuildFeatureList is called.
    mPPD = document;
    resetFeatureList();
}

bool TonalisPPDItemList::rebuildFeatureList()
{
    // initialize appends to whatever is on the list, so resetFeatureList has to come first or each
    // expert popup gets a second item.
    return initialize();
}

void TonalisPPDItemList::resetFeatureList()
{
    deleteAllItems();
    // The cursor may point at an item that was just deleted.
    mFeatureCursor = NULL;
}

TonalisItem* TonalisPPDItemList::getFirstFeature()
{
    mFeatureCursor = firstItem();
    return mFeatureCursor;
}

TonalisItem* TonalisPPDItemList::getNextFeature()
{
    // nextItem accepts NULL, so further calls after the end keep returning NULL.
    mFeatureCursor = nextItem(mFeatureCursor);
    return mFeatureCursor;
}

OSStatus TonalisPPDItemList::initializeProgress()
{
    return mProgress != NULL ? mProgress->initProgress() : noErr;
}

OSStatus TonalisPPDItemList::updateProgress(unsigned long code, char const* text)
{
    if (mProgress == NULL)
        return noErr;
    return mProgress->updateProgress(code, (void*)text, TextLength(text));
}

OSStatus TonalisPPDItemList::startProgress(unsigned long code, char const* text)
{
    if (mProgress == NULL)
        return noErr;
    return mProgress->startProgress(code, (void*)text, TextLength(text));
}

OSStatus TonalisPPDItemList::endProgress(unsigned long code, char const* text)
{
    if (mProgress == NULL)
        return noErr;
    return mProgress->endProgress(code, (void*)text, TextLength(text));
}

OSStatus TonalisPPDItemList::reportError(unsigned long code, unsigned long error, char const* text)
{
    if (mProgress == NULL)
        return noErr;
    return mProgress->reportError(code, error, (void*)text, TextLength(text));
}
