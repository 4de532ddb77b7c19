/*
 * Fetches a printer's status, tray levels and toner levels from its server and draws them with
 * QuickDraw and static text controls. QueryCorvanta connects and, through ReadDevice, fills the
 * record slots, counts and texts; UpdateUI turns them into bars, labels and a status icon, and
 * PrepareSummary turns them into summary lines. Initialize must run once before anything is drawn,
 * and mFetching keeps UpdateUI away from the records while they may be changing. The counts, not
 * the slots, say what is current, since clearing leaves old records in place. Controls are looked
 * up by signature and number in the dialog's window on each use.
 */
#include "UI_PrinterInfo.h"

#include <new>
#include <stdio.h>
#include <string.h>

#include <string>

#include "AsyncTicket.h"
#include "ControlUtils.h"
#include "Corvanta.h"
#include "DeviceColorInfo.h"
#include "Localization.h"
#include "PDEBundle.h"
#include "PDE_TonerInfo.h"
#include "PDE_TrayInfo.h"
#include "PrinterInfoProgressHandler.h"
#include "ServerDevice.h"
#include "ServerInfo.h"
#include "SessionBasedClass.h"
#include "TrayInfo.h"

// The icon draw callback reaches its view through this pointer. The view built last takes it over.
UI_PrinterInfo* gPICP = NULL;

namespace {

// A rectangle recorded from the NIB layout: top, bottom, left, right.
struct TemplateRect {
    SInt32 top;
    SInt32 bottom;
    SInt32 left;
    SInt32 right;
};

// Positions as they were when the view was built. The bin-paper layout computes each move from
// these and not from the current bounds, so that drawing again does not shift a control a second
// time.
TemplateRect sTrayMediaName0 = { 0, 0, 0, 0 };
TemplateRect sTrayLevel0Control = { 0, 0, 0, 0 };
TemplateRect sTrayLevelGUI = { 0, 0, 0, 0 };

const OSType kViewPaneSig = 'UseR';
const OSType kTonerAreaSig = 'TonR';
const OSType kTrayAreaSig = 'TraY';
const OSType kTextSig = 'StaT';
const OSType kIconSig = 'Stat';
const OSType kRefreshSig = 'cUpd';
const SInt32 kAreaID = 1000;
const SInt32 kHeader1ID = 1000;
const SInt32 kHeader2ID = 1001;
const SInt32 kStatusTextID = 1002;
const SInt32 kHeader3ID = 1003;
const SInt32 kHiddenTonerTextID = 1004;
// The number of a label is its base plus the slot index, with signature 0: the tray in slot 2 has
// its name in control 132 and its level in 152, the toner in slot 2 has 202 and 502.
const SInt32 kTrayNameBase = 130;
const SInt32 kTrayLevelBase = 150;
const SInt32 kTonerLevelBase = 200;
const SInt32 kTonerLetterBase = 500;
const int kIconCount = 4;
// The control font of the small system font.
const SInt16 kSmallSystemFont = -2;
// Pixels by which the tray picture and the names move right when the level is shown as words,
// which gives the level labels that much more width.
const SInt16 kBinPaperShift = 53;

// The index is also the number of the icon's control. DumpStatus shows 0 for an alert, 3 for a
// normal status and 1 without a connection.
const char* const statusIcons[kIconCount] = { "red_status_bubble.png", "greyclear_status_bubble.png",
                                                "pink_status_bubble.png", "green_status_bubble.png" };

const RGBColor kRedText = { 0xFF00, 0, 0 };
const RGBColor kGrey = { 0xC000, 0xC000, 0xC000 };
const RGBColor kPaper = { 0xFF00, 0xFF00, 0xFF00 };

enum TextStyle {
    kHeaderStyle,
    kPlainStyle,
    kAlertStyle,
    kTonerLabelStyle,
    kTonerWarningStyle,
    kTrayNameStyle,
    kTrayLevelSmallStyle,
    kTrayLevelStyle
};

void ApplyStyle(ControlRef control, TextStyle style)
{
    if (control == NULL)
        return;
    ControlFontStyleRec rec;
    // Fields not named in the flags are ignored by the toolbox, so each case sets a flag together
    // with the field it fills; a colour without its mask would have no effect.
    memset(&rec, 0, sizeof(rec));
    switch (style) {
    case kHeaderStyle:
        rec.flags = kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask;
        rec.size = 13;
        rec.style = normal;
        rec.just = teCenter;
        break;
    case kPlainStyle:
        rec.flags = kControlUseSizeMask | kControlUseFaceMask;
        rec.size = 13;
        rec.style = normal;
        break;
    case kAlertStyle:
        rec.flags = kControlUseSizeMask | kControlUseFaceMask | kControlUseForeColorMask;
        rec.size = 13;
        rec.style = normal;
        rec.foreColor = kRedText;
        break;
    case kTonerLabelStyle:
        rec.flags = kControlUseFontMask | kControlUseJustMask;
        rec.font = kSmallSystemFont;
        rec.just = teCenter;
        break;
    case kTonerWarningStyle:
        rec.flags = kControlUseFontMask | kControlUseJustMask | kControlUseForeColorMask;
        rec.font = kSmallSystemFont;
        rec.just = teCenter;
        rec.foreColor = kRedText;
        break;
    case kTrayNameStyle:
        rec.flags = kControlUseFontMask;
        rec.font = kSmallSystemFont;
        break;
    case kTrayLevelSmallStyle:
        rec.flags = kControlUseFontMask | kControlUseSizeMask | kControlUseJustMask;
        rec.font = kSmallSystemFont;
        rec.size = 8;
        rec.just = teFlushRight;
        break;
    case kTrayLevelStyle:
        rec.flags = kControlUseSizeMask | kControlUseJustMask;
        rec.size = 11;
        rec.just = teFlushRight;
        break;
    }
    SetControlFontStyle(control, &rec);
}

TemplateRect Record(WindowRef window, OSType signature, SInt32 id)
{
    // A control that is not found gives all zeros.
    TemplateRect r = { 0, 0, 0, 0 };
    ControlID cid = { signature, id };
    ControlRef control = NULL;
    if (window != NULL && GetControlByID(window, &cid, &control) == noErr && control != NULL) {
        Rect b;
        GetControlBounds(control, &b);
        r.top = b.top;
        r.bottom = b.bottom;
        r.left = b.left;
        r.right = b.right;
    }
    return r;
}

// A server text in a CFString: UTF-8, or Mac Roman for bytes that are not.
CFStringRef CreateText(const char* text)
{
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    // Bytes that are not valid UTF-8 make the first call return NULL. Mac Roman has a character
    // for each byte value, so the second reads them: a lone 0x8E becomes an e with an acute
    // accent. The caller releases the result.
    if (s == NULL)
        s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman);
    return s;
}

