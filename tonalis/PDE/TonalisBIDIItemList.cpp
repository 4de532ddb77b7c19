/*
 * Builds the expert colour list from the popups of a PPD after reading a print server's current
 * colour settings. initialize() drives the work: getCorvantaData() connects, reads the settings
 * and hands session and PPD to a manager object, and the popups are walked after that, so the walk
 * sees the PPD as the manager left it. The client, the device name and the table of plain popups
 * by row are shared by these steps, and device links come last because they look up items the walk
 * has added. refreshCorvantaData() repeats the read and the popup update later without rebuilding
 * the items. Progress calls between the steps are the points where a build can be stopped.
 */
#include "TonalisBIDIItemList.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "ColrSession.h"
#include "Corvanta.h"
#include "DeviceLinkItem.h"
#include "DeviceLinkList.h"
#include "HostResolution.h"
#include "Localization.h"
#include "NUVPPD.h"
#include "PPDXControls.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"
#include "ProgressHandler.h"
#include "ServerFeatures.h"
#include "ServerInfo.h"
#include "SessionBasedClass.h"
#include "StResyncTonalisToPPDManager.h"
#include "StTonalisToPPDManager.h"
#include "TonalisBIDIItem.h"
#include "TonalisErrors.h"
#include "TonalisSession.h"

namespace {

const char kBidiSuffix[] = "Bidi";
// sizeof counts the closing zero too, so 5 - 1 leaves the 4 letters.
const size_t kBidiSuffixLength = sizeof(kBidiSuffix) - 1;
const size_t kKeywordBufferSize = 256;

// Rows 14 to 16 get an item even from a plain popup; for the other rows initialize() only notes a
// plain popup in the row table.
bool IsCustomRGBRow(int row)
{
    return row >= kRowRGBOtherGamma && row <= kRowRGBOtherPhos;
}

// Keeps the first status that says the connection itself failed.
void NoteTransport(OSErr& transport, long status)
{
    // A status that is no connection error is dropped here, and a later connection error does not
    // replace the first.
    if (transport == noErr && SessionBasedClass::IsConnectionError(status))
        transport = (OSErr)status;
}

}

// Without a document or server name the list stays empty and no error is set. The row table has to
// exist before initialize(), which refuses to run without it.
TonalisBIDIItemList::TonalisBIDIItemList(NUVPPD* document, char const* serverName, ProgressHandler* handler,
                                         bool deviceLinks)
    : TonalisPPDItemList(document, false, handler), mServerName(NULL), mClient(NULL), mRowControls(NULL),
      mDeviceLinksEnabled(deviceLinks), mDeviceLinks(NULL)
{
    mDeviceName[0] = '\0';
    if (document == NULL || serverName == NULL)
        return;
    if (!MakeRowControls()) {
        setTonalisErr(kTonalisMemoryErr);
        return;
    }
    unsigned long code = setServerName(serverName);
    if (code == kTonalisNoErr)
        mListValid = initialize();
    else
        setTonalisErr(code);
}

// Creates no client, sets no server name and leaves device links off.
TonalisBIDIItemList::TonalisBIDIItemList(NUVPPD* document)
    : TonalisPPDItemList(document, false, NULL), mServerName(NULL), mClient(NULL), mRowControls(NULL),
      mDeviceLinksEnabled(false), mDeviceLinks(NULL)
{
    mDeviceName[0] = '\0';
    if (document == NULL)
        return;
    if (!MakeRowControls()) {
        setTonalisErr(kTonalisMemoryErr);
        return;
    }
    mListValid = initialize();
}

TonalisBIDIItemList::~TonalisBIDIItemList()
{
    delete mClient;
    mClient = NULL;
    free(mServerName);
    // Frees the array alone; the popups its entries point to are not owned here.
    delete[] mRowControls;
    delete mDeviceLinks;
}

bool TonalisBIDIItemList::MakeRowControls()
{
    // One entry more than the last row, so that rows 0 to 18 index the table directly.
    mRowControls = new (std::nothrow) PPDXControl*[kTonalisLastExpertRow + 1];
    if (mRowControls == NULL)
        return false;
    for (int row = 0; row <= kTonalisLastExpertRow; ++row)
        mRowControls[row] = NULL;
    return true;
}

TonalisItem* TonalisBIDIItemList::findByKeyword(char const* keyword)
{
    return TonalisPPDItemList::findByKeyword(keyword);
}

