/*
 * Builds the expert colour list, from the print server when a server name is set and otherwise
 * from the PPD, and walks it for summaries and PostScript. A new PPD or server name first waits
 * for a running worker; refreshFeatures then replaces the list, directly or on a new worker.
 * Readers ask getExpertColorFeatures, whose NULL during a build keeps them off the list and cursor
 * being replaced. The expert list has a single cursor, so a summary walk and a PostScript walk
 * over it must not be interleaved.
 */
#include "ExpertColorFeatures.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include <Carbon/Carbon.h>

#include "ExpertColorFeaturesThread.h"
#include "ExpertColorKeywords.h"
#include "NUVPPD.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "TonalisBIDIItem.h"
#include "TonalisBIDIItemList.h"
#include "TonalisErrors.h"
#include "TonalisPPDItemList.h"
#include "TonalisPaneItemList.h"
#include "TonalisProgressHandler.h"

namespace {

char const* const kOutProfileKeyword = "*NVOutProfile";
// Entries of the PPD's own output-profile popup that leave the choice to
// the media: the popup's own PostScript is sent instead of the server's.
char const* const kMediaDefinedEntry = "DEFAULT_MEDIA";
char const* const kPrinterDefaultEntry = "NVOutProfileDEF";

bool HasEntry(PPDXPopupControl* popup, char const* keyword)
{
    for (_PopupItem* entry = popup->FirstItem(); entry != NULL; entry = popup->NextItem()) {
        if (entry->mKeyword != NULL && strcmp(*entry->mKeyword, keyword) == 0)
            return true;
    }
    return false;
}

void ReplaceText(CFMutableStringRef target, CFStringRef text)
{
    if (target != NULL && text != NULL)
        CFStringReplaceAll(target, text);
}

}

ExpertColorFeatures::ExpertColorFeatures(NUVPPD* ppd, bool twoWay, char const* serverName, bool fetch, bool async,
                                         TonalisProgressHandler* handler)
    : mExpertList(NULL), mPaneList(NULL), mServerName(NULL), mPPD(NULL), mExpertCursor(NULL), mPaneCursor(NULL),
      mWorker(NULL), mProgressHandler(handler), mError(kTonalisNoErr), mAsync(async), mDeviceLinkAvailable(false)
{
    // Both early returns leave every pointer but the handler NULL, which the destructor and the
    // list readers accept.
    if (ppd == NULL) {
        mError.store(kTonalisPPDInitErr);
        return;
    }
    unsigned long code = verifyExpertColor(ppd);
    if (code != kTonalisNoErr) {
        mError.store(code);
        return;
    }
    mPaneList = new (std::nothrow) TonalisPaneItemList(ppd);
    updateTonalisSettings(ppd, twoWay, serverName, fetch);
}

ExpertColorFeatures::~ExpertColorFeatures()
{
    // The worker goes first: its thread still uses this object and fills mExpertList.
    cancelExpertColorFeaturesAsync();
    delete mPaneList;
    delete mExpertList;
    free(mServerName);
}

// Builds a throwaway PPD list just to see whether it is valid. An invalid list that reports no
// error of its own becomes kTonalisNotSupportedErr, so the caller can rely on the code alone.
unsigned long ExpertColorFeatures::verifyExpertColor(NUVPPD* ppd)
{
    TonalisPPDItemList list(ppd, true, NULL);
    if (list.isValid())
        return kTonalisNoErr;
    unsigned long code = list.getTonalisErr();
    return code != kTonalisNoErr ? code : (unsigned long)kTonalisNotSupportedErr;
}

void ExpertColorFeatures::updateTonalisSettings(NUVPPD* ppd, bool twoWay, char const* serverName, bool fetch)
{
    if (mWorker != NULL)
        cancelExpertColorFeaturesAsync();
    if (ppd != NULL)
        setPPD(ppd);
    // Without two-way communication the server name is dropped, which makes refreshFeatures build
    // the list from the PPD.
    setServerName(twoWay && serverName != NULL ? serverName : NULL);
    if (!fetch)
        return;
    if (mAsync)
        getExpertColorFeaturesAsync(NULL);
    else
        refreshFeatures(NULL);
}

bool ExpertColorFeatures::getDeviceLinkInfo()
{
    PPDXControls* controls = mPPD != NULL ? mPPD->GetControls() : NULL;
    mDeviceLinkAvailable = controls != NULL && controls->FindSpecialOption("*DeviceLink", true) != NULL;
    return mDeviceLinkAvailable;
}

