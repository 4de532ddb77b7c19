/*
 * Holds the colour pane's state for a print session: the PPD's popups, the print mode, the printer
 * address and the expert features. The constructor checks the PPD and makes the expert features
 * only if that succeeds, so methods must cope with missing parts. UpdateSettings repeats the check
 * when the document changes. For a job, OutPostscriptData first records keywords, then adds
 * feature code in the order mode popup, pane items, expert items. GetSummaryLine reports in a
 * similar order, one line per call, with its position in a counter shared by the whole file.
 */
#include "TonalisData.h"

#include <stdlib.h>
#include <string.h>

#include <new>

#include "DeliverableIdentity.h"
#include "ExpertColorFeatures.h"
#include "NUVJobTicket.h"
#include "NUVPPD.h"
#include "NUVProperties.h"
#include "NUVTessaryPrinterPList.h"
#include "PDEUtilities.h"
#include "PPDUtils.h"
#include "PPDXControls.h"
#include "PPDXGroups.h"
#include "PPDXPopupControl.h"
#include "PPDXRollDown.h"
#include "PPDXScrollPane.h"
#include "PrintSettingsTicket.h"
#include "PrinterInfoTicket.h"
#include "TonalisItem.h"
#include "TonalisItemList.h"
#include "TonalisPPDItem.h"
#include "TonalisPaneItemList.h"

namespace {

char const* const kScrollPaneName = "NVPPArdexPrint";
char const* const kColorModeSuffix = ".ColorMode";
char const* const kStandardEntry = "CMYK";
char const* const kGrayEntry = "Grayscale";
char const* const kGrayEntryShort = "GRAY";
char const* const kExpertEntry = "Expert";
char const* const kDefaultEntry = "NVColorModeDEF";

// An expert feature's PostScript up to this size needs no allocation.
const int kFixedPostScriptSize = 1024;

// The summary line every model makes next: 0 the print mode, 1 the pane
// items, 2 the expert items. Summaries are made on the main thread, one at
// a time.
int gSummaryLine = 0;

// The text in the application text encoding, empty when there is none.
void SetFromCFString(CString& target, CFStringRef text)
{
    // Emptied first, so that each early return and a failed conversion leave an empty text rather
    // than an old one.
    target = "";
    if (text == NULL)
        return;
    TextEncoding encoding = GetApplicationTextEncoding();
    // This is the worst case for the encoding, plus one byte for the terminator. When Core
    // Foundation cannot give a size it answers -1, which becomes 0 here and is refused below.
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), encoding) + 1;
    if (size < 1)
        return;
    char* buffer = (char*)malloc((size_t)size);
    if (buffer == NULL)
        return;
    if (CFStringGetCString(text, buffer, size, encoding))
        target = buffer;
    free(buffer);
}

CFStringRef CopyOrNull(CFStringRef text)
{
    return text != NULL ? CFStringCreateCopy(kCFAllocatorDefault, text) : NULL;
}

CFStringRef CreateColorModeKey()
{
    CFStringRef suffix = CFStringCreateWithCString(kCFAllocatorDefault, kColorModeSuffix, kCFStringEncodingASCII);
    if (suffix == NULL)
        return NULL;
    // Saving and restoring both get their key here, so the two always agree. The caller has to
    // release it.
    CFMutableStringRef key = CreateClientIdentifier(suffix);
    CFRelease(suffix);
    return key;
}

bool AddKeyword(NUVJobTicket& ticket, char const* keyword)
{
    // A control without a keyword adds nothing, and the ticket's own state decides the result, so
    // it does not by itself stop the caller's walk.
    if (keyword == NULL)
        return ticket.LastError() == noErr;
    return ticket.Add(kPSKeywordSite, (char*)keyword, (unsigned long)strlen(keyword));
}

}