std::string ToUTF8(CFStringRef text)
{
    // Used for the console output; NULL gives an empty string.
    char buffer[512] = "";
    if (text != NULL)
        CFStringGetCString(text, buffer, sizeof(buffer), kCFStringEncodingUTF8);
    return buffer;
}

// The localized text of the key from the bundle's default table, through a
// 256-byte buffer; NULL when no bundle is set.
CFStringRef CreateLocalized(CFStringRef key)
{
    if (PDEBundle::GetBundle() == NULL)
        return NULL;
    char buffer[kPrinterInfoTextSize] = "";
    // A zero result counts as no translation, and the caller then gets NULL and chooses its own
    // fallback. A string that is returned must be released by the caller.
    if (PDEBundle::GetLocalizedString(key, buffer, sizeof(buffer)) == 0)
        return NULL;
    return CFStringCreateWithCString(kCFAllocatorDefault, buffer, GetApplicationTextEncoding());
}

// The tray level's truncated single-precision fill top.
short FillTop(short bottom, int level, int height)
{
    // The clamp keeps the bar inside its frame whatever the server reports; a negative level is
    // drawn like 0. With bottom 100 and height 75, level 50 gives 99 - 37.5 = 61.5, cut to 61, and
    // level 100 gives 24.
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    float top = (float)(bottom - 1) + ((float)level / 100.0f) * (float)(-height);
    return (short)top;
}

bool UseSmallTrayLevel()
{
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr)
        return false;
    // The system version is packed in hexadecimal digits and the test looks at single bits: 0x1020
    // and 0x1030 pass, 0x1040 and 0x1050 do not. If the version cannot be had, the normal size is
    // used.
    return (version & 0x1000) != 0 && (version & 0x0020) != 0;
}

// Makes the window's port current for the life of the object and puts the former one back on each
// way out, early returns included. It restores the port alone, not the pen, colour or text
// settings changed in it.
class PortSaver {
public:
    explicit PortSaver(WindowRef window) : mSaved(NULL)
    {
        GetPort(&mSaved);
        if (window != NULL)
            SetPort(GetWindowPort(window));
    }
    ~PortSaver() { SetPort(mSaved); }

private:
    GrafPtr mSaved;
};

}

// Draws nothing. It must run after the NIB controls were moved into the window, because it records
// their positions there.
UI_PrinterInfo::UI_PrinterInfo(WindowRef window, bool hideToner, bool binPaperLevel)
    : mConnected(false), mInitialised(false), mHideToner(hideToner), mBinPaperLevel(binPaperLevel),
      mIconDrawUPP(NULL), mTonerCount(0), mTrayCount(0), mWindow(window), mProgressHandler(NULL), mFetching(false)
{
    for (int i = 0; i < kPrinterInfoMaxTrays; ++i)
        mTrays[i] = NULL;
    for (int i = 0; i < kPrinterInfoMaxToners; ++i)
        mToners[i] = NULL;
    mAddress[0] = '\0';
    mAlert[0] = '\0';
    mStatus[0] = '\0';
    memset(mIconRects, 0, sizeof(mIconRects));
    sTrayMediaName0 = Record(window, 0, kTrayNameBase);
    sTrayLevel0Control = Record(window, 0, kTrayLevelBase);
    sTrayLevelGUI = Record(window, kTrayAreaSig, kAreaID);
    gPICP = this;
}