void ExpertColorFeatures::setPPD(NUVPPD* ppd)
{
    if (ppd == NULL)
        return;
    // The worker reads the PPD and owns the expert list this replaces.
    if (mWorker != NULL)
        cancelExpertColorFeaturesAsync();
    mPPD = ppd;
    resetFeatures();
    getDeviceLinkInfo();
}

void ExpertColorFeatures::setServerName(char const* name)
{
    if (mWorker != NULL)
        cancelExpertColorFeaturesAsync();
    free(mServerName);
    mServerName = NULL;
    if (name == NULL)
        return;
    // The copy comes from strdup, hence free rather than delete here and in the destructor.
    mServerName = strdup(name);
    resetFeatures();
}

// The cursor points into the list, so both are cleared together; a cursor left behind would point
// to a deleted item.
void ExpertColorFeatures::resetFeatures()
{
    delete mExpertList;
    mExpertList = NULL;
    mExpertCursor = NULL;
}

// Runs on the worker's thread or on the caller's. It clears mError first, so the handler's error
// has to be copied afterwards, as threadDone and the direct path of getExpertColorFeaturesAsync
// do.
TonalisItemList* ExpertColorFeatures::refreshFeatures(TonalisProgressHandler* handler)
{
    mError.store(kTonalisNoErr);
    resetFeatures();
    TonalisItemList* list = NULL;
    if (mServerName != NULL)
        list = new (std::nothrow) TonalisBIDIItemList(mPPD, mServerName, handler, true);
    else
        list = new (std::nothrow) TonalisPPDItemList(mPPD, true, NULL);
    if (list != NULL && !list->isValid()) {
        delete list;
        list = NULL;
    }
    mExpertList = list;
    return list;
}

bool ExpertColorFeatures::isWorkerRunning() const
{
    // Reading the atomic flag as false also makes the list that the worker stored before clearing
    // it visible to this thread.
    return mWorker != NULL && mWorker->isExpertThreadRunning();
}

unsigned long ExpertColorFeatures::getExpertColorFeaturesAsync(TonalisProgressHandler* handler)
{
    if (mWorker != NULL) {
        if (mWorker->isExpertThreadRunning())
            return 0;
        cancelExpertColorFeaturesAsync();
    }
    mError.store(kTonalisNoErr);
    if (handler != NULL)
        mProgressHandler = handler;
    if (mProgressHandler != NULL)
        mProgressHandler->reset();
    // The thread is created held and counts as running from construction, so readers see no list
    // from here on, before any work starts.
    mWorker = new (std::nothrow) ExpertColorFeaturesThread(this, mProgressHandler);
    if (mWorker != NULL && mWorker->isStarted()) {
        mWorker->run();
        return 0;
    }
    // No thread: the work is done here, with the same outcome and the same
    // completion command, so that the pane is not left waiting for it.
    delete mWorker;
    mWorker = NULL;
    if (mProgressHandler != NULL)
        mProgressHandler->setError(0);
    refreshFeatures(mProgressHandler);
    if (mProgressHandler != NULL) {
        if (mProgressHandler->getError() != 0)
            mError.store(mProgressHandler->getError());
        mProgressHandler->done();
    }
    return 0;
}

unsigned long ExpertColorFeatures::cancelExpertColorFeaturesAsync()
{
    delete mWorker;
    mWorker = NULL;
    return 0;
}

TonalisItemList* ExpertColorFeatures::getExpertColorFeatures()
{
    if (isWorkerRunning())
        return NULL;
    return mExpertList;
}

// An error recorded by this object wins; the list is asked only when there is none.
unsigned long ExpertColorFeatures::getTonalisErr()
{
    unsigned long own = mError.load();
    TonalisItemList* list = getExpertColorFeatures();
    if (own != kTonalisNoErr || list == NULL)
        return own;
    return list->getTonalisErr();
}

bool ExpertColorFeatures::isValid()
{
    if (mAsync && isWorkerRunning())
        return false;
    TonalisItemList* list = getExpertColorFeatures();
    return list != NULL && list->isValid();
}

TonalisItem* ExpertColorFeatures::FirstExpertColorItem()
{
    TonalisItemList* list = getExpertColorFeatures();
    if (list == NULL)
        return NULL;
    mExpertCursor = list->firstItem();
    return mExpertCursor;
}

// The list is tested before the cursor is touched, because a running worker may be clearing the
// cursor in resetFeatures.
TonalisItem* ExpertColorFeatures::NextExpertColorItem()
{
    if (getExpertColorFeatures() == NULL)
        return NULL;
    mExpertCursor = TonalisItemList::nextItem(mExpertCursor);
    return mExpertCursor;
}

