// A colour item over a PPD popup; its value is the 1-based index of the
// popup's selected entry (0 when nothing is selected).
#ifndef TONALIS_TONALISPPDITEM_H
#define TONALIS_TONALISPPDITEM_H

#include "TonalisItem.h"

class PPDXPopupControl;
struct _PopupItem;

class TonalisPPDItem : public TonalisItem {
public:
    // Keeps the control when it is a popup; the document owns it.
    explicit TonalisPPDItem(PPDXControl* control);
    virtual ~TonalisPPDItem();

    virtual unsigned long getValue();
    virtual unsigned long getDefaultValue();
    virtual unsigned long setDefaultValue();
    virtual char const* getFeatureDisplayName();
    virtual char const* getFeatureKeyword();
    virtual void setValue(unsigned long value);
    virtual int getFeaturePostScript(unsigned char* buffer, int capacity);
    virtual char const* getFirstItem();
    virtual char const* getNextItem();
    virtual PPDXControl* getPPDXControl();
    virtual char const* getFirstKeyword(char* keyword, char* name);
    virtual char const* getNextKeyword(char* keyword, char* name);
    virtual long itemCount();

    PPDXPopupControl* getPopup() const { return mPopup; }

    // The two-pass PostScript of any control, as items give it.
    static int ControlPostScript(PPDXControl* control, unsigned char* buffer, int capacity);

private:
    char const* EntryKeyword(_PopupItem* entry, char* keyword, char* name);

    PPDXPopupControl* mPopup;
};

#endif