UI_PrinterInfo::~UI_PrinterInfo()
{
    // The record slots are owned here, and deleting an empty one is harmless. The progress handler
    // is not deleted: the pane that made it does that.
    for (int i = 0; i < kPrinterInfoMaxTrays; ++i)
        delete mTrays[i];
    for (int i = 0; i < kPrinterInfoMaxToners; ++i)
        delete mToners[i];
    if (mIconDrawUPP != NULL) {
        // The icons must let go of the draw routine before its UPP is disposed. Icons already
        // disposed with their parent are not found and are skipped.
        for (int i = 0; i < kIconCount; ++i) {
            ControlRef icon = getControlByID(kIconSig, i);
            ControlUserPaneDrawUPP none = NULL;
            if (icon != NULL)
                SetControlData(icon, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(none), &none);
        }
        DisposeControlUserPaneDrawUPP(mIconDrawUPP);
    }
    if (gPICP == this)
        gPICP = NULL;
}

// Looks the control up anew each time, so that no reference to a disposed control is kept. NULL
// means no window or no such control, and the callers treat that as nothing to draw.
ControlRef UI_PrinterInfo::getControlByID(unsigned long signature, int id)
{
    if (mWindow == NULL)
        return NULL;
    ControlID cid = { (OSType)signature, (SInt32)id };
    ControlRef control = NULL;
    if (GetControlByID(mWindow, &cid, &control) != noErr)
        return NULL;
    return control;
}

PDE_TrayInfo* UI_PrinterInfo::GetTray(int index) const
{
    // NULL stands both for an index out of range and for an empty slot.
    return index >= 0 && index < kPrinterInfoMaxTrays ? mTrays[index] : NULL;
}

PDE_TonerInfo* UI_PrinterInfo::GetToner(int index) const
{
    return index >= 0 && index < kPrinterInfoMaxToners ? mToners[index] : NULL;
}

bool UI_PrinterInfo::SetAddress(const char* address)
{
    // The comparison leaves room for the terminating zero. NULL clears the address and counts as
    // success; a text that is too long clears it too but returns false.
    if (address == NULL || strlen(address) >= sizeof(mAddress)) {
        // A cut-off address would name another server: none is used.
        mAddress[0] = '\0';
        return address == NULL;
    }
    strcpy(mAddress, address);
    return true;
}

bool UI_PrinterInfo::SetAddress(CFStringRef address)
{
    if (address == NULL) {
        mAddress[0] = '\0';
        return true;
    }
    char buffer[kPrinterInfoTextSize];
    // The conversion fails when the text does not fit the buffer; as in the other overload, no
    // part of it is kept.
    if (!CFStringGetCString(address, buffer, sizeof(buffer), kCFStringEncodingUTF8)) {
        mAddress[0] = '\0';
        return false;
    }
    return SetAddress(buffer);
}

// The records stay in their slots until a later fetch replaces them or the view is deleted.
// Readers must therefore stop at the counts, which are zero from here on.
void UI_PrinterInfo::ClearData()
{
    mTonerCount = 0;
    mTrayCount = 0;
    mConnected = false;
    mAlert[0] = '\0';
    mStatus[0] = '\0';
}

// --- clearing and drawing ------------------------------------------------------------

void UI_PrinterInfo::Initialize()
{
    PortSaver port(mWindow);
    // First of all, because DumpStatus below chooses what to show by mConnected.
    ClearData();
    ControlID pane = { kViewPaneSig, kAreaID };
    EraseControlArea(&pane);
    char empty1[1] = "";
    char empty2[1] = "";
    DumpStatus(empty1, empty2);
    InitializeIconHandlers();
    DisplayIcon(1);
    EraseToner();
    EraseTrays();
    // Hides the grey icon shown just above as well; the UpdateUI after the fetch shows the right
    // one.
    HideIconControls();
    HideCMYKControls();
    HideTrayControls();
    // Left disabled on return: the caller enables it once a result has been drawn or no fetch
    // could be started.
    EnableRefreshButton(false);
    ControlRef refresh = getControlByID(kRefreshSig, kAreaID);
    if (refresh != NULL)
        Draw1Control(refresh);
    // From now on UpdateUI may draw.
    mInitialised = true;
}

void UI_PrinterInfo::UpdateUI()
{
    // Nothing before the first clearing, and nothing while a worker may be
    // writing the records: the completion command draws them.
    if (!mInitialised || mFetching)
        return;
    PortSaver port(mWindow);
    DrawTrays();
    AdjustFontForHeaders();
    DumpStatus(mStatus, mAlert);
    DrawToner();
    AdjustFontForHeaders();
}

// Wipes the pixels under the control and leaves the control itself alone. EraseRect works in the
// current port, so the window's port is set first.
void UI_PrinterInfo::EraseControlArea(ControlID* id)
{
    if (id == NULL)
        return;
    ControlRef control = getControlByID(id->signature, id->id);
    if (control == NULL)
        return;
    PortSaver port(mWindow);
    Rect r;
    GetControlBounds(control, &r);
    EraseRect(&r);
}

void UI_PrinterInfo::EraseToner()
{
    // With the toner hidden a line of text stands in its place, and it is that text's area that is
    // wiped.
    ControlID id = { mHideToner ? kTextSig : kTonerAreaSig, mHideToner ? kHiddenTonerTextID : kAreaID };
    EraseControlArea(&id);
}

void UI_PrinterInfo::EraseTrays()
{
    ControlID id = { kTrayAreaSig, kAreaID };
    EraseControlArea(&id);
}