TonalisItem* ExpertColorFeatures::PrevItem()
{
    if (getExpertColorFeatures() == NULL)
        return NULL;
    if (mExpertCursor != NULL)
        mExpertCursor = static_cast<TonalisItem*>(mExpertCursor->prev());
    return mExpertCursor;
}

TonalisItem* ExpertColorFeatures::CurrentExpertColorItem()
{
    if (getExpertColorFeatures() == NULL)
        return NULL;
    return mExpertCursor;
}

// This advances the cursor: from NULL to the first item, otherwise to the next one. With three
// items, successive calls give 1, 2, 3, NULL and then 1 again, so a walk has to reach its NULL
// before another one can start at the top.
TonalisItem* ExpertColorFeatures::getCurrentExpertColorItem()
{
    TonalisItemList* list = getExpertColorFeatures();
    if (list == NULL)
        return NULL;
    mExpertCursor = mExpertCursor == NULL ? list->firstItem() : TonalisItemList::nextItem(mExpertCursor);
    return mExpertCursor;
}

TonalisItem* ExpertColorFeatures::FirstTonalisItem()
{
    mPaneCursor = mPaneList != NULL ? mPaneList->firstItem() : NULL;
    return mPaneCursor;
}

TonalisItem* ExpertColorFeatures::NextTonalisItem()
{
    mPaneCursor = TonalisItemList::nextItem(mPaneCursor);
    return mPaneCursor;
}

TonalisItem* ExpertColorFeatures::CurrentTonalisItem()
{
    return mPaneCursor;
}

TonalisItem* ExpertColorFeatures::getCurrentTonalisItem()
{
    if (mPaneList == NULL)
        return NULL;
    mPaneCursor = mPaneCursor == NULL ? mPaneList->firstItem() : TonalisItemList::nextItem(mPaneCursor);
    return mPaneCursor;
}

bool ExpertColorFeatures::NextSummaryLine(TonalisItem* (ExpertColorFeatures::*next)(), ExpertColorFeatures* self,
                                          CFMutableStringRef title, CFMutableStringRef value, bool& enabled)
{
    // An item without a line (no entry chosen) is passed over, so that the
    // walk always runs to the end of the list and the next summary starts
    // again at its first item.
    for (TonalisItem* item = (self->*next)(); item != NULL; item = (self->*next)()) {
        CFStringRef itemTitle = NULL;
        CFStringRef itemValue = NULL;
        // The item gets a copy of the flag, so the caller's value changes only when a line is
        // returned.
        bool flag = enabled;
        if (!item->getFeatureSummaryInfo(itemTitle, itemValue, flag))
            continue;
        ReplaceText(title, itemTitle);
        ReplaceText(value, itemValue);
        CFRelease(itemTitle);
        CFRelease(itemValue);
        enabled = flag;
        return true;
    }
    return false;
}

bool ExpertColorFeatures::getExpertColorFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                                    bool& enabled)
{
    if (getExpertColorFeatures() == NULL)
        return false;
    return NextSummaryLine(&ExpertColorFeatures::getCurrentExpertColorItem, this, title, value, enabled);
}

bool ExpertColorFeatures::getTonalisPaneFeatureInfo(CFMutableStringRef title, CFMutableStringRef value,
                                                    bool& enabled)
{
    if (mPaneList == NULL)
        return false;
    return NextSummaryLine(&ExpertColorFeatures::getCurrentTonalisItem, this, title, value, enabled);
}

// Decides whether the PPD popup's PostScript replaces the server item's. used stays false unless
// the item is the server's output profile, the popup offers both the media and the printer default
// entry, and one of them is selected. With used true, a result of 0 means that nothing is sent,
// and the caller does not fall back to the item.
int ExpertColorFeatures::OutputProfilePostScript(TonalisItem* item, unsigned char* buffer, int length, bool& used)
{
    used = false;
    TonalisBIDIItem* server = dynamic_cast<TonalisBIDIItem*>(item);
    char const* keyword = item->getFeatureKeyword();
    if (server == NULL || keyword == NULL || strcmp(keyword, kOutProfileKeyword) != 0 || mPPD == NULL)
        return 0;
    PPDXControls* controls = mPPD->GetControls();
    PPDXPopupControl* popup = controls != NULL ? controls->FindPopup(kOutProfileKeyword, true) : NULL;
    if (popup == NULL || !HasEntry(popup, kMediaDefinedEntry) || !HasEntry(popup, kPrinterDefaultEntry))
        return 0;
    if (!popup->IsKeywordSelected(kMediaDefinedEntry) && !popup->IsKeywordSelected(kPrinterDefaultEntry))
        return 0;
    used = true;
    // This first call only measures. Sizes above 0x7FFFFFFF are refused because they would not fit
    // an int. With 300 bytes needed and a 256-byte buffer the result is -300 and nothing is
    // written.
    long size = popup->PostScript(NULL);
    if (size <= 0 || size > 0x7FFFFFFF)
        return 0;
    if (buffer == NULL || length < size)
        return -(int)size;
    return (int)popup->PostScript(buffer);
}