// Gives the keyword without its server suffix, so that both forms find the same row: "RGBBidi" has
// 7 letters, the zero goes to position 3 and "RGB" is left. NULL, 4 letters or fewer, and 256 or
// more give an empty text. The result lies in one buffer per thread and lasts until the next call
// on that thread.
char const* TonalisBIDIItemList::Keyword(char const* keyword)
{
    static thread_local char buffer[kKeywordBufferSize];
    buffer[0] = '\0';
    if (keyword == NULL)
        return buffer;
    size_t length = strlen(keyword);
    // A keyword that does not fit matches no row of the table anyway.
    if (length <= kBidiSuffixLength || length >= kKeywordBufferSize)
        return buffer;
    memcpy(buffer, keyword, length + 1);
    if (strcmp(buffer + length - kBidiSuffixLength, kBidiSuffix) == 0)
        buffer[length - kBidiSuffixLength] = '\0';
    return buffer;
}

void TonalisBIDIItemList::setTonalisErr(unsigned long code)
{
    // Success is ignored, so passing it cannot wipe out an error noted earlier.
    if (code == kTonalisNoErr)
        return;
    TonalisPPDItemList::setTonalisErr(code);
    reportError(code, 0, NULL);
}

unsigned long TonalisBIDIItemList::setServerName(char const* name)
{
    // The copy is made before the old name is freed, so the name passed in may be mServerName
    // itself, and a failed copy leaves the old name in place. NULL clears the name and then ends
    // in kTonalisServerNameErr.
    char* copy = name != NULL ? strdup(name) : NULL;
    if (name != NULL && copy == NULL)
        return kTonalisMemoryErr;
    free(mServerName);
    mServerName = copy;
    return setCorvantaServerName();
}

unsigned long TonalisBIDIItemList::setCorvantaServerName()
{
    if (mServerName == NULL || mServerName[0] == '\0')
        return kTonalisServerNameErr;
    // Room for the longest dotted IPv4 address, 15 characters, and its closing zero.
    char address[16];
    char const* target = mServerName;
    // This value is taken to mean that the text is not a numeric address and needs resolving. When
    // resolving fails, the name goes to the client as it was given.
    if (InetToAddr(mServerName) == 0xFFFFFFFFu) {
        if (ResolveHostToAddrString(mServerName, address))
            target = address;
    }
    // An existing client is kept and merely pointed at the new target.
    if (mClient == NULL)
        mClient = new (std::nothrow) Corvanta(target, 0);
    else
        mClient->SetTargetServer(target);
    return mClient != NULL ? kTonalisNoErr : kTonalisCorvantaInitErr;
}

// Returns true only when at least one item was added. A stop through the progress calls returns
// false without setting an error, while failures of the fetch, of memory or of finding items set
// one.
bool TonalisBIDIItemList::initialize()
{
    initializeProgress();
    if (startProgress(kProgressProcessingDataCode, "Initalizing... ") != noErr)
        return false;
    if (mRowControls == NULL) {
        setTonalisErr(kTonalisMemoryErr);
        return false;
    }
    // Cleared again so that a repeated run keeps no popup pointers from the run before.
    for (int row = 0; row <= kTonalisLastExpertRow; ++row)
        mRowControls[row] = NULL;

    unsigned long code = getCorvantaData();
    if (code != kTonalisNoErr) {
        // A cancelled fetch ends without an error of its own.
        if (code != kProgressCancelled)
            setTonalisErr(code);
        return false;
    }
    if (updateProgress(kProgressProcessingDataCode, NULL) != noErr)
        return false;

    PPDXControls* controls = getPPDControlList();
    if (controls == NULL)
        return false;

    long count = 0;
    for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup != NULL;
         popup = controls->NextPopupControl()) {
        // Keyword() drops the suffix, so a plain popup and its server-fed counterpart land on the
        // same row. Popups outside the table give -1 and are skipped.
        int row = ExpertColorKeywords::findTonalisKeywordIdx(Keyword(popup->Keyword()));
        if (row < kTonalisFirstExpertRow)
            continue;
        TonalisItem* item = NULL;
        if (isBidiKeyword(popup->Keyword())) {
            item = new (std::nothrow) TonalisBIDIItem(popup);
        } else {
            // Plain popups are recorded for getIndexPPDControl(); if two share a row, the later
            // one stays. Server-fed popups never enter this table.
            mRowControls[row] = popup;
            if (!IsCustomRGBRow(row))
                continue;
            item = new (std::nothrow) TonalisPPDItem(popup);
        }
        if (item == NULL) {
            setTonalisErr(kTonalisMemoryErr);
            return false;
        }
        item->setIndex(row);
        add(item);
        // Counts items, not matching popups: a PPD with plain popups for rows 1 to 4 and nothing
        // else ends at 0 and is reported as not supported.
        ++count;
    }

    compareBidiWithPPD();
    // Needs the items added above, and its result is not looked at: a list without device links is
    // still valid.
    if (mDeviceLinksEnabled)
        InitializeDeviceLinks();
    endProgress(kProgressNoCaption, "Done ");

    mItemsFound = count > 0;
    if (!mItemsFound) {
        setTonalisErr(kTonalisNotSupportedErr);
        return false;
    }
    return true;
}