void UI_PrinterInfo::HideTrayControls()
{
    // Goes through all slots and not just the filled ones: drawing shows the labels it has data
    // for, so the labels of a printer with more trays would otherwise remain.
    for (int i = 0; i < kPrinterInfoMaxTrays; ++i) {
        ControlRef c = getControlByID(0, kTrayNameBase + i);
        if (c != NULL)
            HideControl(c);
        c = getControlByID(0, kTrayLevelBase + i);
        if (c != NULL)
            HideControl(c);
    }
}

void UI_PrinterInfo::HideCMYKControls()
{
    for (int i = 0; i < kPrinterInfoMaxToners; ++i) {
        ControlRef c = getControlByID(0, kTonerLevelBase + i);
        if (c != NULL)
            HideControl(c);
        c = getControlByID(0, kTonerLetterBase + i);
        if (c != NULL)
            HideControl(c);
    }
}

void UI_PrinterInfo::HideIconControls()
{
    for (int i = 0; i < kIconCount; ++i) {
        ControlRef c = getControlByID(kIconSig, i);
        if (c != NULL)
            HideControl(c);
    }
}

void UI_PrinterInfo::AdjustFontForHeaders()
{
    const SInt32 ids[3] = { kHeader1ID, kHeader2ID, kHeader3ID };
    for (int i = 0; i < 3; ++i) {
        ControlRef c = getControlByID(kTextSig, ids[i]);
        if (c == NULL)
            continue;
        // The first two are centred headings, the third is plain text of the same size.
        ApplyStyle(c, i < 2 ? kHeaderStyle : kPlainStyle);
        Draw1Control(c);
    }
}

void UI_PrinterInfo::EnableRefreshButton(bool enable)
{
    ControlRef c = getControlByID(kRefreshSig, kAreaID);
    if (c == NULL)
        return;
    if (enable)
        EnableControl(c);
    else
        DisableControl(c);
}

void UI_PrinterInfo::InitializeIconHandlers()
{
    // The UPP doubles as the mark that this was done, so that repeated clearing installs the
    // routine once.
    if (mIconDrawUPP != NULL)
        return;
    mIconDrawUPP = NewControlUserPaneDrawUPP(PrinterInfoDrawIconProc);
    for (int i = 0; i < kIconCount; ++i) {
        ControlRef icon = getControlByID(kIconSig, i);
        if (icon == NULL)
            continue;
        GetControlBounds(icon, &mIconRects[i]);
        SetControlData(icon, kControlEntireControl, kControlUserPaneDrawProcTag, sizeof(mIconDrawUPP), &mIconDrawUPP);
        SetControlReference(icon, (SRefCon)this);
    }
}

void UI_PrinterInfo::PrinterInfoDrawIconProc(ControlRef control, short)
{
    if (gPICP != NULL)
        gPICP->DrawIconProc(control);
}

void UI_PrinterInfo::DrawIconProc(ControlRef control)
{
    ControlID id;
    if (control == NULL || GetControlID(control, &id) != noErr)
        return;
    // Only the four status icons have an image.
    if (id.id < 0 || id.id >= kIconCount)
        return;
    GrafPtr current = NULL;
    // Taken before PortSaver changes the port: the image goes where the toolbox was drawing when
    // it called, and to the window if no port was set.
    GetPort(&current);
    PortSaver port(mWindow);
    char name[64];
    strncpy(name, statusIcons[id.id], sizeof(name) - 1);
    name[sizeof(name) - 1] = '\0';
    ControlUtils::DrawPNG(current != NULL ? current : GetWindowPort(mWindow), control, name);
}

// Hides all icons first, so that at most one is visible. A number without a control leaves none.
void UI_PrinterInfo::DisplayIcon(int icon)
{
    HideIconControls();
    ControlRef c = getControlByID(kIconSig, icon);
    if (c != NULL) {
        ShowControl(c);
        Draw1Control(c);
    }
}

void UI_PrinterInfo::SetLabelText(ControlRef control, CFStringRef text)
{
    if (control == NULL)
        return;
    // The tag expects a string reference, so NULL is replaced by an empty text. The caller keeps
    // its own reference and releases it after the call.
    CFStringRef shown = text != NULL ? text : CFSTR("");
    SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(shown), &shown);
}

void UI_PrinterInfo::DumpStatus(char* status, char* alert)
{
    ControlRef text = getControlByID(kTextSig, kStatusTextID);
    ApplyStyle(text, kPlainStyle);
    // An alert wins over the normal status, and neither is shown without a connection, even if
    // texts are present.
    if (mConnected && alert != NULL && alert[0] != '\0') {
        DisplayIcon(0);
        ApplyStyle(text, kAlertStyle);
        CFStringRef s = CreateText(alert);
        SetLabelText(text, s);
        if (s != NULL)
            CFRelease(s);
    } else if (mConnected) {
        DisplayIcon(3);
        CFStringRef s = CreateText(status != NULL ? status : "");
        SetLabelText(text, s);
        if (s != NULL)
            CFRelease(s);
    } else {
        DisplayIcon(1);
    }
    if (text != NULL)
        Draw1Control(text);
}