TonalisData::TonalisData(OpaquePMPrintSession* session, NUVPPD* document, NUVJobTicket&, bool useServer,
                         char const* serverName)
    : mPrinterInfo(NULL), mDocument(document), mColorRollDown(NULL), mColorModePopup(NULL),
      mSeparationPopup(NULL), mBrightnessPopup(NULL), mImageSmoothingPopup(NULL), mColorSubstPopup(NULL),
      mFeatures(NULL), mPrinterName(NULL), mPrinterAddress(NULL), mPrinterList(NULL), mValid(false),
      mColorModeValueText(NULL), mPrintModeTitle(NULL), mColorModeValue(kTonalisPrintModeNone)
{
    // Leaves mValid false and mFeatures NULL; the methods that use the features test for that.
    if (document == NULL)
        return;
    mPrinterInfo = new (std::nothrow) PrinterInfoTicket(session);
    mValid = VerifyPPD(*document);
    if (!mValid)
        return;
    mPrinterName = ::GetCurrentPrinterName(session);
    // Retained because the name is kept for the object's life; the destructor releases it.
    if (mPrinterName != NULL)
        CFRetain(mPrinterName);
    {
        // The block ends the ticket object's life right after the restore. The status is not
        // needed: when no usable mode is stored, mColorModeValue stays kTonalisPrintModeNone.
        PrintSettingsTicket settings(session);
        RestoreSettingsFromJobTicket(&settings);
    }
    // The list must be loaded before the address can be looked up in it.
    ResetTessaryPrinterList();
    GetTessaryPrinterAddress(mPrinterName, NULL);
    mFeatures = new (std::nothrow) ExpertColorFeatures(document, useServer, serverName, true, true, NULL);
    mValid = mFeatures != NULL;
}

TonalisData::~TonalisData()
{
    delete mPrinterInfo;
    delete mFeatures;
    mFeatures = NULL;
    // Only forgotten, not released: the address belongs to the printer list deleted next.
    mPrinterAddress = NULL;
    delete mPrinterList;
    if (mColorModeValueText != NULL)
        CFRelease(mColorModeValueText);
    if (mPrintModeTitle != NULL)
        CFRelease(mPrintModeTitle);
    if (mPrinterName != NULL)
        CFRelease(mPrinterName);
}

bool TonalisData::VerifyPPD(NUVPPD& document)
{
    // Cleared before the search, because UpdateSettings calls this again for another document and
    // a failed check must not leave pointers into the old one.
    mColorRollDown = NULL;
    mColorModePopup = NULL;
    mSeparationPopup = mBrightnessPopup = mImageSmoothingPopup = mColorSubstPopup = NULL;
    ForgetColorModeEntries();

    PPDXGroups* groups = document.GetGroups();
    // The scroll pane is named in the PPD either as the property page that
    // holds it or as the pane itself.
    PPDXScrollPane* pane = NULL;
    if (!GetScrollPane(document, kScrollPaneName, pane) &&
        (groups == NULL || dynamic_cast<PPDXScrollPane*>(groups->Find(kScrollPaneName, true)) == NULL))
        return false;
    // Still needed after the test above, which lets a NULL group list through when GetScrollPane
    // has found the pane.
    if (groups == NULL)
        return false;
    mColorRollDown = dynamic_cast<PPDXRollDown*>(groups->Find("RZTonalis", true));
    // "RZColor" is tried only when no roll-down named "RZTonalis" exists.
    if (mColorRollDown == NULL)
        mColorRollDown = dynamic_cast<PPDXRollDown*>(groups->Find("RZColor", true));
    if (mColorRollDown == NULL)
        return false;
    return VerifyPPDControls(mColorRollDown);
}

void TonalisData::ForgetColorModeEntries()
{
    mStandardKeyword = "";
    mStandardName = "";
    mGrayKeyword = "";
    mGrayName = "";
    mExpertKeyword = "";
    mExpertName = "";
    mDefaultKeyword = "";
    mDefaultName = "";
}

