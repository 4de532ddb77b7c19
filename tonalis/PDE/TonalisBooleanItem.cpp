/*
 * Presents a PPD check box through the general item interface, as a list of two texts with the
 * values 0 and 1. The state stays in the control itself, so a change made here is at once a change
 * of the control. A control of another type leaves the pointer NULL, and the getters then answer 0
 * or NULL.
 */
#include "TonalisBooleanItem.h"

#include "PPDXBooleanControl.h"
#include "TonalisPPDItem.h"

TonalisBooleanItem::TonalisBooleanItem(PPDXControl* control)
    : TonalisItem(), mFirstKeywordGiven(false), mCheckBox(dynamic_cast<PPDXBooleanControl*>(control))
{
}

TonalisBooleanItem::~TonalisBooleanItem()
{
}

unsigned long TonalisBooleanItem::getValue()
{
    return mCheckBox != NULL && mCheckBox->IsTrue() ? 1 : 0;
}

unsigned long TonalisBooleanItem::getDefaultValue()
{
    return mCheckBox != NULL && mCheckBox->DefaultState() ? 1 : 0;
}

unsigned long TonalisBooleanItem::setDefaultValue()
{
    if (mCheckBox == NULL)
        return 0;
    mCheckBox->SetValue(mCheckBox->DefaultState());
    // The default is also the state just set, so callers get the new value back.
    return getDefaultValue();
}

char const* TonalisBooleanItem::getFeatureDisplayName()
{
    return mCheckBox != NULL ? mCheckBox->UserName() : NULL;
}

char const* TonalisBooleanItem::getFeatureKeyword()
{
    return mCheckBox != NULL ? mCheckBox->Keyword() : NULL;
}

void TonalisBooleanItem::setValue(unsigned long value)
{
    if (mCheckBox != NULL)
        mCheckBox->SetValue(value != 0);
}

int TonalisBooleanItem::getFeaturePostScript(unsigned char* buffer, int capacity)
{
    return TonalisPPDItem::ControlPostScript(mCheckBox, buffer, capacity);
}

char const* TonalisBooleanItem::getFirstItem()
{
    // The false text comes first so that the order agrees with the values 0 and 1.
    return mCheckBox != NULL ? mCheckBox->FalseDisplayText() : NULL;
}

char const* TonalisBooleanItem::getNextItem()
{
    // Keeps no position and gives the true text at each call, so callers must stop after two
    // entries instead of waiting for NULL.
    return mCheckBox != NULL ? mCheckBox->TrueDisplayText() : NULL;
}

PPDXControl* TonalisBooleanItem::getPPDXControl()
{
    return mCheckBox;
}

char const* TonalisBooleanItem::getFirstKeyword(char* keyword, char*)
{
    mFirstKeywordGiven = true;
    if (mCheckBox == NULL)
        return NULL;
    // The buffer is optional; the keyword is also the return value.
    if (keyword != NULL)
        CopyText(keyword, mCheckBox->Keyword());
    return mCheckBox->Keyword();
}

char const* TonalisBooleanItem::getNextKeyword(char*, char*)
{
    return NULL;
}

char const* TonalisBooleanItem::getNthItemName(int n)
{
    if (mCheckBox == NULL)
        return NULL;
    if (n == 0)
        return mCheckBox->FalseDisplayText();
    if (n == 1)
        return mCheckBox->TrueDisplayText();
    return NULL;
}