void UI_PrinterInfo::DrawToner()
{
    // Wipes the old bars first, so that a shorter bar or a smaller number of toners leaves nothing
    // behind.
    EraseToner();
    ControlRef area = getControlByID(kTonerAreaSig, kAreaID);
    if (area == NULL)
        return;
    Rect a;
    GetControlBounds(area, &a);
    const short bottom = (short)(a.bottom - 5);
    const short left = (short)(a.left + 2);

    if (mHideToner) {
        ControlRef text = getControlByID(kTextSig, kHiddenTonerTextID);
        if (text != NULL) {
            Rect t;
            GetControlBounds(text, &t);
            int width = t.right - t.left;
            // Centres the text in the area. With the area from 10 to 210, left is 12; a text 100
            // wide goes to 12 + (198 - 100) / 2 = 61.
            MoveControl(text, (SInt16)(left + ((a.right - left) - width) / 2), a.top);
            ShowControl(text);
            Draw1Control(text);
        }
        return;
    }

    PenSize(1, 1);
    // The slots end at the maximum, whatever the count says.
    int count = mTonerCount < kPrinterInfoMaxToners ? mTonerCount : kPrinterInfoMaxToners;
    for (int i = 0; i < count; ++i) {
        PDE_TonerInfo* toner = mToners[i];
        if (toner == NULL)
            continue;
        // Bars are 15 pixels wide and start every 25, which leaves gaps of 10: the third begins at
        // left + 50.
        short x = (short)(left + 25 * i);
        int level = toner->GetLevel();
        Rect box = { (short)(bottom - 78), x, bottom, (short)(x + 15) };
        ForeColor(blackColor);
        FrameRect(&box);
        Rect inside = { (short)(bottom - 77), (short)(x + 1), (short)(bottom - 1), (short)(x + 14) };
        // The background warns as well: at 10 percent or less, an unknown negative level included,
        // the empty part is red.
        if (level > 10)
            RGBForeColor(&kGrey);
        else
            ForeColor(redColor);
        PaintRect(&inside);
        // The coloured part has one pixel of space around it within the frame. With bottom 200,
        // level 100 starts at 124 and level 50 at 161. Level 1 starts at 198, which is also the
        // lower edge, so nothing is painted.
        if (level > 0) {
            Rect fill = { FillTop(bottom, level, 75), (short)(x + 2), (short)(bottom - 2), (short)(x + 13) };
            ForeColor(toner->GetColorIntensity());
            PaintRect(&fill);
        }
        // The port's colour is put back to black before the labels are drawn.
        ForeColor(blackColor);
        AddTonerLabels(i);
    }
}

void UI_PrinterInfo::AddTonerLabels(int index)
{
    PDE_TonerInfo* toner = GetToner(index);
    if (toner == NULL)
        return;
    int level = toner->GetLevel();
    ControlRef levelLabel = getControlByID(0, kTonerLevelBase + index);
    ControlRef letterLabel = getControlByID(0, kTonerLetterBase + index);
    if (levelLabel != NULL) {
        char text[16];
        // A negative level means that it is not known. It takes the warning style as well, being
        // below the limit of 10.
        if (level < 0)
            strcpy(text, "???");
        else
            snprintf(text, sizeof(text), "%d", level);
        ApplyStyle(levelLabel, level <= 10 ? kTonerWarningStyle : kTonerLabelStyle);
        CFStringRef s = CreateText(text);
        SetLabelText(levelLabel, s);
        if (s != NULL)
            CFRelease(s);
        ShowControl(levelLabel);
        Draw1Control(levelLabel);
    }
    if (letterLabel != NULL) {
        ApplyStyle(letterLabel, kTonerLabelStyle);
        // The name belongs to the record and is not released here.
        SetLabelText(letterLabel, toner->GetTonerName());
        ShowControl(letterLabel);
        Draw1Control(letterLabel);
    }
}