bool TonalisData::VerifyPPDControls(PPDXRollDown* rollDown)
{
    PPDXControls* controls = rollDown != NULL ? rollDown->Controls() : NULL;
    if (controls == NULL)
        return false;
    bool verified = false;
    CNTL_TYPE type = kUnknownControl;
    for (PPDXControl* control = controls->First(type); control != NULL; control = controls->Next(type)) {
        PPDXPopupControl* popup = dynamic_cast<PPDXPopupControl*>(control);
        if (popup != NULL && NUVProperties::isColorMode(*popup)) {
            // A failed check ends the walk at once. Popups found earlier in the roll-down stay
            // recorded, those after this one are not looked at.
            if (!VerifyColorModeControl(popup)) {
                // A popup that failed the check leaves none of its entries behind.
                ForgetColorModeEntries();
                mColorModePopup = NULL;
                verified = false;
                break;
            }
            mColorModePopup = popup;
            verified = true;
        } else if (NUVProperties::isColorSeparation(*control)) {
            // The popup is NULL when a control with this keyword is of another type; the getters
            // then treat it as missing. The same holds for the three cases below.
            mSeparationPopup = popup;
        } else if (NUVProperties::isBrightness(*control)) {
            mBrightnessPopup = popup;
        } else if (NUVProperties::isImageSmoothing(*control)) {
            mImageSmoothingPopup = popup;
        } else if (NUVProperties::isColorSubst(*control)) {
            mColorSubstPopup = popup;
        }
    }
    PPDXControls* all = mDocument != NULL ? mDocument->GetControls() : NULL;
    // With this special option the PPD passes even without a usable colour mode popup. mValid can
    // therefore be true while mColorModePopup is NULL, and users of the popup have to test it.
    if (all != NULL && all->FindSpecialOption("*Tonalis", true) != NULL)
        return true;
    return verified && mColorModePopup != NULL;
}

bool TonalisData::VerifyColorModeControl(PPDXPopupControl* popup)
{
    // Two entries are the least that can pass, since both a standard and a gray one are required.
    if (popup == NULL || popup->ItemCount() < 2)
        return false;
    long count = popup->ItemCount();
    _PopupItem* entry = popup->FirstItem();
    // Goes by the reported count, so a list that ends early meets a NULL entry and fails.
    for (long position = 1; position <= count; ++position, entry = popup->NextItem()) {
        if (entry == NULL || entry->mKeyword == NULL)
            return false;
        char const* keyword = *entry->mKeyword;
        if (keyword == NULL)
            return false;
        CString name;
        SetFromCFString(name, entry->mLocalName);
        if (strcmp(keyword, kStandardEntry) == 0) {
            mStandardKeyword = keyword;
            mStandardName = name;
        } else if (strcmp(keyword, kGrayEntry) == 0 || strcmp(keyword, kGrayEntryShort) == 0) {
            mGrayKeyword = keyword;
            mGrayName = name;
        } else if (strcmp(keyword, kExpertEntry) == 0) {
            mExpertKeyword = keyword;
            mExpertName = name;
        } else if (strcmp(keyword, kDefaultEntry) == 0) {
            mDefaultKeyword = keyword;
            mDefaultName = name;
        } else {
            // One unknown entry refuses the whole popup.
            return false;
        }
    }
    // The expert and default entries are optional. CMYK with Grayscale passes, CMYK with Expert
    // alone does not, and an entry without a display name counts as missing.
    return !mStandardKeyword.Empty() && !mStandardName.Empty() && !mGrayKeyword.Empty() && !mGrayName.Empty();
}

char const* TonalisData::GetStandardColorKeyword() const
{
    // An empty text stands for an entry that the popup lacks, and callers get NULL for it. The
    // three getters below follow the same rule.
    return mStandardKeyword.Empty() ? NULL : (char const*)mStandardKeyword;
}

char const* TonalisData::GetGrayscaleColorKeyword() const
{
    return mGrayKeyword.Empty() ? NULL : (char const*)mGrayKeyword;
}

char const* TonalisData::GetExpertColorKeyword() const
{
    return mExpertKeyword.Empty() ? NULL : (char const*)mExpertKeyword;
}

char const* TonalisData::GetDefaultColorKeyword() const
{
    return mDefaultKeyword.Empty() ? NULL : (char const*)mDefaultKeyword;
}

