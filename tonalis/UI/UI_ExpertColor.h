// The expert colour sheet: the expert colour features drawn as a diagram of
// the colour path, one row of controls per feature bound to its colour item,
// connector lines between the rows, the output-profile choice, device-link
// captions and the Custom Setup, Defaults, Update, OK and Cancel buttons.
// The user's choices go straight into the items; rules keep dependent rows
// consistent; Cancel puts back the snapshot taken when the sheet was shown.
// Main thread only.
#ifndef TONALIS_UI_EXPERTCOLOR_H
#define TONALIS_UI_EXPERTCOLOR_H

#include <Carbon/Carbon.h>

#include "UI_TonalisDialogBase.h"

// Keeps a window of rows and the flags that describe their state in one object, so the diagram can
// be drawn from those flags alone. A changed flag shows only once the lines that read it are drawn
// again. Carbon reaches the object through static functions: window events bring a user-data
// pointer, while line drawing brings none and goes through gTZUI. Controls are found by a
// signature and a number, never by a stored pointer for each line. The line controls must exist
// before InitializeLineHandlers records their places, and the operations that reset or join lines
// do nothing until it has run.
class ExpertColorFeatures;
class PPDXControls;
class TonalisItem;
class TonalisItemList;
class UI_CustomRGBDialog;
class UI_TonalisControls;

enum {
    kExpertRowCount = 18,
    kExpertLineCount = 26,  // entries 1 to 25 are used
    kExpertLineSignature = 'Line',
    kExpertSignature = 'TNLS',
    kExpertBidiSignature = 'BIDI',
    kExpertKeywordSize = 256
};

class UI_ExpertColor : public UI_TonalisDialogBase {
public:
    UI_ExpertColor(WindowRef parent, UI_TonalisControls* paneControls);
    UI_ExpertColor(ExpertColorFeatures* features, WindowRef parent);
    UI_ExpertColor(TonalisItemList* list, WindowRef parent);
    virtual ~UI_ExpertColor();

    virtual void show();
    virtual void updateUIControl(TonalisItem* item, ControlRef control, int value);
    virtual void InitializeRadioGroups(TonalisItem* item, ControlRef group);
    virtual void onCancel();
    virtual void onOK();
    virtual void setStandardButtonTitles();
    virtual OSStatus showmodal();

    // Window and set-up.
    OSStatus initializeUI();
    bool isValid() const { return mWindowBuilt; }
    bool isBidiMode() const { return mServerFed; }
    TonalisItemList* getExpertColorItemsList() const { return mList; }
    bool IsDeviceLinkEnabled();
    void installEventHandler();
    void initializeStrings();
    OSStatus createTonalisWindow();
    void destroyTonalisWindow();
    void resetUI();
    OSStatus refreshTonalisUI();
    OSStatus getStatus() const { return mStatus; }
    bool featuresSet() const { return mFeaturesSet; }
    IBNibRef getNibRef() const { return mNib; }
    UI_CustomRGBDialog* getCustomRGBDialog() const { return mCustomRGB; }

    // Lists.
    unsigned long setExpertColorFeatures(ExpertColorFeatures* features);
    unsigned long setExpertColorItemsList(TonalisItemList* list);
    // Clears only the flag. The list pointer stays, so getExpertColorItemsList still returns the
    // old list afterwards.
    void resetExpertColorItemsList() { mFeaturesSet = false; }
    void InitializeSpecialOptions();
    int InitializeSpecialKeywords();
    void InitializeDeviceLink();
    const char* getSpecialKeyword(int which) const;

    // Rows.
    ControlRef getTonalisUIControl(int row);
    ControlRef getTonalisUITitle(int row);
    TonalisItem* getRowItem(int row);
    void resetControls();
    unsigned long InitializeUIFromPPD();
    void initializeUIControl(TonalisItem* item, ControlRef control);
    void InitializeBidiRGBSimulation(TonalisItem* item, ControlRef group);
    void InitializeBidiBlackOverprint(TonalisItem* item, ControlRef group);
    void InitializeBidiCMYKSimSpeed(TonalisItem* item, ControlRef group);
    void initializeMediaDefinedProfiles(bool keepMenu);
    void initializePrintGrayAsBlack();
    void InitializeCMYKRenderingStyle();

    // Rules, defaults and closing.
    static OSStatus WindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    OSStatus HandleCommand(const HICommand& command);
    void EnableUIControl(short row);
    void DisableUIControl(short row);
    void setUIControlToValue(TonalisItem* item, long value, bool onlyOne);
    void setUIControlToDefaultValue(TonalisItem* item, bool onlyOne);
    void setUIControlToDefault(short row, bool onlyOne);
    void setUIControlOnOff(short row, bool on, bool onlyOne);
    void setUIControlByKeyword(short row, const char* keyword);
    void setUIControl(short row, long value);
    void enableAllItems(short row);
    void enableOffValue(short row);
    void enableSpecificValue(short row, const char* keyword);
    void enableSpecificValues(short row, const char* first, const char* second);
    void enableDefaultandOnValue(short row);
    void enableDefaultandOffValue(short row);
    int enableRGBCustomSettings(bool enable);
    void initalizeSpecialConstraints();
    void setExpertColorDefaults();
    void onRevert();
    void setValuesFromItemList();
    int syncFeatureSettingsToUI();
    int revertUserSettings();
    void restoreSettings();
    bool ShowCustomRGBDialog();
    bool CheckForDeviceLink(TonalisItem* item);
    bool handleTonalisError(unsigned long code);
    void showTonalisError(unsigned long code);
    void setBidiCMYKSimulationtion(TonalisItem* item, ControlRef group);
    const char* getCMYKDeviceLinkName() const { return mCMYKDeviceLink; }
    const char* getRGBDeviceLinkName() const { return mRGBDeviceLink; }

