// A colour item over a PPD check box; its value is 0 (false) or 1 (true).
#ifndef TONALIS_TONALISBOOLEANITEM_H
#define TONALIS_TONALISBOOLEANITEM_H

#include "TonalisItem.h"

class PPDXBooleanControl;

class TonalisBooleanItem : public TonalisItem {
public:
    // Keeps the control when it is a check box; the document owns it.
    explicit TonalisBooleanItem(PPDXControl* control);
    virtual ~TonalisBooleanItem();

    virtual unsigned long getValue();
    virtual unsigned long getDefaultValue();
    virtual unsigned long setDefaultValue();
    virtual char const* getFeatureDisplayName();
    virtual char const* getFeatureKeyword();
    virtual void setValue(unsigned long value);
    virtual int getFeaturePostScript(unsigned char* buffer, int capacity);
    // The false display text, then the true one.
    virtual char const* getFirstItem();
    virtual char const* getNextItem();
    virtual PPDXControl* getPPDXControl();
    // The control's own keyword; there is no next one.
    virtual char const* getFirstKeyword(char* keyword, char* name);
    virtual char const* getNextKeyword(char* keyword, char* name);
    // 0: the false display text, 1: the true one.
    virtual char const* getNthItemName(int n);

    PPDXBooleanControl* getCheckBox() const { return mCheckBox; }

private:
    bool mFirstKeywordGiven;
    PPDXBooleanControl* mCheckBox;
};

#endif