void TonalisData::SetColorMode(ColorModeValues mode)
{
    char const* key = NULL;
    switch (mode) {
    case kColorModeStandard:
        key = kStandardEntry;
        break;
    case kColorModeGrayscale:
        // Uses the spelling found in the PPD, since a fixed text could miss the entry. If there
        // was none, the key is NULL and the popup is left alone.
        key = GetGrayscaleColorKeyword();
        break;
    case kColorModeExpert:
        // When the PPD defines no expert entry, the popup is set to the standard one instead.
        key = ExpertColorDefinedInPPD() ? kExpertEntry : kStandardEntry;
        break;
    default:
        return;
    }
    if (key == NULL || mColorModePopup == NULL)
        return;
    // Popup values are positions counted from 1: with the entries CMYK and Grayscale, the
    // grayscale mode sets the value 2.
    long position = 1;
    for (_PopupItem* entry = mColorModePopup->FirstItem(); entry != NULL;
         entry = mColorModePopup->NextItem(), ++position) {
        if (entry->mKeyword != NULL && strcmp(*entry->mKeyword, key) == 0)
            mColorModePopup->SetValue(position);
    }
}

void TonalisData::SetColorModeValue(CFStringRef text, int value)
{
    if (text == NULL)
        return;
    // Copied before the old text is released. If the copy fails, the old text and the old value
    // both stay, so the two remain a pair.
    CFStringRef copy = CFStringCreateCopy(kCFAllocatorDefault, text);
    if (copy == NULL)
        return;
    if (mColorModeValueText != NULL)
        CFRelease(mColorModeValueText);
    mColorModeValueText = copy;
    mColorModeValue = value;
}

int TonalisData::GetColorModeValueKeyword(char* buffer)
{
    if (mColorModePopup == NULL)
        return 0;
    long value = mColorModePopup->GetValue();
    // Positions start at 1, so a lower value means that nothing is selected.
    if (value < 1)
        return 0;
    _PopupItem* entry = mColorModePopup->FirstItem();
    // For the value 3 the loop takes two steps and stops on the third entry. A value past the end
    // leaves the entry NULL.
    for (long position = 1; entry != NULL && position < value; ++position)
        entry = mColorModePopup->NextItem();
    if (entry == NULL || entry->mKeyword == NULL)
        return 0;
    TonalisItem::CopyText(buffer, *entry->mKeyword);
    // The result is the position in the popup; 0 means that nothing was written to the buffer.
    return (int)value;
}

void TonalisData::SetPrintModeTitle(CFStringRef title)
{
    CFStringRef copy = CopyOrNull(title);
    // A NULL title or a failed copy leaves the present title in place.
    if (copy == NULL)
        return;
    if (mPrintModeTitle != NULL)
        CFRelease(mPrintModeTitle);
    mPrintModeTitle = copy;
}

OSStatus TonalisData::SaveSettingsToJobTicket(PrintSettingsTicket* ticket, CFStringRef client)
{
    // A negative mode value is not written to the ticket, and leaving it out counts as success.
    if (mColorModeValue < 0)
        return noErr;
    CFStringRef key = CreateColorModeKey();
    if (key == NULL)
        return noErr;
    // A missing ticket is turned into a status instead of an early return, so that the key is
    // released on both ways.
    OSStatus status = ticket != NULL ? ticket->Set(client, key, (long)mColorModeValue, false) : kPMInvalidTicket;
    CFRelease(key);
    return status;
}

OSStatus TonalisData::RestoreSettingsFromJobTicket(PrintSettingsTicket* ticket)
{
    CFStringRef key = CreateColorModeKey();
    if (key == NULL)
        return noErr;
    long value = 0;
    OSStatus status = ticket != NULL ? ticket->GetInt(key, value) : kPMInvalidTicket;
    CFRelease(key);
    // The current mode is replaced only at the end, so a missing key, a missing ticket or a
    // refused value leaves it as it was.
    if (status != noErr)
        return status;
    // Only the three print modes are taken; anything else in the ticket
    // would select no mode and be written back as it came.
    if (value != kTonalisPrintModeStandard && value != kTonalisPrintModeExpert && value != kTonalisPrintModeGrayscale)
        return kPMInvalidValue;
    mColorModeValue = (SInt32)value;
    return noErr;
}