// The result is either a Tonalis error or a progress status cast to the same type, which is why
// initialize() compares it with kProgressCancelled before reporting it.
unsigned long TonalisBIDIItemList::getCorvantaData()
{
    if (mClient == NULL)
        return mServerName == NULL ? kTonalisServerNameErr : kTonalisCorvantaInitErr;
    OSStatus status = updateProgress(kProgressConnectingCode, NULL);
    if (status != noErr)
        return (unsigned long)status;
    if (!mClient->ConnectToServer(false, false))
        return kTonalisConnErr;
    if ((status = updateProgress(kProgressInitializingCode, NULL)) != noErr)
        return (unsigned long)status;
    unsigned long code = initTonalisFeatures();
    if (code != kTonalisNoErr)
        return code;
    if ((status = updateProgress(kProgressGettingFeaturesCode, NULL)) != noErr)
        return (unsigned long)status;
    if ((code = getTonalisData()) != kTonalisNoErr)
        return code;
    if ((status = updateProgress(kProgressProcessingDataCode, NULL)) != noErr)
        return (unsigned long)status;
    UpdateServerPopups();
    return kTonalisNoErr;
}

void TonalisBIDIItemList::UpdateServerPopups()
{
    if (mClient == NULL || mPPD == NULL)
        return;
    // Both must start as false, since verifyTonalisKeywords() leaves them untouched when the PPD
    // has no colour controls; that case then takes the first branch below.
    bool expert = false;
    bool server = false;
    verifyTonalisKeywords(mPPD, expert, server);
    TonalisSession* session = mClient->GetTonalisObject(NULL);
    if (session == NULL)
        return;
    if (!server) {
        // The manager lives just for this block, so its work is done in its constructor and
        // destructor. ReadTonalisData() has closed the session by this time.
        StTonalisToPPDManager create(session, mPPD);
    } else {
        StResyncTonalisToPPDManager rebuild(session, mPPD);
    }
}

unsigned long TonalisBIDIItemList::refreshCorvantaData()
{
    OSErr transport = noErr;
    unsigned long code = ReadTonalisData(transport);
    // Only a lost connection is tried again, and only once. The second read resets the transport
    // status: if it goes through, the popups are updated; if the connection is lost again, the
    // result is kTonalisConnErr.
    if (code == kTonalisNoErr && transport == kTX10ConnectionLostErr) {
        // The server closed the connection since the last read (an idle
        // time-out, a restart): one new connection, and the read once more.
        code = Reconnect();
        if (code == kTonalisNoErr)
            code = ReadTonalisData(transport);
    }
    // Defaults half read or not read at all are no update: the popups keep
    // what they showed.
    if (code == kTonalisNoErr && transport != noErr)
        code = kTonalisConnErr;
    if (code != kTonalisNoErr)
        return code;
    UpdateServerPopups();
    return kTonalisNoErr;
}

unsigned long TonalisBIDIItemList::Reconnect()
{
    if (mClient == NULL)
        return kTonalisCorvantaInitErr;
    if (!mClient->ConnectToServer(false, false))
        return kTonalisConnErr;
    // Also reads the device name anew, which ReadTonalisData() needs to open its session on the
    // new connection.
    return initTonalisFeatures();
}

unsigned long TonalisBIDIItemList::initTonalisFeatures()
{
    if (mClient == NULL)
        return kTonalisCorvantaInitErr;
    ServerFeatures* features = mClient->GetFeaturesObject();
    // Refuses only a server that lists features without this one; a missing or empty feature list
    // passes.
    if (features != NULL && features->GetFeatureCount() > 0 && !features->SupportsTonalis())
        return kTonalisNotSupportedErr;
    unsigned long code = setDeviceName();
    if (code != kTonalisNoErr)
        return code;
    setTonalisEncoding();
    setTonalisLang();
    return kTonalisNoErr;
}