    // Connector lines.
    void InitializeLineHandlers();
    // Static because the Control Manager needs a plain function pointer. It receives no user data,
    // hence the detour through gTZUI.
    static void TonalisDrawArrorProc(ControlRef control, SInt16 part);
    void DrawLineProc(ControlRef control);
    void ShowUIArrow(short line);
    void HideUIArrow(short line);
    // Puts a line back where InitializeLineHandlers first found it, undoing earlier width changes
    // and joins. With erase set, the pixels at the line's present place are cleared first.
    void setControlRect(short line, bool erase);
    // Returns true only when the line was actually moved. False covers both a missing control and
    // a line that needed no change.
    bool adjustArrowWidth(short controlID, short line);
    // Stretches the second line over the recorded places of both. The first goes back to its own
    // recorded place and stays as visible as it was, so callers hide it themselves where it should
    // vanish.
    void joinDialogArrows(short first, short second, bool arrow, bool horizontal);
    void adjustHiddenControls();
    void setDrawingPen(bool active);
    void DrawHorizontalLine(Rect r);
    void DrawVerticalLine(Rect r);
    void DrawHorizontalArrow(Rect r, bool right);
    void DrawVerticalArrow(Rect r, bool up);
    void DrawText(Rect r, CFStringRef key);
    void DrawEPSText(Rect r);
    void DrawOtherFormatsText(Rect r);
    void DrawRGBOutput(ControlRef line);
    void DrawRGBSourceNone(ControlRef line);
    void DrawRGBSimulation(ControlRef line);
    void DrawCMYKSimulation(ControlRef line);
    void DrawSpotColorArrow(ControlRef line);
    void DrawPureBlacksArrow(ControlRef line);
    void DrawBlackOverprintArrow(ControlRef line);
    void DrawRGBSourceArrow(ControlRef line);
    ControlRef getLine(short line);
    // Points into this object's own array, so callers must not free it. It is NULL before
    // InitializeLineHandlers has run and for numbers outside 1 to 25, which includes the captions
    // 101 and 102.
    const Rect* getLineRect(short line) const;
    void RedrawLine(short line);

    // Flags, for the lines and for callers that inspect the sheet.
    bool mSpotColorsOn;
    bool mPureBlackHandled;
    bool mBlackOverprintOn;
    bool mOverprintForcedOff;
    bool mRGBSimulationOn;
    bool mRGBOutputOn;
    bool mRGBSourceNone;
    bool mOverprintHandled;
    bool mMediaDefinedProfiles;
    bool mCMYKSimulationNone;

private:
    void ClearFields();
    PPDXControls* GetPPDControls();
    void ApplyClicked(int value);
    void ApplyOutputProfileChoice();
    void FindSpecialKeyword(char* destination, int row, const char* first, const char* second);
    void LabelRadioButton(TonalisItem* item, ControlRef group, int button, char* keyword, bool recordPending);
    void RowRule(int row, TonalisItem* item, ControlRef control, int value);
    void SetPaneCheckBox(const char* keyword, bool enable);
    void EraseLine(short line);

    // One routine pointer shared by all the line controls. It must outlive them, since they call
    // through it whenever they draw.
    ControlUserPaneDrawUPP mLineDrawUPP;
    UI_CustomRGBDialog* mCustomRGB;
    IBNibRef mNib;
    TonalisItemList* mList;
    // Allocated with new[], so it must be released with delete[]. Being non-NULL also marks the
    // line handlers as installed.
    Rect* mLineRects;
    OSStatus mStatus;
    ExpertColorFeatures* mFeatures;
    bool mServerFed;
    bool mHasItems;
    bool mWindowBuilt;
    bool mFeaturesSet;
    bool mCustomButtonMoved;
    // Despite the k prefix, these are writable buffers belonging to each object. Each holds at
    // most 255 characters plus the terminator.
    char kRGBSepOutput[kExpertKeywordSize];
    char kRGBSepSimulation[kExpertKeywordSize];
    char kCMYKSimSpeedQuick[kExpertKeywordSize];
    char kCMYKSimSpeedSourceGCR[kExpertKeywordSize];
    char kCMYKSimSpeedOutputGCR[kExpertKeywordSize];
    char kBlackOverprintStyleText[kExpertKeywordSize];
    char kBlackOverprintStyleTextGraphics[kExpertKeywordSize];
    const char* mCMYKDeviceLink;
    const char* mRGBDeviceLink;
    UI_TonalisControls* mPaneControls;
};

// The sheet that receives line drawing. While it is NULL, the line controls paint nothing.
extern UI_ExpertColor* gTZUI;
extern TonalisItem* gClickedItem;
extern ControlRef gClickedControl;
extern TonalisItem* gPendingRGBSepItem;
extern long gPendingRGBSepValue;

#endif