OSStatus TonalisData::SupressApplePostscript(NUVJobTicket& ticket)
{
    bool added = true;
    if (mColorModePopup != NULL)
        added = AddKeyword(ticket, mColorModePopup->Keyword());

    TonalisPaneItemList* pane = GetTonalisPaneItemList();
    if (pane != NULL) {
        bool first = true;
        // The first pane item is tried even when the mode popup's keyword could not be added. From
        // the second on, a failed addition ends the walk.
        for (TonalisItem* item = pane->getFirstFeature(); item != NULL && (first || added);
             item = pane->getNextFeature(), first = false) {
            PPDXControl* control = item->getPPDXControl();
            if (control != NULL)
                added = AddKeyword(ticket, control->Keyword());
        }
    }
    if (!added || mFeatures == NULL)
        return noErr;

    // The walk ends at the first item that is not a TonalisPPDItem; it does not skip over it.
    // Server items derive from that class and pass.
    for (TonalisItem* item = mFeatures->FirstExpertColorItem(); item != NULL && dynamic_cast<TonalisPPDItem*>(item);
         item = mFeatures->NextExpertColorItem()) {
        // The call is virtual: a server item gives the keyword without "Bidi", which is the
        // feature's plain name. An item without a keyword is passed over.
        char const* keyword = item->getFeatureKeyword();
        if (keyword != NULL && !AddKeyword(ticket, keyword))
            break;
    }
    return noErr;
}

OSStatus TonalisData::OutPostscriptData(NUVJobTicket& ticket)
{
    // The keywords go into the ticket before the feature code. The result can be ignored, as it is
    // noErr on each path.
    SupressApplePostscript(ticket);

    if (mColorModePopup != NULL && !ticket.Add(kPSFeatureSite, mColorModePopup))
        return noErr;

    bool added = true;
    TonalisPaneItemList* pane = GetTonalisPaneItemList();
    if (pane != NULL) {
        bool first = true;
        // As in the keyword walk, a refused addition stops the pane items, and the expert items
        // are then left out as well.
        for (TonalisItem* item = pane->getFirstFeature(); item != NULL && (first || added);
             item = pane->getNextFeature(), first = false) {
            PPDXControl* control = item->getPPDXControl();
            if (control != NULL)
                added = ticket.Add(kPSFeatureSite, control);
        }
    }
    if (!added || mFeatures == NULL || mFeatures->getExpertColorFeatures() == NULL)
        return noErr;

    // The walk starts before the first expert item whatever an earlier walk left.
    mFeatures->FirstExpertColorItem();
    // Steps back once because getPostscriptFeatureData is expected to move to the next feature by
    // itself; without this step the first one would be left out.
    mFeatures->PrevItem();
    unsigned char fixed[kFixedPostScriptSize];
    for (;;) {
        // The first pass has no buffer and only measures. A negative result is the size needed,
        // with the walk still in front of the feature.
        int size = mFeatures->getPostscriptFeatureData(NULL, 0, false);
        if (size == 0) {
            // The end of the list, or a feature without PostScript, which
            // is passed over: the features after it still reach the job.
            if (mFeatures->CurrentExpertColorItem() == NULL)
                break;
            continue;
        }
        // The loop counts a positive size as a feature already passed, so it steps back to let the
        // second call meet the same one.
        if (size > 0)
            mFeatures->PrevItem();
        // The sign is dropped to get the byte count: -300 fits the fixed array, while -1500 means
        // 1500 bytes, above 1024, and takes an allocation.
        int length = size < 0 ? -size : size;
        unsigned char* buffer = fixed;
        int capacity = kFixedPostScriptSize;
        if (length > kFixedPostScriptSize) {
            buffer = (unsigned char*)malloc((size_t)length);
            if (buffer == NULL)
                break;
            capacity = length;
        }
        int written = mFeatures->getPostscriptFeatureData(buffer, capacity, false);
        // The range is tested before the count is used as an unsigned length; a negative answer
        // would otherwise become a huge one.
        bool ok = written > 0 && written <= capacity &&
                  ticket.Add(kPSFeatureSite, buffer, (unsigned long)written);
        // Freed before the result is tested, so that leaving the loop below cannot lose the
        // allocation.
        if (buffer != fixed)
            free(buffer);
        if (!ok)
            break;
    }
    return noErr;
}