// Gets the PostScript for a server feature from the PPD control of the same row. The unchecked
// cast relies on the caller having tested the item's type. A keyword outside rows 1 to 18 is
// looked up as -1 and gives 0.
int ExpertColorFeatures::ServerOnlyPostScript(TonalisItem* item, unsigned char* buffer, int length)
{
    TonalisBIDIItem* server = static_cast<TonalisBIDIItem*>(item);
    TonalisBIDIItemList* list = dynamic_cast<TonalisBIDIItemList*>(mExpertList);
    int row = ExpertColorKeywords::findTonalisKeywordIdx(server->getFeatureKeyword());
    if (list == NULL || row < kTonalisFirstExpertRow)
        return 0;
    PPDXControl* control = list->getIndexPPDControl(row);
    if (control == NULL)
        return 0;
    TonalisPPDItem own(control);
    char const* chosen = server->getValueKeyword();
    // Position 0 means that the server's choice is missing or not found in the control, whose
    // present selection is then used.
    unsigned long position = chosen != NULL ? own.getValueByKeyword(chosen) : 0;
    if (position == 0)
        return own.getFeaturePostScript(buffer, length);
    // The server's choice is set just for this call and put back afterwards, also after a negative
    // size, so the earlier selection survives.
    unsigned long previous = own.getValue();
    own.setValue(position);
    int result = own.getFeaturePostScript(buffer, length);
    own.setValue(previous);
    return result;
}

// A result of 0 can mean the end of the list or an item without PostScript; CurrentExpertColorItem
// tells them apart, being NULL at the end.
int ExpertColorFeatures::getPostscriptFeatureData(unsigned char* buffer, int length, bool keepCursor)
{
    if (getExpertColorFeatures() == NULL)
        return 0;
    TonalisItem* item = getCurrentExpertColorItem();
    if (item == NULL)
        return 0;
    TonalisBIDIItem* server = dynamic_cast<TonalisBIDIItem*>(item);
    bool serverOnly = server != NULL && isBidiKeyword(server->getBidiFeatureKeyword()) &&
                      !server->isSpecialBidiKeyword();
    int result = 0;
    if (serverOnly) {
        result = ServerOnlyPostScript(item, buffer, length);
    } else {
        bool used = false;
        result = OutputProfilePostScript(item, buffer, length, used);
        if (!used)
            result = item->getFeaturePostScript(buffer, length);
    }
    // Stepping back lets the second pass land on the same item: after -300 for item 2 the cursor
    // is on item 1, and the next call advances to item 2 again. With keepCursor the next call
    // would go on to item 3.
    if (result < 0 && !keepCursor)
        PrevItem();
    return result;
}

bool ExpertColorFeatures::setFeaturesToDefaults()
{
    return getExpertColorFeatures() != NULL;
}

// Only a server-built list is asked for device links; for a PPD list the cast gives NULL. A name
// that cannot be converted, or does not fit in 256 bytes with its terminator, also gives NULL.
char const* ExpertColorFeatures::RGBSeparationDeviceLinkExists(TonalisItem* source, TonalisItem* output)
{
    static char buffer[256];
    TonalisBIDIItemList* list = dynamic_cast<TonalisBIDIItemList*>(getExpertColorFeatures());
    if (source == NULL || output == NULL || list == NULL)
        return NULL;
    CFStringRef name = list->RGBDeviceLinkExists(dynamic_cast<TonalisPPDItem*>(source),
                                                 dynamic_cast<TonalisPPDItem*>(output));
    if (name == NULL || !CFStringGetCString(name, buffer, sizeof(buffer), GetApplicationTextEncoding()))
        return NULL;
    return buffer;
}

char const* ExpertColorFeatures::CYMKSimulationDeviceLinkExists(TonalisItem* simulation, TonalisItem* output)
{
    static char buffer[256];
    TonalisBIDIItemList* list = dynamic_cast<TonalisBIDIItemList*>(getExpertColorFeatures());
    if (simulation == NULL || output == NULL || list == NULL)
        return NULL;
    CFStringRef name = list->CMYKDeviceLinkExists(dynamic_cast<TonalisPPDItem*>(simulation),
                                                  dynamic_cast<TonalisPPDItem*>(output));
    if (name == NULL || !CFStringGetCString(name, buffer, sizeof(buffer), GetApplicationTextEncoding()))
        return NULL;
    return buffer;
}