unsigned long TonalisBIDIItemList::setDeviceName()
{
    ServerInfo* info = mClient != NULL ? mClient->GetServerInfoObject() : NULL;
    if (info == NULL)
        return kTonalisTessaryFeaturesErr;
    // The names must be fetched before they are counted; the first one becomes the device name for
    // the Tonalis and colour sessions.
    info->GetPrettyNames();
    char const* name = info->CountPrettyNames() >= 1 ? info->GetPrettyNameIndex(0) : NULL;
    if (name == NULL)
        return kTonalisDeviceErr;
    TonalisItem::CopyText(mDeviceName, name);
    return kTonalisNoErr;
}

unsigned long TonalisBIDIItemList::setTonalisEncoding()
{
    if (mClient != NULL)
        mClient->GetEncodings();
    return kTonalisNoErr;
}

unsigned long TonalisBIDIItemList::setTonalisLang()
{
    if (mClient != NULL)
        mClient->GetLanguages();
    return kTonalisNoErr;
}

// Drops the transport status. refreshCorvantaData() calls ReadTonalisData() itself because it has
// to tell a broken connection from a complete read.
unsigned long TonalisBIDIItemList::getTonalisData()
{
    OSErr transport = noErr;
    return ReadTonalisData(transport);
}

// The return value says only whether there was a session to read from; connection trouble on the
// way is reported through transport, so a caller that cares must check both.
unsigned long TonalisBIDIItemList::ReadTonalisData(OSErr& transport)
{
    transport = noErr;
    TonalisSession* session = mClient != NULL ? mClient->GetTonalisObject(NULL) : NULL;
    if (session == NULL)
        return kTonalisSesssionErr;
    NoteTransport(transport, session->OpenSession(mDeviceName));
    mClient->GetServerInfoObject();
    Localization* localization = mClient->GetLocalizationObject();
    // Localization is optional: without it the colour settings are still read. Its strings are
    // cached before the settings are fetched, and its session closes before the Tonalis one.
    if (localization != NULL) {
        NoteTransport(transport, localization->OpenSession(0));
        localization->CacheStrings();
    }
    NoteTransport(transport, session->GetColorSettings());
    if (localization != NULL)
        localization->CloseSession();
    session->CloseSession();
    return kTonalisNoErr;
}

bool TonalisBIDIItemList::compareBidiWithPPD()
{
    return true;
}

// A server-fed popup counts for both answers, whatever its row, so server being true implies
// expert is true. A plain popup counts for expert alone, and only if its keyword is in rows 1 to
// 18.
void TonalisBIDIItemList::verifyTonalisKeywords(NUVPPD* document, bool& expert, bool& server)
{
    PPDXRollDown* rollDown = FindColorRollDown(document);
    PPDXControls* controls = rollDown != NULL ? rollDown->Controls() : NULL;
    if (controls == NULL)
        return;
    long expertCount = 0;
    long serverCount = 0;
    for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup != NULL;
         popup = controls->NextPopupControl()) {
        if (isBidiKeyword(popup->Keyword())) {
            ++serverCount;
            ++expertCount;
        } else if (ExpertColorKeywords::findTonalisKeywordIdx(popup->Keyword()) > 0) {
            ++expertCount;
        }
    }
    expert = expertCount > 0;
    server = serverCount > 0;
}

bool TonalisBIDIItemList::itemIsAvailable(char const* keyword)
{
    // The suffix is removed first because a server-fed item is known by its keyword without it, so
    // a caller may pass either form.
    return findByKeyword(Keyword(keyword)) != NULL;
}

PPDXControl* TonalisBIDIItemList::getIndexPPDControl(int row)
{
    if (mRowControls == NULL || row < 0 || row > kTonalisLastExpertRow)
        return NULL;
    return mRowControls[row];
}