void TonalisData::ResetSummary()
{
    // The counter is shared by all objects of this class, so a summary given up halfway must be
    // reset before another one starts.
    gSummaryLine = 0;
}

bool TonalisData::GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value, bool& enabled)
{
    enabled = true;
    bool line = false;
    // If the pane gives two lines and the expert list one, successive calls answer mode, pane,
    // pane, expert and then false. A missing mode title or value answers false at once and ends
    // the summary.
    if (gSummaryLine == 0) {
        line = ReportColorMode(title, value);
        gSummaryLine = 1;
    } else {
        if (gSummaryLine == 1) {
            line = mFeatures != NULL && mFeatures->getTonalisPaneFeatureInfo(title, value, enabled);
            // When the pane items run out, the same call goes on to the expert items, so the
            // caller sees no false between the two groups.
            if (!line)
                gSummaryLine = 2;
        }
        if (gSummaryLine == 2 && !line)
            line = mFeatures != NULL && mFeatures->getExpertColorFeatureInfo(title, value, enabled);
    }
    // After the last line the next call starts again with the print mode.
    if (!line)
        gSummaryLine = 0;
    return line;
}

bool TonalisData::ReportColorMode(CFMutableStringRef title, CFMutableStringRef value)
{
    if (title != NULL && mPrintModeTitle != NULL)
        CFStringReplaceAll(title, mPrintModeTitle);
    if (value != NULL && mColorModeValueText != NULL)
        CFStringReplaceAll(value, mColorModeValueText);
    // Each text that exists is written, but the line counts only when both the title and the value
    // are set.
    return mPrintModeTitle != NULL && mColorModeValueText != NULL;
}

bool TonalisData::ReportPopup(PPDXPopupControl* popup, CFMutableStringRef title, CFMutableStringRef value)
{
    if (title == NULL || popup == NULL)
        return false;
    char const* name = popup->UserName();
    CFStringRef text = name != NULL ? CFStringCreateWithCString(kCFAllocatorDefault, name, GetApplicationTextEncoding())
                                    : NULL;
    // A popup without a usable name gets an empty title, so the text of the previous line does not
    // remain.
    CFStringReplaceAll(title, text != NULL ? text : CFSTR(""));
    if (text != NULL)
        CFRelease(text);
    // Without a value string only the title is filled in, and the answer is false.
    if (value == NULL)
        return false;
    return GetPPDPopupItemDisplayNameAsCFString(popup, popup->GetValue(), value);
}

bool TonalisData::ReportColorSeparation(CFMutableStringRef title, CFMutableStringRef value)
{
    // The popup may be NULL here and in the three reports below; ReportPopup then answers false
    // and leaves both strings alone.
    return ReportPopup(mSeparationPopup, title, value);
}

bool TonalisData::ReportColorBrightness(CFMutableStringRef title, CFMutableStringRef value)
{
    return ReportPopup(mBrightnessPopup, title, value);
}

bool TonalisData::ReportImageSmoothing(CFMutableStringRef title, CFMutableStringRef value)
{
    return ReportPopup(mImageSmoothingPopup, title, value);
}

bool TonalisData::ReportColorSubst(CFMutableStringRef title, CFMutableStringRef value)
{
    return ReportPopup(mColorSubstPopup, title, value);
}