void UI_PrinterInfo::DrawTrays()
{
    EraseTrays();
    PenSize(1, 1);
    ControlRef area = getControlByID(kTrayAreaSig, kAreaID);
    if (area == NULL)
        return;
    // The area is moved before its bounds are read, because each row below is placed from its left
    // edge.
    if (mBinPaperLevel)
        MoveControl(area, (SInt16)(sTrayLevelGUI.left + kBinPaperShift), (SInt16)sTrayLevelGUI.top);
    Rect a;
    GetControlBounds(area, &a);
    // Rows are 27 pixels apart: the second tray's base line is at a.top + 17 + 27 = a.top + 44.
    const short firstBottom = (short)(a.top + 17);
    const short left = (short)(a.left + 2);

    int count = mTrayCount < kPrinterInfoMaxTrays ? mTrayCount : kPrinterInfoMaxTrays;
    for (int i = 0; i < count; ++i) {
        PDE_TrayInfo* tray = mTrays[i];
        if (tray == NULL)
            continue;
        int level = tray->GetLevel();
        short b = (short)(firstBottom + 27 * i);

        // The strip is painted first and the box then covers its left 70 pixels; what stays
        // visible is the part on the right, with the tray number, and a rim of 3 pixels below. It
        // turns red at 9 percent or less, so a tray at 10 is still black where a toner at 10 is
        // red.
        Rect strip = { (short)(b - 12), left, (short)(b + 3), (short)(left + 105) };
        ForeColor(level > 9 ? blackColor : redColor);
        PaintRect(&strip);

        // One character is drawn, so this holds for slots 0 to 8, numbered 1 to 9.
        char number = (char)('1' + i);
        ForeColor(whiteColor);
        TextFace(bold);
        TextSize(10);
        MoveTo((short)(left + 95), b);
        DrawText(&number, 0, 1);
        // Put back by hand, since PortSaver does not restore text settings.
        TextFace(normal);
        TextSize(0);

        Rect box = { (short)(b - 20), left, b, (short)(left + 70) };
        ForeColor(blackColor);
        FrameRect(&box);
        Rect inside = { (short)(b - 19), (short)(left + 1), (short)(b - 1), (short)(left + 69) };
        RGBForeColor(&kGrey);
        PaintRect(&inside);

        // The stack of paper is at most 17 pixels high. With b = 100, level 50 gives 99 - 8.5, cut
        // to 90, and paper from 90 to 98. Level 0 gives 99, below the lower edge of 98, so neither
        // paper nor lines are drawn.
        short top = FillTop(b, level, 17);
        Rect paper = { top, (short)(left + 2), (short)(b - 2), (short)(left + 68) };
        if (paper.top < paper.bottom) {
            RGBForeColor(&kPaper);
            PaintRect(&paper);
        }
        RGBForeColor(&kGrey);
        // A grey line on every second pixel row makes the white area look like sheets: from top 90
        // the lines are at 91, 93, 95 and 97.
        for (short y = (short)(top + 1); y <= b - 2; y = (short)(y + 2)) {
            MoveTo((short)(left + 2), y);
            LineTo((short)(left + 68), y);
        }
        ForeColor(blackColor);
        AddTrayLabels(i);
    }
}

void UI_PrinterInfo::AddTrayLabels(int index)
{
    PDE_TrayInfo* tray = GetTray(index);
    if (tray == NULL)
        return;
    int level = tray->GetLevel();

    // Mutable, because TruncateThemeText below shortens the string in place.
    CFMutableStringRef label = CFStringCreateMutable(kCFAllocatorDefault, 0);
    if (label == NULL)
        return;
    if (tray->GetTrayName() != NULL)
        CFStringAppend(label, tray->GetTrayName());
    CFStringAppend(label, CFSTR(" ("));
    if (tray->GetMediaName() != NULL)
        CFStringAppend(label, tray->GetMediaName());
    CFStringAppend(label, CFSTR(")"));
    printf("%s\n", ToUTF8(label).c_str());

    CFStringRef levelText = NULL;
    if (!mBinPaperLevel) {
        char text[16];
        // Zero needs its own branch: a precision of 0 prints the number 0 as no digits at all.
        // Other values are padded to two places, so 5 gives " 5%" and 100 gives "100%".
        if (level == 0)
            strcpy(text, "0%");
        else
            snprintf(text, sizeof(text), "%2.0d%%", level);
        levelText = CreateText(text);
    } else {
        // The translation is shown as it is: a '%' in it is no format.
        levelText = CreateLocalized(level == 0 ? CFSTR("Tray Empty") : CFSTR("Paper Loaded"));
    }

    ControlRef nameLabel = getControlByID(0, kTrayNameBase + index);
    ControlRef levelLabel = getControlByID(0, kTrayLevelBase + index);
    ApplyStyle(nameLabel, kTrayNameStyle);
    ApplyStyle(levelLabel, UseSmallTrayLevel() ? kTrayLevelSmallStyle : kTrayLevelStyle);

    if (mBinPaperLevel) {
        if (nameLabel != NULL) {
            Rect r;
            GetControlBounds(nameLabel, &r);
            // The label moves right and loses the same width, so its right edge stays. Recorded
            // from 120 to 300, it now begins at 173 and is 127 wide. The top is the label's own,
            // since left edge and size come from the first row for all trays.
            MoveControl(nameLabel, (SInt16)(sTrayMediaName0.left + kBinPaperShift), r.top);
            SizeControl(nameLabel, (SInt16)(sTrayMediaName0.right - sTrayMediaName0.left - kBinPaperShift),
                        (SInt16)(sTrayMediaName0.bottom - sTrayMediaName0.top));
        }
        if (levelLabel != NULL) {
            Rect r;
            GetControlBounds(levelLabel, &r);
            // The level label grows by the width the name gave up, as words need more room than a
            // percentage.
            SizeControl(levelLabel, (SInt16)(sTrayLevel0Control.right - sTrayLevel0Control.left + kBinPaperShift),
                        (SInt16)(r.bottom - r.top));
        }
    }

    if (nameLabel != NULL) {
        Rect r;
        GetControlBounds(nameLabel, &r);
        // Must follow the resizing above, because it uses the new width. Twice that width is
        // allowed, so a label 127 wide keeps 254 pixels of text before its end is cut off.
        TruncateThemeText(label, kThemeSmallSystemFont, kThemeStateActive, (SInt16)(2 * (r.right - r.left)), truncEnd,
                          NULL);
        SetLabelText(nameLabel, label);
        ShowControl(nameLabel);
        Draw1Control(nameLabel);
    }
    if (levelLabel != NULL) {
        SetLabelText(levelLabel, levelText);
        ShowControl(levelLabel);
        Draw1Control(levelLabel);
    }
    if (levelText != NULL)
        CFRelease(levelText);
    CFRelease(label);
}

