// One PPD option of the colour roll-down with the uniform face the colour
// pane and its expert sheet work with: a numeric value, entry names and
// keywords, a PostScript fragment, a summary line, an enabled flag and
// twelve reference slots in which the user interface keeps its controls.
#ifndef TONALIS_TONALISITEM_H
#define TONALIS_TONALISITEM_H

#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

#include "LinkElement_Dual.h"

class PPDXControl;

enum {
    kTonalisRefConCount = 12,
    // Every text an item copies into a caller's buffer is cut to fit this.
    kTonalisTextBufferSize = 256
};

class TonalisItem : public LinkElement_Dual {
public:
    TonalisItem();
    virtual ~TonalisItem();

    virtual unsigned long getValue() = 0;
    virtual unsigned long getDefaultValue() = 0;
    virtual unsigned long setDefaultValue() = 0;
    virtual char const* getFeatureDisplayName() = 0;
    virtual char const* getFeatureKeyword() = 0;
    virtual void setValue(unsigned long value) = 0;
    // Two passes: without a buffer the negative length; with a buffer of at
    // least the length the PostScript is written and its length returned;
    // with a smaller one the negative length and nothing written.
    virtual int getFeaturePostScript(unsigned char* buffer, int capacity) = 0;
    virtual char const* getFirstItem() = 0;
    virtual char const* getNextItem() = 0;
    virtual PPDXControl* getPPDXControl() = 0;
    // Keyword into the first buffer, display name into the second (each
    // when given, 256 bytes); returns the keyword.
    virtual char const* getFirstKeyword(char* keyword, char* name) = 0;
    virtual char const* getNextKeyword(char* keyword, char* name) = 0;

    // New strings in the application text encoding, released by the caller.
    virtual bool getFeatureDisplayName(CFStringRef& name);
    virtual bool getFeatureKeyword(CFStringRef& keyword);
    virtual bool getFeatureSummaryInfo(char* title, char* value, bool& enabled);
    virtual bool getFeatureSummaryInfo(CFStringRef& title, CFStringRef& value, bool& enabled);
    // 1-based; NULL past the end (and for 0).
    virtual char const* getNthItemName(int n);
    virtual char const* getValueKeyword();
    // The 1-based position of the keyword among the entries; 0 when absent.
    virtual unsigned long getValueByKeyword(char const* keyword);
    virtual CFStringRef getValueKeywordCFString();
    virtual char const* getNthKeyword(int n);
    virtual char const* getValueItemName(char* buffer);
    virtual void setFeatureEnabled();
    virtual void setFeatureDisabled();
    virtual long itemCount();

    bool featureIsEnabled() const { return mEnabled; }
    void setIndex(int index) { mIndex = (SInt16)index; }
    int getIndex() const { return mIndex; }
    // Slots 0..11; other indexes are ignored (and read as 0). Slot 0 holds
    // the control that shows the item, so a slot holds a whole pointer.
    void SetRefCon(int slot, unsigned long value);
    unsigned long GetRefCon(int slot) const;
    void debugDump();

    // Copies the text into a 256-byte buffer, cut to 255 characters.
    static void CopyText(char* buffer, char const* text);

protected:
    unsigned long mRefCons[kTonalisRefConCount];
    bool mEnabled;
    SInt16 mIndex;

private:
    TonalisItem(TonalisItem const&);
    TonalisItem& operator=(TonalisItem const&);
};

#endif