unsigned long TonalisBIDIItemList::InitializeDeviceLinks()
{
    ColrSession* session = mClient != NULL ? mClient->GetColrObject(NULL) : NULL;
    if (session == NULL)
        return kTonalisSesssionErr;
    session->OpenSession(mDeviceName);
    // The casts give NULL for a missing item or one of another kind. Unless all three are found,
    // an earlier link list is left as it is and no error is returned.
    TonalisPPDItem* source = dynamic_cast<TonalisPPDItem*>(findByKeyword(gTonalisKeywords[kRowRGBOverride]));
    TonalisPPDItem* simulation = dynamic_cast<TonalisPPDItem*>(findByKeyword(gTonalisKeywords[kRowSimulation]));
    TonalisPPDItem* output = dynamic_cast<TonalisPPDItem*>(findByKeyword(gTonalisKeywords[kRowOutProfile]));
    unsigned long code = kTonalisNoErr;
    if (source != NULL && simulation != NULL && output != NULL) {
        delete mDeviceLinks;
        mDeviceLinks = new (std::nothrow) DeviceLinkList();
        if (mDeviceLinks == NULL) {
            code = kTonalisMemoryErr;
        } else {
            code = GetRGBProfileDeviceLinks(source, output, session);
            // Runs even if the RGB pass failed, so that one failure does not cost the other type
            // its links; the first error is the one returned.
            unsigned long cmyk = GetCMYKSimulationDeviceLinks(simulation, output, session);
            if (code == kTonalisNoErr)
                code = cmyk;
        }
    }
    session->CloseSession();
    return code;
}

// Asks the server about each pair of source and output value and stores a link where it has a
// name. With 3 sources and 2 outputs that is 6 questions, and a link for the second source and
// first output is stored as (2, 1). A source without values is a parameter error, an output
// without values just yields no links.
unsigned long TonalisBIDIItemList::GetDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output,
                                                  ColrSession* session, int type)
{
    if (source == NULL || output == NULL || session == NULL || source->getPPDXControl() == NULL ||
        output->getPPDXControl() == NULL)
        return kTonalisParamErr;
    if (mDeviceLinks == NULL)
        return kTonalisParamErr;
    char sourceKeyword[kTonalisTextBufferSize];
    char outputKeyword[kTonalisTextBufferSize];
    char const* value = source->getFirstKeyword(sourceKeyword, NULL);
    if (value == NULL)
        return kTonalisParamErr;
    for (int i = 1; value != NULL; value = source->getNextKeyword(sourceKeyword, NULL), ++i) {
        int j = 1;
        // The output walk starts afresh for each source value. A pair without a link still
        // advances j, so the stored positions match the popup's values and not the number of links
        // found.
        for (char const* k = output->getFirstKeyword(outputKeyword, NULL); k != NULL;
             k = output->getNextKeyword(outputKeyword, NULL), ++j) {
            char name[kTonalisTextBufferSize] = { 0 };
            CFStringRef localized = NULL;
            if (!session->GetDeviceLinkNameByKeywords(sourceKeyword, outputKeyword, name, &localized) ||
                localized == NULL)
                continue;
            DeviceLinkItem* link = new (std::nothrow) DeviceLinkItem(i, j, type, localized);
            if (link == NULL) {
                // The item takes over the name, so it is released here only when no item could be
                // made.
                CFRelease(localized);
                return kTonalisMemoryErr;
            }
            mDeviceLinks->add(link);
        }
    }
    return kTonalisNoErr;
}

unsigned long TonalisBIDIItemList::GetRGBProfileDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output,
                                                            ColrSession* session)
{
    return GetDeviceLinks(source, output, session, kRGBDeviceLink);
}

unsigned long TonalisBIDIItemList::GetCMYKSimulationDeviceLinks(TonalisPPDItem* source, TonalisPPDItem* output,
                                                                ColrSession* session)
{
    return GetDeviceLinks(source, output, session, kCMYKDeviceLink);
}

CFStringRef TonalisBIDIItemList::RGBDeviceLinkExists(TonalisPPDItem* source, TonalisPPDItem* output)
{
    if (source == NULL || output == NULL || mDeviceLinks == NULL)
        return NULL;
    // The items' values serve as the 1-based positions stored by GetDeviceLinks(): values 2 and 1
    // find the link stored as (2, 1). The name still belongs to the list, so a caller that keeps
    // it must retain it.
    return mDeviceLinks->getDeviceLink((int)source->getValue(), (int)output->getValue(), kRGBDeviceLink);
}

CFStringRef TonalisBIDIItemList::CMYKDeviceLinkExists(TonalisPPDItem* simulation, TonalisPPDItem* output)
{
    if (simulation == NULL || output == NULL || mDeviceLinks == NULL)
        return NULL;
    if (simulation->getPPDXControl() == NULL || output->getPPDXControl() == NULL)
        return NULL;
    return mDeviceLinks->getDeviceLink((int)simulation->getValue(), (int)output->getValue(), kCMYKDeviceLink);
}