// --- summary ---------------------------------------------------------------------------

bool UI_PrinterInfo::PrepareSummary(CFMutableStringRef title, CFMutableStringRef value, int line)
{
    if (title == NULL || value == NULL)
        return false;
    if (line == 0) {
        if (mTonerCount < 1)
            return false;
        int count = mTonerCount < kPrinterInfoMaxToners ? mTonerCount : kPrinterInfoMaxToners;
        bool used = false;
        for (int i = 0; i < count; ++i) {
            PDE_TonerInfo* toner = mToners[i];
            if (toner == NULL)
                continue;
            if (i == 0) {
                CFStringRef heading = CreateLocalized(CFSTR("Toner Levels"));
                // Without a translation the heading becomes a short fixed text, so the line still
                // has a title.
                CFStringReplaceAll(title, heading != NULL ? heading : CFSTR("N/F"));
                if (heading != NULL)
                    CFRelease(heading);
            }
            if (toner->GetTonerName() != NULL)
                CFStringAppend(value, toner->GetTonerName());
            char text[32];
            // Entries are joined by commas with none after the last slot: two toners named K and C
            // at 80 and 45 give "K 80%, C 45%". The value is appended to here and not cleared
            // first, unlike in the tray lines below.
            snprintf(text, sizeof(text), i == count - 1 ? " %d%%" : " %d%%, ", toner->GetLevel());
            CFStringAppendCString(value, text, kCFStringEncodingUTF8);
            used = true;
        }
        return used;
    }
    // Only the trays of the latest fetch are listed, never records an
    // earlier fetch left in their slots.
    if (line < 1 || line > kPrinterInfoMaxTrays || line > mTrayCount)
        return false;
    PDE_TrayInfo* tray = mTrays[line - 1];
    if (tray == NULL)
        return false;
    // The title is built from empty, and a name or medium that is NULL is left out, while the
    // brackets stay.
    CFStringReplaceAll(title, CFSTR(""));
    if (tray->GetTrayName() != NULL)
        CFStringAppend(title, tray->GetTrayName());
    CFStringAppend(title, CFSTR(" ("));
    if (tray->GetMediaName() != NULL)
        CFStringAppend(title, tray->GetMediaName());
    CFStringAppend(title, CFSTR(")"));
    char text[32];
    snprintf(text, sizeof(text), " %d%%", tray->GetLevel());
    CFStringReplaceAll(value, CFSTR(""));
    CFStringAppendCString(value, text, kCFStringEncodingUTF8);
    return true;
}

// --- the fetch ---------------------------------------------------------------------------

void UI_PrinterInfo::QueryCorvanta(char* address, UI_PrinterInfo* view)
{
    // Reports its outcome through the view's fields and draws nothing. The client made here is
    // deleted on each way out.
    if (view == NULL || address == NULL)
        return;
    Corvanta* client = new (std::nothrow) Corvanta(address, 0);
    if (client == NULL)
        return;
    // On failure mConnected keeps the false that the clearing before the fetch gave it, and the
    // view then shows the grey icon.
    if (!client->ConnectToServer(false, false)) {
        delete client;
        return;
    }
    // Set before any data is there: a server that answers but has no names still counts as
    // connected. It is taken back below if the connection breaks.
    view->mConnected = true;
    if (view->mProgressHandler != NULL)
        view->mProgressHandler->updateProgress(kProgressProcessingStatusCode);

    // Only for their side effect: the first makes the client's localisation.
    client->GetLanguages();
    client->GetEncodings();

    ServerInfo* info = client->GetServerInfoObject();
    // A connection that breaks on the way leaves nothing worth showing: the
    // fetch then reports the failure rather than a printer without trays
    // or with empty ones.
    bool lost = false;
    if (info != NULL) {
        // The names' status (as the client's GetPrettyNames waits for it)
        // tells a broken connection from a server that has no names.
        SInt16 status = -1;
        AsyncTicket* ticket = info->GetPrettyNamesAsync();
        if (ticket != NULL) {
            // Waits here for the reply. The result has to be read before the ticket is deleted,
            // which is up to this code.
            ticket->BlockUntilDone();
            status = ticket->GetLastResult();
            delete ticket;
        }
        bool named = status == 0 && info->CountPrettyNames() > 0;
        // Having no names is no loss in itself: it takes a connection error or a negative device
        // count to make it one.
        if (!named)
            lost = SessionBasedClass::IsConnectionError(status) || info->GetNumberOfDevices() < 0;
        if (named) {
            Localization* localization = client->GetLocalizationObject();
            if (localization != NULL) {
                localization->OpenSession(0);
                localization->CacheStrings();
            }
            // Index 0: the first device is the one shown, whatever others the server has.
            ServerDevice* device = info->FetchDeviceInfo(0);
            if (device == NULL)
                lost = info->GetNumberOfDevices() < 0;
            if (device != NULL && !device->IsLoaded())
                lost = !view->ReadDevice(device);
        }
    }
    // Data may have been read in part by now. Zero counts hide it without touching the records,
    // and the view goes back to showing no connection.
    if (lost) {
        view->mConnected = false;
        view->mTrayCount = 0;
        view->mTonerCount = 0;
    }
    // Last, because the server info and the device were obtained from this client.
    delete client;
}