TonalisItemList* TonalisData::UpdateSettings(NUVPPD* document, bool useServer, char const* serverName, bool fetch)
{
    if (mFeatures == NULL)
        return NULL;
    // A NULL document or the one already in use keeps the popups found before; only a different
    // one is checked again.
    if (document != NULL && document != mDocument) {
        // The roll-down and popups found so far belong to the old document.
        mDocument = document;
        mValid = VerifyPPD(*document);
    }
    mFeatures->updateTonalisSettings(document, useServer, serverName, fetch);
    // In asynchronous mode the answer is NULL whatever the features hold, so callers must not take
    // it for a failure. GetExpertColorFeaturesList gives the list separately.
    return mFeatures->isAsyncMode() ? NULL : mFeatures->getExpertColorFeatures();
}

void TonalisData::AddProgressHandler(TonalisProgressHandler* handler, bool async)
{
    if (mFeatures == NULL)
        return;
    mFeatures->setAsyncMode(async);
    mFeatures->setProgressHandler(handler);
}

TonalisItemList* TonalisData::GetExpertColorFeaturesList()
{
    return mFeatures != NULL ? mFeatures->getExpertColorFeatures() : NULL;
}

TonalisPaneItemList* TonalisData::GetTonalisPaneItemList()
{
    return mFeatures != NULL ? mFeatures->getTonalisPaneItemList() : NULL;
}

unsigned long TonalisData::GetTonalisErr()
{
    return mFeatures != NULL ? mFeatures->getTonalisErr() : 0;
}

long TonalisData::GetSeparation()
{
    // 0 stands for a missing popup and cannot be mistaken for a selection, since positions start
    // at 1. The three getters below do the same.
    return mSeparationPopup != NULL ? mSeparationPopup->GetValue() : 0;
}

long TonalisData::GetBrightNess()
{
    return mBrightnessPopup != NULL ? mBrightnessPopup->GetValue() : 0;
}

long TonalisData::GetImageSmoothing()
{
    return mImageSmoothingPopup != NULL ? mImageSmoothingPopup->GetValue() : 0;
}

long TonalisData::GetSubstColor()
{
    return mColorSubstPopup != NULL ? mColorSubstPopup->GetValue() : 0;
}

bool TonalisData::ResetTessaryPrinterList()
{
    // The address found before belongs to the list that goes now.
    mPrinterAddress = NULL;
    delete mPrinterList;
    mPrinterList = new (std::nothrow) NUVTessaryPrinterPList();
    // A list that was made but is not valid stays in mPrinterList, so later calls still use it
    // although this one answers false.
    return mPrinterList != NULL && mPrinterList->Valid();
}

CFStringRef TonalisData::GetTessaryPrinterAddress(CFStringRef printerName, bool* enabled)
{
    if (mPrinterList == NULL)
        return NULL;
    // The result replaces the recorded address even when it is NULL. It belongs to the list, so
    // callers must not release it or keep it across ResetTessaryPrinterList.
    mPrinterAddress = printerName != NULL ? mPrinterList->Find(printerName) : NULL;
    // The flag is written only when an address was found; callers must set a starting value.
    if (mPrinterAddress != NULL && enabled != NULL)
        *enabled = mPrinterList->getIPEnabled(printerName);
    return mPrinterAddress;
}

bool TonalisData::SetTessaryPrinterAddress(CString* printerName, CString* address, bool enabled)
{
    if (mPrinterList == NULL || address == NULL)
        return false;
    // Declared outside the block below because printerName may point to it until the end of the
    // method.
    CString current;
    if (printerName == NULL) {
        if (mPrinterName == NULL)
            return false;
        SetFromCFString(current, mPrinterName);
        printerName = &current;
    }
    bool added = mPrinterList->Add(printerName, address, enabled);
    // Replacing an entry releases the address recorded from it.
    if (mPrinterName != NULL)
        mPrinterAddress = mPrinterList->Find(mPrinterName);
    // Saved only after a successful addition, whereas the recorded address has been looked up
    // again in either case.
    return added && mPrinterList->Save();
}

void TonalisData::SetIPAddressEnabled(bool enabled)
{
    if (mPrinterName == NULL || mPrinterList == NULL)
        return;
    // The list is saved only when it accepted the change.
    if (mPrinterList->setIPEnabled(mPrinterName, enabled))
        mPrinterList->Save();
}
