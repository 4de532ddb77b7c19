// The colour pane in the print dialog: the "Print Mode" box with its three
// radio buttons and the Settings button that opens the expert-colour sheet,
// the feature controls, the two-way communication panel and the chasing
// arrows of a running fetch, all moved from the NIB window "PDEMain" into the
// dialog's embedding pane. It keeps the model's print mode in step with the
// radios, starts the fetches of the expert list, hands the finished list to
// the sheet and keeps the printer's server address in the printer list.
// Main thread only; the fetch worker reaches it through events posted to
// the window.
#ifndef TONALIS_UI_PANEL_H
#define TONALIS_UI_PANEL_H

#include <Carbon/Carbon.h>

#include "CString.h"

class PPDXPopupControl;
class TonalisData;
class TonalisItemList;
class TonalisPaneItemList;
class TonalisProgressHandler;
class UI_ExpertColor;
class UI_IPAddressPanel;
class UI_TonalisControls;

enum {
    kTonalisBoxSignature = 'Box ',
    kTonalisBoxID = 101,
    kTonalisRadioSignature = 'sRd1',
    kTonalisStandardRadioID = 301,
    kTonalisExpertRadioID = 302,
    kTonalisGrayscaleRadioID = 303,
    kTonalisSettingsSignature = 'Cntl',
    kTonalisSettingsID = 108,
    kTonalisPlaceholderSignature = 'User',
    kTonalisPlaceholderID = 101,
    kTonalisBidiSignature = 'bidi',
    kTonalisBidiID = 10
};

// Commands of the pane's controls and of its helpers.
enum {
    kTonalisStandardCommand = 'StdR',
    kTonalisExpertCommand = 'ExpR',
    kTonalisGrayscaleCommand = 'GryR',
    kTonalisSettingsCommand = 'EClr',
    kTonalisTwoWayCommand = 'IPcb',
    kTonalisAddressCommand = 'IPcm',
    kTonalisFetchEndedCommand = 'NVFe'
};

// Copies the text and appends ": " (the output holds 256 bytes).
void PrepForPopup(char const* text, char* output);

class UI_Panel {
public:
    // (NIB reference, parent user pane, model (not owned))
    UI_Panel(IBNibRef nib, ControlRef parentUserPane, TonalisData* model);
    virtual ~UI_Panel();

    bool Built() const { return mBuilt; }
    OSStatus Status() const { return mStatus; }

    bool BuildUI(IBNibRef nib);
    bool MergeEmbedUI(WindowRef nibWindow, ControlRef parentUserPane, Rect& rect);
    bool SetupColorMode();
    OSStatus SetColorModeRadioButtonText();
    void SetupColorModeValue();

    OSStatus SetColorModeRadioButtons(unsigned short value);
    // Always eventNotHandledErr, so that the dialog's own handling goes on.
    OSStatus HandleColorModeRadioButtonCommand(unsigned long command);
    void SetColorModeButton(unsigned short choice);
    OSStatus DoSetColorModeEvent();

    void EnableExpertSettings(bool enable);
    bool CanHandle() const { return mCanHandle; }
    bool BIDIEnabled();
    char const* GetHostName();
    UI_TonalisControls* getTonalisUIPane() const { return mControls; }

    void CommitUserChanges() {}
    OSStatus SyncUI() { return noErr; }
    bool ValidateUISettings(char*) { return false; }

    bool SetupColorSeparation();
    bool SetupBrightness();
    bool SetupImageSmoothing();
    bool SetupSubstColor();

    // Showing (the status of installing the window handler), hiding,
    // rebinding and the expert-list fetches.
    OSStatus Show();
    void Hide();
    OSStatus ResetUI(TonalisData* model);
    // The model's UpdateSettings result: NULL for the pane's asynchronous fetches.
    TonalisItemList* SettingsChanged();
    TonalisItemList* InitializeExpertColorList();
    bool UpdateExpertColorUI();

    static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
    static OSStatus ProcessCommandEvent(HICommand command, UI_Panel* pane);
    static OSStatus ProcessControlHit(ControlRef control, UI_Panel* pane);
    OSStatus ProcessIPAddressEvent(EventHandlerCallRef callRef, EventRef event);

    // Disposes of the controls the build placed in the parent user pane
    // (for a pane that is given up before the dialog shows it).
    void RemoveUI();

    // For the tests: what the pane holds now.
    TonalisData* Model() const { return mModel; }
    WindowRef Window() const { return mWindow; }
    UI_IPAddressPanel* AddressPanel() const { return mTwoWayPanel; }
    UI_ExpertColor* Sheet() const { return mSheet; }
    TonalisProgressHandler* Handler() const { return mProgressHandler; }
    ControlRef Box() const { return mBox; }
    ControlRef SettingsButton() const { return mSettingsButton; }
    ControlRef StandardRadio() const { return mStandardRadio; }
    ControlRef ExpertRadio() const { return mExpertRadio; }
    ControlRef GrayscaleRadio() const { return mGrayscaleRadio; }
    CString* PrinterAddress() const { return mPrinterAddress; }

private:
    UI_Panel(UI_Panel const&);
    UI_Panel& operator=(UI_Panel const&);

    bool SetupPanePopup(ControlRef control, PPDXPopupControl* popup, long value);
    void InstallControlHandler(ControlRef control);
    void RemoveControlHandlers();
    void DeleteProgressHandler();
    void MakeTwoWayPanel(bool bidiMode);
    void ResetSheetDefaults();

    TonalisData* mModel;
    TonalisProgressHandler* mProgressHandler;
    UI_IPAddressPanel* mTwoWayPanel;
    UI_ExpertColor* mSheet;
    WindowRef mWindow;
    EventHandlerUPP mHandlerProc;
    EventHandlerRef mWindowHandler;
    TonalisPaneItemList* mPaneItemList;
    UI_TonalisControls* mControls;
    ControlRef mParentUserPane;
    ControlRef mBox;
    ControlRef mRadioGroup;
    ControlRef mStandardRadio;
    ControlRef mGrayscaleRadio;
    ControlRef mExpertRadio;
    ControlRef mSettingsButton;
    ControlRef mSeparationPopup;
    ControlRef mBrightnessPopup;
    ControlRef mImageSmoothingPopup;
    ControlRef mSubstColorPopup;
    ControlRef mPlaceholder;
    ControlRef mArrows;
    CString* mPrinterName;
    CString* mPrinterAddress;
    bool mBuilt;
    OSStatus mStatus;
    bool mCanHandle;
    CFStringRef mStandardTitle;
    CFStringRef mExpertTitle;
    CFStringRef mGrayscaleTitle;
    CFStringRef mPrintModeTitle;
    // The control-level handler installations, made once.
    EventHandlerRef mControlHandlers[12];
    int mControlHandlerCount;
};

#endif