// Reads the messages, then the trays, then the toners, and stops at the first step that shows the
// connection gone. False makes QueryCorvanta drop what was already stored.
bool UI_PrinterInfo::ReadDevice(ServerDevice* device)
{
    if (SessionBasedClass::IsConnectionError(device->GetLastError()))
        return false;
    char first[kPrinterInfoTextSize] = "";
    char second[kPrinterInfoTextSize] = "";
    OSErr messages = device->GetMessages(first, second);
    // A failure that is not a connection error is tolerated: both texts stay as they were and the
    // levels are still read.
    if (messages == 0) {
        // Copies the full size of the member, so the members must not be larger than the local
        // buffers of kPrinterInfoTextSize bytes. The last byte is then set to zero, which ends a
        // text that fills its member.
        memcpy(mStatus, first, sizeof(mStatus));
        memcpy(mAlert, second, sizeof(mAlert));
        mStatus[sizeof(mStatus) - 1] = '\0';
        mAlert[sizeof(mAlert) - 1] = '\0';
    } else if (SessionBasedClass::IsConnectionError(messages)) {
        return false;
    }
    if (!device->FetchTrayInfo())
        return false;
    mTrayCount = 0;
    int i = 0;
    // Trays beyond the number of slots are left out.
    for (ServerDevice::TrayIterator it = device->TrayInfoBegin(); it != device->TrayInfoEnd() && i < kPrinterInfoMaxTrays;
         ++it, ++i) {
        DumpTrayInfo(*it, i);
        // Raised after the slot was filled, so the count does not run ahead of the records.
        mTrayCount = i + 1;
    }
    if (!device->FetchColorInfo())
        return false;
    mTonerCount = 0;
    i = 0;
    for (ServerDevice::ColorIterator it = device->ColorInfoBegin();
         it != device->ColorInfoEnd() && i < kPrinterInfoMaxToners; ++it, ++i) {
        DumpColorInfo(*it, i);
        mTonerCount = i + 1;
    }
    return true;
}

void UI_PrinterInfo::DumpTrayInfo(TrayInfo* tray, int index)
{
    if (tray == NULL || index < 0 || index >= kPrinterInfoMaxTrays)
        return;
    int maximum = tray->GetMaxLevel();
    int current = tray->GetCurrentLevel();
    printf("----- Tray Info -----\n");
    printf("%s\n", ToUTF8(tray->GetTrayName()).c_str());
    printf("%s\n", ToUTF8(tray->GetMediaName()).c_str());
    printf("Max Level = %d.  Current Level = %d.\n", maximum, current);
    // The percentage is computed once here, and drawing and summary both use the stored value. If
    // the allocation fails the slot becomes NULL, and the readers skip it.
    PDE_TrayInfo* record = new (std::nothrow)
        PDE_TrayInfo(tray->GetTrayName(), tray->GetMediaName(), index + 1, GetTrayPercentage(current, maximum));
    // Frees the record an earlier fetch left in this slot. Nobody may be drawing from it at that
    // moment, which is why UpdateUI holds back while a fetch runs.
    delete mTrays[index];
    mTrays[index] = record;
}

void UI_PrinterInfo::DumpColorInfo(DeviceColorInfo* colorant, int index)
{
    if (colorant == NULL || index < 0 || index >= kPrinterInfoMaxToners)
        return;
    int maximum = colorant->GetMaxCapacity();
    int current = colorant->GetCurrentLevel();
    printf("----- Color Info -----\n");
    printf("%s\n", ToUTF8(colorant->GetColorName()).c_str());
    printf("Max Level = %d.  Current Level = %d.\n", maximum, current);
    // The label text and the drawing colour are both derived from the colorant's name. This string
    // is released once the record has been made.
    CFStringRef letter = GetLocalizedColorName(colorant->GetColorName());
    PDE_TonerInfo* record = new (std::nothrow)
        PDE_TonerInfo(letter, GetTonerLevel(current, maximum), GetColorIntensity(colorant->GetColorName()));
    if (letter != NULL)
        CFRelease(letter);
    delete mToners[index];
    mToners[index] = record;
}

// --- file-level helpers ----------------------------------------------------------------------

void DumpActiveJobsInfo(int count, WindowRef window)
{
    // Needs no view: it writes the number straight into the window's control and does nothing if
    // that control is not there.
    if (window == NULL)
        return;
    ControlID id = { 'AcJo', 160 };
    ControlRef control = NULL;
    if (GetControlByID(window, &id, &control) != noErr || control == NULL)
        return;
    char text[16];
    snprintf(text, sizeof(text), "%d", count);
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
    if (s != NULL) {
        SetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof(s), &s);
        CFRelease(s);
    }
    Draw1Control(control);
}

// Moves each edge in by one pixel: top 10, left 10, bottom 20, right 30 becomes 11, 11, 19, 29. A
// rectangle less than two pixels wide or high ends up with its edges crossed, which QuickDraw
// treats as empty.
void ShrinkRect(Rect* rect)
{
    if (rect == NULL)
        return;
    rect->top = (short)(rect->top + 1);
    rect->left = (short)(rect->left + 1);
    rect->bottom = (short)(rect->bottom - 1);
    rect->right = (short)(rect->right - 1);
}
